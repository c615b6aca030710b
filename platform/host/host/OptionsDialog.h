#pragma once
// The IDE's options dialog with the plug-ins' pages (hostapi/HostOptions.h). Pages are kept in the
// order they were registered; the dialog shows one tab sheet per page, creates a page's frame when
// its sheet is first shown, runs modally (through the dialog responder, see vcl/Dialogs.h) and keeps
// the protocol of IHSNAddInOptions.
#include <string>
#include <vector>

#include "hostapi/HostOptions.h"
#include "rtl/InterfacedObject.h"
#include "vcl/Forms.h"

namespace vcl {
class TPageControl;
class TTabSheet;
class TButton;
class TCustomFrame;
}  // namespace vcl

namespace host {

void RegisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions);
void UnregisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions);
int AddInOptionsCount();

class TEnvironmentOptionsDialog : public vcl::TForm {
  OV_CLASS(TEnvironmentOptionsDialog, vcl::TForm)
public:
  explicit TEnvironmentOptionsDialog(rtl::TComponent* AOwner = nullptr);
  ~TEnvironmentOptionsDialog() override;

  // Shows the page whose caption is PageName (ignoring case; the first page for none), runs the
  // dialog and answers whether OK closed it.
  bool Execute(const std::string& PageName);
  vcl::TPageControl* GetPages() const { return FPages; }
  vcl::TButton* GetOkButton() const { return FOk; }
  vcl::TButton* GetCancelButton() const { return FCancel; }
  // The frame of page Index, nullptr before the page was shown.
  vcl::TCustomFrame* PageFrame(int Index) const;

private:
  struct TPage {
    rtl::IPtr<hostapi::IHSNAddInOptions> Options;
    vcl::TTabSheet* Sheet = nullptr;
    vcl::TCustomFrame* Frame = nullptr;
  };
  void PageChanged(rtl::TObject* Sender);
  void CloseQueried(rtl::TObject* Sender, bool& CanClose);
  void EnsureFrame(TPage& Page);
  void Finish(bool Accepted);

  std::vector<TPage> FPageList;
  vcl::TPageControl* FPages;
  vcl::TButton* FOk;
  vcl::TButton* FCancel;
  bool FFinished = false;
};

// Runs the options dialog once; what THost::ShowOptionsPage runs while a dialog responder is installed.
bool ExecuteOptionsDialog(const std::string& PageName);

}  // namespace host
