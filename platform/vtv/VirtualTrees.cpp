/*
 * Keeps a tree of nodes under a hidden root and creates their content lazily: nodes are first made
 * as bare linked records, and the owner's events fill them in when something validates them.
 * Validation runs OnInitNode once for a node and OnInitChildren when a node claims children but
 * has none yet. Expanding, walking, hit testing and painting all pull nodes through that path, so
 * merely drawing the tree can run the owner's handlers. Rows are not stored: their positions come
 * from adding up node heights from the first node down. The base class paints selection and
 * buttons, and the descendants add the content to the right of them.
 */
#include "vtv/VirtualTrees.h"

#include <algorithm>
#include <cstring>

#include "rtl/ClassBuilder.h"
#include "vcl/TextFormat.h"

namespace vtv {

OV_DEFINE_CLASS(TBaseVirtualTree, "VirtualTrees") {}
OV_DEFINE_CLASS(TVirtualDrawTree, "VirtualTrees") {}
OV_DEFINE_CLASS(TVirtualStringTree, "VirtualTrees") {}

using vcl::TCanvas;

TBaseVirtualTree::TBaseVirtualTree(rtl::TComponent* AOwner)
    : vcl::TCustomControl(AOwner), FRoot(std::make_unique<TVirtualNode>()) {
  // The root starts out initialized and expanded, so validation does not run OnInitNode for it and
  // the walks treat its children as the top level.
  FRoot->States = {TVirtualNodeState::vsInitialized, TVirtualNodeState::vsExpanded, TVirtualNodeState::vsVisible};
  SetBounds(0, 0, 200, 100);
  SetColor(vcl::clWindow);
  SetTabStop(true);
}

TBaseVirtualTree::~TBaseVirtualTree() {
  // Handlers may belong to the owner that is dying with us: no events from here on.
  OnFreeNode = {};
  // The root itself is not passed to FreeNode, which unlinks a node from its parent and deletes
  // it; the root has no parent and belongs to FRoot.
  FreeChildren(FRoot.get());
}

int TBaseVirtualTree::GetNodeDataSize() {
  // A negative size means it has not been asked for yet. The handler is asked once and the answer
  // is kept, with negative answers stored as 0.
  if (FNodeDataSize < 0) {
    int Size = 0;
    if (OnGetNodeDataSize) OnGetNodeDataSize(this, Size);
    FNodeDataSize = std::max(0, Size);
  }
  return FNodeDataSize;
}

void TBaseVirtualTree::SetNodeDataSize(int Value) { FNodeDataSize = std::max(0, Value); }

void* TBaseVirtualTree::GetNodeData(PVirtualNode Node) {
  // The root carries no user data, and a node made while the data size was 0 has none either; both
  // answer nullptr.
  if (!Node || Node == FRoot.get() || !Node->Data) return nullptr;
  return Node->Data.get();
}

// Counts the steps up to the root, starting at -1 so that a top-level node gets 0 and its child 1.
// The root and nullptr also answer 0.
int TBaseVirtualTree::GetNodeLevel(PVirtualNode Node) const {
  int L = -1;
  for (PVirtualNode P = Node; P && P != FRoot.get(); P = P->Parent) ++L;
  return std::max(0, L);
}

// Appends a node as Parent's last child without running OnInitNode; that waits until ValidateNode
// first meets the node.
PVirtualNode TBaseVirtualTree::MakeChild(PVirtualNode Parent) {
  auto* N = new TVirtualNode;
  N->Parent = Parent;
  // The child count before it is raised is the new node's position: the third child gets Index 2.
  N->Index = Parent->ChildCount;
  N->NodeHeight = static_cast<uint16_t>(FDefaultNodeHeight);
  N->States.Include(TVirtualNodeState::vsVisible);
  const int Size = GetNodeDataSize();
  if (Size > 0) {
    // Rounds the byte size up to whole cells, which keeps the data aligned for ordinary types. If
    // a cell took 16 bytes, a size of 20 would give (20 + 15) / 16 = 2 cells.
    const size_t Cells = (static_cast<size_t>(Size) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    N->Data = std::make_unique<std::max_align_t[]>(Cells);
    std::memset(N->Data.get(), 0, Cells * sizeof(std::max_align_t));
  }
  N->PrevSibling = Parent->LastChild;
  if (Parent->LastChild)
    Parent->LastChild->NextSibling = N;
  else
    Parent->FirstChild = N;
  Parent->LastChild = N;
  ++Parent->ChildCount;
  return N;
}

void TBaseVirtualTree::DoFreeNode(PVirtualNode Node) {
  if (OnFreeNode) OnFreeNode(this, Node);
}

// Frees the subtree from the bottom up. OnFreeNode runs for a node after its children are gone,
// but while it is still linked to its parent and its data is intact, so the handler can release
// what the data holds.
void TBaseVirtualTree::FreeNode(PVirtualNode Node) {
  FreeChildren(Node);
  // InitNode sets this flag, so a node that was never initialized is freed without an event, as
  // its data was never filled in by OnInitNode.
  if (Node->States.Contains(TVirtualNodeState::vsOnFreeNodeCallRequired)) DoFreeNode(Node);
  if (Node == FFocusedNode) FFocusedNode = nullptr;
  PVirtualNode Parent = Node->Parent;
  if (Node->PrevSibling)
    Node->PrevSibling->NextSibling = Node->NextSibling;
  else
    Parent->FirstChild = Node->NextSibling;
  if (Node->NextSibling)
    Node->NextSibling->PrevSibling = Node->PrevSibling;
  else
    Parent->LastChild = Node->PrevSibling;
  --Parent->ChildCount;
  // Closes the gap in the numbering: freeing Index 1 of four siblings turns 2 and 3 into 1 and 2.
  for (PVirtualNode S = Node->NextSibling; S; S = S->NextSibling) --S->Index;
  if (Node->Data) std::memset(Node->Data.get(), 0, static_cast<size_t>(GetNodeDataSize()));
  delete Node;
}

// Takes the last child each time, so no remaining sibling has to be renumbered.
void TBaseVirtualTree::FreeChildren(PVirtualNode Node) {
  while (Node->LastChild) FreeNode(Node->LastChild);
}

// Trims or appends at the end, so the children that stay keep their Index and data: going from 5
// to 3 frees 4, then 3. Added nodes are uninitialized. A null Node stands for the root.
void TBaseVirtualTree::SetChildCount(PVirtualNode Node, uint32_t Value) {
  if (!Node) Node = FRoot.get();
  // The parent is initialized before it gets children, so its OnInitNode comes before theirs.
  if (Node != FRoot.get()) ValidateNode(Node, false);
  while (Node->ChildCount > Value) FreeNode(Node->LastChild);
  while (Node->ChildCount < Value) MakeChild(Node);
  if (Value > 0) Node->States.Include(TVirtualNodeState::vsHasChildren);
  // The children are now known: OnInitChildren is not needed for them.
  Node->States.Exclude(TVirtualNodeState::vsAllChildrenHidden);
  Invalidate();
}

// Makes the top-level nodes at once, but each waits for its OnInitNode until it is walked, painted
// or otherwise validated.
void TBaseVirtualTree::SetRootNodeCount(uint32_t Value) { SetChildCount(FRoot.get(), Value); }

// Hands the handler a set seeded from the node's present states, then merges what comes back.
// Disabled and selected are only ever added here, so a later run that leaves them out does not
// take them away.
void TBaseVirtualTree::InitNode(PVirtualNode Node, bool Reinit) {
  TVirtualNodeInitStates Initial;
  if (Reinit) Initial.Include(TVirtualNodeInitState::ivsReInit);
  if (Node->States.Contains(TVirtualNodeState::vsHasChildren)) Initial.Include(TVirtualNodeInitState::ivsHasChildren);
  if (Node->States.Contains(TVirtualNodeState::vsExpanded)) Initial.Include(TVirtualNodeInitState::ivsExpanded);
  // Set before the handler runs, so a handler that calls back into the tree for this node does not
  // start a second initialization.
  Node->States.Include(TVirtualNodeState::vsInitialized);
  Node->States.Include(TVirtualNodeState::vsOnFreeNodeCallRequired);
  ++FInitNodeCalls;
  // The root stays hidden from handlers: a top-level node is reported with a null parent.
  PVirtualNode Parent = Node->Parent == FRoot.get() ? nullptr : Node->Parent;
  if (OnInitNode) OnInitNode(this, Parent, Node, Initial);
  // A handler that removes ivsHasChildren is heeded only while the node has no child nodes;
  // existing children keep the flag.
  if (Initial.Contains(TVirtualNodeInitState::ivsHasChildren))
    Node->States.Include(TVirtualNodeState::vsHasChildren);
  else if (Node->ChildCount == 0)
    Node->States.Exclude(TVirtualNodeState::vsHasChildren);
  if (Initial.Contains(TVirtualNodeInitState::ivsDisabled)) Node->States.Include(TVirtualNodeState::vsDisabled);
  if (Initial.Contains(TVirtualNodeInitState::ivsSelected)) Node->States.Include(TVirtualNodeState::vsSelected);
  // Comes last because expanding creates the children, and that depends on vsHasChildren being
  // settled above. Going through SetExpanded also lets OnExpanding refuse.
  if (Initial.Contains(TVirtualNodeInitState::ivsExpanded) && !Node->States.Contains(TVirtualNodeState::vsExpanded))
    SetExpanded(Node, true);
}

void TBaseVirtualTree::InitChildren(PVirtualNode Node) {
  uint32_t Count = 0;
  if (OnInitChildren) OnInitChildren(this, Node, Count);
  SetChildCount(Node, Count);
  // SetChildCount does not clear the flag for a count of 0. Left on, it would make
  // ValidateChildren ask OnInitChildren again on every pass.
  if (Count == 0) Node->States.Exclude(TVirtualNodeState::vsHasChildren);
}

// Does nothing for a node already initialized, so callers may use it freely before reading a node.
// With Recursive it creates and initializes the whole subtree, which gives up the lazy loading for
// that branch.
void TBaseVirtualTree::ValidateNode(PVirtualNode Node, bool Recursive) {
  if (!Node) Node = FRoot.get();
  if (Node != FRoot.get() && !Node->States.Contains(TVirtualNodeState::vsInitialized)) InitNode(Node, false);
  if (Recursive) {
    // Must precede the loop, since the children it walks may only be created here.
    ValidateChildren(Node, false);
    for (PVirtualNode C = Node->FirstChild; C; C = C->NextSibling) ValidateNode(C, true);
  }
}

void TBaseVirtualTree::ValidateChildren(PVirtualNode Node, bool Recursive) {
  if (!Node) Node = FRoot.get();
  // OnInitNode decides whether the node claims children, so it has to run before the test below.
  ValidateNode(Node, false);
  // The root's children are RootNodeCount's; only real nodes ask for theirs.
  if (Node != FRoot.get() && Node->ChildCount == 0 && Node->States.Contains(TVirtualNodeState::vsHasChildren))
    InitChildren(Node);
  if (Recursive)
    for (PVirtualNode C = Node->FirstChild; C; C = C->NextSibling) ValidateChildren(C, true);
}

void TBaseVirtualTree::ReinitNode(PVirtualNode Node, bool Recursive) {
  if (!Node) Node = FRoot.get();
  if (Node != FRoot.get()) {
    Node->States.Exclude(TVirtualNodeState::vsChecking);
    Node->States.Exclude(TVirtualNodeState::vsCutOrCopy);
    Node->States.Exclude(TVirtualNodeState::vsHeightMeasured);
    // A node that was never initialized is left alone; its first validation will run OnInitNode
    // without ivsReInit.
    if (Node->States.Contains(TVirtualNodeState::vsInitialized)) InitNode(Node, true);
  }
  if (Recursive) ReinitChildren(Node, true);
  Invalidate();
}

void TBaseVirtualTree::ReinitChildren(PVirtualNode Node, bool Recursive) {
  if (!Node) Node = FRoot.get();
  for (PVirtualNode C = Node->FirstChild; C; C = C->NextSibling) ReinitNode(C, Recursive);
}

bool TBaseVirtualTree::GetHasChildren(PVirtualNode Node) const {
  return Node && Node->States.Contains(TVirtualNodeState::vsHasChildren);
}

// Setting true on a childless node only makes the claim; OnInitChildren is asked when the children
// are next validated. Setting false frees the existing children.
void TBaseVirtualTree::SetHasChildren(PVirtualNode Node, bool Value) {
  if (!Node) return;
  if (Value)
    Node->States.Include(TVirtualNodeState::vsHasChildren);
  else {
    Node->States.Exclude(TVirtualNodeState::vsHasChildren);
    FreeChildren(Node);
  }
  Invalidate();
}

bool TBaseVirtualTree::GetExpanded(PVirtualNode Node) const {
  return Node && Node->States.Contains(TVirtualNodeState::vsExpanded);
}

// Asks the OnExpanding or OnCollapsing handler before changing anything, so a refusal leaves the
// node as it was. Collapsing keeps the child nodes and their data. The root and a call that
// changes nothing are ignored without events.
void TBaseVirtualTree::SetExpanded(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot.get() || Value == GetExpanded(Node)) return;
  bool Allowed = true;
  if (Value) {
    if (OnExpanding) OnExpanding(this, Node, Allowed);
    if (!Allowed) return;
    // The children are created before the node counts as expanded, so OnExpanded and the visible
    // walks find them in place.
    ValidateChildren(Node, false);
    Node->States.Include(TVirtualNodeState::vsExpanded);
    Invalidate();
    if (OnExpanded) OnExpanded(this, Node);
  } else {
    if (OnCollapsing) OnCollapsing(this, Node, Allowed);
    if (!Allowed) return;
    Node->States.Exclude(TVirtualNodeState::vsExpanded);
    Invalidate();
    if (OnCollapsed) OnCollapsed(this, Node);
  }
}

void TBaseVirtualTree::FullExpand(PVirtualNode Node) {
  PVirtualNode Start = Node ? Node : FRoot.get();
  if (Start != FRoot.get()) SetExpanded(Start, true);
  // SetExpanded creates no children when the node is already expanded or the handler refused, so
  // they are ensured here. The descent goes on even below a refused node.
  ValidateChildren(Start, false);
  for (PVirtualNode C = Start->FirstChild; C; C = C->NextSibling) {
    // Whether the child has children is known only after its OnInitNode.
    ValidateNode(C, false);
    if (GetHasChildren(C)) FullExpand(C);
  }
}

// Collapses the deepest nodes first, so OnCollapsed runs for children before their parent. It
// follows existing nodes only and creates none.
void TBaseVirtualTree::FullCollapse(PVirtualNode Node) {
  PVirtualNode Start = Node ? Node : FRoot.get();
  for (PVirtualNode C = Start->FirstChild; C; C = C->NextSibling) FullCollapse(C);
  if (Start != FRoot.get()) SetExpanded(Start, false);
}

bool TBaseVirtualTree::GetSelected(PVirtualNode Node) const {
  return Node && Node->States.Contains(TVirtualNodeState::vsSelected);
}

// Clearing the old selection uses the walk without initialization, so selecting a node does not
// run OnInitNode across the tree. Selecting a node that is already selected returns early and
// leaves other selections alone.
void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value) {
  if (!Node || Node == FRoot.get() || Value == GetSelected(Node)) return;
  // One selected node unless multi-selection is on.
  if (Value && !FOptions.SelectionOptions.Contains(TVTSelectionOption::toMultiSelect))
    for (PVirtualNode N = GetFirstNoInit(FRoot.get()); N; N = GetNextNoInit(N)) N->States.Exclude(TVirtualNodeState::vsSelected);
  if (Value)
    Node->States.Include(TVirtualNodeState::vsSelected);
  else
    Node->States.Exclude(TVirtualNodeState::vsSelected);
  Invalidate();
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode Value) {
  if (Value == FFocusedNode) return;
  FFocusedNode = Value;
  Invalidate();
  // Runs after the field has changed, so a handler reading the focused node sees the new one;
  // Value is nullptr when focus is removed.
  if (OnFocusChanged) OnFocusChanged(this, Value);
}

