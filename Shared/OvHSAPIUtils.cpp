/*
 * Wraps the IDE host's services for menus, modules, edit buffers and options in free functions
 * that hold almost no state. Each call queries the host afresh; some queries raise when a service
 * is absent, while others yield nil and let the function answer nil or do nothing. Popup menu
 * items are reached in one chain, from finding to testing to clicking, and the menu's own handler
 * runs on each search. The two pieces of shared state are replaceable callbacks, one supplying
 * source lines and one testing for emulation, and each is owned here through a pointer that may be
 * nil.
 */
#include "Shared/OvHSAPIUtils.h"

#include <algorithm>

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/ProcessQuery.h"

namespace penmark {

using namespace hostapi;

namespace {

// Made when a source is installed and freed when it is cleared (the hub does both), so nothing of this
// unit runs at process exit and a library that carries it and unloads leaves nothing behind.
TCodeLineSource* GCodeLineSource = nullptr;

// A query installed by tests; the process layer's when none is (nothing to free then).
TWow64Query* GWow64Query = nullptr;

// The main menu when the host offers native services, else nil (for the searches that never raise).
vcl::TMainMenu* MainMenuOrNil() {
  rtl::IPtr<IHSNServices> Native = rtl::Supports<IHSNServices>(VantrellIDEServices());
  return Native ? Native->GetMainMenu() : nullptr;
}

// Closes a module snapshot however the walk ends.
struct TSnapshotGuard {
  // Must be a valid handle, since the destructor closes it without a test; the one user checks the
  // snapshot before making the guard.
  win::HANDLE Handle;
  ~TSnapshotGuard() { win::CloseHandle(Handle); }
};

}  // namespace

// --- host objects --------------------------------------------------------------------------------

rtl::IPtr<IHSAEditView> GetTopEditView() { return ServiceAs<IHSAEditorServices>()->GetTopView(); }

vcl::TMainMenu* GetIDEMainMenu() { return ServiceAs<IHSNServices>()->GetMainMenu(); }

rtl::IPtr<IHSAEditOptions> GetCurrentEditOptions() {
  rtl::IPtr<IHSAEditorServices> Editor = rtl::Supports<IHSAEditorServices>(VantrellIDEServices());
  if (!Editor) return nullptr;
  // The top buffer's answer is final: should it be nil, the host's first option set is not tried.
  if (rtl::IPtr<IHSAEditBuffer> Buffer = Editor->GetTopBuffer()) return Buffer->GetEditOptions();
  if (Editor->GetEditOptionsCount() > 0) return Editor->GetEditOptions(0);
  return nullptr;
}

THSAEditPos MakeEditPos(int32_t Col, int32_t Line) {
  THSAEditPos P;
  // The column is narrowed to 16 bits, so callers must keep Col at 32767 or below; Line is passed
  // on in full.
  P.Col = static_cast<int16_t>(Col);
  P.Line = Line;
  return P;
}

int32_t AddImageListToIDE(vcl::TCustomImageList* ImageList) {
  return ServiceAs<IHSNServices>()->AddImages(ImageList);
}

// --- menus ---------------------------------------------------------------------------------------

vcl::TMenuItem* FindMainMenuItem(const std::string& Name) {
  vcl::TMainMenu* Menu = MainMenuOrNil();
  return Menu ? FindChildMenuItem(Menu->Items(), Name) : nullptr;
}

vcl::TMenuItem* FindChildMenuItem(vcl::TMenuItem* Parent, const std::string& Name) {
  if (!Parent) return nullptr;
  // The comparison is exact, unlike the one in FindMenuItemByName, and the placing of new items
  // before a named one relies on it.
  for (int K = 0; K < Parent->Count(); ++K)
    if (Parent->Items(K)->GetName() == Name) return Parent->Items(K);
  return nullptr;
}

void InsertMenuItemBefore(vcl::TMenuItem* Parent, vcl::TMenuItem* Item, const std::string& BeforeName) {
  // A nil Parent is tolerated by the lookup but not by the insertion, so callers must pass a real
  // one. When the named child is at index 2, Item takes index 2 and that child moves to 3.
  vcl::TMenuItem* Before = BeforeName.empty() ? nullptr : FindChildMenuItem(Parent, BeforeName);
  if (Before)
    Parent->Insert(Parent->IndexOf(Before), Item);
  else
    Parent->Add(Item);
}

vcl::TMenuItem* AddActionMenuItem(vcl::TMenuItem* Parent, vcl::TBasicAction* Action, const std::string& BeforeName) {
  // Parent owns the item from its creation, before it is placed, so the caller must not free it
  // separately.
  auto* Item = rtl::Create<vcl::TMenuItem>(Parent);
  Item->SetAction(Action);
  InsertMenuItemBefore(Parent, Item, BeforeName);
  return Item;
}

vcl::TMenuItem* AddMenuSeparator(vcl::TMenuItem* Parent, const std::string& BeforeName) {
  auto* Item = rtl::Create<vcl::TMenuItem>(Parent);
  Item->SetCaption(vcl::cLineCaption);
  InsertMenuItemBefore(Parent, Item, BeforeName);
  return Item;
}

vcl::TMenuItem* InsertTopLevelMenuAfter(const std::string& Caption, const std::string& AfterName) {
  // Raises when the host has no native services, where FindMainMenuItem would answer nil.
  vcl::TMainMenu* Menu = GetIDEMainMenu();
  auto* Item = rtl::Create<vcl::TMenuItem>(Menu);
  Item->SetCaption(Caption);
  vcl::TMenuItem* Root = Menu->Items();
  for (int K = 0; K < Root->Count(); ++K)
    if (rtl::SameText(Root->Items(K)->GetName(), AfterName)) {
      // A match at index 3 puts the new item at 4. Returning at once matters, because the
      // insertion has changed the list being walked and a second match must not insert the item
      // again.
      Root->Insert(K + 1, Item);
      return Item;
    }
  Root->Add(Item);
  return Item;
}

vcl::TMenuItem* FindPopupMenuItem(vcl::TPopupMenu* Menu, const std::string& Name) {
  return Menu ? FindMenuItemByName(Menu->Items(), Name) : nullptr;
}

vcl::TMenuItem* FindMenuItemByName(vcl::TMenuItem* Parent, const std::string& Name) {
  if (!Parent) return nullptr;
  for (int K = 0; K < Parent->Count(); ++K)
    if (rtl::SameText(Parent->Items(K)->GetName(), Name)) return Parent->Items(K);
  return nullptr;
}

vcl::TMenuItem* FindControlPopupMenuItem(vcl::TControl* Control, const std::string& MenuName,
                                         const std::string& ItemName, const std::string& SubItemName) {
  vcl::TCustomForm* Form = vcl::GetParentForm(Control, false);
  if (!Form) return nullptr;
  rtl::TComponent* Component = Form->FindComponent(MenuName);
  if (!Component) return nullptr;
  vcl::TPopupMenu* Menu = rtl::As<vcl::TPopupMenu>(Component);
  // The handler runs before the items are looked up, so entries it adds or renames are seen in
  // their current form.
  if (Menu->OnPopup) Menu->OnPopup(Menu);
  // A missing ItemName passes nil to the outer search, which answers nil in turn.
  return FindMenuItemByName(FindPopupMenuItem(Menu, ItemName), SubItemName);
}

bool PopupMenuItemEnabled(vcl::TControl* Control, const std::string& MenuName, const std::string& ItemName,
                          const std::string& SubItemName) {
  vcl::TMenuItem* Item = FindControlPopupMenuItem(Control, MenuName, ItemName, SubItemName);
  if (!Item) return false;
  if (vcl::TBasicAction* Action = Item->GetAction()) {
    // The update comes before Enabled is read; in the other order the answer would be the state
    // left by an earlier update. An action that is not a custom one falls through to the item's
    // own state.
    if (Action->OnUpdate) Action->OnUpdate(Action);
    if (auto* Custom = dynamic_cast<vcl::TCustomAction*>(Action)) return Custom->GetEnabled();
  }
  return Item->GetEnabled();
}

bool ClickPopupMenuItem(vcl::TControl* Control, const std::string& MenuName, const std::string& ItemName,
                        const std::string& SubItemName) {
  // This runs the menu's OnPopup, and the search before the click runs it again. Looking the item
  // up anew avoids holding a pointer across a handler that may rebuild the menu.
  const bool Enabled = PopupMenuItemEnabled(Control, MenuName, ItemName, SubItemName);
  if (Enabled)
    if (vcl::TMenuItem* Item = FindControlPopupMenuItem(Control, MenuName, ItemName, SubItemName)) Item->Click();
  // This is the state found by the first test, even if the second search no longer finds the item.
  return Enabled;
}

// --- modules and files ---------------------------------------------------------------------------

void GetIDEModuleList(rtl::TStrings* List) {
  // Process id 0 stands for the calling process.
  win::HANDLE Snapshot = win::CreateToolhelp32SnapshotWithRetry(win::TH32CS_SNAPMODULE, 0);
  OV_ASSERT(Snapshot != win::INVALID_HANDLE_VALUE, "Could not get IDE loaded module list");
  TSnapshotGuard Guard{Snapshot};
  win::MODULEENTRY32W Entry;
  // The size has to be set before the first call, or the system rejects the entry.
  Entry.dwSize = sizeof(Entry);
  // The objects stored are module handles in disguise, not real instances, so List must not own or
  // free its objects.
  for (bool More = win::Module32FirstW(Snapshot, &Entry); More; More = win::Module32NextW(Snapshot, &Entry))
    List->AddObject(Entry.szModule, reinterpret_cast<rtl::TObject*>(Entry.hModule));
}

win::HMODULE FindModuleByNamePrefix(const std::string& Prefix) {
  // Both sides are lowered because the prefix test itself distinguishes case.
  const std::string Lower = rtl::AnsiLowerCase(Prefix);
  rtl::TStringList Modules;
  GetIDEModuleList(&Modules);
  for (int K = 0; K < Modules.Count(); ++K)
    if (rtl::StartsStr(Lower, rtl::AnsiLowerCase(Modules.Strings(K))))
      return reinterpret_cast<win::HMODULE>(Modules.Objects(K));
  return nullptr;
}

void PinLoadedDiagnosticsPackage() {
  const std::string Name = rtl::Format(DiagnosticsPackagePattern, HostPackageNumber);
  // GetModuleHandleW adds no reference, but LoadLibraryW on a loaded module raises its count. Each
  // call of this function adds one more.
  if (win::GetModuleHandleW(Name)) win::LoadLibraryW(Name);  // the extra reference is never given back
}

rtl::IPtr<IHSAModule> FindOrOpenModule(const std::string& FileName, bool OpenIfMissing) {
  rtl::IPtr<IHSAModuleServices> Modules = rtl::Supports<IHSAModuleServices>(VantrellIDEServices());
  if (!Modules) return nullptr;
  rtl::IPtr<IHSAModule> Module = Modules->FindModule(FileName);
  // The existence test comes before the open request, so a name with no file on disk yields nil
  // and the host is not asked to open it.
  if (!Module && OpenIfMissing && rtl::FileExists(FileName)) Module = Modules->OpenModule(FileName);
  return Module;
}

std::string ReadEditViewText(IHSAEditView* View) {
  if (!View) return {};
  rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
  if (!Buffer) return {};
  rtl::IPtr<IHSAEditReader> Reader = Buffer->CreateReader();
  if (!Reader) return {};
  std::string Text;
  int32_t Position = 0;
  for (;;) {
    // The buffer grows by a full chunk before each read and is cut back to what arrived. A text of
    // 40000 bytes takes reads of 16384, 16384 and 7232; one of exactly 16384 needs a second read
    // that returns 0.
    Text.resize(static_cast<size_t>(Position) + ReadChunkSize);
    // A reader that answers more than it was asked for, or a negative count, cannot push the text
    // past what was read.
    const int32_t Read = std::clamp<int32_t>(Reader->GetText(Position, Text.data() + Position, ReadChunkSize), 0,
                                             ReadChunkSize);
    Position += Read;
    Text.resize(static_cast<size_t>(Position));
    if (Read < ReadChunkSize) break;
  }
  return Text;
}

int32_t EditViewLineCount(IHSAEditView* View) {
  if (!View) return 0;
  rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
  if (!Buffer) return 0;
  const int32_t Known = Buffer->GetLinesInBuffer();
  // A negative count means the buffer cannot tell, and the whole text is then read. In that case
  // an empty text still counts as one line.
  if (Known >= 0) return Known;
  const std::string Text = ReadEditViewText(View);
  const auto Breaks = std::count(Text.begin(), Text.end(), '\n');
  return static_cast<int32_t>(std::min<int64_t>(Breaks + 1, INT32_MAX));
}

bool GetEditViewLines(IHSAEditView* View, rtl::TStrings* Lines) {
  OV_ASSERT(Lines != nullptr);
  // A nil view or one without a buffer reads as empty text, so Lines is cleared and the answer is
  // false.
  Lines->SetText(ReadEditViewText(View));
  return !Lines->GetText().empty();
}

void SetCodeLineSource(TCodeLineSource Source) {
  // An empty function uninstalls the source and frees its holder, so a later FirstCodeColumn
  // answers 0.
  if (!Source) {
    delete GCodeLineSource;
    GCodeLineSource = nullptr;
    return;
  }
  // The holder is allocated once and reused when one source replaces another.
  if (!GCodeLineSource) GCodeLineSource = new TCodeLineSource;
  *GCodeLineSource = std::move(Source);
}

int32_t FirstCodeColumn(const std::string& FileName, int32_t LineNum) {
  if (!GCodeLineSource || !*GCodeLineSource) return 0;
  // The unsigned cast in the search below matters for UTF-8: where char is signed, bytes above 127
  // would be negative and count as blanks.
  const std::string Line = (*GCodeLineSource)(FileName, LineNum);
  // Trimming takes every byte up to the blank from both ends; the text starts at the first other one.
  const auto First = std::find_if(Line.begin(), Line.end(), [](char C) { return static_cast<unsigned char>(C) > ' '; });
  if (First == Line.end()) return 0;
  // The length skipped is measured in characters, then made 1-based: two spaces before the text
  // give 3.
  return static_cast<int32_t>(rtl::Utf8Length(std::string_view(Line).substr(0, static_cast<size_t>(First - Line.begin())))) + 1;
}

// --- platforms and options -----------------------------------------------------------------------

void SetWow64Query(TWow64Query Query) {
  // The old query is destroyed first, so a query must not replace itself while it is running.
  delete GWow64Query;
  GWow64Query = Query ? new TWow64Query(std::move(Query)) : nullptr;
}

bool SystemWow64Query(win::HANDLE Process) {
  win::BOOL Emulated = 0;
  // Emulated counts only if the call succeeded; a failure answers false.
  return win::IsWow64Process(Process, &Emulated) && Emulated;
}

std::string PlatformDisplayName(int32_t ProcessType, win::HANDLE ProcessHandle) {
  // The process type indexes this table directly, so the order of the names must follow the host's
  // values.
  static constexpr const char* Names[] = {"Windows 32bit", "macOS 32bit", "Windows 64bit", "iOS 32bit",
                                          "Android",       "iOS 64bit",   "Linux 64bit",   "macOS 64bit"};
  if (ProcessType < 0 || ProcessType >= static_cast<int32_t>(std::size(Names))) return "Unknown";
  std::string Text = Names[ProcessType];
  // The tests short-circuit, so the query runs just for type 0 with a handle. Type 2 gives
  // "Windows 64bit" whatever the handle.
  const bool Emulated = ProcessType == 0 && ProcessHandle &&
                        (GWow64Query ? (*GWow64Query)(ProcessHandle) : SystemWow64Query(ProcessHandle));
  if (Emulated) Text += " (Wow64)";
  return Text;
}

void ShowIDEOptionsPage(const std::string& PageName) {
  if (auto Options = rtl::Supports<IHSNEnvironmentOptionsServices>(VantrellIDEServices()))
    Options->ShowOptionsPage(PageName);
}

}  // namespace penmark
