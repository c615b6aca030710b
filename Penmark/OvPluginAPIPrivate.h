#pragma once
// The editor library's contract: value types, service interfaces, listener interfaces and the list
// interfaces used inside the library. Plug-ins built separately call these by slot, so operations
// keep their order; every interface keeps its GUID.
//
// Which object answers which interface:
// - the editor notifier answers IOvEditorNotifier, IOvEditorNotifier2 and IOvEditorNotifier3 with one
//   table (each extends the one before), and by query also IOvIDENotifier, IOvPascalParserProvider
//   and IOvTimerProvider; the query for IOvTimerProvider creates the timer provider on the first
//   request and hands out that object's own interface;
// - the painter answers IOvEditorPainter; the options object IOvEditorOptions and IOvEditorOptions2;
//   an editor state IOvEditorState and IOvEditorState2; an editor line IOvEditorLine;
// - a paint context answers IOvEditPaintContext; a timer item IOvTimerItem;
// - the parser answers IOvPascalParser; parse results IOvPasFileParseResults (and, inside the
//   library, IOvPasFileParseResultsInternal);
// - plug-ins implement the listener interfaces and the line-attached item interfaces.
//
// The service objects (notifier, painter, options) belong to the library: their AddRef and Release do
// not count and never free them. The timer provider reached through the notifier is counted, so a
// plug-in that holds it can never be left with a dangling reference.
//
// Interface parameters are not counted (the caller holds its reference for the call); interface
// results are counted references. Lines that cross the boundary are 1-based.
#include <cstdint>
#include <string>

#include "Penmark/OvPasFileSectionParserIntf.h"
#include "Penmark/OvPluginAPICommon.h"
#include "hostapi/HostAPI.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Set.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace rtl {
class TStrings;
}

namespace penmark {

// ------------------------------------------------------------------------------------------------
// Lists inside the library

// A listener list as the object that raises its event sees it.
template <class T>
struct IOvMulticastInterfaceListInternal : IOvAPIMulticastInterfaceList<T> {
  static constexpr rtl::TGUID IID = OV_GUID("{4C3AF8AC-4B06-4A9D-9B95-B6DCFD3ECF05}");
  virtual rtl::IPtr<IOvAPIEnumerator<T>> GetEnumerator() = 0;
  virtual TOvItem<T> GetItem(int32_t Index) = 0;
  virtual int32_t GetCount() = 0;
};

// Orders two items for IOvList<T>::Sort: negative, zero or positive as Left sorts before, with or
// after Right.
template <class T>
struct IComparer : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F8190A1C-D556-419F-9865-F639E324D62F}");
  virtual int32_t Compare(const TOvItem<T>& Left, const TOvItem<T>& Right) = 0;
};

template <class T>
struct IOvList : IOvAPIReadOnlyList<T> {
  static constexpr rtl::TGUID IID = OV_GUID("{E6AD3A62-A013-4EEA-B0B1-0BA399BE0C3C}");
  virtual void Add(const TOvItem<T>& Item) = 0;
  virtual void Remove(const TOvItem<T>& Item) = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Clear() = 0;
  virtual void Insert(int32_t Index, const TOvItem<T>& Item) = 0;
  // Inserts all of List's items, in order, before position Index.
  virtual void Insert(int32_t Index, IOvAPIReadOnlyList<T>* List) = 0;
  virtual void Swap(int32_t IndexA, int32_t IndexB) = 0;
  virtual void Sort(IComparer<T>* Comparer) = 0;
  // The indexed item property: its read accessor is GetItem again (the same operation), then its
  // write accessor.
  TOvItem<T> GetItem(int32_t Index) override = 0;
  virtual void SetItem(int32_t Index, const TOvItem<T>& Item) = 0;
};

// ------------------------------------------------------------------------------------------------
// Value types

// A logical timer of the timer provider; ids count from 1, holders use 0 for none.
using TOvTimerId = int32_t;

enum class TEditorDisplayItem {
  ecFoldedCode,
  ecBackground,
  ecNormalText,
  ecKeyword,
  ecComment,
  ecString,
  ecNumber,
  ecCompilerDefine
};

enum class TOvMouseEvent { meMouseMove, meButtonsUpDown, meClick, meDoubleClick };
using TOvMouseEvents = rtl::TSet<TOvMouseEvent>;

