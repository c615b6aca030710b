/*
 * Colours, drawing tools, a canvas and a bitmap, drawn in software onto gfx images. A TColor is a
 * plain RGB value or, when negative, a reference into the system colour table that ColorToRGB
 * resolves. Drawing methods of TCanvas such as Rectangle put a short-lived painter on the target
 * image, with the canvas's origin and clip applied, then fill with the brush and stroke with the
 * pen. A canvas needs SetTarget before it can draw. TBitmap owns an image and a canvas bound to
 * it, so it changes the image's contents and keeps the object itself in place.
 */
#include "vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

#include "gfx/Image.h"
#include "gfx/Painter.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "win/Gdi.h"
#include "win/Resources.h"
#include "win/Windows.h"

namespace vcl {

OV_DEFINE_CLASS(TFont, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TPen, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TBrush, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TCanvas, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TBitmap, "Vcl.Graphics") {}

// --- colours -------------------------------------------------------------------------------------

namespace {

// The system's light scheme, by system colour number, as $RRGGBB.
constexpr uint32_t SysColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

struct TColorIdent {
  const char* Name;
  TColor Value;
};

// The colour names the class library knows, in its order.
constexpr TColorIdent ColorIdents[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clLtGray", clSilver},
    {"clDkGray", clGray},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
};

}  // namespace

// The table holds red in the high byte, so the value is taken apart and rebuilt through RGB: entry
// 13, 0x0078D7, gives red 0x00, green 0x78 and blue 0xD7. An index outside the table gives black.
TColor GetSysColor(int Index) {
  if (Index < 0 || Index >= static_cast<int>(std::size(SysColors))) return clBlack;
  const uint32_t C = SysColors[Index];
  return RGB(static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8), static_cast<uint8_t>(C));
}

// The low byte of a negative colour is its system colour number: $FF000005 looks up entry 5, which
// is white.
TColor ColorToRGB(TColor Color) { return Color < 0 ? GetSysColor(Color & 0xFF) : Color; }

// Names match without regard to case, and text that is no known name has to parse as a number.
TColor StringToColor(const std::string& S) {
  for (const TColorIdent& C : ColorIdents)
    if (rtl::SameText(S, C.Name)) return C.Value;
  return static_cast<TColor>(rtl::StrToInt(S));
}

std::string ColorToString(TColor Color) {
  // Two entries repeat the values of clSilver and clGray under other names. StringToColor accepts
  // those, but they are skipped here so that a value has one written form.
  for (const TColorIdent& C : ColorIdents)
    if (C.Value == Color && std::string(C.Name) != "clLtGray" && std::string(C.Name) != "clDkGray") return C.Name;
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "$%08X", static_cast<uint32_t>(Color));
  return Buf;
}

// The result is fully opaque. Callers deal with clNone beforehand, since this function has no
// transparent result to give.
uint32_t ColorToARGB(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return gfx::MakeColor(0xFF, GetRValue(C), GetGValue(C), GetBValue(C));
}

namespace {

// Fully transparent pixels read as clNone; for others the alpha is dropped, so a half-transparent
// red reads as plain red. ToPixel is the counterpart, writing clNone as 0.
TColor FromARGB(gfx::TColor C) {
  if (gfx::AlphaOf(C) == 0) return clNone;
  return RGB(gfx::RedOf(C), gfx::GreenOf(C), gfx::BlueOf(C));
}

gfx::TColor ToPixel(TColor Value) { return Value == clNone ? 0 : ColorToARGB(Value); }

}  // namespace

// --- fonts, pens, brushes ------------------------------------------------------------------------

int32_t TFont::GetSize() const { return -win::MulDiv(FHeight, 72, FPixelsPerInch); }

// Points become pixels, stored negative to mark the height as that of the em: size 9 at 96 pixels
// per inch gives -12, and GetSize turns -12 back into 9.
void TFont::SetSize(int32_t Value) { FHeight = -win::MulDiv(Value, FPixelsPerInch, 72); }

void TFont::Assign(rtl::TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    FName = F->FName;
    FHeight = F->FHeight;
    // The height is in pixels, so it has to travel with its resolution for GetSize to report the
    // same points on both fonts.
    FPixelsPerInch = F->FPixelsPerInch;
    FColor = F->FColor;
    FStyle = F->FStyle;
    return;
  }
  inherited::Assign(Source);
}

