/*
 * Runs the IDE host as one process-wide object that builds the forms, services and debugger, keeps
 * the open modules and loads plug-ins. Files come in through OpenModule or NewModule, meet in
 * AddModule and leave through CloseModule or Stop; notifiers hear of opening and closing and can
 * cancel either, except during Stop. Notifiers are foreign code that may call back and change the
 * module list, so closing holds a reference to the module and searches the list again afterwards.
 * Start and Stop depend on their order, above all because plug-in objects must be gone before
 * their libraries are unloaded.
 */
#include "host/Host.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "detours/Detours.h"
#include "host/Debugger.h"
#include "host/DesignSession.h"
#include "host/IDEForms.h"
#include "host/IDEResources.h"
#include "host/OptionsDialog.h"
#include "host/Services.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace host {

using namespace hostapi;

namespace {

// Set before Start runs and cleared after Stop has finished, so GetHost and RegisterWizard find
// the host during both.
THost* GHost = nullptr;

constexpr char Utf8BOM[] = "\xEF\xBB\xBF";

}  // namespace

void ReportNotifierError(const std::exception& E) {
  // With no Application object there is nobody to report to, and the error is dropped.
  if (vcl::Application) vcl::Application->HandleException(nullptr, E);
}

// If Start throws halfway, Stop takes down whatever was built, the object is deleted and the
// exception goes on to the caller. Stop therefore has to cope with parts that don't exist yet, and
// a later StartHost can try again.
THost& StartHost() {
  if (GHost) throw EHostError("The host is running already");
  GHost = new THost;
  try {
    GHost->Start();
  } catch (...) {
    GHost->Stop();
    delete GHost;
    GHost = nullptr;
    throw;
  }
  return *GHost;
}

void StopHost() {
  if (!GHost) return;
  GHost->Stop();  // the host stays findable while plug-ins unload
  delete GHost;
  GHost = nullptr;
}

THost* GetHost() { return GHost; }

THost::THost() = default;
// Defined here because destroying a unique_ptr member needs its complete type, such as
// THostDebugger, which the includes above supply.
THost::~THost() = default;

// Loads the core package and puts its exported routine into the slot through which
// TEditControl::SetEditView binds views. A failure leaves by exception with FKernel possibly set;
// Stop, called from StartHost's handler, frees it.
void THost::LoadKernel() {
  FKernel = win::LoadLibraryW(HostKernelFileName);
  if (!FKernel) {
    const std::string Why = win::GetLastLoaderMessage();
    throw EHostError(std::string("Cannot load the host's core package ") + HostKernelFileName +
                     (Why.empty() ? std::string(": file not found") : ": " + Why));
  }
  auto SetEditView = reinterpret_cast<TSetEditViewRoutine>(win::GetProcAddress(FKernel, SetEditViewExportName));
  if (!SetEditView)
    throw EHostError(std::string("The host's core package exports no ") + SetEditViewExportName);
  SetEditViewSlot() = SetEditView;
  // The slot is registered under the routine's own address, so it has to hold that routine by now.
  detours::RegisterRoutineSlot(reinterpret_cast<const void*>(SetEditView), SetEditViewSlot());
}

void THost::Start() {
  // The core package first: the code editor binds its first view through it.
  LoadKernel();
  // EditOptionsFor reads this list: an entry with extensions serves matching files, and the one
  // with an empty extension string is the fallback for the rest.
  FEditOptions.push_back(rtl::New<TEditOptions>("Pascal", ".pas;.dpr;.dpk;.inc;.pp", "Courier New", 10));
  FEditOptions.push_back(rtl::New<TEditOptions>("Default", "", "Courier New", 10));
  FServices = rtl::New<TIDEServices>(this);
  FDebugger = std::make_unique<THostDebugger>(this);
  FResources = std::make_unique<TIDEResources>(this);

  FMainForm = rtl::Create<TIDEMainForm>(vcl::Application, this);
  vcl::Application->SetMainForm(FMainForm);
  FEditWindowForm = rtl::Create<TEditWindowForm>(vcl::Application, this);
  // The window object wraps the form and its edit control, so both must exist first.
  FEditWindow = rtl::New<TEditWindow>(this, FEditWindowForm, FEditWindowForm->GetEditControl());
  FMainForm->Show();
  FEditWindowForm->Show();

  detours::RegisterMethodSlot(IHSAEditView::IID, "MoveViewToCursor", MoveViewToCursorSlot());
  // Published last, when the forms and the debugger behind the services are in place.
  SetVantrellIDEServices(GetServices());
}

