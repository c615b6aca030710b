#pragma once
// The host's editor objects: option sets, edit buffers and their readers, edit views, the edit window,
// source editors and modules.
//
// A module is one file opened from disk. It has one source editor, which shows the file's buffer in
// one edit view of the edit window (more views may be added). Texts are UTF-8 bytes as read from the
// file (a UTF-8 byte-order mark is dropped and written back on save). Lines and rows are numbered
// from 1; a column is the 1-based character (code point) position in a line. A text with n line
// breaks has n + 1 lines, the last possibly empty.
//
// Host objects are reference counted and may outlive their module in a plug-in's hands: once the
// host closed a module, its objects are detached and answer nothing (a view has no buffer, a
// module no files) and take no registrations.
//
// Folding is a view's: a folded section keeps its first line on screen and hides (elides) the lines
// after it. A view's top row is the line shown at the top of the code editor; the rows below it show
// the following lines that are not hidden, so with folds a row number (top row + rows down) and the
// line it shows differ.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/NotifierList.h"
#include "hostapi/HostAPI.h"
#include "hostapi/HostEditActions.h"
#include "hostapi/HostKernel.h"
#include "rtl/Geometry.h"
#include "rtl/InterfacedObject.h"
#include "vcl/Graphics.h"

namespace host {

class THost;
class TEditControl;
class TEditWindow;
class TModule;
class TSourceEditor;

// The character cell of the host's code editor, in pixels, and the width of its gutter. These are
// fixed: the editor's font does not change them.
inline constexpr int32_t EditorCellWidth = 8;
inline constexpr int32_t EditorCellHeight = 16;
inline constexpr int32_t EditorGutterWidth = 40;
// The colours the code editor paints with under an IDE theme: "Dark" (any letter case) has its own,
// every other theme the light ones of the system scheme.
struct TEditorColors {
  vcl::TColor Background, Text, Gutter, LineNumbers;
};
TEditorColors EditorColorsFor(const std::string& Theme);

// The rows and columns a new edit view shows.
inline constexpr int32_t DefaultViewRows = 40;
inline constexpr int32_t DefaultViewColumns = 120;

// One set of editor options; the host keeps one per kind of file.
class TEditOptions : public rtl::TInterfacedObject, public hostapi::IHSAEditOptions {
  OV_CLASS(TEditOptions, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditOptions)
public:
  // Extensions: the file extensions the set applies to, lower case with the dot (".pas;.dpr"); empty
  // for the set that applies to every other file.
  TEditOptions(std::string AIDString, std::string AExtensions, std::string AFontName, int32_t AFontSize);

  std::string GetFontName() override { return FFontName; }
  int32_t GetFontSize() override { return FFontSize; }

  const std::string& GetIDString() const { return FIDString; }
  const std::string& GetExtensions() const { return FExtensions; }
  void SetFontName(const std::string& Value) { FFontName = Value; }
  void SetFontSize(int32_t Value) { FFontSize = Value; }
  bool AppliesTo(const std::string& FileName) const;

private:
  std::string FIDString;
  std::string FExtensions;
  std::string FFontName;
  int32_t FFontSize;
};

// The text of one file open in the editor.
class TEditBuffer : public rtl::TInterfacedObject, public hostapi::IHSAEditBuffer {
  OV_CLASS(TEditBuffer, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditBuffer)
public:
  TEditBuffer(std::string AFileName, std::string AText, rtl::IPtr<hostapi::IHSAEditOptions> AOptions);

  std::string GetFileName() override { return FFileName; }
  rtl::IPtr<hostapi::IHSAEditOptions> GetEditOptions() override { return FOptions; }
  // A reader of the buffer's current text.
  rtl::IPtr<hostapi::IHSAEditReader> CreateReader() override;
  int32_t GetLinesInBuffer() override { return GetLineCount(); }

  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& GetText() const { return FText; }
  void SetText(std::string Value);
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // The line break of the file ("\r\n" when its first break was one), used for typed line breaks.
  const std::string& GetLineBreak() const { return FLineBreak; }
  bool GetHadByteOrderMark() const { return FHadBOM; }
  void SetHadByteOrderMark(bool Value) { FHadBOM = Value; }

