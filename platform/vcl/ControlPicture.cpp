/*
 * Paints a window control with its children into an off-screen bitmap, which can be saved as a
 * PNG, and finds window controls by name among the screen's forms and what they own. The bitmap
 * from PaintToBitmap belongs to the caller; PaintToPNG is such a caller and frees it whether or
 * not saving succeeds.
 */
#include "vcl/ControlPicture.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace vcl {

TBitmap* PaintToBitmap(TWinControl* Control) {
  if (!Control) throw rtl::EInvalidOperation("No control to paint");
  const int W = Control->GetClientWidth(), H = Control->GetClientHeight();
  if (W <= 0 || H <= 0) throw rtl::EInvalidOperation("Control '" + Control->GetName() + "' has no client area");
  auto* Shot = rtl::Create<TBitmap>(W, H);
  try {
    Control->PaintTo(Shot->GetCanvas(), 0, 0);
  } catch (...) {
    Shot->Free();
    throw;
  }
  return Shot;
}

void PaintToPNG(TWinControl* Control, const std::string& FileName) {
  TBitmap* Shot = PaintToBitmap(Control);
  try {
    Shot->SaveToPNG(FileName);
  } catch (...) {
    Shot->Free();
    throw;
  }
  Shot->Free();
}

namespace {
// Searches depth first through ownership, not parentage: each component is tested before the
// components it owns.
TWinControl* FindOwned(rtl::TComponent* Owner, const std::string& Name) {
  for (int I = 0; I < Owner->ComponentCount(); ++I) {
    rtl::TComponent* C = Owner->Components(I);
    if (auto* W = dynamic_cast<TWinControl*>(C); W && rtl::SameText(W->GetName(), Name)) return W;
    if (TWinControl* Deeper = FindOwned(C, Name)) return Deeper;
  }
  return nullptr;
}
}  // namespace

TWinControl* FindNamedWindow(const std::string& Name) {
  if (!Screen || Name.empty()) return nullptr;
  for (int I = 0; I < Screen->CustomFormCount(); ++I)
    if (rtl::SameText(Screen->CustomForms(I)->GetName(), Name)) return Screen->CustomForms(I);
  // A second pass, so that a form's own name wins over an equally named control owned by an
  // earlier form.
  for (int I = 0; I < Screen->CustomFormCount(); ++I)
    if (TWinControl* W = FindOwned(Screen->CustomForms(I), Name)) return W;
  return nullptr;
}

}  // namespace vcl
