// Every contract interface is answered by an object that implements it and by no other: the fakes
// below stand for the library's objects and a plug-in, grouped as the library groups its interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvMulticastInterfaceList.h"

namespace penmark {
namespace {

using hostapi::IHSAEditView;
using hostapi::IHSNEditWindow;
using rtl::IPtr;
using rtl::TPoint;
using rtl::TRect;
using std::string;
using vcl::TWinControl;

// Joins the editor notifier, the IDE notifier, the parser provider and the timer provider in one
// object, because the notifier row of the table expects a single object to answer for all of them.
// The test asks only which interfaces are answered, so the overrides keep no state and return
// fixed, empty values.
class TFakeNotifier : public rtl::TInterfacedObject,
                      public IOvEditorNotifier3,
                      public IOvIDENotifier,
                      public IOvPascalParserProvider,
                      public IOvTimerProvider {
  // IOvEditorNotifier and IOvEditorNotifier2 are named although only IOvEditorNotifier3 is listed
  // as a base: a caller may ask with the identifier of an earlier version, and the notifier row
  // expects an answer to all three.
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorNotifier, IOvEditorNotifier2, IOvEditorNotifier3,
                IOvIDENotifier, IOvPascalParserProvider, IOvTimerProvider)
public:
  // Null means "no view" here and "no list" in the list getters below, so the fake creates no
  // further objects that the test would have to account for.
  IPtr<IHSAEditView> GetViewForEditor(TWinControl*) override { return nullptr; }
  TWinControl* GetEditorForView(IHSAEditView*) override { return nullptr; }
  IPtr<IOvAPIReadOnlyList<IHSAEditView>> GetViewsForFilename(const string&) override { return nullptr; }
  IPtr<IOvAPIReadOnlyList<TWinControl>> GetEditorsForFilename(const string&) override { return nullptr; }
  IPtr<IHSAEditView> GetAnyViewForFilename(const string&) override { return nullptr; }
  TWinControl* GetAnyEditorForFilename(const string&) override { return nullptr; }
  IPtr<IHSAEditView> GetTopmostViewForFilename(const string&) override { return nullptr; }
  TWinControl* GetTopmostEditorForFilename(const string&) override { return nullptr; }
  string GetCodeLine(const string&, int32_t) override { return {}; }
  // Reports failure and leaves the caller's string list as it was.
  bool GetFileContents(const string&, rtl::TStrings*) override { return false; }
  void FocusTopEditor() override {}
  void FocusEditor(const string&) override {}
  bool IsIDEEditor(TWinControl*) override { return false; }
  IPtr<IOvEditorState> GetEditorState(TWinControl*) override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> GetOnEditView() override { return nullptr; }
  IPtr<IOvFileDiffMulticastInterfaceList> GetOnFileDiff() override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> GetOnFileOpenClose() override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> GetOnEditorMouse() override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> GetOnEditorKeyboard() override { return nullptr; }
  string GetFileContentsStr(const string&) override { return {}; }
  string GetFilenameForEditor(TWinControl*) override { return {}; }
  void InvalidateEditorState(TWinControl*) override {}
  IPtr<IOvAPIMulticastInterfaceList<IOvFileChangedEvents>> GetOnFileContentsChange() override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorScrollEvents>> GetOnEditorScroll() override { return nullptr; }
  IPtr<IOvAPIReadOnlyList<TWinControl>> GetKnownEditors() override { return nullptr; }
  IPtr<IOvAPIReadOnlyList<IHSAEditView>> GetKnownViews() override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>> GetOnIDELoaded() override { return nullptr; }
  IPtr<IOvPascalParser> GetPascalParser() override { return nullptr; }
  // Gives the same ID on each call and records nothing: after two calls GetTimerCount is still 0
  // and IsTimerEnabled(1) is still false.
  TOvTimerId AddTimer(uint32_t, bool, rtl::TNotifyEvent) override { return 1; }
  void RemoveTimer(TOvTimerId) override {}
  void EnableTimer(TOvTimerId, bool) override {}
  bool IsTimerEnabled(TOvTimerId) override { return false; }
  uint32_t GetTimerGranularity(TOvTimerId) override { return 0; }
  void ChangeTimerGranularity(TOvTimerId, uint32_t) override {}
  int32_t GetTimerCount() override { return 0; }
};

// With one interface and one identifier in the table, this object mostly exercises the refusing
// side: it must answer IOvEditorPainter and turn down the other 55 entries of the combined list.
class TFakePainter : public rtl::TInterfacedObject, public IOvEditorPainter {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPainter)
public:
  // The repaint methods exist once by control and once by file name. An override matches one
  // parameter list only, so both forms are written out.
  void RepaintEditor(TWinControl*) override {}
  void RepaintEditorRect(TWinControl*, TRect) override {}
  void RepaintEditorLogicalLine(TWinControl*, int32_t) override {}
  void RepaintEditor(const string&) override {}
  void RepaintEditorRect(const string&, TRect) override {}
  void RepaintEditorLogicalLine(const string&, int32_t) override {}
  void RepaintTopEditor() override {}
  void RepaintTopEditorRect(TRect) override {}
  void RepaintTopEditorLogicalLine(int32_t) override {}
  IPtr<IOvAPIMulticastInterfaceList<IOvEditorPaintEvents>> GetOnPaintLine() override { return nullptr; }
};