using TOvMouseButtons = rtl::TSet<vcl::TMouseButton>;

// ------------------------------------------------------------------------------------------------
// Editor geometry

// One visible row of an editor. Rectangles are in the editor's client coordinates.
struct IOvEditorLine : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{1443DAFF-2511-4FD1-8F71-0FE58B304384}");
  virtual bool IsFoldedLine() = 0;
  virtual bool IsLogicalLineInFoldedSection(int32_t LogicalLine) = 0;
  virtual int32_t GetEditorLineNum() = 0;
  virtual int32_t GetLogicalLineNum() = 0;
  virtual int32_t GetFoldedLineStart() = 0;
  virtual int32_t GetFoldedLineEnd() = 0;
  virtual rtl::TRect GetWholeRect() = 0;
  virtual rtl::TRect GetGutterRect() = 0;
  virtual rtl::TRect GetGutterLineDataRect() = 0;
  virtual rtl::TRect GetCodeRect() = 0;
  virtual std::string GetText() = 0;
  virtual std::string GetVisibleText() = 0;
  virtual rtl::TRect GetVisibleTextRect() = 0;
};

// The visible lines and geometry of one editor at one moment.
struct IOvEditorState : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{3C3B71C2-15BC-478E-B339-5C89CED60258}");
  virtual rtl::IPtr<IOvEditorLine> GetLineState(int32_t VisibleLine) = 0;
  virtual rtl::IPtr<IOvEditorLine> GetLogicalLineState(int32_t LogicalLine) = 0;
  virtual bool IsLineVisible(int32_t LineNum) = 0;
  virtual bool IsLogicalLineVisible(int32_t LogicalLineNum) = 0;
  virtual int32_t GetLineForFoldedLogicalLine(int32_t InvisibleLogicalLine) = 0;
  virtual int32_t GetTopLine() = 0;
  virtual int32_t GetBottomLine() = 0;
  virtual rtl::TRect GetEditorRect() = 0;
  virtual int32_t GetGutterWidth() = 0;
  virtual int32_t GetCodeLeftEdge() = 0;
  virtual vcl::TWinControl* GetCodeEditor() = 0;
  virtual rtl::IPtr<hostapi::IHSAEditView> GetView() = 0;
  virtual rtl::TRect GetCharacterPosPx(int32_t Column, int32_t Line) = 0;
  virtual bool PointToCharacterPos(const rtl::TPoint& ClientPos, int32_t& Column,
                                   int32_t& LogicalLine) = 0;
  virtual int32_t GetLeftColumn() = 0;
  virtual int32_t GetRightColumn() = 0;
};

struct IOvEditorState2 : IOvEditorState {
  static constexpr rtl::TGUID IID = OV_GUID("{7AA58C0F-4733-4C67-9144-7F5942586F48}");
  virtual int32_t GetLargestVisibleLineChars() = 0;
};

// The editor line being painted.
struct IOvEditPaintContext : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{687C6245-C49F-44D5-A3F9-287FEACA65C4}");
  virtual std::string GetFileName() = 0;
  virtual rtl::IPtr<hostapi::IHSAEditView> GetEditView() = 0;
  virtual vcl::TWinControl* GetEditControl() = 0;
  virtual int32_t GetEditorLineNum() = 0;
  virtual int32_t GetLogicalLineNum() = 0;
  // Only valid while the host paints the line; nil afterwards.
  virtual vcl::TCanvas* GetCanvas() = 0;
  virtual rtl::IPtr<IOvEditorState> GetEditorState() = 0;
  virtual rtl::IPtr<IOvEditorLine> GetLineState() = 0;
};

// ------------------------------------------------------------------------------------------------
// Listener interfaces (implemented by plug-ins; each call is made in its own exception guard)

struct IOvEditorEditViewEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{19B7B88B-094E-4622-B59D-AFC3CC1906A2}");
  // View may be nil (the editor shows no view any more).
  virtual void SetEditView(vcl::TWinControl* Editor, hostapi::IHSAEditView* View) = 0;
  virtual void EditorResized(vcl::TWinControl* Editor) = 0;
};

// Asked for by interface query on each edit-view listener.
struct IOvEditorEditViewEvents2 : IOvEditorEditViewEvents {
  static constexpr rtl::TGUID IID = OV_GUID("{7DED4009-83D7-4604-8142-8C83C393F0E1}");
  virtual void EditorViewActivated(hostapi::IHSNEditWindow* EditWindow,
                                   hostapi::IHSAEditView* EditView) = 0;
};

