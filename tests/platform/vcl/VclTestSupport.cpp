/*
 * Defines the classes that the probes' OV_CLASS lines declare.
 */
#include "VclTestSupport.h"

#include "rtl/ClassBuilder.h"

namespace vcltest {

OV_DEFINE_CLASS(TProbe, "VclTests") {}
OV_DEFINE_CLASS(TGraphicProbe, "VclTests") {}

}  // namespace vcltest