void TBaseVirtualTree::Clear() {
  FreeChildren(FRoot.get());
  FFocusedNode = nullptr;
  Invalidate();
}

void TBaseVirtualTree::DeleteNode(PVirtualNode Node) {
  if (!Node || Node == FRoot.get()) return;
  // Read before FreeNode, which deletes the node.
  PVirtualNode Parent = Node->Parent;
  FreeNode(Node);
  // A parent left empty gives up its claim to children; otherwise the next validation would ask
  // OnInitChildren and fill it again.
  if (Parent != FRoot.get() && Parent->ChildCount == 0) Parent->States.Exclude(TVirtualNodeState::vsHasChildren);
  Invalidate();
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode Node) {
  if (!Node) Node = FRoot.get();
  FreeChildren(Node);
  if (Node != FRoot.get()) Node->States.Exclude(TVirtualNodeState::vsHasChildren);
  Invalidate();
}

PVirtualNode TBaseVirtualTree::GetFirstNoInit(PVirtualNode Root) const { return Root->FirstChild; }

// Next node in depth-first order, collapsed branches included: for A with children A1 and A2,
// followed by B, the order is A, A1, A2, B, then nullptr. The climb stops at the root.
PVirtualNode TBaseVirtualTree::GetNextNoInit(PVirtualNode Node) const {
  if (Node->FirstChild) return Node->FirstChild;
  for (PVirtualNode N = Node; N && N != FRoot.get(); N = N->Parent)
    if (N->NextSibling) return N->NextSibling;
  return nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirst(bool) {
  ValidateChildren(FRoot.get(), false);
  PVirtualNode N = FRoot->FirstChild;
  if (N) ValidateNode(N, false);
  return N;
}

// Creates Node's children even when it is collapsed, so a loop over GetFirst and GetNext ends up
// initializing the entire tree.
PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode Node, bool) {
  if (!Node) return nullptr;
  ValidateChildren(Node, false);
  PVirtualNode N = GetNextNoInit(Node);
  if (N) ValidateNode(N, false);
  return N;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() {
  PVirtualNode N = FRoot->FirstChild;
  if (N) ValidateNode(N, false);
  return N;
}

// Descends only into expanded nodes; otherwise it takes the next sibling of the node or of its
// nearest ancestor that has one.
PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode Node) {
  if (!Node) return nullptr;
  PVirtualNode N = nullptr;
  if (GetExpanded(Node) && Node->FirstChild) {
    N = Node->FirstChild;
  } else {
    for (PVirtualNode U = Node; U && U != FRoot.get() && !N; U = U->Parent) N = U->NextSibling;
  }
  // Initialized before it is handed out, because OnInitNode may expand the node and the next step
  // depends on that.
  if (N) ValidateNode(N, false);
  return N;
}