// Created on first use, so a host that designs no form never builds a session.
TDesignSession& THost::GetDesignSession() {
  if (!FDesignSession) FDesignSession = std::make_unique<TDesignSession>();
  return *FDesignSession;
}

// Takes the host down roughly in the reverse order of Start, testing most parts for null because
// Start may have failed early. Modules close while plug-ins can still hear of it; then wizards and
// notifiers are released, and after that the plug-in libraries go. The core package is freed last.
void THost::Stop() {
  if (FDebugger) FDebugger->TerminateAll();
  // The designed form and the design packages go first: the form's components are the packages'.
  FDesignSession.reset();
  while (!FModules.empty()) {
    // The front is read afresh on each pass, and M keeps the module alive even if a notifier takes
    // it out of the list.
    rtl::IPtr<TModule> M = FModules.front();
    FileNotification(THSAFileNotification::fnFileClosing, M->GetFileName());  // no cancelling now
    // Found again: a notifier may have closed this module, or others, meanwhile.
    auto Same = [&](const rtl::IPtr<TModule>& X) { return X.Get() == M.Get(); };
    auto It = std::find_if(FModules.begin(), FModules.end(), Same);
    // The notifier has closed this one itself, so there is nothing left to do for it.
    if (It == FModules.end()) continue;
    if (FEditWindow)
      for (int32_t K = 0; K < M->GetSourceEditor()->GetEditViewCount(); ++K)
        FEditWindow->RemoveView(M->GetSourceEditor()->Views(K));
    It = std::find_if(FModules.begin(), FModules.end(), Same);
    if (It != FModules.end()) FModules.erase(It);
    M->Detach();
  }
  // Wizards of all plug-ins go before the first library is unloaded, last loaded plug-in first.
  // The notifier lists are closed in between, because releasing a notifier runs code that lives in
  // its plug-in.
  for (auto It = FPlugins.rbegin(); It != FPlugins.rend(); ++It) ReleaseWizards(**It);
  FIDENotifiers.Close();
  FEditServicesNotifiers.Close();
  FThemingNotifiers.Close();
  if (FDebugger) FDebugger->CloseNotifiers();
  for (auto It = FPlugins.rbegin(); It != FPlugins.rend(); ++It) UnloadLibrary(**It);
  FPlugins.clear();

  if (FServices) {
    FServices->Detach();
    // The global is cleared just if it still points to this host's services; somebody else's value
    // stays.
    if (VantrellIDEServices() == GetServices()) SetVantrellIDEServices(nullptr);
  }
  detours::UnregisterSlot(MoveViewToCursorSlot());
  detours::UnregisterSlot(SetEditViewSlot());
  // From here on SetEditView falls back to BindEditView, so nothing calls into the core package
  // once it is freed below.
  SetEditViewSlot() = nullptr;
  FIdlePending.clear();
  if (FEditWindow) FEditWindow->Detach();
  FEditWindow.Reset();
  if (FEditWindowForm) {
    FEditWindowForm->Detach();
    rtl::FreeAndNil(FEditWindowForm);
  }
  if (FMainForm) {
    FMainForm->Detach();
    // The application must not keep a pointer to the form that the next line frees.
    if (vcl::Application->GetMainForm() == FMainForm) vcl::Application->SetMainForm(nullptr);
    rtl::FreeAndNil(FMainForm);
  }
  FDebugger.reset();
  FResources.reset();
  FServices.Reset();
  FEditOptions.clear();
  if (FKernel) win::FreeLibrary(FKernel);
  FKernel = nullptr;
}

// --- services and forms --------------------------------------------------------------------------

rtl::IInterface* THost::GetServices() const { return static_cast<rtl::IInterface*>(FServices.Get()); }

bool THost::RemoveService(const rtl::TGUID& IID) { return FServices && FServices->RemoveService(IID); }

bool THost::RestoreService(const rtl::TGUID& IID) { return FServices && FServices->RestoreService(IID); }

