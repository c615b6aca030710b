#include "vcl/Controls.h"

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TControl, "Vcl.Controls") {}
OV_DEFINE_CLASS(TWinControl, "Vcl.Controls") {}

}  // namespace vcl
