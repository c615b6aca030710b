#pragma once
// The canvas contract on an FMX canvas: the canvas of the run-time map painter, which paints a scene
// into an FMX control during its paint event, and the FMX form of the invalidation service.
//
// Strokes (lines, outlines, paths, ellipses, polygons) are drawn with the target's own matrix as
// found at BeginScene (the base matrix) and their points multiplied by the current matrix first, so
// stroke widths stay in device pixels; rectangle fills and FillEllipse are drawn under the current
// matrix x the base matrix. One opacity serves all drawing: the last one given to a colour or bitmap
// setter. Text, FillRect, MeasureString and stroke patterns are not drawn by this canvas.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "fmx/Graphics.h"
#include "rtl/InterfacedObject.h"

namespace fmx {
class TControl;
}

namespace wardling {

// Base of the elements of this unit; GetObject answers the element object itself, through which the
// canvas reaches the platform object it wraps.
class TFMXCanvasObject : public rtl::TInterfacedObject {
  OV_CLASS(TFMXCanvasObject, rtl::TInterfacedObject)
};

// The FMX canvas a scene draws into; the painter hands the control's canvas to it before each paint.
class TFMXLayer : public TFMXCanvasObject, public ILayer {
  OV_CLASS(TFMXLayer, TFMXCanvasObject)
  OV_INTERFACES(TFMXCanvasObject, ICanvasElement, ILayer)
public:
  static int32_t GetClassCanvasType() { return FMXLayerCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  void Resized() override {}
  void Resize(int32_t, int32_t) override {}
  void CopyToView(uintptr_t) override {}
  void UpdateCanvasHandle(uintptr_t) override {}
  // Stores AnObject when it is an FMX canvas; anything else is ignored. Not owned.
  void UpdateCanvasObject(rtl::TObject* AnObject) override;
  void UpdateViewHandle(uintptr_t) override {}
  uintptr_t GetHandle() override { return reinterpret_cast<uintptr_t>(FCanvas); }
  bool IsPersistent() override { return false; }

  fmx::TCanvas* Canvas() const { return FCanvas; }

private:
  fmx::TCanvas* FCanvas = nullptr;
};

class TFMXPolygon : public TFMXCanvasObject, public IPolygon {
  OV_CLASS(TFMXPolygon, TFMXCanvasObject)
  OV_INTERFACES(TFMXCanvasObject, ICanvasElement, IPolygon)
public:
  static int32_t GetClassCanvasType() { return PolygonCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  void AddPoint(const rtl::TPointF& APoint) override { FPolygon.push_back(APoint); }
  void SetPonts(const std::vector<rtl::TPointF>& APoints) override { FPolygon = APoints; }
  void SetPointCount(int32_t ACount) override { FPolygon.resize(static_cast<size_t>(ACount < 0 ? 0 : ACount)); }
  int32_t GetPointCount() override { return static_cast<int32_t>(FPolygon.size()); }
  rtl::TPointF GetPointAt(int32_t AIndex) override { return FPolygon[static_cast<size_t>(AIndex)]; }
  void SetPointAt(int32_t AIndex, const rtl::TPointF& APoint) override { FPolygon[static_cast<size_t>(AIndex)] = APoint; }

  const fmx::TPolygon& Polygon() const { return FPolygon; }

private:
  fmx::TPolygon FPolygon;
};

class TFMXBitmap : public TFMXCanvasObject, public IBitmap {
  OV_CLASS(TFMXBitmap, TFMXCanvasObject)
  OV_INTERFACES(TFMXCanvasObject, ICanvasElement, IBitmap)
public:
  TFMXBitmap();
  ~TFMXBitmap() override;
  static int32_t GetClassCanvasType() { return BitmapCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  int32_t GetWidth() override { return FBitmap->Width(); }
  int32_t GetHeight() override { return FBitmap->Height(); }
  // Clear the bitmap, then load; an error gives false (and an empty bitmap). The name is not used.
  bool LoadFromFile(const std::string& AFileName, const std::string& AnImageName) override;
  bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) override;
  rtl::TRectF GetLocalRect() override;

