#include "Penmark/OvIDENotifiers.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace penmark {

using namespace hostapi;

OV_DEFINE_CLASS(TIDEFileOpenCloseNotifier, "OvIDENotifiers") {}
OV_DEFINE_CLASS(TIDEFileRenamedNotifier, "OvIDENotifiers") {}
OV_DEFINE_CLASS(TIDEEditorPaintNotifier, "OvIDENotifiers") {}

namespace {

// A host object compared by identity; the reference keeps its identity from being reused while the
// registry remembers it.
struct TViewKey {
  rtl::IPtr<rtl::IInterface> Identity;
  rtl::IPtr<IHSAEditView> View;
};

struct TPaintNotifierEntry {
  TViewKey Key;
  int32_t ID = -1;
  rtl::IPtr<TIDEEditorPaintNotifier> Notifier;
};

struct TPaintCanvasEntry {
  TViewKey Key;
  vcl::TCanvas* Canvas = nullptr;
  uint64_t Pass = 0;
};

// Numbers the paint passes: each pass of a view gets the next one at its first painted line.
uint64_t GLastPaintPass = 0;

// The unit's two registries; a few views at a time, so plain lists.
struct TPaintRegistries {
  std::vector<TPaintNotifierEntry> Notifiers;
  std::vector<TPaintCanvasEntry> Canvases;
};

TPaintRegistries* GRegistries = nullptr;
// Set by the finalization: no registry is made again until the next initialization.
bool GFinalized = false;

TPaintRegistries* Registries(bool Make) {
  if (!GRegistries && Make && !GFinalized) GRegistries = new TPaintRegistries;
  return GRegistries;
}

// Made when the hub installs its lookup and freed when it clears it: no static destructor runs for it
// (the hub's finalization may come after them), and a library that carries it unloads leaving nothing.
TEditorForViewLookup* GEditorLookup = nullptr;

TViewKey KeyOf(IHSAEditView* View) { return TViewKey{rtl::IdentityOf(View), rtl::IPtr<IHSAEditView>(View)}; }

template <class TEntry>
typename std::vector<TEntry>::iterator FindView(std::vector<TEntry>& List, IHSAEditView* View) {
  rtl::IPtr<rtl::IInterface> Identity = rtl::IdentityOf(View);
  return std::find_if(List.begin(), List.end(),
                      [&](const TEntry& E) { return Identity && E.Key.Identity.Get() == Identity.Get(); });
}

void ForgetCanvas(IHSAEditView* View) {
  TPaintRegistries* R = Registries(false);
  if (!R) return;
  auto It = FindView(R->Canvases, View);
  if (It != R->Canvases.end()) R->Canvases.erase(It);
}

}  // namespace

// --- TIDEFileOpenCloseNotifier -------------------------------------------------------------------

TIDEFileOpenCloseNotifier::TIDEFileOpenCloseNotifier(IOvOpenCloseNotifierCallback* Callback) : FCallback(Callback) {}

int32_t TIDEFileOpenCloseNotifier::AddNotifier(IHSAIDENotifier* Notif) {
  rtl::IPtr<IHSAServices> Services = rtl::Supports<IHSAServices>(VantrellIDEServices());
  return Services ? Services->AddNotifier(Notif) : -1;
}

void TIDEFileOpenCloseNotifier::RemoveNotifier(int32_t NotifIndex) {
  if (NotifIndex == -1) return;
  if (rtl::IPtr<IHSAServices> Services = rtl::Supports<IHSAServices>(VantrellIDEServices()))
    Services->RemoveNotifier(NotifIndex);
}

void TIDEFileOpenCloseNotifier::FileNotification(THSAFileNotification NotifyCode, const std::string& FileName,
                                                 bool& Cancel) {
  rtl::IPtr<IOvOpenCloseNotifierCallback> Callback = FCallback.Lock();
  if (!Callback || FileName.empty()) return;
  switch (NotifyCode) {
    case THSAFileNotification::fnFileOpening:
    case THSAFileNotification::fnFileOpened:
      if (rtl::FileExists(FileName)) Callback->FileOpened(FileName);
      break;
    case THSAFileNotification::fnFileClosing:
      // A new unit that was never saved has no file on disk, but it was open and now closes.
      if (!rtl::DirectoryExists(FileName)) Callback->FileClosed(FileName);
      break;
    default:
      break;
  }
}

void TIDEFileOpenCloseNotifier::Destroyed() { FCallback = nullptr; }

