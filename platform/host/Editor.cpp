/*
 * Holds the text of open source files and shows it: a buffer indexed by lines, views that add a
 * cursor, a scroll position and folds, and the module, source editor and window that arrange the
 * views. An edit enters through a view, which turns its cursor or line into a byte offset, changes
 * the buffer, adjusts cursor and folds and then tells the host. Lines and columns count from 1 and
 * columns count code points, while buffer offsets are bytes of UTF-8. Closing runs from the module
 * downwards through Detach, after which a cleared host pointer marks an object as dead.
 */
#include "host/Editor.h"

#include "host/EditorBreakpoints.h"

#include <algorithm>
#include <cstring>

#include "host/Host.h"
#include "host/IDEForms.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

namespace host {

OV_DEFINE_CLASS(TEditOptions, "HostEditor") {}
OV_DEFINE_CLASS(TEditBuffer, "HostEditor") {}
OV_DEFINE_CLASS(TEditReader, "HostEditor") {}
OV_DEFINE_CLASS(TEditView, "HostEditor") {}
OV_DEFINE_CLASS(TEditWindow, "HostEditor") {}
OV_DEFINE_CLASS(TSourceEditor, "HostEditor") {}
OV_DEFINE_CLASS(TModule, "HostEditor") {}

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) the byte A9 masked with C0 gives
// 80, so only C3 counts as a character.
bool IsContinuationByte(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

// The offset Count code points after From, not beyond Limit.
size_t AdvanceChars(const std::string& Text, size_t From, size_t Limit, int64_t Count) {
  size_t P = From;
  // From has to stand on the first byte of a character. In "aéb" two characters from 0 lead to
  // offset 3, and a Count of zero or less gives From back.
  while (Count > 0 && P < Limit) {
    ++P;
    while (P < Limit && IsContinuationByte(Text[P])) ++P;
    --Count;
  }
  return P;
}

// Counts the lead bytes in [From, To), the reverse of AdvanceChars: offsets 0 to 3 of "aéb" hold 2
// characters.
int32_t CountChars(const std::string& Text, size_t From, size_t To) {
  int32_t N = 0;
  for (size_t P = From; P < To; ++P)
    if (!IsContinuationByte(Text[P])) ++N;
  return N;
}

}  // namespace

TEditorColors EditorColorsFor(const std::string& Theme) {
  // The name is compared without regard to case; every theme other than this one gets the system
  // colours.
  if (rtl::SameText(Theme, "Dark")) return {vcl::TColor(0x1E1E1E), vcl::TColor(0xDCDCDC), vcl::TColor(0x333333), vcl::TColor(0x858585)};
  return {vcl::clWindow, vcl::clWindowText, vcl::clBtnFace, vcl::clGrayText};
}

// --- TEditOptions --------------------------------------------------------------------------------

TEditOptions::TEditOptions(std::string AIDString, std::string AExtensions, std::string AFontName,
                           int32_t AFontSize)
    : FIDString(std::move(AIDString)),
      FExtensions(std::move(AExtensions)),
      FFontName(std::move(AFontName)),
      FFontSize(AFontSize) {}

bool TEditOptions::AppliesTo(const std::string& FileName) const {
  // No list means the options fit every file. With a list, a file without an extension never
  // matches.
  if (FExtensions.empty()) return true;
  const std::string Ext = rtl::AnsiLowerCase(rtl::ExtractFileExt(FileName));
  if (Ext.empty()) return false;
  // Only the file's extension is lowered, so the list's entries must be in lower case, with their
  // dot and without blanks: ".pas;.inc" matches UNIT1.PAS.
  for (const std::string& E : rtl::SplitString(FExtensions, ";"))
    if (E == Ext) return true;
  return false;
}

// --- TEditBuffer ---------------------------------------------------------------------------------

TEditBuffer::TEditBuffer(std::string AFileName, std::string AText, rtl::IPtr<hostapi::IHSAEditOptions> AOptions)
    : FFileName(std::move(AFileName)), FOptions(std::move(AOptions)) {
  SetText(std::move(AText));
  // The first line break decides which kind later insertions use; a text with mixed breaks is not
  // converted. This happens once, and a later SetText leaves FLineBreak alone.
  const size_t Break = FText.find('\n');
  if (Break != std::string::npos && Break > 0 && FText[Break - 1] == '\r') FLineBreak = "\r\n";
}

