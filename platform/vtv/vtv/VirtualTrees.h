#pragma once
// The virtual tree: a tree control that holds no data of its own. Each node carries a block of
// NodeDataSize bytes (zeroed when the node is made) that the owner fills and reads through
// GetNodeData; nodes are initialised lazily, when first painted, iterated with initialisation or
// expanded (OnInitNode), and their children are made only when needed (OnInitChildren gives their
// count). Freeing a node runs OnFreeNode for an initialised one (the owner releases what it put in
// the data) and zeroes its data.
//
// Rows are DefaultNodeHeight pixels high, top to bottom in the order of the visible nodes. Painting
// comes from the main loop (Invalidate marks); each row asks OnBeforeItemPaint first, and a handler
// that sets CustomDraw draws the whole row itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Method.h"
#include "rtl/Set.h"
#include "vcl/Controls.h"

namespace vtv {

enum class TVirtualNodeState {
  vsInitialized, vsChecking, vsCutOrCopy, vsDisabled, vsDeleting, vsExpanded, vsHasChildren, vsVisible,
  vsSelected, vsOnFreeNodeCallRequired, vsAllChildrenHidden, vsClearing, vsMultiline, vsHeightMeasured,
  vsToggling, vsFiltered
};
using TVirtualNodeStates = rtl::TSet<TVirtualNodeState>;

enum class TVirtualNodeInitState { ivsDisabled, ivsExpanded, ivsHasChildren, ivsMultiline, ivsSelected, ivsFiltered,
                                   ivsReInit };
using TVirtualNodeInitStates = rtl::TSet<TVirtualNodeInitState>;

struct TVirtualNode {
  uint32_t Index = 0;       // among its siblings
  uint32_t ChildCount = 0;  // children made so far
  uint16_t NodeHeight = 0;
  TVirtualNodeStates States;
  TVirtualNode* Parent = nullptr;
  TVirtualNode* PrevSibling = nullptr;
  TVirtualNode* NextSibling = nullptr;
  TVirtualNode* FirstChild = nullptr;
  TVirtualNode* LastChild = nullptr;

private:
  friend class TBaseVirtualTree;
  std::unique_ptr<std::max_align_t[]> Data;
};
using PVirtualNode = TVirtualNode*;

enum class TVTAnimationOption { toAnimatedToggle, toAdvancedAnimatedToggle };
enum class TVTAutoOption { toAutoDropExpand, toAutoExpand, toAutoScroll, toAutoScrollOnExpand, toAutoSort,
                           toAutoSpanColumns, toAutoTristateTracking, toAutoHideButtons, toAutoDeleteMovedNodes,
                           toDisableAutoscrollOnFocus, toAutoChangeScale, toAutoFreeOnCollapse };
enum class TVTMiscOption { toAcceptOLEDrop, toCheckSupport, toEditable, toFullRepaintOnResize, toGridExtensions,
                           toInitOnSave, toReportMode, toToggleOnDblClick, toWheelPanning, toReadOnly,
                           toVariableNodeHeight, toFullRowDrag, toNodeHeightResize, toNodeHeightDblClickResize,
                           toEditOnClick, toEditOnDblClick, toReverseFullExpandHotKey };
enum class TVTPaintOption { toHideFocusRect, toHideSelection, toHotTrack, toPopupMode, toShowBackground,
                            toShowButtons, toShowDropmark, toShowHorzGridLines, toShowRoot, toShowTreeLines,
                            toShowVertGridLines, toThemeAware, toUseBlendedImages, toGhostedIfUnfocused,
                            toFullVertGridLines, toAlwaysHideSelection, toUseBlendedSelection, toStaticBackground,
                            toChildrenAbove, toFixedIndent, toUseExplorerTheme, toHideTreeLinesIfThemed,
                            toShowFilteredNodes };
enum class TVTSelectionOption { toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint,
                                toMiddleClickSelect, toMultiSelect, toRightClickSelect, toSiblingSelectConstraint,
                                toCenterScrollIntoView, toSimpleDrawSelection, toAlwaysSelectNode,
                                toRestoreSelection, toSyncCheckboxesWithSelection };

struct TVirtualTreeOptions {
  rtl::TSet<TVTAnimationOption> AnimationOptions;
  rtl::TSet<TVTAutoOption> AutoOptions{TVTAutoOption::toAutoDropExpand, TVTAutoOption::toAutoScrollOnExpand,
                                       TVTAutoOption::toAutoTristateTracking, TVTAutoOption::toAutoDeleteMovedNodes,
                                       TVTAutoOption::toAutoChangeScale};
  rtl::TSet<TVTMiscOption> MiscOptions{TVTMiscOption::toAcceptOLEDrop, TVTMiscOption::toFullRepaintOnResize,
                                       TVTMiscOption::toInitOnSave, TVTMiscOption::toToggleOnDblClick,
                                       TVTMiscOption::toWheelPanning};
  rtl::TSet<TVTPaintOption> PaintOptions{TVTPaintOption::toShowButtons, TVTPaintOption::toShowDropmark,
                                         TVTPaintOption::toShowRoot, TVTPaintOption::toShowTreeLines,
                                         TVTPaintOption::toThemeAware, TVTPaintOption::toUseBlendedImages};
  rtl::TSet<TVTSelectionOption> SelectionOptions;
};

// The tree's colours (each settable).
struct TVTColors {
  vcl::TColor BorderColor = vcl::clBtnFace;
  vcl::TColor DisabledColor = vcl::clBtnShadow;
  vcl::TColor DropMarkColor = vcl::clHighlight;
  vcl::TColor DropTargetColor = vcl::clHighlight;
  vcl::TColor FocusedSelectionColor = vcl::clHighlight;
  vcl::TColor GridLineColor = vcl::clBtnFace;
  vcl::TColor HotColor = vcl::clWindowText;
  vcl::TColor SelectionRectangleBlendColor = vcl::clHighlight;
  vcl::TColor SelectionTextColor = vcl::clHighlightText;
  vcl::TColor TreeLineColor = vcl::clBtnShadow;
  vcl::TColor UnfocusedColor = vcl::clBtnFace;
  vcl::TColor UnfocusedSelectionColor = vcl::clBtnFace;
};

enum class TVTButtonStyle { bsRectangle, bsTriangle };
enum class TVTHitPosition { hiAbove, hiBelow, hiNowhere, hiOnItem, hiOnItemButton, hiOnItemLabel, hiOnItemLeft,
                            hiOnItemRight, hiToLeft, hiToRight };

struct THitInfo {
  PVirtualNode HitNode = nullptr;
  rtl::TSet<TVTHitPosition> HitPositions;
  int HitColumn = -1;
};

class TBaseVirtualTree;

using TVTInitNodeEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                                           TVirtualNodeInitStates& InitialStates)>;
using TVTInitChildrenEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode Node, uint32_t& ChildCount)>;
using TVTFreeNodeEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTGetNodeDataSizeEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, int& NodeDataSize)>;
using TVTBeforeItemPaintEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, vcl::TCanvas* TargetCanvas,
                                                  PVirtualNode Node, const rtl::TRect& ItemRect, bool& CustomDraw)>;
using TVTChangingEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed)>;
using TVTChangeEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTNodeClickEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, const THitInfo& HitInfo)>;
using TVTGetNodeWidthEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, vcl::TCanvas* HintCanvas, PVirtualNode Node,
                                               int Column, int& NodeWidth)>;

class TBaseVirtualTree : public vcl::TCustomControl {
  OV_CLASS(TBaseVirtualTree, vcl::TCustomControl)
public:
  explicit TBaseVirtualTree(rtl::TComponent* AOwner = nullptr);
  ~TBaseVirtualTree() override;

  // The hidden root whose children are the top-level nodes.
  PVirtualNode GetRootNode() const { return FRoot.get(); }
  uint32_t GetRootNodeCount() const { return FRoot->ChildCount; }
  // Adds or frees top-level nodes at the end to reach Value (new ones uninitialised).
  void SetRootNodeCount(uint32_t Value);
  // Children of Node to reach Value (Node initialised first).
  void SetChildCount(PVirtualNode Node, uint32_t Value);
  uint32_t GetChildCount(PVirtualNode Node) const { return Node ? Node->ChildCount : 0; }
  // Per node, asked once from OnGetNodeDataSize while no node exists (default 0).
  int GetNodeDataSize();
  void SetNodeDataSize(int Value);
  // The node's data block; nullptr for none (no node, the root, size 0).
  void* GetNodeData(PVirtualNode Node);
  template <class T>
  T* GetNodeData(PVirtualNode Node) {
    return static_cast<T*>(GetNodeData(Node));
  }
  // 0 for a top-level node.
  int GetNodeLevel(PVirtualNode Node) const;

  // Initialises Node when it is not yet (OnInitNode).
  void ValidateNode(PVirtualNode Node, bool Recursive);
  // Makes Node's children when they are not yet (OnInitChildren).
  void ValidateChildren(PVirtualNode Node, bool Recursive);
  // Initialises again every initialised node of Node's subtree (Node itself too, unless it is the root
  // or nullptr, which stands for the root): OnInitNode with ivsReInit.
  void ReinitNode(PVirtualNode Node, bool Recursive);
  void ReinitChildren(PVirtualNode Node, bool Recursive);

  bool GetHasChildren(PVirtualNode Node) const;
  void SetHasChildren(PVirtualNode Node, bool Value);
  bool GetExpanded(PVirtualNode Node) const;
  // OnExpanding / OnCollapsing may refuse; expanding makes the children.
  void SetExpanded(PVirtualNode Node, bool Value);
  void ToggleNode(PVirtualNode Node) { SetExpanded(Node, !GetExpanded(Node)); }
  void FullExpand(PVirtualNode Node = nullptr);
  void FullCollapse(PVirtualNode Node = nullptr);
  bool GetSelected(PVirtualNode Node) const;
  void SetSelected(PVirtualNode Node, bool Value);
  PVirtualNode GetFocusedNode() const { return FFocusedNode; }
  void SetFocusedNode(PVirtualNode Value);

