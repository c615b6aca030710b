// Registers the shapes, streams a rectangle out as form text and back, and reports what it found.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "fmx/FormFile.h"
#include "fmx/Types.h"
#include "shapes/Sharvel.Shapes.h"

// Exits with 0 after the full round trip, or with 1 and a message on stderr when a std::exception
// stops it.
int main() {
  try {
    sharvel::InitializeSharvelShapes();
    int Shapes = 0;
    // A shape class with no Factory is left out of the count.
    for (rtl::TClass C : fmx::RegisteredFmxClasses())
      if (C->InheritsFrom(fmx::TShape::StaticClass()) && C->Factory) ++Shapes;
    auto* Shape = rtl::Create<sharvel::TSharvelRectangle>();
    Shape->SetName("Box");
    Shape->SetWidth(40);
    Shape->SetHeight(20);
    // The text is a separate string, so the original can be freed before the copy is built.
    const std::string Text = fmx::ComponentToText(Shape);
    Shape->Free();
    auto* Back = dynamic_cast<sharvel::TSharvelRectangle*>(fmx::TextToComponent(Text));
    // The cast also gives null for a component of another class; the throw then leads to exit code
    // 1.
    if (!Back) throw std::runtime_error("the rectangle did not read back");
    std::printf("Orvane %s: %d shape classes, a rectangle of %g x %g read back\n", ORVANE_VERSION, Shapes,
                Back->Width(), Back->Height());
    Back->Free();
    sharvel::FinalizeSharvelShapes();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "consumer: %s\n", E.what());
    return 1;
  }
  return 0;
}