void TPen::Assign(rtl::TPersistent* Source) {
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    return;
  }
  inherited::Assign(Source);
}

void TBrush::Assign(rtl::TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    FColor = B->FColor;
    FStyle = B->FStyle;
    return;
  }
  inherited::Assign(Source);
}

// Colour and style are kept in step: clNone clears the brush, and a real colour turns a clear
// brush solid again. Other styles survive a change of colour.
void TBrush::SetColor(TColor Value) {
  FColor = Value;
  if (Value == clNone)
    FStyle = TBrushStyle::bsClear;
  else if (FStyle == TBrushStyle::bsClear)
    FStyle = TBrushStyle::bsSolid;
}

// --- TCanvas -------------------------------------------------------------------------------------

namespace {

// A painter on the canvas's target with the canvas's origin and clip applied.
struct TCanvasPainter {
  gfx::TPainter P;
  TCanvasPainter(gfx::TImage& Image, const rtl::TPoint& Origin, const rtl::TRect& Clip, bool Antialias)
      : P(Image) {
    P.SetAntialias(Antialias);
    // The translation goes in before the clip because the clip rectangle is in canvas coordinates
    // and has to shift with the origin.
    P.SetTransform(gfx::TAffine::Translation(Origin.X, Origin.Y));
    // A rectangle of zeros stands for no clip at all, not for an empty one. Callers whose clip may
    // come out empty must return before they get here.
    if (Clip != rtl::TRect())
      P.ClipRect(Clip.Left, Clip.Top, std::max(0, Clip.Width()), std::max(0, Clip.Height()));
  }
};

// The em of a face per pixel of its cell (ascent plus descent), measured once per face and style.
double CellToEm(gfx::TFont Font) {
  static std::mutex Lock;
  // The map is allocated once and kept until the process ends, so text can still be measured while
  // other static objects are being destroyed.
  static std::map<std::tuple<std::string, bool, bool>, double>* Known = new std::map<std::tuple<std::string, bool, bool>, double>;
  std::lock_guard<std::mutex> G(Lock);
  const auto Key = std::make_tuple(Font.Family, Font.Bold, Font.Italic);
  if (auto It = Known->find(Key); It != Known->end()) return It->second;
  // Measuring at a fixed size makes the ratio independent of the size asked for, which is why size
  // is not part of the key. If the cell measures 125 at size 100, the ratio is 0.8, and a cell
  // height of 20 then means an em of 16. A face that measures no height gets 1.
  Font.Size = 100;
  gfx::TImage Scratch(1, 1);
  gfx::TPainter P(Scratch);
  const double Cell = P.MeasureText("X", Font).Height();
  const double Ratio = Cell > 0 ? 100.0 / Cell : 1.0;
  Known->emplace(Key, Ratio);
  return Ratio;
}

gfx::TFont ToGfxFont(const TFont* F) {
  gfx::TFont R;
  R.Family = F->GetName();
  // The canvas draws at the font's own resolution: a negative height is the em in pixels; a positive
  // one is the cell, of which the em takes the share the face's ascent and descent leave.
  const int32_t Height = F->GetHeight();
  R.Size = Height < 0 ? -Height : Height * CellToEm(R);
  R.Bold = F->GetStyle().Contains(TFontStyle::fsBold);
  R.Italic = F->GetStyle().Contains(TFontStyle::fsItalic);
  return R;
}

gfx::TStrokeStyle PenStroke(const TPen* Pen) {
  gfx::TStrokeStyle S;
  S.Width = Pen->GetWidth();
  S.Cap = gfx::TLineCap::Butt;
  S.Join = gfx::TLineJoin::Miter;
  const double W = Pen->GetWidth();
  switch (Pen->GetStyle()) {
    // Dash lengths grow with the pen: psDash at width 2 draws 12 pixels and skips 4. Styles
    // without a case here give an unbroken line; psClear is held back earlier by PenVisible.
    case TPenStyle::psDash: S.Dashes = {6 * W, 2 * W}; break;
    case TPenStyle::psDot: S.Dashes = {W, W}; break;
    case TPenStyle::psDashDot: S.Dashes = {6 * W, 2 * W, W, 2 * W}; break;
    case TPenStyle::psDashDotDot: S.Dashes = {6 * W, 2 * W, W, 2 * W, W, 2 * W}; break;
    default: break;
  }
  return S;
}

bool PenVisible(const TPen* Pen) { return Pen->GetStyle() != TPenStyle::psClear && Pen->GetColor() != clNone; }
bool BrushVisible(const TBrush* Brush) {
  return Brush->GetStyle() != TBrushStyle::bsClear && Brush->GetColor() != clNone;
}

gfx::TPaint Solid(TColor C) { return gfx::TPaint::Solid(ColorToARGB(C)); }

// The pixels of a bitmap as they are drawn: a transparent bitmap loses its transparent colour (the
// bottom-left pixel's when it is clDefault).
gfx::TImage DrawnImage(const TBitmap* B) {
  // An opaque or empty bitmap is drawn as it stands, so the bottom-left pixel is looked up only
  // when there is one.
  if (!B->GetTransparent() || B->Empty()) return B->GetImage();
  const TColor Key = B->GetTransparentColor() == clDefault ? B->GetPixel(0, B->GetHeight() - 1)
                                                           : ColorToRGB(B->GetTransparentColor());
  // The pixels are cleared in a copy, so drawing leaves the bitmap itself unchanged. The
  // comparison is exact: a shade one step away from the key stays visible.
  gfx::TImage Copy = B->GetImage();
  for (int Y = 0; Y < Copy.Height(); ++Y)
    for (int X = 0; X < Copy.Width(); ++X)
      if (FromARGB(Copy.Pixel(X, Y)) == Key) Copy.SetPixel(X, Y, 0);
  return Copy;
}

}  // namespace