rtl::IPtr<hostapi::IHSAEditReader> TEditBuffer::CreateReader() {
  // The reader holds a reference to the buffer, so the text outlives a closed file for as long as
  // somebody reads it.
  return rtl::NewAs<hostapi::IHSAEditReader, TEditReader>(rtl::IPtr<TEditBuffer>(this));
}

void TEditBuffer::SetText(std::string Value) {
  FText = std::move(Value);
  // Every change of FText must be followed by IndexLines, because all line and column lookups
  // trust the two tables.
  IndexLines();
}

void TEditBuffer::IndexLines() {
  // Starts and ends are byte offsets, and an end excludes the line break. "a\r\nb" gives starts 0,
  // 3 and ends 1, 4. The tables always have equal length and at least one entry; a text ending in
  // a break has an empty last line.
  FLineStarts.assign(1, 0);
  FLineEnds.clear();
  for (size_t P = 0; P < FText.size(); ++P) {
    if (FText[P] != '\n') continue;
    // The first test keeps the look back inside the current line, and at offset 0 it prevents
    // reading before the text.
    FLineEnds.push_back(P > FLineStarts.back() && FText[P - 1] == '\r' ? P - 1 : P);
    FLineStarts.push_back(P + 1);
  }
  FLineEnds.push_back(FText.size());
}

int32_t TEditBuffer::GetLineCount() const { return static_cast<int32_t>(FLineStarts.size()); }

std::string TEditBuffer::GetLine(int32_t Line) const {
  if (Line < 1 || Line > GetLineCount()) return {};
  const size_t K = static_cast<size_t>(Line - 1);
  return FText.substr(FLineStarts[K], FLineEnds[K] - FLineStarts[K]);
}

size_t TEditBuffer::OffsetOf(const hostapi::THSAEditPos& Pos) const {
  if (Pos.Line > GetLineCount()) return FText.size();
  const size_t K = static_cast<size_t>(std::max<int32_t>(Pos.Line, 1) - 1);
  return AdvanceChars(FText, FLineStarts[K], FLineEnds[K], std::max<int64_t>(Pos.Col, 1) - 1);
}

hostapi::THSAEditPos TEditBuffer::PosOf(size_t Offset) const {
  Offset = std::min(Offset, FText.size());
  auto It = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset);
  const size_t K = static_cast<size_t>(It - FLineStarts.begin()) - 1;
  // An offset inside a "\r\n" counts as the end of its line, so the break never adds a column.
  const size_t To = std::min(Offset, FLineEnds[K]);
  hostapi::THSAEditPos P;
  P.Line = static_cast<int32_t>(K + 1);
  // Columns are 16 bits wide, so the value stops at INT16_MAX instead of wrapping to a negative
  // one.
  P.Col = static_cast<int16_t>(std::min<int32_t>(CountChars(FText, FLineStarts[K], To) + 1, INT16_MAX));
  return P;
}

void TEditBuffer::Insert(size_t Offset, std::string_view Text) {
  // An offset past the end appends. The whole index is rebuilt for each edit, so many small
  // inserts into a large text cost more than one large insert.
  FText.insert(std::min(Offset, FText.size()), Text);
  IndexLines();
}

void TEditBuffer::Erase(size_t Offset, size_t Count) {
  // std::string::erase throws for an offset past the end, hence the test; a Count that is too
  // large is cut to what is left.
  if (Offset >= FText.size()) return;
  FText.erase(Offset, Count);
  IndexLines();
}

// --- TEditReader ---------------------------------------------------------------------------------

int32_t TEditReader::GetText(int32_t Position, char* Buffer, int32_t Count) {
  // Position and Count are bytes, and no terminator is written. From a text of 10 bytes, position
  // 8 with Count 4 copies 2. A result of 0 means the end or unusable arguments, and a chunk may
  // end in the middle of a character.
  if (!FBuffer || !Buffer || Count < 1 || Position < 0) return 0;
  const std::string& Text = FBuffer->GetText();
  if (static_cast<size_t>(Position) >= Text.size()) return 0;
  const size_t N = std::min(static_cast<size_t>(Count), Text.size() - static_cast<size_t>(Position));
  std::memcpy(Buffer, Text.data() + Position, N);
  return static_cast<int32_t>(N);
}

// --- TEditView -----------------------------------------------------------------------------------

namespace {
void HostMoveViewToCursor(hostapi::IHSAEditView* Self) {
  // The interface is led back to its object; one that is no TEditView is ignored.
  if (auto* View = dynamic_cast<TEditView*>(rtl::GetObjectOf(Self))) View->ScrollToCursor();
}
}  // namespace

