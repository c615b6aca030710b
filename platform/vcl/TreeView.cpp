/*
 * Keeps a tree of nodes and shows it as a control that paints itself. Each node holds its children
 * and its parent, the node list holds the roots, and the control holds the selection and the drop
 * target. Expanding, collapsing and selecting pass through the control, which asks its event
 * handlers first, changes the state, repaints and then reports. Painting and mouse hits both rely
 * on the same list of visible rows, so a row's position in that list gives its place on screen.
 * Nodes removed singly must go through the list's Delete, which makes the control drop its
 * pointers before the node is freed.
 */
#include <algorithm>

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(TTreeNode, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TTreeNodes, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TCustomTreeView, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TTreeView, "Vcl.ComCtrls") {}

// ---------------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

// Copies the node's own data but not its children, place in the tree or expanded state. FData is
// copied as a bare pointer, so both nodes then refer to the same object.
void TTreeNode::Assign(rtl::TPersistent* Source) {
  auto* Node = dynamic_cast<TTreeNode*>(Source);
  if (!Node) return inherited::Assign(Source);
  SetText(Node->FText);
  FData = Node->FData;
  FImageIndex = Node->FImageIndex;
  FSelectedIndex = Node->FSelectedIndex;
  FHasChildren = Node->FHasChildren;
}

// Frees the subtree directly, without OnDeletion or any change to the parent's list.
// TTreeNodes::Delete has already emptied FItems by the time it frees a node, so this loop matters
// when the whole list is destroyed.
TTreeNode::~TTreeNode() {
  for (TTreeNode* C : std::vector<TTreeNode*>(FItems)) C->Free();
}

void TTreeNode::SetText(const std::string& Value) {
  FText = Value;
  if (TCustomTreeView* T = GetTreeView()) T->Invalidate();
}

int TTreeNode::GetLevel() const {
  int L = 0;
  for (TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

TTreeNode* TTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

// A linear search among the siblings, with FRoots standing in as the sibling list of a node
// without a parent.
int TTreeNode::GetIndex() const {
  const auto& S = FParent ? FParent->FItems : FOwner->FRoots;
  return static_cast<int>(std::find(S.begin(), S.end(), this) - S.begin());
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& S = FParent ? FParent->FItems : FOwner->FRoots;
  const size_t I = static_cast<size_t>(GetIndex()) + 1;
  return I < S.size() ? S[I] : nullptr;
}

// Preorder step over the whole tree, ignoring the expanded state: first child, else the next
// sibling of this node or of the closest ancestor that has one. For roots A (child A1) and B, the
// order is A, A1, B, then null.
TTreeNode* TTreeNode::GetNext() const {
  if (!FItems.empty()) return FItems.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->GetNextSibling()) return S;
  return nullptr;
}

TCustomTreeView* TTreeNode::GetTreeView() const { return FOwner ? FOwner->GetTreeView() : nullptr; }

// The control may refuse before the flag changes, and is told afterwards, so OnExpanded and
// OnCollapsed handlers already read the new state. Setting the current state again raises no
// events.
void TTreeNode::SetExpanded(bool Value) {
  if (Value == FExpanded) return;
  TCustomTreeView* T = GetTreeView();
  if (Value) {
    if (T && !T->CanExpand(this)) return;
    FExpanded = true;
    if (T) T->Expand(this);
  } else {
    if (T && !T->CanCollapse(this)) return;
    FExpanded = false;
    if (T) T->Collapse(this);
  }
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  // FItems is copied after the node itself has expanded, so children added by an OnExpanding
  // handler are included. A refusal on this node does not stop the recursion into its children.
  if (Recurse)
    for (TTreeNode* C : std::vector<TTreeNode*>(FItems)) C->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (TTreeNode* C : std::vector<TTreeNode*>(FItems)) C->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  TCustomTreeView* T = GetTreeView();
  return T && T->GetSelected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* T = GetTreeView();
  if (!T) return;
  if (Value)
    T->SetSelected(this);
  else if (T->GetSelected() == this)
    T->SetSelected(nullptr);
}

// True when every ancestor is expanded; the node's own flag and the painted area play no part, so
// a root is always visible in this sense.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (!P->FExpanded) return false;
  return true;
}

void TTreeNode::Delete() { FOwner->Delete(this); }