vcl::TMainMenu* THost::GetMainMenu() const { return FMainForm ? FMainForm->GetMainMenu() : nullptr; }

vcl::TCustomImageList* THost::GetImageList() const { return FMainForm ? FMainForm->GetImages() : nullptr; }

TEditOptions* THost::EditOptionsFor(const std::string& FileName) const {
  // Two passes make the fallback independent of list order: a name claimed by an entry with
  // extensions gets that entry even if the one without extensions came first.
  for (const auto& O : FEditOptions)
    if (!O->GetExtensions().empty() && O->AppliesTo(FileName)) return O.Get();
  for (const auto& O : FEditOptions)
    if (O->GetExtensions().empty()) return O.Get();
  return nullptr;
}

// --- modules -------------------------------------------------------------------------------------

bool THost::FileNotification(THSAFileNotification Code, const std::string& FileName) {
  // The same flag is handed to the notifiers one after another, and what it holds after the last
  // one is the answer. Stop and the fnFileOpened call ignore the result.
  bool Cancel = false;
  FIDENotifiers.ForEach([&](IHSAIDENotifier* N) { N->FileNotification(Code, FileName, Cancel); });
  return Cancel;
}

TModule* THost::FindModule(const std::string& FileName) const {
  if (FileName.empty()) return nullptr;
  // Modules carry expanded names, as OpenModule, NewModule and RenameModule expand before storing,
  // so a relative name has to be expanded too or it wouldn't match.
  const std::string Name = rtl::ExpandFileName(FileName);
  for (const auto& M : FModules)
    if (M->GetFileName() == Name) return M.Get();
  return nullptr;
}

TModule* THost::OpenModule(const std::string& FileName, std::string* Error) {
  auto Fail = [&](const std::string& Why) -> TModule* {
    if (Error) *Error = Why;
    return nullptr;
  };
  if (FileName.empty()) return Fail("No file name given");
  // A file that is open already is brought to the front as it stands; it isn't read again, so
  // unsaved edits survive.
  if (TModule* Open = FindModule(FileName)) {
    ShowModule(Open);
    return Open;
  }
  const std::string Name = rtl::ExpandFileName(FileName);
  if (!rtl::FileExists(Name)) return Fail("File not found: " + Name);
  // Binary mode keeps the line ends and a leading byte order mark as they are in the file;
  // AddModule looks for the mark.
  std::ifstream In(Name, std::ios::binary);
  if (!In) return Fail("Cannot read " + Name);
  // The extra parentheses around the first argument are needed: without them this line would
  // declare a function named Text.
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) return Fail("Cannot read " + Name);
  return AddModule(Name, std::move(Text), Error);
}

// Makes a module from text without touching the disk; the file first appears when SaveModule
// writes it. A name that is open or already taken by a file or directory is refused, so a new
// module doesn't start out on top of existing content.
TModule* THost::NewModule(const std::string& FileName, const std::string& Text, std::string* Error) {
  auto Fail = [&](const std::string& Why) -> TModule* {
    if (Error) *Error = Why;
    return nullptr;
  };
  if (FileName.empty()) return Fail("No file name given");
  const std::string Name = rtl::ExpandFileName(FileName);
  if (FindModule(Name)) return Fail("File open already: " + Name);
  if (rtl::FileExists(Name) || rtl::DirectoryExists(Name)) return Fail("File exists already: " + Name);
  return AddModule(Name, Text, Error);
}

// The common end of OpenModule and NewModule; Name must be expanded already. Notifiers can cancel
// before an object is made. The returned pointer is borrowed: FModules holds the reference that
// keeps the module alive.
TModule* THost::AddModule(const std::string& Name, std::string Text, std::string* Error) {
  if (FileNotification(THSAFileNotification::fnFileOpening, Name)) {
    if (Error) *Error = "Opening " + Name + " was cancelled";
    return nullptr;
  }
  // The mark is cut from the text and remembered in the buffer, so SaveModule can write it back.
  // The bytes EF BB BF 61 become the text "a" with the flag set. A text shorter than three bytes
  // simply compares unequal.
  const bool HadBOM = Text.compare(0, 3, Utf8BOM) == 0;
  if (HadBOM) Text.erase(0, 3);
  auto Buffer = rtl::New<TEditBuffer>(Name, std::move(Text), rtl::IPtr<IHSAEditOptions>(EditOptionsFor(Name)));
  Buffer->SetHadByteOrderMark(HadBOM);
  auto Module = rtl::New<TModule>(this, Name, Buffer);
  // Listed before its view is activated and fnFileOpened is sent, so notifiers can already find it
  // through FindModule.
  FModules.push_back(Module);
  TEditView* View = Module->GetSourceEditor()->AddView();
  FEditWindow->Activate(View);
  FileNotification(THSAFileNotification::fnFileOpened, Name);
  return Module.Get();
}