  int32_t GetLineCount() const;
  // Line Line without its line break; "" outside the text.
  std::string GetLine(int32_t Line) const;
  // The byte offset of a position; a column past the end of its line, or a line past the last, gives
  // the end of that line (of the text).
  size_t OffsetOf(const hostapi::THSAEditPos& Pos) const;
  hostapi::THSAEditPos PosOf(size_t Offset) const;
  void Insert(size_t Offset, std::string_view Text);
  void Erase(size_t Offset, size_t Count);

private:
  void IndexLines();
  // Byte offsets of the line starts and of the line ends (before the line break).
  std::vector<size_t> FLineStarts;
  std::vector<size_t> FLineEnds;
  std::string FFileName;
  std::string FText;
  std::string FLineBreak = "\n";
  rtl::IPtr<hostapi::IHSAEditOptions> FOptions;
  bool FModified = false;
  bool FHadBOM = false;
};

// Reads a buffer's text as it is at each call.
class TEditReader : public rtl::TInterfacedObject, public hostapi::IHSAEditReader {
  OV_CLASS(TEditReader, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditReader)
public:
  explicit TEditReader(rtl::IPtr<TEditBuffer> ABuffer) : FBuffer(std::move(ABuffer)) {}
  // 0 for a position outside the text, a count below 1 or no buffer to copy into.
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override;

private:
  rtl::IPtr<TEditBuffer> FBuffer;
};

// A view of a buffer: the rows and columns on screen and the cursor.
class TEditView : public rtl::TInterfacedObject, public hostapi::IHSAEditView, public hostapi::IHSNEditActions {
  OV_CLASS(TEditView, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditView, hostapi::IHSNEditActions)
public:
  TEditView(THost* AHost, TSourceEditor* AEditor, rtl::IPtr<TEditBuffer> ABuffer);

  rtl::IPtr<hostapi::IHSAEditBuffer> GetBuffer() override;
  int32_t GetTopRow() override { return FTopRow; }
  int32_t GetBottomRow() override { return FTopRow + FRowCount - 1; }
  int32_t GetLeftColumn() override { return FLeftColumn; }
  int32_t GetRightColumn() override { return FLeftColumn + FColumnCount - 1; }
  hostapi::THSAEditPos GetCursorPos() override { return FCursor; }
  // Moves the cursor without scrolling; the line is kept within the text, the column at 1 or more. A
  // cursor line hidden in a fold opens the fold.
  void SetCursorPos(const hostapi::THSAEditPos& Value) override;
  // Calls through the host's patchable move-to-cursor slot (see MoveViewToCursorSlot).
  void MoveViewToCursor() override;
  int32_t AddNotifier(hostapi::IHSNEditViewNotifier* Notifier) override;
  void RemoveNotifier(int32_t Index) override;
  // IHSNEditActions: the host's Run command (THost::RunActiveProject).
  void RunProject() override;

  // --- the host's side ---
  TEditBuffer* Buffer() const { return FBuffer.Get(); }
  TSourceEditor* GetSourceEditor() const { return FEditor; }
  TModule* GetModule() const;
  bool Attached() const { return FHost != nullptr; }
  int32_t GetRowCount() const { return FRowCount; }
  int32_t GetColumnCount() const { return FColumnCount; }
  void SetVisibleSize(int32_t Rows, int32_t Columns);
  // Makes Row the top row; a line hidden in a fold gives the fold's first line.
  // Scrolling the view shown in the code editor sends the editor's window WM_VSCROLL / WM_HSCROLL
  // (SB_THUMBPOSITION, the new top row or left column in the high word), as a scroll bar does.
  void SetTopRow(int32_t Row);
  void SetLeftColumn(int32_t Column);
  // The host's own move-to-cursor: scrolls the least that makes the cursor visible (with the scroll
  // messages above).
  void ScrollToCursor();
  // Typing at the cursor: '\n' starts a new line (with the buffer's line break); a cursor past the
  // end of its line is filled up with blanks first. The cursor ends after the text.
  void InsertText(std::string_view Text);
  // Deletes Count characters from the cursor on (a line break counts as one).
  void DeleteText(int32_t Count);
  // Inserts whole lines before line Line (1 .. line count + 1; past the last line they are appended
  // after it). Text is one line or several separated by '\n'. The cursor stays on its text.
  // False for a line outside the range.
  bool InsertLines(int32_t Line, std::string_view Text);
  // Deletes Count whole lines (with their line breaks) from line Line on; a count past the end stops
  // at the last line. The cursor stays on its text, or moves to the start of the line after the
  // deleted ones. False when nothing is deleted.
  bool DeleteLines(int32_t Line, int32_t Count);

