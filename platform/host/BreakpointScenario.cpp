// Scenario commands about breakpoints in the code editor's gutter, the popup menus their clicks open
// (the editor's own breakpoint menu or one a plug-in shows instead) and the options dialog.
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ScenarioCommands.h"
#include "host/EditorBreakpoints.h"
#include "host/IDEForms.h"
#include "host/OptionsDialog.h"
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlPicture.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace host::scenario {

namespace {

// The popup menu the last gutter click opened; cleared when it dies.
class TOpenedMenu : public rtl::TComponent {
public:
  // Null while no menu is recorded. It changes only through Set and Notification, so it does not
  // point at a destroyed menu.
  vcl::TPopupMenu* Menu = nullptr;
  void Set(vcl::TPopupMenu* Value) {
    // The old menu forgets this watcher before the pointer moves on, so a later end of that menu
    // no longer concerns it. Setting the same menu again drops and renews the registration.
    if (Menu) Menu->RemoveFreeNotification(this);
    Menu = Value;
    if (Menu) Menu->FreeNotification(this);
  }

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    rtl::TComponent::Notification(AComponent, Operation);
    // OpenedMenu then fails with a message instead of handing out a dead pointer.
    if (Operation == rtl::TOperation::opRemove && AComponent == Menu) Menu = nullptr;
  }
};

// The one record that gutter-click fills and that menu-choose, menu-screenshot and print
// opened-menu read.
TOpenedMenu& Opened() {
  // Kept for the life of the process, as the runner's dialog responder is.
  static auto* M = new TOpenedMenu;
  return *M;
}

// Walks the ownership tree below Owner, which must not be null, and notes how often each popup
// menu has been opened so far.
void CollectPopupMenus(rtl::TComponent* Owner, std::map<vcl::TPopupMenu*, int>& Out) {
  for (int K = 0; K < Owner->ComponentCount(); ++K) {
    rtl::TComponent* C = Owner->Components(K);
    if (auto* P = dynamic_cast<vcl::TPopupMenu*>(C)) Out[P] = P->PopupCount();
    CollectPopupMenus(C, Out);
  }
}

// A snapshot to compare with a later one. Only menus owned, directly or through other components,
// by the application are found. Without an application the map is empty.
std::map<vcl::TPopupMenu*, int> PopupMenus() {
  std::map<vcl::TPopupMenu*, int> Menus;
  if (vcl::Application) CollectPopupMenus(vcl::Application, Menus);
  return Menus;
}

// Never returns null, because Fail does not return; callers use the result unchecked.
vcl::TPopupMenu* OpenedMenu() {
  if (!Opened().Menu) Fail("no menu is open (a gutter-click opens one)");
  return Opened().Menu;
}

// The middle of a line's breakpoint cell.
rtl::TPoint BreakpointCellPoint(TContext& C, int32_t Line) {
  // A missing edit window and a window without an edit control both end as a null E, so one check
  // covers them.
  TEditControl* E = C.Host.GetEditWindowForm() ? C.Host.GetEditWindowForm()->GetEditControl() : nullptr;
  if (!E || !E->GetEditView()) Fail("no file is open");
  TEditView* V = E->GetEditView();
  const int32_t Row = V->ScreenRowOf(Line);
  // Row counts from the top of the visible part, so a line scrolled out of view is refused rather
  // than clicked at a point outside the rows.
  if (Line < 1 || Row < 0 || Row >= V->GetRowCount()) Fail("line " + std::to_string(Line) + " is not on screen");
  // Half a cell is added to reach the middle: row 0 gives half a cell height down, row 2 gives two
  // and a half.
  return rtl::TPoint(BreakpointCellWidth / 2, Row * EditorCellHeight + EditorCellHeight / 2);
}

// Dispatches the waiting messages, so that input sent just before has been handled when the next
// step looks at its effect.
void Handle() { vcl::Application->ProcessMessages(); }

// Goes depth first, indenting two spaces a level, so an item at depth 2 starts after four spaces.
// Captions are written as stored, with their hotkey marks, unlike in the picture.
void PrintMenu(std::ostream& Out, vcl::TMenuItem* Parent, int Depth) {
  for (int K = 0; K < Parent->Count(); ++K) {
    vcl::TMenuItem* I = Parent->Items(K);
    Out << std::string(static_cast<size_t>(Depth) * 2, ' ');
    // A separator has no caption or state worth printing, so it ends its line here.
    if (I->IsLine()) {
      Out << "-\n";
      continue;
    }
    Out << '"' << I->GetCaption() << '"';
    if (I->GetChecked()) Out << " (checked)";
    if (!I->GetEnabled()) Out << " (disabled)";
    if (I->GetImageIndex() >= 0) Out << " [image]";
    Out << '\n';
    PrintMenu(Out, I, Depth + 1);
  }
}

// A picture of a menu as it would open: one column per level along Path (the items of the menu, then
// of each item named by Path), each item with its check mark, image and caption.
void PaintMenuPicture(vcl::TPopupMenu* Menu, const std::string& Path, const std::string& FileName) {
  constexpr int ColumnWidth = 230, RowHeight = 22, Pad = 4;
  // Columns[N] is the item whose children fill column N; the first is the menu's invisible root
  // item.
  std::vector<vcl::TMenuItem*> Columns{Menu->Items()};
  if (!Path.empty()) {
    vcl::TMenuItem* Item = Menu->Items();
    // Each key is looked up only among the children of the item before it. The path A/B gives
    // three columns: the root's items, those of A and those of B. An empty path leaves just the
    // root's.
    for (const std::string& Key : rtl::SplitString(Path, "/")) {
      Item = ChildByNameOrCaption(Item, Key);
      if (!Item) Fail("no menu item '" + Key + "' in '" + Path + "'");
      Columns.push_back(Item);
    }
  }
  int Rows = 0;
  for (vcl::TMenuItem* C : Columns) Rows = std::max(Rows, C->Count());
  // The picture fits the longest column: two columns with at most 5 items give 460 by 118 pixels
  // (5 * 22 + 2 * 4).
  vcl::TBitmap Picture(ColumnWidth * static_cast<int>(Columns.size()), Rows * RowHeight + 2 * Pad);
  vcl::TCanvas* Canvas = Picture.GetCanvas();
  // This background stays visible below columns that are shorter than the longest one.
  Canvas->GetBrush()->SetColor(vcl::clWindow);
  Canvas->FillRect(rtl::TRect(0, 0, Picture.GetWidth(), Picture.GetHeight()));
  Canvas->GetFont()->Assign(vcl::Screen->GetMessageFont());
  for (size_t Col = 0; Col < Columns.size(); ++Col) {
    vcl::TMenuItem* Parent = Columns[Col];
    const int X0 = static_cast<int>(Col) * ColumnWidth;
    // The items of the column before leave the brush clear, and a clear brush would not fill the
    // panel.
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    Canvas->GetBrush()->SetColor(vcl::clMenu);
    Canvas->FillRect(rtl::TRect(X0 + 1, 1, X0 + ColumnWidth - 1, Parent->Count() * RowHeight + 2 * Pad - 1));
    Canvas->GetBrush()->SetColor(vcl::clGrayText);
    Canvas->FrameRect(rtl::TRect(X0, 0, X0 + ColumnWidth, Parent->Count() * RowHeight + 2 * Pad));
    for (int K = 0; K < Parent->Count(); ++K) {
      vcl::TMenuItem* I = Parent->Items(K);
      const int Y = Pad + K * RowHeight;
      // With a clear brush, text is drawn without a box of background colour over the highlight or
      // the panel.
      Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
      if (I->IsLine()) {
        Canvas->GetPen()->SetColor(vcl::clGrayText);
        Canvas->MoveTo(X0 + 30, Y + RowHeight / 2);
        Canvas->LineTo(X0 + ColumnWidth - 8, Y + RowHeight / 2);
        continue;
      }
      // An item is highlighted when its children fill the next column, so the last column has no
      // highlight.
      const bool Highlight = Col + 1 < Columns.size() && Columns[Col + 1] == I;
      if (Highlight) {
        Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
        Canvas->GetBrush()->SetColor(vcl::clHighlight);
        Canvas->FillRect(rtl::TRect(X0 + 2, Y, X0 + ColumnWidth - 2, Y + RowHeight));
        Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
      }
      // Drawn after the highlight, so that the check box stays visible on a highlighted item.
      // FrameRect takes its colour from the brush, hence the change of colour in between.
      if (I->GetChecked()) {
        Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
        Canvas->GetBrush()->SetColor(vcl::clBtnFace);
        Canvas->FillRect(rtl::TRect(X0 + 4, Y + 1, X0 + 26, Y + RowHeight - 1));
        Canvas->GetBrush()->SetColor(vcl::clHighlight);
        Canvas->FrameRect(rtl::TRect(X0 + 4, Y + 1, X0 + 26, Y + RowHeight - 1));
        Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
      }
      // An image takes the place of the check glyph: a checked item with an image shows the image
      // inside the box, one without shows the letter v. An image 16 pixels high is drawn 3 pixels
      // down in the 22 pixel row.
      if (vcl::TCustomImageList* Images = I->GetImageList(); Images && I->GetImageIndex() >= 0)
        Images->Draw(Canvas, X0 + 7, Y + (RowHeight - Images->GetHeight()) / 2, I->GetImageIndex(), I->GetEnabled());
      else if (I->GetChecked())
        Canvas->TextOut(X0 + 11, Y + (RowHeight - Canvas->TextHeight("v")) / 2, "v");
      // Disabled wins over highlighted, so a disabled item on the path keeps its gray text.
      Canvas->GetFont()->SetColor(!I->GetEnabled() ? vcl::clGrayText : Highlight ? vcl::clHighlightText : vcl::clMenuText);
      const std::string Caption = vcl::StripHotkey(I->GetCaption());
      Canvas->TextOut(X0 + 34, Y + (RowHeight - Canvas->TextHeight(Caption)) / 2, Caption);
      if (I->Count() > 0) Canvas->TextOut(X0 + ColumnWidth - 16, Y + (RowHeight - Canvas->TextHeight(">")) / 2, ">");
    }
  }
  Picture.SaveToPNG(FileName);
}

// Searches depth first and ignores case. A component's own subtree is searched before its later
// siblings, so of several components with the same name the first in that order is returned. Owner
// itself is not tested; null means not found.
rtl::TComponent* FindOwned(rtl::TComponent* Owner, const std::string& Name) {
  for (int K = 0; K < Owner->ComponentCount(); ++K) {
    rtl::TComponent* C = Owner->Components(K);
    if (rtl::SameText(C->GetName(), Name)) return C;
    if (rtl::TComponent* Found = FindOwned(C, Name)) return Found;
  }
  return nullptr;
}

// Sets a control of the options dialog as the user would: a check box clicked to on or off, a combo
// box's item chosen (by number or text), a track bar moved, a spin edit typed into.
void SetDialogControl(vcl::TCustomForm* Form, const std::string& Name, const std::string& Value) {
  rtl::TComponent* C = FindOwned(Form, Name);
  if (!C) Fail("the options dialog has no control '" + Name + "'");
  if (auto* Check = dynamic_cast<vcl::TCheckBox*>(C)) {
    if (Value != "on" && Value != "off") Fail("a check box is set on or off, not '" + Value + "'");
    if (!Check->GetEnabled()) Fail("the check box '" + Name + "' is disabled");
    // Toggle flips the state, so it is called only when the box is not yet as wanted.
    if (Check->GetChecked() != (Value == "on")) Check->Toggle();
  } else if (auto* Combo = dynamic_cast<vcl::TComboBox*>(C)) {
    // Text comes before number: an item whose text is 3 is chosen by the value 3 wherever it
    // stands. Only a value that matches no text is read as an index, counted from 0.
    int Index = Combo->GetItems()->IndexOf(Value);
    if (Index < 0) Index = IntArg(Value, "item");
    if (Index < 0 || Index >= Combo->GetItems()->Count()) Fail("the combo box '" + Name + "' has no item " + Value);
    Combo->SelectItem(Index);
  } else if (auto* Track = dynamic_cast<vcl::TTrackBar*>(C)) {
    Track->SetPosition(IntArg(Value, "position"));
  } else if (auto* Spin = dynamic_cast<vcl::TSpinEdit*>(C)) {
    Spin->SetValue(IntArg(Value, "value"));
  } else {
    // The class name tells the scenario's writer what kind of control was found under that name.
    Fail("cannot set '" + Name + "' (" + C->ClassName() + ")");
  }
}

// Each row gives a command's name, its least and greatest number of arguments, its usage and its
// handler. The handlers index their required arguments unchecked, so they depend on these limits
// being enforced before the call.
const TCommand Commands[] = {
    {"gutter-click", 1, 3, "gutter-click <line> [right] [ctrl]",
     [](TContext& C, const TArgs& A, const std::string&) {
       bool Right = false, Ctrl = false;
       // The words after the line may come in either order; an unknown one fails before any input
       // is sent.
       for (size_t K = 1; K < A.size(); ++K) {
         if (A[K] == "right")
           Right = true;
         else if (A[K] == "ctrl")
           Ctrl = true;
         else
           Fail("usage: gutter-click <line> [right] [ctrl]");
       }
       // This fails when no file is open, which is why the next line can go through the edit
       // window unchecked.
       const rtl::TPoint P = BreakpointCellPoint(C, IntArg(A[0], "line"));
       const win::HWND W = C.Host.GetEditWindowForm()->GetEditControl()->GetHandle();
       // Must be taken before the input is sent, as the counts after the click are compared with
       // it.
       const std::map<vcl::TPopupMenu*, int> Before = PopupMenus();
       // Ctrl goes down before the mouse input and is released only after the click has been
       // handled, so the code reacting to the click finds it held.
       if (Ctrl) win::SendKeyDown(win::VK_CONTROL);
       win::SendMouseMove(W, P);
       Handle();
       win::SendMouseClick(W, Right ? win::TMouseButtonId::Right : win::TMouseButtonId::Left, P);
       Handle();
       if (Ctrl) win::SendKeyUp(win::VK_CONTROL);
       Handle();
       for (const auto& [Menu, Count] : PopupMenus()) {
         auto It = Before.find(Menu);
         // A menu was opened by this click when its count rose, say from 2 to 3. A menu created
         // during the click is not in the snapshot and is compared with 0.
         if (Menu->PopupCount() > (It == Before.end() ? 0 : It->second)) Opened().Set(Menu);
       }
     }},
    {"menu-choose", -1, -1, "menu-choose <path>",
     [](TContext&, const TArgs&, const std::string& Rest) {
       // Takes the rest of the line rather than split arguments, so that captions may contain
       // spaces.
       const std::string Path = rtl::Trim(Rest);
       if (Path.empty()) Fail("usage: menu-choose <path>");
       vcl::TPopupMenu* Menu = OpenedMenu();
       // The record is cleared before the item's handler runs, so each opened menu can be chosen
       // from once. The local pointer still reaches the menu.
       Opened().Set(nullptr);
       ClickItem(ItemByPath(Menu->Items(), Path), Path);
     }},
    {"menu-screenshot", 1, 2, "menu-screenshot <file.png> [<path>]",
     [](TContext&, const TArgs& A, const std::string&) {
       // The menu stays recorded, so several pictures can be taken before menu-choose.
       PaintMenuPicture(OpenedMenu(), A.size() > 1 ? A[1] : std::string(), A[0]);
     }},
    {"options", 2, 32, "options <page> [<control>=<value> ...] [screenshot=<file.png>] ok|cancel",
     [](TContext&, const TArgs& A, const std::string&) {
       const std::string Answer = A.back();
       if (Answer != "ok" && Answer != "cancel") Fail("the options dialog closes with ok or cancel");
       std::vector<std::pair<std::string, std::string>> Settings;
       std::string Shot;
       // Starts after the page and stops before the last word, which is the answer.
       for (size_t K = 1; K + 1 < A.size(); ++K) {
         // Splits at the first equals sign, so a value may hold more of them: Edit=a=b sets Edit
         // to a=b. An empty name is refused, an empty value is not.
         const size_t Eq = A[K].find('=');
         if (Eq == std::string::npos || Eq == 0) Fail("'" + A[K] + "' is not <control>=<value>");
         // This name is reserved for the picture and never reaches the dialog as a control.
         if (A[K].substr(0, Eq) == "screenshot")
           Shot = A[K].substr(Eq + 1);
         else
           Settings.emplace_back(A[K].substr(0, Eq), A[K].substr(Eq + 1));
       }
       vcl::TScriptedResponder User;
       // The callback captures Settings, Shot and Answer by reference; they are declared before
       // the responder and so outlive it.
       User.ExpectForm("EnvironmentOptionsDialog", [&](vcl::TCustomForm* Form) {
         // Applied in the order written, which matters when one setting enables a check box that a
         // later one sets.
         for (const auto& [Name, Value] : Settings) SetDialogControl(Form, Name, Value);
         // Lets the page react to the settings before its picture is taken.
         Handle();
         if (!Shot.empty()) {
           // The cast is unchecked and relies on the expected form name belonging to this class.
           auto* Pages = static_cast<TEnvironmentOptionsDialog*>(Form)->GetPages();
           vcl::PaintToPNG(Pages->GetActivePage() ? static_cast<vcl::TWinControl*>(Pages->GetActivePage()) : Form, Shot);
         }
         return Answer == "ok" ? vcl::mrOk : vcl::mrCancel;
       });
       // Declared after User and so destroyed before it, which keeps the registration from
       // outliving the responder.
       vcl::TDialogResponderScope Scope(&User);
       ExecuteOptionsDialog(A[0]);
     }},
};

bool Print(TContext& C, const TArgs& A) {
  // False tells the caller that the word is not one handled here.
  if (A[0] != "opened-menu") return false;
  PrintMenu(C.Out, OpenedMenu()->Items(), 0);
  return true;
}

}  // namespace

}  // namespace host::scenario

namespace host {

TScenarioCommandTable BreakpointScenarioCommands() {
  using namespace scenario;
  // The row count is computed, so a new command needs only its row; the help text has to be
  // extended by hand.
  return {Commands, sizeof(Commands) / sizeof(Commands[0]), R"(Breakpoints in the gutter and the options dialog:
  gutter-click <line> [right] [ctrl]
                            click the breakpoint cell of a line (the gutter's leftmost pixels;
                            with Ctrl held): the editor sets or removes a breakpoint there, a
                            right click on one opens its breakpoint menu (or what a plug-in
                            opens instead)
  menu-choose <path>        choose an item of the menu the last gutter click opened (the rest of
                            the line; names or captions joined by '/')
  menu-screenshot <file.png> [<path>]
                            save a picture of that menu, opened along the path of sub-menus
  options <page> [<control>=<value> ...] [screenshot=<file.png>] ok|cancel
                            open the options dialog at a page, set its controls by name as the
                            user does (check boxes on or off, a combo box's item by text or
                            number, a track bar's or spin edit's number), save a picture of the
                            page, and close the dialog with OK or Cancel
  print opened-menu         the menu the last gutter click opened: captions, check marks, images
)", Print};
}

}  // namespace host
