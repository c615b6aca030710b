/*
 * Draws a grid of text cells and lets the user move through, edit and resize it with keyboard and
 * mouse. SizeCells keeps widths, heights and texts in step with the counts, and the layout is
 * recomputed from them for painting and hit testing. Keys and clicks reach the current cell
 * through FocusCell, which can refuse a move. An edit has no buffer of its own: each accepted key
 * writes straight into the cell through UserEdit, and FEditOriginal holds the text that Escape
 * puts back.
 */
#include "vcl/Grids.h"

#include <algorithm>

#include "TypedText.h"
#include "rtl/ClassBuilder.h"
#include "vcl/Forms.h"
#include "vcl/TextFormat.h"
#include "win/Windows.h"

namespace vcl {

OV_DEFINE_CLASS(TStringGrid, "Vcl.Grids") {}

namespace {
constexpr uint16_t VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                   VK_F2 = 0x71;
// With a line at X = 50, presses from 47 to 53 take hold of it.
constexpr int SizingSlack = 3;  // pixels either side of a column line that grab it
constexpr int MinColWidth = 4;
}  // namespace

TStringGrid::TStringGrid(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  SetTabStop(true);
  SizeCells(FColCount, FRowCount);
}

// Shrinking drops the texts of the cut cells, while growing adds empty cells at the default sizes.
// Columns and rows that stay keep their own sizes.
void TStringGrid::SizeCells(int Cols, int Rows) {
  FColCount = Cols;
  FRowCount = Rows;
  FColWidths.resize(static_cast<size_t>(Cols), FDefaultColWidth);
  FRowHeights.resize(static_cast<size_t>(Rows), FDefaultRowHeight);
  FCells.resize(static_cast<size_t>(Rows));
  for (auto& Row : FCells) Row.resize(static_cast<size_t>(Cols));
  // The inner min keeps the lower bound from passing the upper one, as std::clamp requires. With 2
  // fixed columns and a cut from 8 to 5, a current column of 7 becomes 4.
  FCol = std::clamp(FCol, std::min(FFixedCols, Cols - 1), Cols - 1);
  FRow = std::clamp(FRow, std::min(FFixedRows, Rows - 1), Rows - 1);
  Invalidate();
}

// At least one column beyond the fixed ones remains, so there is a cell to be current: with 2
// fixed columns, a Value of 1 gives 3.
void TStringGrid::SetColCount(int Value) { SizeCells(std::max({1, FFixedCols + 1, Value}), FRowCount); }
void TStringGrid::SetRowCount(int Value) { SizeCells(FColCount, std::max({1, FFixedRows + 1, Value})); }

// A change of the fixed part starts the grid over at its first cell that is not fixed.
void TStringGrid::SetFixedCols(int Value) {
  // One column stays unfixed: with 5 columns, a Value of 9 gives 4. The current cell is then set
  // directly, without asking OnSelectCell.
  FFixedCols = std::clamp(Value, 0, FColCount - 1);
  FCol = FFixedCols;
  FRow = FFixedRows;
  Invalidate();
}

void TStringGrid::SetFixedRows(int Value) {
  FFixedRows = std::clamp(Value, 0, FRowCount - 1);
  FCol = FFixedCols;
  FRow = FFixedRows;
  Invalidate();
}

// Overwrites widths set one by one as well, and SizeCells uses the new default for columns added
// later.
void TStringGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = std::max(0, Value);
  std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
  Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  FDefaultRowHeight = std::max(0, Value);
  std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
  Invalidate();
}

int TStringGrid::GetColWidths(int Index) const {
  return Index >= 0 && Index < FColCount ? FColWidths[static_cast<size_t>(Index)] : FDefaultColWidth;
}

void TStringGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= FColCount) return;
  FColWidths[static_cast<size_t>(Index)] = std::max(0, Value);
  Invalidate();
}

int TStringGrid::GetRowHeights(int Index) const {
  return Index >= 0 && Index < FRowCount ? FRowHeights[static_cast<size_t>(Index)] : FDefaultRowHeight;
}

void TStringGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= FRowCount) return;
  FRowHeights[static_cast<size_t>(Index)] = std::max(0, Value);
  Invalidate();
}

void TStringGrid::SetOptions(TGridOptions Value) {
  FOptions = Value;
  // Ending the edit here keeps the text typed so far, because it is already in the cell.
  if (!FOptions.Contains(TGridOption::goEditing)) FEditorMode = false;
  Invalidate();
}

std::string TStringGrid::GetCells(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
  return FCells[static_cast<size_t>(ARow)][static_cast<size_t>(ACol)];
}

// Raises no edit event; typed changes go through UserEdit, which does. Indexes outside the grid
// are ignored.
void TStringGrid::SetCells(int ACol, int ARow, const std::string& Value) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
  FCells[static_cast<size_t>(ARow)][static_cast<size_t>(ACol)] = Value;
  Invalidate();
}

