/*
 * Keeps process-wide lists of palette classes, component editors and selection editors and answers
 * lookups from them. Each registration is tagged with the module last given to
 * SetRegisteringModule, so that call must come before a module registers; UnregisterDesignModule
 * removes what carries the tag. Editors are matched by class ancestry: GetComponentEditor takes
 * the nearest match, while RequiredUnits runs each matching selection editor and merges the unit
 * names reported.
 */
#include "hostapi/HostDesign.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace hostapi {

OV_DEFINE_CLASS(TComponentEditor, "HostPanels") {}
OV_DEFINE_CLASS(TSelectionEditor, "HostPanels") {}

TComponentEditor::TComponentEditor(rtl::TComponent* AComponent, IDesigner* ADesigner)
    : FComponent(AComponent), FDesigner(ADesigner) {}

// Verb 0 is the default action. The base class has no verbs, so nothing happens until a descendant
// overrides GetVerbCount and ExecuteVerb.
void TComponentEditor::Edit() {
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}
std::string TComponentEditor::GetVerb(int) { return {}; }
int TComponentEditor::GetVerbCount() { return 0; }

TSelectionEditor::TSelectionEditor(IDesigner* ADesigner) : FDesigner(ADesigner) {}

void TSelectionEditor::RequiresUnits(TGetStrProc) {}

namespace {

struct TPaletteItem {
  TPaletteEntry Entry;
  void* Module;
};
struct TComponentEditorItem {
  rtl::TClass ComponentClass;
  TComponentEditorClass Editor;
  void* Module;
};
struct TSelectionEditorItem {
  rtl::TClass ComponentClass;
  TSelectionEditorClass Editor;
  void* Module;
};

// The registrations live from the first one to the end of the process (packages may register late).
struct TRegistry {
  std::vector<TPaletteItem> Palette;
  std::vector<TComponentEditorItem> ComponentEditors;
  std::vector<TSelectionEditorItem> SelectionEditors;
  void* Registering = nullptr;
};

// Created on first use and not deleted, so calls made during static initialization or shutdown
// still find the lists.
TRegistry& R() {
  static TRegistry* Registry = new TRegistry;
  return *Registry;
}

// How far Class is from Ancestor up its parents (-1: not a descendant).
int Distance(rtl::TClass Class, rtl::TClass Ancestor) {
  int D = 0;
  // Class itself gives 0, its parent 1, its grandparent 2; a null Class gives -1.
  for (rtl::TClass C = Class; C; C = C->Parent, ++D)
    if (C == Ancestor) return D;
  return -1;
}

}  // namespace

void RegisterComponents(const std::string& Page, const std::vector<rtl::TClass>& ComponentClasses) {
  for (rtl::TClass C : ComponentClasses) {
    if (!C) continue;
    // A class has one palette entry: registering it again moves it to the end, under the new page
    // and module.
    std::erase_if(R().Palette, [&](const TPaletteItem& I) { return I.Entry.ComponentClass == C; });
    R().Palette.push_back({{Page, C}, R().Registering});
    rtl::RegisterClass(C);
  }
}

void RegisterComponentEditor(rtl::TClass ComponentClass, TComponentEditorClass Editor) {
  if (!ComponentClass || !Editor) return;
  // One editor per exact class, the last registered winning. The replaced entry is gone, so
  // unregistering the newer module does not bring it back.
  std::erase_if(R().ComponentEditors, [&](const TComponentEditorItem& I) { return I.ComponentClass == ComponentClass; });
  R().ComponentEditors.push_back({ComponentClass, Editor, R().Registering});
}

void RegisterSelectionEditor(rtl::TClass ComponentClass, TSelectionEditorClass Editor) {
  if (!ComponentClass || !Editor) return;
  // Nothing is replaced here: several editors may serve one class, and RequiredUnits runs them
  // all.
  R().SelectionEditors.push_back({ComponentClass, Editor, R().Registering});
}

std::vector<TPaletteEntry> PaletteEntries() {
  std::vector<TPaletteEntry> Out;
  for (const TPaletteItem& I : R().Palette) Out.push_back(I.Entry);
  return Out;
}

rtl::TClass FindPaletteClass(const std::string& Name) {
  for (const TPaletteItem& I : R().Palette)
    if (rtl::SameText(I.Entry.ComponentClass->Name, Name) || rtl::SameText(I.Entry.ComponentClass->QualifiedName(), Name))
      return I.Entry.ComponentClass;
  return nullptr;
}

TComponentEditor* GetComponentEditor(rtl::TComponent* Component, IDesigner* Designer) {
  const TComponentEditorItem* Best = nullptr;
  int BestDistance = -1;
  for (const TComponentEditorItem& I : R().ComponentEditors) {
    const int D = Component ? Distance(Component->ClassType(), I.ComponentClass) : -1;
    // With editors for the parent (1) and the grandparent (2), the parent's is taken whichever was
    // registered first. A null Component matches none and gets the plain TComponentEditor.
    if (D >= 0 && (!Best || D < BestDistance)) {
      Best = &I;
      BestDistance = D;
    }
  }
  return Best ? Best->Editor(Component, Designer) : rtl::Create<TComponentEditor>(Component, Designer);
}

std::vector<std::string> RequiredUnits(const std::vector<rtl::TComponent*>& Selection, IDesigner* Designer) {
  std::vector<std::string> Units;
  struct TCollector {
    std::vector<std::string>* Units;
    // Names differing only in case count as one unit; the first spelling reported is kept.
    void Add(const std::string& S) {
      if (std::none_of(Units->begin(), Units->end(), [&](const std::string& U) { return rtl::SameText(U, S); }))
        Units->push_back(S);
    }
  } Collector{&Units};
  for (rtl::TComponent* Component : Selection) {
    if (!Component) continue;
    // Nearest class first; editors of one class in registration order.
    std::vector<std::pair<int, size_t>> Order;
    for (size_t K = 0; K < R().SelectionEditors.size(); ++K)
      if (const int D = Distance(Component->ClassType(), R().SelectionEditors[K].ComponentClass); D >= 0)
        Order.emplace_back(D, K);
    // Pairs sort by distance, then index: editors 0 and 2 at distance 2 and editor 1 at distance 0
    // run as 1, 0, 2.
    std::stable_sort(Order.begin(), Order.end());
    for (const auto& [D, K] : Order) {
      TSelectionEditor* Editor = R().SelectionEditors[K].Editor(Designer);
      try {
        Editor->RequiresUnits(rtl::MakeMethod(&Collector, &TCollector::Add));
      } catch (...) {
        Editor->Free();
        throw;
      }
      Editor->Free();
    }
  }
  return Units;
}

void SetRegisteringModule(void* Module) { R().Registering = Module; }

void UnregisterDesignModule(void* Module) {
  // Must precede the erase below, which drops the record of the module's classes. A null Module
  // matches entries registered while no module was set.
  for (const TPaletteItem& I : R().Palette)
    if (I.Module == Module) rtl::UnRegisterClass(I.Entry.ComponentClass);
  std::erase_if(R().Palette, [&](const TPaletteItem& I) { return I.Module == Module; });
  std::erase_if(R().ComponentEditors, [&](const TComponentEditorItem& I) { return I.Module == Module; });
  std::erase_if(R().SelectionEditors, [&](const TSelectionEditorItem& I) { return I.Module == Module; });
}

}  // namespace hostapi