bool TTreeNode::HasAsParent(const TTreeNode* Node) const {
  for (const TTreeNode* P = FParent; P; P = P->FParent)
    if (P == Node) return true;
  return false;
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  // Moving a node under itself or one of its descendants would cut the branch off from the roots
  // and make a parent loop, so such a call does nothing.
  if (Destination == this || (Destination && Destination->HasAsParent(this))) return;
  // Where the node goes: the new parent and the place among its children.
  TTreeNode* NewParent = nullptr;
  size_t At = 0;
  auto Siblings = [&](TTreeNode* Parent) -> std::vector<TTreeNode*>& { return FOwner->SiblingsOf(Parent); };
  // The node leaves its old list before any position is worked out. Moving A before C in A, B, C
  // leaves B, C, where C is at 1, giving B, A, C; an index taken earlier would be 2 and put A
  // last.
  std::erase(Siblings(FParent), this);
  switch (Mode) {
    case TNodeAttachMode::naAdd:
      NewParent = Destination ? Destination->FParent : nullptr;
      At = Siblings(NewParent).size();
      break;
    case TNodeAttachMode::naAddFirst:
      NewParent = Destination ? Destination->FParent : nullptr;
      break;
    case TNodeAttachMode::naAddChild:
      NewParent = Destination;
      At = Siblings(NewParent).size();
      break;
    case TNodeAttachMode::naAddChildFirst:
      NewParent = Destination;
      break;
    // Takes the place of Destination, which shifts down by one. Without a Destination the node
    // goes to the end of the roots.
    case TNodeAttachMode::naInsert: {
      NewParent = Destination ? Destination->FParent : nullptr;
      auto& S = Siblings(NewParent);
      At = Destination ? static_cast<size_t>(std::find(S.begin(), S.end(), Destination) - S.begin()) : S.size();
      break;
    }
  }
  auto& Target = Siblings(NewParent);
  Target.insert(Target.begin() + static_cast<std::ptrdiff_t>(std::min(At, Target.size())), this);
  FParent = NewParent;
  if (TCustomTreeView* T = GetTreeView()) T->Invalidate();
}

void TTreeNode::DeleteChildren() {
  for (TTreeNode* C : std::vector<TTreeNode*>(FItems)) FOwner->Delete(C);
}

// ---------------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* N : std::vector<TTreeNode*>(FRoots)) N->Free();
  FRoots.clear();
}

// Counts nodes at every depth by walking the tree, so the cost grows with its size.
int TTreeNodes::GetCount() const {
  int N = 0;
  for (TTreeNode* R = GetFirstNode(); R; R = R->GetNext()) ++N;
  return N;
}