// Gives the slot by reference, so the routine behind MoveViewToCursor can be exchanged.
// ScrollToCursor does not go through it, so the view's own scrolling after typing is unaffected by
// an exchange.
TMoveViewToCursorRoutine& MoveViewToCursorSlot() {
  static TMoveViewToCursorRoutine Slot = &HostMoveViewToCursor;
  return Slot;
}

TEditView::TEditView(THost* AHost, TSourceEditor* AEditor, rtl::IPtr<TEditBuffer> ABuffer)
    : FHost(AHost), FEditor(AEditor), FBuffer(std::move(ABuffer)) {}

rtl::IPtr<hostapi::IHSAEditBuffer> TEditView::GetBuffer() {
  if (!FHost || !FBuffer) return nullptr;
  return rtl::IPtr<hostapi::IHSAEditBuffer>(FBuffer.Get());
}

TModule* TEditView::GetModule() const { return FEditor ? FEditor->GetModule() : nullptr; }

void TEditView::SetCursorPos(const hostapi::THSAEditPos& Value) {
  FCursor = Value;
  // Clamped before the fold test, so that the test sees a line that exists. The column may stay
  // past the line's end; InsertText fills such a gap.
  ClampCursor();
  // The cursor never stands on a hidden line: the section holding it opens, as the editor does.
  if (IsLineElided(FCursor.Line)) Unfold(FCursor.Line);
  if (FHost) FHost->ViewActivity(this);
}

void TEditView::ClampCursor() {
  const int32_t Lines = FBuffer ? FBuffer->GetLineCount() : 1;
  FCursor.Line = std::clamp<int32_t>(FCursor.Line, 1, std::max(Lines, 1));
  if (FCursor.Col < 1) FCursor.Col = 1;
}

void TEditView::MoveViewToCursor() { MoveViewToCursorSlot()(static_cast<hostapi::IHSAEditView*>(this)); }

int32_t TEditView::AddNotifier(hostapi::IHSNEditViewNotifier* Notifier) {
  if (!FHost) return -1;
  // The index returned is the one RemoveNotifier expects; a detached view gives -1 instead.
  return FNotifiers.Add(Notifier);
}

void TEditView::RemoveNotifier(int32_t Index) { FNotifiers.Remove(Index); }

void TEditView::SetVisibleSize(int32_t Rows, int32_t Columns) {
  // At least one row and one column, so ScrollToCursor always has a cell to put the cursor in.
  FRowCount = std::max(Rows, 1);
  FColumnCount = std::max(Columns, 1);
}

void TEditView::SetTopRow(int32_t Row) {
  const int32_t OldTop = FTopRow;
  const int32_t Lines = FBuffer ? FBuffer->GetLineCount() : 1;
  // Row is a line of the text, not a row of the screen. A line hidden in a fold gives the fold's
  // first line, so the top row is always a shown one.
  FTopRow = ShownLineOf(std::clamp<int32_t>(Row, 1, std::max(Lines, 1)));
  if (FHost) FHost->InvalidateView(this);
  Scrolled(OldTop, FLeftColumn);
}

void TEditView::SetLeftColumn(int32_t Column) {
  const int32_t OldLeft = FLeftColumn;
  FLeftColumn = std::clamp<int32_t>(Column, 1, INT16_MAX);
  if (FHost) FHost->InvalidateView(this);
  Scrolled(FTopRow, OldLeft);
}

void TEditView::Scrolled(int32_t OldTop, int32_t OldLeft) {
  if (!FHost) return;
  // Only a real change is reported. FHost is tested again below because a receiver may have
  // detached the view.
  if (FTopRow != OldTop) FHost->ViewScrolled(this, true, FTopRow);
  // The first message's receivers may have scrolled the view on: report where it is now.
  if (FHost && FLeftColumn != OldLeft) FHost->ViewScrolled(this, false, FLeftColumn);
}

void TEditView::ScrollToCursor() {
  const int32_t OldTop = FTopRow, OldLeft = FLeftColumn;
  // A cursor hidden in a fold is treated as standing on the fold's first line.
  const int32_t Line = ShownLineOf(FCursor.Line);
  if (Line < FTopRow) {
    FTopRow = Line;
  } else if (ScreenRowOf(Line) >= FRowCount) {
    // The cursor's row becomes the bottom row: walk back over the rows above it.
    int32_t Top = Line;
    for (int32_t K = 1; K < FRowCount && Top > 1; ++K) Top = ShownLineOf(Top - 1);
    FTopRow = Top;
  }
  // Scrolls just as far as needed: to the left the cursor's column becomes the first one, to the
  // right the last one. With 80 columns and the cursor at 100, the left column becomes 21.
  if (FCursor.Col < FLeftColumn)
    FLeftColumn = FCursor.Col;
  else if (FCursor.Col > GetRightColumn())
    FLeftColumn = FCursor.Col - FColumnCount + 1;
  if (FHost && (FTopRow != OldTop || FLeftColumn != OldLeft)) FHost->InvalidateView(this);
  // Reported last, when both the row and the column have their final values.
  Scrolled(OldTop, OldLeft);
}

