// The string grid as a key/value editor uses it: typed through with Tab and Enter, which its key
// handler keeps from the dialog, and grown at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/Method.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "win/Windows.h"

namespace {

using namespace vcl;

// A two-column grid in a dialog with an OK button, its key handler walking key, value, next row.
class GridTest : public vcltest::VclTest {
public:
  void SetUp() override {
    VclTest::SetUp();
    Form = Own(rtl::Create<TForm>(nullptr));
    Form->SetBounds(0, 0, 430, 300);
    Form->SetKeyPreview(true);
    Grid = rtl::Create<TStringGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 420, 200);
    Grid->SetColCount(2);
    Grid->SetFixedCols(0);
    Grid->SetRowCount(1);
    Grid->SetFixedRows(0);
    Grid->SetDefaultColWidth(200);
    Grid->SetOptions({TGridOption::goVertLine, TGridOption::goHorzLine, TGridOption::goDrawFocusSelected,
                      TGridOption::goColSizing, TGridOption::goEditing});
    Grid->OnSetEditText = rtl::MakeMethod(static_cast<GridTest*>(this), &GridTest::Edited);
    Ok = rtl::Create<TBitBtn>(Form);
    Ok->SetParent(Form);
    Ok->SetBounds(340, 260, 75, 25);
    Ok->SetKind(TBitBtnKind::bkOK);
    Form->Show();
    Grid->SetFocus();
  }
  void Walk(rtl::TObject*, uint16_t& Key, TShiftState) {
    if (Key != win::VK_TAB && Key != win::VK_RETURN) return;
    Key = 0;
    if (Grid->GetCol() == 1) {
      if (Grid->GetRow() == Grid->GetRowCount() - 1) Grid->SetRowCount(Grid->GetRowCount() + 1);
      Grid->SetRow(Grid->GetRow() + 1);
      Grid->SetCol(0);
    } else {
      Grid->SetCol(1);
    }
  }
  void Edited(rtl::TObject*, int ACol, int ARow, const std::string& Value) {
    Edits.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
  }
  void Key(win::WORD VK) {
    win::SendKeyPress(VK);
    Application->ProcessMessages();
  }
  void Type(const std::string& Text) {
    win::SendText(Text);
    Application->ProcessMessages();
  }
  TForm* Form = nullptr;
  TStringGrid* Grid = nullptr;
  TBitBtn* Ok = nullptr;
  std::vector<std::string> Edits;
};

TEST_F(GridTest, TabAndEnterKeptByTheHandlerWalkTheCellsAndGrowTheGrid) {
  Grid->OnKeyDown = rtl::MakeMethod(static_cast<GridTest*>(this), &GridTest::Walk);
  ASSERT_EQ(Grid->GetCol(), 0);
  ASSERT_EQ(Grid->GetRow(), 0);
  Type("host");
  Key(win::VK_TAB);
  Type("local");
  Key(win::VK_RETURN);  // in the last row's value: a new row, at its key
  Type("port");
  Key(win::VK_TAB);
  Type("80");
  EXPECT_EQ(Grid->GetRowCount(), 2);
  EXPECT_EQ((std::vector<std::string>{Grid->GetCells(0, 0), Grid->GetCells(1, 0), Grid->GetCells(0, 1), Grid->GetCells(1, 1)}),
            (std::vector<std::string>{"host", "local", "port", "80"}));
  EXPECT_EQ(Edits.front(), "0,0=h");
  EXPECT_EQ(Edits.back(), "1,1=80");
  // The keys never reached the dialog: the focus stayed and OK was not pressed.
  EXPECT_TRUE(Grid->Focused());
  EXPECT_EQ(Form->GetModalResult(), mrNone);
}

TEST_F(GridTest, WithoutTheHandlerEnterEditsAndTheDialogGetsWhatTheGridLeaves) {
  Grid->SetCells(0, 0, "old");
  // A typed character replaces the text; Escape brings it back; Enter ends an edit and keeps it.
  Type("n");
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetCells(0, 0), "n");
  Key(win::VK_ESCAPE);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetCells(0, 0), "old");
  Key(win::VK_RETURN);  // starts editing at the old text
  Type("er");
  Key(win::VK_BACK);
  Key(win::VK_RETURN);
  EXPECT_EQ(Grid->GetCells(0, 0), "olde");
  EXPECT_FALSE(Grid->GetEditorMode());
  // Tab without goTabs leaves the grid for the next control; with goTabs it walks the row.
  Key(win::VK_TAB);
  EXPECT_TRUE(Ok->Focused());
  Grid->SetFocus();
  Grid->SetOptions(Grid->GetOptions() + TGridOption::goTabs);
  Key(win::VK_TAB);
  EXPECT_EQ(Grid->GetCol(), 1);
  EXPECT_TRUE(Grid->Focused());
  // Without editing Enter is the dialog's: the OK button closes it.
  Grid->SetOptions({TGridOption::goVertLine});
  Key(win::VK_RETURN);
  EXPECT_EQ(Form->GetModalResult(), mrOk);
}

TEST_F(GridTest, TheMouseChoosesCellsAndResizesColumnsAndThePictureShowsThem) {
  Grid->SetRowCount(3);
  Grid->SetCells(0, 1, "key");
  const rtl::TRect Value = Grid->CellRect(1, 2);
  EXPECT_EQ(Value, rtl::TRect(201, 50, 401, 74));
  win::SendMouseClick(Grid->GetHandle(), win::TMouseButtonId::Left, {Value.Left + 10, Value.Top + 5});
  Application->ProcessMessages();
  EXPECT_EQ(Grid->GetCol(), 1);
  EXPECT_EQ(Grid->GetRow(), 2);
  // Dragging the line after column 0 makes it narrower.
  win::SendMouseButton(Grid->GetHandle(), win::TMouseButtonId::Left, true, {200, 10});
  win::SendMouseMove(Grid->GetHandle(), {150, 10});
  win::SendMouseButton(Grid->GetHandle(), win::TMouseButtonId::Left, false, {150, 10});
  Application->ProcessMessages();
  EXPECT_EQ(Grid->GetColWidths(0), 150);
  EXPECT_EQ(Grid->GetCol(), 1);  // a resize chooses no cell

  // The focused cell is drawn selected; lines run between the cells.
  Application->ProcessMessages();
  const gfx::TImage* Pixels = Grid->GetWindowImage();
  ASSERT_NE(Pixels, nullptr);
  const rtl::TRect Current = Grid->CellRect(1, 2);
  EXPECT_EQ(Pixels->Pixel(Current.Right - 3, Current.Bottom - 3), ColorToARGB(clHighlight));
  EXPECT_EQ(Pixels->Pixel(150, 5), ColorToARGB(clSilver));
  EXPECT_EQ(Pixels->Pixel(100, 80), ColorToARGB(clWindow));
}

}  // namespace
