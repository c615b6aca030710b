/*
 * Test doubles for the canvas interfaces let drawing code run without a graphics back end, so a
 * test can compare text and state. The canvas makes or receives polygons, bitmaps and layers
 * through interface pointers and tells their kinds apart by the integer from GetCanvasType. The
 * canvas and each layer keep separate call lists, so the order between a canvas call and a layer
 * call can't be read from them. Colours, widths, the matrix and the bound layer outlive a cleared
 * call list.
 */
#pragma once
// A canvas for tests that records every drawing call, in order, as one line of text
// ("DrawLine (0,0) (10,5)", "SetFillColor $FFFF0000 0.5"), and keeps the drawing state. Its elements
// follow the canvas contract: a polygon or bitmap of another kind (by type code), or nil, is ignored
// and leaves no line; a layer of another kind leaves the earlier target bound.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "rtl/InterfacedObject.h"

namespace wardling::test {

// Reads its size from a PNG file's header; other files do not load. Streams are not supported.
class TRecordingBitmap : public rtl::TInterfacedObject, public IBitmap {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvasElement, IBitmap)
public:
  TRecordingBitmap() = default;
  // Gives a bitmap a size without any file, so its file name stays empty; the default constructor
  // leaves the size 0 by 0 until a file loads.
  TRecordingBitmap(int32_t AWidth, int32_t AHeight) : FWidth(AWidth), FHeight(AHeight) {}

  int32_t GetCanvasType() override { return BitmapCanvasType; }
  // Hands out a plain pointer that adds no reference, so the caller must keep an interface
  // reference while using it.
  rtl::TObject* GetObject() override { return this; }
  int32_t GetWidth() override { return FWidth; }
  int32_t GetHeight() override { return FHeight; }
  bool LoadFromFile(const std::string& AFileName, const std::string& AnImageName) override;
  bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) override;
  rtl::TRectF GetLocalRect() override;

  const std::string& GetFileName() const { return FFileName; }

private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::string FFileName;
};

class TRecordingPolygon : public rtl::TInterfacedObject, public IPolygon {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvasElement, IPolygon)
public:
  // A foreign polygon for contract tests answers another type code.
  explicit TRecordingPolygon(int32_t ACanvasType = PolygonCanvasType) : FCanvasType(ACanvasType) {}

  int32_t GetCanvasType() override { return FCanvasType; }
  rtl::TObject* GetObject() override { return this; }
  // Appends after whatever is there: SetPointCount(3) followed by AddPoint gives four points, the
  // new one at index 3.
  void AddPoint(const rtl::TPointF& APoint) override { FPoints.push_back(APoint); }
  void SetPonts(const std::vector<rtl::TPointF>& APoints) override { FPoints = APoints; }
  // Growing adds default points at the end and shrinking drops the last ones. ACount must not be
  // negative, since the cast turns -1 into the largest size_t and resize throws.
  void SetPointCount(int32_t ACount) override { FPoints.resize(static_cast<size_t>(ACount)); }
  int32_t GetPointCount() override { return static_cast<int32_t>(FPoints.size()); }
  // The index is not checked here or in SetPointAt, so it must lie from 0 to GetPointCount() - 1;
  // set the count first when filling by index.
  rtl::TPointF GetPointAt(int32_t AIndex) override { return FPoints[static_cast<size_t>(AIndex)]; }
  void SetPointAt(int32_t AIndex, const rtl::TPointF& APoint) override {
    FPoints[static_cast<size_t>(AIndex)] = APoint;
  }

  const std::vector<rtl::TPointF>& Points() const { return FPoints; }

private:
  int32_t FCanvasType;
  std::vector<rtl::TPointF> FPoints;
};

// Records the layer operations made on it ("Resize 10 20").
class TRecordingLayer : public rtl::TInterfacedObject, public ILayer {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvasElement, ILayer)
public:
  // The code must equal the one the canvas was built with for the layer to be bound; the two
  // defaults match.
  explicit TRecordingLayer(int32_t ACanvasType = FMXLayerCanvasType) : FCanvasType(ACanvasType) {}

  int32_t GetCanvasType() override { return FCanvasType; }
  rtl::TObject* GetObject() override { return this; }
  void Resized() override;
  void Resize(int32_t AWidth, int32_t AHeight) override;
  void CopyToView(uintptr_t AViewHandle) override;
  void UpdateCanvasHandle(uintptr_t AHandle) override;
  void UpdateCanvasObject(rtl::TObject* AnObject) override;
  void UpdateViewHandle(uintptr_t AHandle) override;
  uintptr_t GetHandle() override { return FHandle; }
  bool IsPersistent() override { return false; }

  // Nothing here empties this list, so a test that cares only about later calls compares from the
  // size it had before.
  const std::vector<std::string>& Calls() const { return FCalls; }

