#pragma once
// The IDE host's design package (hostpanels) as far as plug-ins call it: the IDE's desktop ini file,
// desktop forms that keep their window state in a section of it, dockable forms, and the registration
// of desktop form classes and of the globals that hold their instances.
//
// The desktop ini is a text file of "[Section]" lines and "Key=Value" lines (UTF-8; lines of another
// shape are ignored and dropped on the next write). It is read once, when first used, from the file
// the host sets (SetIDEIniFileName) or else $OV_DESKTOP_FILE, else "orvane-host/desktop.ini" under
// $XDG_CONFIG_HOME (absolute) or ~/.config; writes go to the file at once, atomically (a temporary
// file renamed over it), so a failed write leaves the old file whole. Sections and keys compare
// ignoring case.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace hostapi {

OV_EXCEPTION_CLASS(EIniFileException, rtl::Exception);

class TIDEIniFile : public rtl::TObject {
public:
  // Reads FileName when it exists (a missing file is an empty ini); EIniFileException when it exists
  // and cannot be read.
  explicit TIDEIniFile(const std::string& FileName);
  const std::string& GetFileName() const { return FFileName; }

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
  // The value as the class library's ini files read numbers and Booleans: an integer text ("1",
  // "-3", "$1F"), Booleans 0 / 1 (any other number is true); Default for a missing or unreadable value.
  int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  // Writing stores the value and the file (EIniFileException when the file cannot be written).
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  void EraseSection(const std::string& Section);
  void DeleteKey(const std::string& Section, const std::string& Ident);
  std::vector<std::string> ReadSections() const;
  // Batches writes: the file is written once, at the outermost EndUpdate.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  // The ini's text as it is written.
  std::string Text() const;
  // Replaces the contents with what Text says (no file is touched).
  void SetText(const std::string& Text);

private:
  struct TEntry {
    std::string Key, Value;
  };
  // Sections and keys are found through indexes by their case-folded names (a file may hold tens of
  // thousands of keys).
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
    std::unordered_map<std::string, size_t> Index;
    const TEntry* Find(const std::string& Ident) const;
    void Set(const std::string& Ident, const std::string& Value);
  };
  const TSection* Find(const std::string& Section) const;
  TSection& Ensure(const std::string& Section);
  void Store();

  std::string FFileName;
  std::vector<TSection> FSections;
  std::unordered_map<std::string, size_t> FSectionIndex;
  int FUpdating = 0;
  bool FDirty = false;
};

// Where the desktop ini lives; the next IDEIniFile() reads it (the current one is dropped).
void SetIDEIniFileName(const std::string& FileName);
std::string IDEIniFileName();
// The desktop ini, read on first use. Not counted; it lives until the library unloads or the file
// name changes.
TIDEIniFile* IDEIniFile();

// A form of the IDE desktop: with SaveStateNecessary it takes its bounds and visibility from its
// desktop section (DeskSection) when it is made (FormCreate), and writes them back when it is saved
// and when it dies.
class TDesktopForm : public vcl::TForm {
  OV_CLASS(TDesktopForm, vcl::TForm)
public:
  explicit TDesktopForm(rtl::TComponent* AOwner = nullptr);
  void BeforeDestruction() override;

  // The host's part of the form's OnCreate; descendants' FormCreate handlers call it first.
  virtual void FormCreate(rtl::TObject* Sender);
  const std::string& GetDeskSection() const { return FDeskSection; }
  void SetDeskSection(const std::string& Value) { FDeskSection = Value; }
  bool GetSaveStateNecessary() const { return FSaveStateNecessary; }
  void SetSaveStateNecessary(bool Value) { FSaveStateNecessary = Value; }
  // Writes "Left", "Top", "Width", "Height" and "Visible" to the desk section (nothing without one).
  virtual void SaveWindowState(TIDEIniFile* Desktop);
  // Reads them back; missing values keep what the form has.
  virtual void LoadWindowState(TIDEIniFile* Desktop);

private:
  std::string FDeskSection;
  bool FSaveStateNecessary = false;
};

// A desktop form that can be docked. There are no dock sites here: it is always floating, and
// ForceShow shows it.
class TDockableForm : public TDesktopForm {
  OV_CLASS(TDockableForm, TDesktopForm)
public:
  explicit TDockableForm(rtl::TComponent* AOwner = nullptr) : TDesktopForm(AOwner) {}
  bool GetFloating() const { return true; }
  // Shows the form wherever it is docked (here: shows it).
  void ForceShow();
  // Drawing is locked while the count is above 0: invalidations wait, and unlocking repaints.
  void LockDrawing() { ++FLockCount; }
  void UnlockDrawing();
  bool IsDrawingLocked() const { return FLockCount > 0; }
  void Invalidate() override;

private:
  int FLockCount = 0;
  bool FInvalidWhileLocked = false;
};

// Brings the form holding Control to the front and focuses Control.
void FocusWindow(vcl::TWinControl* Control);

// The desktop's form classes: a class with the name its section uses and its instance's component
// name. Registering a name again replaces it.
void RegisterDesktopFormClass(rtl::TClass FormClass, const std::string& Name, const std::string& InstanceName);
void UnregisterDesktopFormClass(const std::string& Name);
// The class registered under Name (ignoring case), nullptr for none.
rtl::TClass FindDesktopFormClass(const std::string& Name);
// A global that holds a desktop form (a form pointer): the desktop clears it when it frees the form.
void RegisterFieldAddress(const std::string& Name, void* Address);
void UnregisterFieldAddress(void* Address);
// Writes the state of every shown desktop form with a desk section (SaveWindowState).
void SaveDesktop(TIDEIniFile* Desktop);
// Frees the forms held by the registered globals and clears them (what closing the desktop does).
void FreeDesktopForms();

}  // namespace hostapi