void TEditView::Modified() {
  // The edit may have left fewer lines, so cursor and top row are pulled back into the text. The
  // folds must be adjusted before this call, because ShownLineOf reads them. Buffer and host are
  // not tested here; the callers do that.
  ClampCursor();
  const int32_t Lines = FBuffer->GetLineCount();
  FTopRow = ShownLineOf(std::clamp<int32_t>(FTopRow, 1, std::max(Lines, 1)));
  FHost->ViewModified(this);
}

void TEditView::InsertText(std::string_view Text) {
  if (!FHost || !FBuffer) return;
  ClampCursor();
  std::string Typed;
  Typed.reserve(Text.size());
  for (size_t K = 0; K < Text.size(); ++K) {
    // The "\r" of a "\r\n" is dropped and the "\n" becomes the buffer's own break, so pasted text
    // takes on the file's line ends. A lone "\r" stays as it is.
    if (Text[K] == '\r' && K + 1 < Text.size() && Text[K + 1] == '\n') continue;
    if (Text[K] == '\n')
      Typed += FBuffer->GetLineBreak();
    else
      Typed += Text[K];
  }
  // Typing past the end of a line fills the gap with blanks, as the editor's cursor may stand there.
  const std::string Line = FBuffer->GetLine(FCursor.Line);
  const int32_t LineLength = CountChars(Line, 0, Line.size());
  // With 3 characters in the line and the cursor at column 6, two blanks go in front, and the
  // typed text starts at column 6.
  if (FCursor.Col - 1 > LineLength) Typed.insert(0, static_cast<size_t>(FCursor.Col - 1 - LineLength), ' ');
  // The old line count and the cursor's line are kept before the insert, since LinesChanged works
  // with the numbering from before the edit.
  const int32_t OldLines = FBuffer->GetLineCount();
  const int32_t CursorLine = FCursor.Line;
  const size_t Offset = FBuffer->OffsetOf(FCursor);
  FBuffer->Insert(Offset, Typed);
  // The cursor ends up behind the inserted text, blanks and converted breaks included.
  FCursor = FBuffer->PosOf(Offset + Typed.size());
  // The folds come before ScrollToCursor, which counts screen rows through them.
  LinesChanged(CursorLine, CursorLine, FBuffer->GetLineCount() - OldLines);
  ScrollToCursor();
  Modified();
}