// Derives from IOvEditorOptions2 alone but has to answer for both versions, so a plug-in that
// knows only IOvEditorOptions still gets the object.
class TFakeOptions : public rtl::TInterfacedObject, public IOvEditorOptions2 {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorOptions, IOvEditorOptions2)
public:
  void Reload() override {}
  vcl::TColor GetColor(TEditorDisplayItem) override { return vcl::clBlack; }
  // The fixed values need not agree with one another: the gutter is visible and has a width of 0,
  // which is enough as the test reads neither.
  bool GetGutterVisible() override { return true; }
  int32_t GetGutterWidth() override { return 0; }
  bool GetRightMarginVisible() override { return true; }
  int32_t GetRightMarginChars() override { return 0; }
  void GetEditorFont(vcl::TFont*) override {}
  vcl::TFontStyles GetFontStyles(TEditorDisplayItem) override { return {}; }
};

// Follows the same pattern of versions as the options: one base, IOvEditorState2, and two
// identifiers to answer. It must refuse IOvEditorLine, which belongs to a separate object although
// this interface hands lines out.
class TFakeState : public rtl::TInterfacedObject, public IOvEditorState2 {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorState, IOvEditorState2)
public:
  IPtr<IOvEditorLine> GetLineState(int32_t) override { return nullptr; }
  IPtr<IOvEditorLine> GetLogicalLineState(int32_t) override { return nullptr; }
  bool IsLineVisible(int32_t) override { return false; }
  bool IsLogicalLineVisible(int32_t) override { return false; }
  // Uses -1 for "no such line", as 0 is already what the top and bottom line getters return.
  int32_t GetLineForFoldedLogicalLine(int32_t) override { return -1; }
  int32_t GetTopLine() override { return 0; }
  int32_t GetBottomLine() override { return 0; }
  TRect GetEditorRect() override { return {}; }
  int32_t GetGutterWidth() override { return 0; }
  int32_t GetCodeLeftEdge() override { return 0; }
  TWinControl* GetCodeEditor() override { return nullptr; }
  IPtr<IHSAEditView> GetView() override { return nullptr; }
  TRect GetCharacterPosPx(int32_t, int32_t) override { return {}; }
  // Returns false without writing the two reference parameters, so they keep whatever the caller
  // put there.
  bool PointToCharacterPos(const TPoint&, int32_t&, int32_t&) override { return false; }
  int32_t GetLeftColumn() override { return 0; }
  int32_t GetRightColumn() override { return 0; }
  int32_t GetLargestVisibleLineChars() override { return 0; }
};