std::vector<PVirtualNode> TBaseVirtualTree::VisibleNodes() {
  std::vector<PVirtualNode> R;
  for (PVirtualNode N = GetFirstVisible(); N; N = GetNextVisible(N)) R.push_back(N);
  return R;
}

void TBaseVirtualTree::SetDefaultNodeHeight(uint32_t Value) {
  // At least 1, so a row takes up space. Existing nodes keep their height; nodes made later take
  // the new one.
  FDefaultNodeHeight = std::max<uint32_t>(1, Value);
  Invalidate();
}

// Adds up the heights above Node: with rows of 18, the third one spans 36 to 54. A node not
// reached by the visible walk, such as one under a collapsed parent, gets a default rectangle.
rtl::TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode Node) {
  int Y = 0;
  for (PVirtualNode N = GetFirstVisible(); N; N = GetNextVisible(N)) {
    if (N == Node) return rtl::TRect(0, Y, GetClientWidth(), Y + N->NodeHeight);
    Y += N->NodeHeight;
  }
  return {};
}

void TBaseVirtualTree::GetHitTestInfoAt(int X, int Y, THitInfo& HitInfo) {
  HitInfo = {};
  if (Y < 0) {
    HitInfo.HitPositions.Include(TVTHitPosition::hiAbove);
    return;
  }
  int Top = 0;
  for (PVirtualNode N = GetFirstVisible(); N; N = GetNextVisible(N)) {
    // A row's lower edge belongs to the next row: with rows of 20, Y = 20 hits the second.
    if (Y < Top + N->NodeHeight) {
      HitInfo.HitNode = N;
      HitInfo.HitColumn = FMainColumn;
      const int ButtonLeft = GetNodeLevel(N) * FIndent;
      // The button takes the indent column of the node's own level: with an indent of 18, a level
      // 1 node has it at X 18 to 35. Without children, that column counts as label.
      if (GetHasChildren(N) && X >= ButtonLeft && X < ButtonLeft + FIndent)
        HitInfo.HitPositions.Include(TVTHitPosition::hiOnItemButton);
      else if (X < ButtonLeft)
        HitInfo.HitPositions.Include(TVTHitPosition::hiOnItemLeft);
      else
        HitInfo.HitPositions.Include(TVTHitPosition::hiOnItemLabel);
      HitInfo.HitPositions.Include(TVTHitPosition::hiOnItem);
      return;
    }
    Top += N->NodeHeight;
  }
  HitInfo.HitPositions.Include(TVTHitPosition::hiNowhere);
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int X, int Y) {
  THitInfo H;
  GetHitTestInfoAt(X, Y, H);
  return H.HitNode;
}