// Returns whether the given cell is now current. Fixed and outside cells are refused, and the cell
// that is already current succeeds without asking the handler or ending its edit.
bool TStringGrid::FocusCell(int ACol, int ARow) {
  if (ACol < FFixedCols || ARow < FFixedRows || ACol >= FColCount || ARow >= FRowCount) return false;
  if (ACol == FCol && ARow == FRow) return true;
  bool CanSelect = true;
  // The handler runs before FCol and FRow change, so it still finds the old cell current and can
  // veto the move.
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
  if (!CanSelect) return false;
  FEditorMode = false;
  FCol = ACol;
  FRow = ARow;
  Invalidate();
  return true;
}

void TStringGrid::SetEditorMode(bool Value) {
  if (Value && !FOptions.Contains(TGridOption::goEditing)) return;
  // Saved only when an edit begins. KeyPress calls this for every accepted character, and saving
  // again would lose the text Escape has to restore.
  if (Value && !FEditorMode) FEditOriginal = GetCells(FCol, FRow);
  FEditorMode = Value;
  Invalidate();
}

void TStringGrid::UserEdit(const std::string& Text) {
  // Stored before the event, so a handler that reads the cell finds the new text.
  SetCells(FCol, FRow, Text);
  if (OnSetEditText) OnSetEditText(this, FCol, FRow, Text);
}

// The rectangle leaves out the one-pixel line at its right and bottom. With widths of 50 and
// heights of 20, cell (2, 1) starts at 102, 21 and ends at 152, 41. A cell that starts beyond the
// client area gives an empty rectangle.
rtl::TRect TStringGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
  int X = 0, Y = 0;
  for (int C = 0; C < ACol; ++C) X += GetColWidths(C) + 1;
  for (int R = 0; R < ARow; ++R) Y += GetRowHeights(R) + 1;
  if (X >= GetClientWidth() || Y >= GetClientHeight()) return {};
  return rtl::TRect(X, Y, X + GetColWidths(ACol), Y + GetRowHeights(ARow));
}

// A cell includes its line here: with widths of 50, column 0 takes X from 0 to 50 and column 1
// starts at 51. A point outside in either direction sets both results to -1.
void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  ACol = ARow = -1;
  for (int C = 0, Left = 0; C < FColCount; Left += GetColWidths(C) + 1, ++C)
    if (X >= Left && X < Left + GetColWidths(C) + 1) ACol = C;
  for (int R = 0, Top = 0; R < FRowCount; Top += GetRowHeights(R) + 1, ++R)
    if (Y >= Top && Y < Top + GetRowHeights(R) + 1) ARow = R;
  if (ACol < 0 || ARow < 0) ACol = ARow = -1;
}

// Returns the first column whose right line is near X, or -1. Where narrow columns put several
// lines within reach, the leftmost wins.
int TStringGrid::ColumnBorderAt(int X) const {
  for (int C = 0, Right = 0; C < FColCount; ++C) {
    Right += GetColWidths(C);
    if (std::abs(X - Right) <= SizingSlack) return C;
    Right += 1;
  }
  return -1;
}

void TStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  // A key of 0 has been used up by the inherited handling; the cases below set it to 0 in the same
  // way.
  if (Key == 0) return;
  const bool Editing = FEditorMode;
  // The arrows move the current cell (left, right, Home and End move the caret while editing).
  auto Move = [&](int ACol, int ARow) {
    FocusCell(ACol, ARow);
    // The key counts as used even when FocusCell refuses, for example at the edge of the grid.
    Key = 0;
  };
  switch (Key) {
    case VK_LEFT:
      if (!Editing) Move(FCol - 1, FRow);
      break;
    case VK_RIGHT:
      if (!Editing) Move(FCol + 1, FRow);
      break;
    case VK_UP:
      // Works during an edit too; a successful move ends it in FocusCell and keeps the typed text.
      Move(FCol, FRow - 1);
      break;
    case VK_DOWN:
      Move(FCol, FRow + 1);
      break;
    case VK_HOME:
      if (!Editing) Move(FFixedCols, FRow);
      break;
    case VK_END:
      if (!Editing) Move(FColCount - 1, FRow);
      break;
    case win::VK_TAB:
      if (FOptions.Contains(TGridOption::goTabs)) {
        // Along the row, then on to the next (or previous) row.
        const bool Back = Shift.Contains(TShiftStateItem::ssShift);
        // With 4 columns, 1 of them fixed, Tab in column 3 of row 2 goes to column 1 of row 3.
        // Past the last row or before the first unfixed one, FocusCell refuses and the current
        // cell stays.
        int C = FCol + (Back ? -1 : 1), R = FRow;
        if (C >= FColCount) {
          C = FFixedCols;
          ++R;
        } else if (C < FFixedCols) {
          C = FColCount - 1;
          --R;
        }
        FocusCell(C, R);
      } else if (TCustomForm* Form = GetParentForm(this)) {
        Form->SelectNext(this, !Shift.Contains(TShiftStateItem::ssShift), true);
      }
      Key = 0;
      break;
    case win::VK_RETURN:
      if (FOptions.Contains(TGridOption::goEditing)) {
        SetEditorMode(!FEditorMode);
        Key = 0;
      }
      break;
    case VK_F2:
      if (FOptions.Contains(TGridOption::goEditing)) {
        SetEditorMode(true);
        Key = 0;
      }
      break;
    case win::VK_ESCAPE:
      if (Editing) {
        // Going through UserEdit tells OnSetEditText about the restored text as well, so a
        // listener does not keep the abandoned one.
        UserEdit(FEditOriginal);
        SetEditorMode(false);
        Key = 0;
      }
      break;
    default:
      break;
  }
}

