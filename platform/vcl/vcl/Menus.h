#pragma once
// Menus: menu items in a tree under a menu's root item, the main menu of a form and popup menus.
//
// A menu item is a component (its owner frees it) and a child of its parent item: an item frees its
// child items when it dies, and a dying item leaves its parent. Delete and Remove take an item out of
// the tree without freeing it; Clear frees the children. Names are component names; captions are the
// visible texts, with '&' marking the hot key and "-" making a separator line.
//
// An item bound to an action (SetAction) takes the action's caption, enabled and checked states,
// visibility, image, shortcut and hint, and follows their changes; Click then executes the action
// (unless the item has an OnClick of its own that is not the action's OnExecute).
//
// There is no display: Popup runs OnPopup and updates the actions of the menu's top-level items, as
// the platform does when a menu opens; choosing an item is calling its Click.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Set.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"

namespace vcl {

class TMenu;
class TMenuItem;
class TCustomImageList;

OV_EXCEPTION_CLASS(EMenuError, rtl::Exception);

inline constexpr char cHotkeyPrefix = '&';
inline constexpr const char* cLineCaption = "-";

// Shortcuts: the virtual key in the low byte, modifiers in the high bits.
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
TShortCut ShortCut(uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// "Ctrl+Shift+F5" style texts; "" for none. TextToShortCut answers 0 for a text it cannot read.
std::string ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const std::string& Text);
// The caption without its hot-key markers ("&&" stands for one '&').
std::string StripHotkey(const std::string& Text);

class TMenuActionLink : public TActionLink {
  OV_CLASS(TMenuActionLink, TActionLink)
public:
  explicit TMenuActionLink(rtl::TObject* AClient);

  void SetCaption(const std::string& Value) override;
  void SetEnabled(bool Value) override;
  void SetChecked(bool Value) override;
  void SetVisible(bool Value) override;
  void SetImageIndex(int Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetHint(const std::string& Value) override;
  void SetAutoCheck(bool Value) override;
  void SetGroupIndex(int Value) override;

  // Whether the item's OnClick is the action's OnExecute (then Click runs the action).
  bool IsOnExecuteLinked() const;

private:
  TMenuItem* FClient;
};

class TMenuItem : public rtl::TComponent {
  OV_CLASS(TMenuItem, rtl::TComponent)
public:
  explicit TMenuItem(rtl::TComponent* AOwner = nullptr);
  ~TMenuItem() override;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  int Count() const { return GetCount(); }
  // EMenuError "List index out of bounds (n)" outside 0 .. Count - 1.
  TMenuItem* Items(int Index) const;
  // Appends Item. EMenuError "Menu inserted twice" when Item already has a parent.
  void Add(TMenuItem* Item);
  void Add(const std::vector<TMenuItem*>& AItems);
  // Inserts Item before position Index (0 .. Count). EMenuError "Menu inserted twice" when Item has a
  // parent already, "Menu index out of range" for another index, "Menu item cannot be its own
  // parent" for Item being this item or one of its ancestors.
  void Insert(int Index, TMenuItem* Item);
  // Takes the item at Index out of this item without freeing it.
  void Delete(int Index);
  // Takes Item out (nothing when it is not a child); does not free it.
  void Remove(TMenuItem* Item);
  // Frees every child item.
  void Clear();
  // Position of a direct child; -1 when it is not one.
  int IndexOf(const TMenuItem* Item) const;
  // The first direct child whose caption without hot-key markers equals ACaption ignoring case.
  TMenuItem* Find(const std::string& ACaption) const;

  TMenuItem* GetParent() const { return FParent; }
  // The menu whose tree holds this item, or nullptr.
  TMenu* GetParentMenu() const;
  int GetMenuIndex() const;
  void SetMenuIndex(int Value);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool IsLine() const { return FCaption == cLineCaption; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  bool GetChecked() const { return FChecked; }
  // With RadioItem, checking unchecks the siblings of the same GroupIndex.
  void SetChecked(bool Value);
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool GetAutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  // The images of this item's submenu: its children draw their ImageIndex from this list.
  TCustomImageList* GetSubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* Value);
  // The list this item's image comes from: the nearest parent's SubMenuImages, else the menu's
  // Images (nullptr for none).
  TCustomImageList* GetImageList() const;
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }

  TBasicAction* GetAction() const;
  // Binds the item to Value (nullptr: unbinds) and takes over a custom action's properties.
  void SetAction(TBasicAction* Value);
  TMenuActionLink* GetActionLink() const { return FActionLink; }

  // Runs the item when it is enabled: AutoCheck flips Checked; then OnClick, or the bound action.
  virtual void Click();
  // Updates the bound action (as the platform does before the item is shown).
  void InitiateAction();
  // InitiateAction on every direct child.
  void InitiateActions();

  rtl::TNotifyEvent OnClick;

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  friend class TMenu;
  friend class TMenuActionLink;
  void TurnSiblingsOff();

  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> FItems;
  TMenuActionLink* FActionLink = nullptr;
  std::string FCaption;
  std::string FHint;
  bool FEnabled = true;
  bool FVisible = true;
  bool FChecked = false;
  bool FDefault = false;
  bool FAutoCheck = false;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  int FImageIndex = -1;
  TCustomImageList* FSubMenuImages = nullptr;
  TShortCut FShortCut = 0;
};

class TMenu : public rtl::TComponent {
  OV_CLASS(TMenu, rtl::TComponent)
public:
  explicit TMenu(rtl::TComponent* AOwner = nullptr);
  ~TMenu() override;

  // The root item; its children are the menu's top-level items.
  TMenuItem* GetItems() const { return FItems; }
  TMenuItem* Items() const { return FItems; }
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The item anywhere in the tree whose shortcut is ShortCut and that is enabled, or nullptr.
  TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
  // Clicks the enabled item of that shortcut; answers whether there was one.
  bool IsShortCut(TShortCut ShortCut);

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
  OV_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(rtl::TComponent* AOwner = nullptr) : TMenu(AOwner) {}
};

class TPopupMenu : public TMenu {
  OV_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(rtl::TComponent* AOwner = nullptr) : TMenu(AOwner) {}

  // Opens the menu at the screen point: records it, runs OnPopup, then updates the top-level items'
  // actions.
  virtual void Popup(int X, int Y);
  rtl::TPoint GetPopupPoint() const { return FPopupPoint; }
  // The control the menu was opened for (set by the control's context-menu handling).
  rtl::TComponent* GetPopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(rtl::TComponent* Value);
  bool GetAutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // Times Popup ran (the runner reports it).
  int PopupCount() const { return FPopupCount; }

  rtl::TNotifyEvent OnPopup;
  rtl::TNotifyEvent OnClose;

protected:
  virtual void DoPopup(rtl::TObject* Sender);
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  rtl::TPoint FPopupPoint{-1, -1};
  rtl::TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  int FPopupCount = 0;
};

}  // namespace vcl