TCanvas::TCanvas()
    : FFont(rtl::Create<TFont>()), FPen(rtl::Create<TPen>()), FBrush(rtl::Create<TBrush>()) {}

TCanvas::~TCanvas() {
  // The device context was created on the target image, so it goes first, while that image still
  // exists.
  FreeHandle();
  FFont->Free();
  FPen->Free();
  FBrush->Free();
}

void TCanvas::SetTarget(gfx::TImage* Image, const rtl::TPoint& Origin) {
  // The device context belongs to one image and cannot follow the canvas to another. A change of
  // origin alone keeps it, since GetHandle sets the origin on each call.
  if (Image != FTarget) FreeHandle();
  FTarget = Image;
  FOrigin = Origin;
}

void TCanvas::FreeHandle() {
  if (FHandle) win::DeleteDC(FHandle);
  FHandle = nullptr;
}

// The context is created on first use and then kept. The canvas owns it and deletes it in
// FreeHandle, so callers must not delete it themselves.
win::HDC TCanvas::GetHandle() {
  gfx::TImage& Image = Target();
  if (!FHandle) FHandle = win::CreateImageDC(&Image);
  // Origin and clip as they are now: a control's canvas changes both from one paint to the next.
  win::SelectClipRgn(FHandle, nullptr);
  // IntersectClipRect takes logical coordinates and can only shrink the region. The old clip must
  // therefore be gone and the origin set before the new clip is applied.
  win::SetViewportOrgEx(FHandle, FOrigin.X, FOrigin.Y, nullptr);
  if (FClipRect != rtl::TRect())
    win::IntersectClipRect(FHandle, FClipRect.Left, FClipRect.Top, FClipRect.Right, FClipRect.Bottom);
  return FHandle;
}

gfx::TImage& TCanvas::Target() const {
  if (!FTarget) throw rtl::EInvalidOperation("Canvas does not allow drawing");
  return *FTarget;
}

// Gives the clip in image pixels, for code that writes pixels directly instead of through a
// painter. With origin (10, 20), a clip of (0, 0, 50, 50) becomes (10, 20, 60, 70), cut to the
// image bounds.
rtl::TRect TCanvas::ImageClip() const {
  rtl::TRect Bounds(0, 0, FTarget ? FTarget->Width() : 0, FTarget ? FTarget->Height() : 0);
  if (FClipRect == rtl::TRect()) return Bounds;
  rtl::TRect Clip = FClipRect;
  Clip.Offset(FOrigin.X, FOrigin.Y);
  return rtl::TRect::Intersect(Bounds, Clip);
}

