/*
 * Compile-time checks only: the build stops when listed interfaces share a GUID or a checked
 * enumerator's ordinal shifts.
 */
#include "Penmark/OvPasFileSectionParserIntf.h"

#include "Penmark/OvPluginAPICommon.h"

namespace penmark {

// Interface queries go by GUID, so a new interface must be added here to be compared.
static_assert(InterfaceIDsDistinct<IOvPasFileSection, IOvPasFileSection2, IOvPasFileSectionMethod,
                                   IOvPasFileSectionMethod2, IOvPasFileSectionTypeDecl,
                                   IOvPasFileSectionPropertyDecl, IOvPasFileSectionField,
                                   IOvPasFileSectionConstant, IOvPasFileSectionVariable,
                                   IOvPasFileParseResults, IOvPasFileParseResultsInternal>(),
              "two section or result interfaces share a GUID");

// Plug-ins compare these by ordinal.
static_assert(static_cast<int>(TOvPasFileSectionKind::fsLineNumber) == 17);
// Counted from iiUnknown = 0, so a value inserted earlier makes this 4 and fails.
static_assert(static_cast<int>(TInterfaceImplementation::iiImplementation) == 3);
static_assert(static_cast<int>(TOvMethodKind::mkFunction) == 4);

}  // namespace penmark