struct IOvEditorFileEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7024F3C0-D5D4-4D22-9A07-E1F4F90FC24F}");
  virtual void FileOpened(const std::string& Filename) = 0;
  virtual void FileClosed(const std::string& Filename) = 0;
  virtual void FileRenamed(const std::string& OldFilename, const std::string& NewFilename) = 0;
};

// Line differences found while the user edits a file; lines are 1-based.
struct IOvEditorFileDiffEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{B6A3A2AC-B7C1-4942-B222-F33B3B63F0D0}");
  virtual void EditLineBeginDiff(const std::string& Filename) = 0;
  virtual void EditLineEndDiff(const std::string& Filename) = 0;
  virtual void EditLineAdded(const std::string& Filename, int32_t AtLine) = 0;
  virtual void EditLineRemoved(const std::string& Filename, int32_t Line) = 0;
  virtual void EditLineChanged(const std::string& Filename, int32_t Line) = 0;
  virtual void EditLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) = 0;
  virtual void EditLineAfterDiffChanges(const std::string& Filename, int32_t OrigLine,
                                        int32_t NewLine) = 0;
  // A query between file-diff listeners; the library itself never asks it.
  virtual bool MayContainItemInFileAtLine(const std::string& SearchFilename, int32_t Line) = 0;
};

struct IOvFileChangedEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{2857A3F4-1FB0-41DB-98CC-BAEAB628A0D9}");
  virtual void FileContentsChanged(const std::string& Filename, const std::string& OldContents,
                                   const std::string& NewContents) = 0;
};

struct IOvEditorMouseEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{47B9C774-A213-4B06-A191-B7CA2EDBE0AA}");
  virtual TOvMouseEvents GetDesiredMouseEvents() = 0;
  virtual void MouseMove(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                         TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseLeftButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                   TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseLeftButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                 TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseRightButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                    TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseRightButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                  TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseLeftClick(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                              TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseLeftDoubleClick(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                    TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseRightClick(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                               TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseRightDoubleClick(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                     TOvMouseButtons Buttons, vcl::TShiftState Shift, bool& Handled) = 0;
};

struct IOvEditorKeyboardEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{ED9BD87C-6279-4F2E-9403-44C65CC8B5D6}");
  virtual void KeyDown(vcl::TWinControl* Control, uint16_t Key, vcl::TShiftState Shift,
                       bool& Handled) = 0;
  virtual void KeyUp(vcl::TWinControl* Control, uint16_t Key, vcl::TShiftState Shift,
                     bool& Handled) = 0;
};

struct IOvEditorScrollEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{3DEB5BF6-0AAC-4075-B468-3FCE73BA7825}");
  virtual void EditorScrolled(vcl::TWinControl* Editor, bool Vertical) = 0;
};

struct IOvEditorPaintEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{556A7711-C73F-4C1E-A348-FD1A8CDB510C}");
  virtual void BeforePaintLine(IOvEditPaintContext* Context) = 0;
  virtual void AfterPaintLine(IOvEditPaintContext* Context) = 0;
};

struct IOvIDEEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7C3830F0-7D46-4936-AF01-E9B02AC12B80}");
  virtual void IDELoaded() = 0;
};

struct IOvPascalParserFileParsedEvents : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{EEE1CCCB-3DC5-40D0-AD2E-79C0B4B6D7D0}");
  virtual void FileParsed(const std::string& Filename, bool Success,
                          IOvPasFileParseResults* Results) = 0;
};

// ------------------------------------------------------------------------------------------------
// Line-attached items (implemented by plug-ins)

// An item pinned to a line of a file; it follows line insertions and deletions.
struct ILineAttachedItem : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{8066B497-04B4-4DEB-BB3F-80F3DA38BF0E}");
  virtual std::string GetFilename() = 0;
  virtual int32_t GetLine() = 0;  // 1-based logical line
  virtual void SetLine(int32_t Value) = 0;
};