  // --- folding ---
  // Folds FirstLine .. LastLine: FirstLine's row stands for the section, the lines after it up to
  // LastLine are hidden (elided). Folds do not overlap: folds inside the new section are merged into
  // it; a section that crosses a fold's edge, or lines outside 1 .. line count, are refused (false).
  // A top row or cursor hidden by the fold moves to FirstLine.
  bool Fold(int32_t FirstLine, int32_t LastLine);
  // Unfolds the section that holds Line (its first line or a hidden one); false when none does.
  bool Unfold(int32_t Line);
  void UnfoldAll();
  // The folded sections, first and last line each, in line order.
  const std::vector<std::pair<int32_t, int32_t>>& Folds() const { return FFolds; }
  // Whether Line is hidden inside a folded section (the section's first line is not).
  bool IsLineElided(int32_t Line) const;
  // The screen row (0 at the top row) that shows Line: a hidden line is in its fold's row; lines
  // above the top row have negative rows and lines past the text continue one row each.
  int32_t ScreenRowOf(int32_t Line) const;
  // The line shown ScreenRow rows below the top row (ScreenRow >= 0); past the text, one line per row.
  int32_t LineAtScreenRow(int32_t ScreenRow) const;

  // Paints the visible lines on Canvas for the view's notifiers: BeginPaint, one PaintLine per row
  // that shows a line of text (lines hidden in folds are skipped), EndPaint. ClientRect is the edit
  // control's client area; a row's LineRect spans it, its TextRect starts after the gutter. A
  // notifier asking for a full repaint changes nothing, as every visible line is painted anyway.
  // Each row is painted by the host first: the gutter with the line number (and a fold's box), then
  // the text from the left column on, one fixed cell per character (a fold's hidden lines shown as
  // "..."); then the notifiers' PaintLine for it.
  void PaintLines(vcl::TCanvas* Canvas, const rtl::TRect& ClientRect);
  // The editor has been idle since the view's last change: EditorIdle to its notifiers.
  void NotifyIdle();
  TNotifierList<hostapi::IHSNEditViewNotifier>& Notifiers() { return FNotifiers; }
  // The host closed the view: Destroyed to its notifiers, then it answers nothing.
  void Detach();

private:
  void ClampCursor();
  void PaintRow(vcl::TCanvas* Canvas, int32_t Line, const std::string& LineText, const rtl::TRect& LineRect,
                const rtl::TRect& TextRect) const;
  // Reports a change of the top row or left column from OldTop / OldLeft to the host.
  void Scrolled(int32_t OldTop, int32_t OldLeft);
  // The text changed: lines First .. Last of the old text were edited and the lines after them moved
  // by Delta. Folds that meet the edited lines open, folds after them move along.
  void LinesChanged(int32_t First, int32_t Last, int32_t Delta);
  // The first line of the fold that hides Line, or Line itself.
  int32_t ShownLineOf(int32_t Line) const;
  // The line shown in the row after Line's (Line being a shown line).
  int32_t NextShownLine(int32_t Line) const;
  // Lines First .. Last - 1 that are not hidden in folds.
  int32_t ShownLinesBetween(int32_t First, int32_t Last) const;
  void Modified();