void TCanvas::FillRect(const rtl::TRect& Rect) {
  if (!BrushVisible(FBrush)) {
    // Called just for its check: a canvas without a target throws even when the brush would paint
    // nothing.
    Target();
    return;
  }
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  gfx::TPath Path;
  Path.AddRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  C.P.Fill(Path, Solid(FBrush->GetColor()), gfx::TFillRule::NonZero);
}

void TCanvas::FrameRect(const rtl::TRect& Rect) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (Rect.IsEmpty() || FBrush->GetColor() == clNone) return;
  gfx::TPath Path;
  Path.AddRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  // The inner rectangle is a hole under the even-odd rule, which leaves a border one pixel wide: a
  // 10 by 10 frame has an 8 by 8 hole. The border takes the brush colour; the pen plays no part.
  Path.AddRect(Rect.Left + 1, Rect.Top + 1, Rect.Width() - 2, Rect.Height() - 2);
  C.P.Fill(Path, Solid(FBrush->GetColor()), gfx::TFillRule::EvenOdd);
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  // The painter has already been made, so a missing target throws before an empty or inverted
  // rectangle is ignored.
  if (X2 <= X1 || Y2 <= Y1) return;
  if (BrushVisible(FBrush)) {
    gfx::TPath Fill;
    Fill.AddRect(X1, Y1, X2 - X1, Y2 - Y1);
    C.P.Fill(Fill, Solid(FBrush->GetColor()), gfx::TFillRule::NonZero);
  }
  if (PenVisible(FPen)) {
    // A stroke spreads evenly to both sides of its path, so the path is moved in by half the pen
    // width. From 0 to 10 with a pen of 2 it runs from 1 to 9, and the ink covers 0 to 10, flush
    // with the fill.
    const double Half = FPen->GetWidth() / 2.0;
    gfx::TPath Outline;
    Outline.AddRect(X1 + Half, Y1 + Half, X2 - X1 - 2 * Half, Y2 - Y1 - 2 * Half);
    C.P.Stroke(Outline, PenStroke(FPen), Solid(FPen->GetColor()));
  }
}

void TCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (X2 <= X1 || Y2 <= Y1) return;
  // Corner ellipses of X3 x Y3, never more than the rectangle holds.
  auto Rounded = [](double L, double T, double R, double B, double RX, double RY) {
    // A corner width of 40 asks for a radius of 20, but a rectangle 30 wide holds only 15; the two
    // curves then meet and the straight edge between them shrinks to nothing.
    RX = std::clamp(RX, 0.0, (R - L) / 2);
    RY = std::clamp(RY, 0.0, (B - T) / 2);
    constexpr double K = 0.5522847498;  // a quarter circle as one cubic
    gfx::TPath P;
    P.MoveTo(L + RX, T);
    P.LineTo(R - RX, T);
    P.CurveTo(R - RX + K * RX, T, R, T + RY - K * RY, R, T + RY);
    P.LineTo(R, B - RY);
    P.CurveTo(R, B - RY + K * RY, R - RX + K * RX, B, R - RX, B);
    P.LineTo(L + RX, B);
    P.CurveTo(L + RX - K * RX, B, L, B - RY + K * RY, L, B - RY);
    P.LineTo(L, T + RY);
    P.CurveTo(L, T + RY - K * RY, L + RX - K * RX, T, L + RX, T);
    P.Close();
    return P;
  };
  if (BrushVisible(FBrush))
    C.P.Fill(Rounded(X1, Y1, X2, Y2, X3 / 2.0, Y3 / 2.0), Solid(FBrush->GetColor()), gfx::TFillRule::NonZero);
  if (PenVisible(FPen)) {
    // The outline's corner radius shrinks by the same half width as its sides, which keeps it
    // parallel to the filled shape: a corner width of 10 with a pen of 2 fills with radius 5 and
    // strokes with radius 4.
    const double Half = FPen->GetWidth() / 2.0;
    C.P.Stroke(Rounded(X1 + Half, Y1 + Half, X2 - Half, Y2 - Half, X3 / 2.0 - Half, Y3 / 2.0 - Half), PenStroke(FPen),
               Solid(FPen->GetColor()));
  }
}

void TCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  // Centre and radii come from sums and absolute differences, so the corners may be given in
  // either order.
  const double CX = (X1 + X2) / 2.0, CY = (Y1 + Y2) / 2.0;
  const double RX = std::abs(X2 - X1) / 2.0, RY = std::abs(Y2 - Y1) / 2.0;
  if (BrushVisible(FBrush)) {
    gfx::TPath Fill;
    Fill.AddEllipse(CX, CY, RX, RY);
    C.P.Fill(Fill, Solid(FBrush->GetColor()), gfx::TFillRule::NonZero);
  }
  if (PenVisible(FPen)) {
    const double Half = FPen->GetWidth() / 2.0;
    gfx::TPath Outline;
    // The outline is drawn inside the given bounds, as in Rectangle. A pen wider than the ellipse
    // would make the radius negative, so it stops at 0.
    Outline.AddEllipse(CX, CY, std::max(0.0, RX - Half), std::max(0.0, RY - Half));
    C.P.Stroke(Outline, PenStroke(FPen), Solid(FPen->GetColor()));
  }
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (PenVisible(FPen)) {
    gfx::TPath Line;
    // Adding 0.5 aims at pixel centres: a horizontal line of width 1 at Y = 3 then covers the row
    // from 3 to 4 instead of half of two rows.
    Line.MoveTo(FPenPos.X + 0.5, FPenPos.Y + 0.5);
    Line.LineTo(X + 0.5, Y + 0.5);
    C.P.Stroke(Line, PenStroke(FPen), Solid(FPen->GetColor()));
  }
  // The pen position moves even when the pen is invisible, so a chain of LineTo calls keeps its
  // shape.
  FPenPos = rtl::TPoint(X, Y);
}

void TCanvas::Polygon(const std::vector<rtl::TPoint>& Points) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (Points.size() < 2) return;
  gfx::TPath Path;
  Path.MoveTo(Points[0].X + 0.5, Points[0].Y + 0.5);
  for (size_t K = 1; K < Points.size(); ++K) Path.LineTo(Points[K].X + 0.5, Points[K].Y + 0.5);
  Path.Close();
  // Under the even-odd rule, areas that the outline crosses twice stay unfilled, such as the
  // middle of a five-pointed star drawn in one go. The outline comes second so that the fill does
  // not cover it.
  if (BrushVisible(FBrush)) C.P.Fill(Path, Solid(FBrush->GetColor()), gfx::TFillRule::EvenOdd);
  if (PenVisible(FPen)) C.P.Stroke(Path, PenStroke(FPen), Solid(FPen->GetColor()));
}

void TCanvas::Polyline(const std::vector<rtl::TPoint>& Points) {
  if (Points.empty()) {
    Target();
    return;
  }
  // The line is built from LineTo calls, so the pen position ends on the last point and the figure
  // is not closed.
  MoveTo(Points[0].X, Points[0].Y);
  for (size_t K = 1; K < Points.size(); ++K) LineTo(Points[K].X, Points[K].Y);
}

rtl::TSize TCanvas::TextExtent(const std::string& Text) {
  gfx::TImage Scratch;
  // Measuring needs no target; an empty scratch image stands in when the canvas has none.
  gfx::TPainter P(FTarget ? *FTarget : Scratch);
  const gfx::TTextExtents E = P.MeasureText(Text, ToGfxFont(FFont));
  return rtl::TSize(static_cast<int32_t>(std::lround(E.Width)), static_cast<int32_t>(std::lround(E.Height())));
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  const rtl::TSize Size = TextExtent(Text);
  TextRect(rtl::TRect(X, Y, X + Size.cx, Y + Size.cy), X, Y, Text);
  // The pen position ends at the right edge of the text, level with its top, so that further text
  // can be placed after it.
  FPenPos = rtl::TPoint(X + Size.cx, Y);
}

