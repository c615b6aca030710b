// Forms of the class library's controls as the user leaves them, saved as PNG files: a key/value
// dialog (a tool bar with captions, a string grid typed through with Tab, OK and Cancel buttons), a
// settings form (bevelled panels on a white page, a combo box completing what was typed, a buttoned
// edit with its left image, track bars, a speed button, check boxes) and a tree (nodes moved with their
// subtree, something dragged over a node). Input goes through the same paths as the user's keys and
// mouse. Prints the file names (controlsgallery --help).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "OvProgram.h"
#include "rtl/Method.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlPicture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace vcl;

void Pump() { Application->ProcessMessages(); }

template <class T>
T* Put(TWinControl* Parent, int L, int T_, int W, int H) {
  auto* C = rtl::Create<T>(Parent);
  C->SetParent(Parent);
  C->SetBounds(L, T_, W, H);
  return C;
}

// A 16 x 16 picture of one colour with a dark square in it, for the tool bar and the edit button.
TImageList* Icons(rtl::TComponent* Owner) {
  auto* L = rtl::Create<TImageList>(Owner);
  for (TColor C : {clGreen, clRed, clNavy}) {
    TBitmap B(16, 16);
    B.Fill(clFuchsia);
    B.GetCanvas()->GetBrush()->SetColor(C);
    B.GetCanvas()->GetPen()->SetColor(clBlack);
    B.GetCanvas()->RoundRect(1, 1, 15, 15, 6, 6);
    L->AddMasked(&B, clFuchsia);
  }
  return L;
}

// The key/value dialog: its grid's key handler walks key, value, next row and grows the grid.
struct TKeyValueDialog {
  TForm* Form = nullptr;
  TStringGrid* Grid = nullptr;
  void GridKeyDown(rtl::TObject*, uint16_t& Key, TShiftState) {
    if (Key != win::VK_TAB && Key != win::VK_RETURN) return;
    Key = 0;
    if (Grid->GetCol() == 0) {
      Grid->SetCol(1);
      return;
    }
    if (Grid->GetRow() == Grid->GetRowCount() - 1) Grid->SetRowCount(Grid->GetRowCount() + 1);
    Grid->SetRow(Grid->GetRow() + 1);
    Grid->SetCol(0);
  }
  void Build() {
    Form = rtl::Create<TForm>(nullptr);
    Form->SetName("KeyValueDialog");
    Form->SetCaption("Information editor");
    Form->SetBounds(0, 0, 430, 260);
    Form->SetColor(clWindow);
    auto* Bar = rtl::Create<TToolBar>(Form);
    Bar->SetParent(Form);
    Bar->SetAlign(TAlign::alTop);
    Bar->SetImages(Icons(Form));
    Bar->SetList(true);
    Bar->SetShowCaptions(true);
    Bar->SetAutoSize(true);
    int Image = 0;
    for (const char* Caption : {"Insert", "Delete row"}) {
      auto* B = rtl::Create<TToolButton>(Form);
      B->SetParent(Bar);
      B->SetCaption(Caption);
      B->SetImageIndex(Image++);
    }
    auto* Bottom = rtl::Create<TPanel>(Form);
    Bottom->SetParent(Form);
    Bottom->SetHeight(41);
    Bottom->SetAlign(TAlign::alBottom);
    for (TBitBtnKind Kind : {TBitBtnKind::bkOK, TBitBtnKind::bkCancel}) {
      auto* B = Put<TBitBtn>(Bottom, Kind == TBitBtnKind::bkOK ? 260 : 344, 8, 75, 25);
      B->SetKind(Kind);
      B->SetAnchors({TAnchorKind::akTop, TAnchorKind::akRight});
      B->SetTabStop(false);
    }
    Grid = rtl::Create<TStringGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(TAlign::alClient);
    Grid->SetAlignWithMargins(true);
    Grid->SetColCount(2);
    Grid->SetRowCount(1);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetDefaultColWidth(200);
    Grid->SetOptions({TGridOption::goVertLine, TGridOption::goHorzLine, TGridOption::goDrawFocusSelected,
                      TGridOption::goColSizing, TGridOption::goEditing});
    Grid->OnKeyDown = rtl::MakeMethod(this, &TKeyValueDialog::GridKeyDown);
    Form->Show();
    Grid->SetFocus();
    for (const char* Text : {"floor", "2", "wing", "east", "contact", "front desk"}) {
      win::SendText(Text);
      win::SendKeyPress(win::VK_TAB);
      Pump();
    }
  }
};

