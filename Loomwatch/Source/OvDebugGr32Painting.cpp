/*
 * Paints the debugger's shapes by handing DrawOnCanvasPixels a lambda that draws into a bitmap of
 * the target rectangle. Inside the lambda coordinates start at the rectangle's top left. The
 * labels and the invalid cross go straight to the canvas, so they add the rectangle's own offset
 * and must come after that call, or the shape would be painted over them. Breakpoint glyphs take
 * their disc and inner square from BreakpointGeometry, which keeps discs, plus and crosses lined
 * up. No state is kept between calls.
 */
#include "Loomwatch/Source/OvDebugGr32Painting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Shared/OvColorUtils.h"
#include "Loomwatch/Source/OvGr32Canvas.h"
#include "Shared/OvGR32Helpers.h"
#include "gfx/Image.h"
#include "rtl/Math.h"

namespace loomwatch {

using gr32::TColor32;
using gr32::TFloatPoint;

namespace {

constexpr TColor32 Red32 = 0xFFFF0000;
constexpr TColor32 GreyFill32 = 0xFF7F7F7F;
constexpr TColor32 GreyOutline32 = 0xFF808080;
constexpr TColor32 DarkRed32 = 0xFF7F0000;

// A fifth of the height, made odd so that the stroke has a middle pixel: 17 gives 3, 20 gives 4
// and so 5. Heights below 5 give 0, which counts as even and becomes 1, so the width does not
// vanish.
int OddStroke(int Height) {
  const int W = Height / 5;
  return W % 2 == 0 ? W + 1 : W;
}

void PaintDisc(gr32::TBitmap32& B, const TBreakpointGeometry& G, int State, vcl::TColor Color, bool Faded, bool Marker) {
  TColor32 Fill, Outline;
  // Disabled and invalid states win over the thread colour and over Marker, so these discs are
  // plain grey. The white rim appears only with a real thread colour; without one, fill and rim
  // are both red.
  if (State == 2 || State == 3) {
    Fill = GreyFill32;
    Outline = GreyOutline32;
  } else if (Color == NoThreadColor) {
    Fill = Outline = Red32;
  } else {
    Fill = OpaqueColor32(Color);
    Outline = Marker ? gr32::clWhite32 : Fill;
  }
  if (Faded) {
    const TColor32 Bg = OpaqueColor32(EditorBackgroundColor());
    Fill = penmark::BlendColors(Fill, Bg, 0.5);
    Outline = penmark::BlendColors(Outline, Bg, 0.5);
  }
  penmark::DrawCircle(B, G.Center, G.Radius, Fill, Outline);
}

// The sixteen hues run from 0 to 15 / 16, so the last does not repeat the first. With Marker the
// pies shrink by one pixel to leave room for the white ring at the full radius.
void PaintRainbow(gr32::TBitmap32& B, const TBreakpointGeometry& G, bool Faded, bool Marker) {
  const TColor32 Bg = OpaqueColor32(EditorBackgroundColor());
  for (int I = 0; I < 16; ++I) {
    TColor32 C = OpaqueColor32(penmark::HSPToColor(I / 16.0, 1.0, 0.5));
    if (Faded) C = penmark::BlendColors(C, Bg, 0.5);
    // 22 degrees a segment: the wheel ends at 352 degrees.
    penmark::DrawPie(B, G.Center, Marker ? G.Radius - 1 : G.Radius, 22.0f * I, 22.0f * (I + 1), C, C);
  }
  // Each arc spans 32 degrees but starts 22 after the one before, so neighbours overlap by 10. The
  // last runs from 330 to 362 and closes the ring over the 8 degrees the pies leave open.
  if (Marker)
    for (int I = 0; I < 16; ++I) penmark::DrawArc(B, G.Center, G.Radius, 22.0f * I, 22.0f * I + 32, gr32::clWhite32);
}

void Stroke(gr32::TBitmap32& B, TFloatPoint From, TFloatPoint To, TColor32 Color, float Width) {
  gr32::PolylineFS(B, {From, To}, Color, false, Width, gr32::TJoinStyle::jsMiter, gr32::TEndStyle::esButt);
}

// The silver X of an invalid breakpoint, with the canvas pen, over what was painted.
void PaintInvalidCross(vcl::TCanvas* Canvas, const rtl::TRect& Rect, const TBreakpointGeometry& G) {
  int PenWidth = OddStroke(Rect.Height());
  if (PenWidth == 1) PenWidth = 2;
  const int Side = G.Square.Width();
  // Half the pen width is part of Shrink because the stroke spreads to both sides of its line. For
  // height 17 and unit 7 the square is 15 wide and the pen 3, so Shrink is 3 + 1 = 4 and the cross
  // spans 4 to 11 across and 5 to 12 down, before the rectangle's offset is added.
  const int Shrink = (Side <= 11 ? 2 : Side < 21 ? 3 : 4) + PenWidth / 2;
  const rtl::TRect S(Rect.Left + G.Square.Left + Shrink, Rect.Top + G.Square.Top + Shrink,
                     Rect.Left + G.Square.Right - Shrink, Rect.Top + G.Square.Bottom - Shrink);
  vcl::TPen Saved;
  Saved.Assign(Canvas->GetPen());
  Canvas->GetPen()->SetColor(vcl::clSilver);
  Canvas->GetPen()->SetWidth(PenWidth);
  Canvas->MoveTo(S.Left, S.Top);
  Canvas->LineTo(S.Right, S.Bottom);
  Canvas->MoveTo(S.Right, S.Top);
  Canvas->LineTo(S.Left, S.Bottom);
  Canvas->SetPen(&Saved);
}

// Blends one ARGB pixel by channel and keeps the alpha of Dst. Darken takes the smaller value;
// otherwise a source below 128 multiplies and one from 128 up screens. The result moves from D
// towards M by the source alpha: D 200, S 100 and A 128 with Darken give M 100 and 200 - 12800 /
// 255 = 150. It stays within 0 to 255, so no channel spills into its neighbour.
TColor32 BlendMode(TColor32 Dst, TColor32 Src, bool Darken) {
  const uint32_t A = gr32::AlphaComponent(Src);
  auto Channel = [&](int Shift) {
    const int D = (Dst >> Shift) & 0xFF, S = (Src >> Shift) & 0xFF;
    const int M = Darken ? std::min(D, S) : S < 128 ? 2 * S * D / 255 : 255 - 2 * (255 - S) * (255 - D) / 255;
    return static_cast<uint32_t>(D + (M - D) * static_cast<int>(A) / 255) << Shift;
  };
  return (Dst & 0xFF000000u) | Channel(16) | Channel(8) | Channel(0);
}

// Text in Font, without background, ending at the x that Right answers (with Font set), vertically
// centred in Rect and moved by Shift; the canvas keeps its own font and brush style.
template <class TRight>
void TextEndingAt(vcl::TCanvas* Canvas, vcl::TFont* Font, const std::string& Text, const rtl::TRect& Rect,
                  TRight Right, int Shift) {
  vcl::TFont SavedFont;
  SavedFont.Assign(Canvas->GetFont());
  const vcl::TBrushStyle SavedBrush = Canvas->GetBrush()->GetStyle();
  // The font must be set before TextExtent and Right run, since both may measure with the canvas's
  // current font.
  Canvas->SetFont(Font);
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  const rtl::TSize Size = Canvas->TextExtent(Text);
  Canvas->TextOut(Right(Canvas) - Size.cx, Rect.Top + (Rect.Height() - Size.cy) / 2 + Shift, Text);
  Canvas->GetBrush()->SetStyle(SavedBrush);
  Canvas->SetFont(&SavedFont);
}

}  // namespace

int ScaleValue(const vcl::TControl*, int Value) { return Value; }

vcl::TColor EditorBackgroundColor() {
  if (rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions())
    return vcl::ColorToRGB(Options->GetColor(penmark::TEditorDisplayItem::ecBackground));
  return vcl::ColorToRGB(vcl::clWindow);
}

TBreakpointGeometry BreakpointGeometry(int Height, int Unit) {
  TBreakpointGeometry G;
  G.Center = {static_cast<float>(Unit + 1), Height / 2.0f};
  G.Radius = static_cast<float>(Unit);
  // Half the side of the inner square. Height 17 and unit 7 give min(14, 15) / 2 = 7; being odd,
  // it adds a pixel at the right and bottom, so the square is (0, 1) to (15, 16). Height 14 gives
  // 6 and (1, 1) to (13, 13).
  const int A = static_cast<int>(rtl::Round(std::min(2 * Unit, Height - 2) / 2.0));
  const int Odd = A % 2 != 0 ? 1 : 0;
  const int CY = Height / 2;
  G.Square = rtl::TRect(Unit - A, CY - A, Unit + A + Odd, CY + A + Odd);
  return G;
}

void PaintBreakpointGlyph(vcl::TCanvas* Canvas, const rtl::TRect& Rect, int State, int Kind, vcl::TColor Color,
                          const vcl::TControl* Control) {
  const TBreakpointGeometry G = BreakpointGeometry(Rect.Height(), ScaleValue(Control, GlyphUnit));
  const int H = Rect.Height();
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    const float MidX = (G.Square.Left + G.Square.Right) / 2.0f, MidY = (G.Square.Top + G.Square.Bottom) / 2.0f;
    switch (Kind) {
      case 0:
      case 1:
        if (State == 1 && Color == NoThreadColor)
          PaintRainbow(B, G, false, Kind == 1);
        else
          PaintDisc(B, G, State, Color, false, Kind == 1);
        break;
      case 2: {
        PaintDisc(B, G, State, NoThreadColor, true, false);
        const int W = OddStroke(H);
        const TColor32 Green = OpaqueColor32(vcl::RGB(0, 157, 44));
        auto Plus = [&](TColor32 C, float Width) {
          Stroke(B, {static_cast<float>(G.Square.Left), MidY}, {static_cast<float>(G.Square.Right), MidY}, C, Width);
          Stroke(B, {MidX, static_cast<float>(G.Square.Top)}, {MidX, static_cast<float>(G.Square.Bottom)}, C, Width);
        };
        Plus(Green, static_cast<float>(W));
        // The mixed core is two pixels narrower, which leaves one pixel of full green along each
        // side; at W 1 no width would be left for it.
        if (W > 2) Plus(OpaqueColor32(penmark::MixColors(vcl::RGB(0, 157, 44), EditorBackgroundColor(), 0.5)), W - 2.0f);
        break;
      }
      case 3: {
        PaintDisc(B, G, State, Color, true, false);
        const int W = OddStroke(H);
        // Pulling the ends in by half the stroke keeps the cut-off corners of the diagonals inside
        // the square.
        const float D = W / 2.0f;
        const TColor32 C = OpaqueColor32(vcl::RGB(194, 26, 0));
        const rtl::TRect& S = G.Square;
        Stroke(B, {S.Left + D, S.Top + D}, {S.Right - D, S.Bottom - D}, C, static_cast<float>(W));
        Stroke(B, {S.Right - D, S.Top + D}, {S.Left + D, S.Bottom - D}, C, static_cast<float>(W));
        break;
      }
      case 4:
        // -45 and 315 are the same direction, so the red and the grey half meet on one diagonal
        // and together fill the disc.
        penmark::DrawPie(B, G.Center, G.Radius, 135, -45, Red32, DarkRed32);
        penmark::DrawPie(B, G.Center, G.Radius, 315, 135, GreyFill32, GreyOutline32);
        break;
      default:
        break;
    }
  });
  if (State == 3 && (Kind == 0 || Kind == 1) && Canvas) PaintInvalidCross(Canvas, Rect, G);
}