void TCanvas::TextRect(const rtl::TRect& Rect, int32_t X, int32_t Y, const std::string& Text) {
  rtl::TRect Clip = Rect;
  if (FClipRect != rtl::TRect()) Clip = rtl::TRect::Intersect(Clip, FClipRect);
  // This return matters for more than speed: an empty overlap can be the rectangle of zeros, which
  // the painter would take as no clip and so draw the text unrestricted.
  if (Clip.IsEmpty()) {
    Target();
    return;
  }
  if (BrushVisible(FBrush)) {
    TCanvasPainter C(Target(), FOrigin, Clip, false);
    gfx::TPath Path;
    Path.AddRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    C.P.Fill(Path, Solid(FBrush->GetColor()), gfx::TFillRule::NonZero);
  }
  // Text wants smooth edges while its background wants hard ones, hence a second painter with
  // antialiasing on.
  TCanvasPainter C(Target(), FOrigin, Clip, true);
  const gfx::TFont Font = ToGfxFont(FFont);
  const gfx::TTextExtents E = C.P.MeasureText(Text, Font);
  // Y is the top of the text but DrawText wants the baseline, so the ascent is added: a top of 10
  // with an ascent of 12 draws at 22.
  C.P.DrawText(X, Y + E.Ascent, Text, Font, Solid(FFont->GetColor()));
}

void TCanvas::Draw(int32_t X, int32_t Y, TBitmap* Graphic) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (!Graphic || Graphic->Empty()) return;
  C.P.DrawImage(DrawnImage(Graphic), X, Y);
}

void TCanvas::StretchDraw(const rtl::TRect& Rect, TBitmap* Graphic) {
  TCanvasPainter C(Target(), FOrigin, FClipRect, false);
  if (!Graphic || Graphic->Empty() || Rect.IsEmpty()) return;
  // The clip has to be set while the transform is still the plain origin shift, because Rect is in
  // canvas coordinates and not in those of the scaled bitmap.
  C.P.ClipRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  const double SX = static_cast<double>(Rect.Width()) / Graphic->GetWidth();
  const double SY = static_cast<double>(Rect.Height()) / Graphic->GetHeight();
  // The new transform takes the place of the painter's own, so it has to include the origin.
  // Scaling comes first: a bitmap 10 wide drawn 20 wide at left 5 with origin 100 puts its column
  // 3 at 3 * 2 + 105 = 111.
  C.P.SetTransform(gfx::TAffine::Scaling(SX, SY).Then(gfx::TAffine::Translation(FOrigin.X + Rect.Left, FOrigin.Y + Rect.Top)));
  C.P.DrawImage(DrawnImage(Graphic), 0, 0);
}

void TCanvas::CopyRect(const rtl::TRect& Dest, TCanvas* Source, const rtl::TRect& SourceRect) {
  gfx::TImage& Into = Target();
  if (!Source || Dest.IsEmpty() || SourceRect.IsEmpty()) return;
  const gfx::TImage& From = Source->Target();
  // The source pixels are gathered before anything is written, so both rectangles may overlap on
  // one image.
  gfx::TImage Part(SourceRect.Width(), SourceRect.Height());
  for (int Y = 0; Y < Part.Height(); ++Y)
    for (int X = 0; X < Part.Width(); ++X)
      Part.SetPixel(X, Y, From.Pixel(Source->FOrigin.X + SourceRect.Left + X, Source->FOrigin.Y + SourceRect.Top + Y));
  if (Dest.Width() == Part.Width() && Dest.Height() == Part.Height()) {
    // A plain copy replaces the pixels, as the platform's copy does.
    const rtl::TRect Clip = ImageClip();
    for (int Y = 0; Y < Part.Height(); ++Y)
      for (int X = 0; X < Part.Width(); ++X) {
        const rtl::TPoint P(FOrigin.X + Dest.Left + X, FOrigin.Y + Dest.Top + Y);
        // Writing directly carries transparency over unblended, but it bypasses the painter, so
        // origin and clip are applied by hand.
        if (Clip.Contains(P)) Into.SetPixel(P.X, P.Y, Part.Pixel(X, Y));
      }
    return;
  }
  TCanvasPainter C(Into, FOrigin, FClipRect, false);
  C.P.ClipRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height());
  const double SX = static_cast<double>(Dest.Width()) / Part.Width();
  const double SY = static_cast<double>(Dest.Height()) / Part.Height();
  C.P.SetTransform(gfx::TAffine::Scaling(SX, SY).Then(gfx::TAffine::Translation(FOrigin.X + Dest.Left, FOrigin.Y + Dest.Top)));
  C.P.DrawImage(Part, 0, 0);
}