TForm* SettingsForm() {
  auto* Form = rtl::Create<TForm>(nullptr);
  Form->SetName("SettingsForm");
  Form->SetCaption("Settings");
  Form->SetBounds(0, 0, 480, 300);
  Form->SetColor(clWindow);
  TImageList* Images = Icons(Form);

  auto* Heading = Put<TPanel>(Form, 8, 8, 464, 32);
  Heading->SetCaption("Raised panel: its parent's white inside the bevel");
  auto* Sunken = Put<TPanel>(Form, 8, 48, 220, 236);
  Sunken->SetBevelOuter(TBevelCut::bvLowered);
  Sunken->SetBevelWidth(2);

  auto* Units = Put<TComboBox>(Sunken, 12, 12, 196, 23);
  for (const char* S : {"Meters", "Centimeters", "Inches"}) Units->GetItems()->Add(S);
  auto* Filter = Put<TButtonedEdit>(Sunken, 12, 44, 196, 23);
  Filter->SetImages(Images);
  Filter->GetLeftButton()->SetImageIndex(2);
  Filter->GetLeftButton()->SetVisible(true);
  auto* Hue = Put<TTrackBar>(Sunken, 12, 76, 196, 40);
  Hue->SetMax(99);
  Hue->SetPageSize(10);
  Hue->SetFrequency(10);
  auto* Flat = Put<TTrackBar>(Sunken, 12, 120, 196, 40);
  Flat->SetTickStyle(TTickStyle::tsNone);
  Flat->SetPosition(7);
  auto* Tags = Put<TCheckBox>(Sunken, 12, 168, 196, 17);
  Tags->SetCaption("Call-stack tags in the editor");
  Tags->SetChecked(true);
  auto* Merge = Put<TCheckBox>(Sunken, 12, 192, 196, 17);
  Merge->SetCaption("Merge other frames");

  auto* Right = Put<TPanel>(Form, 240, 48, 232, 236);
  Right->SetBevelOuter(TBevelCut::bvNone);
  Right->SetBorderStyle(TPanelBorderStyle::bsSingle);
  auto* Threads = rtl::Create<TSpeedButton>(Form);
  Threads->SetParent(Right);
  Threads->SetBounds(0, 0, 230, 22);
  Threads->SetAlign(TAlign::alBottom);
  Threads->SetFlat(true);
  Threads->SetMargin(8);
  Threads->SetImages(Images);
  Threads->SetImageIndex(0);
  Threads->SetCaption("(no threads)");
  auto* Swatch = Put<TPanel>(Right, 12, 12, 60, 40);
  Swatch->SetColor(clBlack);
  auto* Inner = Put<TPanel>(Swatch, 0, 0, 10, 10);
  Inner->SetBevelOuter(TBevelCut::bvNone);
  Inner->SetColor(RGB(0, 51, 153));
  Inner->SetAlignWithMargins(true);
  Inner->GetMargins()->SetBounds(2, 2, 2, 2);
  Inner->SetAlign(TAlign::alClient);

  Form->Show();
  // The user types "cen" into the combo: it completes to the item; pages the first track bar twice.
  Units->SetFocus();
  win::SendText("cen");
  Pump();
  Hue->SetFocus();
  win::SendKeyPress(0x22);
  win::SendKeyPress(0x22);
  Pump();
  Filter->SetFocus();
  win::SendText("zone");
  Pump();
  return Form;
}

