/*
 * Holds menus as trees of items and turns clicks and shortcut keys into handler calls or action
 * runs. A TMenu owns one hidden root item, and only that root points back to the menu, so an item
 * finds its menu by climbing its parents. An action's properties are copied into the item when it
 * is bound, and later changes arrive through TMenuActionLink. A shortcut refreshes actions first,
 * then searches the tree, then goes through the same Click as a direct choice. References to image
 * lists, actions and popup components are cleared in Notification when those components go away.
 */
#include "vcl/Menus.h"

#include <algorithm>

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"

namespace vcl {

OV_DEFINE_CLASS(TMenuActionLink, "Vcl.Menus") {}
OV_DEFINE_CLASS(TMenuItem, "Vcl.Menus") {}
OV_DEFINE_CLASS(TMenu, "Vcl.Menus") {}
OV_DEFINE_CLASS(TMainMenu, "Vcl.Menus") {}
OV_DEFINE_CLASS(TPopupMenu, "Vcl.Menus") {}

// ---------------------------------------------------------------------------------------------------
// Shortcuts and captions

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // The key lives in the low byte of a shortcut, as ShortCutToKey reads it back. A wider code is
  // refused with 0, which stands for no shortcut, so it can't run into the modifier bits.
  if (Key & 0xFF00) return 0;
  TShortCut R = Key;
  if (Shift.Contains(TShiftStateItem::ssShift)) R |= scShift;
  if (Shift.Contains(TShiftStateItem::ssCtrl)) R |= scCtrl;
  if (Shift.Contains(TShiftStateItem::ssAlt)) R |= scAlt;
  return R;
}

void ShortCutToKey(TShortCut Value, uint16_t& Key, TShiftState& Shift) {
  Key = Value & 0xFF;
  Shift = TShiftState();
  if (Value & scShift) Shift.Include(TShiftStateItem::ssShift);
  if (Value & scCtrl) Shift.Include(TShiftStateItem::ssCtrl);
  if (Value & scAlt) Shift.Include(TShiftStateItem::ssAlt);
}

namespace {

struct TKeyName {
  uint16_t Key;
  const char* Name;
};
const TKeyName KeyNames[] = {
    {win::VK_BACK, "BkSp"},  {win::VK_TAB, "Tab"},    {win::VK_RETURN, "Enter"}, {win::VK_ESCAPE, "Esc"},
    {win::VK_SPACE, "Space"}, {win::VK_PRIOR, "PgUp"}, {win::VK_NEXT, "PgDn"},    {win::VK_END, "End"},
    {win::VK_HOME, "Home"},  {win::VK_LEFT, "Left"},  {win::VK_UP, "Up"},        {win::VK_RIGHT, "Right"},
    {win::VK_DOWN, "Down"},  {win::VK_INSERT, "Ins"}, {win::VK_DELETE, "Del"},
};

// Letters and digits have key codes equal to their upper-case characters, so the code itself is
// the name. An empty result means the key has no name, and both text conversions depend on that.
std::string KeyName(uint16_t Key) {
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return std::string(1, static_cast<char>(Key));
  // Covers 24 function keys: VK_F1 + 23 gives "F24".
  if (Key >= win::VK_F1 && Key <= win::VK_F1 + 23) return "F" + std::to_string(Key - win::VK_F1 + 1);
  for (const TKeyName& K : KeyNames)
    if (K.Key == Key) return K.Name;
  return "";
}

}  // namespace

std::string ShortCutToText(TShortCut Value) {
  std::string Name = KeyName(Value & 0xFF);
  // Modifiers without a nameable key give an empty text rather than a dangling "Ctrl+".
  if (Name.empty()) return "";
  std::string R;
  if (Value & scShift) R += "Shift+";
  if (Value & scCtrl) R += "Ctrl+";
  if (Value & scAlt) R += "Alt+";
  return R + Name;
}

