#pragma once
// The IDE host's extension interfaces, as far as the system calls them. Every host service is reached
// from the host's services object (VantrellIDEServices) by interface query; host objects (edit views,
// buffers, modules) come from the services. Every notifier the system hands the host derives from
// TNotifierObject; registering one returns an index (-1: not registered) by which it is removed again,
// and after the host called its Destroyed the host forgets it.
//
// Interface parameters are not counted (the caller holds its reference for the call); interface
// results are counted references. Strings are UTF-8.
#include <cstdint>
#include <string>
#include <type_traits>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Geometry.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Set.h"

namespace vcl {
class TCanvas;
class TCustomForm;
class TCustomImageList;
class TMainMenu;
}  // namespace vcl

namespace hostapi {

// The design package's dockable form (hostpanels), named by the edit window's docking notices.
class TDockableForm;

struct IHSAEditView;
struct IHSAModule;
struct IHSAProject;
struct IHSNEditWindow;

// A position in an editor: 1-based column and line.
struct THSAEditPos {
  int16_t Col = 0;
  int32_t Line = 0;
};

// ------------------------------------------------------------------------------------------------
// Notifiers

// What every notifier answers.
struct IHSANotifier : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F2815756-CE71-4CE3-951F-57C4E8B410B4}");
  virtual void AfterSave() = 0;
  virtual void BeforeSave() = 0;
  // The host object the notifier watches goes away; the host drops the notifier afterwards.
  virtual void Destroyed() = 0;
  virtual void Modified() = 0;
};

// The base of every notifier handed to the host: reference counted, with empty notifier operations.
class TNotifierObject : public rtl::TInterfacedObject, public IHSANotifier {
  OV_CLASS(TNotifierObject, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IHSANotifier)
public:
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
};

// A notifier base for one host notifier interface: the notifier operations INotifier inherits are
// TNotifierObject's empty ones until a descendant overrides them. A descendant that also answers
// INotifier's ancestors (other than IHSANotifier) lists them in its own OV_INTERFACES.
template <class INotifier>
class TNotifierObjectFor : public TNotifierObject, public INotifier {
  static_assert(std::is_base_of_v<IHSANotifier, INotifier>, "a host notifier interface");
  OV_INTERFACES(TNotifierObject, INotifier)
public:
  void AfterSave() override { TNotifierObject::AfterSave(); }
  void BeforeSave() override { TNotifierObject::BeforeSave(); }
  void Destroyed() override { TNotifierObject::Destroyed(); }
  void Modified() override { TNotifierObject::Modified(); }
};

// File notification codes of the IDE notifier.
enum class THSAFileNotification : int32_t {
  fnFileOpening = 0,
  fnFileOpened = 1,
  fnFileClosing = 2,
  fnProjectOpening = 3,
  fnProjectOpened = 4,
  fnProjectClosing = 5
};

// Registered with the general services: files opened and closed in the IDE, compiles.
struct IHSAIDENotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{BB5AB984-A525-43C6-949E-332B489ADF5B}");
  virtual void FileNotification(THSAFileNotification NotifyCode, const std::string& FileName,
                                bool& Cancel) = 0;
  virtual void BeforeCompile(IHSAProject* Project, bool& Cancel) = 0;
  virtual void AfterCompile(bool Succeeded) = 0;
};

// Registered with a module.
struct IHSAModuleNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{8B856617-DDAA-4F93-A282-26268DCFEAD7}");
  // Whether the module may overwrite its file when saved.
  virtual bool CheckOverwrite() = 0;
  virtual void ModuleRenamed(const std::string& NewName) = 0;
};

// The module notifier's later operations: saving under other names and both sides of a rename.
struct IHSAModuleNotifier2 : IHSAModuleNotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{5808DE1E-DF34-4A0B-B954-47D533C111D7}");
  virtual bool AllowSave() = 0;
  virtual int32_t GetOverwriteFileNameCount() = 0;
  virtual std::string GetOverwriteFileName(int32_t Index) = 0;
  virtual void SetSaveFileName(const std::string& FileName) = 0;
  virtual void BeforeRename(const std::string& OldFileName, const std::string& NewFileName) = 0;
  virtual void AfterRename(const std::string& OldFileName, const std::string& NewFileName) = 0;
};

// Registered with an edit view: the painting of each of its lines.
struct IHSNEditViewNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{72F98161-DFA2-407D-AC22-0FDE6F2777C5}");
  virtual void EditorIdle(IHSAEditView* View) = 0;
  virtual void BeginPaint(IHSAEditView* View, bool& FullRepaint) = 0;
  // After the host painted line LineNumber of View on Canvas.
  virtual void PaintLine(IHSAEditView* View, int32_t LineNumber, const std::string& LineText,
                         vcl::TCanvas* Canvas, const rtl::TRect& TextRect, const rtl::TRect& LineRect,
                         const rtl::TSize& CellSize) = 0;
  virtual void EndPaint(IHSAEditView* View) = 0;
};