  // Frees every node (OnFreeNode for the initialised ones).
  virtual void Clear();
  void DeleteNode(PVirtualNode Node);
  void DeleteChildren(PVirtualNode Node);

  // Iteration over all nodes, depth first (with initialisation: each node returned is initialised,
  // and the children of a node with children are made).
  PVirtualNode GetFirst(bool ConsiderChildrenAbove = false);
  PVirtualNode GetNext(PVirtualNode Node, bool ConsiderChildrenAbove = false);
  // Only through expanded nodes: what the rows show.
  PVirtualNode GetFirstVisible();
  PVirtualNode GetNextVisible(PVirtualNode Node);
  std::vector<PVirtualNode> VisibleNodes();
  // The row of a client point; with HitInfo filled as the platform would.
  PVirtualNode GetNodeAt(int X, int Y);
  void GetHitTestInfoAt(int X, int Y, THitInfo& HitInfo);
  // The row's rectangle in client coordinates (empty for a node not showing).
  rtl::TRect GetDisplayRect(PVirtualNode Node);

  uint32_t GetDefaultNodeHeight() const { return FDefaultNodeHeight; }
  void SetDefaultNodeHeight(uint32_t Value);
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value) { FIndent = Value; }
  TVirtualTreeOptions& TreeOptions() { return FOptions; }
  TVTColors& Colors() { return FColors; }
  TVTButtonStyle GetButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TVTButtonStyle Value) { FButtonStyle = Value; }
  int GetMainColumn() const { return FMainColumn; }
  void SetMainColumn(int Value) { FMainColumn = Value; }
  // Counts OnInitNode calls; for tests and the runner to see laziness.
  int InitNodeCalls() const { return FInitNodeCalls; }

  TVTInitNodeEvent OnInitNode;
  TVTInitChildrenEvent OnInitChildren;
  TVTFreeNodeEvent OnFreeNode;
  TVTGetNodeDataSizeEvent OnGetNodeDataSize;
  TVTBeforeItemPaintEvent OnBeforeItemPaint;
  TVTChangingEvent OnExpanding;
  TVTChangingEvent OnCollapsing;
  TVTChangeEvent OnExpanded;
  TVTChangeEvent OnCollapsed;
  TVTChangeEvent OnFocusChanged;
  TVTNodeClickEvent OnNodeDblClick;
  TVTGetNodeWidthEvent OnGetNodeWidth;

protected:
  void Paint() override;
  // The row's own drawing when OnBeforeItemPaint left it (the base: selection background only).
  virtual void PaintNode(vcl::TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect);
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void WndProc(win::TMessage& Message) override;
  virtual void InitNode(PVirtualNode Node, bool Reinit);
  virtual void InitChildren(PVirtualNode Node);
  virtual void DoFreeNode(PVirtualNode Node);

private:
  PVirtualNode GetFirstNoInit(PVirtualNode Root) const;
  PVirtualNode GetNextNoInit(PVirtualNode Node) const;
  PVirtualNode MakeChild(PVirtualNode Parent);
  void FreeNode(PVirtualNode Node);
  void FreeChildren(PVirtualNode Node);

  std::unique_ptr<TVirtualNode> FRoot;
  PVirtualNode FFocusedNode = nullptr;
  int FNodeDataSize = -1;  // -1: not asked yet
  uint32_t FDefaultNodeHeight = 18;
  int FIndent = 18;
  int FMainColumn = 0;
  int FInitNodeCalls = 0;
  TVirtualTreeOptions FOptions;
  TVTColors FColors;
  TVTButtonStyle FButtonStyle = TVTButtonStyle::bsRectangle;
};

using TVTDrawNodeEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, vcl::TCanvas* Canvas, PVirtualNode Node,
                                           const rtl::TRect& CellRect)>;

// The owner draws each row's cell (OnDrawNode).
class TVirtualDrawTree : public TBaseVirtualTree {
  OV_CLASS(TVirtualDrawTree, TBaseVirtualTree)
public:
  explicit TVirtualDrawTree(rtl::TComponent* AOwner = nullptr) : TBaseVirtualTree(AOwner) {}
  TVTDrawNodeEvent OnDrawNode;

protected:
  void PaintNode(vcl::TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect) override;
};

using TVSTGetTextEvent = rtl::TMethod<void(TBaseVirtualTree* Sender, PVirtualNode Node, int Column, std::string& CellText)>;

// Each row shows the text OnGetText gives.
class TVirtualStringTree : public TBaseVirtualTree {
  OV_CLASS(TVirtualStringTree, TBaseVirtualTree)
public:
  explicit TVirtualStringTree(rtl::TComponent* AOwner = nullptr) : TBaseVirtualTree(AOwner) {}
  std::string GetText(PVirtualNode Node, int Column = 0);
  TVSTGetTextEvent OnGetText;

protected:
  void PaintNode(vcl::TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect) override;
};

}  // namespace vtv
