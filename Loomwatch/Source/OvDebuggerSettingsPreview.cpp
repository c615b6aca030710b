// The options page's previews: the breakpoint glyphs, the code sample with breakpoints, the execution
// point and call-stack tags, and the colours of the first ten threads.
#include <cmath>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvDebugPaintUtils.h"
#include "Loomwatch/Source/OvDebuggerSettingsFrame.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Shared/OvColorUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Spin.h"
#include "vcl/Forms.h"

namespace loomwatch {

namespace {

using penmark::TEditorDisplayItem;

// With the other two components fixed, thread colours differ in hue alone, so the hue bar, the
// markers and the tags show the same colour for the same hue.
vcl::TColor ThreadHueColor(double Hue) { return penmark::HSPToColor(Hue, 1.0, 0.5); }

// The editor's colours as the library read them; plain window colours without the library.
vcl::TColor EditorColor(TEditorDisplayItem Kind) {
  // ColorToRGB replaces system colour constants, which only stand for an entry of the Windows
  // colour table, by the actual RGB value.
  if (rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions())
    return vcl::ColorToRGB(Options->GetColor(Kind));
  // Reached without the editor options; ecNormalText takes the default branch.
  switch (Kind) {
    case TEditorDisplayItem::ecBackground: return vcl::ColorToRGB(vcl::clWindow);
    case TEditorDisplayItem::ecFoldedCode: return vcl::ColorToRGB(vcl::clGrayText);
    case TEditorDisplayItem::ecKeyword: return vcl::ColorToRGB(vcl::clNavy);
    default: return vcl::ColorToRGB(vcl::clWindowText);
  }
}

// Without the editor options the font stays as the caller had it, so callers cannot count on a
// reset of size or style.
void EditorFont(vcl::TFont* Font) {
  if (rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions()) Options->GetEditorFont(Font);
}

// Keywords repeats Text with everything but the keywords blanked out, column for column. In row
// 252 "then" starts at column 12 in both strings. The two line up on screen only in a fixed-pitch
// font whose bold characters are as wide as the plain ones.
struct TPreviewRow {
  int32_t Number;
  const char* Text;
  const char* Keywords;
};
// The numbers are also keys: PaintPreviewLine gives 251 and 252 a breakpoint, and
// paintPreviewPaint gives 252 and 253 a tag. Renumbering a row means changing those tests too.
constexpr TPreviewRow PreviewRows[] = {{250, "procedure TForm1.Foo;", "procedure"},
                                       {251, "begin", "begin"},
                                       {252, "  if Modern then", "  if        then"},
                                       {253, "    Bar;", ""},
                                       {254, "end;", "end"}};

}  // namespace

// Picks the glyph by comparing Sender with the frame's paint boxes, and reads the private copy, so
// a glyph shows the choice before the dialog is accepted.
void TOvDebugSettingsFrame::PaintGlyphPreview(rtl::TObject* Sender) {
  auto* Box = dynamic_cast<vcl::TPaintBox*>(Sender);
  if (!Box) return;
  vcl::TCanvas* C = Box->GetCanvas();
  const rtl::TRect R(0, 0, Box->GetWidth(), Box->GetHeight());
  const TDebuggerSettings& S = *FSettings;
  const bool Modern = S.GetModernPaintBreakpoints();
  // Adding and deleting by mouse needs the modern painting as well, whatever the mouse option
  // itself says.
  const bool Mouse = Modern && S.GetBreakpointsMouseIntegration();
  auto Glyph = [&](int State, int Kind, vcl::TColor Color) { PaintBreakpointGlyph(C, R, State, Kind, Color, Box); };
  if (Box == paintEnabledBreakpoint || Box == paintDisabledBreakpoint || Box == paintInvalidBreakpoint) {
    // State 1, 2 or 3 stands for the enabled, disabled or invalid box; the IDE's own images count
    // from 0, hence State - 1 below.
    const int State = Box == paintEnabledBreakpoint ? 1 : Box == paintDisabledBreakpoint ? 2 : 3;
    if (Modern)
      Glyph(State, 0, NoThreadColor);
    else
      PaintIDEGutterImage(C, R, State - 1);
  } else if (Box == paintToggleBreakpoint) {
    Modern ? Glyph(1, 4, NoThreadColor) : PaintNotAvailableText(C, R);
  } else if (Box == paintThreadSpecificBreakpoint) {
    // With increment and index 0 this is the main thread's hue alone: a first hue of 60 gives
    // 0.60.
    Modern ? Glyph(1, 0, ThreadHueColor(PreviewThreadHue(S.GetThreadColorFirst(), 0, 0)))
           : PaintNotAvailableText(C, R);
  } else if (Box == paintAddBreakpoint || Box == paintDeleteBreakpoint) {
    Mouse ? Glyph(1, Box == paintAddBreakpoint ? 2 : 3, NoThreadColor) : PaintNotAvailableText(C, R);
  }
}

void TOvDebugSettingsFrame::paintPreviewPaint(rtl::TObject*) {
  vcl::TCanvas* C = paintPreview->GetCanvas();
  const rtl::TRect Box(0, 0, paintPreview->GetWidth(), paintPreview->GetHeight());
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(EditorColor(TEditorDisplayItem::ecBackground));
  C->FillRect(Box);
  EditorFont(C->GetFont());
  // The same sum as in SetParent, which reserves the height for five such rows. Unscaled, a text
  // height of 15 makes rows of 17 pixels with their tops at 1, 18, 35, 52 and 69.
  const int RowHeight = C->TextHeight("XyMq") + loomwatch::ScaleValue(paintPreview, 2);
  int Top = loomwatch::ScaleValue(paintPreview, 1);
  for (const TPreviewRow& Row : PreviewRows) {
    const rtl::TRect R(Box.Left, Top, Box.Right, Top + RowHeight);
    // The row comes first because the tags are painted over it and need the text position it
    // returns.
    const int TextLeft = PaintPreviewLine(C, R, Row.Number, Row.Text, Row.Keywords);
    if (Row.Number == 253) PaintPreviewTags(C, R, Row.Number, TextLeft, true);
    if (Row.Number == 252) PaintPreviewTags(C, R, Row.Number, TextLeft, false);
    Top += RowHeight;
  }
}

// Paints gutter, line number, text and breakpoint from left to right. Unscaled, with a number 21
// pixels wide and a row of 17, the number starts at 24 + 3 = 27, its cell ends at 24 + 27 = 51 and
// the text starts at 51 + 17 / 4 = 55.
int TOvDebugSettingsFrame::PaintPreviewLine(vcl::TCanvas* C, const rtl::TRect& Row, int32_t Number,
                                            const std::string& Text, const std::string& Keywords) {
  const int H = Row.Height();
  EditorFont(C->GetFont());
  // A font height may be positive (cell) or negative (characters), so both signs are held to the
  // row height less 2.
  if (C->GetFont()->GetHeight() > H - 2 || -C->GetFont()->GetHeight() > H - 2) C->GetFont()->SetHeight(H - 2);
  const vcl::TColor Background = EditorColor(TEditorDisplayItem::ecBackground);
  const std::string NumberText = std::to_string(Number);
  const int Gutter = loomwatch::ScaleValue(paintPreview, 24);
  const int NumberCell = C->TextWidth(NumberText) + loomwatch::ScaleValue(paintPreview, 6);
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(Background);
  C->FillRect(rtl::TRect(Row.Left, Row.Top, Row.Left + Gutter + NumberCell, Row.Bottom));
  // Text is drawn without a background from here on. With a solid brush the blanks in Keywords
  // would wipe out the plain text beneath them.
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  const int TextY = Row.Top + (H - C->TextHeight(NumberText)) / 2;
  C->GetFont()->SetColor(EditorColor(TEditorDisplayItem::ecFoldedCode));
  C->TextOut(Row.Left + Gutter + loomwatch::ScaleValue(paintPreview, 3), TextY, NumberText);

  const int TextLeft = Row.Left + Gutter + NumberCell + H / 4;
  C->GetFont()->SetColor(EditorColor(TEditorDisplayItem::ecNormalText));
  C->GetFont()->SetStyle({});
  C->TextOut(TextLeft, TextY, Text);
  if (!Keywords.empty()) {
    // The keywords alone, bold, over the plain row: they stand out as the editor highlights them.
    C->GetFont()->SetColor(EditorColor(TEditorDisplayItem::ecKeyword));
    C->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
    C->TextOut(TextLeft, TextY, Keywords);
    // Bold left on would carry over into the next row's number when EditorFont has no options to
    // read.
    C->GetFont()->SetStyle({});
  }

  // Row 251 holds a disabled breakpoint, row 252 an enabled one.
  if (Number == 251 || Number == 252) {
    // As wide as the row is high, so the glyph sits in a square at the left edge.
    const rtl::TRect Square(Row.Left, Row.Top, Row.Left + H, Row.Bottom);
    const int State = Number == 251 ? 2 : 1;
    if (FSettings->GetModernPaintBreakpoints())
      PaintBreakpointGlyph(C, Square, State, 0, NoThreadColor, paintPreview);
    else
      PaintIDEGutterImage(C, Square, State - 1);
  }
  return TextLeft;
}

// Marks a row as the place where a thread stands: the execution point image for the main thread,
// then, if tags are on, the optional line highlight and the tag with the thread's name at the
// right edge.
void TOvDebugSettingsFrame::PaintPreviewTags(vcl::TCanvas* C, const rtl::TRect& Row, int32_t Number, int TextLeft,
                                             bool MainThread) {
  const TDebuggerSettings& S = *FSettings;
  const int H = Row.Height();
  const vcl::TColor Background = EditorColor(TEditorDisplayItem::ecBackground);
  // The main thread is number 0 and the secondary one number 1: a first hue of 60 and an increment
  // of 17 give 0.60 and 0.77.
  const double Hue = PreviewThreadHue(S.GetThreadColorFirst(), S.GetThreadColorIncrement(), MainThread ? 0 : 1);
  const vcl::TColor Color = ThreadHueColor(Hue);
  // Painted before the test below, so the execution point shows even with call stack tags off.
  if (MainThread) PaintIDEGutterImage(C, rtl::TRect(Row.Left, Row.Top, Row.Left + H, Row.Bottom), 3);
  if (!S.GetCallStackTagsInEditor()) return;
  if (MainThread && S.GetHighlightExecutionPointLine()) {
    PaintExecutionPointStrip(C, Color, Background, Row);
    vcl::TFont Badge;
    EditorFont(&Badge);
    Badge.SetStyle({vcl::TFontStyle::fsBold});
    Badge.SetColor(Background);
    PaintMarkerBadge(C, "", rtl::TRect(Row.Left, Row.Top, TextLeft - 2, Row.Bottom), 255, &Badge, Color);
    C->GetFont()->Assign(&Badge);
    C->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
    const std::string NumberText = std::to_string(Number);
    // The badge spans the line number's place, so the number is drawn again on top in the
    // background colour. It is right-aligned, ending half a row height before the text.
    C->TextOut(TextLeft - H / 2 - C->TextWidth(NumberText), Row.Top + (H - C->TextHeight(NumberText)) / 2, NumberText);
  }
  const std::string Text = MainThread ? "Main Thread" : "Secondary Thread";
  vcl::TFont Font;
  Font.Assign(vcl::Screen->GetMessageFont());
  Font.SetHeight(H - 2);
  Font.SetColor(MainThread ? Background : EditorColor(TEditorDisplayItem::ecNormalText));
  // The canvas must hold the tag's font before TextWidth, or the width would belong to another
  // font.
  C->GetFont()->Assign(&Font);
  const int Width = C->TextWidth(Text);
  // Leaves one and a half row heights beside the text: with Right 563, a width of 70 and a row of
  // 17, Left is 563 - 70 - 25 = 468.
  const int Left = Row.Right - Width - static_cast<int>(1.5 * H);
  PaintCallStackTag(C, rtl::TRect(Left, Row.Top, Row.Right, Row.Bottom), Color, Background, false, MainThread, &Font,
                    Text);
}

// Draws the hue bar, a numbered marker under it for each of ten threads, and a row of circles in
// thread order, where neighbouring colours can be compared even if markers overlap.
void TOvDebugSettingsFrame::paintThreadColorsPaint(rtl::TObject*) {
  vcl::TCanvas* C = paintThreadColors->GetCanvas();
  const rtl::TRect Box(0, 0, paintThreadColors->GetWidth(), paintThreadColors->GetHeight());
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(vcl::clWindow);
  C->FillRect(Box);
  const int G = loomwatch::ScaleValue(paintThreadColors, 8);
  const int M = loomwatch::ScaleValue(paintThreadColors, 6);
  // Unscaled, the 414-pixel box leaves 414 - 10 - 6 = 398 columns. If W is 0 or less the loop does
  // not run, so there is no division by zero.
  const int W = Box.Width() - loomwatch::ScaleValue(paintThreadColors, 10) - M;
  C->GetPen()->SetWidth(loomwatch::ScaleValue(paintThreadColors, 1));
  for (int X = 0; X < W; ++X) {
    C->GetPen()->SetColor(ThreadHueColor(static_cast<double>(X) / W));
    C->MoveTo(M + X, 0);
    C->LineTo(M + X, G);
  }
  // Read from the controls, not from the copy; ControlsFromSettings invalidates this box after
  // setting them.
  const int P = trackThreadStart->GetPosition();
  const int I = spinThreadColorInc->GetValue();
  const int A = loomwatch::ScaleValue(paintThreadColors, 6);
  for (int K = 0; K < 10; ++K) {
    const double Hue = PreviewThreadHue(P, I, K);
    const vcl::TColor Color = ThreadHueColor(Hue);
    // Places the tip under its hue on the bar: unscaled, 0.17 gives 6 + 400 * 0.17 = 74, plus 1 is
    // 75.
    const int X = static_cast<int>(std::lround(M + (W + 2) * Hue)) + 1;
    const int Y = G;
    const int Low = Y + static_cast<int>(std::lround(2.5 * A));
    C->GetPen()->SetColor(vcl::clBlack);
    // Set in each round, because the number below switches the brush to clear and the next marker
    // would otherwise be hollow.
    C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    C->GetBrush()->SetColor(Color);
    // A house shape with its tip at the bar: unscaled, the tip is at 8, the shoulders at 14 and
    // the base at 23, 6 pixels to either side.
    C->Polygon({{X, Y}, {X + A, Y + A}, {X + A, Low}, {X - A, Low}, {X - A, Y + A}});
    C->GetFont()->Assign(vcl::Screen->GetMessageFont());
    C->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
    C->GetFont()->SetColor(vcl::clWhite);
    C->GetFont()->SetHeight(2 * A - 1);
    C->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
    const std::string Number = std::to_string(K + 1);
    C->TextOut(X - C->TextWidth(Number) / 2,
               Y + static_cast<int>(std::lround(1.4 * A - C->TextHeight(Number) / 2.0)), Number);
    // Each circle has a cell of 2 * G less a gap of 2: unscaled, the first spans 0 .. 14 and the
    // tenth 144 .. 158, both 14 pixels high.
    PaintFilledCircle(C, rtl::TRect(2 * G * K, Box.Bottom - 2 * G + loomwatch::ScaleValue(paintThreadColors, 2),
                                    (K + 1) * 2 * G - loomwatch::ScaleValue(paintThreadColors, 2), Box.Bottom),
                      Color, Color);
  }
}

}  // namespace loomwatch
