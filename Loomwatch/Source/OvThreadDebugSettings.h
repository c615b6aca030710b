#pragma once
// The debugger plug-in's settings: one global TDebuggerSettings, made and read from the registry by
// the unit's initialization, saved and freed by its finalization. A change is applied by comparing
// the old and the new settings (GetChanges), copying the new values into the global object, saving
// it, and then carrying out the consequences.
//
// Registry: HKEY_CURRENT_USER "Software\Orvane\Debugger\Settings", one value per property under the
// property's name; Booleans as REG_DWORD 0 or 1, numbers as REG_DWORD. Values read are brought into
// range: the thread colour hues (percent of the hue circle) to 0 .. 100, a feature level that names
// no level to the default, so that a stored value can never make thread creation or call-stack
// reading fail. A value of the wrong type keeps its default.
#include <cstdint>
#include <string>

#include "rtl/Object.h"
#include "rtl/Set.h"
#include "rtl/TypeInfo.h"

namespace loomwatch {

enum class TOvDebuggerFeatureLevel : int32_t { flCPUOnly = 0, flSelectedCallStacks = 1, flAllCallStacks = 2 };

enum class TSettingsChange {
  scChangeEditorColorScheme,  // 1
  scRepaintEditors,           // 2
  scRecolorThreads,           // 4
  scRegenerateCallStacks,     // 8
  scRecreateTags              // 16
};
using TSettingsChanges = rtl::TSet<TSettingsChange>;

inline constexpr char SettingsKey[] = "Software\\Orvane\\Debugger\\Settings";

class TDebuggerSettings : public rtl::TObject {
  OV_CLASS(TDebuggerSettings, rtl::TObject)
public:
  TDebuggerSettings() = default;

  // Copies all ten values through their setters.
  void Assign(const TDebuggerSettings& Other);
  // What changes when Other replaces these settings.
  TSettingsChanges GetChanges(const TDebuggerSettings& Other) const;
  // Carries out the consequences of changes with the global objects, in this order: the top editor
  // repainted; threads recoloured (and the thread list window repainted); the current process's call
  // stacks invalidated and the thread list window's read again; every thread's tags made anew (also
  // after a recolouring, so that the tags take the new colours).
  static void EnactChanges(TSettingsChanges Changes);
  // Defaults first, then every value the registry holds (see above).
  void LoadFromRegistry();
  // Creates the key when missing and writes all ten values; raises when the registry cannot be written.
  void SaveToRegistry() const;
  static std::string FeatureLevelDisplayName(TOvDebuggerFeatureLevel Level);

  bool GetModernPaintBreakpoints() const { return FModernPaintBreakpoints; }
  void SetModernPaintBreakpoints(bool Value) { FModernPaintBreakpoints = Value; }
  bool GetBreakpointsMouseIntegration() const { return FBreakpointsMouseIntegration; }
  void SetBreakpointsMouseIntegration(bool Value) { FBreakpointsMouseIntegration = Value; }
  bool GetCallStackTagsInEditor() const { return FCallStackTagsInEditor; }
  void SetCallStackTagsInEditor(bool Value) { FCallStackTagsInEditor = Value; }
  bool GetHighlightExecutionPointLine() const { return FHighlightExecutionPointLine; }
  void SetHighlightExecutionPointLine(bool Value) { FHighlightExecutionPointLine = Value; }
  int32_t GetThreadColorIncrement() const { return FThreadColorIncrement; }
  void SetThreadColorIncrement(int32_t Value) { FThreadColorIncrement = Value; }
  int32_t GetThreadColorFirst() const { return FThreadColorFirst; }
  void SetThreadColorFirst(int32_t Value) { FThreadColorFirst = Value; }
  bool GetReplaceBreakpointMenu() const { return FReplaceBreakpointMenu; }
  void SetReplaceBreakpointMenu(bool Value) { FReplaceBreakpointMenu = Value; }
  bool GetCallStackNavigateToTopSourceEntry() const { return FCallStackNavigateToTopSourceEntry; }
  void SetCallStackNavigateToTopSourceEntry(bool Value) { FCallStackNavigateToTopSourceEntry = Value; }
  bool GetCallStackMergeEntriesWithoutSource() const { return FCallStackMergeEntriesWithoutSource; }
  void SetCallStackMergeEntriesWithoutSource(bool Value) { FCallStackMergeEntriesWithoutSource = Value; }
  TOvDebuggerFeatureLevel GetFeatureLevel() const { return FFeatureLevel; }
  void SetFeatureLevel(TOvDebuggerFeatureLevel Value) { FFeatureLevel = Value; }

private:
  bool FModernPaintBreakpoints = true;
  bool FBreakpointsMouseIntegration = true;
  bool FCallStackTagsInEditor = true;
  bool FHighlightExecutionPointLine = true;
  int32_t FThreadColorIncrement = 27;
  int32_t FThreadColorFirst = 57;
  bool FReplaceBreakpointMenu = true;
  bool FCallStackNavigateToTopSourceEntry = true;
  bool FCallStackMergeEntriesWithoutSource = false;
  TOvDebuggerFeatureLevel FFeatureLevel = TOvDebuggerFeatureLevel::flAllCallStacks;
};

// The global settings: nil before the unit's initialization and after its finalization.
TDebuggerSettings* DebuggerSettings();
// Creates the global settings and reads them (assertion failure when they exist already).
void InitializeOvThreadDebugSettings();
// Saves the global settings once more and frees them; errors are swallowed.
void FinalizeOvThreadDebugSettings();

}  // namespace loomwatch

OV_ENUM_INFO(loomwatch::TOvDebuggerFeatureLevel, "TOvDebuggerFeatureLevel", "flCPUOnly", "flSelectedCallStacks",
             "flAllCallStacks")