// Index is the preorder position over all nodes, not just the roots. Each call walks from the
// first node, so an index loop over the tree takes quadratic time; GetNext is the cheaper way
// through.
TTreeNode* TTreeNodes::GetItem(int Index) const {
  int I = 0;
  for (TTreeNode* R = GetFirstNode(); R; R = R->GetNext(), ++I)
    if (I == Index) return R;
  throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TTreeNode* TTreeNodes::Root(int Index) const {
  if (Index < 0 || Index >= RootCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FRoots[static_cast<size_t>(Index)];
}

// Appends the node as the last child of Parent, or as the last root when Parent is null. The text
// is written to the field directly, which avoids SetText's repaint and leaves one repaint here, or
// none during an update.
TTreeNode* TTreeNodes::Insert(TTreeNode* Parent, const std::string& S, void* Ptr) {
  TTreeNode* N = FOwner ? FOwner->MakeNode() : rtl::Create<TTreeNode>(this);
  N->FOwner = this;
  N->FParent = Parent;
  N->FText = S;
  N->FData = Ptr;
  SiblingsOf(Parent).push_back(N);
  if (FOwner && FUpdateCount == 0) FOwner->Invalidate();
  return N;
}

// Sibling just tells which parent to use; the new node goes to the end of that parent's children,
// not next to Sibling.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return Insert(Sibling ? Sibling->FParent : nullptr, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) { return Insert(Parent, S, Ptr); }

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  // Children go first, so OnDeletion sees each node while its parent still exists.
  for (TTreeNode* C : std::vector<TTreeNode*>(Node->FItems)) Delete(C);
  // The control clears its selection and drop target and raises OnDeletion while the node is still
  // alive and linked. Unlinking must also come before Free, since it reads the node's FParent.
  if (FOwner) FOwner->Delete(Node);
  std::erase(SiblingsOf(Node->FParent), Node);
  Node->Free();
  if (FOwner && FUpdateCount == 0) FOwner->Invalidate();
}

void TTreeNodes::Clear() {
  BeginUpdate();
  for (TTreeNode* N : std::vector<TTreeNode*>(FRoots)) Delete(N);
  EndUpdate();
}

void TTreeNodes::EndUpdate() {
  // Nested updates repaint once, when the outermost one ends: a count of 2 drops to 1 silently,
  // then 1 to 0 repaints. A call without an open update is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner) FOwner->Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  FItems = rtl::Create<TTreeNodes>(this);
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
  SetImages(nullptr);
  TTreeNodes* Items = FItems;
  FItems->FOwner = nullptr;  // no events while the nodes go
  FSelected = nullptr;
  Items->Free();
}

TTreeNode* TCustomTreeView::CreateNode() { return rtl::Create<TTreeNode>(FItems); }

// A handler may pick another node class; leaving NodeClass null falls back to CreateNode.
TTreeNode* TCustomTreeView::MakeNode() {
  if (!OnCreateNodeClass) return CreateNode();
  TTreeNodeClass NodeClass = nullptr;
  OnCreateNodeClass(this, NodeClass);
  return NodeClass ? NodeClass(FItems) : CreateNode();
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

void TCustomTreeView::DoEnter() {
  inherited::DoEnter();
  Invalidate();
}

void TCustomTreeView::DoExit() {
  inherited::DoExit();
  Invalidate();
}

void TCustomTreeView::DragOver(rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Set before the inherited call, so code run from there can already read the node under the
  // pointer.
  FDropTarget = State == TDragState::dsDragLeave ? nullptr : GetNodeAt(X, Y);
  inherited::DragOver(Source, X, Y, State, Accept);
  Invalidate();
}

void TCustomTreeView::DragDrop(rtl::TObject* Source, int X, int Y) {
  FDropTarget = GetNodeAt(X, Y);
  inherited::DragDrop(Source, X, Y);
  FDropTarget = nullptr;
  Invalidate();
}

// Null clears the selection. OnChanging can refuse while the old selection still stands; OnChange
// runs once the new one is stored.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (Value == FSelected) return;
  bool Allow = true;
  if (OnChanging) OnChanging(this, Value, Allow);
  if (!Allow) return;
  FSelected = Value;
  Invalidate();
  if (OnChange) OnChange(this, Value);
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(this, FImages, Value)) return;
  Invalidate();
}

void TCustomTreeView::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Forgets an image list that is going away, so Paint does not draw from a dead object.
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

void TCustomTreeView::SetIndent(int Value) {
  FIndent = std::max(0, Value);
  Invalidate();
}