// Peels modifier prefixes off the front in whatever order they come and ignoring case, then finds
// the key by comparing the rest with the name of each code from 1 to 255. "shift+ctrl+s" and
// "Ctrl+Shift+S" give the same value; a text with no matching key gives 0.
TShortCut TextToShortCut(const std::string& Text) {
  TShortCut Mods = 0;
  std::string Rest = Text;
  for (;;) {
    auto Take = [&](const char* Prefix, TShortCut Bit) {
      size_t N = std::char_traits<char>::length(Prefix);
      // The text must be longer than the prefix, so a bare "Ctrl+" is not consumed. It then
      // matches no key name and the result is 0.
      if (Rest.size() > N && rtl::SameText(Rest.substr(0, N), Prefix)) {
        Mods |= Bit;
        Rest = Rest.substr(N);
        return true;
      }
      return false;
    };
    if (!Take("Shift+", scShift) && !Take("Ctrl+", scCtrl) && !Take("Alt+", scAlt)) break;
  }
  for (uint16_t K = 1; K < 256; ++K) {
    std::string Name = KeyName(K);
    if (!Name.empty() && rtl::SameText(Name, Rest)) return static_cast<TShortCut>(K | Mods);
  }
  return 0;
}

// Removes hotkey marks but turns a doubled mark into one literal character. With P as the mark,
// "aPPbPc" becomes "aPbc"; a mark at the very end is dropped.
std::string StripHotkey(const std::string& Text) {
  std::string R;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == cHotkeyPrefix) {
      if (I + 1 < Text.size() && Text[I + 1] == cHotkeyPrefix) {
        R += cHotkeyPrefix;
        ++I;
      }
      continue;
    }
    R += Text[I];
  }
  return R;
}

// ---------------------------------------------------------------------------------------------------
// TMenuActionLink

TMenuActionLink::TMenuActionLink(rtl::TObject* AClient)
    : TActionLink(AClient), FClient(dynamic_cast<TMenuItem*>(AClient)) {}

// The link's setters go through the item's own setters, so checking a radio item this way also
// unchecks its siblings. They use FClient without a test, so a link has to be created for a
// TMenuItem; the constructor's cast gives null for other objects.
void TMenuActionLink::SetCaption(const std::string& Value) { FClient->SetCaption(Value); }
void TMenuActionLink::SetEnabled(bool Value) { FClient->SetEnabled(Value); }
void TMenuActionLink::SetChecked(bool Value) { FClient->SetChecked(Value); }
void TMenuActionLink::SetVisible(bool Value) { FClient->SetVisible(Value); }
void TMenuActionLink::SetImageIndex(int Value) { FClient->SetImageIndex(Value); }
void TMenuActionLink::SetShortCut(TShortCut Value) { FClient->SetShortCut(Value); }
void TMenuActionLink::SetHint(const std::string& Value) { FClient->SetHint(Value); }
void TMenuActionLink::SetAutoCheck(bool Value) { FClient->SetAutoCheck(Value); }
void TMenuActionLink::SetGroupIndex(int Value) { FClient->SetGroupIndex(Value); }

// True when the item's handler is the action's own OnExecute. Click uses this to run the action in
// that case instead of calling the handler directly.
bool TMenuActionLink::IsOnExecuteLinked() const {
  return FAction && FClient->OnClick == FAction->OnExecute;
}

// ---------------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  SetSubMenuImages(nullptr);
  // Leaving the parent first keeps a freed pointer out of its list. The loop that follows depends
  // on the same step in the children: each child takes itself out of FItems while it is destroyed,
  // which is what ends the loop.
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) FItems.back()->Free();
  if (FActionLink) {
    TMenuActionLink* L = FActionLink;
    // The field is cleared before the link is freed, so code reached during that call finds no
    // link.
    FActionLink = nullptr;
    L->Free();
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EMenuError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& AItems) {
  for (TMenuItem* I : AItems) Add(I);
}

