/*
 * Builds a dockable window whose tool bar can be hidden and can show captions on its buttons, both
 * switched by checkable commands. FormCreate works on the bar the constructor made, so it must
 * come later; it restores both settings from the desktop ini. After that an execute handler
 * inverts its command's check mark, changes the bar and stores the result, while the update
 * handler copies the bar's state back into the check mark. The bar itself holds the state.
 */
#include "Loomwatch/Source/OvDockToolFormBase.h"

#include "rtl/ClassBuilder.h"
#include "vcl/Controls.h"

namespace loomwatch {

OV_DEFINE_CLASS(TDockableToolbarFormBase, "OvDockToolFormBase") {}

namespace {

// The item takes its caption, check mark and click handling from the action, so the menus need no
// handlers of their own.
vcl::TMenuItem* AddActionItem(vcl::TPopupMenu* Menu, vcl::TAction* Action) {
  auto* Item = rtl::Create<vcl::TMenuItem>(Menu);
  Item->SetAction(Action);
  Menu->GetItems()->Add(Item);
  return Item;
}

}  // namespace

TDockableToolbarFormBase::TDockableToolbarFormBase(rtl::TComponent* AOwner) : hostapi::TDockableForm(AOwner) {
  SetName("DockableToolbarFormBase");
  SetCaption("ToolbarForm");
  SetClientWidth(342);
  SetClientHeight(149);
  SetShowHint(true);

  ToolActionList = rtl::Create<vcl::TActionList>(this);
  ToolActionList->SetName("ToolActionList");
  ToolbarCmd = rtl::Create<vcl::TAction>(this);
  ToolbarCmd->SetName("ToolbarCmd");
  ToolbarCmd->SetCaption("&Toolbar");
  ToolbarCmd->SetChecked(true);
  ToolbarCmd->OnExecute = rtl::MakeMethod(this, &TDockableToolbarFormBase::ToolbarCmdExecute);
  ToolbarCmd->OnUpdate = rtl::MakeMethod(this, &TDockableToolbarFormBase::ToolbarCmdUpdate);
  ToolActionList->AddAction(ToolbarCmd);
  TextLabelsCmd = rtl::Create<vcl::TAction>(this);
  TextLabelsCmd->SetName("TextLabelsCmd");
  TextLabelsCmd->SetCaption("Text &Labels");
  TextLabelsCmd->OnExecute = rtl::MakeMethod(this, &TDockableToolbarFormBase::TextLabelsCmdExecute);
  TextLabelsCmd->OnUpdate = rtl::MakeMethod(this, &TDockableToolbarFormBase::TextLabelsCmdUpdate);
  ToolActionList->AddAction(TextLabelsCmd);

  PopupMenu1 = rtl::Create<vcl::TPopupMenu>(this);
  PopupMenu1->SetName("PopupMenu1");
  AddActionItem(PopupMenu1, ToolbarCmd);
  ToolbarPopupMenu = rtl::Create<vcl::TPopupMenu>(this);
  ToolbarPopupMenu->SetName("ToolbarPopupMenu");
  AddActionItem(ToolbarPopupMenu, TextLabelsCmd);
  SetPopupMenu(PopupMenu1);

  Splitter1 = rtl::Create<vcl::TSplitter>(this);
  Splitter1->SetName("Splitter1");
  Splitter1->SetParent(this);
  Splitter1->SetAlign(vcl::TAlign::alTop);
  Splitter1->SetHeight(3);
  Splitter1->SetCursor(vcl::crVSplit);
  Splitter1->SetVisible(false);

  ToolBar1 = rtl::Create<vcl::TToolBar>(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(vcl::TAlign::alTop);
  ToolBar1->SetAutoSize(true);
  ToolBar1->SetBorderWidth(1);
  ToolBar1->SetIndent(4);
  ToolBar1->SetList(true);
  // A right click on the bar offers Text Labels, one elsewhere on the form offers Toolbar, so a
  // hidden bar can still be brought back.
  ToolBar1->SetPopupMenu(ToolbarPopupMenu);

  OnCreate = rtl::MakeMethod(this, &TDockableToolbarFormBase::FormCreate);
}

void TDockableToolbarFormBase::FormCreate(rtl::TObject* Sender) {
  hostapi::TDockableForm::FormCreate(Sender);
  hostapi::TIDEIniFile* Ini = hostapi::IDEIniFile();
  ToolBar1->SetVisible(Ini->ReadBool(IniSection(), ToolbarIniKey, true));
  // Going through the setter also writes the value just read, or the default false, back to the
  // ini.
  SetTextLabelsOnButtons(Ini->ReadBool(IniSection(), TextLabelsIniKey, false));
  // Twice over, so the bar is laid out afresh in its final state.
  ApplyTextLabels(!GetTextLabelsOnButtons());
  // With labels stored as off, the first call turns them on and this one off again. Each asks for
  // the opposite of the current state, so neither stops at the early return, and neither writes
  // the ini.
  ApplyTextLabels(!GetTextLabelsOnButtons());
}

bool TDockableToolbarFormBase::GetTextLabelsOnButtons() const { return ToolBar1->GetShowCaptions(); }

void TDockableToolbarFormBase::SetTextLabelsOnButtons(bool Value) {
  ApplyTextLabels(Value);
  hostapi::IDEIniFile()->WriteBool(IniSection(), TextLabelsIniKey, Value);
}

void TDockableToolbarFormBase::ApplyTextLabels(bool Value) {
  if (ToolBar1->GetShowCaptions() == Value) return;
  LockDrawing();
  // Whatever happens while the buttons move, the bar is made anew and drawing comes back.
  struct TRestore {
    TDockableToolbarFormBase* Form;
    ~TRestore() {
      // The order matters: the window is rebuilt while drawing is still locked, and the repaint is
      // requested once drawing is possible again.
      Form->ToolBar1->RecreateWnd();
      Form->UnlockDrawing();
      Form->ToolBar1->Invalidate();
    }
  } Restore{this};
  ToolBar1->SetShowHint(true);
  ToolBar1->SetShowCaptions(Value);
  vcl::TToolButton* Previous = nullptr;
  for (int I = 0; I < ToolBar1->ButtonCount(); ++I) {
    vcl::TToolButton* Button = ToolBar1->Buttons(I);
    if (Button->GetStyle() == vcl::TToolButtonStyle::tbsSeparator) {
      Button->SetWidth(4);
      // A separator is placed from its predecessor's left edge: after a button at 40 it goes to
      // 60. A leading separator has no predecessor and is not moved.
      if (Previous) Button->SetLeft(Previous->GetLeft() + 20);
    } else {
      Button->SetAutoSize(true);
    }
    Previous = Button;
  }
  ToolBar1->SetAutoSize(true);
  ToolBar1->ArrangeButtons();
}

void TDockableToolbarFormBase::ShowDockableForm() {
  if (GetFloating()) {
    Show();
  } else {
    ForceShow();
    hostapi::FocusWindow(this);
  }
  if (CanFocus()) SetFocus();
}

// Hides the bar directly, without writing the ini, so the stored choice is untouched. Name becomes
// both component name and desktop section, whereas IniSection goes by the class name.
void TDockableToolbarFormBase::SetUpDebuggerWindow(const char* Name, const char* Caption) {
  SetName(Name);
  SetCaption(Caption);
  SetColor(vcl::clWindow);
  SetDoubleBuffered(true);
  SetKeyPreview(true);
  GetHorzScrollBar()->SetSmooth(true);
  GetHorzScrollBar()->SetTracking(true);
  GetVertScrollBar()->SetVisible(false);
  SetClientWidth(713);
  SetClientHeight(282);
  ToolBar1->SetVisible(false);
  Splitter1->SetHeight(4);
  SetDeskSection(Name);
  SetSaveStateNecessary(true);
}

void TDockableToolbarFormBase::ToolbarCmdExecute(rtl::TObject*) {
  // Relies on the check mark matching the bar, which ToolbarCmdUpdate sees to; the value stored is
  // the visibility read back after the change.
  ToolBar1->SetVisible(!ToolbarCmd->GetChecked());
  hostapi::IDEIniFile()->WriteBool(IniSection(), ToolbarIniKey, ToolBar1->GetVisible());
}

void TDockableToolbarFormBase::ToolbarCmdUpdate(rtl::TObject*) { ToolbarCmd->SetChecked(ToolBar1->GetVisible()); }

void TDockableToolbarFormBase::TextLabelsCmdExecute(rtl::TObject*) { SetTextLabelsOnButtons(!TextLabelsCmd->GetChecked()); }

void TDockableToolbarFormBase::TextLabelsCmdUpdate(rtl::TObject*) { TextLabelsCmd->SetChecked(GetTextLabelsOnButtons()); }

}  // namespace loomwatch