  THost* FHost;
  TSourceEditor* FEditor;
  rtl::IPtr<TEditBuffer> FBuffer;
  int32_t FTopRow = 1;
  int32_t FLeftColumn = 1;
  int32_t FRowCount = DefaultViewRows;
  int32_t FColumnCount = DefaultViewColumns;
  hostapi::THSAEditPos FCursor{1, 1};
  std::vector<std::pair<int32_t, int32_t>> FFolds;
  TNotifierList<hostapi::IHSNEditViewNotifier> FNotifiers;
};

// The routine behind every view's MoveViewToCursor: the host calls it through this slot, which the
// host registers with the interceptor as the method "MoveViewToCursor" of IHSAEditView while it runs.
using TMoveViewToCursorRoutine = hostapi::TMoveViewToCursorRoutine;
TMoveViewToCursorRoutine& MoveViewToCursorSlot();

// The edit window: the form with the code editor, the views it holds (one tab each) and the view in
// front.
class TEditWindow : public rtl::TInterfacedObject, public hostapi::IHSNEditWindow {
  OV_CLASS(TEditWindow, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSNEditWindow)
public:
  TEditWindow(THost* AHost, vcl::TCustomForm* AForm, TEditControl* AEditControl);

  vcl::TCustomForm* GetForm() override { return FForm; }

  TEditControl* GetEditControl() const { return FEditControl; }
  int32_t ViewCount() const { return static_cast<int32_t>(FViews.size()); }
  TEditView* Views(int32_t Index) const { return FViews.at(static_cast<size_t>(Index)).Get(); }
  // The view in front, nil when the window holds none.
  TEditView* GetTopView() const { return FTopView.Get(); }
  // Adds View as the last tab (nothing when it is there already).
  void AddView(TEditView* View);
  // Removes View; when it was in front, the tab before it (or the first) comes to front.
  void RemoveView(TEditView* View);
  // Brings View to front, binds it to the code editor and tells the edit-services notifiers.
  void Activate(TEditView* View);
  void Detach();

private:
  THost* FHost;
  vcl::TCustomForm* FForm;
  TEditControl* FEditControl;
  std::vector<rtl::IPtr<TEditView>> FViews;
  rtl::IPtr<TEditView> FTopView;
};

// The file editor of a module's source file.
class TSourceEditor : public rtl::TInterfacedObject, public hostapi::IHSASourceEditor {
  OV_CLASS(TSourceEditor, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditor, hostapi::IHSASourceEditor)
public:
  TSourceEditor(THost* AHost, TModule* AModule, rtl::IPtr<TEditBuffer> ABuffer);

  std::string GetFileName() override;
  int32_t GetEditViewCount() override { return static_cast<int32_t>(FViews.size()); }
  // Nil outside 0 .. count - 1.
  rtl::IPtr<hostapi::IHSAEditView> GetEditView(int32_t Index) override;

  TModule* GetModule() const { return FModule; }
  TEditBuffer* Buffer() const { return FBuffer.Get(); }
  TEditView* Views(int32_t Index) const { return FViews.at(static_cast<size_t>(Index)).Get(); }
  // A new view of the buffer (not yet in a window).
  TEditView* AddView();
  void Detach();

private:
  THost* FHost;
  TModule* FModule;
  rtl::IPtr<TEditBuffer> FBuffer;
  std::vector<rtl::IPtr<TEditView>> FViews;
};

// A file open in the host.
class TModule : public rtl::TInterfacedObject, public hostapi::IHSAModule {
  OV_CLASS(TModule, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAModule)
public:
  TModule(THost* AHost, const std::string& AFileName, rtl::IPtr<TEditBuffer> ABuffer);

  std::string GetFileName() override { return FFileName; }
  int32_t GetModuleFileCount() override { return FEditor ? 1 : 0; }
  rtl::IPtr<hostapi::IHSAEditor> GetModuleFileEditor(int32_t Index) override;
  // Brings the file's first view to front (nothing for a file that is not the module's).
  void ShowFilename(const std::string& FileName) override;
  int32_t AddNotifier(hostapi::IHSAModuleNotifier* Notifier) override;
  void RemoveNotifier(int32_t Index) override;

  THost* GetHost() const { return FHost; }
  TSourceEditor* GetSourceEditor() const { return FEditor.Get(); }
  TEditBuffer* Buffer() const;
  void SetFileName(const std::string& Value);
  TNotifierList<hostapi::IHSAModuleNotifier>& Notifiers() { return FNotifiers; }
  // The host closed the module: its views are detached, Destroyed goes to its notifiers.
  void Detach();

private:
  THost* FHost;
  std::string FFileName;
  rtl::IPtr<TSourceEditor> FEditor;
  TNotifierList<hostapi::IHSAModuleNotifier> FNotifiers;
};

}  // namespace host
