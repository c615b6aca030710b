#pragma once
// The canvas contract on GDI+, for Windows clients (the map designer paints its editing scene through
// it). Only the Windows build of the runtime package holds it.
//
// Two layers: a view layer that draws into a device context its owner hands it before each paint
// (the graphics object is made at every BeginScene and freed at every EndScene), and an off-screen
// layer with a 32-bit buffer of its own (the graphics object lives across scenes while the buffer
// stays). Strokes, DrawRectangle and DrawEllipse are drawn with the identity transform and their
// points multiplied by the current matrix first; FillEllipse, FillRect, DrawPolygon and text are
// drawn under the current matrix. Opacity is folded into each colour's alpha. Images reach this
// canvas only through streams.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "gdiplus/GdiPlus.h"
#include "rtl/InterfacedObject.h"
#include "win/Gdi.h"

namespace wardling {

class TGDIPCanvasObject : public rtl::TInterfacedObject {
  OV_CLASS(TGDIPCanvasObject, rtl::TInterfacedObject)
};

class TGDIPViewLayer : public TGDIPCanvasObject, public ILayer {
  OV_CLASS(TGDIPViewLayer, TGDIPCanvasObject)
  OV_INTERFACES(TGDIPCanvasObject, ICanvasElement, ILayer)
public:
  static int32_t GetClassCanvasType() { return GDIPViewLayerCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  void Resized() override {}
  void Resize(int32_t, int32_t) override {}
  void CopyToView(uintptr_t) override {}
  // The device context to draw into (not owned).
  void UpdateCanvasHandle(uintptr_t AHandle) override { FCanvasHandle = AHandle; }
  void UpdateCanvasObject(rtl::TObject*) override {}
  void UpdateViewHandle(uintptr_t) override {}
  uintptr_t GetHandle() override { return FCanvasHandle; }
  bool IsPersistent() override { return false; }

private:
  uintptr_t FCanvasHandle = 0;
};

class TGDIPBitmapLayer : public TGDIPCanvasObject, public ILayer {
  OV_CLASS(TGDIPBitmapLayer, TGDIPCanvasObject)
  OV_INTERFACES(TGDIPCanvasObject, ICanvasElement, ILayer)
public:
  ~TGDIPBitmapLayer() override;
  static int32_t GetClassCanvasType() { return GDIPBitmapLayerCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  void Resized() override {}
  // A new buffer of AWidth x AHeight unless the buffer has that size already; raises rtl::EOSError
  // when the system cannot make it (the layer then has no buffer).
  void Resize(int32_t AWidth, int32_t AHeight) override;
  // AViewHandle is the destination device context; the whole buffer is copied to its top-left corner.
  void CopyToView(uintptr_t AViewHandle) override;
  void UpdateCanvasHandle(uintptr_t) override {}
  void UpdateCanvasObject(rtl::TObject*) override {}
  void UpdateViewHandle(uintptr_t) override {}
  // The memory device context of the buffer (0 without one).
  uintptr_t GetHandle() override { return reinterpret_cast<uintptr_t>(FBufferHandle); }
  bool IsPersistent() override { return true; }

  rtl::TSize BufferSize() const { return FBufferSize; }
  void* BufferBits() const { return FBufferBits; }
  // Different for every buffer made, by any layer: a new buffer may get a freed one's handle value.
  uint64_t BufferGeneration() const { return FBufferGeneration; }

private:
  void CreateBuffer(int32_t AWidth, int32_t AHeight);
  void FreeBuffer();

  win::HBITMAP FBufferBitmap = nullptr;
  win::BITMAPINFO FBitmapInfo;
  void* FBufferBits = nullptr;
  win::HDC FBufferHandle = nullptr;
  rtl::TSize FBufferSize;
  uint64_t FBufferGeneration = 0;
};

class TGDIPPolygon : public TGDIPCanvasObject, public IPolygon {
  OV_CLASS(TGDIPPolygon, TGDIPCanvasObject)
  OV_INTERFACES(TGDIPCanvasObject, ICanvasElement, IPolygon)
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

  const std::vector<rtl::TPointF>& Polygon() const { return FPolygon; }

private:
  std::vector<rtl::TPointF> FPolygon;
};

class TGDIPBitmap : public TGDIPCanvasObject, public IBitmap {
  OV_CLASS(TGDIPBitmap, TGDIPCanvasObject)
  OV_INTERFACES(TGDIPCanvasObject, ICanvasElement, IBitmap)
public:
  TGDIPBitmap();
  ~TGDIPBitmap() override;
  static int32_t GetClassCanvasType() { return BitmapCanvasType; }
  int32_t GetCanvasType() override { return GetClassCanvasType(); }
  rtl::TObject* GetObject() override { return this; }
  int32_t GetWidth() override { return static_cast<int32_t>(FBitmap->GetWidth()); }
  int32_t GetHeight() override { return static_cast<int32_t>(FBitmap->GetHeight()); }
  // Images come only through streams: always false.
  bool LoadFromFile(const std::string&, const std::string&) override { return false; }
  // Replaces the image and its texture brush (clamped at the image's edges). Data that does not
  // decode answers false and leaves no image.
  bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) override;
  // (0, 0, width, height) with the width raised to at least 1.
  rtl::TRectF GetLocalRect() override;