// Describes one line and answers one identifier. The state fake does not return it, its line
// getters give null, so the table creates this object by itself.
class TFakeLine : public rtl::TInterfacedObject, public IOvEditorLine {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorLine)
public:
  bool IsFoldedLine() override { return false; }
  bool IsLogicalLineInFoldedSection(int32_t) override { return false; }
  int32_t GetEditorLineNum() override { return -1; }
  int32_t GetLogicalLineNum() override { return -1; }
  int32_t GetFoldedLineStart() override { return -1; }
  int32_t GetFoldedLineEnd() override { return -1; }
  TRect GetWholeRect() override { return {}; }
  TRect GetGutterRect() override { return {}; }
  TRect GetGutterLineDataRect() override { return {}; }
  TRect GetCodeRect() override { return {}; }
  string GetText() override { return {}; }
  string GetVisibleText() override { return {}; }
  TRect GetVisibleTextRect() override { return {}; }
};

// Must answer only for the context, although its interface leads on to a view, a state and a line.
// Handing out another object through a getter is not the same as answering for its interface, and
// the table checks that the two stay apart.
class TFakePaintContext : public rtl::TInterfacedObject, public IOvEditPaintContext {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditPaintContext)
public:
  string GetFileName() override { return {}; }
  IPtr<IHSAEditView> GetEditView() override { return nullptr; }
  TWinControl* GetEditControl() override { return nullptr; }
  int32_t GetEditorLineNum() override { return -1; }
  int32_t GetLogicalLineNum() override { return 0; }
  vcl::TCanvas* GetCanvas() override { return nullptr; }
  IPtr<IOvEditorState> GetEditorState() override { return nullptr; }
  IPtr<IOvEditorLine> GetLineState() override { return nullptr; }
};

// A single timer, as opposed to the provider that manages timers: this object must refuse
// IOvTimerProvider, and the notifier fake, which is such a provider, must refuse IOvTimerItem.
class TFakeTimerItem : public rtl::TInterfacedObject, public IOvTimerItem {
  OV_INTERFACES(rtl::TInterfacedObject, IOvTimerItem)
public:
  void FireIfRequired(uint32_t) override {}
  uint32_t GetGranularity() override { return 0; }
  void SetGranularity(uint32_t) override {}
  bool GetEnabled() override { return false; }
  void SetEnabled(bool) override {}
};

// The parser itself, where the notifier fake is only its provider. Each must refuse the other's
// identifier, so a query cannot skip the GetPascalParser step.
class TFakeParser : public rtl::TInterfacedObject, public IOvPascalParser {
  OV_INTERFACES(rtl::TInterfacedObject, IOvPascalParser)
public:
  void AddFileToParse(const string&) override {}
  IPtr<IOvPasFileParseResults> GetLastParseResults(const string&) override { return nullptr; }
  IPtr<IOvAPIMulticastInterfaceList<IOvPascalParserFileParsedEvents>> GetOnFileParsed() override {
    return nullptr;
  }
};

// Derives from the internal results interface and answers for the public one too, so the same
// object can be passed on under either.
class TFakeResults : public rtl::TInterfacedObject, public IOvPasFileParseResultsInternal {
  OV_INTERFACES(rtl::TInterfacedObject, IOvPasFileParseResults, IOvPasFileParseResultsInternal)
public:
  IPtr<IOvPasFileParseResults> Filter(const TOvPasFileParseResultsFilter&) override { return nullptr; }
  string GetFilename() override { return {}; }
  IPtr<IOvPasFileSection> GetSectionAtOrAboveLine(int32_t) override { return nullptr; }
  int32_t GetCount() override { return 0; }
  IPtr<IOvPasFileSection> GetItem(int32_t) override { return nullptr; }
  // The section is dropped and no reference is taken, so GetCount stays 0 and GetItem has nothing
  // to give after an add or an insert.
  void AddSection(IOvPasFileSection*) override {}
  void InsertSection(int32_t, IOvPasFileSection*) override {}
};

