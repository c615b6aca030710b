#pragma once
// The design package's entry into the IDE: Register puts both beacon-zone components on the palette
// page "Internet Of Things", gives each a selection editor that adds the units they need to the form's
// source, and gives the map component its component editor. The editor's verbs open the map editor on
// the component's stored project, clear it, and copy it to and from a file; a file whose text does
// not read as a project is refused with the reason, so the stored project is never replaced by
// something the editor and the components cannot load, and a stored project that does not read is
// reported instead of being opened as an empty one (which saving would write over it).
#include <string>

#include "hostapi/HostDesign.h"
#include "rtl/ResourceStrings.h"

namespace wardling {
class TCustomBeaconMapWardling;
}

namespace wardling::editor {

// The design package's own resource strings (the runtime units' domain belongs to their package).
inline constinit rtl::TResourceDomain DclWardlingStrings;
inline constexpr char RegisterResourceUnit[] = "BeaconWardlingRegister";
#define OV_DCLWARDLING_RESOURCESTRING(Name, Text) \
  inline constexpr ::rtl::TResourceString Name { &DclWardlingStrings, RegisterResourceUnit, #Name, Text }
OV_DCLWARDLING_RESOURCESTRING(SEditWardlingMap, "Edit Wardling Map");
OV_DCLWARDLING_RESOURCESTRING(SClearMap, "Clear Map");
OV_DCLWARDLING_RESOURCESTRING(SSaveMapToFile, "Save Map to file");
OV_DCLWARDLING_RESOURCESTRING(SLoadMapFromFile, "Load Map From File");
#undef OV_DCLWARDLING_RESOURCESTRING

inline constexpr char WardlingPalettePage[] = "Internet Of Things";

class TBeaconWardlingComponentEditor : public hostapi::TComponentEditor {
  OV_CLASS(TBeaconWardlingComponentEditor, hostapi::TComponentEditor)
public:
  using hostapi::TComponentEditor::TComponentEditor;
  // 0 edits the stored project in the map editor (stored back only when the user saves it on
  // closing; a stored project that does not read is reported and not opened), 1 empties it, 2 writes it to a file, 3 replaces it by a file's text when that text
  // reads as a project. Every verb but 2 tells the designer; 3 only when it stored the file. Errors
  // of writing and reading files are shown to the user, never passed to the IDE.
  void ExecuteVerb(int Index) override;
  // The verbs' texts for 0 to 3, "" for any other index.
  std::string GetVerb(int Index) override;
  int GetVerbCount() override { return 4; }

private:
  TCustomBeaconMapWardling* Map() const;
  // The designer's modification notice (an editor made without a designer tells nobody).
  void Modified();
  void EditMap();
  void SaveMapToFile();
  void LoadMapFromFile();
};

// Both add "System.Beacon" and "System.Beacon.Wardling.Types" after what the base asks for.
class TWardlingSelectionEditor : public hostapi::TSelectionEditor {
  OV_CLASS(TWardlingSelectionEditor, hostapi::TSelectionEditor)
public:
  using hostapi::TSelectionEditor::TSelectionEditor;
  void RequiresUnits(hostapi::TGetStrProc Proc) override;
};

class TMapWardlingSelectionEditor : public hostapi::TSelectionEditor {
  OV_CLASS(TMapWardlingSelectionEditor, hostapi::TSelectionEditor)
public:
  using hostapi::TSelectionEditor::TSelectionEditor;
  void RequiresUnits(hostapi::TGetStrProc Proc) override;
};

// Why a bundle text does not read as a stored project ("" when it does): the map editor's check of a
// file before it loads one, the whole object tree of its "project" entry, every object of a class
// that can be made and every value readable. The objects it makes reach no designing engine.
std::string StoredProjectProblem(const std::string& ABundleText);

// Called once by the IDE when it loads the package.
void Register();

}  // namespace wardling::editor
