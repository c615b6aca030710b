#pragma once
// The frame of the plug-in's options page: it edits a private copy of the debugger settings with
// check boxes, the feature-level list, the main thread's hue and the hue increment, and shows live
// previews (the breakpoint glyphs, a five-line code sample with breakpoints, the execution point and
// call-stack tags, the colours of the first ten threads). Closing the dialog with OK applies the copy
// (changes enacted, settings saved); Cancel drops it with the frame.
//
// Component names follow the page's resource (OvDebugSettingsFrame: a scroll box with the panels
// pnlFeatureLevel, pnlEditorSettings, pnlCodePreview and pnlThreads).
#include <memory>
#include <string>

#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "vcl/Frames.h"

namespace vcl {
class TCheckBox;
class TComboBox;
class TLabel;
class TPaintBox;
class TPanel;
class TScrollBox;
class TSpinEdit;
class TTrackBar;
}  // namespace vcl

namespace loomwatch {

// The hue (0 .. 1) of the k-th thread (k = 0 the main thread) for the first hue and the increment, in
// percent of the hue circle.
double PreviewThreadHue(int32_t First, int32_t Increment, int32_t K);

class TOvDebugSettingsFrame : public vcl::TFrame {
  OV_CLASS(TOvDebugSettingsFrame, vcl::TFrame)
public:
  // Takes a copy of the global settings (the defaults without them).
  explicit TOvDebugSettingsFrame(rtl::TComponent* AOwner = nullptr);
  ~TOvDebugSettingsFrame() override;

  // First time only: heading fonts, the controls from the settings.
  void FrameCreated();
  // Accepted: the global settings take the copy, are saved, and the changes are enacted.
  void DialogClosed(bool Accepted);
  bool ValidateContents() { return true; }
  // The code preview takes the editor font's height.
  void SetParent(vcl::TWinControl* AParent) override;
  void UIItemChangeEvent(rtl::TObject* Sender);

  TDebuggerSettings& Settings() { return *FSettings; }
  bool GetShown() const { return FShown; }

  vcl::TScrollBox* ScrollBox1 = nullptr;
  vcl::TPanel* pnlFeatureLevel = nullptr;
  vcl::TPanel* pnlEditorSettings = nullptr;
  vcl::TPanel* pnlCodePreview = nullptr;
  vcl::TPanel* pnlPreview = nullptr;
  vcl::TPanel* pnlThreads = nullptr;
  vcl::TLabel* lblFeatureLevelHeading = nullptr;
  vcl::TLabel* lblBreakpointsHeading = nullptr;
  vcl::TLabel* lblHeadingIntegration = nullptr;
  vcl::TLabel* lblHeadingPreview = nullptr;
  vcl::TLabel* lblThreadColorHeading = nullptr;
  vcl::TLabel* lblThreadCallStackHeading = nullptr;
  vcl::TComboBox* cmbFeatureLevel = nullptr;
  vcl::TCheckBox* chkBreakpointsGutter = nullptr;
  vcl::TCheckBox* chkBreakpointMouseIntegration = nullptr;
  vcl::TCheckBox* chkReplaceBreakpointMenu = nullptr;
  vcl::TCheckBox* chkCallStackInEditor = nullptr;
  vcl::TCheckBox* chkHighlightExecPoint = nullptr;
  vcl::TCheckBox* chkCallStackNavToDebuggable = nullptr;
  vcl::TCheckBox* chkCallStackMergeNonDebuggable = nullptr;
  vcl::TTrackBar* trackThreadStart = nullptr;
  vcl::TSpinEdit* spinThreadColorInc = nullptr;
  vcl::TPaintBox* paintEnabledBreakpoint = nullptr;
  vcl::TPaintBox* paintDisabledBreakpoint = nullptr;
  vcl::TPaintBox* paintInvalidBreakpoint = nullptr;
  vcl::TPaintBox* paintToggleBreakpoint = nullptr;
  vcl::TPaintBox* paintThreadSpecificBreakpoint = nullptr;
  vcl::TPaintBox* paintAddBreakpoint = nullptr;
  vcl::TPaintBox* paintDeleteBreakpoint = nullptr;
  vcl::TPaintBox* paintPreview = nullptr;
  vcl::TPaintBox* paintThreadColors = nullptr;

  // The preview painters (OvDebuggerSettingsPreview.cpp).
  void PaintGlyphPreview(rtl::TObject* Sender);
  void paintPreviewPaint(rtl::TObject* Sender);
  void paintThreadColorsPaint(rtl::TObject* Sender);

private:
  void CreateControls();
  void ControlsFromSettings();
  void SettingsFromControls();
  // Row painting of the code preview: the x position where the row's text starts.
  int PaintPreviewLine(vcl::TCanvas* Canvas, const rtl::TRect& Row, int32_t Number, const std::string& Text,
                       const std::string& Keywords);
  void PaintPreviewTags(vcl::TCanvas* Canvas, const rtl::TRect& Row, int32_t Number, int TextLeft, bool MainThread);

  std::unique_ptr<TDebuggerSettings> FSettings;
  bool FShown = false;
  bool FSettingControls = false;
};

}  // namespace loomwatch
