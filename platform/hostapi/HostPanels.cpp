/*
 * Tracks the living desktop forms, the form classes registered by name, and the variables that
 * point to forms, and saves and restores window placement in ini sections. A form enters the list
 * in its constructor and leaves it in BeforeDestruction, which also clears the registered
 * variables still pointing to it. FreeDesktopForms relies on that clearing. Dockable forms add a
 * lock count that holds back repaints.
 */
#include "hostapi/HostPanels.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace hostapi {

OV_DEFINE_CLASS(TDesktopForm, "DeskForm") {}
OV_DEFINE_CLASS(TDockableForm, "DockForm") {}

namespace {

struct TDesktopClass {
  rtl::TClass FormClass;
  std::string Name, InstanceName;
};
struct TField {
  std::string Name;
  // The address of a TDesktopForm* variable, not of a form. It is read and written through that
  // type, so the variable must have exactly it and must outlive its registration.
  void* Address;
};
struct TDesktop {
  std::vector<TDesktopClass> Classes;
  std::vector<TField> Fields;
  std::vector<TDesktopForm*> Forms;  // every desktop form alive, in creation order
};

TDesktop& Desktop() {
  static auto* D = new TDesktop;
  return *D;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TDesktopForm

TDesktopForm::TDesktopForm(rtl::TComponent* AOwner) : vcl::TForm(AOwner) { Desktop().Forms.push_back(this); }

void TDesktopForm::BeforeDestruction() {
  // The state is written while the form is whole; a desktop that cannot be written loses only that.
  if (FSaveStateNecessary && !FDeskSection.empty()) {
    try {
      SaveWindowState(IDEIniFile());
    } catch (const std::exception&) {
    }
  }
  std::erase(Desktop().Forms, this);
  // Several variables may hold the same form; each is cleared so that none is left pointing to
  // freed memory.
  for (TField& F : Desktop().Fields)
    if (*static_cast<TDesktopForm**>(F.Address) == this) *static_cast<TDesktopForm**>(F.Address) = nullptr;
  inherited::BeforeDestruction();
}

void TDesktopForm::FormCreate(rtl::TObject*) {
  if (FSaveStateNecessary && !FDeskSection.empty()) LoadWindowState(IDEIniFile());
}

void TDesktopForm::SaveWindowState(TIDEIniFile* Ini) {
  if (!Ini || FDeskSection.empty()) return;
  // Groups the five writes into one save of the file. EndUpdate must run on the failing path too,
  // or the count stays raised and later writes are held back.
  Ini->BeginUpdate();
  try {
    Ini->WriteInteger(FDeskSection, "Left", GetLeft());
    Ini->WriteInteger(FDeskSection, "Top", GetTop());
    Ini->WriteInteger(FDeskSection, "Width", GetWidth());
    Ini->WriteInteger(FDeskSection, "Height", GetHeight());
    Ini->WriteBool(FDeskSection, "Visible", GetVisible());
  } catch (...) {
    Ini->EndUpdate();
    throw;
  }
  Ini->EndUpdate();
}

void TDesktopForm::LoadWindowState(TIDEIniFile* Ini) {
  if (!Ini || FDeskSection.empty() || !Ini->SectionExists(FDeskSection)) return;
  // The current bounds are the defaults, so a section holding only Left=100 moves the form and
  // keeps its top and size.
  SetBounds(Ini->ReadInteger(FDeskSection, "Left", GetLeft()), Ini->ReadInteger(FDeskSection, "Top", GetTop()),
            Ini->ReadInteger(FDeskSection, "Width", GetWidth()), Ini->ReadInteger(FDeskSection, "Height", GetHeight()));
  // A stored or missing false does not hide a form that is already visible.
  if (Ini->ReadBool(FDeskSection, "Visible", false)) Show();
}

// ---------------------------------------------------------------------------------------------------
// TDockableForm

void TDockableForm::ForceShow() { Show(); }

void TDockableForm::UnlockDrawing() {
  if (FLockCount == 0) return;
  // Locks nest: after two locks and several Invalidate calls, the second unlock repaints once. The
  // count is already 0 here, so Invalidate passes through. Surplus unlocks are ignored.
  if (--FLockCount == 0 && FInvalidWhileLocked) {
    FInvalidWhileLocked = false;
    Invalidate();
  }
}

void TDockableForm::Invalidate() {
  if (FLockCount > 0) {
    FInvalidWhileLocked = true;
    return;
  }
  inherited::Invalidate();
}

void FocusWindow(vcl::TWinControl* Control) {
  if (!Control) return;
  if (vcl::TCustomForm* Form = vcl::GetParentForm(Control)) {
    // Shown before CanFocus is asked, since a control on a hidden form cannot take the focus.
    Form->Show();
    if (Control != Form && Control->CanFocus()) Form->FocusControl(Control);
  }
}

// ---------------------------------------------------------------------------------------------------
// Registration

void RegisterDesktopFormClass(rtl::TClass FormClass, const std::string& Name, const std::string& InstanceName) {
  // Names are unique without regard to case; a later registration replaces the earlier one.
  UnregisterDesktopFormClass(Name);
  Desktop().Classes.push_back({FormClass, Name, InstanceName});
}

void UnregisterDesktopFormClass(const std::string& Name) {
  std::erase_if(Desktop().Classes, [&](const TDesktopClass& C) { return rtl::SameText(C.Name, Name); });
}

rtl::TClass FindDesktopFormClass(const std::string& Name) {
  for (const TDesktopClass& C : Desktop().Classes)
    if (rtl::SameText(C.Name, Name)) return C.FormClass;
  return nullptr;
}

void RegisterFieldAddress(const std::string& Name, void* Address) {
  if (!Address) return;
  // One entry per address: registering a variable again only changes its name.
  UnregisterFieldAddress(Address);
  Desktop().Fields.push_back({Name, Address});
}

void UnregisterFieldAddress(void* Address) {
  std::erase_if(Desktop().Fields, [&](const TField& F) { return F.Address == Address; });
}

void SaveDesktop(TIDEIniFile* Ini) {
  if (!Ini) return;
  Ini->BeginUpdate();
  try {
    // Walks a copy, so a form created meanwhile does not disturb the loop. The updates in
    // SaveWindowState nest in this one, and the file is written once at the end.
    for (TDesktopForm* F : std::vector<TDesktopForm*>(Desktop().Forms))
      if (!F->GetDeskSection().empty()) F->SaveWindowState(Ini);
  } catch (...) {
    Ini->EndUpdate();
    throw;
  }
  Ini->EndUpdate();
}

void FreeDesktopForms() {
  // A copy, because destroying a form may unregister variables. If two variables hold one form,
  // freeing it through the first clears the second, so it is not freed twice.
  const std::vector<TField> Fields = Desktop().Fields;
  for (const TField& F : Fields) {
    auto** Slot = static_cast<TDesktopForm**>(F.Address);
    if (TDesktopForm* Form = *Slot) {
      *Slot = nullptr;
      Form->Free();
    }
  }
}

}  // namespace hostapi