// One object standing for every kind of section. IOvPasFileSection is reached along several paths
// here, so a base with a single path answers it.
class TFakeSectionBase : public rtl::TInterfacedObject, public IOvPasFileSection2 {
  // These two identifiers are listed here and not again in the derived class. With a single
  // IOvPasFileSection below this class, the conversion to it is unambiguous.
  OV_INTERFACES(rtl::TInterfacedObject, IOvPasFileSection, IOvPasFileSection2)
};

// Takes on all the section kinds at once, which the fake can do because the table checks
// identifiers and not whether a section makes sense as both a method and a field. Each further
// base adds its own identifier to the nine that the section row expects.
class TFakeSection : public TFakeSectionBase,
                     public IOvPasFileSectionMethod2,
                     public IOvPasFileSectionTypeDecl,
                     public IOvPasFileSectionPropertyDecl,
                     public IOvPasFileSectionField,
                     public IOvPasFileSectionConstant,
                     public IOvPasFileSectionVariable {
  // Names TFakeSectionBase as the parent instead of rtl::TInterfacedObject, so that the two
  // identifiers listed there still count: seven here and two from the base make the nine of the
  // section row.
  OV_INTERFACES(TFakeSectionBase, IOvPasFileSectionMethod, IOvPasFileSectionMethod2, IOvPasFileSectionTypeDecl, IOvPasFileSectionPropertyDecl,
                IOvPasFileSectionField, IOvPasFileSectionConstant, IOvPasFileSectionVariable)
public:
  // One override replaces the virtual function in every base that declares the same signature, so
  // the repeated IOvPasFileSection bases all share this body.
  int32_t GetLineNumber() override { return -1; }
  TInterfaceImplementation GetLocation() override { return TInterfaceImplementation::iiUnknown; }
  TOvPasFileSectionKind GetKind() override { return TOvPasFileSectionKind::fsNone; }
  bool Valid() override { return false; }
  IPtr<IOvPasFileSection> GetParent() override { return nullptr; }
  TOvMethodKind GetMethodKind() override { return TOvMethodKind::mkUnknown; }
  string GetNameOfMethod() override { return {}; }
  string GetTypeName() override { return {}; }
  string GetResultType() override { return {}; }
  bool GetIsClassMethod() override { return false; }
  string GetTypeKind() override { return {}; }
  string GetPropertyName() override { return {}; }
  string GetOwnerTypeName() override { return {}; }
  IPtr<IOvPasFileSection> GetSetter() override { return nullptr; }
  IPtr<IOvPasFileSection> GetGetter() override { return nullptr; }
  string GetFieldName() override { return {}; }
  string GetFieldType() override { return {}; }
  string GetOwnerType() override { return {}; }
  string GetConstantName() override { return {}; }
  string GetConstantType() override { return {}; }
  string GetConstantValue() override { return {}; }
  bool GetIsTypedConstant() override { return false; }
  string GetVariableName() override { return {}; }
  string GetVariableType() override { return {}; }
};

