#pragma once
// What the editor demonstration's line-marking plug-ins share: how a marked line is painted (a round
// badge left of the line number, a tag after the text, in a colour of the line's own) and a mouse
// listener that wants left clicks only.
#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvGR32Helpers.h"
#include "vcl/Graphics.h"

namespace linemarks {

// Paints the mark of the context's line; nothing outside a paint pass or for a line not on screen.
inline void PaintLineMark(penmark::IOvEditPaintContext* Context) {
  vcl::TCanvas* Canvas = Context->GetCanvas();
  rtl::IPtr<penmark::IOvEditorLine> Line = Context->GetLineState();
  if (!Canvas || Line->GetEditorLineNum() == -1) return;
  const vcl::TColor Color = penmark::HSPToColor((Context->GetLogicalLineNum() % 12) / 12.0, 1, 0.5);
  const rtl::TRect Gutter = Line->GetGutterRect();
  penmark::PaintEllipseOnCanvas(Canvas, rtl::TRect(Gutter.Left, Gutter.Top + 1, Gutter.Left + 14, Gutter.Top + 15),
                                vcl::clBlack, Color);
  rtl::TRect Tag = Line->GetVisibleTextRect();
  Tag.Left = Tag.Right + 8;
  Tag.Right = Tag.Left + 48;
  Tag.Top += 2;
  Tag.Bottom -= 2;
  Canvas->GetBrush()->SetColor(penmark::MixColors(Color, vcl::clWhite, 0.6));
  Canvas->GetPen()->SetColor(Color);
  Canvas->Rectangle(Tag);
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  Canvas->GetFont()->SetColor(penmark::InterpolateColor(Color, vcl::clBlack, 0.4));
  Canvas->GetFont()->SetSize(7);
  Canvas->TextOut(Tag.Left + 4, Tag.Top, "mark");
}

// A mouse listener that asks for clicks only: the other events are never raised for it.
class TLeftClickListener : public penmark::IOvEditorMouseEvents {
public:
  penmark::TOvMouseEvents GetDesiredMouseEvents() override {
    return penmark::TOvMouseEvents{penmark::TOvMouseEvent::meClick};
  }
  void MouseMove(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseLeftButtonDown(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                           bool&) override {}
  void MouseLeftButtonUp(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                         bool&) override {}
  void MouseRightButtonDown(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                            bool&) override {}
  void MouseRightButtonUp(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                          bool&) override {}
  void MouseLeftDoubleClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                            bool&) override {}
  void MouseRightClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                       bool&) override {}
  void MouseRightDoubleClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                             bool&) override {}
};

}  // namespace linemarks
