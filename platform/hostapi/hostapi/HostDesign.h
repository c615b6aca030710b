#pragma once
// The IDE host's design package (hostpanels) for design-time packages: putting component classes on
// the component palette, and giving component classes the editors the form designer uses. A component
// editor offers verbs (the commands of the component's context menu in the designer) and reaches the
// designer of the form, whose Modified tells the IDE that the form changed; a selection editor names the
// units the form's source must use while such a component is on it.
//
// The IDE loads a design package and calls its exported "Register" procedure once
// (host::TDesignSession::LoadPackage); what the package registers then carries the package's module and
// goes when the package is unloaded (UnregisterDesignModule), so no registration outlives its code.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Method.h"

namespace hostapi {

// The designer of the form being designed.
struct IDesigner : public rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5B1D53C0-2E3A-4B6F-9C41-7F0E2A6D4B18}");
  // The form (or data module) being designed.
  virtual rtl::TComponent* GetRoot() = 0;
  // Tells the IDE that the design changed (it marks the form's file modified).
  virtual void Modified() = 0;
};

class TComponentEditor : public rtl::TObject {
  OV_CLASS(TComponentEditor, rtl::TObject)
public:
  TComponentEditor(rtl::TComponent* AComponent, IDesigner* ADesigner);
  rtl::TComponent* GetComponent() const { return FComponent; }
  IDesigner* GetDesigner() const { return FDesigner.Get(); }
  // The designer's double click: the first verb when there is one.
  virtual void Edit();
  // The verbs, shown at the top of the component's context menu in the designer, in index order.
  // The base offers none and runs nothing.
  virtual void ExecuteVerb(int Index);
  virtual std::string GetVerb(int Index);
  virtual int GetVerbCount();

private:
  rtl::TComponent* FComponent;
  rtl::IPtr<IDesigner> FDesigner;
};

// A unit name callback of the IDE (it adds the unit to the form's uses clause).
using TGetStrProc = rtl::TMethod<void(const std::string& S)>;

class TSelectionEditor : public rtl::TObject {
  OV_CLASS(TSelectionEditor, rtl::TObject)
public:
  explicit TSelectionEditor(IDesigner* ADesigner);
  IDesigner* GetDesigner() const { return FDesigner.Get(); }
  // Calls Proc with each unit the selected components need; the base needs none.
  virtual void RequiresUnits(TGetStrProc Proc);

private:
  rtl::IPtr<IDesigner> FDesigner;
};

// What makes an editor of a class: TComponentEditor descendants have the component editor's
// constructor, selection editors the selection editor's.
using TComponentEditorClass = TComponentEditor* (*)(rtl::TComponent* Component, IDesigner* Designer);
using TSelectionEditorClass = TSelectionEditor* (*)(IDesigner* Designer);
template <class T>
TComponentEditorClass ComponentEditorClassOf() {
  return [](rtl::TComponent* C, IDesigner* D) -> TComponentEditor* { return rtl::Create<T>(C, D); };
}
template <class T>
TSelectionEditorClass SelectionEditorClassOf() {
  return [](IDesigner* D) -> TSelectionEditor* { return rtl::Create<T>(D); };
}

// Puts the classes on the palette page Page (made when new), in order, and registers them for
// creation by name (rtl::RegisterClass). A class already on the palette moves to the new page.
void RegisterComponents(const std::string& Page, const std::vector<rtl::TClass>& ComponentClasses);
// The editor for components of ComponentClass and its descendants; the registration for the nearest
// class of a component wins, a later one for the same class replaces the earlier.
void RegisterComponentEditor(rtl::TClass ComponentClass, TComponentEditorClass Editor);
void RegisterSelectionEditor(rtl::TClass ComponentClass, TSelectionEditorClass Editor);

// --- what the IDE does with the registrations ---------------------------------------------------
struct TPaletteEntry {
  std::string Page;
  rtl::TClass ComponentClass;
};
// In registration order.
std::vector<TPaletteEntry> PaletteEntries();
// The palette's class of that name (plain or unit-qualified, ignoring ASCII case), nullptr for none.
rtl::TClass FindPaletteClass(const std::string& Name);
// A new editor for Component (the caller frees it): the registered one, else the base editor with
// no verbs.
TComponentEditor* GetComponentEditor(rtl::TComponent* Component, IDesigner* Designer);
// The units the selected components need: for each component, the selection editors registered for
// its class and its ancestors, nearest first; every unit once, in the order first named.
std::vector<std::string> RequiredUnits(const std::vector<rtl::TComponent*>& Selection, IDesigner* Designer);

// The module whose Register runs now (nullptr: none); registrations made meanwhile belong to it.
void SetRegisteringModule(void* Module);
// Takes away everything Module registered (palette entries and class registrations, editors).
void UnregisterDesignModule(void* Module);

}  // namespace hostapi