void PaintCallStackTag(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color, vcl::TColor Background,
                       bool Adjacent, bool TopOfStack, vcl::TFont* Font, const std::string& Text) {
  const float W = static_cast<float>(Rect.Width()), H = static_cast<float>(Rect.Height());
  const float E = H / 2, Mid = H / 2;
  const TColor32 Tag = OpaqueColor32(Color), Bg = OpaqueColor32(Background);
  const bool HasText = Font && !Text.empty();
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    const gr32::TArrayOfFloatPoint Outline = {{W, 0.5f}, {Adjacent ? W - E : W, Mid}, {W, H - 0.5f},
                                              {E, H - 0.5f}, {0, Mid},                 {E, 0.5f}};
    if (TopOfStack) {
      gr32::PolygonFS(B, Outline, Tag);
    } else {
      // Below the top of the stack the body is mixed with the background, and the closed triangle
      // of the point gets an outline 4 wide, halfway between tag and body colour.
      const TColor32 Body = penmark::BlendColors(Tag, Bg, penmark::IsLightColor(Bg) ? 0.8 : 0.6);
      gr32::PolygonFS(B, Outline, Body);
      gr32::PolylineFS(B, {{E, H - 0.5f}, {0, Mid}, {E, 0.5f}}, penmark::BlendColors(Tag, Body, 0.5), true, 4.0f);
    }
    // Height 20 gives E 10 and R 8, which leaves 2 pixels above and below the dot; its centre lies
    // at 8 + 8 = 16 with text and at 17 without.
    const float R = (H - 4) / 2;
    const TFloatPoint Dot{R + 0.8f * E + (HasText ? 0 : 0.1f * E), Mid};
    penmark::DrawCircle(B, Dot, R, Tag, TopOfStack ? Bg : Tag);
  });
  if (!HasText || !Canvas) return;
  TextEndingAt(Canvas, Font, Text, Rect, [&](vcl::TCanvas*) { return Rect.Right - (Adjacent ? 0 : static_cast<int>(rtl::Round(E))) - 3; }, -1);
}