void TBaseVirtualTree::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  THitInfo H;
  GetHitTestInfoAt(X, Y, H);
  if (!H.HitNode) return;
  // A click on the button only toggles the node; focus and selection stay where they are.
  if (Button == vcl::TMouseButton::mbLeft && H.HitPositions.Contains(TVTHitPosition::hiOnItemButton)) {
    ToggleNode(H.HitNode);
    return;
  }
  if (Button == vcl::TMouseButton::mbLeft ||
      (Button == vcl::TMouseButton::mbRight && FOptions.SelectionOptions.Contains(TVTSelectionOption::toRightClickSelect))) {
    SetFocusedNode(H.HitNode);
    SetSelected(H.HitNode, true);
  }
}

void TBaseVirtualTree::WndProc(win::TMessage& Message) {
  if (Message.Msg == win::WM_LBUTTONDBLCLK) {
    // The message packs X in the low and Y in the high 16 bits, both signed: 0x0014000A is X 10, Y
    // 20, and a half of 0xFFFF is -1. The casts keep the negative values.
    const int X = static_cast<int16_t>(Message.LParam & 0xFFFF), Y = static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF);
    inherited::WndProc(Message);
    THitInfo H;
    GetHitTestInfoAt(X, Y, H);
    if (H.HitNode) {
      if (OnNodeDblClick) OnNodeDblClick(this, H);
      if (FOptions.MiscOptions.Contains(TVTMiscOption::toToggleOnDblClick) && GetHasChildren(H.HitNode))
        ToggleNode(H.HitNode);
    }
    return;
  }
  inherited::WndProc(Message);
}