// Returns false for a module that isn't in the list or whose closing a notifier cancelled. The
// list is searched by address before Module is used, so a pointer that has left the list isn't
// followed.
bool THost::CloseModule(TModule* Module) {
  auto It = std::find_if(FModules.begin(), FModules.end(), [&](const auto& M) { return M.Get() == Module; });
  if (It == FModules.end()) return false;
  // Keeps the module alive after it is erased from the list, as Detach is still called on it.
  rtl::IPtr<TModule> Keep = *It;
  if (FileNotification(THSAFileNotification::fnFileClosing, Module->GetFileName())) return false;
  TSourceEditor* Editor = Module->GetSourceEditor();
  for (int32_t K = 0; K < Editor->GetEditViewCount(); ++K) FEditWindow->RemoveView(Editor->Views(K));
  // Found again: a notifier may have closed other modules meanwhile.
  It = std::find_if(FModules.begin(), FModules.end(), [&](const auto& M) { return M.Get() == Module; });
  if (It != FModules.end()) FModules.erase(It);
  Module->Detach();
  return true;
}

void THost::ShowModule(TModule* Module) {
  if (!Module || !Module->GetSourceEditor() || Module->GetSourceEditor()->GetEditViewCount() == 0) return;
  FEditWindow->Activate(Module->GetSourceEditor()->Views(0));
}

// Runs in stages: notifiers are asked for permission, told before the write, and told again after
// it has succeeded. A refusal or a failed write returns false with the reason in Error and leaves
// the modified flag as it was.
bool THost::SaveModule(TModule* Module, std::string* Error) {
  auto Fail = [&](const std::string& Why) {
    if (Error) *Error = Why;
    return false;
  };
  if (!Module || !Module->Buffer()) return Fail("No module to save");
  const std::string Name = Module->GetFileName();
  bool Allowed = true;
  // Asked once, up front, so all notifiers get the same answer; CheckOverwrite is called just when
  // a file would be replaced.
  const bool Exists = rtl::FileExists(Name);
  // A refusal doesn't end the round: the remaining notifiers are still asked, and a single no is
  // enough.
  Module->Notifiers().ForEach([&](IHSAModuleNotifier* N) {
    if (Exists && !N->CheckOverwrite()) Allowed = false;
    if (auto N2 = rtl::Supports<IHSAModuleNotifier2>(N))
      if (!N2->AllowSave()) Allowed = false;
  });
  if (!Allowed) return Fail("Saving " + Name + " was refused");
  Module->Notifiers().ForEach([](IHSAModuleNotifier* N) { N->BeforeSave(); });
  TEditBuffer* Buffer = Module->Buffer();
  if (!Buffer) return Fail("No module to save");  // a notifier closed it
  {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    if (Buffer->GetHadByteOrderMark()) Out << Utf8BOM;
    Out << Buffer->GetText();
    // Closed before the test because buffered output may reach the disk only now; a full disk
    // could otherwise go unnoticed.
    Out.close();
    if (!Out) return Fail("Cannot write " + Name);
  }
  Buffer->SetModified(false);
  Module->Notifiers().ForEach([](IHSAModuleNotifier* N) { N->AfterSave(); });
  return true;
}