void TCustomTreeView::SetItemHeight(int Value) {
  // At least 1, because GetNodeAt divides by the row height.
  FItemHeight = std::max(1, Value);
  Invalidate();
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  if (OnExpanding) OnExpanding(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
  Invalidate();
  if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  // A selection inside the collapsed branch moves up to the collapsed node.
  for (TTreeNode* P = FSelected ? FSelected->GetParent() : nullptr; P; P = P->GetParent())
    if (P == Node) {
      // This goes through OnChanging, so a handler can refuse and leave the selection inside the
      // collapsed branch.
      SetSelected(Node);
      break;
    }
  Invalidate();
  if (OnCollapsed) OnCollapsed(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
  if (Node == FSelected) FSelected = nullptr;
  if (Node == FDropTarget) FDropTarget = nullptr;
  if (OnDeletion) OnDeletion(this, Node);
}

void TCustomTreeView::FullExpand() {
  for (int I = 0; I < FItems->RootCount(); ++I) FItems->Root(I)->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (int I = 0; I < FItems->RootCount(); ++I) FItems->Root(I)->Collapse(true);
}

// Lists the rows from top to bottom, entering just the expanded nodes. With A collapsed over A1,
// followed by B, the result is A, B.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> R;
  for (TTreeNode* N = FItems->GetFirstNode(); N;) {
    R.push_back(N);
    if (N->GetExpanded() && N->GetCount() > 0) {
      N = N->GetFirstChild();
      continue;
    }
    // Up to the next sibling of this node or of the nearest parent with one.
    TTreeNode* Next = nullptr;
    for (TTreeNode* U = N; U && !Next; U = U->GetParent()) Next = U->GetNextSibling();
    N = Next;
  }
  return R;
}

TTreeNode* TCustomTreeView::GetNodeAt(int, int Y) const {
  // Integer division rounds toward zero, so without this check a Y of -5 would hit the first row.
  // With rows 16 high, a Y of 40 gives row 2, the third one.
  if (Y < 0) return nullptr;
  const std::vector<TTreeNode*> V = VisibleNodes();
  const size_t Row = static_cast<size_t>(Y / FItemHeight);
  return Row < V.size() ? V[Row] : nullptr;
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  TTreeNode* N = GetNodeAt(X, Y);
  if (!N) return;
  // A press on the button left of the text expands or collapses; elsewhere it selects.
  const int ButtonLeft = N->GetLevel() * FIndent;
  // The button column is one indent wide and must match where Paint draws the box. With an indent
  // of 20, a level 2 node has its button at X 40 to 59. Other mouse buttons select the node even
  // there.
  if (N->HasChildren() && X >= ButtonLeft && X < ButtonLeft + FIndent && Button == TMouseButton::mbLeft)
    N->SetExpanded(!N->GetExpanded());
  else
    SetSelected(N);
}

void TCustomTreeView::DblClick() {
  inherited::DblClick();
  if (FSelected && FSelected->HasChildren()) FSelected->SetExpanded(!FSelected->GetExpanded());
}

void TCustomTreeView::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(GetClientRect());
  int Y = 0;
  for (TTreeNode* N : VisibleNodes()) {
    // Rows from here on lie below the control, so painting stops.
    if (Y >= GetHeight()) break;
    int X = N->GetLevel() * FIndent;
    if (N->HasChildren()) {
      const int MX = X + FIndent / 2, MY = Y + FItemHeight / 2;
      C->GetBrush()->SetColor(clWindow);
      C->GetPen()->SetColor(clGray);
      // The box is centred on MX, MY. The horizontal stroke is drawn for every button, and a
      // collapsed node gets the vertical one too, turning minus into plus.
      C->Rectangle(MX - 4, MY - 4, MX + 5, MY + 5);
      C->GetPen()->SetColor(clWindowText);
      C->MoveTo(MX - 2, MY);
      C->LineTo(MX + 3, MY);
      if (!N->GetExpanded()) {
        C->MoveTo(MX, MY - 2);
        C->LineTo(MX, MY + 3);
      }
    }
    // Skips the button column even for nodes without a button, so texts on one level line up.
    X += FIndent;
    // A negative image index means no picture and no space kept for one. The selected node uses
    // its selected index if that is not negative, else the normal image.
    if (FImages && N->GetImageIndex() >= 0) {
      DrawListImage(C, FImages, N == FSelected && N->GetSelectedIndex() >= 0 ? N->GetSelectedIndex() : N->GetImageIndex(),
                    X, Y + (FItemHeight - FImages->GetHeight()) / 2);
      X += FImages->GetWidth() + 2;
    }
    // Set again for each row, because a highlighted row changes the font colour below, and before
    // the text is measured.
    C->SetFont(GetFont());
    rtl::TRect T(X, Y, X + C->TextWidth(N->GetText()) + 4, Y + FItemHeight);
    // The selection shows fully while the tree has the focus, greyed without it unless hidden; a
    // drop target shows as a selection while something is dragged over it.
    if (N == FDropTarget || (N == FSelected && (Focused() || !FHideSelection))) {
      const bool Active = N == FDropTarget || Focused();
      C->GetBrush()->SetColor(Active ? clHighlight : clBtnFace);
      C->FillRect(T);
      C->GetFont()->SetColor(Active ? clHighlightText : clWindowText);
    }
    // A clear brush keeps the text output from painting its own background over the highlight.
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    // The rectangle is 4 wider than the text, so this shift leaves a margin of 2 on both sides.
    T.Left += 2;
    DrawText(C, N->GetText(), T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    Y += FItemHeight;
  }
}

}  // namespace vcl
