#include "rtl/Math.h"

#include "rtl/Exceptions.h"

namespace rtl {

// Kept out of line so the constexpr rounding helpers stay small and the throw stays off their hot path.
void RaiseInvalidFloatOp() { throw EInvalidOperation("Invalid floating point operation"); }

}  // namespace rtl