void PaintMarkerBadge(vcl::TCanvas* Canvas, const std::string& Text, const rtl::TRect& Rect, uint8_t Alpha,
                      vcl::TFont* Font, vcl::TColor Color) {
  const float W = static_cast<float>(Rect.Width()), H = static_cast<float>(Rect.Height());
  TColor32 C = OpaqueColor32(Color);
  if (Alpha != 255) C = (C & 0x00FFFFFFu) | (static_cast<TColor32>(Alpha) << 24);
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    gr32::PolygonFS(B, {{0, 0.5f}, {W - 5, 0.5f}, {W - 1, H / 2}, {W - 5, H - 0.5f}, {0, H - 0.5f}}, C);
  });
  if (!Font || Text.empty() || !Canvas) return;
  // The right margin follows the font: with an X 6 pixels wide, 2.2 * 6 rounds to 13 and the text
  // ends 12 pixels left of the edge.
  TextEndingAt(Canvas, Font, Text, Rect,
               [&](vcl::TCanvas* C) { return Rect.Right - static_cast<int>(rtl::Round(2.2 * C->TextWidth("X"))) + 1; }, 0);
}

void PaintExecutionPointStrip(vcl::TCanvas* Canvas, vcl::TColor Color, vcl::TColor Background, const rtl::TRect& Rect) {
  const TColor32 C = OpaqueColor32(Color), Bg = OpaqueColor32(Background);
  const bool Bright = penmark::IsLightColor(Bg);
  // The mixed colour gets a new alpha, which BlendMode uses as its strength: 0x80 is about half,
  // the edge's 0xBC about 74 percent. On a light background BlendMode darkens, so black text
  // painted earlier stays black, min(0, S) being 0.
  const TColor32 Fill = (penmark::BlendColors(C, Bg, 0.7) & 0x00FFFFFFu) | (Bright ? 0x80000000u : 0x60000000u);
  const TColor32 Edge = (penmark::BlendColors(C, Bg, 0.4) & 0x00FFFFFFu) | (Bright ? 0xBC000000u : 0x9C000000u);
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    // The 4-pixel strip stretched over the rectangle: every column alike, edge rows at top and bottom.
    const int W = B.Width(), H = B.Height();
    std::vector<TColor32> Pixels(static_cast<size_t>(W) * static_cast<size_t>(H));
    B.Image().ReadPixels(0, 0, W, H, Pixels.data());
    for (int Y = 0; Y < H; ++Y) {
      const TColor32 Src = Y == 0 || Y == H - 1 ? Edge : Fill;
      for (int X = 0; X < W; ++X) {
        TColor32& P = Pixels[static_cast<size_t>(Y) * static_cast<size_t>(W) + static_cast<size_t>(X)];
        P = BlendMode(P, Src, Bright);
      }
    }
    B.Image().WritePixels(0, 0, W, H, Pixels.data());
  });
}

void PaintFilledCircle(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor OutlineColor, vcl::TColor FillColor) {
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    penmark::FillEllipse(B, B.BoundsRect(), OpaqueColor32(OutlineColor), OpaqueColor32(FillColor));
  });
}

}  // namespace loomwatch