// Index may equal the count, which appends. The checks come before the list is touched, so a
// refused item leaves both sides unchanged; a null item is ignored.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  // Climbs from this item to the root. Accepting one of its own ancestors, or itself, would close
  // a ring and the parent walks would never end.
  for (const TMenuItem* P = this; P; P = P->FParent)
    if (P == Item) throw EMenuError("Menu item cannot be its own parent");
  if (Index < 0 || Index > GetCount()) throw EMenuError("Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

// Only detaches the item, which stays alive and may be inserted elsewhere; Clear is the one that
// frees children.
void TMenuItem::Delete(int Index) {
  TMenuItem* Item = Items(Index);
  FItems.erase(FItems.begin() + Index);
  Item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
  int I = IndexOf(Item);
  if (I >= 0) Delete(I);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// Looks at direct children only. Case and hotkey marks don't count on either side, and the first
// match wins.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  std::string Wanted = StripHotkey(ACaption);
  for (TMenuItem* I : FItems)
    if (rtl::SameText(StripHotkey(I->FCaption), Wanted)) return I;
  return nullptr;
}

// FMenu is read from the topmost item, since TMenu sets it on its root alone. A tree that hangs
// under no menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* P = this;
  while (P->FParent) P = P->FParent;
  return P->FMenu;
}

int TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Value is the place in the finished order and is clamped: in A, B, C, giving A the index 9 makes
// B, C, A. The list is edited directly so that FParent stays set throughout.
void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent) return;
  TMenuItem* P = FParent;
  int Count = P->GetCount();
  Value = std::clamp(Value, 0, Count - 1);
  int Cur = GetMenuIndex();
  if (Cur == Value) return;
  P->FItems.erase(P->FItems.begin() + Cur);
  P->FItems.insert(P->FItems.begin() + Value, this);
}

void TMenuItem::SetCaption(const std::string& Value) { FCaption = Value; }
void TMenuItem::SetEnabled(bool Value) { FEnabled = Value; }
void TMenuItem::SetVisible(bool Value) { FVisible = Value; }

void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem) TurnSiblingsOff();
}

// Writes FChecked directly. Only radio items with the same parent and the same group index are
// affected.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* I : FParent->FItems)
    if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex) I->FChecked = false;
}

TBasicAction* TMenuItem::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TMenuItem::SetAction(TBasicAction* Value) {
  // Unbinding drops the link, but the item keeps the caption, state and other values it took from
  // the action.
  if (!Value) {
    if (FActionLink) {
      TMenuActionLink* L = FActionLink;
      FActionLink = nullptr;
      L->Free();
    }
    return;
  }
  if (!FActionLink) FActionLink = rtl::Create<TMenuActionLink>(static_cast<rtl::TObject*>(this));
  FActionLink->SetAction(Value);
  // Asks to be told when the action is destroyed; Notification then unbinds it, so the link is not
  // left with a dead action.
  Value->FreeNotification(this);
  if (auto* A = dynamic_cast<TCustomAction*>(Value)) {
    // The values go straight into the fields, not through the setters, so taking over a checked
    // state here does not uncheck radio siblings.
    FCaption = A->GetCaption();
    FEnabled = A->GetEnabled();
    FChecked = A->GetChecked();
    FVisible = A->GetVisible();
    FImageIndex = A->GetImageIndex();
    FShortCut = A->GetShortCut();
    FHint = A->GetHint();
    FAutoCheck = A->GetAutoCheck();
    FGroupIndex = A->GetGroupIndex();
  }
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // A bound action flips its own Checked when it executes.
  if (FAutoCheck && !(FActionLink && FActionLink->GetAction())) SetChecked(!FChecked);
  // A handler of the item's own takes the place of the action. If there is none, or it is the
  // action's OnExecute, the action is executed instead, so the handler does not run twice for one
  // click.
  if (OnClick && (!FActionLink || !FActionLink->GetAction() || !FActionLink->IsOnExecuteLinked())) {
    OnClick(this);
  } else if (FActionLink && FActionLink->GetAction()) {
    FActionLink->Execute(this);
  } else if (OnClick) {
    OnClick(this);
  }
}

void TMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// Walks a copy, because an update handler may add or remove items. IndexOf compares pointers only,
// so an item that has left the list is skipped without being touched. Deeper levels are not
// updated here.
void TMenuItem::InitiateActions() {
  std::vector<TMenuItem*> Items = FItems;
  for (TMenuItem* I : Items)
    if (IndexOf(I) >= 0) I->InitiateAction();
}

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) { ReplaceReference(this, FSubMenuImages, Value); }

// The search starts at the parent because FSubMenuImages serves an item's children, not the item
// itself. The nearest ancestor with a list wins, then the menu's own images.
TCustomImageList* TMenuItem::GetImageList() const {
  for (const TMenuItem* P = FParent; P; P = P->FParent)
    if (P->FSubMenuImages) return P->FSubMenuImages;
  const TMenu* Menu = GetParentMenu();
  return Menu ? Menu->GetImages() : nullptr;
}

void TMenuItem::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FSubMenuImages) FSubMenuImages = nullptr;
  if (Operation == rtl::TOperation::opRemove && FActionLink && AComponent == FActionLink->GetAction())
    SetAction(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(rtl::TComponent* AOwner) : rtl::TComponent(AOwner), FItems(rtl::Create<TMenuItem>(this)) {
  // Without this back pointer GetParentMenu would find no menu for items in the tree.
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  SetImages(nullptr);
  // The root item is owned by this menu: the component teardown frees it (and so its tree); do it
  // now so that the items never see a half-destroyed menu.
  TMenuItem* Root = FItems;
  FItems = nullptr;
  // Cut before the root is freed, so GetParentMenu gives null to items being destroyed.
  Root->FMenu = nullptr;
  Root->Free();
}

void TMenu::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
}

// Searches depth first, an item before its children, and returns the first match. A disabled or
// hidden item can't match, but its children are still searched.
TMenuItem* TMenu::FindItemByShortCut(TShortCut Value) const {
  if (!Value || !FItems) return nullptr;
  auto Walk = [&](auto& Self, TMenuItem* Item) -> TMenuItem* {
    for (int I = 0; I < Item->GetCount(); ++I) {
      TMenuItem* C = Item->Items(I);
      if (C->GetShortCut() == Value && C->GetEnabled() && C->GetVisible()) return C;
      if (TMenuItem* Found = Self(Self, C)) return Found;
    }
    return nullptr;
  };
  return Walk(Walk, FItems);
}

bool TMenu::IsShortCut(TShortCut Value) {
  if (FItems) FItems->InitiateActions();
  TMenuItem* Item = FindItemByShortCut(Value);
  if (!Item) return false;
  // InitiateActions has refreshed only the top level, so an item found deeper is updated here.
  // That update may disable it, hence the second check before the click. True tells the caller
  // that the key was used.
  Item->InitiateAction();
  if (!Item->GetEnabled()) return false;
  Item->Click();
  return true;
}

void TMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TPopupMenu

void TPopupMenu::Popup(int X, int Y) {
  FPopupPoint = rtl::TPoint{X, Y};
  ++FPopupCount;
  // OnPopup runs before the actions are refreshed, so items a handler adds or changes are included
  // in the update.
  DoPopup(this);
  if (GetItems()) GetItems()->InitiateActions();
}

void TPopupMenu::DoPopup(rtl::TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::SetPopupComponent(rtl::TComponent* Value) {
  if (Value == FPopupComponent) return;
  // The old component's notification is withdrawn before the new one is requested; Notification
  // clears the field if the component is destroyed first.
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (FPopupComponent) FPopupComponent->FreeNotification(this);
}

void TPopupMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

}  // namespace vcl
