/*
 * Captures in one pass which file line and fold each on-screen row of a code editor shows and
 * where the row lies in pixels, then answers lookups by row, file line or client point from that
 * capture. The constructor runs the pass only when it has both an editor and a view; otherwise the
 * row list stays empty and lookups find nothing. Pixel positions come from the host through the
 * method hooks, while line text is fetched again on each request. IsCurrent repeats the fold walk
 * and compares the result with what was stored.
 */
#include "Penmark/OvEditorNotifierEditorState.h"

#include <algorithm>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"

namespace penmark {

OV_DEFINE_CLASS(TEditorLine, "OvEditorNotifierEditorState") {}
OV_DEFINE_CLASS(TEditorState, "OvEditorNotifierEditorState") {}

namespace {

// The byte offset where the 1-based character Column starts (the end when the line is shorter).
size_t OffsetOfColumn(const std::string& S, int32_t Column) {
  // Columns count UTF-8 characters, so continuation bytes (10xxxxxx) are skipped together with
  // their lead byte. In "aéb", column 3 steps over one byte and then two and gives offset 3, the
  // "b". A column of 1 or less gives 0.
  size_t P = 0;
  for (int32_t K = 1; K < Column && P < S.size(); ++K) {
    ++P;
    while (P < S.size() && (static_cast<unsigned char>(S[P]) & 0xC0) == 0x80) ++P;
  }
  return P;
}

// The hub is only looked up here, not created, so without one there is no view and the text
// methods return early.
rtl::IPtr<hostapi::IHSAEditView> ViewOf(vcl::TWinControl* Editor) {
  TEditorNotifier* Hub = EditorNotifierNoCreate();
  return Hub && Editor ? Hub->GetViewForEditor(Editor) : nullptr;
}

}  // namespace

rtl::TPoint PointFromEditorPos(vcl::TWinControl* Editor, int32_t Column, int32_t Line) {
  TIDEMethodHooks* Hooks = IDEMethodHooks();
  if (!Hooks || !Hooks->GetPointFromEditorPos()) return {};
  return Hooks->GetPointFromEditorPos()(Editor, MakeEditPos(Column, Line), true, true);
}

// --- TEditorLine ---------------------------------------------------------------------------------

TEditorLine::TEditorLine(vcl::TWinControl* ACodeEditor, int32_t AEditorLineNum, int32_t ALogicalLineNum)
    : FCodeEditor(ACodeEditor), FEditorLineNum(AEditorLineNum), FLogicalLineNum(ALogicalLineNum) {}

bool TEditorLine::IsLogicalLineInFoldedSection(int32_t LogicalLine) {
  return IsFoldedLine() && FFoldedLineStart <= LogicalLine && LogicalLine <= FFoldedLineEnd;
}

std::string TEditorLine::GetText() {
  rtl::IPtr<hostapi::IHSAEditView> View = ViewOf(FCodeEditor);
  if (!View) return {};
  rtl::IPtr<hostapi::IHSAEditBuffer> Buffer = View->GetBuffer();
  if (!Buffer) return {};
  return EditorNotifier()->GetCodeLine(Buffer->GetFileName(), FLogicalLineNum);
}

std::string TEditorLine::GetVisibleText() {
  rtl::IPtr<hostapi::IHSAEditView> View = ViewOf(FCodeEditor);
  if (!View) return {};
  const std::string Text = GetText();
  // The offset never exceeds the text's size, so substr cannot throw; a line that ends left of the
  // scrolled view gives an empty string.
  return rtl::TrimRight(std::string_view(Text).substr(OffsetOfColumn(Text, View->GetLeftColumn())));
}

rtl::TRect TEditorLine::GetVisibleTextRect() {
  rtl::IPtr<hostapi::IHSAEditView> View = ViewOf(FCodeEditor);
  rtl::TRect R = FCodeRect;
  if (!View) return R;
  // Counted in characters, as columns are, not in bytes. With left column 5 and 10 visible
  // characters the right edge is the X of column 15, the first cell after the text.
  const auto Length = static_cast<int32_t>(rtl::Utf8Length(GetVisibleText()));
  R.Right = PointFromEditorPos(FCodeEditor, View->GetLeftColumn() + Length, 0).X;
  return R;
}

// --- TEditorState --------------------------------------------------------------------------------

TEditorState::TEditorState(vcl::TWinControl* ACodeEditor, hostapi::IHSAEditView* AView)
    : FCodeEditor(ACodeEditor), FView(AView) {
  if (FCodeEditor && FView) Build();
}

int32_t TEditorState::NextShownLine(int32_t Logical, int32_t& FoldEnd, int32_t& LastLine) const {
  const TLineIsElidedProc LineIsElided = IDEMethodHooks()->GetLineIsElided();
  FoldEnd = -1;
  ++Logical;
  if (!LineIsElided) return Logical;
  while (LineIsElided(FCodeEditor, Logical)) {
    // A host answering past its text must not make the loop run on: the buffer's line count bounds
    // it, asked for only once a fold is met (a host that cannot tell has its text read instead).
    if (LastLine < 0) LastLine = std::max(EditViewLineCount(FView.Get()), 1);
    if (Logical > LastLine) break;
    FoldEnd = Logical;
    ++Logical;
  }
  return Logical;
}

void TEditorState::Build() {
  FVisibleLines.clear();
  FLargestVisibleLineChars = 0;
  const int32_t Top = FView->GetTopRow(), Bottom = FView->GetBottomRow();
  int32_t LastLine = -1;
  int32_t Logical = Top;
  for (int32_t Row = Top; Row <= Bottom; ++Row) {
    rtl::IPtr<TEditorLine> Line = rtl::New<TEditorLine>(FCodeEditor, Row, Logical);
    Logical = NextShownLine(Logical, Line->FFoldedLineEnd, LastLine);
    // Start and end are set together, as IsFoldedLine needs both. Folded rows are left out of the
    // longest-line measurement.
    if (Line->FFoldedLineEnd != -1)
      Line->FFoldedLineStart = Line->FLogicalLineNum;
    else
      FLargestVisibleLineChars =
          std::max(FLargestVisibleLineChars, static_cast<int32_t>(rtl::Utf8Length(Line->GetText())));
    FVisibleLines.push_back(std::move(Line));
  }
  FTopRow = Top;
  FBottomRow = Bottom;
  FLeftColumn = FView->GetLeftColumn();
  FRightColumn = FView->GetRightColumn();

  FEditorRect = FCodeEditor->GetClientRect();
  FCodeLeftEdge = PointFromEditorPos(FCodeEditor, FLeftColumn, 0).X;
  FGutterWidth = EditorOptions()->GetGutterWidth();
  // The row height from the top row to the next one: the line after the top row's may be hidden in a
  // fold starting there, which has no row of its own.
  const int32_t NextRowLine = FVisibleLines.size() > 1 ? FVisibleLines[1]->FLogicalLineNum : Top + 1;
  const int32_t H =
      PointFromEditorPos(FCodeEditor, FLeftColumn, NextRowLine).Y - PointFromEditorPos(FCodeEditor, FLeftColumn, Top).Y;
  const int32_t L0 = FEditorRect.Left, Right = FEditorRect.Right;
  for (size_t K = 0; K < FVisibleLines.size(); ++K) {
    TEditorLine& Line = *FVisibleLines[K];
    // Every row gets the same height, counted from the client area's top. If two neighbouring rows
    // lie at Y 40 and 56, H is 16 and the third row spans 32 to 48.
    const int32_t RowTop = static_cast<int32_t>(K) * H, RowBottom = RowTop + H;
    Line.FWholeRect = rtl::TRect(L0, RowTop, Right, RowBottom);
    // The next three rectangles split the row without gaps: with L0 at 0, gutter width 30 and code
    // edge 50 they cover 0 to 30, 30 to 50, and 50 to the right border.
    Line.FGutterRect = rtl::TRect(L0, RowTop, L0 + FGutterWidth, RowBottom);
    Line.FGutterLineDataRect = rtl::TRect(L0 + FGutterWidth, RowTop, L0 + FCodeLeftEdge, RowBottom);
    Line.FCodeRect = rtl::TRect(L0 + FCodeLeftEdge, RowTop, Right, RowBottom);
  }
}

bool TEditorState::IsCurrent() const {
  if (!FCodeEditor || !FView) return false;
  // These comparisons come before the fold walk, which has to ask the host about each row.
  if (FView->GetTopRow() != FTopRow || FView->GetBottomRow() != FBottomRow || FView->GetLeftColumn() != FLeftColumn ||
      FView->GetRightColumn() != FRightColumn || FCodeEditor->GetClientRect() != FEditorRect)
    return false;
  // Folds opened, closed or moved by an edit change the lines below them, with the rows unchanged.
  int32_t LastLine = -1, FoldEnd = -1;
  int32_t Logical = FTopRow;
  for (const auto& Line : FVisibleLines) {
    if (Line->FLogicalLineNum != Logical) return false;
    Logical = NextShownLine(Logical, FoldEnd, LastLine);
    // The fold end is compared too, because a fold opened or closed on the last row moves no later
    // row in the list.
    if (FoldEnd != Line->FFoldedLineEnd) return false;
  }
  return true;
}

TEditorLine* TEditorState::FindRow(int32_t Row) const {
  // The range check protects the index below, which relies on rows being consecutive: with top row
  // 10, row 12 is entry 2.
  if (FVisibleLines.empty() || Row < FTopRow || Row > FBottomRow) return nullptr;
  return FVisibleLines[static_cast<size_t>(Row - FTopRow)].Get();
}

rtl::IPtr<IOvEditorLine> TEditorState::GetLineState(int32_t VisibleLine) {
  if (TEditorLine* L = FindRow(VisibleLine)) return rtl::IPtr<IOvEditorLine>(L);
  // The result is never null, so callers may chain a getter onto it; an empty rectangle or -1
  // tells them the row was not found.
  return rtl::NewAs<IOvEditorLine, TEditorLine>();
}

rtl::IPtr<IOvEditorLine> TEditorState::GetLogicalLineState(int32_t LogicalLine) {
  for (const auto& L : FVisibleLines)
    if (L->FLogicalLineNum == LogicalLine) return rtl::IPtr<IOvEditorLine>(L.Get());
  return rtl::NewAs<IOvEditorLine, TEditorLine>();
}

bool TEditorState::IsLineVisible(int32_t LineNum) { return FindRow(LineNum) != nullptr; }

bool TEditorState::IsLogicalLineVisible(int32_t LogicalLineNum) {
  return std::any_of(FVisibleLines.begin(), FVisibleLines.end(),
                     [&](const auto& L) { return L->FLogicalLineNum == LogicalLineNum; });
}

int32_t TEditorState::GetLineForFoldedLogicalLine(int32_t InvisibleLogicalLine) {
  for (const auto& L : FVisibleLines)
    if (L->IsLogicalLineInFoldedSection(InvisibleLogicalLine)) return L->FEditorLineNum;
  return -1;
}

rtl::TRect TEditorState::GetCharacterPosPx(int32_t Column, int32_t Line) {
  const rtl::TPoint P1 = PointFromEditorPos(FCodeEditor, Column, Line - 1);
  const rtl::TPoint P2 = PointFromEditorPos(FCodeEditor, Column + 1, Line);
  return rtl::TRect(P1.X, P1.Y, P2.X - 1, P2.Y - 1);
}

bool TEditorState::PointToCharacterPos(const rtl::TPoint& ClientPos, int32_t& Column, int32_t& LogicalLine) {
  // Whenever the result is false, Column and LogicalLine are left as the caller had them.
  if (!FEditorRect.Contains(ClientPos)) return false;
  const TEditorLine* Hit = nullptr;
  for (const auto& L : FVisibleLines)
    if (L->FWholeRect.Top <= ClientPos.Y && ClientPos.Y < L->FWholeRect.Bottom) {
      Hit = L.Get();
      break;
    }
  if (!Hit) return false;
  LogicalLine = Hit->FLogicalLineNum;
  if (ClientPos.X < FCodeLeftEdge) {
    Column = -1;
    return true;
  }
  // The pitch from one cell's point to the next; the character rectangle's width is one less, so
  // dividing by it would let columns drift. A host answering no pitch counts as one pixel.
  const rtl::TRect Cell = GetCharacterPosPx(1, LogicalLine);
  // Cells starting at 50 and 58 give a rectangle 7 wide, hence a pitch of 8. With code edge 50 and
  // left column 5, X 75 gives 25 / 8 = 3, so column 8.
  const int32_t W = std::max(Cell.Width() + 1, 1);
  Column = (ClientPos.X - FCodeLeftEdge) / W + (FView ? FView->GetLeftColumn() : 1);
  return true;
}

}  // namespace penmark
