/*
 * Exercises menu item trees and their ownership, actions bound to items, popup menus, shortcut
 * keys and image lists, mostly through return values and state rather than painted windows. Trees
 * are built with NewItem, and Names turns a parent's children into a list of strings, so order and
 * membership are compared in one step. Handlers sit in small structs that count or record their
 * calls. Those counts run on through a test, so an expected number depends on the calls made
 * before it, and steps cannot be moved freely.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "VclTestSupport.h"
#include "rtl/Method.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace {

using namespace vcl;

using MenusTest = vcltest::VclTest;

// An empty caption falls back to the name, so this helper cannot make an item without a caption.
// The item has an owner but no parent yet: it belongs to no menu until Add or Insert places it.
// With a null Owner the caller must see to its freeing.
TMenuItem* NewItem(rtl::TComponent* Owner, const std::string& Name, const std::string& Caption = "") {
  auto* I = rtl::Create<TMenuItem>(Owner);
  I->SetName(Name);
  I->SetCaption(Caption.empty() ? Name : Caption);
  return I;
}

// Lists direct children in index order by component name, not by caption; deeper levels are not
// visited.
std::vector<std::string> Names(TMenuItem* Parent) {
  std::vector<std::string> R;
  for (int I = 0; I < Parent->GetCount(); ++I) R.push_back(Parent->Items(I)->GetName());
  return R;
}

TEST_F(MenusTest, ItemsInsertAndFindByIndex) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Menu = rtl::Create<TMainMenu>(Form);
  TMenuItem* Root = Menu->GetItems();
  auto* File = NewItem(Form, "FileMenu", "&File");
  auto* Run = NewItem(Form, "RunMenu", "&Run");
  auto* Help = NewItem(Form, "HelpMenu", "&Help");
  Root->Add(File);
  Root->Add(Help);
  // Help moves from index 1 to 2 to make room.
  Root->Insert(1, Run);
  EXPECT_EQ(Names(Root), (std::vector<std::string>{"FileMenu", "RunMenu", "HelpMenu"}));
  EXPECT_EQ(Root->IndexOf(Run), 1);
  EXPECT_EQ(Run->GetMenuIndex(), 1);
  EXPECT_EQ(Run->GetParent(), Root);
  EXPECT_EQ(Run->GetParentMenu(), Menu);
  EXPECT_EQ(Root->Find("run"), Run);  // captions without hot keys, ignoring case
  EXPECT_EQ(Root->Find("Debug"), nullptr);

  auto* Extra = NewItem(Form, "Extra");
  // With three items the insert positions run from 0 to 3, so 4 and -1 are refused, while reading
  // stops at index 2 and Items(3) throws. The refused inserts leave Extra without a parent, which
  // lets Run take it below.
  EXPECT_THROW(Root->Insert(4, Extra), EMenuError);
  EXPECT_THROW(Root->Insert(-1, Extra), EMenuError);
  EXPECT_THROW(Root->Insert(0, Run), EMenuError);  // already in the menu
  EXPECT_THROW(Root->Items(3), EMenuError);
  Run->Add(Extra);
  // Extra already hangs under Run, so accepting Run as its child would close the tree into a loop.
  EXPECT_THROW(Extra->Add(Run), EMenuError);  // its own ancestor
  // An index equal to the count is allowed and appends.
  Root->Insert(Root->GetCount(), NewItem(Form, "Tail"));
  EXPECT_EQ(Root->Items(3)->GetName(), "Tail");

  // Delete and Remove take items out without freeing them; moving an item keeps the others' order.
  Root->Delete(0);
  EXPECT_EQ(File->GetParent(), nullptr);
  EXPECT_EQ(Names(Root), (std::vector<std::string>{"RunMenu", "HelpMenu", "Tail"}));
  Root->Remove(Help);
  // Removing an item that is no longer there is a quiet no-op, unlike the bad inserts above, which
  // throw.
  Root->Remove(Help);
  EXPECT_EQ(Root->IndexOf(Help), -1);
  Root->Insert(0, Help);
  // The order before is HelpMenu, RunMenu, Tail. The new index counts positions after the move, so
  // 2 puts HelpMenu last.
  Help->SetMenuIndex(2);
  EXPECT_EQ(Names(Root), (std::vector<std::string>{"RunMenu", "Tail", "HelpMenu"}));
  // File left the menu with Delete(0), yet the form still owns it and finds it by name.
  EXPECT_EQ(Form->FindComponent("FileMenu"), File);
}

TEST_F(MenusTest, ItemsDieWithTheirParentAndLeaveItWhenFreed) {
  auto* Owner = Own(rtl::Create<rtl::TComponent>(nullptr));
  auto* Menu = rtl::Create<TPopupMenu>(Owner);
  auto* Top = NewItem(Owner, "Top");
  auto* Sub1 = NewItem(Owner, "Sub1");
  auto* Sub2 = NewItem(Owner, "Sub2");
  Menu->GetItems()->Add(Top);
  Top->Add(Sub1);
  Top->Add(Sub2);
  Sub1->Free();
  EXPECT_EQ(Names(Top), std::vector<std::string>{"Sub2"});
  // Sub1 is already gone, so the drop of three is made up of the menu itself, Top and Sub2.
  int Before = Owner->ComponentCount();
  Menu->Free();  // frees the tree: Top and Sub2 leave their owner
  EXPECT_EQ(Owner->ComponentCount(), Before - 3);
  EXPECT_EQ(Owner->FindComponent("Sub2"), nullptr);

  // Clear frees the children, an owner that dies first takes its items out of the tree.
  auto* Menu2 = rtl::Create<TMainMenu>(Owner);
  // A gets a different owner from the menu's, so that it can die while the tree holding it lives
  // on.
  auto* ItemOwner = rtl::Create<rtl::TComponent>(nullptr);
  Menu2->GetItems()->Add(NewItem(ItemOwner, "A"));
  Menu2->GetItems()->Add(NewItem(Owner, "B"));
  ItemOwner->Free();
  EXPECT_EQ(Names(Menu2->GetItems()), std::vector<std::string>{"B"});
  // Unlike Delete and Remove, Clear destroys the children, which is why B can no longer be found
  // through its owner.
  Menu2->GetItems()->Clear();
  EXPECT_EQ(Menu2->GetItems()->GetCount(), 0);
  EXPECT_EQ(Owner->FindComponent("B"), nullptr);
}

// Shared handlers for the action tests. Update copies EnableIt into the action that sent it, so a
// test decides beforehand what the next update will do. The cast is unchecked: Update may be
// hooked only to a TCustomAction or a class derived from it.
struct TActionHandlers {
  bool EnableIt = true;
  int Updates = 0;
  int Executes = 0;
  int Clicks = 0;
  void Update(rtl::TObject* Sender) {
    ++Updates;
    static_cast<TCustomAction*>(Sender)->SetEnabled(EnableIt);
  }
  void Execute(rtl::TObject*) { ++Executes; }
  void Click(rtl::TObject*) { ++Clicks; }
};

TEST_F(MenusTest, AnActionsPropertiesAndUpdatesReachItsMenuItems) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* List = rtl::Create<TActionList>(Form);
  auto* Action = rtl::Create<TAction>(Form);
  Action->SetActionList(List);
  Action->SetCaption("&Debug");
  Action->SetImageIndex(4);
  Action->SetShortCut(ShortCut(win::VK_F7, TShiftState{TShiftStateItem::ssCtrl}));
  TActionHandlers H;
  Action->OnExecute = rtl::MakeMethod(&H, &TActionHandlers::Execute);
  Action->OnUpdate = rtl::MakeMethod(&H, &TActionHandlers::Update);

  // The caption differs from the action's, so the check below shows that binding overwrites it.
  auto* Item = NewItem(Form, "DebugItem", "placeholder");
  Item->SetAction(Action);
  EXPECT_EQ(Item->GetCaption(), "&Debug");  // taken over when bound
  EXPECT_EQ(Item->GetImageIndex(), 4);
  EXPECT_EQ(ShortCutToText(Item->GetShortCut()), "Ctrl+F7");
  Action->SetCaption("De&bug");
  EXPECT_EQ(Item->GetCaption(), "De&bug");  // and followed

  H.EnableIt = false;
  // This runs the update without executing anything: Updates becomes 1 and Executes stays 0. The
  // disabled state travels from the handler to the action and on to the item.
  Item->InitiateAction();
  EXPECT_EQ(H.Updates, 1);
  EXPECT_FALSE(Action->GetEnabled());
  EXPECT_FALSE(Item->GetEnabled());
  Item->Click();  // a disabled item does nothing
  EXPECT_EQ(H.Executes, 0);
  H.EnableIt = true;
  // A disabled item ignores clicks, so it must be enabled by hand before a click can reach the
  // action's update again.
  Item->SetEnabled(true);
  Item->Click();  // executes the action, which updates first
  EXPECT_EQ(H.Executes, 1);
  // One update came from InitiateAction and one from this second click; the click on the disabled
  // item added none.
  EXPECT_EQ(H.Updates, 2);
  EXPECT_TRUE(Item->GetEnabled());

  // An OnClick of the item's own wins over the action.
  Item->OnClick = rtl::MakeMethod(&H, &TActionHandlers::Click);
  // The action is still bound, but Executes stays at 1 because the item's own handler is called
  // instead.
  Item->Click();
  EXPECT_EQ(H.Clicks, 1);
  EXPECT_EQ(H.Executes, 1);

  // The action list's OnUpdate may take the update; freeing the action unbinds the item.
  struct TListUpdate {
    int Count = 0;
    void OnUpdate(TBasicAction*, bool& Handled) {
      ++Count;
      // Setting Handled ends the update at the list, so the action's own OnUpdate is not called
      // and H.Updates stays at 2.
      Handled = true;
    }
  } L;
  List->OnUpdate = rtl::MakeMethod(&L, &TListUpdate::OnUpdate);
  Item->InitiateAction();
  EXPECT_EQ(L.Count, 1);
  EXPECT_EQ(H.Updates, 2);
  // Both references to the action must go: the item's binding and the list's entry.
  Action->Free();
  EXPECT_EQ(Item->GetAction(), nullptr);
  EXPECT_EQ(List->ActionCount(), 0);
  Item->Free();
}

// An action whose storage outlives it, so that a write into the dead object can be seen.
class TKeptAction : public TAction {
public:
  using TAction::TAction;
  // There is a single static buffer, so one instance may exist at a time; a second allocation
  // would overwrite the first object.
  static void* operator new(size_t Size) {
    Storage.assign(Size, std::byte{0});
    return Storage.data();
  }
  // Runs after the destructors and releases nothing. It copies the dead object's bytes, so a later
  // write changes Storage but not AtDeath.
  static void operator delete(void* Block) {
    const auto* Bytes = static_cast<const std::byte*>(Block);
    AtDeath.assign(Bytes, Bytes + Storage.size());
  }
  static inline std::vector<std::byte> Storage, AtDeath;
};

// The click reaches Execute, whose handler frees the action, and control then returns through code
// that was working on that object. Comparing the two byte copies shows whether anything wrote to
// it on the way back.
TEST_F(MenusTest, AnActionFreedByItsOwnExecuteIsNotTouchedAfterwards) {
  auto* Item = Own(NewItem(nullptr, "Item"));
  auto* Action = rtl::Create<TKeptAction>(nullptr);
  struct TFreeIt {
    TBasicAction* Action;
    void Execute(rtl::TObject*) { Action->Free(); }
  } H{Action};
  Action->OnExecute = rtl::MakeMethod(&H, &TFreeIt::Execute);
  Item->SetAction(Action);
  Item->Click();
  EXPECT_EQ(Item->GetAction(), nullptr);
  // An empty snapshot would mean the action was never freed through the class's own delete, and
  // the comparison would prove nothing.
  ASSERT_FALSE(TKeptAction::AtDeath.empty());
  EXPECT_TRUE(TKeptAction::Storage == TKeptAction::AtDeath) << "the dead action was written to";
}

TEST_F(MenusTest, ActionsWithoutHandlersAndCheckedGroups) {
  auto* List = Own(rtl::Create<TActionList>(nullptr));
  auto* Plain = rtl::Create<TAction>(nullptr);  // freed by its list
  Plain->SetActionList(List);
  EXPECT_FALSE(Plain->Update());
  EXPECT_FALSE(Plain->GetEnabled());  // an action with nothing to run disables itself
  EXPECT_FALSE(Plain->Execute());
  // TCustomAction does not disable itself for lack of a handler, unlike the TAction above.
  auto* Custom = rtl::Create<TCustomAction>(nullptr);
  Custom->SetActionList(List);
  Custom->Update();
  EXPECT_TRUE(Custom->GetEnabled());

  auto* A = rtl::Create<TCustomAction>(nullptr);
  auto* B = rtl::Create<TCustomAction>(nullptr);
  for (TCustomAction* X : {A, B}) {
    X->SetActionList(List);
    // Sharing a nonzero group index makes the two exclusive: checking B unchecks A.
    X->SetGroupIndex(1);
  }
  A->SetChecked(true);
  B->SetChecked(true);
  EXPECT_FALSE(A->GetChecked());
  EXPECT_TRUE(B->GetChecked());
  B->SetAutoCheck(true);
  TActionHandlers H;
  B->OnExecute = rtl::MakeMethod(&H, &TActionHandlers::Execute);
  // With AutoCheck on, executing flips the checked state, here from true to false, even for the
  // checked member of a group.
  EXPECT_TRUE(B->Execute());
  EXPECT_FALSE(B->GetChecked());
  // Indexes follow the order of joining the list: Plain 0, Custom 1, A 2, B 3.
  EXPECT_EQ(List->IndexOf(B), 3);
  EXPECT_EQ(List->ActionCount(), 4);
}

TEST_F(MenusTest, PopupRunsOnPopupThenUpdatesTheItemsActions) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Popup = rtl::Create<TPopupMenu>(Form);
  Popup->SetName("EditorLocalMenu");
  auto* Action = rtl::Create<TAction>(Form);
  TActionHandlers H;
  Action->OnExecute = rtl::MakeMethod(&H, &TActionHandlers::Execute);
  Action->OnUpdate = rtl::MakeMethod(&H, &TActionHandlers::Update);
  auto* Item = NewItem(Form, "DebugAction");
  Item->SetAction(Action);
  Popup->GetItems()->Add(Item);
  std::vector<std::string> Order;
  struct TOnPopup {
    std::vector<std::string>* Order;
    TActionHandlers* H;
    void Popped(rtl::TObject* Sender) {
      // The update count is noted while OnPopup runs. A 0 here and a 1 after Popup returns prove
      // that the items' actions are updated after the handler.
      Order->push_back("popup updates=" + std::to_string(H->Updates));
      EXPECT_EQ(static_cast<TPopupMenu*>(Sender)->GetPopupPoint(), (rtl::TPoint{12, 34}));
    }
  } P{&Order, &H};
  Popup->OnPopup = rtl::MakeMethod(&P, &TOnPopup::Popped);
  H.EnableIt = false;
  Popup->Popup(12, 34);
  EXPECT_EQ(Order, std::vector<std::string>{"popup updates=0"});
  EXPECT_EQ(H.Updates, 1);
  EXPECT_FALSE(Item->GetEnabled());
  EXPECT_EQ(Popup->PopupCount(), 1);
  EXPECT_EQ(rtl::As<TPopupMenu>(Form->FindComponent("editorlocalmenu")), Popup);
}

TEST_F(MenusTest, AShortcutOfTheFormsMenuClicksItsItem) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Menu = rtl::Create<TMainMenu>(Form);
  Form->SetMenu(Menu);
  auto* Top = NewItem(Form, "RunMenu");
  auto* Step = NewItem(Form, "StepItem");
  Menu->GetItems()->Add(Top);
  // The item sits one level down, so the shortcut search has to descend into submenus.
  Top->Add(Step);
  TActionHandlers H;
  Step->OnClick = rtl::MakeMethod(&H, &TActionHandlers::Click);
  Step->SetShortCut(TextToShortCut("Shift+F8"));
  EXPECT_EQ(Step->GetShortCut(), win::VK_F8 | scShift);
  Form->Show();
  // F8 is sent twice, and just the press whose modifiers match the shortcut counts, so Clicks ends
  // at 1 after the messages are processed.
  win::SendKeyPress(win::VK_F8, true);
  win::SendKeyPress(win::VK_F8);
  Application->ProcessMessages();
  EXPECT_EQ(H.Clicks, 1);
  // The form must drop its pointer when the menu dies before it.
  Menu->Free();
  EXPECT_EQ(Form->GetMenu(), nullptr);
}

TEST_F(MenusTest, ShortcutTextsAndHotkeys) {
  struct TCase {
    TShortCut Value;
    const char* Text;
  };
  // Each row is checked in both directions. Zero and the empty text stand for no shortcut.
  const TCase Cases[] = {{static_cast<TShortCut>('S' | scCtrl), "Ctrl+S"},
                         {static_cast<TShortCut>(win::VK_F5 | scCtrl | scShift), "Shift+Ctrl+F5"},
                         {static_cast<TShortCut>(win::VK_DELETE | scAlt), "Alt+Del"},
                         {win::VK_F12, "F12"},
                         {0, ""}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(ShortCutToText(C.Value), C.Text);
    EXPECT_EQ(TextToShortCut(C.Text), C.Value) << C.Text;
  }
  // An unknown key name yields 0 as a whole; the Ctrl part is not kept alone.
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
  EXPECT_EQ(StripHotkey("&Save && Close"), "Save & Close");
}

TEST_F(MenusTest, ImageListsCountCellsAndAppendOtherLists) {
  auto* Host = Own(rtl::Create<TImageList>(nullptr));
  Host->Add(nullptr);
  Host->Add(nullptr);
  auto* Mine = Own(rtl::Create<TImageList>(nullptr));
  TBitmap Strip(48, 16);  // three cells
  Strip.Fill(clRed);
  // Pixel 16 is the left edge of the second 16-pixel cell, so the blue dot lies at 0, 0 of cell 1.
  Strip.SetPixel(16, 0, clBlue);
  EXPECT_EQ(Mine->Add(&Strip), 0);
  EXPECT_EQ(Mine->GetCount(), 3);
  // Add and AddMasked return the index of the first new cell. The masked copies take 3 to 5, which
  // puts the blue dot's copy in cell 4.
  EXPECT_EQ(Mine->AddMasked(&Strip, clRed), 3);
  EXPECT_EQ(Mine->GetImagePixel(4, 0, 0), clBlue);
  EXPECT_EQ(Mine->GetImagePixel(4, 1, 0), clNone);  // the mask colour is transparent

  // Two cells plus six make eight. Mine's cell 1 lands at 2 + 1 = 3, where the blue dot is looked
  // for next.
  EXPECT_EQ(Host->AddImages(Mine), 2);
  EXPECT_EQ(Host->GetCount(), 8);
  EXPECT_EQ(Host->GetImagePixel(3, 0, 0), clBlue);
  // A null list adds nothing, and the result is the unchanged count.
  EXPECT_EQ(Host->AddImages(nullptr), 8);
  TBitmap Out;
  ASSERT_TRUE(Host->GetBitmap(3, &Out));
  EXPECT_EQ(Out.GetWidth(), 16);
  EXPECT_EQ(Out.GetPixel(0, 0), clBlue);
  // Index 8 is one past the end: GetBitmap reports that with false, while Delete below throws.
  EXPECT_FALSE(Host->GetBitmap(8, &Out));

  Host->Delete(0);
  EXPECT_EQ(Host->GetCount(), 7);
  EXPECT_THROW(Host->Delete(7), rtl::EListError);
  Host->SetSize(24, 24);  // a new size empties the list
  EXPECT_EQ(Host->GetCount(), 0);
}

}  // namespace