// Registered with the editor services: edit windows and their views.
struct IHSNEditServicesNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{2ADC7A27-C08F-4C1B-9F14-A0016AD3A105}");
  virtual void WindowShow(IHSNEditWindow* EditWindow, bool Show, bool LoadedFromDesktop) = 0;
  virtual void WindowNotification(IHSNEditWindow* EditWindow, rtl::TOperation Operation) = 0;
  virtual void WindowActivated(IHSNEditWindow* EditWindow) = 0;
  virtual void WindowCommand(IHSNEditWindow* EditWindow, int32_t Command, int32_t Param,
                             bool& Handled) = 0;
  virtual void EditorViewActivated(IHSNEditWindow* EditWindow, IHSAEditView* EditView) = 0;
  // The text of EditView's buffer changed.
  virtual void EditorViewModified(IHSNEditWindow* EditWindow, IHSAEditView* EditView) = 0;
  virtual void DockFormVisibleChanged(IHSNEditWindow* EditWindow, TDockableForm* DockForm) = 0;
  virtual void DockFormUpdated(IHSNEditWindow* EditWindow, TDockableForm* DockForm) = 0;
  virtual void DockFormRefresh(IHSNEditWindow* EditWindow, TDockableForm* DockForm) = 0;
};

// Registered with the theming services.
struct IHSNThemingServicesNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{AFF1F912-43D0-465F-BA65-B6C87BB5C68B}");
  virtual void ChangingTheme() = 0;
  virtual void ChangedTheme() = 0;
};

// ------------------------------------------------------------------------------------------------
// Editor objects

// Reads an edit buffer's text, UTF-8 bytes.
struct IHSAEditReader : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{673BD716-BAF0-4E56-8608-1D2D5BE9B466}");
  // Copies up to Count bytes from byte Position into Buffer; the number copied (0 at the end).
  virtual int32_t GetText(int32_t Position, char* Buffer, int32_t Count) = 0;
};

// One set of editor options (the host keeps one per kind of file).
struct IHSAEditOptions : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{569CE07F-755C-4C0D-B145-9C2EE8779789}");
  virtual std::string GetFontName() = 0;
  virtual int32_t GetFontSize() = 0;  // points
};

// The text of one file open in the editor.
struct IHSAEditBuffer : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{C0CD38E9-1DC5-4B11-BCE5-B3F137A5FC69}");
  virtual std::string GetFileName() = 0;
  virtual rtl::IPtr<IHSAEditOptions> GetEditOptions() = 0;
  virtual rtl::IPtr<IHSAEditReader> CreateReader() = 0;
  // The number of lines of the text (a text with n line breaks has n + 1); -1 when the buffer cannot
  // tell without its text being read.
  virtual int32_t GetLinesInBuffer() { return -1; }
};

// A view of an edit buffer shown in a code-editor control. Rows are numbered like lines, from 1.
struct IHSAEditView : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{66D8D413-9D17-47B9-9BC4-6D7550437D1E}");
  virtual rtl::IPtr<IHSAEditBuffer> GetBuffer() = 0;  // nil for a view without a buffer
  virtual int32_t GetTopRow() = 0;
  virtual int32_t GetBottomRow() = 0;
  virtual int32_t GetLeftColumn() = 0;
  virtual int32_t GetRightColumn() = 0;
  virtual THSAEditPos GetCursorPos() = 0;
  virtual void SetCursorPos(const THSAEditPos& Value) = 0;
  // Scrolls the view so that the cursor is visible.
  virtual void MoveViewToCursor() = 0;
  virtual int32_t AddNotifier(IHSNEditViewNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
};

// An editor window (a form holding code-editor controls).
struct IHSNEditWindow : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{09C03EF8-3B42-4A28-AACA-0C53D7E502F0}");
  virtual vcl::TCustomForm* GetForm() = 0;
};

// ------------------------------------------------------------------------------------------------
// Modules

// One file of a module as the IDE edits it.
struct IHSAEditor : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{E374E4E6-F803-4612-88ED-B104DC8C8523}");
  virtual std::string GetFileName() = 0;
};

// A file editor that shows source text in edit views.
struct IHSASourceEditor : IHSAEditor {
  static constexpr rtl::TGUID IID = OV_GUID("{A9BE6C71-0F2D-4A6B-AE5E-577ECB9C05AF}");
  virtual int32_t GetEditViewCount() = 0;
  virtual rtl::IPtr<IHSAEditView> GetEditView(int32_t Index) = 0;
};

// A unit, form or other document open in the IDE, with the files it consists of.
struct IHSAModule : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7F5AAC71-9E36-4CFA-BCC6-F4477A7C74CF}");
  virtual std::string GetFileName() = 0;
  virtual int32_t GetModuleFileCount() = 0;
  virtual rtl::IPtr<IHSAEditor> GetModuleFileEditor(int32_t Index) = 0;
  // Brings the module's file FileName to front in an editor.
  virtual void ShowFilename(const std::string& FileName) = 0;
  virtual int32_t AddNotifier(IHSAModuleNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
};

