#pragma once
// Common controls: track bars, tool bars with tool buttons, page controls with tab sheets, tab sets
// and tree views.
//
// Event rules callers rely on: the first tab sheet added to a page control becomes its active page;
// changing a page control's or a tab set's tab from code runs their change events (the platform sends
// them for both), a track bar's OnChange runs for every change of Position. Tool buttons line up left to
// right in the order they joined the tool bar; a separator takes its own width.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Method.h"
#include "rtl/StringList.h"
#include "vcl/Controls.h"

namespace vcl {

class TCustomImageList;
class TPopupMenu;

enum class TTrackBarOrientation { trHorizontal, trVertical };
enum class TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TCustomControl {
  OV_CLASS(TTrackBar, TCustomControl)
public:
  explicit TTrackBar(rtl::TComponent* AOwner = nullptr);
  int GetMin() const { return FMin; }
  int GetMax() const { return FMax; }
  // The other bound follows when the range would turn empty; Position is kept inside.
  void SetMin(int Value);
  void SetMax(int Value);
  int GetPosition() const { return FPosition; }
  void SetPosition(int Value);
  int GetFrequency() const { return FFrequency; }
  void SetFrequency(int Value) {
    FFrequency = Value < 1 ? 1 : Value;
    Invalidate();
  }
  TTrackBarOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  // Page Up and Page Down, and a click on the channel beside the thumb, move by PageSize; Home and
  // End go to the ends; the arrows move by one.
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int Value) { FPageSize = Value < 0 ? 0 : Value; }
  TTickStyle GetTickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  // A tick of the manual style (positions inside the range only).
  void SetTick(int Value);
  void ClearTicks();
  rtl::TNotifyEvent OnChange;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
  int PositionAt(int X, int Y) const;
  int ThumbAt() const;
  int FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FPageSize = 2;
  TTickStyle FTickStyle = TTickStyle::tsAuto;
  std::vector<int> FTicks;
  TTrackBarOrientation FOrientation = TTrackBarOrientation::trHorizontal;
  bool FTracking = false;
};

class TToolBar;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };

class TToolButton : public TGraphicControl {
  OV_CLASS(TToolButton, TGraphicControl)
public:
  explicit TToolButton(rtl::TComponent* AOwner = nullptr);
  ~TToolButton() override;

  TToolButtonStyle GetStyle() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool GetDown() const { return FDown; }
  void SetDown(bool Value);
  bool GetGrouped() const { return FGrouped; }
  void SetGrouped(bool Value) { FGrouped = Value; }
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  // Pops the drop-down menu up under the button; false when it has none.
  bool CheckMenuDropdown();
  TToolBar* GetToolBar() const;
  // The width the tool bar gives the button now (its own width for separators and auto-sized ones).
  int LayoutWidth() const;

  // A check button flips Down (a grouped one only goes down); a drop-down style button drops its menu
  // after the click when it has no other click handler.
  void Click() override;

protected:
  void Paint() override;
  void ActionChange(TBasicAction* Sender) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void TextChanged() override;

private:
  TToolButtonStyle FStyle = TToolButtonStyle::tbsButton;
  int FImageIndex = -1;
  bool FDown = false;
  bool FGrouped = false;
  bool FAutoSize = false;
  TPopupMenu* FDropdownMenu = nullptr;
};

class TToolBar : public TCustomControl {
  OV_CLASS(TToolBar, TCustomControl)
public:
  explicit TToolBar(rtl::TComponent* AOwner = nullptr);
  ~TToolBar() override;

  int ButtonCount() const;
  TToolButton* Buttons(int Index) const;
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool GetShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  // List: captions right of the images (else below).
  bool GetList() const { return FList; }
  void SetList(bool Value);
  int GetButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int GetButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  // On: the bar takes the height of its buttons (a left- or right-aligned one their width).
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value) { FFlat = Value; }
  // Places the buttons again (joining, leaving and resizing buttons do it by themselves).
  void ArrangeButtons();
  // What a button with a caption needs: image plus caption width in list mode.
  int CaptionedWidth(const TToolButton* Button);
  // The width buttons that do not size themselves take while captions show: ButtonWidth, or what the
  // widest caption needs.
  int CommonButtonWidth();

protected:
  void Paint() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void AlignControls(rtl::TRect& Rect) override;

private:
  TCustomImageList* FImages = nullptr;
  bool FShowCaptions = false;
  bool FList = false;
  bool FAutoSize = false;
  bool FTransparent = false;
  bool FFlat = true;
  bool FArranging = false;
  int FButtonWidth = 23;
  int FButtonHeight = 22;
  int FIndent = 0;
  int FBorderWidth = 0;
};

class TPageControl;

