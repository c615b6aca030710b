#pragma once
// Free functions for the recurring conversations with the IDE host: finding and inserting menu items,
// handing image lists to the host, listing the modules loaded in the process, keeping the host's
// diagnostics package loaded, reading an edit view's text, finding or opening a module, naming a
// debuggee platform, driving an item of an editor popup menu, the first code column of a line and
// opening an options page. Every host service is reached from VantrellIDEServices by interface query.
//
// All of them run on the main thread. Menu-item names are component names, not captions.
#include <cstdint>
#include <functional>
#include <string>

#include "hostapi/HostAPI.h"
#include "win/Modules.h"

namespace rtl {
class TStrings;
}
namespace vcl {
class TBasicAction;
class TControl;
class TCustomImageList;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
}  // namespace vcl

namespace penmark {

// --- host objects --------------------------------------------------------------------------------

// The host's top edit view, nil when no editor is open; EIntfCastError when the host offers no editor
// services.
rtl::IPtr<hostapi::IHSAEditView> GetTopEditView();
// The host's main menu; EIntfCastError when the host offers no native services.
vcl::TMainMenu* GetIDEMainMenu();
// The editor option set that applies now: the top buffer's, else the host's first, else nil (also
// when the host offers no editor services).
rtl::IPtr<hostapi::IHSAEditOptions> GetCurrentEditOptions();
hostapi::THSAEditPos MakeEditPos(int32_t Col, int32_t Line);
// Appends the images to the host's image list; the index the first of them has there.
int32_t AddImageListToIDE(vcl::TCustomImageList* ImageList);

// --- menus ---------------------------------------------------------------------------------------

// The first top-level item of the main menu named exactly Name (case counts), else nil.
vcl::TMenuItem* FindMainMenuItem(const std::string& Name);
// The first direct child of Parent named exactly Name, else nil.
vcl::TMenuItem* FindChildMenuItem(vcl::TMenuItem* Parent, const std::string& Name);
// Inserts Item before the direct child named exactly BeforeName; appends it when BeforeName is empty
// or no child has that name.
void InsertMenuItemBefore(vcl::TMenuItem* Parent, vcl::TMenuItem* Item, const std::string& BeforeName);
// A new item owned by Parent, bound to Action, placed as InsertMenuItemBefore places it.
vcl::TMenuItem* AddActionMenuItem(vcl::TMenuItem* Parent, vcl::TBasicAction* Action, const std::string& BeforeName);
// A new separator ("-") owned by Parent, placed as InsertMenuItemBefore places it.
vcl::TMenuItem* AddMenuSeparator(vcl::TMenuItem* Parent, const std::string& BeforeName);
// A new top-level item of the main menu (owned by the menu) with Caption, right after the first
// top-level item named AfterName without regard to case; appended when there is none.
vcl::TMenuItem* InsertTopLevelMenuAfter(const std::string& Caption, const std::string& AfterName);
// The first top-level item of Menu, or direct child of Parent, named Name without regard to case.
vcl::TMenuItem* FindPopupMenuItem(vcl::TPopupMenu* Menu, const std::string& Name);
vcl::TMenuItem* FindMenuItemByName(vcl::TMenuItem* Parent, const std::string& Name);
// On the form that holds Control (the nearest one: the popup menu is one of its components even when
// the form is docked into another), the popup menu MenuName: runs its OnPopup, so that the host
// updates the items as if the menu opened, then answers the sub-item SubItemName of its top-level
// item ItemName (names without regard to case). Nil when the form, the menu or an item is missing;
// EInvalidCast when MenuName names a component that is no popup menu.
vcl::TMenuItem* FindControlPopupMenuItem(vcl::TControl* Control, const std::string& MenuName,
                                         const std::string& ItemName, const std::string& SubItemName);
// The item as found above: false when missing. An item bound to an action runs the action's OnUpdate
// first (when it has one), and a custom action answers its own Enabled; otherwise the item's Enabled.
bool PopupMenuItemEnabled(vcl::TControl* Control, const std::string& MenuName, const std::string& ItemName,
                          const std::string& SubItemName);
// PopupMenuItemEnabled; when true, finds the item again and clicks it. Answers the enabled state.
bool ClickPopupMenuItem(vcl::TControl* Control, const std::string& MenuName, const std::string& ItemName,
                        const std::string& SubItemName);

// --- modules and files ---------------------------------------------------------------------------

// Fills List with the modules loaded in the process, in snapshot order: each module's file name
// (without folder) with its module handle as the line's object. The snapshot is retried a bounded
// number of times while the module list changes under it; assertion "Could not get IDE loaded module
// list" when none can be taken.
void GetIDEModuleList(rtl::TStrings* List);
// The first loaded module whose file name starts with Prefix without regard to case, nil when none.
win::HMODULE FindModuleByNamePrefix(const std::string& Prefix);
// The host's exception-diagnostics package ("hostfaultkit280.bpl"): when it is loaded, takes one more
// reference on it, kept for the life of the process, so it cannot be unloaded under the system.
// Loads nothing when it is not loaded.
void PinLoadedDiagnosticsPackage();
inline constexpr char DiagnosticsPackagePattern[] = "hostfaultkit%d.bpl";
inline constexpr int32_t HostPackageNumber = 280;
// The module of FileName from the host's module services; when there is none, the file exists and
// OpenIfMissing is set, the module they open for it. Nil otherwise (also without module services).
rtl::IPtr<hostapi::IHSAModule> FindOrOpenModule(const std::string& FileName, bool OpenIfMissing);
// The UTF-8 text of View's buffer, read from position 0 in chunks of ReadChunkSize bytes until a chunk
// comes back short; "" for a nil view or one without a buffer.
inline constexpr int32_t ReadChunkSize = 16384;
std::string ReadEditViewText(hostapi::IHSAEditView* View);
// The number of lines of View's buffer (a text with n line breaks has n + 1), from the buffer when it
// knows it, else by reading its text; 0 for a nil view or one without a buffer.
int32_t EditViewLineCount(hostapi::IHSAEditView* View);
// The view's text split into Lines (assertion when Lines is nil); whether the text is not empty.
bool GetEditViewLines(hostapi::IHSAEditView* View, rtl::TStrings* Lines);

// Where FirstCodeColumn takes a line from: the editor event hub's GetCodeLine (file name, 1-based line;
// "" outside the file). The hub installs it when it starts and clears it (an empty function) when it
// goes; while none is installed every line reads as empty.
using TCodeLineSource = std::function<std::string(const std::string& FileName, int32_t LineNum)>;
void SetCodeLineSource(TCodeLineSource Source);
// The 1-based character position where the line's text starts once leading and trailing blanks and
// control characters are trimmed; 0 for an empty or blank line.
int32_t FirstCodeColumn(const std::string& FileName, int32_t LineNum);

// --- platforms and options -----------------------------------------------------------------------

// Whether the system reports that a process runs under 32-bit emulation on a 64-bit system; false when
// it cannot tell. By default the process layer is asked (win::IsWow64Process); tests may install their
// own query, and installing an empty one brings the default back.
using TWow64Query = std::function<bool(win::HANDLE Process)>;
void SetWow64Query(TWow64Query Query);
bool SystemWow64Query(win::HANDLE Process);
// The display text of a debuggee platform from the host's process type value (0 to 7, "Unknown"
// otherwise); for 0 with a process handle given, " (Wow64)" is appended when the process runs emulated.
std::string PlatformDisplayName(int32_t ProcessType, win::HANDLE ProcessHandle);
// Opens the host's options dialog at the page PageName; nothing when the host offers no environment
// options services.
void ShowIDEOptionsPage(const std::string& PageName);

}  // namespace penmark
