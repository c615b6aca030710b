/*
 * Draws and toggles breakpoints in the editor gutter and supplies the popup menu for a single
 * breakpoint. Painting and toggling look the breakpoint up by file name and line through the
 * host's debugger, so no breakpoint state is kept between those calls. The menu instead works on
 * the breakpoint last handed to PopupFor, which has to run before its two click handlers have
 * something to act on.
 */
#include "host/EditorBreakpoints.h"

#include <algorithm>

#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/ClassBuilder.h"

namespace host {

OV_DEFINE_CLASS(TEditorBreakpointMenu, "EditorForm") {}

void PaintEditorBreakpointGlyph(THost* Host, vcl::TCanvas* Canvas, const rtl::TRect& Gutter,
                                const std::string& FileName, int32_t Line) {
  THostBreakpoint* B = Host && Host->GetDebugger() ? Host->GetDebugger()->FindBreakpoint(FileName, Line) : nullptr;
  if (!B) return;
  // The circle takes the smaller of cell width and row height, less 4 pixels, and is centred
  // vertically. In a 16-pixel row with a cell at least as wide, Size is 12 and the circle starts 2
  // pixels from the left and 2 from the top.
  const int32_t Size = std::min<int32_t>(BreakpointCellWidth, Gutter.Height()) - 4;
  const rtl::TRect R(Gutter.Left + 2, Gutter.Top + (Gutter.Height() - Size) / 2, Gutter.Left + 2 + Size,
                     Gutter.Top + (Gutter.Height() - Size) / 2 + Size);
  Canvas->GetPen()->SetStyle(vcl::TPenStyle::psSolid);
  Canvas->GetPen()->SetWidth(1);
  if (B->GetEnabled()) {
    Canvas->GetPen()->SetColor(vcl::RGB(160, 0, 0));
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    Canvas->GetBrush()->SetColor(vcl::RGB(220, 30, 30));
  } else {
    Canvas->GetPen()->SetColor(vcl::RGB(128, 128, 128));
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  }
  Canvas->Ellipse(R);
  // Left clear so that what is drawn next on this canvas, such as text, gets no red background.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
}

void ToggleEditorBreakpoint(THost* Host, const std::string& FileName, int32_t Line) {
  THostDebugger* D = Host ? Host->GetDebugger() : nullptr;
  if (!D || FileName.empty() || Line < 1) return;
  if (THostBreakpoint* B = D->FindBreakpoint(FileName, Line))
    D->RemoveBreakpoint(B);
  else
    D->AddBreakpoint(FileName, Line);
}

TEditorBreakpointMenu::TEditorBreakpointMenu(rtl::TComponent* AOwner) : vcl::TPopupMenu(AOwner) {
  SetName(BreakpointMenuName);
  FEnabled = rtl::Create<vcl::TMenuItem>(this);
  FEnabled->SetName("BreakpointEnabledItem");
  FEnabled->SetCaption("&Enabled");
  FEnabled->OnClick = rtl::MakeMethod(this, &TEditorBreakpointMenu::EnabledClick);
  Items()->Add(FEnabled);
  auto* Properties = rtl::Create<vcl::TMenuItem>(this);
  Properties->SetName("BreakpointPropertiesItem");
  Properties->SetCaption("Breakpoint &Properties...");
  Properties->OnClick = rtl::MakeMethod(this, &TEditorBreakpointMenu::PropertiesClick);
  Items()->Add(Properties);
}

void TEditorBreakpointMenu::PopupFor(hostapi::IHSABreakpoint* Breakpoint, const rtl::TPoint& Screen) {
  // Kept beyond this call because the click handlers read it later; with null they do nothing.
  FBreakpoint = rtl::IPtr<hostapi::IHSABreakpoint>(Breakpoint);
  FEnabled->SetChecked(Breakpoint && Breakpoint->GetEnabled());
  Popup(Screen.X, Screen.Y);
}

void TEditorBreakpointMenu::EnabledClick(rtl::TObject*) {
  // Flips the breakpoint's own state, not the check mark, which PopupFor sets afresh at the next
  // popup.
  if (FBreakpoint) FBreakpoint->SetEnabled(!FBreakpoint->GetEnabled());
}

void TEditorBreakpointMenu::PropertiesClick(rtl::TObject*) {
  if (FBreakpoint) FBreakpoint->EditProperties();
}

}  // namespace host
