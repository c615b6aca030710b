#pragma once
// The host's form designer, as far as design-time packages reach it: it loads design packages (their
// Register runs with the design package's registrations tied to them), holds the form being designed,
// places palette components on it as the user drops them there, runs component editors' verbs, and
// counts the designer's modification notices. The runner's design commands drive it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "win/Modules.h"

namespace vcl {
class TForm;
}

namespace host {

OV_EXCEPTION_CLASS(EDesignError, rtl::Exception);

class TFormDesigner;

class TDesignSession {
public:
  TDesignSession();
  ~TDesignSession();
  TDesignSession(const TDesignSession&) = delete;
  TDesignSession& operator=(const TDesignSession&) = delete;

  // Loads a design package (win::LoadLibraryW) and runs its exported "Register" (void ()). EDesignError
  // for a library that cannot be loaded or exports no Register; a Register that raises unloads the
  // package again, taking back what it registered, and passes the error on.
  void LoadPackage(const std::string& FileName);
  int PackageCount() const { return static_cast<int>(FPackages.size()); }
  // Frees the designed form (its components may be of the packages' classes), then takes back each
  // package's registrations and unloads it, the last loaded first.
  void UnloadPackages();

  // A new, shown form to design, named Name (the previous one is freed); the designed form or nil.
  vcl::TForm* NewForm(const std::string& Name);
  vcl::TForm* GetForm() const { return FForm; }
  // Drops a component of the palette class ClassName on the form (a new form "Form1" when none): owned by
  // the form, named as the designer names it (the class name without its T and the first free number),
  // a control is parented to the form at (Left, Top). It becomes the selection and the form is
  // modified. EDesignError for a class not on the palette or one that cannot be made.
  rtl::TComponent* Place(const std::string& ClassName, int Left = 8, int Top = 8);
  // The form's component of that name (ignoring ASCII case); EDesignError when it has none.
  rtl::TComponent* Component(const std::string& Name) const;
  void Select(const std::vector<rtl::TComponent*>& Components) { FSelection = Components; }
  const std::vector<rtl::TComponent*>& Selection() const { return FSelection; }

  // The verbs of the component's editor, in index order.
  std::vector<std::string> Verbs(rtl::TComponent* Component);
  // Runs verb Index (EDesignError outside 0 .. count - 1); the editor is made for the call and freed.
  void ExecuteVerb(rtl::TComponent* Component, int Index);
  // The units the selection needs (its selection editors).
  std::vector<std::string> RequiredUnits();
  // How many modification notices the designer has had since the form was made.
  int ModifiedCount() const;

private:
  struct TPackage {
    std::string FileName;
    win::HMODULE Module;
  };
  void FreeForm();
  std::vector<TPackage> FPackages;
  vcl::TForm* FForm = nullptr;
  rtl::IPtr<TFormDesigner> FDesigner;
  std::vector<rtl::TComponent*> FSelection;
};

}  // namespace host
