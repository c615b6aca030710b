#pragma once
// String grids: a table of text cells with fixed (heading) rows and columns, a current cell the user
// moves with the mouse and the keys, and editing of the current cell's text in place.
//
// Keys reach OnKeyDown first; a handler that sets Key to 0 keeps the grid (and the form's dialog keys)
// from seeing it. Otherwise the arrows, Home and End move the current cell; Tab and Shift+Tab move to
// the next and previous cell (wrapping to the next row) with goTabs, else move the focus to the next
// control of the form; with goEditing, Enter and F2 start editing and Enter ends it, Escape throws the
// edit away, and a typed character starts editing with that character as the new text. Every change
// the user makes to a cell's text runs OnSetEditText; texts set in code do not.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Method.h"
#include "rtl/Set.h"
#include "vcl/Controls.h"

namespace vcl {

enum class TGridOption { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                         goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving,
                         goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking };
using TGridOptions = rtl::TSet<TGridOption>;

using TSelectCellEvent = rtl::TMethod<void(rtl::TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TSetEditEvent = rtl::TMethod<void(rtl::TObject* Sender, int ACol, int ARow, const std::string& Value)>;

class TStringGrid : public TCustomControl {
  OV_CLASS(TStringGrid, TCustomControl)
public:
  explicit TStringGrid(rtl::TComponent* AOwner = nullptr);

  int GetColCount() const { return FColCount; }
  // At least one column and row, and more than the fixed ones; cells that fall outside are lost,
  // new ones are empty. The current cell stays inside.
  void SetColCount(int Value);
  int GetRowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int GetFixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int GetFixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  int GetDefaultColWidth() const { return FDefaultColWidth; }
  // Gives every column this width.
  void SetDefaultColWidth(int Value);
  int GetDefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int GetColWidths(int Index) const;
  void SetColWidths(int Index, int Value);
  int GetRowHeights(int Index) const;
  void SetRowHeights(int Index, int Value);
  TGridOptions GetOptions() const { return FOptions; }
  void SetOptions(TGridOptions Value);

  // "" outside the grid; writes outside are ignored.
  std::string GetCells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const std::string& Value);

  // The current cell (never a fixed one). Moving it asks OnSelectCell, ends an edit and keeps its text.
  int GetCol() const { return FCol; }
  void SetCol(int Value) { FocusCell(Value, FRow); }
  int GetRow() const { return FRow; }
  void SetRow(int Value) { FocusCell(FCol, Value); }
  // Editing the current cell in place (goEditing only). Switching it off keeps the text.
  bool GetEditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);

  // A cell's rectangle in client coordinates (empty outside the grid or beyond the client area's
  // rows and columns), and the cell at a client point (-1, -1 outside any).
  rtl::TRect CellRect(int ACol, int ARow) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;

protected:
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  // Moves the current cell there when OnSelectCell lets it; false when refused or outside.
  bool FocusCell(int ACol, int ARow);
  void SizeCells(int Cols, int Rows);
  void UserEdit(const std::string& Text);
  // The column whose right border is at X (within a few pixels), -1 for none.
  int ColumnBorderAt(int X) const;

  int FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
  int FDefaultColWidth = 64, FDefaultRowHeight = 24;
  std::vector<int> FColWidths, FRowHeights;
  std::vector<std::vector<std::string>> FCells;  // [row][col]
  TGridOptions FOptions{TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                        TGridOption::goHorzLine, TGridOption::goRangeSelect};
  int FCol = 1, FRow = 1;
  bool FEditorMode = false;
  std::string FEditOriginal;  // the text before the edit, for Escape
  int FSizingCol = -1;        // the column whose width the mouse changes now
  int FSizingStart = 0, FSizingWidth = 0;
};

}  // namespace vcl