// Changes the name the module goes by and tells its notifiers; it doesn't move or write a file.
// The order is BeforeRename under the old name, then the change, then ModuleRenamed, then
// AfterRename.
bool THost::RenameModule(TModule* Module, const std::string& NewFileName, std::string* Error) {
  auto Fail = [&](const std::string& Why) {
    if (Error) *Error = Why;
    return false;
  };
  if (!Module || !Module->GetSourceEditor()) return Fail("No module to rename");
  if (rtl::Trim(NewFileName).empty()) return Fail("No file name given");
  // A copy, because SetFileName replaces the module's name while AfterRename still needs the old
  // one.
  const std::string Old = Module->GetFileName();
  const std::string New = rtl::ExpandFileName(NewFileName);
  // Finding the module itself is fine: that is a rename to its present name.
  if (TModule* Other = FindModule(New); Other && Other != Module) return Fail("File open already: " + New);
  Module->Notifiers().ForEach([&](IHSAModuleNotifier* N) {
    if (auto N2 = rtl::Supports<IHSAModuleNotifier2>(N)) N2->BeforeRename(Old, New);
  });
  Module->SetFileName(New);
  Module->Notifiers().ForEach([&](IHSAModuleNotifier* N) { N->ModuleRenamed(New); });
  Module->Notifiers().ForEach([&](IHSAModuleNotifier* N) {
    if (auto N2 = rtl::Supports<IHSAModuleNotifier2>(N)) N2->AfterRename(Old, New);
  });
  return true;
}

TEditView* THost::GetTopView() const { return FEditWindow ? FEditWindow->GetTopView() : nullptr; }

TModule* THost::GetTopModule() const {
  TEditView* View = GetTopView();
  return View ? View->GetModule() : nullptr;
}

// Called after a change to a view's text. The buffer is marked first, so the notifiers called
// below already see it as modified; ViewActivity then puts off the idle notice.
void THost::ViewModified(TEditView* View) {
  if (!View || !View->Buffer()) return;
  View->Buffer()->SetModified(true);
  ViewActivity(View);
  if (TModule* M = View->GetModule()) M->Notifiers().ForEach([](IHSAModuleNotifier* N) { N->Modified(); });
  InvalidateView(View);
  IHSNEditWindow* Window = FEditWindow.Get();
  FEditServicesNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewModified(Window, View); });
}

void THost::InvalidateView(TEditView* View) {
  // The one edit control shows the top view, so a change in another view needs no repaint.
  if (FEditWindow && View && FEditWindow->GetTopView() == View && FEditWindow->GetEditControl())
    FEditWindow->GetEditControl()->Invalidate();
}

// Passes a scroll on to the control as the window message a dragged scroll bar would send, so code
// that watches the window's messages sees it. Views not shown in the control, or a control without
// a window handle, are skipped.
void THost::ViewScrolled(TEditView* View, bool Vertical, int32_t Position) {
  TEditControl* Control = FEditWindow ? FEditWindow->GetEditControl() : nullptr;
  if (!View || !Control || Control->GetEditView() != View || !Control->HandleAllocated()) return;
  // The position travels in the upper 16 bits of WPARAM. Clamped, 70000 becomes 65535; unclamped
  // it would wrap to 4464.
  const int Pos = std::clamp<int32_t>(Position, 0, 0xFFFF);
  win::SendMessageW(Control->GetHandle(), Vertical ? win::WM_VSCROLL : win::WM_HSCROLL,
                    win::MakeWParam(win::SB_THUMBPOSITION, Pos), 0);
}

void THost::ViewActivity(TEditView* View) {
  if (!View || !View->Attached()) return;
  // A view is queued once however often it is active, so it gets one idle notice per quiet spell.
  if (std::none_of(FIdlePending.begin(), FIdlePending.end(), [&](const auto& V) { return V.Get() == View; }))
    FIdlePending.emplace_back(View);
  if (FEditWindowForm) FEditWindowForm->RestartIdleTimer();
}

void THost::EditorIdle() {
  // Taken out before the calls: activity caused by NotifyIdle goes into a fresh list instead of
  // the one being walked. The references keep the views alive until the loop is done.
  std::vector<rtl::IPtr<TEditView>> Views = std::move(FIdlePending);
  FIdlePending.clear();
  for (const auto& V : Views) V->NotifyIdle();
}

void THost::ViewActivated(TEditView* View) {
  IHSNEditWindow* Window = FEditWindow.Get();
  FEditServicesNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewActivated(Window, View); });
}

