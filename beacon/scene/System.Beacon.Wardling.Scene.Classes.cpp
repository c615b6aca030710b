/*
 * Keeps a tree of reference-counted nodes. TEntity supplies id, name and property access by name;
 * TNode adds an ordered list that owns the children, a parent link, modes and events. List and
 * link change as a pair: AddChild and RemoveChild call SetParent, SetParent calls them back, and
 * the call that finds its half done returns. The link holds no reference, so parent and child do
 * not keep each other alive, and it reads as none once a TNode parent is destroyed. Descendants
 * follow changes through hooks, other code through FEvents and TSceneRegistry.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

#include <algorithm>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
constexpr const char* ClassesUnit = "System.Beacon.Wardling.Scene.Classes";

// Identity of two nodes goes through the implementing objects; none equals only none.
bool SameNode(INode* A, INode* B) {
  if (!A || !B) return A == B;
  return A->GetObject() == B->GetObject();
}
bool SameNode(const rtl::IPtr<INode>& A, const rtl::IPtr<INode>& B) { return SameNode(A.Get(), B.Get()); }

bool Holds(const std::vector<rtl::IPtr<INode>>& List, const rtl::IPtr<INode>& ANode) {
  return std::any_of(List.begin(), List.end(), [&](const rtl::IPtr<INode>& N) { return SameNode(N, ANode); });
}
}  // namespace

// --- TEntity -----------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TEntity, ClassesUnit) { B.Property("Id", &TEntity::GetId, &TEntity::SetId); }

// The name is assigned directly, not through SetName, so no event goes out for an object that is
// still being built.
TEntity::TEntity() : FId(rtl::TGUID::NewGuid()) { FName = NameFromId(FId); }

std::string TEntity::NameFromId(const rtl::TGUID& AnId) {
  std::string Text = AnId.ToString();
  // A GUID text of 38 characters loses two braces and four dashes, which leaves 32 hexadecimal
  // digits.
  std::erase_if(Text, [](char C) { return C == '{' || C == '}' || C == '-'; });
  return Text;
}

rtl::HRESULT TEntity::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  return rtl::TInterfacedObject::QueryInterface(IID, Obj);
}
int32_t TEntity::AddRef() { return rtl::TInterfacedObject::AddRef(); }
int32_t TEntity::Release() { return rtl::TInterfacedObject::Release(); }

std::string TEntity::GetName() { return FName; }

void TEntity::SetName(const std::string& AName) {
  if (AName == FName) return;
  const std::string OldName = FName;
  // Both names are copied, so a handler that renames the node again, or changes the string behind
  // AName, does not alter what the later handlers receive.
  const std::string NewName = AName;
  FName = NewName;
  // An entity that is no node changes its name without telling anyone. For a node its own handlers
  // run first, the registry after them.
  if (rtl::IPtr<INode> Me = rtl::Supports<INode>(this)) {
    TEventCallOf<TNameChangeEvent>::Call(FEvents, NameChangeEventMask, NameChangeEventId, Me, OldName, NewName);
    TSceneRegistry::EmitChangedName(Me, OldName, NewName);
  }
}

std::string TEntity::GetAlias() { return GetName(); }
rtl::TGUID TEntity::GetId() { return FId; }
// Only the registry hears of a new id. The name stays, although the constructor derived it from
// the first id.
void TEntity::SetId(const rtl::TGUID& AnId) {
  if (AnId == FId) return;
  const rtl::TGUID OldId = FId;
  FId = AnId;
  if (rtl::IPtr<INode> Me = rtl::Supports<INode>(this)) TSceneRegistry::EmitChangedId(Me, OldId, AnId);
}
void TEntity::ReassignId() { SetId(rtl::TGUID::NewGuid()); }
void TEntity::InvalidateId() { SetId(rtl::TGUID::Empty()); }
rtl::TObject* TEntity::GetObject() { return this; }

void TEntity::SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) {
  SetObjectPropertyValue(this, APropertyName, AValue);
}

rtl::TValue TEntity::GetProperty(const std::string& APropertyName) {
  return GetObjectPropertyValue(this, APropertyName);
}

bool TEntity::ContainsProperty(const std::string& APropertyName) { return HasProperty(this, APropertyName); }

bool TEntity::AllowDesignProperty(const std::string& APropertyName) {
  return !rtl::SameText(APropertyName, "RefCount");
}

bool TEntity::InvalidatePropertyValue(const std::string&) { return false; }
void TEntity::Detach() {}

// --- TNode -------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TNode, ClassesUnit) {
  B.Property("Name", &TNode::GetName, &TNode::SetName);
  // Reading goes through GetChildren, so children in Edit mode are left out.
  B.Property("Children", &TNode::GetChildren, &TNode::SetChildren);
  TPublicProperties<TNode> P(std::string(ClassesUnit) + ".TNode");
  P.ReadOnly("LoadingChildren", &TNode::GetLoadingChildren);
  P.Property("Parent", &TNode::GetParent, &TNode::SetParent);
  P.ReadOnly("Mode", &TNode::GetMode);
}

TNode::TNode() : FMode{TMode::Visible, TMode::Active}, FSelfLink(std::make_shared<TNodeLink>()) {
  ++FObjectCounter;
  // Children share this link in place of a pointer to the node; clearing Node once makes all of
  // them see that the parent is gone.
  FSelfLink->Node = static_cast<INode*>(this);
}

TNode::~TNode() {
  FSelfLink->Node = nullptr;
  --FObjectCounter;
}

void TNode::AfterConstruction() {
  TEntity::AfterConstruction();
  // Announced here and not in the constructor, since only now is the object complete down to its
  // last descendant class.
  if (rtl::IPtr<INode> Me = rtl::Supports<INode>(this)) TSceneRegistry::EmitCreatedObject(Me);
}

void TNode::BeforeDestruction() {
  // The event comes first, while the children are still attached and handlers can look at them.
  if (rtl::IPtr<INode> Me = rtl::Supports<INode>(this)) EmitDestroying(Me);
  while (FChildrenCount > 0) {
    // Held here: the list may hold the child's last reference, and the child is inside its own
    // SetParent when the list lets go.
    rtl::IPtr<INode> Child = FChildren[FChildrenCount - 1];
    // SetParent leads back to RemoveChild of this node, so the hooks and the parent event run as
    // in any other removal. Each pass takes the last child out, so the loop ends.
    Child->SetParent(nullptr);
    // A child whose parent link names another node is not removed by that call; drop it anyway.
    if (FChildrenCount > 0 && SameNode(FChildren[FChildrenCount - 1], Child)) DropChildAt(FChildrenCount - 1);
  }
  // From here on, children that left the list without being detached see no parent.
  FSelfLink->Node = nullptr;
  TEntity::BeforeDestruction();
}

std::vector<rtl::IPtr<INode>> TNode::GetHierarchyPath() {
  std::vector<rtl::IPtr<INode>> Path;
  rtl::IPtr<INode> Me = rtl::Supports<INode>(this);
  if (!Me) return Path;
  // Climbs from this node to the root, and the reversal puts the root first: for N below P below R
  // the path is R, P, N.
  for (rtl::IPtr<INode> N = Me; N; N = N->GetParent()) Path.push_back(N);
  std::reverse(Path.begin(), Path.end());
  return Path;
}

// FChildren can be longer than this count. The slots behind it are empty and are reused by
// AddChild, so loops must stop at FChildrenCount and not at the end of the vector.
int32_t TNode::GetChildCount() { return FChildrenCount; }

rtl::IPtr<INode> TNode::GetChildAt(int32_t Index) {
  if (Index < 0 || Index >= FChildrenCount) return nullptr;
  return FChildren[static_cast<size_t>(Index)];
}

rtl::IPtr<INode> TNode::GetChild(const std::string& AName) {
  const int32_t I = GetChildIndex(AName);
  return I < 0 ? nullptr : FChildren[static_cast<size_t>(I)];
}

void TNode::AddChild(const rtl::IPtr<INode>& AChild) { AddChild(AChild, false); }
void TNode::AddFrontChild(const rtl::IPtr<INode>& AChild) { AddChild(AChild, true); }

// Guards against a cycle: were a node put below itself or one of its descendants, a climb through
// GetParent would never end.
bool TNode::IsSelfOrAncestor(const rtl::IPtr<INode>& ANode) {
  if (SameNode(ANode.Get(), static_cast<INode*>(this))) return true;
  for (rtl::IPtr<INode> N = GetParent(); N; N = N->GetParent())
    if (SameNode(N, ANode)) return true;
  return false;
}

void TNode::AddChild(const rtl::IPtr<INode>& AChild, bool IsInFront) {
  if (!AChild) return;
  // The copy matters, as AChild may refer to a slot of a list that is rearranged below.
  const rtl::IPtr<INode> Child = AChild;
  // A node already in the list is ignored and keeps its place, also when the front is asked for.
  if (IsSelfOrAncestor(Child) || FChildObjects.count(Child->GetObject()) > 0) return;
  // Entered before SetParent is called: the nested AddChild finds the object here and returns.
  FChildObjects.insert(Child->GetObject());
  if (FChildrenCount == static_cast<int32_t>(FChildren.size())) FChildren.resize(FChildren.size() + 1);
  if (IsInFront) {
    // Runs from the end down, as going up would overwrite entries. Adding C in front of A, B first
    // frees slot 0 and then gives C, A, B.
    for (int32_t I = FChildrenCount; I > 0; --I) FChildren[I] = std::move(FChildren[I - 1]);
    FChildren[0] = Child;
  } else {
    FChildren[FChildrenCount] = Child;
  }
  ++FChildrenCount;
  // Detaches the child from its former parent; a call that comes from the child's SetParent changes
  // nothing there.
  Child->SetParent(Self());
  // The hook runs last, when the child has left its former parent and its link names this node.
  AddedChild(Child, IsInFront);
}

std::vector<rtl::IPtr<INode>> TNode::GetChildren() {
  std::vector<rtl::IPtr<INode>> Out;
  // Children in Edit mode are skipped, so the result can be shorter than GetChildCount, and
  // positions in it are no indices for GetChildAt.
  for (int32_t I = 0; I < FChildrenCount; ++I)
    if (!FChildren[I]->GetMode().Contains(TMode::Edit)) Out.push_back(FChildren[I]);
  return Out;
}

void TNode::SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) {
  // The copy keeps the nodes alive through RemoveAllChilds, since a caller may pass children this
  // node already has.
  const std::vector<rtl::IPtr<INode>> NewChildren = Nodes;
  // The flag is cleared in a destructor, so the loading state ends also when an AddChild throws.
  struct TLoading {
    bool& Flag;
    explicit TLoading(bool& F) : Flag(F) { Flag = true; }
    ~TLoading() { Flag = false; }
  } Loading(FLoadingChildren);
  // Takes out the children in Edit mode too, which GetChildren does not list.
  RemoveAllChilds();
  for (const rtl::IPtr<INode>& N : NewChildren) AddChild(N);
}

// Only the list and its set change: parent link and hooks are left to the caller, which also has
// to pass a valid index and hold the child. With A, B, C and Index 0 the slots become B, C, empty
// and the count 2.
void TNode::DropChildAt(int32_t Index) {
  FChildObjects.erase(FChildren[Index]->GetObject());
  for (int32_t I = Index; I < FChildrenCount - 1; ++I) FChildren[I] = std::move(FChildren[I + 1]);
  FChildren[FChildrenCount - 1] = nullptr;
  --FChildrenCount;
}

bool TNode::RemoveChild(const rtl::IPtr<INode>& AChild) {
  if (!AChild) return false;
  // Held here: the list may hold the child's last reference.
  const rtl::IPtr<INode> Child = AChild;
  const int32_t Index = GetChildIndex(Child);
  if (Index < 0) return false;
  // A child that is listed here but names another node as its parent stays in the list;
  // BeforeDestruction and RemoveAllChilds drop such a child themselves.
  if (!SameNode(Child->GetParent().Get(), static_cast<INode*>(this))) return false;
  // Taken out of the list first: the SetParent below calls RemoveChild again, which then finds no
  // index and returns.
  DropChildAt(Index);
  Child->SetParent(nullptr);
  RemovedChild(Child);
  return true;
}

bool TNode::RemoveDescendant(const rtl::IPtr<INode>& AChild) {
  if (RemoveChild(AChild)) return true;
  for (int32_t I = 0; I < FChildrenCount; ++I) {
    const rtl::IPtr<INode> Child = FChildren[I];
    if (Child->RemoveDescendant(AChild)) return true;
  }
  return false;
}

void TNode::RemoveAllChilds() {
  while (FChildrenCount > 0) {
    const rtl::IPtr<INode> Child = FChildren[FChildrenCount - 1];
    // A child whose parent link names another node is refused by RemoveChild; drop it anyway.
    if (!RemoveChild(Child) && FChildrenCount > 0 && SameNode(FChildren[FChildrenCount - 1], Child))
      DropChildAt(FChildrenCount - 1);
  }
}

bool TNode::ContainsChild(const rtl::IPtr<INode>& AChild) { return GetChildIndex(AChild) >= 0; }
bool TNode::ContainsChild(const std::string& AName) { return GetChildIndex(AName) >= 0; }

int32_t TNode::GetChildIndex(const rtl::IPtr<INode>& AChild) {
  if (!AChild) return -1;
  const rtl::TObject* Obj = AChild->GetObject();
  // The set answers for strangers at once, so the loop runs only for a real child.
  if (FChildObjects.count(Obj) == 0) return -1;
  // From the end: a node frees and empties its list from the last child, so each look-up is short.
  for (int32_t I = FChildrenCount - 1; I >= 0; --I)
    if (FChildren[I]->GetObject() == Obj) return I;
  return -1;
}

int32_t TNode::GetChildIndex(const std::string& AName) {
  for (int32_t I = 0; I < FChildrenCount; ++I)
    if (rtl::SameText(FChildren[I]->GetName(), AName)) return I;
  return -1;
}

bool TNode::SetChildIndex(const rtl::IPtr<INode>& AChild, int32_t AnIndex) {
  const int32_t Index = GetChildIndex(AChild);
  if (Index < 0 || Index == AnIndex || AnIndex < 0 || AnIndex >= FChildrenCount) return false;
  auto First = FChildren.begin();
  // AnIndex is the place the child has afterwards. In A, B, C, D, moving 0 to 2 gives B, C, A, D,
  // and moving 3 to 1 gives A, D, B, C.
  if (Index < AnIndex)
    std::rotate(First + Index, First + Index + 1, First + AnIndex + 1);
  else
    std::rotate(First + AnIndex, First + Index, First + Index + 1);
  return true;
}

void TNode::MoveChildToFront(int32_t ChildIndex) {
  if (ChildIndex < 0 || ChildIndex >= FChildrenCount) return;
  const rtl::IPtr<INode> Child = FChildren[ChildIndex];
  std::rotate(FChildren.begin(), FChildren.begin() + ChildIndex, FChildren.begin() + ChildIndex + 1);
  MovedChildToFront(Child);
}

void TNode::MoveChildToBack(int32_t ChildIndex) {
  if (ChildIndex < 0 || ChildIndex >= FChildrenCount) return;
  const rtl::IPtr<INode> Child = FChildren[ChildIndex];
  // Turns up to FChildrenCount, not to end(), or the child would land behind empty slots.
  std::rotate(FChildren.begin() + ChildIndex, FChildren.begin() + ChildIndex + 1, FChildren.begin() + FChildrenCount);
  MovedChildToBack(Child);
}

namespace {
// The children named in the list, in its order, each once; names that match no child are skipped.
std::vector<rtl::IPtr<INode>> NamedChildren(INode* AParent, const std::vector<std::string>& Names) {
  std::vector<rtl::IPtr<INode>> Named;
  // GetChild ignores case and finds the first match, so a name listed twice, or again in another
  // case, adds its child once.
  for (const std::string& Name : Names)
    if (rtl::IPtr<INode> C = AParent->GetChild(Name); C && !Holds(Named, C)) Named.push_back(C);
  return Named;
}
}  // namespace

void TNode::MoveChildToFront(const std::vector<std::string>& ChildrenName) {
  if (ChildrenName.empty()) return;
  const std::vector<rtl::IPtr<INode>> Named = NamedChildren(this, ChildrenName);
  // Every child that was not placed by name keeps its relative order behind them; identity rather
  // than the name decides, so a child that shares a listed name with a sibling stays in the list.
  std::vector<rtl::IPtr<INode>> Order = Named;
  // From A, B, C, D with the names C, B the order becomes C, B, A, D. It has exactly
  // FChildrenCount entries, as each child appears once, so the copy below fits.
  for (int32_t I = 0; I < FChildrenCount; ++I)
    if (!Holds(Named, FChildren[I])) Order.push_back(FChildren[I]);
  std::copy(Order.begin(), Order.end(), FChildren.begin());
  // Backwards, because a hook that puts its child first has to end with the first name: after B
  // and then C, C stands in front of B.
  for (auto It = Named.rbegin(); It != Named.rend(); ++It) MovedChildToFront(*It);
}

void TNode::MoveChildToBack(const std::vector<std::string>& ChildrenName) {
  if (ChildrenName.empty()) return;
  const std::vector<rtl::IPtr<INode>> Named = NamedChildren(this, ChildrenName);
  std::vector<rtl::IPtr<INode>> Order;
  for (int32_t I = 0; I < FChildrenCount; ++I)
    if (!Holds(Named, FChildren[I])) Order.push_back(FChildren[I]);
  // The named children come last, in the order of the names: A, B, C, D with the names A, C gives
  // B, D, A, C.
  Order.insert(Order.end(), Named.begin(), Named.end());
  std::copy(Order.begin(), Order.end(), FChildren.begin());
  for (auto It = Named.rbegin(); It != Named.rend(); ++It) MovedChildToBack(*It);
}

void TNode::ReorderChildren(const std::vector<std::string>& ChildrenNames) {
  const std::vector<rtl::IPtr<INode>> NewList = NamedChildren(this, ChildrenNames);
  // Children that leave the list stay alive to the end of the call, whoever else holds them.
  const std::vector<rtl::IPtr<INode>> OldList(FChildren.begin(), FChildren.begin() + FChildrenCount);
  // Children that are not named leave the list here without RemoveChild, so they get neither the
  // RemovedChild hook nor a cleared parent link. A, B, C with the names C, A becomes C, A, empty.
  for (int32_t I = 0; I < FChildrenCount; ++I)
    FChildren[I] = I < static_cast<int32_t>(NewList.size()) ? NewList[I] : nullptr;
  FChildrenCount = static_cast<int32_t>(NewList.size());
  FChildObjects.clear();
  for (const rtl::IPtr<INode>& N : NewList) FChildObjects.insert(N->GetObject());
  // Called when list, count and set agree again, so the hook can use the child methods.
  ChangedChildrenOrder(NewList);
}

void TNode::SwapChildren(int32_t FirstChildIndex, int32_t SecondChildIndex) {
  if (FirstChildIndex == SecondChildIndex || FirstChildIndex < 0 || SecondChildIndex < 0 ||
      FirstChildIndex >= FChildrenCount || SecondChildIndex >= FChildrenCount)
    return;
  std::swap(FChildren[FirstChildIndex], FChildren[SecondChildIndex]);
}

void TNode::SetParent(const rtl::IPtr<INode>& AParent) {
  // Held here: the old parent's list may hold this node's last reference.
  const rtl::IPtr<INode> Me = Self();
  const rtl::IPtr<INode> NewParent = AParent;
  const rtl::IPtr<INode> OldParent = GetParent();
  // This also ends the mutual calls: when SetParent has called AddChild, the SetParent in there
  // finds the link as wanted and returns here.
  if (SameNode(OldParent, NewParent)) return;
  // A node never becomes its own parent, nor the child of one of its descendants.
  for (rtl::IPtr<INode> N = NewParent; N; N = N->GetParent())
    if (SameNode(N.Get(), static_cast<INode*>(this))) return;

  // Leaving the old parent detaches this node through a nested SetParent(none). A move raises one
  // parent change (node, old parent, new parent): a handler that drops what it shows for a node
  // leaving its parent would otherwise drop a node that only moved.
  if (OldParent) {
    // RemoveChild calls SetParent(none) on this node. While the flag is set, that inner call
    // clears the link and runs SettedParent but raises no event; the outer call raises the one for
    // the whole move. The old value is put back because the inner call changes the flag too.
    const bool WasMoving = FMovingToParent;
    FMovingToParent = NewParent != nullptr;
    OldParent->RemoveChild(Me);
    FMovingToParent = WasMoving;
  }
  // On a plain detach the inner SetParent has already cleared the link and raised the event, so
  // this is false and nothing is reported twice. After a move's removal the link is empty and
  // differs from NewParent.
  const bool Changed = !SameNode(GetParent(), NewParent);
  // A TNode lends its own link, which it clears when it is destroyed, so that this node then has
  // no parent instead of a dead pointer.
  if (!NewParent)
    FParent.reset();
  else if (auto* P = dynamic_cast<TNode*>(NewParent->GetObject()))
    FParent = P->FSelfLink;
  else
    FParent = std::make_shared<TNodeLink>(TNodeLink{NewParent.Get()});
  // Does nothing if AddChild was the caller. Otherwise the parent's AddedChild runs in here and
  // thus before SettedParent; with AddChild as the entry the order is the other way round, so a
  // hook cannot count on either.
  if (NewParent) NewParent->AddChild(Me);
  if (Changed) {
    SettedParent(NewParent);
    if (!FMovingToParent) EmitParentChange(Me, OldParent, NewParent);
  }
}

rtl::IPtr<INode> TNode::GetParent() {
  return FParent && FParent->Node ? rtl::IPtr<INode>(FParent->Node) : rtl::IPtr<INode>();
}

rtl::IPtr<INode> TNode::GetRootNode() {
  const rtl::IPtr<INode> P = GetParent();
  return P ? P->GetRootNode() : Self();
}

void TNode::SetMode(const TModeSet& AMode) {
  if (AMode.GetCode() == FMode.GetCode()) return;
  FMode = AMode;
  SceneGeometryChanged();
  SettedMode(AMode);
}

void TNode::EnableModes(const std::vector<TMode>& AMode) {
  // The change is collected in a copy and handed over once, so SettedMode runs once for several
  // modes, and not at all if nothing changes.
  TModeSet M = FMode;
  M.Enable(TModeSet(AMode));
  SetMode(M);
}

void TNode::DisableModes(const std::vector<TMode>& AMode) {
  TModeSet M = FMode;
  M.Disable(TModeSet(AMode));
  SetMode(M);
}

// Writes FMode directly: SettedMode is not called, and SceneGeometryChanged runs even if the mode
// was on already.
void TNode::EnableMode(TMode AMode) {
  FMode.Enable(AMode);
  SceneGeometryChanged();
}
void TNode::DisableMode(TMode AMode) {
  FMode.Disable(AMode);
  SceneGeometryChanged();
}
TModeSet TNode::GetMode() { return FMode; }

void TNode::ConnectPropertyChange(const TPropertyChangeEvent& AnEvent) {
  FEvents.AddEvent(PropertyChangeEventMask, PropertyChangeEventId, AnEvent);
}
void TNode::DisconnectPropertyChange(const TPropertyChangeEvent& AnEvent) {
  FEvents.RemoveEvent(PropertyChangeEventMask, PropertyChangeEventId, AnEvent);
}
// Removal is by object and event id; DisconnectEventObject gives no id and so is not tied to one
// kind of event.
void TNode::DisconnectPropertyChangeObject(rtl::TObject* AnObject) {
  FEvents.RemoveEvent(PropertyChangeEventId, AnObject);
}

void TNode::ConnectNameChange(const TNameChangeEvent& AnEvent) {
  FEvents.AddEvent(NameChangeEventMask, NameChangeEventId, AnEvent);
}
void TNode::DisconnectNameChange(const TNameChangeEvent& AnEvent) {
  FEvents.RemoveEvent(NameChangeEventMask, NameChangeEventId, AnEvent);
}
void TNode::DisconnectNameChangeObject(rtl::TObject* AnObject) { FEvents.RemoveEvent(NameChangeEventId, AnObject); }

void TNode::ConnectDestroying(const TDestroyingEvent& AnEvent) {
  FEvents.AddEvent(DestroyingEventMask, DestroyingEventId, AnEvent);
}
void TNode::DisconnectDestroying(const TDestroyingEvent& AnEvent) {
  FEvents.RemoveEvent(DestroyingEventMask, DestroyingEventId, AnEvent);
}
void TNode::DisconnectDestroyingObject(rtl::TObject* AnObject) { FEvents.RemoveEvent(DestroyingEventId, AnObject); }

void TNode::ConnectParentChange(const TParentChangeEvent& AnEvent) {
  FEvents.AddEvent(ParentChangeEventMask, ParentChangeEventId, AnEvent);
}
void TNode::DisconnectParentChange(const TParentChangeEvent& AnEvent) {
  FEvents.RemoveEvent(ParentChangeEventMask, ParentChangeEventId, AnEvent);
}
void TNode::DisconnectParentChangeObject(rtl::TObject* AnObject) { FEvents.RemoveEvent(ParentChangeEventId, AnObject); }

void TNode::DisconnectEventObject(rtl::TObject* AnObject) { FEvents.RemoveEvent(AnObject); }

void TNode::Detach() { SetParent(nullptr); }

// Hooks for descendants, empty here. They run after the change: AddedChild, RemovedChild and the
// ordering ones on the parent, SettedParent on the child.
void TNode::AddedChild(const rtl::IPtr<INode>&, bool) {}
void TNode::RemovedChild(const rtl::IPtr<INode>&) {}
void TNode::SettedParent(const rtl::IPtr<INode>&) {}
void TNode::MovedChildToFront(const rtl::IPtr<INode>&) {}
void TNode::MovedChildToBack(const rtl::IPtr<INode>&) {}
void TNode::ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>&) {}
void TNode::SettedMode(const TModeSet&) {}

void TNode::EmitPropertyChange(const rtl::IPtr<INode>& ANode, const std::string& APropertyName,
                               const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue) {
  TEventCallOf<TPropertyChangeEvent>::Call(FEvents, PropertyChangeEventMask, PropertyChangeEventId, ANode,
                                           APropertyName, AnOldValue, ANewValue);
}

void TNode::EmitNameChange(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName) {
  // SetName in TEntity raises the same mask and id itself, since a base class cannot call this
  // method.
  TEventCallOf<TNameChangeEvent>::Call(FEvents, NameChangeEventMask, NameChangeEventId, ANode, AnOldName, ANewName);
}

void TNode::EmitDestroying(const rtl::IPtr<INode>& ANode) {
  TEventCallOf<TDestroyingEvent>::Call(FEvents, DestroyingEventMask, DestroyingEventId, ANode);
}

void TNode::EmitParentChange(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                             const rtl::IPtr<INode>& ANewParent) {
  // An empty AnOldParent stands for a node that had no parent, an empty ANewParent for one that
  // was detached; a move has both.
  TEventCallOf<TParentChangeEvent>::Call(FEvents, ParentChangeEventMask, ParentChangeEventId, ANode, AnOldParent,
                                         ANewParent);
}

}  // namespace wardling
