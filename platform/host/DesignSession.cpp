/*
 * Loads design packages, keeps one form under design and runs the component editors the packages
 * registered. LoadPackage calls a module's Register; after that Place can find the module's
 * classes on the palette, and Verbs and ExecuteVerb can get its editors. The form, its designer
 * and the selection belong together: FreeForm drops all three, and NewForm begins with it.
 * Teardown takes the form first, then the registrations, then the modules, because placed
 * components may have their code in those modules.
 */
#include "host/DesignSession.h"

#include <algorithm>
#include <memory>

#include "hostapi/HostDesign.h"
#include "rtl/ClassBuilder.h"
#include "rtl/InterfacedObject.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace host {

// The designer of the session's form: counts the modification notices.
class TFormDesigner : public rtl::TInterfacedObject, public hostapi::IDesigner {
  OV_CLASS(TFormDesigner, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IDesigner)
public:
  explicit TFormDesigner(rtl::TComponent* ARoot) : FRoot(ARoot) {}
  rtl::TComponent* GetRoot() override { return FRoot; }
  void Modified() override { ++FModified; }
  int ModifiedCount() const { return FModified; }
  // The form goes: the designer answers no root any more.
  void Detach() { FRoot = nullptr; }

private:
  // Not owned: the session frees the form and calls Detach before it does.
  rtl::TComponent* FRoot;
  int FModified = 0;
};
OV_DEFINE_CLASS(TFormDesigner, "HostDesigner") {}

TDesignSession::TDesignSession() = default;

TDesignSession::~TDesignSession() { UnloadPackages(); }

void TDesignSession::LoadPackage(const std::string& FileName) {
  win::HMODULE Module = win::LoadLibraryW(FileName);
  if (!Module) {
    const std::string Why = win::GetLastLoaderMessage();
    throw EDesignError("Cannot load the design package " + FileName + (Why.empty() ? std::string() : ": " + Why));
  }
  auto Register = reinterpret_cast<void (*)()>(win::GetProcAddress(Module, "Register"));
  // The module is given back before the throw, so a package without Register leaves no trace in
  // the session.
  if (!Register) {
    win::FreeLibrary(Module);
    throw EDesignError("The design package " + FileName + " exports no Register");
  }
  // Set only while Register runs, and cleared on both ways out, so that what is registered
  // meanwhile can later be withdrawn by its module handle.
  hostapi::SetRegisteringModule(Module);
  try {
    Register();
  } catch (...) {
    hostapi::SetRegisteringModule(nullptr);
    hostapi::UnregisterDesignModule(Module);
    win::FreeLibrary(Module);
    throw;
  }
  hostapi::SetRegisteringModule(nullptr);
  // Reached only when Register succeeded, so each entry holds one library reference that
  // UnloadPackages must release.
  FPackages.push_back({FileName, Module});
}

void TDesignSession::UnloadPackages() {
  // The form goes before the modules, since destroying a component needs its class's code still
  // loaded.
  FreeForm();
  // The newest package goes first, so one that builds on an earlier package is unloaded before it.
  // The entry is copied because pop_back destroys it.
  while (!FPackages.empty()) {
    const TPackage P = FPackages.back();
    FPackages.pop_back();
    hostapi::UnregisterDesignModule(P.Module);
    win::FreeLibrary(P.Module);
  }
}

void TDesignSession::FreeForm() {
  FSelection.clear();
  // Others may still hold a reference to the designer after the Reset below. Detaching first makes
  // GetRoot answer null instead of a freed form.
  if (FDesigner) FDesigner->Detach();
  FDesigner.Reset();
  rtl::FreeAndNil(FForm);
}

vcl::TForm* TDesignSession::NewForm(const std::string& Name) {
  FreeForm();
  // Created without an owner, so FreeForm is what frees it.
  FForm = rtl::Create<vcl::TForm>(nullptr);
  FForm->SetName(Name);
  FForm->SetCaption(Name);
  FForm->SetBounds(0, 0, 640, 480);
  FDesigner = rtl::New<TFormDesigner>(FForm);
  FForm->Show();
  return FForm;
}

