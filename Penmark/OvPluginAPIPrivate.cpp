#include "Penmark/OvPluginAPIPrivate.h"

namespace penmark {

namespace {
using IAny = rtl::IInterface;  // type argument for the generic interfaces
}  // namespace

// Every identity of the contract, and of the host interfaces it meets, is distinct: a shared GUID
// would let an interface query answer the wrong interface.
static_assert(
    InterfaceIDsDistinct<
        // generic lists
        IOvAPIEnumerable<IAny>, IOvAPIEnumerator<IAny>, IOvAPIReadOnlyList<IAny>,
        IOvAPIMulticastInterfaceList<IAny>, IOvMulticastInterfaceListInternal<IAny>,
        IOvFileDiffMulticastInterfaceList, IOvList<IAny>, IComparer<IAny>, IReleaseReferences,
        // services
        IOvEditorNotifier, IOvEditorNotifier2, IOvEditorNotifier3, IOvIDENotifier,
        IOvPascalParserProvider, IOvTimerProvider, IOvTimerItem, IOvEditorPainter, IOvEditPaintContext,
        IOvEditorOptions, IOvEditorOptions2, IOvEditorState, IOvEditorState2, IOvEditorLine,
        IOvPascalParser, IOvPasFileParseResults, IOvPasFileParseResultsInternal,
        // sections
        IOvPasFileSection, IOvPasFileSection2, IOvPasFileSectionMethod, IOvPasFileSectionMethod2,
        IOvPasFileSectionTypeDecl, IOvPasFileSectionPropertyDecl, IOvPasFileSectionField,
        IOvPasFileSectionConstant, IOvPasFileSectionVariable,
        // listeners and line-attached items
        IOvEditorEditViewEvents, IOvEditorEditViewEvents2, IOvEditorFileEvents, IOvEditorFileDiffEvents,
        IOvFileChangedEvents, IOvEditorMouseEvents, IOvEditorKeyboardEvents, IOvEditorScrollEvents,
        IOvEditorPaintEvents, IOvIDEEvents, IOvPascalParserFileParsedEvents, ILineAttachedItem,
        ILineAttachedItemDiffHandlerHost, IOvOpenCloseNotifierCallback,
        // the host
        hostapi::IHSANotifier, hostapi::IHSAIDENotifier, hostapi::IHSAModuleNotifier,
        hostapi::IHSAModuleNotifier2, hostapi::IHSNEditViewNotifier, hostapi::IHSNEditServicesNotifier,
        hostapi::IHSNThemingServicesNotifier, hostapi::IHSAEditReader, hostapi::IHSAEditOptions,
        hostapi::IHSAEditBuffer, hostapi::IHSAEditView, hostapi::IHSNEditWindow, hostapi::IHSAEditor,
        hostapi::IHSASourceEditor, hostapi::IHSAModule, hostapi::IHSAProject, hostapi::IHSAServices,
        hostapi::IHSAEditorServices, hostapi::IHSNServices, hostapi::IHSAModuleServices,
        hostapi::IHSNEnvironmentOptionsServices, hostapi::IHSNThemingServices,
        hostapi::IHSACallStackViewServices, hostapi::IHSAWizard, rtl::IInterface>(),
    "two interfaces share a GUID");

// Plug-ins compare these by ordinal and test these bits.
static_assert(static_cast<int>(TEditorDisplayItem::ecCompilerDefine) == 7);
static_assert(TOvMouseEvents{TOvMouseEvent::meDoubleClick}.Bits() == 8);
static_assert(TOvMouseButtons{vcl::TMouseButton::mbMiddle}.Bits() == 4);

}  // namespace penmark