// A project is a module of the host, made for one personality of the IDE.
struct IHSAProject : IHSAModule {
  static constexpr rtl::TGUID IID = OV_GUID("{243BBA82-B159-4643-96E5-F2286F9E14B9}");
  // The personality's identifier: "Ostrel.Personality" (Pascal), "Tresmont.Personality" (C++).
  virtual std::string GetPersonality() = 0;
};

// ------------------------------------------------------------------------------------------------
// Services (queried from VantrellIDEServices)

// General services: the IDE notifier.
struct IHSAServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{EE748061-B2D7-4824-8DD5-C2834A96F4A1}");
  virtual int32_t AddNotifier(IHSAIDENotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
};

// Editor services: the top view and buffer, the editor option sets, the edit-services notifier.
struct IHSAEditorServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{BE733055-5ED8-45B4-BAB1-19C46C237408}");
  virtual rtl::IPtr<IHSAEditView> GetTopView() = 0;  // nil when no editor is open
  virtual rtl::IPtr<IHSAEditBuffer> GetTopBuffer() = 0;
  virtual int32_t GetEditOptionsCount() = 0;
  virtual rtl::IPtr<IHSAEditOptions> GetEditOptions(int32_t Index) = 0;
  virtual int32_t AddNotifier(IHSNEditServicesNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
};

// Native services: the IDE's main menu and image list.
struct IHSNServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{8209041F-F37F-4570-88B8-6C310FFFF81A}");
  virtual vcl::TMainMenu* GetMainMenu() = 0;
  // Appends the images of ImageList to the IDE's image list; the index of the first one there.
  virtual int32_t AddImages(vcl::TCustomImageList* ImageList) = 0;
};

// Module services: the open modules.
struct IHSAModuleServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{55A5E848-27FB-4880-8E7C-7F05A9802482}");
  virtual int32_t GetModuleCount() = 0;
  virtual rtl::IPtr<IHSAModule> GetModule(int32_t Index) = 0;
  virtual rtl::IPtr<IHSAModule> FindModule(const std::string& FileName) = 0;  // nil when not open
  virtual rtl::IPtr<IHSAModule> OpenModule(const std::string& FileName) = 0;  // nil when it fails
};

// Environment options services: the IDE's options dialog.
struct IHSNEnvironmentOptionsServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{D1358CFB-9B5C-4E6C-BC4B-C6D06C6689C1}");
  // Opens the options dialog at the page named PageName.
  virtual void ShowOptionsPage(const std::string& PageName) = 0;
};

// Theming services: theme changes.
struct IHSNThemingServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{20101529-6385-4447-B859-8CCA4BFCA296}");
  virtual int32_t AddNotifier(IHSNThemingServicesNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
  // The name of the IDE's current theme ("Light", "Dark", ...).
  virtual std::string GetActiveTheme() = 0;
  // Forms of the class are themed by the IDE from now on.
  virtual void RegisterFormClass(rtl::TClass FormClass) = 0;
  // Gives a form or frame (and the controls on it) the colours of the current theme.
  virtual void ApplyTheme(rtl::TComponent* Component) = 0;
};

// The call-stack view, offered by a debugged thread of the host.
struct IHSACallStackViewServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{381708B8-A0FA-44DC-B173-3328AEFA0432}");
  // Shows entry Index (1-based) of the thread's call stack; Flags 0 for the plain view.
  virtual void ShowCallStackEntry(int32_t Index, int32_t Flags) = 0;
};

// The host's services object: nil until the host sets it, and again after the host cleared it.
// Not counted for the caller.
rtl::IInterface* VantrellIDEServices();
// Set by the host; the object is held counted until replaced.
void SetVantrellIDEServices(rtl::IInterface* Services);

// The host service I; raises EIntfCastError when the host does not offer it (or has no services).
template <class I>
rtl::IPtr<I> ServiceAs() {
  rtl::IPtr<I> Service = rtl::Supports<I>(VantrellIDEServices());
  if (!Service) throw rtl::EIntfCastError("Interface not supported");
  return Service;
}

// ------------------------------------------------------------------------------------------------
// Wizards

enum class TWizardStateItem { wsEnabled, wsChecked };
using TWizardState = rtl::TSet<TWizardStateItem>;

// A plug-in's wizard, registered with the host through the wizard entry's callback.
struct IHSAWizard : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{10A70D68-BC1B-49DC-97F7-795A7EAF6C46}");
  virtual std::string GetIDString() = 0;
  virtual std::string GetName() = 0;
  virtual TWizardState GetState() = 0;
  virtual void Execute() = 0;
};

// The host's registration callback: takes (and keeps) the wizard; whether the host accepted it.
using TWizardRegisterProc = bool (*)(IHSAWizard* Wizard);
// A routine the plug-in may leave for the host to call before it unloads the plug-in.
using TWizardTerminateProc = void (*)();
// A plug-in's wizard entry, exported by the name below: (services object, registration callback,
// termination routine slot); whether the plug-in started.
using TWizardInitProc = bool (*)(rtl::IInterface* Services, TWizardRegisterProc RegisterProc,
                                 TWizardTerminateProc* Terminate);
inline constexpr char WizardEntryPointName[] = "INITWIZARD0001";

}  // namespace hostapi