rtl::TComponent* TDesignSession::Place(const std::string& ClassName, int Left, int Top) {
  // The class is looked up before a form is made, so an unknown name does not leave an empty Form1
  // behind.
  rtl::TClass Class = hostapi::FindPaletteClass(ClassName);
  if (!Class) throw EDesignError("No component class " + ClassName + " on the palette");
  if (!FForm) NewForm("Form1");
  rtl::TObject* Made = nullptr;
  try {
    Made = Class->Create();
  } catch (const rtl::Exception& E) {
    throw EDesignError("Cannot create a " + Class->Name + ": " + E.Message());
  }
  auto* Component = dynamic_cast<rtl::TComponent*>(Made);
  if (!Component) {
    // Nothing owns the object before InsertComponent, so it is deleted here when it turns out to
    // be no component.
    delete Made;
    throw EDesignError(Class->Name + " is no component");
  }
  // The designer's name: the class name without its T, numbered from 1 on.
  const std::string Base = Class->Name.size() > 1 && (Class->Name[0] == 'T' || Class->Name[0] == 't') ? Class->Name.substr(1) : Class->Name;
  std::string Name;
  // The lowest free number is taken, not the highest plus one: with Button1 and Button3 on the
  // form, a new TButton becomes Button2.
  for (int N = 1;; ++N) {
    Name = Base + std::to_string(N);
    if (!FForm->FindComponent(Name)) break;
  }
  // From here on the form owns the component and frees it along with itself.
  FForm->InsertComponent(Component);
  Component->SetName(Name);
  if (auto* Control = dynamic_cast<vcl::TControl*>(Component)) {
    // A control also needs a parent to be shown; a nonvisual component is only owned. The size the
    // control gave itself is kept.
    Control->SetParent(FForm);
    Control->SetBounds(Left, Top, Control->GetWidth(), Control->GetHeight());
  }
  FSelection = {Component};
  FDesigner->Modified();
  return Component;
}

rtl::TComponent* TDesignSession::Component(const std::string& Name) const {
  rtl::TComponent* C = FForm ? FForm->FindComponent(Name) : nullptr;
  if (!C) throw EDesignError("The designed form has no component " + Name);
  return C;
}

namespace {
// The IDE makes a component's editor for each use and frees it afterwards.
using TEditorPtr = std::unique_ptr<hostapi::TComponentEditor, void (*)(hostapi::TComponentEditor*)>;
TEditorPtr EditorFor(rtl::TComponent* Component, hostapi::IDesigner* Designer) {
  // The deleter calls Free instead of delete, and it runs on exceptions too, so a failing verb
  // does not leak its editor.
  return TEditorPtr(hostapi::GetComponentEditor(Component, Designer), [](hostapi::TComponentEditor* E) { E->Free(); });
}
}  // namespace

std::vector<std::string> TDesignSession::Verbs(rtl::TComponent* Component) {
  TEditorPtr Editor = EditorFor(Component, FDesigner.Get());
  std::vector<std::string> Out;
  for (int I = 0; I < Editor->GetVerbCount(); ++I) Out.push_back(Editor->GetVerb(I));
  return Out;
}

void TDesignSession::ExecuteVerb(rtl::TComponent* Component, int Index) {
  TEditorPtr Editor = EditorFor(Component, FDesigner.Get());
  // Checked against the very editor that will run the verb.
  if (Index < 0 || Index >= Editor->GetVerbCount())
    throw EDesignError("The editor of " + Component->GetName() + " has no verb " + std::to_string(Index));
  Editor->ExecuteVerb(Index);
}

std::vector<std::string> TDesignSession::RequiredUnits() { return hostapi::RequiredUnits(FSelection, FDesigner.Get()); }

// The count lives in the designer, so it starts at 0 again with each new form.
int TDesignSession::ModifiedCount() const { return FDesigner ? FDesigner->ModifiedCount() : 0; }

}  // namespace host