  gdiplus::TGPBitmap* Bitmap() const { return FBitmap.get(); }
  // nil while no image is loaded.
  gdiplus::TGPTextureBrush* Brush() const { return FBrush.get(); }

private:
  std::unique_ptr<gdiplus::TGPBitmap> FBitmap;
  std::unique_ptr<gdiplus::TGPTextureBrush> FBrush;
};

class TGDIPCanvas : public TGDIPCanvasObject, public ICanvas {
  OV_CLASS(TGDIPCanvas, TGDIPCanvasObject)
  OV_INTERFACES(TGDIPCanvasObject, ICanvas)
public:
  TGDIPCanvas();
  ~TGDIPCanvas() override;

  // Binds a view layer or an off-screen layer; any other (or nil) leaves the earlier target bound.
  void BeginScene(const rtl::IPtr<ILayer>& ALayer) override;
  void EndScene() override;
  rtl::IPtr<IPolygon> CreatePolygon() override;
  rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) override;
  void SetMatrix(const rtl::TMatrix& AMatrix) override { FMatrix = AMatrix; }
  rtl::TMatrix GetMatrix() override { return FMatrix; }
  void SetFillColor(TAlphaColor AColor, float AnOpacity) override;
  // A loaded bitmap of this canvas becomes the fill; anything else (nil, another kind, no image) is
  // ignored. The opacity is not used.
  void SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) override;
  void SetStrokeColor(TAlphaColor AColor, float AnOpacity) override;
  void SetStrokeBitmap(const rtl::IPtr<IBitmap>&, float) override {}
  void SetStrokeWidth(float AWidth, bool AFlag) override;
  void SetStrokePattern(TStrokePattern APattern) override;
  void BeginPath(bool AStroke, bool AFill) override;
  // Starts a new figure at the point.
  void MoveTo(const rtl::TPointF& APoint) override;
  // Without a current point (the first segment after BeginPath), moves there instead, as the FMX
  // canvas does: nothing is joined to the previous path's last point.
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
  void StrokePolygon(const rtl::IPtr<IPolygon>&) override {}
  void StrokeEllipse(const rtl::TRectF& ARect) override;
  void FillEllipse(const rtl::TRectF& ARect) override;
  void FillRect(const rtl::TRectF& ARect) override;
  rtl::TRectF MeasureString(const std::string& AText) override;

  gdiplus::TGPGraphics* Graphics() const { return FGDIGraphics.get(); }
  const gdiplus::TGPSolidBrush* SolidBrush() const { return FGDISolidBrush.get(); }
  const gdiplus::TGPPen* SolidPen() const { return FGDISolidPen.get(); }
  // The brush fills use now: the fill bitmap's texture brush, or the solid brush.
  const gdiplus::TGPBrush* CurrentBrush() const;
  const gdiplus::TGPFont* Font() const { return FGDIFont.get(); }

  // A TMatrix as a GDI+ matrix: the elements (m11, m12, m21, m22, m31, m32), and a shear by (m13,
  // m23) prepended when either is not zero.
  static void ToGPMatrix(const rtl::TMatrix& M, gdiplus::TGPMatrix& Out);

private:
  void IdentityDrawing();
  void MatrixDrawing();
  std::array<gdiplus::TGPPointF, 5> RectanglePoints(const rtl::TRectF& ARect) const;
  std::array<gdiplus::TGPPointF, 13> EllipsePoints(const rtl::TRectF& ARect) const;
  gdiplus::TGPPointF Device(const rtl::TPointF& P) const;

  uintptr_t FViewHandle = 0;
  uintptr_t FCanvasHandle = 0;
  uint64_t FCanvasGeneration = 0;  // of the off-screen buffer the graphics object draws into
  rtl::TMatrix FMatrix;
  rtl::IPtr<ILayer> FLayer;
  std::unique_ptr<gdiplus::TGPGraphics> FGDIGraphics;
  std::unique_ptr<gdiplus::TGPSolidBrush> FGDISolidBrush;
  std::unique_ptr<gdiplus::TGPPen> FGDISolidPen;
  std::unique_ptr<gdiplus::TGPMatrix> FGDIMatrix;
  std::unique_ptr<gdiplus::TGPMatrix> FGDIBrushMatrix;
  std::unique_ptr<gdiplus::TGPGraphicsPath> FGDIWorkingPath;
  bool FOpenedFigure = false;
  bool FStrokePath = false;
  bool FFillPath = false;
  rtl::TPointF FLastPoint;
  bool FHasLastPoint = false;  // a path's first segment without a move starts where it ends
  std::unique_ptr<gdiplus::TGPFontCollection> FFontCollection;
  std::unique_ptr<gdiplus::TGPFontFamily> FFontFamily;
  std::unique_ptr<gdiplus::TGPFont> FGDIFont;
  rtl::IPtr<IBitmap> FFillBitmap;
  float FStrokeWidth = 1;
};

rtl::IPtr<ICanvas> CreateGDIPCanvas();

}  // namespace wardling