class TTabSheet : public TCustomControl {
  OV_CLASS(TTabSheet, TCustomControl)
public:
  explicit TTabSheet(rtl::TComponent* AOwner = nullptr);
  ~TTabSheet() override;
  TPageControl* GetPageControl() const { return FPageControl; }
  // Joins (nullptr: leaves) a page control; the sheet's parent is the page control.
  void SetPageControl(TPageControl* Value);
  bool GetTabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  int GetPageIndex() const;
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }

private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = -1;
};

using TTabChangingEvent = rtl::TMethod<void(rtl::TObject* Sender, bool& AllowChange)>;

class TPageControl : public TCustomControl {
  OV_CLASS(TPageControl, TCustomControl)
public:
  explicit TPageControl(rtl::TComponent* AOwner = nullptr);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int Index) const;
  TTabSheet* GetActivePage() const { return FActivePage; }
  // Shows Value and hides the other sheets; OnChanging may refuse, then OnChange runs.
  void SetActivePage(TTabSheet* Value);
  int GetActivePageIndex() const;
  void SetActivePageIndex(int Value);
  // The next (or previous) sheet with a visible tab, wrapping; nullptr when none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  int GetTabHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The tab rectangles, in the order of the sheets with visible tabs.
  rtl::TRect TabRect(int Index);
  // Where the sheets go: the control minus the tab row and a border.
  rtl::TRect DisplayRect() const;

  rtl::TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void AlignControls(rtl::TRect& Rect) override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  std::vector<TTabSheet*> VisibleTabs() const;
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  TCustomImageList* FImages = nullptr;
  int FTabHeight = 0;
};

enum class TTabStyle { tsStandard, tsOwnerDraw, tsSoftTabs, tsModernTabs, tsModernPopout };
using TTabChangeEvent = rtl::TMethod<void(rtl::TObject* Sender, int NewTab, bool& AllowChange)>;

// A strip of tabs (no pages of its own): the caller shows what the chosen tab stands for.
class TTabSet : public TCustomControl {
  OV_CLASS(TTabSet, TCustomControl)
public:
  explicit TTabSet(rtl::TComponent* AOwner = nullptr);
  ~TTabSet() override;
  rtl::TStrings* GetTabs() const { return FTabs; }
  void SetTabs(rtl::TStrings* Value) { FTabs->Assign(Value); }
  int GetTabIndex() const { return FTabIndex; }
  // OnChange runs first (from code as from a click) and may refuse the change.
  void SetTabIndex(int Value);
  TTabStyle GetStyle() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  bool GetSoftTop() const { return FSoftTop; }
  void SetSoftTop(bool Value) { FSoftTop = Value; }
  TColor GetBackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  TColor GetSelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);
  int GetStartMargin() const { return FStartMargin; }
  void SetStartMargin(int Value);
  int GetTabHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  // The tab's rectangle in client coordinates (empty for an index out of range).
  rtl::TRect ItemRect(int Index);
  // The tab at a client point, -1 for none.
  int ItemAtPos(const rtl::TPoint& Pos);

  TTabChangeEvent OnChange;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void TabsChanged(rtl::TObject* Sender);
  rtl::TStringList* FTabs;
  int FTabIndex = -1;
  TTabStyle FStyle = TTabStyle::tsStandard;
  bool FSoftTop = false;
  TColor FBackgroundColor = clBtnFace;
  TColor FSelectedColor = clBtnFace;
  int FStartMargin = 5;
  int FTabHeight = 20;
};

class TTreeNodes;
class TCustomTreeView;
class TTreeNode;

// A tree node class as the tree's node-class event answers it: what makes a node of that class.
using TTreeNodeClass = TTreeNode* (*)(TTreeNodes* Owner);
template <class T>
TTreeNodeClass TreeNodeClassOf() {
  return [](TTreeNodes* Owner) -> TTreeNode* { return rtl::Create<T>(Owner); };
}

// Where MoveTo puts a node: after the destination's last sibling, before its first one, as its last
// or first child, or just before the destination.
enum class TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

class TTreeNode : public rtl::TPersistent {
  OV_CLASS(TTreeNode, rtl::TPersistent)
public:
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;
  // From another tree node: its text, data, image indexes and expand-button flag (not its children).
  void Assign(rtl::TPersistent* Source) override;