// A plug-in's list of line-attached items, worked on by the library's standard file-diff listener.
struct ILineAttachedItemDiffHandlerHost : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7050E868-B7EF-480A-82A6-23BBF8A89399}");
  virtual int32_t GetItemCount() = 0;
  virtual rtl::IPtr<ILineAttachedItem> GetAttachedItem(int32_t Index) = 0;  // 0 <= Index < count
  // Takes the item out of the list while a diff runs.
  virtual void DetachItem(int32_t Index) = 0;
  // The item's line was deleted: drop the item and repaint where it was.
  virtual void ItemLineRemoved(ILineAttachedItem* Item) = 0;
  // Puts the item back into the list.
  virtual void ReattachItem(ILineAttachedItem* Item) = 0;
  virtual void LineChanged(const std::string& Filename, int32_t Line, bool MayContainItem) = 0;
  virtual void ItemMoved(ILineAttachedItem* Item, const std::string& Filename, int32_t OrigLine,
                         int32_t NewLine) = 0;
  virtual void DiffFinished(const std::string& Filename) = 0;
};

// The file-diff listener list.
struct IOvFileDiffMulticastInterfaceList : IOvMulticastInterfaceListInternal<IOvEditorFileDiffEvents> {
  static constexpr rtl::TGUID IID = OV_GUID("{031574A7-6319-4CF8-85D0-326F4D41BC23}");
  // Subscribes the library's standard listener that moves Host's line-attached items, and returns
  // it; the caller passes it to Remove to unsubscribe.
  virtual rtl::IPtr<IOvEditorFileDiffEvents> AddDefault(ILineAttachedItemDiffHandlerHost* Host) = 0;
};

// ------------------------------------------------------------------------------------------------
// Services

struct IOvEditorNotifier : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{83EC7986-D3C8-41CC-80D3-3744E7A1AE7D}");
  virtual rtl::IPtr<hostapi::IHSAEditView> GetViewForEditor(vcl::TWinControl* Editor) = 0;
  virtual vcl::TWinControl* GetEditorForView(hostapi::IHSAEditView* View) = 0;
  virtual rtl::IPtr<IOvAPIReadOnlyList<hostapi::IHSAEditView>> GetViewsForFilename(
      const std::string& Filename) = 0;
  virtual rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetEditorsForFilename(
      const std::string& Filename) = 0;
  virtual rtl::IPtr<hostapi::IHSAEditView> GetAnyViewForFilename(const std::string& Filename) = 0;
  virtual vcl::TWinControl* GetAnyEditorForFilename(const std::string& Filename) = 0;
  virtual rtl::IPtr<hostapi::IHSAEditView> GetTopmostViewForFilename(const std::string& Filename) = 0;
  virtual vcl::TWinControl* GetTopmostEditorForFilename(const std::string& Filename) = 0;
  virtual std::string GetCodeLine(const std::string& Filename, int32_t LogicalLine) = 0;
  // Assigns the file's text to Strings (the caller's list); whether the library holds the text.
  virtual bool GetFileContents(const std::string& Filename, rtl::TStrings* Strings) = 0;
  virtual void FocusTopEditor() = 0;
  virtual void FocusEditor(const std::string& Filename) = 0;
  virtual bool IsIDEEditor(vcl::TWinControl* Control) = 0;
  virtual rtl::IPtr<IOvEditorState> GetEditorState(vcl::TWinControl* Editor) = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> GetOnEditView() = 0;
  virtual rtl::IPtr<IOvFileDiffMulticastInterfaceList> GetOnFileDiff() = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> GetOnFileOpenClose() = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> GetOnEditorMouse() = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> GetOnEditorKeyboard() = 0;
};

struct IOvEditorNotifier2 : IOvEditorNotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{159419C0-9A27-42F0-9F48-3045BFA5C50D}");
  virtual std::string GetFileContentsStr(const std::string& Filename) = 0;
  virtual std::string GetFilenameForEditor(vcl::TWinControl* Editor) = 0;
  virtual void InvalidateEditorState(vcl::TWinControl* Editor) = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvFileChangedEvents>> GetOnFileContentsChange() = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorScrollEvents>> GetOnEditorScroll() = 0;
};

struct IOvEditorNotifier3 : IOvEditorNotifier2 {
  static constexpr rtl::TGUID IID = OV_GUID("{A36237CE-C1FE-4941-BDBB-D7C75E83AF64}");
  virtual rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetKnownEditors() = 0;
  virtual rtl::IPtr<IOvAPIReadOnlyList<hostapi::IHSAEditView>> GetKnownViews() = 0;
};