private:
  int32_t FCanvasType;
  uintptr_t FHandle = 0;
  std::vector<std::string> FCalls;
};

class TRecordingCanvas : public rtl::TInterfacedObject, public ICanvas {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvas)
public:
  // The kind of layer this canvas binds.
  explicit TRecordingCanvas(int32_t ALayerType = FMXLayerCanvasType) : FLayerType(ALayerType) {}

  void BeginScene(const rtl::IPtr<ILayer>& ALayer) override;
  void EndScene() override;
  rtl::IPtr<IPolygon> CreatePolygon() override;
  rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) override;
  void SetMatrix(const rtl::TMatrix& AMatrix) override;
  rtl::TMatrix GetMatrix() override { return FMatrix; }
  void SetFillColor(TAlphaColor AColor, float AnOpacity) override;
  void SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeColor(TAlphaColor AColor, float AnOpacity) override;
  void SetStrokeBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeWidth(float AWidth, bool AFlag) override;
  void SetStrokePattern(TStrokePattern APattern) override;
  void BeginPath(bool AStroke, bool AFill) override;
  void MoveTo(const rtl::TPointF& APoint) override;
  void LineTo(const rtl::TPointF& APoint) override;
  void CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2, const rtl::TPointF& AnEnd) override;
  void CloseContour() override;
  void EndPath() override;
  void Clear(TAlphaColor AColor) override;
  void DrawText(const std::string& AText, const rtl::TPointF& APosition) override;
  void DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) override;
  void DrawRectangle(const rtl::TRectF& ARect) override;
  void DrawEllipse(const rtl::TRectF& ARect) override;
  void DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) override;
  void StrokeRectangle(const rtl::TRectF& ARect) override;
  void StrokePolygon(const rtl::IPtr<IPolygon>& APolygon) override;
  void StrokeEllipse(const rtl::TRectF& ARect) override;
  void FillEllipse(const rtl::TRectF& ARect) override;
  void FillRect(const rtl::TRectF& ARect) override;
  // Fixed-pitch metrics: 8 pixels per character, 16 high.
  rtl::TRectF MeasureString(const std::string& AText) override;

  const std::vector<std::string>& Calls() const { return FCalls; }
  // Drops the recorded lines only: after SetFillColor and ClearCalls, GetFillColor still gives the
  // colour that was set. A reference from Calls() sees the list emptied, so copy it first if the
  // lines are needed.
  void ClearCalls() { FCalls.clear(); }
  // The calls whose text starts with APrefix.
  std::vector<std::string> CallsStartingWith(const std::string& APrefix) const;

  // Returned by value, so the caller shares ownership and the layer stays alive even if the canvas
  // binds another.
  rtl::IPtr<ILayer> GetBoundLayer() const { return FLayer; }
  TAlphaColor GetFillColor() const { return FFillColor; }
  TAlphaColor GetStrokeColor() const { return FStrokeColor; }
  float GetFillOpacity() const { return FFillOpacity; }
  float GetStrokeOpacity() const { return FStrokeOpacity; }
  float GetStrokeWidth() const { return FStrokeWidth; }
  TStrokePattern GetStrokePattern() const { return FStrokePattern; }

  // Text forms used in the recorded lines.
  static std::string Text(float V);
  static std::string Text(const rtl::TPointF& P);
  static std::string Text(const rtl::TRectF& R);
  static std::string Text(const rtl::TMatrix& M);
  // Colours need this separate name: a TAlphaColor is an integer, and Text would convert it to
  // float and lose the hexadecimal form.
  static std::string ColorText(TAlphaColor C);

private:
  void Record(std::string ALine) { FCalls.push_back(std::move(ALine)); }
  static bool IsOwnPolygon(const rtl::IPtr<IPolygon>& APolygon);
  static std::string PointsText(const rtl::IPtr<IPolygon>& APolygon);

  int32_t FLayerType;
  rtl::IPtr<ILayer> FLayer;
  // Identity leaves points unchanged until another matrix is set.
  rtl::TMatrix FMatrix = rtl::TMatrix::Identity();
  // The top byte is alpha, so the fill starts opaque white and the stroke opaque black; the
  // opacities below are kept apart from that alpha.
  TAlphaColor FFillColor = 0xFFFFFFFF;
  TAlphaColor FStrokeColor = 0xFF000000;
  float FFillOpacity = 1;
  float FStrokeOpacity = 1;
  float FStrokeWidth = 1;
  TStrokePattern FStrokePattern = TStrokePattern::Solid;
  std::vector<std::string> FCalls;
};

}  // namespace wardling::test