void THost::InstallEditorSettings() {
  win::TRegistry Reg;
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  const std::string Options = std::string(EditorSettingsKey) + "\\Options";
  // This one key stands for the whole set. If it exists, neither the options nor the highlight
  // colours below are written, and the user's values stay.
  if (Reg.KeyExists(Options)) return;
  if (!Reg.OpenKey(Options, true)) throw EHostError("Cannot write the editor settings: " + Reg.GetLastErrorMsg());
  Reg.WriteString("Editor Font", "Courier New");
  Reg.WriteInteger("Font Size", 10);
  Reg.WriteString("Visible Gutter", "True");
  Reg.WriteInteger("Gutter Width", EditorGutterWidth);
  Reg.WriteString("Visible Right Margin", "True");
  Reg.WriteInteger("Right Margin", 80);
  Reg.CloseKey();
  struct TElement {
    const char* Name;
    const char* Color;
  };
  static constexpr TElement Elements[] = {{"Folded code", "clGray"},    {"Whitespace", "clBlack"}, {"Identifier", "clBlack"},
                                          {"Reserved word", "clNavy"}, {"Comment", "clGreen"},     {"String", "clBlue"},
                                          {"Number", "clBlue"},        {"Preprocessor", "clTeal"}};
  for (const TElement& E : Elements) {
    if (!Reg.OpenKey(std::string(EditorSettingsKey) + "\\Highlight\\" + E.Name, true))
      throw EHostError("Cannot write the editor settings: " + Reg.GetLastErrorMsg());
    Reg.WriteString("Default Foreground", "False");
    Reg.WriteString("Foreground Color New", E.Color);
    // Turned into a std::string because == on two char pointers would compare addresses, not text.
    if (std::string(E.Name) == "Whitespace") {
      Reg.WriteString("Default Background", "True");
      Reg.WriteString("Background Color New", "clWhite");
    }
    Reg.CloseKey();
  }
}

void THost::ChangeTheme() {
  // The code editor takes the theme's colours before plug-ins hear of the change and repaint.
  if (FEditWindowForm && FEditWindowForm->GetEditControl()) {
    FEditWindowForm->GetEditControl()->SetColor(EditorColorsFor(FActiveTheme).Background);
    FEditWindowForm->GetEditControl()->Invalidate();
  }
  // Two full rounds: all notifiers hear ChangingTheme before the first hears ChangedTheme. When
  // SetActiveTheme is the caller, FActiveTheme holds the new name in both.
  FThemingNotifiers.ForEach([](IHSNThemingServicesNotifier* N) { N->ChangingTheme(); });
  FThemingNotifiers.ForEach([](IHSNThemingServicesNotifier* N) { N->ChangedTheme(); });
}

void THost::SetActiveTheme(const std::string& Name) {
  if (Name == FActiveTheme) return;
  FActiveTheme = Name;
  ChangeTheme();
}

void THost::SetNextStatement(const TNextStatement& Value) {
  FNextStatement = Value;
  // A line of 0 or less is stored but not passed on to the debugger.
  if (FDebugger && Value.Line > 0) FDebugger->NextStatementSet(Value.FileName, Value.Line);
}

void THost::ShowOptionsPage(const std::string& PageName) {
  // Recorded whether or not the dialog runs, so the request can be read back later.
  FShownOptionsPages.push_back(PageName);
  // With somebody to answer dialogs (a test, a scenario) the dialog really runs.
  if (vcl::GetDialogResponder()) ExecuteOptionsDialog(PageName);
}

// --- plug-ins ------------------------------------------------------------------------------------