void TBaseVirtualTree::PaintNode(TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect) {
  if (GetSelected(Node) && !FOptions.PaintOptions.Contains(TVTPaintOption::toAlwaysHideSelection)) {
    Canvas->GetBrush()->SetColor(Focused() ? FColors.FocusedSelectionColor : FColors.UnfocusedSelectionColor);
    Canvas->FillRect(ItemRect);
  }
  if (GetHasChildren(Node) && FOptions.PaintOptions.Contains(TVTPaintOption::toShowButtons)) {
    // Centre of the button: the middle of the level's indent column and of the row's height. Level
    // 1 with an indent of 18 gives 18 + 9 = 27.
    const int MX = GetNodeLevel(Node) * FIndent + FIndent / 2, MY = (ItemRect.Top + ItemRect.Bottom) / 2;
    Canvas->GetPen()->SetColor(FColors.TreeLineColor);
    Canvas->GetBrush()->SetColor(FColors.TreeLineColor);
    if (FButtonStyle == TVTButtonStyle::bsTriangle) {
      // The triangle points down for an expanded node and right for a collapsed one.
      if (GetExpanded(Node))
        Canvas->Polygon({{MX - 4, MY - 2}, {MX + 4, MY - 2}, {MX, MY + 2}});
      else
        Canvas->Polygon({{MX - 2, MY - 4}, {MX - 2, MY + 4}, {MX + 2, MY}});
    } else {
      Canvas->FrameRect(rtl::TRect(MX - 4, MY - 4, MX + 5, MY + 5));
      Canvas->MoveTo(MX - 2, MY);
      Canvas->LineTo(MX + 3, MY);
      // The horizontal stroke alone is the minus of an expanded node; this vertical stroke makes
      // it a plus.
      if (!GetExpanded(Node)) {
        Canvas->MoveTo(MX, MY - 2);
        Canvas->LineTo(MX, MY + 3);
      }
    }
  }
}

