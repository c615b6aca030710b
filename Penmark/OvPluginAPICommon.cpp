#include "Penmark/OvPluginAPICommon.h"

namespace penmark {

// A generic interface carries one identity for every type argument; any interface serves as one.
static_assert(InterfaceIDsDistinct<IOvAPIEnumerable<rtl::IInterface>, IOvAPIEnumerator<rtl::IInterface>,
                                   IOvAPIReadOnlyList<rtl::IInterface>,
                                   IOvAPIMulticastInterfaceList<rtl::IInterface>, IReleaseReferences>(),
              "two list interfaces share a GUID");

}  // namespace penmark
