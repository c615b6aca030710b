#pragma once
// A canvas for pixel tests that draws through the Cairo raster core into the image of its layer.
// Coordinates are mapped through the current matrix on the processor, so strokes keep their width in
// pixels. Its bitmaps hold PNG images; a bitmap fill is stretched over the bounds of the filled area
// (bitmap strokes are not supported, which the contract allows). Polygons are the recording canvas's.
#include <cstdint>
#include <string>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "gfx/Image.h"
#include "gfx/Painter.h"
#include "rtl/InterfacedObject.h"

namespace wardling::test {

// A PNG image; streams are read through a scratch file.
class TRasterBitmap : public rtl::TInterfacedObject, public IBitmap {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvasElement, IBitmap)
public:
  int32_t GetCanvasType() override { return BitmapCanvasType; }
  rtl::TObject* GetObject() override { return this; }
  int32_t GetWidth() override { return FImage.Width(); }
  int32_t GetHeight() override { return FImage.Height(); }
  bool LoadFromFile(const std::string& AFileName, const std::string& AnImageName) override;
  bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) override;
  rtl::TRectF GetLocalRect() override;

  const gfx::TImage& Image() const { return FImage; }

private:
  gfx::TImage FImage;
};

// A layer of the FMX kind that owns an image of its own size.
class TRasterLayer : public rtl::TInterfacedObject, public ILayer {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvasElement, ILayer)
public:
  TRasterLayer(int32_t AWidth, int32_t AHeight) : FImage(AWidth, AHeight) {}

  int32_t GetCanvasType() override { return FMXLayerCanvasType; }
  rtl::TObject* GetObject() override { return this; }
  void Resized() override {}
  void Resize(int32_t AWidth, int32_t AHeight) override { FImage = gfx::TImage(AWidth, AHeight); }
  void CopyToView(uintptr_t) override {}
  void UpdateCanvasHandle(uintptr_t) override {}
  void UpdateCanvasObject(rtl::TObject*) override {}
  void UpdateViewHandle(uintptr_t) override {}
  uintptr_t GetHandle() override { return reinterpret_cast<uintptr_t>(&FImage); }
  bool IsPersistent() override { return true; }

  gfx::TImage& Image() { return FImage; }

private:
  gfx::TImage FImage;
};

class TRasterCanvas : public rtl::TInterfacedObject, public ICanvas {
  OV_INTERFACES(rtl::TInterfacedObject, ICanvas)
public:
  void BeginScene(const rtl::IPtr<ILayer>& ALayer) override;
  void EndScene() override;
  rtl::IPtr<IPolygon> CreatePolygon() override;
  rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) override;
  void SetMatrix(const rtl::TMatrix& AMatrix) override { FMatrix = AMatrix; }
  rtl::TMatrix GetMatrix() override { return FMatrix; }
  void SetFillColor(TAlphaColor AColor, float AnOpacity) override;
  void SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeColor(TAlphaColor AColor, float AnOpacity) override;
  void SetStrokeBitmap(const rtl::IPtr<IBitmap>&, float) override {}
  void SetStrokeWidth(float AWidth, bool) override { FStroke.Width = AWidth; }
  void SetStrokePattern(TStrokePattern APattern) override;
  void BeginPath(bool AStroke, bool AFill) override;
  void MoveTo(const rtl::TPointF& APoint) override;
  void LineTo(const rtl::TPointF& APoint) override;
  void CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2, const rtl::TPointF& AnEnd) override;
  void CloseContour() override { FPath.Close(); }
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
  rtl::TRectF MeasureString(const std::string& AText) override;

private:
  gfx::TPath RectPath(const rtl::TRectF& ARect) const;
  gfx::TPath EllipsePath(const rtl::TRectF& ARect) const;
  gfx::TPath PolygonPath(const rtl::IPtr<IPolygon>& APolygon) const;
  void Fill(const gfx::TPath& APath);
  void Stroke(const gfx::TPath& APath);

  rtl::IPtr<TRasterLayer> FLayer;
  gfx::TPainter* FPainter = nullptr;
  rtl::TMatrix FMatrix = rtl::TMatrix::Identity();
  gfx::TColor FFillColor = 0xFFFFFFFF;
  rtl::IPtr<TRasterBitmap> FFillBitmap;  // replaces the fill colour while set
  gfx::TColor FStrokeColor = 0xFF000000;
  double FOpacity = 1;  // one opacity for all drawing: the last one set
  gfx::TStrokeStyle FStroke;
  gfx::TPath FPath;
  bool FPathStroke = false;
  bool FPathFill = false;
};

}  // namespace wardling::test