void TBaseVirtualTree::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(GetClientRect());
  const rtl::TRect Clip = C->GetClipRect();
  int Y = 0;
  // Stops at the bottom of the client area, so nodes further down are not initialized by painting.
  for (PVirtualNode N = GetFirstVisible(); N && Y < GetClientHeight(); N = GetNextVisible(N)) {
    const rtl::TRect Item(0, Y, GetClientWidth(), Y + N->NodeHeight);
    Y += N->NodeHeight;
    // Y has already moved on, so skipping a row does not shift the ones below. A clip equal to the
    // default rectangle is taken as no clip, and every row is drawn.
    if (Clip != rtl::TRect() && rtl::TRect::Intersect(Item, Clip).IsEmpty()) continue;
    // Font and brush are set afresh for each row, since the previous row's painting or handler may
    // have changed them.
    C->SetFont(GetFont());
    C->GetBrush()->SetColor(GetColor());
    C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    bool CustomDraw = false;
    if (OnBeforeItemPaint) OnBeforeItemPaint(this, C, N, Item, CustomDraw);
    // A handler that sets CustomDraw replaces the whole row painting, selection and button
    // included.
    if (!CustomDraw) PaintNode(C, N, Item);
  }
}

// ---------------------------------------------------------------------------------------------------

void TVirtualDrawTree::PaintNode(TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect) {
  inherited::PaintNode(Canvas, Node, ItemRect);
  // Content starts one indent to the right of the button column, so a top-level node with an
  // indent of 18 draws from X 18.
  const int Left = (GetNodeLevel(Node) + 1) * GetIndent();
  if (OnDrawNode) OnDrawNode(this, Canvas, Node, rtl::TRect(Left, ItemRect.Top, ItemRect.Right, ItemRect.Bottom));
}

std::string TVirtualStringTree::GetText(PVirtualNode Node, int Column) {
  std::string S;
  if (Node && OnGetText) OnGetText(this, Node, Column, S);
  return S;
}

void TVirtualStringTree::PaintNode(TCanvas* Canvas, PVirtualNode Node, const rtl::TRect& ItemRect) {
  inherited::PaintNode(Canvas, Node, ItemRect);
  rtl::TRect T((GetNodeLevel(Node) + 1) * GetIndent(), ItemRect.Top, ItemRect.Right, ItemRect.Bottom);
  // With a solid brush, DrawText would fill behind the text and cover the selection colour.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  // Changes the canvas font for this row only, because Paint sets the font again before the next.
  if (GetSelected(Node)) Canvas->GetFont()->SetColor(Colors().SelectionTextColor);
  // DT_NOPREFIX keeps an ampersand in a node's text visible instead of treating it as a hotkey
  // mark.
  vcl::DrawText(Canvas, GetText(Node), T, vcl::DT_SINGLELINE | vcl::DT_VCENTER | vcl::DT_NOPREFIX | vcl::DT_END_ELLIPSIS);
}

}  // namespace vtv