void TEditView::DeleteText(int32_t Count) {
  if (!FHost || !FBuffer || Count < 1) return;
  ClampCursor();
  const std::string& Text = FBuffer->GetText();
  const size_t Offset = FBuffer->OffsetOf(FCursor);
  size_t End = Offset;
  // A "\r\n" counts as one character, so one Delete at the end of a line joins it with the next.
  // In "a\r\nb" a Count of 1 from offset 1 ends at 3.
  for (int32_t K = 0; K < Count && End < Text.size(); ++K) {
    if (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n')
      End += 2;
    else
      End = AdvanceChars(Text, End, Text.size(), 1);
  }
  if (End == Offset) return;
  const int32_t OldLines = FBuffer->GetLineCount();
  // Both lines are worked out while the text is still there; after Erase the offset End has lost
  // its meaning.
  const int32_t FirstLine = FBuffer->PosOf(Offset).Line;
  const int32_t LastLine = FBuffer->PosOf(End).Line;
  FBuffer->Erase(Offset, End - Offset);
  FCursor = FBuffer->PosOf(Offset);
  LinesChanged(FirstLine, LastLine, FBuffer->GetLineCount() - OldLines);
  Modified();
}

bool TEditView::InsertLines(int32_t Line, std::string_view Text) {
  if (!FHost || !FBuffer) return false;
  const int32_t OldLines = FBuffer->GetLineCount();
  // One past the last line is allowed and means appending.
  if (Line < 1 || Line > OldLines + 1) return false;
  const std::string& Break = FBuffer->GetLineBreak();
  std::string Lines;
  for (size_t K = 0; K < Text.size(); ++K) {
    if (Text[K] == '\r' && K + 1 < Text.size() && Text[K + 1] == '\n') continue;
    if (Text[K] == '\n')
      Lines += Break;
    else
      Lines += Text[K];
  }
  if (Line <= OldLines) {
    // Before an existing line the break goes behind the new lines; at the end of the text it goes
    // in front of them, as the last line has none. Text should therefore not end in a break
    // itself, or an extra empty line appears.
    FBuffer->Insert(FBuffer->OffsetOf({1, Line}), Lines + Break);
  } else {
    FBuffer->Insert(FBuffer->GetText().size(), Break + Lines);
  }
  const int32_t Delta = FBuffer->GetLineCount() - OldLines;
  // The cursor stays with its text: on the line that is pushed down it moves along.
  if (FCursor.Line >= Line) FCursor.Line += Delta;
  LinesChanged(Line, Line - 1, Delta);
  Modified();
  return true;
}

bool TEditView::DeleteLines(int32_t Line, int32_t Count) {
  if (!FHost || !FBuffer || Count < 1) return false;
  const int32_t OldLines = FBuffer->GetLineCount();
  if (Line < 1 || Line > OldLines) return false;
  // Added up in 64 bits, so a huge Count meaning "to the end" does not overflow.
  const int32_t Last = static_cast<int32_t>(std::min<int64_t>(int64_t{Line} + Count - 1, OldLines));
  const std::string& Text = FBuffer->GetText();
  size_t From = FBuffer->OffsetOf({1, Line});
  size_t To;
  if (Last < OldLines) {
    To = FBuffer->OffsetOf({1, Last + 1});
  } else {
    // Through the last line: the line break before the deleted lines goes with them.
    To = Text.size();
    if (Line > 1) From = FBuffer->OffsetOf({INT16_MAX, Line - 1});
  }
  if (To == From) return false;  // the single empty line of an empty text
  FBuffer->Erase(From, To - From);
  const int32_t Delta = FBuffer->GetLineCount() - OldLines;
  if (FCursor.Line > Last) {
    FCursor.Line += Delta;
  } else if (FCursor.Line >= Line) {
    FCursor.Line = Line;
    FCursor.Col = 1;
  }
  LinesChanged(Line, Last, Delta);
  Modified();
  return true;
}

// --- folding -------------------------------------------------------------------------------------

void TEditView::LinesChanged(int32_t First, int32_t Last, int32_t Delta) {
  if (Delta == 0) return;  // edits inside lines leave the folds as they are
  std::vector<std::pair<int32_t, int32_t>> Kept;
  for (const auto& [A, B] : FFolds) {
    if (B < First)
      Kept.emplace_back(A, B);
    else if (A > Last)
      Kept.emplace_back(A + Delta, B + Delta);
  }
  FFolds = std::move(Kept);
}

bool TEditView::Fold(int32_t FirstLine, int32_t LastLine) {
  if (!FHost || !FBuffer) return false;
  if (FirstLine < 1 || LastLine <= FirstLine || LastLine > FBuffer->GetLineCount()) return false;
  // Folds lying wholly inside the new one are absorbed. One that crosses its edge or encloses it
  // refuses the call, and FFolds is still untouched then. So the folds never overlap, which the
  // other fold methods rely on.
  std::vector<std::pair<int32_t, int32_t>> Kept;
  for (const auto& [A, B] : FFolds) {
    if (B < FirstLine || A > LastLine)
      Kept.emplace_back(A, B);
    else if (A < FirstLine || B > LastLine)
      return false;  // crosses the new section's edge
  }
  Kept.emplace_back(FirstLine, LastLine);
  // Kept in the order of their first lines, though a new fold was appended at the end.
  std::sort(Kept.begin(), Kept.end());
  FFolds = std::move(Kept);
  // Top row and cursor may now be hidden; both move to the fold's first line.
  FTopRow = ShownLineOf(FTopRow);
  if (IsLineElided(FCursor.Line)) FCursor.Line = FirstLine;
  FHost->InvalidateView(this);
  return true;
}

bool TEditView::Unfold(int32_t Line) {
  // The fold's visible first line counts too, so a fold can be opened from there. Since folds do
  // not overlap, at most one matches.
  auto It = std::find_if(FFolds.begin(), FFolds.end(), [&](const auto& F) { return F.first <= Line && Line <= F.second; });
  if (It == FFolds.end()) return false;
  FFolds.erase(It);
  if (FHost) FHost->InvalidateView(this);
  return true;
}

void TEditView::UnfoldAll() {
  if (FFolds.empty()) return;
  FFolds.clear();
  if (FHost) FHost->InvalidateView(this);
}

bool TEditView::IsLineElided(int32_t Line) const { return ShownLineOf(Line) != Line; }

int32_t TEditView::ShownLineOf(int32_t Line) const {
  for (const auto& [A, B] : FFolds)
    if (A < Line && Line <= B) return A;
  return Line;
}

int32_t TEditView::ShownLinesBetween(int32_t First, int32_t Last) const {
  // Counts the visible lines in [First, Last), with Last left out. From 1 to 10 with a fold over 3
  // to 6 there are 9 lines, of which 4, 5 and 6 are hidden, so 6 remain.
  int32_t N = Last - First;
  for (const auto& [A, B] : FFolds) {
    const int32_t From = std::max(A + 1, First), To = std::min(B, Last - 1);
    if (To >= From) N -= To - From + 1;
  }
  return N;
}

int32_t TEditView::ScreenRowOf(int32_t Line) const {
  const int32_t Shown = ShownLineOf(Line);
  return Shown >= FTopRow ? ShownLinesBetween(FTopRow, Shown) : -ShownLinesBetween(Shown, FTopRow);
}

int32_t TEditView::NextShownLine(int32_t Line) const {
  // Line must be a visible one. From 3, with a fold over 3 to 6, the next is 7.
  for (const auto& [A, B] : FFolds)
    if (A == Line) return B + 1;
  return Line + 1;
}

int32_t TEditView::LineAtScreenRow(int32_t ScreenRow) const {
  int32_t Line = FTopRow;
  for (int32_t K = 0; K < ScreenRow; ++K) Line = NextShownLine(Line);
  return Line;
}

// --- painting ------------------------------------------------------------------------------------

void TEditView::PaintRow(vcl::TCanvas* Canvas, int32_t Line, const std::string& LineText, const rtl::TRect& LineRect,
                         const rtl::TRect& TextRect) const {
  // The clip rectangle is narrowed for the text below and put back at the end, so the notifiers
  // can paint on the whole line.
  const rtl::TRect Saved = Canvas->GetClipRect();
  // The editor font as the buffer's options give it, for every row: a notifier may have changed the
  // canvas's font on the row before. The cells stay fixed whatever its size.
  if (rtl::IPtr<hostapi::IHSAEditOptions> Options = FBuffer ? FBuffer->GetEditOptions() : nullptr) {
    Canvas->GetFont()->SetName(Options->GetFontName());
    Canvas->GetFont()->SetSize(Options->GetFontSize());
    Canvas->GetFont()->SetStyle({});
  }
  Canvas->GetPen()->SetStyle(vcl::TPenStyle::psSolid);
  const TEditorColors Colors = EditorColorsFor(FHost ? FHost->GetActiveTheme() : std::string());
  const rtl::TRect Gutter(LineRect.Left, LineRect.Top, TextRect.Left, LineRect.Bottom);
  Canvas->GetBrush()->SetColor(Colors.Gutter);
  Canvas->FillRect(Gutter);
  Canvas->GetBrush()->SetColor(Colors.Background);
  Canvas->FillRect(TextRect);
  if (FBuffer) PaintEditorBreakpointGlyph(FHost, Canvas, Gutter, FBuffer->GetFileName(), Line);
  // Without a filling brush the number and the text leave the background and the breakpoint glyph
  // visible around their characters.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  const std::string Number = std::to_string(Line);
  Canvas->GetFont()->SetColor(Colors.LineNumbers);
  // Aligned to the right and ending 10 pixels before the gutter's edge, which keeps the number
  // clear of the fold's box.
  Canvas->TextOut(Gutter.Right - 10 - Canvas->TextWidth(Number), LineRect.Top, Number);
  const bool Folded = std::any_of(FFolds.begin(), FFolds.end(), [&](const auto& F) { return F.first == Line; });
  if (Folded) {
    // The fold's box at the gutter's right edge; the hidden lines are shown as an ellipsis.
    Canvas->GetBrush()->SetColor(Colors.LineNumbers);
    Canvas->FrameRect(rtl::TRect(Gutter.Right - 9, LineRect.Top + 4, Gutter.Right - 1, LineRect.Top + 12));
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  }
  // The text from the left column on, one cell per character.
  const size_t From = AdvanceChars(LineText, 0, LineText.size(), FLeftColumn - 1);
  const std::string Shown = LineText.substr(From);
  rtl::TRect Clip = TextRect;
  // An empty saved rectangle means that no clip was set; intersecting with it would hide the whole
  // text.
  if (Saved != rtl::TRect()) Clip = rtl::TRect::Intersect(Clip, Saved);
  Canvas->SetClipRect(Clip);
  Canvas->GetFont()->SetColor(Colors.Text);
  int32_t X = TextRect.Left;
  // Each character is placed by its cell and not by the font's own width, so the columns line up
  // whatever the font. Blanks and tabs take one cell each without being drawn, and drawing stops
  // at the right edge.
  for (size_t P = 0; P < Shown.size() && X < TextRect.Right;) {
    const size_t Next = AdvanceChars(Shown, P, Shown.size(), 1);
    if (Shown[P] != ' ' && Shown[P] != '\t') Canvas->TextOut(X, LineRect.Top, Shown.substr(P, Next - P));
    X += EditorCellWidth;
    P = Next;
  }
  if (Folded) {
    Canvas->GetFont()->SetColor(Colors.LineNumbers);
    Canvas->TextOut(X + EditorCellWidth, LineRect.Top, "...");
  }
  Canvas->SetClipRect(Saved);
  // The brush goes back to solid for the notifiers and for the next row's fills.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
}

void TEditView::PaintLines(vcl::TCanvas* Canvas, const rtl::TRect& ClientRect) {
  // A notifier may close the file while it paints (the caller holds the view): the buffer is held
  // here, and the pass stops once the view is detached.
  const rtl::IPtr<TEditBuffer> Buffer = FBuffer;
  if (!FHost || !Buffer) return;
  hostapi::IHSAEditView* Self = this;
  bool FullRepaint = false;
  FNotifiers.ForEach([&](hostapi::IHSNEditViewNotifier* N) { N->BeginPaint(Self, FullRepaint); });
  const rtl::TSize Cell(EditorCellWidth, EditorCellHeight);
  int32_t Line = FTopRow;
  // FHost is tested for each row, since a notifier may detach the view in between. Rows below the
  // last line are not touched here.
  for (int32_t Row = 0; Row < FRowCount && FHost && Line <= Buffer->GetLineCount(); ++Row) {
    const int32_t Top = ClientRect.Top + Row * EditorCellHeight;
    const rtl::TRect LineRect(ClientRect.Left, Top, ClientRect.Right, Top + EditorCellHeight);
    const rtl::TRect TextRect(ClientRect.Left + EditorGutterWidth, Top, ClientRect.Right, Top + EditorCellHeight);
    const std::string LineText = Buffer->GetLine(Line);
    // The host paints the line itself first; its notifiers paint on top of it.
    if (Canvas->HandleAllocated()) PaintRow(Canvas, Line, LineText, LineRect, TextRect);
    FNotifiers.ForEach([&](hostapi::IHSNEditViewNotifier* N) {
      N->PaintLine(Self, Line, LineText, Canvas, TextRect, LineRect, Cell);
    });
    // Steps over a fold's hidden lines, so they are neither painted nor announced to the
    // notifiers.
    Line = NextShownLine(Line);
  }
  FNotifiers.ForEach([&](hostapi::IHSNEditViewNotifier* N) { N->EndPaint(Self); });
}

void TEditView::NotifyIdle() {
  if (!FHost) return;
  hostapi::IHSAEditView* Self = this;
  FNotifiers.ForEach([&](hostapi::IHSNEditViewNotifier* N) { N->EditorIdle(Self); });
}

void TEditView::Detach() {
  // The cleared host doubles as the mark of a detached view, so a second call does nothing.
  if (!FHost) return;
  FNotifiers.Close();  // while still attached: a notifier may look at the view in its Destroyed
  FHost = nullptr;
  FEditor = nullptr;
  FBuffer.Reset();
}

// --- TEditWindow ---------------------------------------------------------------------------------

TEditWindow::TEditWindow(THost* AHost, vcl::TCustomForm* AForm, TEditControl* AEditControl)
    : FHost(AHost), FForm(AForm), FEditControl(AEditControl) {}

void TEditWindow::AddView(TEditView* View) {
  if (!View) return;
  for (const auto& V : FViews)
    if (V.Get() == View) return;
  FViews.emplace_back(View);
}

void TEditWindow::RemoveView(TEditView* View) {
  auto It = std::find_if(FViews.begin(), FViews.end(), [&](const auto& V) { return V.Get() == View; });
  if (It == FViews.end()) return;
  const size_t K = static_cast<size_t>(It - FViews.begin());
  rtl::IPtr<TEditView> Keep = *It;  // the view stays alive until the window is done with it
  FViews.erase(It);
  // Removing a view in the background changes nothing on the screen.
  if (FTopView.Get() != View) return;
  FTopView.Reset();
  if (FViews.empty()) {
    if (FEditControl) FEditControl->SetEditView(nullptr);
    return;
  }
  // The left neighbour comes up, or the new first view if the first was removed. With three views,
  // removing the middle one (K = 1) activates index 0.
  Activate(FViews[K > 0 ? K - 1 : 0].Get());
}

void TEditWindow::Activate(TEditView* View) {
  if (!FHost || !View) return;
  AddView(View);
  FTopView = View;
  if (FEditControl) FEditControl->SetEditView(View);
  // The host is told last, when the top view and the control already agree.
  FHost->ViewActivated(View);
}

void TEditWindow::Detach() {
  // Without a host Activate does nothing, so a window that is still referenced cannot bring up a
  // view again.
  FHost = nullptr;
  FViews.clear();
  FTopView.Reset();
  FForm = nullptr;
  FEditControl = nullptr;
}

// --- TSourceEditor -------------------------------------------------------------------------------

TSourceEditor::TSourceEditor(THost* AHost, TModule* AModule, rtl::IPtr<TEditBuffer> ABuffer)
    : FHost(AHost), FModule(AModule), FBuffer(std::move(ABuffer)) {}

std::string TSourceEditor::GetFileName() { return FBuffer ? FBuffer->GetFileName() : std::string(); }

rtl::IPtr<hostapi::IHSAEditView> TSourceEditor::GetEditView(int32_t Index) {
  if (!FHost || Index < 0 || Index >= GetEditViewCount()) return nullptr;
  return rtl::IPtr<hostapi::IHSAEditView>(FViews[static_cast<size_t>(Index)].Get());
}

TEditView* TSourceEditor::AddView() {
  // All views of one editor share its buffer, while each has its own cursor, scrolling and folds.
  // FViews owns the view; the caller gets a borrowed pointer.
  rtl::IPtr<TEditView> View = rtl::New<TEditView>(FHost, this, FBuffer);
  FViews.push_back(View);
  return View.Get();
}

void TSourceEditor::Detach() {
  // The views are detached and not just released, because somebody outside may keep one alive
  // after the list is cleared.
  for (const auto& V : FViews) V->Detach();
  FViews.clear();
  FHost = nullptr;
  FModule = nullptr;
  FBuffer.Reset();
}

// --- TModule -------------------------------------------------------------------------------------

TModule::TModule(THost* AHost, const std::string& AFileName, rtl::IPtr<TEditBuffer> ABuffer)
    : FHost(AHost), FFileName(AFileName) {
  // The editor gets a plain pointer back to this module, which Detach has to clear before the
  // module dies.
  FEditor = rtl::New<TSourceEditor>(AHost, this, std::move(ABuffer));
}

rtl::IPtr<hostapi::IHSAEditor> TModule::GetModuleFileEditor(int32_t Index) {
  // A module has a single editor, at index 0.
  if (!FHost || !FEditor || Index != 0) return nullptr;
  return rtl::IPtr<hostapi::IHSAEditor>(static_cast<hostapi::IHSAEditor*>(FEditor.Get()));
}

void TModule::ShowFilename(const std::string& FileName) {
  // Only the argument is expanded, so FFileName must already be a full path. The comparison
  // regards case.
  if (FHost && rtl::ExpandFileName(FileName) == FFileName) FHost->ShowModule(this);
}

int32_t TModule::AddNotifier(hostapi::IHSAModuleNotifier* Notifier) {
  if (!FHost) return -1;
  return FNotifiers.Add(Notifier);
}

void TModule::RemoveNotifier(int32_t Index) { FNotifiers.Remove(Index); }

TEditBuffer* TModule::Buffer() const { return FEditor ? FEditor->Buffer() : nullptr; }

void TModule::SetFileName(const std::string& Value) {
  FFileName = Value;
  // The buffer keeps its own copy of the name, which the editor and the breakpoint painting read,
  // so both have to change together.
  if (TEditBuffer* B = Buffer()) B->SetFileName(Value);
}

void TModule::Detach() {
  if (!FHost) return;
  // The editor and its views go first, while the module still has its host; then the module's own
  // notifiers are closed. Clearing FHost makes a second call harmless and later AddNotifier calls
  // return -1.
  if (FEditor) FEditor->Detach();
  FNotifiers.Close();
  FHost = nullptr;
  FEditor.Reset();
}

}  // namespace host