// A plug-in object listening to everything, with line-attached items; also stands for the hub's
// internal callbacks.
class TFakePlugin : public rtl::TInterfacedObject,
                    public IOvEditorEditViewEvents2,
                    public IOvEditorFileEvents,
                    public IOvEditorFileDiffEvents,
                    public IOvFileChangedEvents,
                    public IOvEditorMouseEvents,
                    public IOvEditorKeyboardEvents,
                    public IOvEditorScrollEvents,
                    public IOvEditorPaintEvents,
                    public IOvIDEEvents,
                    public IOvPascalParserFileParsedEvents,
                    public ILineAttachedItem,
                    public ILineAttachedItemDiffHandlerHost,
                    public IReleaseReferences,
                    public IOvOpenCloseNotifierCallback,
                    public IMulticastInterfaceListCallback<IOvIDEEvents> {
  // Sixteen identifiers for fifteen interface bases: IOvEditorEditViewEvents2 accounts for two,
  // its own and that of IOvEditorEditViewEvents. The callback is listed for IOvIDEEvents, while
  // the table asks with another type argument and still expects an answer.
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorEditViewEvents, IOvEditorEditViewEvents2,
                IOvEditorFileEvents, IOvEditorFileDiffEvents, IOvFileChangedEvents, IOvEditorMouseEvents,
                IOvEditorKeyboardEvents, IOvEditorScrollEvents, IOvEditorPaintEvents, IOvIDEEvents,
                IOvPascalParserFileParsedEvents, ILineAttachedItem, ILineAttachedItemDiffHandlerHost,
                IReleaseReferences, IOvOpenCloseNotifierCallback,
                IMulticastInterfaceListCallback<IOvIDEEvents>)