// --- TIDEFileRenamedNotifier ---------------------------------------------------------------------

TIDEFileRenamedNotifier::TIDEFileRenamedNotifier(const std::string& Filename,
                                                 IOvFileRenamedNotifierCallback* Callback)
    : FCallback(Callback), FFilename(Filename) {}

TIDEFileRenamedNotifier::~TIDEFileRenamedNotifier() { RemoveFromIDE(); }

rtl::IPtr<IHSAModuleNotifier> TIDEFileRenamedNotifier::AddNotifier(const std::string& Filename,
                                                                   IOvFileRenamedNotifierCallback* Callback) {
  rtl::IPtr<IHSAModule> Module = FindOrOpenModule(Filename, false);
  if (!Module) return nullptr;
  rtl::IPtr<TIDEFileRenamedNotifier> Watcher = rtl::New<TIDEFileRenamedNotifier>(Filename, Callback);
  Watcher->FModule = Module;
  Watcher->FNotifierIndex = Module->AddNotifier(static_cast<IHSAModuleNotifier*>(Watcher.Get()));
  return rtl::IPtr<IHSAModuleNotifier>(static_cast<IHSAModuleNotifier*>(Watcher.Get()));
}

void TIDEFileRenamedNotifier::Unregister(IHSAModuleNotifier* Notifier) {
  if (auto* Watcher = dynamic_cast<TIDEFileRenamedNotifier*>(rtl::GetObjectOf(Notifier))) Watcher->RemoveFromIDE();
}

void TIDEFileRenamedNotifier::RemoveFromIDE() {
  // Removing the watcher may drop the module's last reference to it; the call below must not run on
  // a freed object.
  rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
  const int32_t Index = std::exchange(FNotifierIndex, -1);
  rtl::IPtr<IHSAModule> Module = std::move(FModule);
  // While the host shuts down its objects may no longer be called.
  if (Index != -1 && Module && VantrellIDEServices()) Module->RemoveNotifier(Index);
  Module.Reset();
  FCallback.Reset();
}

void TIDEFileRenamedNotifier::Renamed(const std::string& NewName) {
  // The callback may unregister this watcher; the name is taken over either way.
  rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
  rtl::IPtr<IOvFileRenamedNotifierCallback> Callback = FCallback;
  const std::string OldName = std::exchange(FFilename, NewName);
  if (Callback) Callback->FileRenamed(OldName, NewName);
}

void TIDEFileRenamedNotifier::ModuleRenamed(const std::string& NewName) {
  if (FCallback) Renamed(NewName);
}

void TIDEFileRenamedNotifier::AfterRename(const std::string& OldFileName, const std::string& NewFileName) {
  // After ModuleRenamed the watcher already carries the new name; a rename that only changes the
  // letter case would otherwise still match the old name and be reported a second time.
  if (FCallback && rtl::SameText(OldFileName, FFilename) && NewFileName != FFilename) Renamed(NewFileName);
}

void TIDEFileRenamedNotifier::Destroyed() {
  // The callback usually drops its own reference to the watcher (it was kept in the hub's watcher
  // list), which can be the last one but the module's; the module drops that one right after.
  rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
  if (rtl::IPtr<IOvFileRenamedNotifierCallback> Callback = FCallback) Callback->ModuleRemoved(FFilename);
  RemoveFromIDE();
}

// --- TIDEEditorPaintNotifier ---------------------------------------------------------------------

TIDEEditorPaintNotifier::TIDEEditorPaintNotifier(TPaintLineCallback Callback) : FCallback(std::move(Callback)) {}

void TIDEEditorPaintNotifier::EnsureHasNotifier(IHSAEditView* ForView, TPaintLineCallback Callback) {
  if (!ForView) return;
  TPaintRegistries* R = Registries(true);
  if (!R || FindView(R->Notifiers, ForView) != R->Notifiers.end()) return;
  rtl::IPtr<TIDEEditorPaintNotifier> Notifier = rtl::New<TIDEEditorPaintNotifier>(std::move(Callback));
  Notifier->FAddedForView = ForView;
  const int32_t ID = ForView->AddNotifier(static_cast<IHSNEditViewNotifier*>(Notifier.Get()));
  if (ID == -1) {
    // A view the host has closed takes no notifiers; nothing to remember.
    Notifier->FAddedForView.Reset();
    return;
  }
  Notifier->FAddedID = ID;
  R->Notifiers.push_back(TPaintNotifierEntry{KeyOf(ForView), ID, Notifier});
}