  const std::string& GetText() const { return FText; }
  void SetText(const std::string& Value);
  void* GetData() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  int GetSelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value) { FSelectedIndex = Value; }
  TTreeNode* GetParent() const { return FParent; }
  // 0 for a top-level node.
  int GetLevel() const;
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TTreeNode* GetItem(int Index) const;
  bool HasChildren() const { return !FItems.empty() || FHasChildren; }
  // Shows the expand button although there are no children yet.
  void SetHasChildren(bool Value) { FHasChildren = Value; }
  // Index among its siblings.
  int GetIndex() const;
  bool GetExpanded() const { return FExpanded; }
  // OnExpanding / OnCollapsing may refuse; OnExpanded / OnCollapsed follow.
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool GetSelected() const;
  void SetSelected(bool Value);
  // Visible in the tree: every parent expanded.
  bool IsVisible() const;
  TTreeNode* GetFirstChild() const { return FItems.empty() ? nullptr : FItems.front(); }
  TTreeNode* GetNextSibling() const;
  // The next node in depth-first order.
  TTreeNode* GetNext() const;
  TTreeNodes* GetNodes() const { return FOwner; }
  TCustomTreeView* GetTreeView() const;
  void Delete();
  void DeleteChildren();
  // Whether Node is a parent of this node, at any depth.
  bool HasAsParent(const TTreeNode* Node) const;
  // Moves the node with its whole subtree (nodes, texts, data, expanded states stay) to the place
  // Mode gives relative to Destination (nullptr: the top level). Nothing happens when Destination is
  // the node itself or lies inside its subtree.
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);

private:
  friend class TTreeNodes;
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FItems;
  std::string FText;
  void* FData = nullptr;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  bool FExpanded = false;
  bool FHasChildren = false;
};

class TTreeNodes : public rtl::TPersistent {
  OV_CLASS(TTreeNodes, rtl::TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
  ~TTreeNodes() override;

  // Every node, depth first.
  int GetCount() const;
  TTreeNode* GetItem(int Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  int RootCount() const { return static_cast<int>(FRoots.size()); }
  TTreeNode* Root(int Index) const;
  // A node as the last sibling of Sibling (Add) or as the last child of Parent (AddChild); nullptr
  // puts it at the top level.
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S) { return AddObject(Sibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S) { return AddChildObject(Parent, S, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  TCustomTreeView* GetTreeView() const { return FOwner; }

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* Insert(TTreeNode* Parent, const std::string& S, void* Ptr);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Parent) { return Parent ? Parent->FItems : FRoots; }
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  int FUpdateCount = 0;
};

using TTVChangedEvent = rtl::TMethod<void(rtl::TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = rtl::TMethod<void(rtl::TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = rtl::TMethod<void(rtl::TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVExpandedEvent = rtl::TMethod<void(rtl::TObject* Sender, TTreeNode* Node)>;
using TTVDeletionEvent = TTVExpandedEvent;
using TTVCreateNodeClassEvent = rtl::TMethod<void(rtl::TObject* Sender, TTreeNodeClass& NodeClass)>;

class TCustomTreeView : public TCustomControl {
  OV_CLASS(TCustomTreeView, TCustomControl)
public:
  explicit TCustomTreeView(rtl::TComponent* AOwner = nullptr);
  ~TCustomTreeView() override;

  TTreeNodes* GetItems() const { return FItems; }
  TTreeNode* GetSelected() const { return FSelected; }
  // OnChanging may refuse; OnChange follows.
  void SetSelected(TTreeNode* Value);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value);
  int GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  void FullExpand();
  void FullCollapse();
  // The visible node at a client point (rows of ItemHeight from the top), nullptr for none.
  TTreeNode* GetNodeAt(int X, int Y) const;
  // The visible nodes, top to bottom.
  std::vector<TTreeNode*> VisibleNodes() const;
  // On (the default): the selected node shows as selected only while the tree has the focus; off,
  // it shows greyed while the focus is elsewhere.
  bool GetHideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  // The node under the mouse while something is dragged over the tree (nullptr otherwise).
  TTreeNode* GetDropTarget() const { return FDropTarget; }

  // Asked for the class of every node the tree makes (it starts as TTreeNode, or the class
  // CreateNode of a descendant makes).
  TTVCreateNodeClassEvent OnCreateNodeClass;
  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVExpandingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVDeletionEvent OnDeletion;

protected:
  friend class TTreeNodes;
  friend class TTreeNode;
  // Makes every node of the tree; a descendant answers a node of its own class.
  virtual TTreeNode* CreateNode();
  virtual bool CanExpand(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void DragOver(rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(rtl::TObject* Source, int X, int Y) override;
  void DoEnter() override;
  void DoExit() override;

private:
  TTreeNode* MakeNode();
  TTreeNodes* FItems;
  TTreeNode* FSelected = nullptr;
  TTreeNode* FDropTarget = nullptr;
  bool FHideSelection = true;
  TCustomImageList* FImages = nullptr;
  bool FReadOnly = false;
  int FIndent = 19;
  int FItemHeight = 18;
};

class TTreeView : public TCustomTreeView {
  OV_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(rtl::TComponent* AOwner = nullptr) : TCustomTreeView(AOwner) {}
};

}  // namespace vcl