public:
  void SetEditView(TWinControl*, IHSAEditView*) override {}
  void EditorResized(TWinControl*) override {}
  void EditorViewActivated(IHSNEditWindow*, IHSAEditView*) override {}
  void FileOpened(const string&) override {}
  void FileClosed(const string&) override {}
  void FileRenamed(const string&, const string&) override {}
  void EditLineBeginDiff(const string&) override {}
  void EditLineEndDiff(const string&) override {}
  void EditLineAdded(const string&, int32_t) override {}
  void EditLineRemoved(const string&, int32_t) override {}
  void EditLineChanged(const string&, int32_t) override {}
  void EditLineMoved(const string&, int32_t, int32_t) override {}
  void EditLineAfterDiffChanges(const string&, int32_t, int32_t) override {}
  // Claims no items in any file, in line with GetItemCount, which returns 0, and GetAttachedItem,
  // which returns null.
  bool MayContainItemInFileAtLine(const string&, int32_t) override { return false; }
  void FileContentsChanged(const string&, const string&, const string&) override {}
  // The empty set asks for no mouse events at all, matching the empty mouse handlers below.
  TOvMouseEvents GetDesiredMouseEvents() override { return {}; }
  // The last parameter is a reference through which a handler can report back; the mouse and key
  // handlers here leave it unchanged.
  void MouseMove(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseLeftButtonDown(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseLeftButtonUp(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseRightButtonDown(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseRightButtonUp(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseLeftClick(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseLeftDoubleClick(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseRightClick(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void MouseRightDoubleClick(TWinControl*, const TPoint&, TOvMouseButtons, vcl::TShiftState, bool&) override {}
  void KeyDown(TWinControl*, uint16_t, vcl::TShiftState, bool&) override {}
  void KeyUp(TWinControl*, uint16_t, vcl::TShiftState, bool&) override {}
  void EditorScrolled(TWinControl*, bool) override {}
  void BeforePaintLine(IOvEditPaintContext*) override {}
  void AfterPaintLine(IOvEditPaintContext*) override {}
  void IDELoaded() override {}
  void FileParsed(const string&, bool, IOvPasFileParseResults*) override {}
  string GetFilename() override { return {}; }
  // A fixed line: SetLine ignores its argument, so this stays 1 after a call such as SetLine(20).
  int32_t GetLine() override { return 1; }
  void SetLine(int32_t) override {}
  int32_t GetItemCount() override { return 0; }
  IPtr<ILineAttachedItem> GetAttachedItem(int32_t) override { return nullptr; }
  void DetachItem(int32_t) override {}
  void ItemLineRemoved(ILineAttachedItem*) override {}
  void ReattachItem(ILineAttachedItem*) override {}
  void LineChanged(const string&, int32_t, bool) override {}
  void ItemMoved(ILineAttachedItem*, const string&, int32_t, int32_t) override {}
  void DiffFinished(const string&) override {}
  void ReleaseReferences() override {}
  // The list is passed as a plain pointer and the item as a reference to the caller's smart
  // pointer; the empty body keeps neither.
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvIDEEvents>*, const IPtr<IOvIDEEvents>&) override {}
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvIDEEvents>*, const IPtr<IOvIDEEvents>&) override {}
};

// Turns a typed fake into the plain interface pointer that the table stores. It accepts only
// classes derived from rtl::TInterfacedObject; the enumerator and the comparer are known only by
// their interfaces, so their rows build the pointer directly.
template <class T>
IPtr<rtl::IInterface> Unknown(const IPtr<T>& P) {
  // The route through TInterfacedObject picks one path to IInterface. A fake with several
  // interface bases contains IInterface more than once, and a direct conversion would be ambiguous
  // and not compile.
  return IPtr<rtl::IInterface>(static_cast<rtl::TInterfacedObject*>(P.Get()));
}

// Generic interfaces answer one GUID whatever T; any T asks for it.
using IAny = rtl::IInterface;

// One row of the table: an object and the complete set of identifiers it may answer. The set is
// read in both directions, so an identifier left out of it is a claim that the object refuses it.
struct TAnswering {
  // Shown in the failure message only; it tells the rows apart when a check fails.
  const char* Name;
  // Holds the object for the whole test, since the temporary from rtl::New is gone once the table
  // has been built.
  IPtr<rtl::IInterface> Object;
  std::vector<rtl::TGUID> Answers;
};

// Builds the table, joins the answers of all rows into one list, then asks each object for each
// identifier in that list. With 16 rows and 56 entries this makes 896 queries. An interface that
// the table does not mention is never asked for, so a new one needs both a fake and an entry here
// to be covered.
TEST(Contract, EveryInterfaceIsAnsweredByItsObjectAndByNoOther) {
  // The five identifiers that a listener list answers, from plain enumeration up to the internal
  // multicast interface. Two rows share them: the ordinary listener list and the file-diff one,
  // which is expected to answer this family and nothing else in the table.
  const std::vector<rtl::TGUID> ListFamily = {IOvAPIEnumerable<IAny>::IID, IOvAPIReadOnlyList<IAny>::IID,
                                              IOvList<IAny>::IID, IOvAPIMulticastInterfaceList<IAny>::IID,
                                              IOvMulticastInterfaceListInternal<IAny>::IID};
  // Kept in a variable because two rows need it: the list is checked as an object of its own, and
  // its GetEnumerator supplies the object of the enumerator row.
  auto Listeners = rtl::New<TMulticastInterfaceList<IOvIDEEvents>>();
  // Fakes fill the rows from the notifier to the plug-in; the rows after them use the library's
  // own lists, enumerator and comparer. The control list is read-only and so has two of the five
  // list identifiers: it must refuse IOvList and both multicast interfaces. The enumerator must
  // not answer as the list it came from, nor the list as an enumerator.
  const std::vector<TAnswering> Objects = {
      {"notifier", Unknown(rtl::New<TFakeNotifier>()),
       {IOvEditorNotifier::IID, IOvEditorNotifier2::IID, IOvEditorNotifier3::IID, IOvIDENotifier::IID,
        IOvPascalParserProvider::IID, IOvTimerProvider::IID}},
      {"painter", Unknown(rtl::New<TFakePainter>()), {IOvEditorPainter::IID}},
      {"options", Unknown(rtl::New<TFakeOptions>()), {IOvEditorOptions::IID, IOvEditorOptions2::IID}},
      {"state", Unknown(rtl::New<TFakeState>()), {IOvEditorState::IID, IOvEditorState2::IID}},
      {"line", Unknown(rtl::New<TFakeLine>()), {IOvEditorLine::IID}},
      {"paint context", Unknown(rtl::New<TFakePaintContext>()), {IOvEditPaintContext::IID}},
      {"timer item", Unknown(rtl::New<TFakeTimerItem>()), {IOvTimerItem::IID}},
      {"parser", Unknown(rtl::New<TFakeParser>()), {IOvPascalParser::IID}},
      {"results", Unknown(rtl::New<TFakeResults>()),
       {IOvPasFileParseResults::IID, IOvPasFileParseResultsInternal::IID}},
      {"section", Unknown(rtl::New<TFakeSection>()),
       {IOvPasFileSection::IID, IOvPasFileSection2::IID, IOvPasFileSectionMethod::IID,
        IOvPasFileSectionMethod2::IID, IOvPasFileSectionTypeDecl::IID, IOvPasFileSectionPropertyDecl::IID,
        IOvPasFileSectionField::IID, IOvPasFileSectionConstant::IID, IOvPasFileSectionVariable::IID}},
      {"plug-in", Unknown(rtl::New<TFakePlugin>()),
       {IOvEditorEditViewEvents::IID, IOvEditorEditViewEvents2::IID, IOvEditorFileEvents::IID,
        IOvEditorFileDiffEvents::IID, IOvFileChangedEvents::IID, IOvEditorMouseEvents::IID,
        IOvEditorKeyboardEvents::IID, IOvEditorScrollEvents::IID, IOvEditorPaintEvents::IID,
        IOvIDEEvents::IID, IOvPascalParserFileParsedEvents::IID, ILineAttachedItem::IID,
        ILineAttachedItemDiffHandlerHost::IID, IReleaseReferences::IID, IOvOpenCloseNotifierCallback::IID,
        IMulticastInterfaceListCallback<IAny>::IID}},
      {"listener list", Unknown(Listeners), ListFamily},
      {"file-diff listener list", Unknown(rtl::New<TOvFileDiffMulticastInterfaceList>()), ListFamily},
      {"control list", Unknown(rtl::New<TOvReadOnlyList<TWinControl>>()),
       {IOvAPIEnumerable<IAny>::IID, IOvAPIReadOnlyList<IAny>::IID}},
      {"enumerator", IPtr<rtl::IInterface>(Listeners->GetEnumerator().Get()), {IOvAPIEnumerator<IAny>::IID}},
      {"comparer", IPtr<rtl::IInterface>(MakeComparer<IOvIDEEvents>([](auto&, auto&) { return 0; }).Get()),
       {IComparer<IAny>::IID}},
  };
  // The union of all the rows' answers. Each object is measured against it, which is how an answer
  // that belongs to another row comes to light.
  std::vector<rtl::TGUID> All;
  // Duplicates are kept: the list family comes in twice and two of its members a third time, so 7
  // of the 56 entries are repeats. They only repeat a query with the same expected result.
  for (auto& O : Objects) All.insert(All.end(), O.Answers.begin(), O.Answers.end());
  for (auto& O : Objects) {
    for (auto& IID : All) {
      // Looks the identifier up in this row's own answers. For the painter this is true for one
      // entry and false for 55; for the plug-in it is true for 16 and false for 40.
      const bool Expected = std::find(O.Answers.begin(), O.Answers.end(), IID) != O.Answers.end();
      // Starts as null for each query, so no pointer from the previous identifier is carried over.
      void* Out = nullptr;
      // Only S_OK counts as an answer; any other result is taken as a refusal.
      const bool Answered = O.Object->QueryInterface(IID, &Out) == rtl::S_OK;
      // Compares both directions at once: a missing answer and an unexpected one fail alike.
      // EXPECT lets the loops go on after a failure, so one run reports every mismatch with its
      // object and identifier.
      EXPECT_EQ(Answered, Expected) << O.Name << " asked for " << IID.ToString();
      // A successful QueryInterface hands over a counted reference, which has to be given back or
      // the object would outlive the table. After a refusal there is nothing to release. The cast
      // relies on each interface starting with IInterface, as in COM, because Out has no type of
      // its own.
      if (Answered) static_cast<rtl::IInterface*>(Out)->Release();
    }
  }
}

}  // namespace
}  // namespace penmark