void TIDEEditorPaintNotifier::RemoveNotifier(IHSAEditView* ForView, int32_t ID) {
  if (!ForView) return;
  if (ID != -1) ForView->RemoveNotifier(ID);
  if (TPaintRegistries* R = Registries(false)) {
    auto It = FindView(R->Notifiers, ForView);
    if (It != R->Notifiers.end() && It->ID == ID) R->Notifiers.erase(It);
  }
}

bool TIDEEditorPaintNotifier::HasNotifier(IHSAEditView* View) {
  TPaintRegistries* R = Registries(false);
  return R && View && FindView(R->Notifiers, View) != R->Notifiers.end();
}

vcl::TCanvas* TIDEEditorPaintNotifier::CanvasForView(IHSAEditView* View) {
  TPaintRegistries* R = Registries(false);
  if (!R || !View) return nullptr;
  auto It = FindView(R->Canvases, View);
  return It != R->Canvases.end() ? It->Canvas : nullptr;
}

uint64_t TIDEEditorPaintNotifier::PaintPassOf(IHSAEditView* View) {
  TPaintRegistries* R = Registries(false);
  if (!R || !View) return 0;
  auto It = FindView(R->Canvases, View);
  return It != R->Canvases.end() ? It->Pass : 0;
}

TEditorForViewLookup TIDEEditorPaintNotifier::SetEditorForViewLookup(TEditorForViewLookup Lookup) {
  TEditorForViewLookup Before = GEditorLookup ? std::move(*GEditorLookup) : TEditorForViewLookup();
  delete GEditorLookup;
  GEditorLookup = Lookup ? new TEditorForViewLookup(std::move(Lookup)) : nullptr;
  return Before;
}

void TIDEEditorPaintNotifier::PaintLine(IHSAEditView* View, int32_t LineNumber, const std::string& LineText,
                                        vcl::TCanvas* Canvas, const rtl::TRect& TextRect,
                                        const rtl::TRect& LineRect, const rtl::TSize& CellSize) {
  if (FDestroyed || !View) return;
  vcl::TWinControl* Editor = GEditorLookup && *GEditorLookup ? (*GEditorLookup)(View) : nullptr;
  if (TPaintRegistries* R = Registries(false)) {
    auto It = FindView(R->Canvases, View);
    if (It != R->Canvases.end())
      It->Canvas = Canvas;
    else
      R->Canvases.push_back(TPaintCanvasEntry{KeyOf(View), Canvas, ++GLastPaintPass});
  }
  // The host numbers the lines of the file; which editor line that is, the painter works out.
  if (Editor && FCallback) FCallback(Editor, -1, LineNumber);
}

void TIDEEditorPaintNotifier::EndPaint(IHSAEditView* View) {
  if (!FDestroyed) ForgetCanvas(View);
}

void TIDEEditorPaintNotifier::MakeInert() {
  FDestroyed = true;
  FCallback = nullptr;
  FAddedForView.Reset();
  FAddedID = -1;
}

void TIDEEditorPaintNotifier::Destroyed() {
  if (FDestroyed) return;
  FDestroyed = true;
  rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
  FCallback = nullptr;
  rtl::IPtr<IHSAEditView> View = std::move(FAddedForView);
  FAddedForView.Reset();
  if (View) {
    ForgetCanvas(View);
    RemoveNotifier(View, FAddedID);
  }
  FAddedID = -1;
}

// --- unit initialization and finalization --------------------------------------------------------

void InitializeOvIDENotifiers() {
  GFinalized = false;
  Registries(true);
}

void FinalizeOvIDENotifiers() {
  GFinalized = true;
  TPaintRegistries* R = std::exchange(GRegistries, nullptr);
  if (!R) return;
  // Taken out first: removing a notifier frees it, and a notifier's Destroyed looks at the registry.
  std::vector<TPaintNotifierEntry> Notifiers = std::move(R->Notifiers);
  delete R;
  for (TPaintNotifierEntry& E : Notifiers) {
    // Inert from now on, even for a host that still holds it somewhere.
    if (E.Notifier) E.Notifier->MakeInert();
    try {
      // Otherwise the host's next paint of the view would call code that is no longer loaded.
      E.Key.View->RemoveNotifier(E.ID);
    } catch (const std::exception&) {
      // Tear-down goes on for the other views.
    }
  }
}

}  // namespace penmark
