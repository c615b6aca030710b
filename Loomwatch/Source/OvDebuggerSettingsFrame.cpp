/*
 * Builds the controls of the debugger options page and carries values between them and FSettings,
 * a private copy of the global debugger settings. The constructor takes the copy and makes the
 * controls, SetParent fits the code sample to the editor font, and FrameCreated fills the controls
 * the first time. After that a changed control runs UIItemChangeEvent, which writes the controls
 * into the copy, fills them from it again and asks for repaints. FSettingControls keeps that
 * refill from starting the cycle anew. The global settings are written here only by DialogClosed,
 * which must find the differences before it assigns the copy.
 */
#include "Loomwatch/Source/OvDebuggerSettingsFrame.h"

#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvWindowsPlatforms.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

namespace loomwatch {

OV_DEFINE_CLASS(TOvDebugSettingsFrame, "OvDebuggerSettingsFrame") {}

// The sum is taken modulo 100, so hues wrap round the circle and the result stays within 0 ..
// 0.99: First 90, Increment 17 and K 3 give 141, then 41, hence 0.41. The 64-bit arithmetic keeps
// the product from overflowing int32_t.
double PreviewThreadHue(int32_t First, int32_t Increment, int32_t K) {
  const int64_t Percent = (static_cast<int64_t>(First) + static_cast<int64_t>(Increment) * K) % 100;
  // A C++ remainder has the sign of the dividend, so a negative one is lifted by 100: -30 becomes
  // 70, hence 0.70.
  return static_cast<double>(Percent < 0 ? Percent + 100 : Percent) / 100.0;
}

namespace {

// Owner frees the control, as VCL components free what they own, so the raw pointers kept in the
// frame's fields must not be deleted.
template <class T>
T* Make(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* C = rtl::Create<T>(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

vcl::TPanel* MakePanel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Top, int Height) {
  auto* P = Make<vcl::TPanel>(Owner, Parent, Name, 0, Top, 592, Height);
  P->SetAlign(vcl::TAlign::alTop);
  P->SetBevelOuter(vcl::TBevelCut::bvNone);
  // A VCL panel takes its name as caption when it is named; without this the name would show on
  // the page.
  P->SetShowCaption(false);
  return P;
}

vcl::TLabel* MakeLabel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top,
                       const std::string& Caption) {
  auto* L = Make<vcl::TLabel>(Owner, Parent, Name, Left, Top, 400, 15);
  L->SetCaption(Caption);
  return L;
}

vcl::TCheckBox* MakeCheck(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top,
                          const std::string& Caption) {
  auto* C = Make<vcl::TCheckBox>(Owner, Parent, Name, Left, Top, 540, 17);
  C->SetCaption(Caption);
  return C;
}

// The label starts 22 pixels right of the glyph's left edge, which leaves 6 pixels after the
// 16-pixel box: a glyph at 44 has its label at 66. Only the paint box is returned; the label is
// reachable by its name.
vcl::TPaintBox* MakeGlyph(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int Left, int Top,
                          const std::string& Caption, const char* LabelName) {
  auto* P = Make<vcl::TPaintBox>(Owner, Parent, Name, Left, Top, 16, 16);
  MakeLabel(Owner, Parent, LabelName, Left + 22, Top + 1, Caption);
  return P;
}

}  // namespace

TOvDebugSettingsFrame::TOvDebugSettingsFrame(rtl::TComponent* AOwner)
    : vcl::TFrame(AOwner), FSettings(std::make_unique<TDebuggerSettings>()) {
  if (DebuggerSettings()) FSettings->Assign(*DebuggerSettings());
  SetName("OvDebugSettingsFrame");
  SetBounds(0, 0, 592, 719);
  SetColor(vcl::clWindow);
  GetFont()->SetName("Tahoma");
  // A negative height counts the characters without internal leading; 11 pixels are about 8 points
  // at 96 DPI.
  GetFont()->SetHeight(-11);
  SetDoubleBuffered(true);
  CreateControls();
}

TOvDebugSettingsFrame::~TOvDebugSettingsFrame() = default;

// Each OnChange or OnClick handler is attached after its control has its starting state.
// UIItemChangeEvent reads all the controls through SettingsFromControls, so an event raised
// halfway through would meet fields that are still null.
void TOvDebugSettingsFrame::CreateControls() {
  const auto OnChange = rtl::MakeMethod(this, &TOvDebugSettingsFrame::UIItemChangeEvent);
  const auto OnGlyph = rtl::MakeMethod(this, &TOvDebugSettingsFrame::PaintGlyphPreview);
  ScrollBox1 = Make<vcl::TScrollBox>(this, this, "ScrollBox1", 0, 0, 592, 719);
  ScrollBox1->SetAlign(vcl::TAlign::alClient);
  ScrollBox1->GetHorzScrollBar()->SetTracking(true);

  // Top-aligned panels line up in the order they are made.
  pnlFeatureLevel = MakePanel(this, ScrollBox1, "pnlFeatureLevel", 0, 65);
  lblFeatureLevelHeading = MakeLabel(this, pnlFeatureLevel, "lblFeatureLevelHeading", 8, 0, "Feature level");
  MakeLabel(this, pnlFeatureLevel, "Label2", 24, 30, "Enable features:");
  cmbFeatureLevel = Make<vcl::TComboBox>(this, pnlFeatureLevel, "cmbFeatureLevel", 130, 26, 440, 21);
  cmbFeatureLevel->SetStyle(vcl::TComboBoxStyle::csDropDownList);
  cmbFeatureLevel->SetAnchors({vcl::TAnchorKind::akLeft, vcl::TAnchorKind::akTop, vcl::TAnchorKind::akRight});
  cmbFeatureLevel->OnChange = OnChange;

  pnlEditorSettings = MakePanel(this, ScrollBox1, "pnlEditorSettings", 0, 289);
  lblBreakpointsHeading = MakeLabel(this, pnlEditorSettings, "lblBreakpointsHeading", 8, 0, "Breakpoints");
  // The left edge shows what depends on what: options at 44 belong to the check box at 24 above
  // them, and ControlsFromSettings enables them only while that one is on.
  chkBreakpointsGutter = MakeCheck(this, pnlEditorSettings, "chkBreakpointsGutter", 24, 24,
                                   "Modern painting of breakpoints in the editor gutter");
  paintEnabledBreakpoint = MakeGlyph(this, pnlEditorSettings, "paintEnabledBreakpoint", 44, 46, "Enabled", "Label5");
  paintDisabledBreakpoint =
      MakeGlyph(this, pnlEditorSettings, "paintDisabledBreakpoint", 144, 46, "Disabled", "Label6");
  paintInvalidBreakpoint = MakeGlyph(this, pnlEditorSettings, "paintInvalidBreakpoint", 244, 46, "Invalid", "Label7");
  paintToggleBreakpoint =
      MakeGlyph(this, pnlEditorSettings, "paintToggleBreakpoint", 44, 68, "Toggle enabled / disabled", "Label8");
  paintThreadSpecificBreakpoint = MakeGlyph(this, pnlEditorSettings, "paintThreadSpecificBreakpoint", 244, 68,
                                            "Thread-specific breakpoint (main thread)", "Label9");
  chkBreakpointMouseIntegration = MakeCheck(this, pnlEditorSettings, "chkBreakpointMouseIntegration", 44, 94,
                                            "Mouse integration to add/remove breakpoints in the editor gutter");
  paintAddBreakpoint = MakeGlyph(this, pnlEditorSettings, "paintAddBreakpoint", 64, 116, "Add breakpoint", "Label10");
  paintDeleteBreakpoint =
      MakeGlyph(this, pnlEditorSettings, "paintDeleteBreakpoint", 244, 116, "Delete breakpoint", "Label11");
  chkReplaceBreakpointMenu = MakeCheck(this, pnlEditorSettings, "chkReplaceBreakpointMenu", 44, 142,
                                       "Replace breakpoint right-click menu");
  lblHeadingIntegration = MakeLabel(this, pnlEditorSettings, "lblHeadingIntegration", 8, 176, "Editor integration");
  chkCallStackInEditor =
      MakeCheck(this, pnlEditorSettings, "chkCallStackInEditor", 24, 200, "Show call stack entries in the editor");
  chkHighlightExecPoint = MakeCheck(this, pnlEditorSettings, "chkHighlightExecPoint", 44, 222,
                                    "Highlight entire line for current execution point");
  // One handler serves all seven boxes; PaintGlyphPreview compares Sender with these fields to
  // choose the glyph.
  for (vcl::TPaintBox* P : {paintEnabledBreakpoint, paintDisabledBreakpoint, paintInvalidBreakpoint,
                            paintToggleBreakpoint, paintThreadSpecificBreakpoint, paintAddBreakpoint,
                            paintDeleteBreakpoint})
    P->OnPaint = OnGlyph;

  pnlCodePreview = MakePanel(this, ScrollBox1, "pnlCodePreview", 0, 120);
  pnlCodePreview->SetAlignWithMargins(true);
  pnlCodePreview->GetMargins()->SetBounds(0, 4, 0, 0);
  lblHeadingPreview = MakeLabel(this, pnlCodePreview, "lblHeadingPreview", 8, 0, "Preview");
  pnlPreview = Make<vcl::TPanel>(this, pnlCodePreview, "pnlPreview", 24, 22, 563, 90);
  pnlPreview->SetBevelOuter(vcl::TBevelCut::bvNone);
  pnlPreview->SetShowCaption(false);
  // Aligned to the client area, the paint box follows the height that SetParent gives pnlPreview.
  paintPreview = Make<vcl::TPaintBox>(this, pnlPreview, "paintPreview", 0, 0, 563, 90);
  paintPreview->SetAlign(vcl::TAlign::alClient);
  paintPreview->OnPaint = rtl::MakeMethod(this, &TOvDebugSettingsFrame::paintPreviewPaint);

  pnlThreads = MakePanel(this, ScrollBox1, "pnlThreads", 0, 200);
  pnlThreads->SetAlignWithMargins(true);
  pnlThreads->GetMargins()->SetBounds(0, 12, 0, 0);
  lblThreadColorHeading = MakeLabel(this, pnlThreads, "lblThreadColorHeading", 8, 0, "Threads");
  MakeLabel(this, pnlThreads, "Label3", 24, 28, "Main thread hue (1-100):");
  trackThreadStart = Make<vcl::TTrackBar>(this, pnlThreads, "trackThreadStart", 180, 24, 250, 24);
  // Positions 0 .. 99 cover the hue circle once; 100 would be the same hue as 0.
  trackThreadStart->SetMax(99);
  trackThreadStart->SetPageSize(10);
  trackThreadStart->SetTickStyle(vcl::TTickStyle::tsNone);
  trackThreadStart->OnChange = OnChange;
  MakeLabel(this, pnlThreads, "Label4", 24, 56, "Increment:");
  spinThreadColorInc = Make<vcl::TSpinEdit>(this, pnlThreads, "spinThreadColorInc", 180, 52, 60, 22);
  // An increment of 0 or 100 would give all threads the same hue, so both lie outside the range.
  spinThreadColorInc->SetMinValue(1);
  spinThreadColorInc->SetMaxValue(99);
  // A placeholder until ControlsFromSettings sets the stored increment. As 17 and 100 share no
  // factor, it yields 100 different hues before one repeats.
  spinThreadColorInc->SetValue(17);
  spinThreadColorInc->OnChange = OnChange;
  MakeLabel(this, pnlThreads, "Label1", 24, 84, "Preview first ten threads:");
  paintThreadColors = Make<vcl::TPaintBox>(this, pnlThreads, "paintThreadColors", 24, 100, 414, 49);
  paintThreadColors->OnPaint = rtl::MakeMethod(this, &TOvDebugSettingsFrame::paintThreadColorsPaint);
  lblThreadCallStackHeading = MakeLabel(this, pnlThreads, "lblThreadCallStackHeading", 8, 154, "Call stack");
  chkCallStackNavToDebuggable =
      MakeCheck(this, pnlThreads, "chkCallStackNavToDebuggable", 24, 176,
                "When switching threads, navigate to the top call stack entry with source");
  chkCallStackMergeNonDebuggable =
      MakeCheck(this, pnlThreads, "chkCallStackMergeNonDebuggable", 24, 196, "Merge call stack entries without source");
  // The last check box ends at 196 + 17 = 213, below the 200 pixels the panel was made with.
  pnlThreads->SetHeight(220);

  for (vcl::TCheckBox* C : {chkBreakpointsGutter, chkBreakpointMouseIntegration, chkReplaceBreakpointMenu,
                            chkCallStackInEditor, chkHighlightExecPoint, chkCallStackNavToDebuggable,
                            chkCallStackMergeNonDebuggable})
    C->OnClick = OnChange;
}

// Sizes the code sample here and not in CreateControls, because in the VCL a paint box gets its
// device context from its parent window, so its text can be measured only once there is one.
void TOvDebugSettingsFrame::SetParent(vcl::TWinControl* AParent) {
  vcl::TFrame::SetParent(AParent);
  // AParent is null when the frame is taken off its parent, and paintPreview is null if a parent
  // is set before CreateControls has run.
  if (!AParent || !paintPreview) return;
  vcl::TCanvas* C = paintPreview->GetCanvas();
  if (rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions()) Options->GetEditorFont(C->GetFont());
  const int H = C->TextHeight("XyMq");
  // Must match the layout in paintPreviewPaint: five rows of text height plus 2, starting 1 pixel
  // down, with 2 pixels left below. Unscaled, a text height of 15 gives 3 + 10 + 75 = 88, and the
  // rows end at 86.
  pnlPreview->SetHeight(loomwatch::ScaleValue(this, 3) + 5 * loomwatch::ScaleValue(this, 2) + 5 * H);
  pnlCodePreview->SetHeight(loomwatch::ScaleValue(this, 1) + pnlPreview->GetTop() + pnlPreview->GetHeight());
}

void TOvDebugSettingsFrame::FrameCreated() {
  // A second call must not refill the controls or set the fonts again.
  if (FShown) return;
  // Without a heading font the labels keep the frame's font, but the controls are still filled.
  if (vcl::TFont* Heading = HeadingFont()) {
    Heading->SetSize(12);
    for (vcl::TLabel* L : {lblFeatureLevelHeading, lblBreakpointsHeading, lblHeadingIntegration, lblHeadingPreview,
                           lblThreadColorHeading, lblThreadCallStackHeading})
    {
      L->SetFont(Heading);
      // Measured again in the heading's font.
      L->SetAutoSize(false);
      L->SetAutoSize(true);
    }
  }
  ControlsFromSettings();
  // Set last, so that an exception above leaves the frame unshown and the next call tries again.
  FShown = true;
}

// Fills the controls from the copy while FSettingControls is set. Setting a control can raise its
// change event; unguarded, the first one would write the controls not yet filled back into the
// copy this method is still reading.
void TOvDebugSettingsFrame::ControlsFromSettings() {
  // The former value is restored on both ways out, so a nested call does not lift the guard of an
  // outer one.
  const bool Was = FSettingControls;
  FSettingControls = true;
  try {
    const TDebuggerSettings& S = *FSettings;
    chkBreakpointsGutter->SetChecked(S.GetModernPaintBreakpoints());
    chkBreakpointMouseIntegration->SetChecked(S.GetBreakpointsMouseIntegration());
    // Only the enabled state follows the modern painting; the tick shows what the copy holds,
    // which is why PaintGlyphPreview tests both settings.
    chkBreakpointMouseIntegration->SetEnabled(S.GetModernPaintBreakpoints());
    chkReplaceBreakpointMenu->SetChecked(S.GetReplaceBreakpointMenu());
    chkReplaceBreakpointMenu->SetEnabled(S.GetModernPaintBreakpoints());
    chkCallStackInEditor->SetChecked(S.GetCallStackTagsInEditor());
    chkHighlightExecPoint->SetChecked(S.GetHighlightExecutionPointLine());
    chkHighlightExecPoint->SetEnabled(S.GetCallStackTagsInEditor());
    trackThreadStart->SetPosition(S.GetThreadColorFirst());
    spinThreadColorInc->SetValue(S.GetThreadColorIncrement());
    chkCallStackNavToDebuggable->SetChecked(S.GetCallStackNavigateToTopSourceEntry());
    chkCallStackMergeNonDebuggable->SetChecked(S.GetCallStackMergeEntriesWithoutSource());
    // Filled once. The item index is used as the enum value here and in SettingsFromControls, so
    // the order of the list must follow the enum's numbering.
    if (cmbFeatureLevel->GetItems()->Count() == 0)
      for (auto L : {TOvDebuggerFeatureLevel::flCPUOnly, TOvDebuggerFeatureLevel::flSelectedCallStacks,
                     TOvDebuggerFeatureLevel::flAllCallStacks})
        cmbFeatureLevel->GetItems()->Add(TDebuggerSettings::FeatureLevelDisplayName(L));
    cmbFeatureLevel->SetItemIndex(static_cast<int>(S.GetFeatureLevel()));
    paintThreadColors->Invalidate();
  } catch (...) {
    FSettingControls = Was;
    throw;
  }
  FSettingControls = Was;
}

void TOvDebugSettingsFrame::SettingsFromControls() {
  TDebuggerSettings& S = *FSettings;
  S.SetModernPaintBreakpoints(chkBreakpointsGutter->GetChecked());
  S.SetBreakpointsMouseIntegration(chkBreakpointMouseIntegration->GetChecked());
  S.SetReplaceBreakpointMenu(chkReplaceBreakpointMenu->GetChecked());
  S.SetCallStackTagsInEditor(chkCallStackInEditor->GetChecked());
  S.SetHighlightExecutionPointLine(chkHighlightExecPoint->GetChecked());
  S.SetThreadColorFirst(trackThreadStart->GetPosition());
  S.SetThreadColorIncrement(spinThreadColorInc->GetValue());
  S.SetCallStackNavigateToTopSourceEntry(chkCallStackNavToDebuggable->GetChecked());
  S.SetCallStackMergeEntriesWithoutSource(chkCallStackMergeNonDebuggable->GetChecked());
  // The index is -1 when nothing is selected; the copy then keeps its feature level.
  const int Level = cmbFeatureLevel->GetItemIndex();
  if (Level >= 0 && Level <= static_cast<int>(TOvDebuggerFeatureLevel::flAllCallStacks))
    S.SetFeatureLevel(static_cast<TOvDebuggerFeatureLevel>(Level));
}

void TOvDebugSettingsFrame::UIItemChangeEvent(rtl::TObject*) {
  // The change comes from ControlsFromSettings, not from the user.
  if (FSettingControls) return;
  SettingsFromControls();
  // The way back updates the enabled states that depend on other options, and invalidates the
  // thread colours.
  ControlsFromSettings();
  Invalidate();
  paintPreview->Invalidate();
}

void TOvDebugSettingsFrame::DialogClosed(bool Accepted) {
  if (!Accepted || !DebuggerSettings()) return;
  TDebuggerSettings* Global = DebuggerSettings();
  // Taken before Assign, since afterwards the two would no longer differ and there would be
  // nothing to enact.
  const TSettingsChanges Changes = Global->GetChanges(*FSettings);
  Global->Assign(*FSettings);
  Global->SaveToRegistry();
  // Enacted last, when the global settings already hold the new values and are saved.
  TDebuggerSettings::EnactChanges(Changes);
}

}  // namespace loomwatch