// Reading is more lenient than drawing: no target, or a point outside the image, gives clNone
// instead of an exception. The clip does not limit reading, though it does limit SetPixel.
TColor TCanvas::GetPixel(int32_t X, int32_t Y) const {
  if (!FTarget) return clNone;
  const int32_t IX = X + FOrigin.X, IY = Y + FOrigin.Y;
  if (IX < 0 || IY < 0 || IX >= FTarget->Width() || IY >= FTarget->Height()) return clNone;
  return FromARGB(FTarget->Pixel(IX, IY));
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Value) {
  gfx::TImage& Image = Target();
  const rtl::TPoint P(X + FOrigin.X, Y + FOrigin.Y);
  if (ImageClip().Contains(P)) Image.SetPixel(P.X, P.Y, ToPixel(Value));
}

// --- TBitmap -------------------------------------------------------------------------------------

TBitmap::TBitmap() : FImage(new gfx::TImage()), FCanvas(rtl::Create<TCanvas>()) { FCanvas->SetTarget(FImage); }

// The default constructor runs first, because SetSize reads the current image and replaces its
// contents.
TBitmap::TBitmap(int AWidth, int AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
  // The canvas may hold a device context on the image, so it has to go before the image is
  // deleted.
  FCanvas->Free();
  delete FImage;
}

int TBitmap::GetWidth() const { return FImage->Width(); }
int TBitmap::GetHeight() const { return FImage->Height(); }

void TBitmap::Assign(rtl::TPersistent* Source) {
  if (!Source) {
    SetSize(0, 0);
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    if (B == this) return;
    *FImage = *B->FImage;
    // The pixels were copied into the existing image, whose address the canvas holds as its
    // target. The canvas's own font, pen and brush are not part of the assignment.
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == GetWidth() && AHeight == GetHeight()) return;
  gfx::TImage Grown(AWidth, AHeight);
  // Newly gained area is opaque black, not transparent.
  Grown.Clear(gfx::MakeColor(0xFF, 0, 0, 0));
  // The top-left part common to both sizes survives: going from 4 by 4 to 6 by 2 keeps 4 by 2
  // pixels. GetWidth and GetHeight still give the old size here, as the image is replaced only
  // after the loop.
  for (int Y = 0; Y < std::min(AHeight, GetHeight()); ++Y)
    for (int X = 0; X < std::min(AWidth, GetWidth()); ++X) Grown.SetPixel(X, Y, FImage->Pixel(X, Y));
  *FImage = std::move(Grown);
}

TColor TBitmap::GetPixel(int X, int Y) const {
  // Outside the bitmap the answer is clNone, the same as for a fully transparent pixel, so callers
  // cannot tell the two apart.
  if (X < 0 || Y < 0 || X >= GetWidth() || Y >= GetHeight()) return clNone;
  return FromARGB(FImage->Pixel(X, Y));
}

void TBitmap::SetPixel(int X, int Y, TColor Value) {
  if (X < 0 || Y < 0 || X >= GetWidth() || Y >= GetHeight()) return;
  FImage->SetPixel(X, Y, ToPixel(Value));
}

// Passing clNone makes the whole bitmap transparent.
void TBitmap::Fill(TColor Value) { FImage->Clear(ToPixel(Value)); }

void TBitmap::SaveToPNG(const std::string& FileName) const { FImage->SavePNG(FileName); }

void TBitmap::LoadFromResourceName(win::HINSTANCE__* Instance, const std::string& ResName) {
  win::HRSRC Res = win::FindResourceW(Instance, ResName, win::RT_BITMAP);
  if (!Res) throw rtl::EResNotFound("Resource " + ResName + " not found");
  // The entry is looked up as a bitmap resource, but its bytes are decoded as PNG. They contain
  // zero bytes, so the string is built with the resource's explicit size.
  const auto* Data = static_cast<const char*>(win::LockResource(win::LoadResource(Instance, Res)));
  *FImage = gfx::TImage::DecodePNG(std::string(Data, win::SizeofResource(Instance, Res)));
}

}  // namespace vcl