TPlugin& THost::LoadPlugin(const std::string& FileName) {
  // FLoading names the plug-in whose entry is running. A nested load would overwrite it, and
  // wizards would be credited to the wrong plug-in.
  if (FLoading) throw EPluginLoadError("Cannot load plug-in " + FileName + " while another plug-in starts");
  win::HMODULE Module = win::LoadLibraryW(FileName);
  if (!Module) {
    const std::string Why = win::GetLastLoaderMessage();
    throw EPluginLoadError("Cannot load plug-in " + FileName + (Why.empty() ? std::string(": file not found") : ": " + Why));
  }
  // Loading a library a second time yields the same handle and raises its use count. FreeLibrary
  // gives that extra count back, and the copy already running stays loaded.
  for (const auto& P : FPlugins)
    if (P->Module == Module) {
      win::FreeLibrary(Module);
      throw EPluginLoadError("Plug-in " + FileName + " is loaded already");
    }
  auto Entry = reinterpret_cast<TWizardInitProc>(win::GetProcAddress(Module, WizardEntryPointName));
  if (!Entry) {
    win::FreeLibrary(Module);
    throw EPluginLoadError("Plug-in " + FileName + " has no wizard entry " + WizardEntryPointName);
  }

  auto Plugin = std::make_unique<TPlugin>();
  Plugin->FileName = FileName;
  Plugin->Path = win::GetModuleFileNameString(Module);
  Plugin->Module = Module;
  // RegisterWizard is handed over as a plain function with no plug-in argument, so this is how it
  // knows where a wizard belongs.
  FLoading = Plugin.get();
  bool Started = false;
  std::string Why = "its wizard entry answered false";
  try {
    Started = Entry(GetServices(), &THost::RegisterWizard, &Plugin->Terminate);
  } catch (const std::exception& E) {
    // The text is copied here because the exception may come from the plug-in, whose library is
    // unloaded below.
    Why = std::string("its wizard entry raised: ") + E.what();
  } catch (...) {
    Why = "its wizard entry raised an exception";
  }
  FLoading = nullptr;
  // The entry may have registered wizards or set Terminate before it failed, so the same two steps
  // as in Stop undo it, wizards first.
  if (!Started) {
    ReleaseWizards(*Plugin);
    UnloadLibrary(*Plugin);
    throw EPluginLoadError("Plug-in " + FileName + " did not start: " + Why);
  }
  FPlugins.push_back(std::move(Plugin));
  // The reference stays good when FPlugins grows, as the vector moves the owning pointers and not
  // the plug-ins.
  return *FPlugins.back();
}

// Called by a plug-in's entry while LoadPlugin runs it; at other times it returns false. ID
// strings must be unique across the host, and an exception while they are read is reported and
// counts as a refusal.
bool THost::RegisterWizard(IHSAWizard* Wizard) {
  THost* H = GHost;
  if (!H || !H->FLoading || !Wizard) return false;
  try {
    const std::string ID = Wizard->GetIDString();
    for (IHSAWizard* W : H->Wizards())
      if (W->GetIDString() == ID) return false;
    // Wizards() doesn't cover the plug-in being loaded, which joins FPlugins after its entry has
    // returned, so its own wizards are checked separately.
    for (const auto& W : H->FLoading->Wizards)
      if (W->GetIDString() == ID) return false;
  } catch (const std::exception& E) {
    ReportNotifierError(E);
    return false;
  }
  H->FLoading->Wizards.emplace_back(Wizard);
  return true;
}

// Releases the wizards last registered first. Each is taken off the list before Destroyed runs, so
// a call back into Wizards() no longer finds it, and a std::exception from one doesn't stop the
// rest.
void THost::ReleaseWizards(TPlugin& Plugin) {
  while (!Plugin.Wizards.empty()) {
    rtl::IPtr<IHSAWizard> W = std::move(Plugin.Wizards.back());
    Plugin.Wizards.pop_back();
    try {
      W->Destroyed();
    } catch (const std::exception& E) {
      ReportNotifierError(E);
    }
    W.Reset();  // the plug-in's code must still be there when the wizard is freed
  }
}

// Calls the plug-in's Terminate while its code is still loaded, then frees the library. Both
// fields are cleared, so a second call does nothing.
void THost::UnloadLibrary(TPlugin& Plugin) {
  if (Plugin.Terminate) {
    try {
      Plugin.Terminate();
    } catch (const std::exception& E) {
      ReportNotifierError(E);
    }
    Plugin.Terminate = nullptr;
  }
  if (Plugin.Module) win::FreeLibrary(Plugin.Module);
  Plugin.Module = nullptr;
}

// Gives borrowed pointers in load order and, within a plug-in, in order of registration.
std::vector<IHSAWizard*> THost::Wizards() const {
  std::vector<IHSAWizard*> R;
  for (const auto& P : FPlugins)
    for (const auto& W : P->Wizards) R.push_back(W.Get());
  return R;
}

}  // namespace host