  fmx::TBitmap* Bitmap() const { return FBitmap.get(); }

private:
  std::unique_ptr<fmx::TBitmap> FBitmap;
};

class TFMXCanvas : public TFMXCanvasObject, public ICanvas {
  OV_CLASS(TFMXCanvas, TFMXCanvasObject)
  OV_INTERFACES(TFMXCanvasObject, ICanvas)
public:
  TFMXCanvas();
  ~TFMXCanvas() override;
  // The canvas is no element; it answers no element code.

  // A layer of the FMX kind binds its canvas; any other leaves the earlier target bound. The target's
  // matrix at this moment becomes the base matrix.
  void BeginScene(const rtl::IPtr<ILayer>& ALayer) override;
  // Leaves the target with a solid white fill and a solid black stroke, and lets it go: until the
  // next BeginScene binds one, calls draw nothing.
  void EndScene() override;
  rtl::IPtr<IPolygon> CreatePolygon() override;
  rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) override;
  void SetMatrix(const rtl::TMatrix& AMatrix) override { FMatrix = AMatrix; }
  rtl::TMatrix GetMatrix() override { return FMatrix; }
  void SetFillColor(TAlphaColor AColor, float AnOpacity) override;
  // A bitmap of another kind leaves the fill as it is; the opacity is taken in every case.
  void SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeColor(TAlphaColor AColor, float AnOpacity) override;
  void SetStrokeBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeWidth(float AWidth, bool AFlag) override;
  void SetStrokePattern(TStrokePattern) override {}
  void BeginPath(bool AStroke, bool AFill) override;
  void MoveTo(const rtl::TPointF& APoint) override;
  void LineTo(const rtl::TPointF& APoint) override;
  void CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2, const rtl::TPointF& AnEnd) override;
  void CloseContour() override;
  void EndPath() override;
  void Clear(TAlphaColor AColor) override;
  void DrawText(const std::string&, const rtl::TPointF&) override {}
  void DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) override;
  void DrawRectangle(const rtl::TRectF& ARect) override;
  void DrawEllipse(const rtl::TRectF& ARect) override;
  // The outline only, its points through the current matrix like every other stroke.
  void DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) override;
  void StrokeRectangle(const rtl::TRectF& ARect) override;
  void StrokePolygon(const rtl::IPtr<IPolygon>& APolygon) override { DrawPolygon(APolygon); }
  void StrokeEllipse(const rtl::TRectF& ARect) override;
  void FillEllipse(const rtl::TRectF& ARect) override;
  void FillRect(const rtl::TRectF&) override {}
  // No measurement on this canvas: an empty rectangle.
  rtl::TRectF MeasureString(const std::string&) override { return {}; }

  fmx::TCanvas* Canvas() const { return FCanvas; }
  const rtl::TMatrix& BaseMatrix() const { return FBaseMatrix; }
  float Opacity() const { return FOpacity; }

private:
  void DeviceDrawing();
  void LocalDrawing();
  void StrokeRectangleOutline(const rtl::TRectF& ARect);
  void EllipsePath(const rtl::TRectF& ARect);
  // The FMX bitmap behind ABitmap when it is one of this unit's, else nil.
  static fmx::TBitmap* OwnBitmap(const rtl::IPtr<IBitmap>& ABitmap);

  fmx::TCanvas* FCanvas = nullptr;
  rtl::TMatrix FBaseMatrix;  // all zero until the first BeginScene
  rtl::TMatrix FMatrix;      // all zero until SetMatrix
  fmx::TPolygon FRectPolygon;
  float FOpacity = 1;
  std::unique_ptr<fmx::TPathData> FWorkingPath;
  bool FNeedsFillPath = false;
  bool FNeedsStrokePath = false;
};

rtl::IPtr<ICanvas> CreateFMXCanvas();

// Repaints an FMX control (not owned: the control must outlive it).
class TInvalidateRegionFMX : public rtl::TInterfacedObject, public IInvalidateRegion {
  OV_CLASS(TInvalidateRegionFMX, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IInvalidateRegion)
public:
  explicit TInvalidateRegionFMX(fmx::TControl* AControl) : FControl(AControl) {}
  void InvalidateRect(const rtl::TRectF& ARect) override;
  void Invalidate() override;

private:
  fmx::TControl* FControl;
};

class TFMXInvlaidator {
public:
  static rtl::IPtr<IInvalidateRegion> Create(fmx::TControl* AControl);
};

}  // namespace wardling
