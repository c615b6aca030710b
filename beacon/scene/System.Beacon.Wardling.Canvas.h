#pragma once
// The drawing contract through which every scene node paints: the canvas, the elements a canvas
// creates (bitmaps, layers, polygons), the stroke pattern, the invalidation service a host gives the
// scene, and the Bézier approximation of ellipses that both canvas implementations share.
//
// Coordinates handed to drawing and path operations are in the node's local space and are mapped
// through the matrix last set with SetMatrix. Elements must only be passed to the canvas that made them;
// a canvas checks the element's type code and ignores elements of another kind (or nil).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rtl/Geometry.h"
#include "rtl/Interface.h"
#include "rtl/TypeInfo.h"

namespace rtl {
class TObject;
class TStream;
}  // namespace rtl

namespace wardling {

// 32-bit colour: alpha in the top byte, then red, green, blue.
using TAlphaColor = uint32_t;

enum class TStrokePattern : uint8_t { Solid, Dots, Dash };

// Type codes of the canvas elements; every canvas compares them before it uses an element. The bitmap
// and polygon codes are shared by both implementations.
inline constexpr int32_t BitmapCanvasType = 5;
inline constexpr int32_t PolygonCanvasType = 35262;
inline constexpr int32_t FMXLayerCanvasType = 345235;
inline constexpr int32_t GDIPViewLayerCanvasType = 3456357;
inline constexpr int32_t GDIPBitmapLayerCanvasType = 38756239;

struct ICanvasElement : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{D238D8B8-D9B2-49D1-BD52-781112433C5B}");
  virtual int32_t GetCanvasType() = 0;
  // The implementing object, through which a canvas reaches the platform object it wraps.
  virtual rtl::TObject* GetObject() = 0;
};

struct IBitmap : virtual ICanvasElement {
  static constexpr rtl::TGUID IID = OV_GUID("{7800020E-A5C3-4D5E-B7D0-412EE4FACE23}");
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  // A failed load answers false, never raises. The image name only identifies the image.
  virtual bool LoadFromFile(const std::string& AFileName, const std::string& AnImageName) = 0;
  virtual bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) = 0;
  // (0, 0, width, height); all zero without an image.
  virtual rtl::TRectF GetLocalRect() = 0;
};

// The drawing target that BeginScene binds. Each implementation honours the operations that make sense
// for it; the others do nothing.
struct ILayer : virtual ICanvasElement {
  static constexpr rtl::TGUID IID = OV_GUID("{8C08930E-F93A-4971-AA53-8D0B3AADB72D}");
  virtual void Resized() = 0;
  virtual void Resize(int32_t AWidth, int32_t AHeight) = 0;
  virtual void CopyToView(uintptr_t AViewHandle) = 0;
  virtual void UpdateCanvasHandle(uintptr_t AHandle) = 0;
  virtual void UpdateCanvasObject(rtl::TObject* AnObject) = 0;
  virtual void UpdateViewHandle(uintptr_t AHandle) = 0;
  virtual uintptr_t GetHandle() = 0;
  virtual bool IsPersistent() = 0;
};

// An ordered list of points. Indexes are not validated; callers stay within 0..count-1.
struct IPolygon : virtual ICanvasElement {
  static constexpr rtl::TGUID IID = OV_GUID("{97A45332-DD89-437F-8FF6-F3F6533C67CE}");
  virtual void AddPoint(const rtl::TPointF& APoint) = 0;
  virtual void SetPonts(const std::vector<rtl::TPointF>& APoints) = 0;
  virtual void SetPointCount(int32_t ACount) = 0;
  virtual int32_t GetPointCount() = 0;
  virtual rtl::TPointF GetPointAt(int32_t AIndex) = 0;
  virtual void SetPointAt(int32_t AIndex, const rtl::TPointF& APoint) = 0;
};

struct ICanvas : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{C33CFB05-A16A-4804-99CF-9C6AA8C07223}");
  virtual void BeginScene(const rtl::IPtr<ILayer>& ALayer) = 0;
  virtual void EndScene() = 0;
  virtual rtl::IPtr<IPolygon> CreatePolygon() = 0;
  // An empty file name gives an empty bitmap; a failed load gives nil.
  virtual rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) = 0;
  virtual void SetMatrix(const rtl::TMatrix& AMatrix) = 0;
  virtual rtl::TMatrix GetMatrix() = 0;
  virtual void SetFillColor(TAlphaColor AColor, float AnOpacity) = 0;
  virtual void SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) = 0;
  virtual void SetStrokeColor(TAlphaColor AColor, float AnOpacity) = 0;
  virtual void SetStrokeBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) = 0;
  // Width in device pixels; the flag is part of the contract but no canvas uses it.
  virtual void SetStrokeWidth(float AWidth, bool AFlag) = 0;
  virtual void SetStrokePattern(TStrokePattern APattern) = 0;
  virtual void BeginPath(bool AStroke, bool AFill) = 0;
  virtual void MoveTo(const rtl::TPointF& APoint) = 0;
  virtual void LineTo(const rtl::TPointF& APoint) = 0;
  virtual void CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2,
                             const rtl::TPointF& AnEnd) = 0;
  virtual void CloseContour() = 0;
  // Fills when the fill flag was set, then strokes when the stroke flag was set.
  virtual void EndPath() = 0;
  virtual void Clear(TAlphaColor AColor) = 0;
  virtual void DrawText(const std::string& AText, const rtl::TPointF& APosition) = 0;
  virtual void DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) = 0;
  virtual void DrawRectangle(const rtl::TRectF& ARect) = 0;
  virtual void DrawEllipse(const rtl::TRectF& ARect) = 0;
  // Fills (where supported), then strokes the points in order; the outline is not closed.
  virtual void DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) = 0;
  virtual void StrokeRectangle(const rtl::TRectF& ARect) = 0;
  virtual void StrokePolygon(const rtl::IPtr<IPolygon>& APolygon) = 0;
  virtual void StrokeEllipse(const rtl::TRectF& ARect) = 0;
  virtual void FillEllipse(const rtl::TRectF& ARect) = 0;
  virtual void FillRect(const rtl::TRectF& ARect) = 0;
  virtual rtl::TRectF MeasureString(const std::string& AText) = 0;
};

// Given to the scene so that it can ask its host view to repaint.
struct IInvalidateRegion : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6A8E5FA6-A33B-4B47-978E-E1B2B3B3D65F}");
  virtual void InvalidateRect(const rtl::TRectF& ARect) = 0;  // view coordinates
  virtual void Invalidate() = 0;
};

// The handle factor of the quarter-circle Bézier segments (single-precision bits 3F0D4A4E).
float CircleBezierHandleFactor();

// Fills APoints with the 13 points of four cubic segments approximating the ellipse inscribed in ARect,
// starting and ending at the bottom and running through right, top and left; each point is centred on
// the rectangle, scaled by its half extents and then transformed by AMatrix.
void GenerateCircleWithBeziers(const rtl::TRectF& ARect, const rtl::TMatrix& AMatrix,
                               std::span<rtl::TPointF, 13> APoints);

}  // namespace wardling

OV_ENUM_INFO(wardling::TStrokePattern, "TStrokePattern", "Solid", "Dots", "Dash")
