/*
 * Keeps a process-wide list of add-in options pages and shows them as tabs of a modal dialog. The
 * constructor makes one empty sheet for each registered page, and a page's frame is built when its
 * tab first becomes active. Choosing OK validates the pages that have a frame. Finish then tells
 * those pages the outcome and frees their frames, once per Execute, with the destructor covering a
 * dialog that never got that far.
 */
#include "host/OptionsDialog.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/Frames.h"
#include "vcl/StdCtrls.h"

namespace host {

OV_DEFINE_CLASS(TEnvironmentOptionsDialog, "HostOptionsDialog") {}

namespace {
// The vector is allocated and never deleted, so no interface is released by static destruction at
// exit.
std::vector<rtl::IPtr<hostapi::IHSNAddInOptions>>& Registered() {
  static auto* List = new std::vector<rtl::IPtr<hostapi::IHSNAddInOptions>>;
  return *List;
}

// Compares the objects behind the interfaces, as one object can be reached through different
// interface pointers. Null equals nothing, not even null.
bool SameObject(hostapi::IHSNAddInOptions* A, hostapi::IHSNAddInOptions* B) {
  return A && B && rtl::GetObjectOf(A) == rtl::GetObjectOf(B);
}
}  // namespace

void RegisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions) {
  if (!AddInOptions) return;
  for (const auto& P : Registered())
    if (SameObject(P.Get(), AddInOptions)) return;
  Registered().emplace_back(AddInOptions);
}

void UnregisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions) {
  std::erase_if(Registered(), [&](const auto& P) { return SameObject(P.Get(), AddInOptions); });
}

int AddInOptionsCount() { return static_cast<int>(Registered().size()); }

TEnvironmentOptionsDialog::TEnvironmentOptionsDialog(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("EnvironmentOptionsDialog");
  SetCaption("Options");
  SetBounds(0, 0, 800, 600);
  FPages = rtl::Create<vcl::TPageControl>(this);
  FPages->SetParent(this);
  FPages->SetBounds(8, 8, 784, 540);
  FOk = rtl::Create<vcl::TButton>(this);
  FOk->SetParent(this);
  FOk->SetCaption("OK");
  FOk->SetModalResult(vcl::mrOk);
  FOk->SetBounds(624, 560, 80, 28);
  FCancel = rtl::Create<vcl::TButton>(this);
  FCancel->SetParent(this);
  FCancel->SetCaption("Cancel");
  FCancel->SetModalResult(vcl::mrCancel);
  FCancel->SetBounds(712, 560, 80, 28);
  // This is a snapshot of the registry: a page registered later appears only in a dialog created
  // afterwards.
  for (const auto& O : Registered()) {
    TPage P;
    P.Options = O;
    P.Sheet = rtl::Create<vcl::TTabSheet>(this);
    P.Sheet->SetCaption(O->GetCaption());
    P.Sheet->SetPageControl(FPages);
    FPageList.push_back(P);
  }
  FPages->OnChange = rtl::MakeMethod(this, &TEnvironmentOptionsDialog::PageChanged);
  OnCloseQuery = rtl::MakeMethod(this, &TEnvironmentOptionsDialog::CloseQueried);
}

TEnvironmentOptionsDialog::~TEnvironmentOptionsDialog() {
  // A dialog freed without closing still tells its pages they were not accepted.
  Finish(false);
}

vcl::TCustomFrame* TEnvironmentOptionsDialog::PageFrame(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FPageList.size()) ? FPageList[static_cast<size_t>(Index)].Frame : nullptr;
}

void TEnvironmentOptionsDialog::EnsureFrame(TPage& Page) {
  if (Page.Frame) return;
  rtl::TClass C = Page.Options->GetFrameClass();
  // The class is checked before an instance exists, which is what makes the static_cast below
  // valid.
  if (!C || !C->InheritsFrom(vcl::TCustomFrame::StaticClass()))
    throw rtl::EInvalidOperation("The options page '" + Page.Options->GetCaption() + "' has no frame class");
  auto* Frame = static_cast<vcl::TCustomFrame*>(C->Create());
  // The frame was created without an owner, so the dialog takes it over here.
  InsertComponent(Frame);
  Frame->SetParent(Page.Sheet);
  Frame->SetAlign(vcl::TAlign::alClient);
  // Stored before FrameCreated runs, so that Finish still finds and frees the frame if that call
  // throws.
  Page.Frame = Frame;
  Page.Options->FrameCreated(Frame);
}

void TEnvironmentOptionsDialog::PageChanged(rtl::TObject*) {
  for (TPage& P : FPageList)
    if (P.Sheet == FPages->GetActivePage()) EnsureFrame(P);
}

void TEnvironmentOptionsDialog::CloseQueried(rtl::TObject*, bool& CanClose) {
  // Cancel and other ways of closing skip validation.
  if (GetModalResult() != vcl::mrOk) return;
  // Pages never opened have no frame and are not asked. The first page that refuses keeps the
  // dialog open and comes to front.
  for (TPage& P : FPageList)
    if (P.Frame && !P.Options->ValidateContents()) {
      CanClose = false;
      FPages->SetActivePage(P.Sheet);
      return;
    }
}

void TEnvironmentOptionsDialog::Finish(bool Accepted) {
  if (FFinished) return;
  // Set before the callbacks, so the destructor's Finish(false) does not contradict a result
  // already reported.
  FFinished = true;
  for (TPage& P : FPageList)
    if (P.Frame) {
      // The page hears the outcome while its frame still exists and can be read.
      P.Options->DialogClosed(Accepted);
      P.Frame->Free();
      P.Frame = nullptr;
    }
}

bool TEnvironmentOptionsDialog::Execute(const std::string& PageName) {
  FFinished = false;
  // An unknown or empty-handed search falls back to the first page; if several captions match, the
  // last one wins.
  int Index = 0;
  for (size_t I = 0; I < FPageList.size(); ++I)
    if (rtl::SameText(FPageList[I].Options->GetCaption(), PageName)) Index = static_cast<int>(I);
  if (!FPageList.empty()) {
    // If the wanted page is already active there is no change to announce, so the handler is
    // called directly to build its frame.
    if (FPages->GetActivePageIndex() == Index)
      PageChanged(FPages);
    else
      FPages->SetActivePageIndex(Index);
  }
  bool Accepted = false;
  try {
    Accepted = ShowModal() == vcl::mrOk;
  } catch (...) {
    Finish(false);
    throw;
  }
  Finish(Accepted);
  return Accepted;
}

bool ExecuteOptionsDialog(const std::string& PageName) {
  auto* Dialog = rtl::Create<TEnvironmentOptionsDialog>(nullptr);
  try {
    const bool R = Dialog->Execute(PageName);
    // Freed only after the result has been copied into R; the catch branch frees it on failure.
    Dialog->Free();
    return R;
  } catch (...) {
    Dialog->Free();
    throw;
  }
}

}  // namespace host