TForm* TreeForm() {
  auto* Form = rtl::Create<TForm>(nullptr);
  Form->SetName("TreeForm");
  Form->SetCaption("Scene tree");
  Form->SetBounds(0, 0, 300, 240);
  Form->SetColor(clWindow);
  auto* Tree = rtl::Create<TTreeView>(Form);
  Tree->SetParent(Form);
  Tree->SetAlign(TAlign::alClient);
  Tree->SetHideSelection(false);
  TTreeNodes* N = Tree->GetItems();
  N->Add(nullptr, "Object Tree Hierarchy");
  TTreeNode* Scene = N->Add(nullptr, "Scene");
  TTreeNode* Ground = N->AddChild(Scene, "Ground floor");
  TTreeNode* First = N->AddChild(Scene, "First floor");
  TTreeNode* Zones = N->AddChild(First, "Zones");
  N->AddChild(Zones, "Lobby");
  N->AddChild(Zones, "Kitchen");
  N->AddChild(First, "Beacons");
  // The zones belong on the ground floor: moved there with their children.
  Zones->MoveTo(Ground, TNodeAttachMode::naAddChild);
  Tree->FullExpand();
  Tree->SetSelected(Zones);
  auto* Source = rtl::Create<TEdit>(Form);
  Source->SetParent(Form);
  Source->SetAlign(TAlign::alBottom);
  Source->SetText("New beacon");
  Source->SetDragMode(TDragMode::dmAutomatic);
  Form->Show();
  Pump();
  // Something dragged over "First floor" (held there, not dropped): the tree shows its drop target.
  struct TAccept {
    void Over(rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& Accept) { Accept = true; }
  };
  static TAccept Accept;
  Tree->OnDragOver = rtl::MakeMethod(&Accept, &TAccept::Over);
  const int FirstFloorRow = 6;
  const rtl::TPoint At =
      Source->ScreenToClient(Tree->ClientToScreen(rtl::TPoint(60, FirstFloorRow * Tree->GetItemHeight() + 4)));
  win::SendMouseButton(Source->GetHandle(), win::TMouseButtonId::Left, true, {5, 5});
  win::SendMouseMove(Source->GetHandle(), {40, 5});
  win::SendMouseMove(Source->GetHandle(), At);
  Pump();
  return Form;
}

const ovapp::TProgram Program{
    "controlsgallery",
    "[options]",
    "Builds three forms of the class library's controls, drives them with the user's keys and mouse,\n"
    "saves them as controls-grid.png, controls-settings.png and controls-tree.png and prints the file names.",
    {{"--out-dir <dir>", "the folder the pictures go to, which must exist (default: the current folder)"}},
    "Exit code: 0 when the pictures were saved; 1 when they could not be; 2 for wrong options.\n"};

}  // namespace

int main(int argc, char** argv) {
  std::string Dir = ".";
  if (const std::optional<int> Exit = ovapp::ParseOutDirCommandLine(Program, argc, argv, Dir)) return *Exit;
  try {
    TKeyValueDialog Dialog;
    Dialog.Build();
    TForm* Settings = SettingsForm();
    TForm* Tree = TreeForm();
    struct {
      TForm* Form;
      const char* File;
    } Shots[] = {{Dialog.Form, "controls-grid.png"}, {Settings, "controls-settings.png"}, {Tree, "controls-tree.png"}};
    for (const auto& S : Shots) {
      const std::string File = Dir + "/" + S.File;
      PaintToPNG(S.Form, File);
      std::cout << File << '\n';
    }
    // The drag still held over the tree ends without a drop.
    win::SendKeyPress(win::VK_ESCAPE);
    Pump();
    for (const auto& S : Shots) S.Form->Free();
  } catch (const std::exception& E) {
    std::cerr << "controlsgallery: " << E.what() << '\n';
    return 1;
  }
  return 0;
}
