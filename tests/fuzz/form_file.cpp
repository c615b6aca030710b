// The form-file reader over every registered FMX class and the shapes: text to tree to text to tree
// gives the same text again. A small form is painted too, so the shapes draw with what was read.
#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "shapes/Sharvel.Shapes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sharvel::InitializeSharvelShapes();
  rtl::RegisterClass(fmx::TForm::StaticClass());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  rtl::TComponent* Root = nullptr;
  try {
    Root = fmx::TextToComponent(std::string(ovfuzz::Bytes(Data, Size)));
  } catch (const rtl::Exception&) {
    return 0;
  }
  const std::string Text = fmx::ComponentToText(Root);
  if (auto* Form = dynamic_cast<fmx::TForm*>(Root);
      Form && int64_t{Form->GetClientWidth()} * Form->GetClientHeight() <= (1 << 18))
    Form->Screenshot();
  Root->Free();
  rtl::TComponent* Again = fmx::TextToComponent(Text);
  OV_FUZZ_CHECK(fmx::ComponentToText(Again) == Text);
  Again->Free();
  return 0;
}
