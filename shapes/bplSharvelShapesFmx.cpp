// The package's load and unload routine: registers the shape classes when the package is loaded.
// It is built into the package only; programs that link the shapes library directly initialize the
// unit themselves.
#include "shapes/Sharvel.Shapes.h"

namespace {
__attribute__((constructor)) void LoadSharvelShapesPackage() { sharvel::InitializeSharvelShapes(); }
__attribute__((destructor)) void UnloadSharvelShapesPackage() { sharvel::FinalizeSharvelShapes(); }
}  // namespace