struct IOvIDENotifier : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{AC6DB8AF-D171-4666-A5A3-EA00547F329A}");
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>> GetOnIDELoaded() = 0;
};

struct IOvPascalParser : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{BDD30E38-D699-4B4F-B77B-5D442C96454B}");
  virtual void AddFileToParse(const std::string& Filename) = 0;
  virtual rtl::IPtr<IOvPasFileParseResults> GetLastParseResults(const std::string& Filename) = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvPascalParserFileParsedEvents>> GetOnFileParsed() = 0;
};

struct IOvPascalParserProvider : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{1C947E45-F7B4-4629-A9E4-098806395260}");
  // Created on the first call and kept by the notifier.
  virtual rtl::IPtr<IOvPascalParser> GetPascalParser() = 0;
};

// Logical timers multiplexed on one timer. Granularities are in milliseconds.
struct IOvTimerProvider : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7D46FE61-1816-44ED-B416-B3B7CE1E8DF7}");
  // Callback is called with a nil sender.
  virtual TOvTimerId AddTimer(uint32_t Granularity, bool Enabled, rtl::TNotifyEvent Callback) = 0;
  virtual void RemoveTimer(TOvTimerId ID) = 0;
  virtual void EnableTimer(TOvTimerId ID, bool Enabled) = 0;
  virtual bool IsTimerEnabled(TOvTimerId ID) = 0;
  virtual uint32_t GetTimerGranularity(TOvTimerId ID) = 0;
  virtual void ChangeTimerGranularity(TOvTimerId ID, uint32_t Granularity) = 0;
  virtual int32_t GetTimerCount() = 0;
};

// One logical timer inside the timer provider.
struct IOvTimerItem : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{82548825-15A0-4625-9263-06E7282F8C46}");
  virtual void FireIfRequired(uint32_t TickCount) = 0;
  virtual uint32_t GetGranularity() = 0;
  virtual void SetGranularity(uint32_t Value) = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool Value) = 0;
};

// Repaint requests; the editor and file-name variants keep their own slots.
struct IOvEditorPainter : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{44E5022F-02A0-462B-8C75-C01C6EDD93F7}");
  virtual void RepaintEditor(vcl::TWinControl* Editor) = 0;
  virtual void RepaintEditorRect(vcl::TWinControl* Editor, rtl::TRect ARect) = 0;
  virtual void RepaintEditorLogicalLine(vcl::TWinControl* Editor, int32_t Line) = 0;
  virtual void RepaintEditor(const std::string& Filename) = 0;
  virtual void RepaintEditorRect(const std::string& Filename, rtl::TRect ARect) = 0;
  virtual void RepaintEditorLogicalLine(const std::string& Filename, int32_t Line) = 0;
  virtual void RepaintTopEditor() = 0;
  virtual void RepaintTopEditorRect(rtl::TRect ARect) = 0;
  virtual void RepaintTopEditorLogicalLine(int32_t Line) = 0;
  virtual rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorPaintEvents>> GetOnPaintLine() = 0;
};

// The IDE editor's fonts, colours and gutter as the library read them.
struct IOvEditorOptions : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{EAD0A01C-534B-485C-B867-6A18D8F19067}");
  virtual void Reload() = 0;
  virtual vcl::TColor GetColor(TEditorDisplayItem Kind) = 0;
  virtual bool GetGutterVisible() = 0;
  virtual int32_t GetGutterWidth() = 0;
  virtual bool GetRightMarginVisible() = 0;
  virtual int32_t GetRightMarginChars() = 0;
  // Gives the caller's font object the editor font's name, size, colour and style.
  virtual void GetEditorFont(vcl::TFont* Font) = 0;
};

struct IOvEditorOptions2 : IOvEditorOptions {
  static constexpr rtl::TGUID IID = OV_GUID("{ADF08769-23AC-4C2A-9803-87D22B776FCE}");
  virtual vcl::TFontStyles GetFontStyles(TEditorDisplayItem Kind) = 0;
};

// ------------------------------------------------------------------------------------------------
// Callbacks inside the library

// Files opened and closed in the IDE, as the host's file notifications report them.
struct IOvOpenCloseNotifierCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{B72B7FB7-40F4-4EE6-9204-B039968DD6C2}");
  virtual void FileOpened(const std::string& Filename) = 0;
  virtual void FileClosed(const std::string& Filename) = 0;
};

}  // namespace penmark
