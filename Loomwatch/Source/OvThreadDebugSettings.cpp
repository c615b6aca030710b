/*
 * Holds the debugger options in one global object, moves them to and from the registry, and works
 * out and applies the effects of a change. Loading and saving loop over the same table,
 * RegistryValues, which ties a stored name to a getter and a setter and also holds the range
 * checks. GetChanges only compares two objects, and EnactChanges sees nothing but the resulting
 * set, so the comparison has to be made before Assign overwrites the old values. EnactChanges then
 * works on the process list, the thread list window and the editor painter, passing over those
 * that do not exist.
 */
#include "Loomwatch/Source/OvThreadDebugSettings.h"

#include <algorithm>
#include <exception>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "win/Registry.h"

namespace loomwatch {

// The property names equal the value names in RegistryValues, but the two lists are independent. A
// new setting has to be entered here, in that table and in Assign, or it will not be published,
// stored or copied.
OV_DEFINE_CLASS(TDebuggerSettings, "OvThreadDebugSettings") {
  B.Property("ModernPaintBreakpoints", &TDebuggerSettings::GetModernPaintBreakpoints,
             &TDebuggerSettings::SetModernPaintBreakpoints);
  B.Property("BreakpointsMouseIntegration", &TDebuggerSettings::GetBreakpointsMouseIntegration,
             &TDebuggerSettings::SetBreakpointsMouseIntegration);
  B.Property("CallStackTagsInEditor", &TDebuggerSettings::GetCallStackTagsInEditor,
             &TDebuggerSettings::SetCallStackTagsInEditor);
  B.Property("HighlightExecutionPointLine", &TDebuggerSettings::GetHighlightExecutionPointLine,
             &TDebuggerSettings::SetHighlightExecutionPointLine);
  B.Property("ThreadColorIncrement", &TDebuggerSettings::GetThreadColorIncrement,
             &TDebuggerSettings::SetThreadColorIncrement);
  B.Property("ThreadColorFirst", &TDebuggerSettings::GetThreadColorFirst, &TDebuggerSettings::SetThreadColorFirst);
  B.Property("ReplaceBreakpointMenu", &TDebuggerSettings::GetReplaceBreakpointMenu,
             &TDebuggerSettings::SetReplaceBreakpointMenu);
  B.Property("CallStackNavigateToTopSourceEntry", &TDebuggerSettings::GetCallStackNavigateToTopSourceEntry,
             &TDebuggerSettings::SetCallStackNavigateToTopSourceEntry);
  B.Property("CallStackMergeEntriesWithoutSource", &TDebuggerSettings::GetCallStackMergeEntriesWithoutSource,
             &TDebuggerSettings::SetCallStackMergeEntriesWithoutSource);
  B.Property("FeatureLevel", &TDebuggerSettings::GetFeatureLevel, &TDebuggerSettings::SetFeatureLevel);
}

namespace {

TDebuggerSettings* GSettings = nullptr;

// The ten values in the registry's order, each with how it is read and written.
struct TValue {
  const char* Name;
  // Every value travels as an integer: a flag as 0 or 1, the feature level as its ordinal. Plain
  // function pointers are enough because the lambdas in the table capture nothing.
  int32_t (*Get)(const TDebuggerSettings&);
  void (*Set)(TDebuggerSettings&, int32_t);
};

// Limits a stored percentage: -5 becomes 0, 140 becomes 100 and 57 stays. The class's own setters
// store what they are given, so only values coming through the table are limited.
int32_t ClampHue(int32_t V) { return std::clamp(V, 0, 100); }

// Unlike a hue, a level out of range is not moved to the nearest end: both -1 and 7 give
// flAllCallStacks. The check comes before the cast to the enumeration, so no unnamed level gets
// into the settings from the registry.
int32_t ClampLevel(int32_t V) {
  return V >= 0 && V <= 2 ? V : static_cast<int32_t>(TOvDebuggerFeatureLevel::flAllCallStacks);
}

}  // namespace

void TDebuggerSettings::Assign(const TDebuggerSettings& Other) {
  SetModernPaintBreakpoints(Other.GetModernPaintBreakpoints());
  SetBreakpointsMouseIntegration(Other.GetBreakpointsMouseIntegration());
  SetReplaceBreakpointMenu(Other.GetReplaceBreakpointMenu());
  SetCallStackTagsInEditor(Other.GetCallStackTagsInEditor());
  SetHighlightExecutionPointLine(Other.GetHighlightExecutionPointLine());
  SetThreadColorFirst(Other.GetThreadColorFirst());
  SetThreadColorIncrement(Other.GetThreadColorIncrement());
  SetCallStackNavigateToTopSourceEntry(Other.GetCallStackNavigateToTopSourceEntry());
  SetCallStackMergeEntriesWithoutSource(Other.GetCallStackMergeEntriesWithoutSource());
  SetFeatureLevel(Other.GetFeatureLevel());
}

TSettingsChanges TDebuggerSettings::GetChanges(const TDebuggerSettings& Other) const {
  using C = TSettingsChange;
  // A different level returns the full set at once, which makes the finer comparisons below
  // unnecessary. It is also the only case that asks for scRecreateTags by name.
  if (FFeatureLevel != Other.FFeatureLevel)
    return TSettingsChanges{C::scChangeEditorColorScheme, C::scRepaintEditors, C::scRecolorThreads,
                            C::scRegenerateCallStacks, C::scRecreateTags};
  TSettingsChanges R;
  if (FHighlightExecutionPointLine != Other.FHighlightExecutionPointLine) R.Include(C::scChangeEditorColorScheme);
  if (FModernPaintBreakpoints != Other.FModernPaintBreakpoints ||
      FBreakpointsMouseIntegration != Other.FBreakpointsMouseIntegration ||
      FCallStackTagsInEditor != Other.FCallStackTagsInEditor ||
      FHighlightExecutionPointLine != Other.FHighlightExecutionPointLine)
    R.Include(C::scRepaintEditors);
  // Changing the first hue from 57 to 60 gives scRecolorThreads and scRegenerateCallStacks. The
  // tags follow without a flag of their own, because EnactChanges also rebuilds them after a
  // recolouring.
  if (FThreadColorFirst != Other.FThreadColorFirst || FThreadColorIncrement != Other.FThreadColorIncrement) {
    R.Include(C::scRecolorThreads);
    R.Include(C::scRegenerateCallStacks);
  }
  return R;
}

namespace {

using S = TDebuggerSettings;
// The name is used both as text and as part of the accessor names, so renaming a property also
// renames its registry value, and a value stored under the old name is no longer found. Any number
// other than 0 reads as true, and true is written back as 1.
#define OV_FLAG(Name) \
  {#Name, [](const S& X) { return X.Get##Name() ? 1 : 0; }, [](S& X, int32_t V) { X.Set##Name(V != 0); }}
const TValue RegistryValues[] = {
    OV_FLAG(ModernPaintBreakpoints),
    OV_FLAG(BreakpointsMouseIntegration),
    OV_FLAG(ReplaceBreakpointMenu),
    OV_FLAG(CallStackTagsInEditor),
    OV_FLAG(HighlightExecutionPointLine),
    {"ThreadColorFirst", [](const S& X) { return X.GetThreadColorFirst(); },
     [](S& X, int32_t V) { X.SetThreadColorFirst(ClampHue(V)); }},
    {"ThreadColorIncrement", [](const S& X) { return X.GetThreadColorIncrement(); },
     [](S& X, int32_t V) { X.SetThreadColorIncrement(ClampHue(V)); }},
    OV_FLAG(CallStackNavigateToTopSourceEntry),
    OV_FLAG(CallStackMergeEntriesWithoutSource),
    {"FeatureLevel", [](const S& X) { return static_cast<int32_t>(X.GetFeatureLevel()); },
     [](S& X, int32_t V) { X.SetFeatureLevel(static_cast<TOvDebuggerFeatureLevel>(ClampLevel(V))); }},
};
#undef OV_FLAG

}  // namespace

void TDebuggerSettings::EnactChanges(TSettingsChanges Changes) {
  auto RepaintTopEditor = [] {
    if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintTopEditor();
  };
  // Process may be null, either without a process list or without a current process, so each use
  // below tests it.
  IOvProcess* Process = ProcessList() ? ProcessList()->GetCurrentProcess() : nullptr;
  if (Changes.Contains(TSettingsChange::scRepaintEditors)) RepaintTopEditor();
  if (Changes.Contains(TSettingsChange::scRecolorThreads)) {
    if (ProcessList()) ProcessList()->RecolorThreads();
    RepaintTopEditor();
    if (ThreadListForm()) ThreadListForm()->RepaintAll();
  }
  if (Changes.Contains(TSettingsChange::scRegenerateCallStacks) && ThreadListForm()) {
    // The invalidation comes before the window reads the stacks again, so that it does not get the
    // ones held from before the change.
    if (Process) Process->InvalidateCallStacks();
    ThreadListForm()->RegenerateCallStacks();
    ThreadListForm()->RepaintAll();
  }
  // Tags carry the colour of their thread from when they were made: recoloured threads make theirs
  // anew too, or the editor would show the old colours beside the new ones.
  const bool RecreateTags =
      Changes.Contains(TSettingsChange::scRecreateTags) || Changes.Contains(TSettingsChange::scRecolorThreads);
  if (RecreateTags && Process)
    for (const rtl::IPtr<IOvThread>& T : Process->GetThreads()) {
      // Clearing comes first because UpdateTags only queues builds for the threads' shared timer;
      // the new tags appear at a later tick.
      T->ClearAllTags();
      T->UpdateTags();
    }
}

void TDebuggerSettings::LoadFromRegistry() {
  // Starting from a fresh default object means that a second load keeps nothing of the earlier
  // values, and that a missing key or value simply leaves its default.
  Assign(TDebuggerSettings());
  try {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!Reg.KeyExists(SettingsKey) || !Reg.OpenKey(SettingsKey, false)) return;
    for (const TValue& V : RegistryValues) {
      if (!Reg.ValueExists(V.Name)) continue;
      // The inner handler covers a single value, so one that cannot be read does not stop the loop
      // from reaching those after it.
      try {
        V.Set(*this, Reg.ReadInteger(V.Name));
      } catch (const std::exception&) {
        // A value of another type keeps its default.
      }
    }
  } catch (const std::exception&) {
    // An unreadable registry leaves what was read so far, over the defaults.
  }
}

void TDebuggerSettings::SaveToRegistry() const {
  win::TRegistry Reg;
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  // Passing true creates the key when it is missing, whereas loading passes false and so leaves
  // the registry untouched.
  if (!Reg.OpenKey(SettingsKey, true)) throw rtl::Exception(std::string("Failed to create key ") + SettingsKey);
  for (const TValue& V : RegistryValues) Reg.WriteInteger(V.Name, V.Get(*this));
}

std::string TDebuggerSettings::FeatureLevelDisplayName(TOvDebuggerFeatureLevel Level) {
  switch (Level) {
    case TOvDebuggerFeatureLevel::flCPUOnly: return "CPU Only";
    case TOvDebuggerFeatureLevel::flSelectedCallStacks: return "Selected Call Stacks";
    case TOvDebuggerFeatureLevel::flAllCallStacks: return "All Call Stacks";
  }
  // The switch has no default branch; only a number cast to the enumeration without naming a level
  // gets here.
  OV_ASSERT(false);
  return "";
}

TDebuggerSettings* DebuggerSettings() { return GSettings; }

void InitializeOvThreadDebugSettings() {
  OV_ASSERT(!GSettings);
  GSettings = new TDebuggerSettings;
  GSettings->LoadFromRegistry();
}

void FinalizeOvThreadDebugSettings() {
  TDebuggerSettings* Settings = GSettings;
  // The global is cleared before saving, so DebuggerSettings already returns null while the
  // registry is written. A second call finds null and returns without doing anything.
  GSettings = nullptr;
  if (!Settings) return;
  try {
    Settings->SaveToRegistry();
  } catch (const std::exception&) {
  }
  delete Settings;
}

}  // namespace loomwatch