void TStringGrid::KeyPress(char16_t& Key) {
  inherited::KeyPress(Key);
  // Enter, Tab and Escape are dealt with in KeyDown and must not end up as text.
  if (Key == 0 || !FOptions.Contains(TGridOption::goEditing) || Key == u'\r' || Key == u'\t' || Key == 27) return;
  // A character typed outside an edit starts one with it as the whole new text.
  std::string Text = FEditorMode ? GetCells(FCol, FRow) : std::string();
  // Control characters such as Backspace act on an edit under way but do not start one.
  if (!FEditorMode && Key < 32) return;
  if (!ApplyTypedKey(Text, Key)) return;
  // Must come before UserEdit: it saves the cell's old text, which UserEdit then overwrites.
  SetEditorMode(true);
  UserEdit(Text);
  Key = 0;
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  if (CanFocus() && !Focused()) SetFocus();
  // Lines are tested before cells, so a press near one starts a resize and leaves the current cell
  // alone. Only X counts, so a line can be grabbed in any row.
  if (FOptions.Contains(TGridOption::goColSizing))
    if (const int C = ColumnBorderAt(X); C >= 0) {
      FSizingCol = C;
      FSizingStart = X;
      FSizingWidth = GetColWidths(C);
      return;
    }
  int C, R;
  MouseToCell(X, Y, C, R);
  if (C >= 0) FocusCell(C, R);
}

void TStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
  inherited::MouseMove(Shift, X, Y);
  if (FSizingCol >= 0 && Shift.Contains(TShiftStateItem::ssLeft))
    SetColWidths(FSizingCol, std::max(MinColWidth, FSizingWidth + X - FSizingStart));
  else
    FSizingCol = -1;
}

void TStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  FSizingCol = -1;
}

void TStringGrid::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect Client = GetClientRect();
  // The area beyond the last column and row, then the lines between cells, then the cells.
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(Client);
  const bool Lines = FOptions.Contains(TGridOption::goVertLine) || FOptions.Contains(TGridOption::goHorzLine);
  C->SetFont(GetFont());
  for (int R = 0; R < FRowCount; ++R)
    for (int Col = 0; Col < FColCount; ++Col) {
      const rtl::TRect Cell = CellRect(Col, R);
      if (Cell.IsEmpty()) continue;
      const bool Fixed = R < FFixedRows || Col < FFixedCols;
      const bool Current = Col == FCol && R == FRow;
      // Fixed cells get their lines whatever the options say. The lines fill the pixel that
      // CellRect leaves free at the right and bottom.
      if (Lines || Fixed) {
        C->GetBrush()->SetColor(Fixed ? clBtnShadow : clSilver);
        C->FillRect(rtl::TRect(Cell.Left, Cell.Bottom, Cell.Right + 1, Cell.Bottom + 1));
        C->FillRect(rtl::TRect(Cell.Right, Cell.Top, Cell.Right + 1, Cell.Bottom + 1));
      }
      const bool Selected = Current && !FEditorMode && FOptions.Contains(TGridOption::goDrawFocusSelected);
      C->GetBrush()->SetColor(Fixed ? clBtnFace : Selected ? clHighlight : GetColor());
      C->FillRect(Cell);
      C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
      C->GetBrush()->SetStyle(TBrushStyle::bsClear);
      rtl::TRect Text(Cell.Left + 2, Cell.Top, Cell.Right - 2, Cell.Bottom);
      DrawText(C, GetCells(Col, R), Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      if (Current && FEditorMode) {
        // The edit in place: a frame and the caret after the text.
        C->GetBrush()->SetColor(clWindowFrame);
        C->FrameRect(Cell);
        // The limit keeps the caret inside the cell when the text is wider than it.
        const int CaretX = std::min(Cell.Right - 2, Cell.Left + 2 + C->TextWidth(GetCells(Col, R)));
        C->GetPen()->SetColor(clWindowText);
        C->MoveTo(CaretX, Cell.Top + 3);
        C->LineTo(CaretX, Cell.Bottom - 3);
      } else if (Current && Focused() && !Selected) {
        C->GetBrush()->SetColor(clHighlight);
        C->FrameRect(Cell);
      }
    }
}

}  // namespace vcl
