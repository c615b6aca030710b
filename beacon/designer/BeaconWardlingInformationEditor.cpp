/*
 * Builds a form in code around a two-column string grid and converts between that grid and a list
 * of string pairs. The constructor makes the images first, then the actions that refer to them by
 * index, then the tool buttons that take over those actions, and last the grid that gets the
 * focus. SetPropertyList fills the grid, the action and key handlers change its rows, and
 * GetPropertyList reads them back. The grid is the only store of the pairs, so the result has to
 * be read before the form is freed.
 */
#include "beacon/designer/BeaconWardlingInformationEditor.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/Method.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

namespace wardling::editor {

namespace {

constexpr char InformationEditorUnit[] = "BeaconWardlingInformationEditor";

// The tool bar's two glyphs, 16 x 16 on a transparent ground: a green plus (add) and a red cross
// (delete).
void AddGlyphs(vcl::TImageList* Images) {
  // The ground doubles as the mask colour given to AddMasked, so a glyph must not use it for its
  // own pixels.
  const vcl::TColor Ground = vcl::clFuchsia;
  {
    vcl::TBitmap B(16, 16);
    B.Fill(Ground);
    vcl::TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(vcl::clGreen);
    C->GetPen()->SetColor(vcl::clGreen);
    // Right and bottom edges are exclusive: this bar covers columns 7 to 9 and rows 2 to 14, and
    // the next one is the same bar turned, so both cross around pixel 8, 8.
    C->FillRect(rtl::TRect(7, 2, 10, 15));
    C->FillRect(rtl::TRect(2, 7, 15, 10));
    Images->AddMasked(&B, Ground);
  }
  {
    vcl::TBitmap B(16, 16);
    B.Fill(Ground);
    vcl::TCanvas* C = B.GetCanvas();
    C->GetPen()->SetColor(vcl::clRed);
    C->GetPen()->SetWidth(3);
    C->MoveTo(3, 3);
    C->LineTo(13, 13);
    C->MoveTo(13, 3);
    C->LineTo(3, 13);
    Images->AddMasked(&B, Ground);
  }
}

}  // namespace

OV_DEFINE_CLASS(TFrInformationEditor, InformationEditorUnit) {}

TFrInformationEditor::TFrInformationEditor(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("FrInformationEditor");
  SetCaption("Information editor");
  SetClientWidth(430);
  SetClientHeight(386);
  SetPosition(vcl::TPosition::poOwnerFormCenter);
  SetBorderIcons({vcl::TBorderIcon::biSystemMenu, vcl::TBorderIcon::biMaximize});
  SetKeyPreview(true);
  GetFont()->SetName("Tahoma");
  GetFont()->SetHeight(-11);

  ImageList1 = rtl::Create<vcl::TImageList>(this);
  ImageList1->SetName("ImageList1");
  // The list is still empty here, so the order of drawing fixes the indexes: the plus becomes 0
  // and the cross 1, the numbers given to the actions below.
  AddGlyphs(ImageList1);

  ActionList1 = rtl::Create<vcl::TActionList>(this);
  ActionList1->SetName("ActionList1");
  ActionList1->SetImages(ImageList1);
  // AKey is the bare key, since Ctrl is added here for every action. The form owns the action, so
  // the returned pointer is not to be freed by the caller.
  auto Action = [this](const char* AName, const char* ACaption, const char* AHint, uint16_t AKey, int AnImage,
                       void (TFrInformationEditor::*AHandler)(rtl::TObject*)) {
    auto* A = rtl::Create<vcl::TAction>(this);
    A->SetName(AName);
    A->SetCaption(ACaption);
    A->SetHint(AHint);
    A->SetShortCut(vcl::ShortCut(AKey, {vcl::TShiftStateItem::ssCtrl}));
    A->SetImageIndex(AnImage);
    A->OnExecute = rtl::MakeMethod(this, AHandler);
    ActionList1->AddAction(A);
    return A;
  };
  ActInsert = Action("ActInsert", "Insert", "Insert a new row", win::VK_INSERT, 0, &TFrInformationEditor::ActInsertExecute);
  ActDelete = Action("ActDelete", "ActDelete", "", win::VK_DELETE, 1, &TFrInformationEditor::ActDeleteExecute);

  ToolBar1 = rtl::Create<vcl::TToolBar>(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(vcl::TAlign::alTop);
  ToolBar1->SetHeight(29);
  ToolBar1->SetImages(ImageList1);
  ToolButton1 = rtl::Create<vcl::TToolButton>(this);
  ToolButton1->SetName("ToolButton1");
  ToolButton1->SetParent(ToolBar1);
  // The button takes its caption, hint, image and click from the action, which is why the actions
  // have to exist before the tool bar is filled.
  ToolButton1->SetAction(ActInsert);
  ToolButton2 = rtl::Create<vcl::TToolButton>(this);
  ToolButton2->SetName("ToolButton2");
  ToolButton2->SetParent(ToolBar1);
  ToolButton2->SetAction(ActDelete);
  ToolBar1->ArrangeButtons();

  Panel1 = rtl::Create<vcl::TPanel>(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetCaption("");
  Panel1->SetAlign(vcl::TAlign::alBottom);
  Panel1->SetHeight(41);
  const int ButtonTop = 8;
  BitBtn1 = rtl::Create<vcl::TBitBtn>(this);
  BitBtn1->SetName("BitBtn1");
  BitBtn1->SetParent(Panel1);
  BitBtn1->SetKind(vcl::TBitBtnKind::bkOK);
  // Worked out after the alignment has stretched the panel. At a width of 430, OK spans 264 to 339
  // and Cancel 347 to 422, which leaves gaps of 8; the right anchors keep these distances when the
  // form is resized.
  BitBtn1->SetBounds(Panel1->GetClientWidth() - 2 * 75 - 2 * 8, ButtonTop, 75, 25);
  BitBtn1->SetAnchors({vcl::TAnchorKind::akTop, vcl::TAnchorKind::akRight});
  BitBtn1->SetTabStop(false);
  BitBtn2 = rtl::Create<vcl::TBitBtn>(this);
  BitBtn2->SetName("BitBtn2");
  BitBtn2->SetParent(Panel1);
  BitBtn2->SetKind(vcl::TBitBtnKind::bkCancel);
  BitBtn2->SetBounds(Panel1->GetClientWidth() - 75 - 8, ButtonTop, 75, 25);
  BitBtn2->SetAnchors({vcl::TAnchorKind::akTop, vcl::TAnchorKind::akRight});
  BitBtn2->SetTabStop(false);

  SgProperties = rtl::Create<vcl::TStringGrid>(this);
  SgProperties->SetName("SgProperties");
  SgProperties->SetParent(this);
  SgProperties->SetAlignWithMargins(true);
  SgProperties->SetAlign(vcl::TAlign::alClient);
  // No fixed cells: row 0 is already data, and the loops over the rows count from there. Cleared
  // before the row count falls to 1, because a grid keeps fewer fixed rows than rows.
  SgProperties->SetFixedCols(0);
  SgProperties->SetFixedRows(0);
  SgProperties->SetColCount(2);
  SgProperties->SetRowCount(1);
  SgProperties->SetDefaultColWidth(200);
  // Without goRangeSelect a single cell is current, so inserting and deleting have one row to work
  // from.
  SgProperties->SetOptions({vcl::TGridOption::goFixedVertLine, vcl::TGridOption::goFixedHorzLine,
                            vcl::TGridOption::goVertLine, vcl::TGridOption::goHorzLine,
                            vcl::TGridOption::goDrawFocusSelected, vcl::TGridOption::goColSizing,
                            vcl::TGridOption::goEditing});
  SgProperties->SetCol(0);
  SgProperties->SetRow(0);
  SgProperties->SetTabStop(true);
  SgProperties->OnKeyDown = rtl::MakeMethod(this, &TFrInformationEditor::SgPropertiesKeyDown);
  SetActiveControl(SgProperties);
}

void TFrInformationEditor::SetPropertyList(const std::vector<TDescriptionPair>& APropList) {
  // A grid cannot shrink to no rows, so an empty list changes nothing, neither the row count nor
  // text already in the cells.
  if (APropList.empty()) return;
  SgProperties->SetRowCount(static_cast<int>(APropList.size()));
  for (size_t I = 0; I < APropList.size(); ++I) {
    SgProperties->SetCells(0, static_cast<int>(I), APropList[I].first);
    SgProperties->SetCells(1, static_cast<int>(I), APropList[I].second);
  }
}

std::vector<TDescriptionPair> TFrInformationEditor::GetPropertyList() const {
  // A cell being edited holds its text already (the grid writes each key into the cell).
  std::vector<TDescriptionPair> Out;
  for (int Row = 0; Row < SgProperties->GetRowCount(); ++Row) {
    std::string Key = SgProperties->GetCells(0, Row), Value = SgProperties->GetCells(1, Row);
    // Half-filled rows are kept: ("a", "") is returned, ("", "") is not. Equal keys are not
    // merged, so duplicates come back in row order.
    if (Key.empty() && Value.empty()) continue;
    Out.emplace_back(std::move(Key), std::move(Value));
  }
  return Out;
}

void TFrInformationEditor::ActInsertExecute(rtl::TObject*) {
  // The row is added at the end, wherever the current row is. With 3 rows the count becomes 4 and
  // row 3 becomes current; the column stays, so a caller that wants the key column sets it itself.
  SgProperties->SetRowCount(SgProperties->GetRowCount() + 1);
  SgProperties->SetRow(SgProperties->GetRowCount() - 1);
}

void TFrInformationEditor::ActDeleteExecute(rtl::TObject*) {
  // The cell editor is closed first, so that it does not stay open over text that is about to move
  // up from the row below.
  SgProperties->SetEditorMode(false);
  const int Count = SgProperties->GetRowCount();
  // Moves the following rows up by one. With rows A, B, C and B current, C is copied to row 1; if
  // the last row is current, nothing is copied.
  for (int Row = SgProperties->GetRow(); Row + 1 < Count; ++Row)
    for (int Col = 0; Col < 2; ++Col) SgProperties->SetCells(Col, Row, SgProperties->GetCells(Col, Row + 1));
  // The last row is now a duplicate or the deleted row itself. It is blanked before the count
  // falls, because a string grid can keep the text of rows beyond its count and show it again when
  // it grows.
  for (int Col = 0; Col < 2; ++Col) SgProperties->SetCells(Col, Count - 1, "");
  if (Count > 1) SgProperties->SetRowCount(Count - 1);
}

void TFrInformationEditor::SgPropertiesKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState) {
  if (Key != win::VK_TAB && Key != win::VK_RETURN) return;
  // Zero marks the key as handled, so the grid does not act on it as well.
  Key = 0;
  if (SgProperties->GetCol() == 0) {
    SgProperties->SetCol(1);
  } else if (SgProperties->GetRow() == SgProperties->GetRowCount() - 1) {
    // On the value of the last row the grid grows. With 2 rows and row 1 current, the count
    // becomes 3 and row 2 current, and the next line moves to its key. The handler ignores its
    // argument.
    ActInsertExecute(ActInsert);
    SgProperties->SetCol(0);
  } else {
    SgProperties->SetRow(SgProperties->GetRow() + 1);
    SgProperties->SetCol(0);
  }
}

}  // namespace wardling::editor
