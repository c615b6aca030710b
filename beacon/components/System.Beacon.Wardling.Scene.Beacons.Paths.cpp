// The second half of the map scene classes: walkable paths with their path nodes, links between maps
// and the project's global path graph.
#include <algorithm>
#include <map>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
constexpr const char* BeaconsUnit = "System.Beacon.Wardling.Scene.Beacons";
bool SameAscii(const std::string& A, const std::string& B) { return rtl::LowerCase(A) == rtl::LowerCase(B); }
}  // namespace

// --- TMapPathNode -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TMapPathNode, BeaconsUnit) {
  B.Property("DescriptionList", &TMapPathNode::GetInformationItems, &TMapPathNode::SetInformationItems);
  // This property is bound straight to the field, so writing it by name skips SetControlPointIndex
  // and its repaint. The owning path reads the value later, when CorrectChildren sorts its
  // children into slots.
  B.Property("ControlPointIndex", &TMapPathNode::FControlPointIndex, &TMapPathNode::FControlPointIndex);
}

// Changes only the number the node carries. The path's slot table is not touched, so the TMapPath
// methods that call this also move the node in FControlPointNodes. An index of -1 marks a node
// that stands for no point.
void TMapPathNode::SetControlPointIndex(int32_t AnIndex) {
  FControlPointIndex = AnIndex;
  Repaint();
}

void TMapPathNode::SetInformationItems(const std::string& AValue) {
  const std::string Old = FDescriptionList;
  FDescriptionList = AValue;
  // The event goes out even when the new text equals the old one. It needs both values, which is
  // why the old text is copied before the field is overwritten.
  EmitPropertyChange(Self(), "DescriptionList", rtl::TValue::From(Old), rtl::TValue::From(AValue));
}

// A node stores no position of its own: it reads the control point of its parent path at its
// index. A node outside a path reports (0, 0).
rtl::TPointF TMapPathNode::GetDisplacement() {
  TMapPath* Parent = PathParent();
  return Parent ? Parent->GetControlPointAt(FControlPointIndex) : rtl::TPointF();
}

rtl::TMatrix TMapPathNode::GetLocalMatrix() {
  const rtl::TPointF P = GetDisplacement();
  return rtl::TMatrix::CreateTranslation(P.X, P.Y);
}

// Moving a node moves the control point in the parent path, and without such a parent the call
// does nothing. The move is announced before and after the change; TConnectingNodes listens to the
// second event to redraw its links.
void TMapPathNode::SetDisplacement(const rtl::TPointF& APoint) {
  TMapPath* Parent = PathParent();
  if (!Parent) return;
  const rtl::IPtr<ISceneNode> Me = AsSceneNode();
  EmitWillMove(Me);
  // The old rectangle has to be taken before the point changes, because the node's place is
  // computed from that point. Read afterwards it would give the new place, and the old image would
  // not be repainted.
  const rtl::TRectF Old = GetRepaintRect(true, 5);
  Parent->SetControlPointAt(FControlPointIndex, APoint);
  AfterMovementRepaint(Old);
  EmitDidMove(Me);
}

// The hit area is a circle of radius 0.25 around the control point, edge excluded, whatever
// rectangle DoPaint draws. For example (0.2, 0.1) lies at about 0.224 and hits, while (0.2, 0.2)
// lies at about 0.283 and misses.
bool TMapPathNode::ContainsLocalPoint(const rtl::TPointF& P) {
  return std::sqrt(static_cast<double>(P.X) * P.X + static_cast<double>(P.Y) * P.Y) < 0.25;
}

// Taking a node out of its path also removes the control point it stands for. RemoveControlPoint
// sets this node's index to -1 before it removes the child, so a Detach reached from there skips
// this branch and no second point is lost.
void TMapPathNode::Detach() {
  TMapPath* Parent = PathParent();
  if (Parent && FControlPointIndex >= 0) {
    const rtl::IPtr<INode> Hold = Self();
    Parent->RemoveControlPoint(FControlPointIndex);
  }
  TSceneNode::Detach();
}

// Null when the node has no parent or its parent is not a TMapPath; the callers test for it.
TMapPath* TMapPathNode::PathParent() const {
  INode* P = ParentNode();
  return P ? dynamic_cast<TMapPath*>(rtl::GetObjectOf(P)) : nullptr;
}

void TMapPathNode::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  TScene* S = GetSceneObject();
  const rtl::TMatrix M = AParentMatrix * GetLocalMatrix();
  ACanvas->SetMatrix(S ? M * S->FViewProjectionViewportMatrix : M);
  ACanvas->SetFillColor(0xEEFFBB55, GetOpacity());
  ACanvas->SetStrokeColor(0xFF000000, GetOpacity());
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetStrokeWidth(1, true);
  ACanvas->DrawRectangle(GetRect());
}

// --- TMapPath ---------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TMapPath, BeaconsUnit) {}

// Makes the child node for one control point but does not enter it in FControlPointNodes; the
// caller stores the result in the slot. FInserting is raised around AddChild because AddedChild
// would otherwise take the node for one from outside and insert another control point for it.
rtl::IPtr<TMapPathNode> TMapPath::NewNode(int32_t AnIndex) {
  const rtl::IPtr<TMapPathNode> Node = rtl::New<TMapPathNode>();
  Node->FControlPointIndex = AnIndex;
  FInserting = true;
  AddChild(rtl::IPtr<INode>(static_cast<INode*>(Node.Get())));
  FInserting = false;
  return Node;
}

// Keeps the rule that there is one slot for each control point. Only the two counts are compared,
// so the usual call is cheap. While children are loading, the points and nodes may differ in
// number, and the repair waits until loading is over.
void TMapPath::NodesInStep() {
  if (!GetLoadingChildren() && FControlPointNodes.size() != static_cast<std::size_t>(GetControlPointCount()))
    CorrectChildren();
}

void TMapPath::SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) {
  TConnectedControlPointsShape::SetChildren(Nodes);
  NodesInStep();
}

bool TMapPath::AddControlPoint(const rtl::TPointF& APoint) {
  // The slots must match the points before the base adds one, so that push_back below lands at the
  // new point's index. With 3 points and 3 slots, the new point gets index 3 and its node goes
  // into slot 3.
  NodesInStep();
  if (!TConnectedControlPointsShape::AddControlPoint(APoint)) return false;
  // During loading only the point is added. The nodes may still arrive as children, and
  // CorrectChildren makes those that are missing afterwards.
  if (GetLoadingChildren()) return true;
  const auto Node = NewNode(GetControlPointCount() - 1);
  FControlPointNodes.push_back(rtl::IPtr<IPathNode>(static_cast<IPathNode*>(Node.Get())));
  return true;
}

// First of three steps that insert a point in the middle. This one adds an empty slot at the end,
// MovedControlPointOnePositionBack shifts nodes into the gap, and EndControlPointInsertion fills
// the slot left free. Inserting at 1 into [a, b, c] gives [a, b, c, -], then [a, -, b, c] after
// the moves 2 to 3 and 1 to 2, and at last a new node in slot 1.
bool TMapPath::BeginControlPointInsertion(int32_t AnIndex) {
  NodesInStep();
  if (!TConnectedControlPointsShape::BeginControlPointInsertion(AnIndex)) return false;
  FControlPointNodes.emplace_back();
  return true;
}

// The moves have to run from the end downwards, since each one overwrites its target slot. The
// node is renumbered together with its move, so its index and its slot stay equal.
void TMapPath::MovedControlPointOnePositionBack(int32_t AnOldIndex, int32_t ANewIndex) {
  TConnectedControlPointsShape::MovedControlPointOnePositionBack(AnOldIndex, ANewIndex);
  if (AnOldIndex < 0 || ANewIndex < 0 || static_cast<std::size_t>(std::max(AnOldIndex, ANewIndex)) >= FControlPointNodes.size())
    return;
  rtl::IPtr<IPathNode> Node = std::move(FControlPointNodes[AnOldIndex]);
  if (Node) Node->SetControlPointIndex(ANewIndex);
  FControlPointNodes[ANewIndex] = Node;
  FControlPointNodes[AnOldIndex] = nullptr;
}

// Slot AnIndex has been emptied by the moves before this call, or is the one just added when the
// point goes to the end. Either way it receives a new node here.
void TMapPath::EndControlPointInsertion(int32_t AnIndex) {
  TConnectedControlPointsShape::EndControlPointInsertion(AnIndex);
  if (AnIndex < 0 || static_cast<std::size_t>(AnIndex) >= FControlPointNodes.size()) return;
  const auto Node = NewNode(AnIndex);
  FControlPointNodes[AnIndex] = rtl::IPtr<IPathNode>(static_cast<IPathNode*>(Node.Get()));
}

// Removes the point first and its node second. If the base refuses, slots and nodes stay as they
// were. After it agrees, the slot is erased, the later nodes are renumbered and the removed node
// leaves the children: taking index 1 out of [a, b, c] leaves [a, c], with c now carrying index 1.
bool TMapPath::RemoveControlPoint(int32_t AnIndex) {
  NodesInStep();
  if (!TConnectedControlPointsShape::RemoveControlPoint(AnIndex)) return false;
  if (AnIndex < 0 || static_cast<std::size_t>(AnIndex) >= FControlPointNodes.size()) return true;
  const rtl::IPtr<IPathNode> Removed = FControlPointNodes[AnIndex];
  FControlPointNodes.erase(FControlPointNodes.begin() + AnIndex);
  for (std::size_t I = AnIndex; I < FControlPointNodes.size(); ++I)
    if (FControlPointNodes[I]) FControlPointNodes[I]->SetControlPointIndex(static_cast<int32_t>(I));
  if (Removed) {
    // Its point is gone: it must not remove another one while it leaves.
    Removed->SetControlPointIndex(-1);
    RemoveChild(rtl::IPtr<INode>(static_cast<INode*>(Removed.Get())));
  }
  return true;
}

// Handles a node that joins the path without coming from NewNode. Say a node with index 1 joins a
// path of 3 points: a fourth point is inserted at 1, the node made for it is replaced by the given
// one, and the made node is removed. The point starts at (0, 0), because a node brings no position
// with it.
void TMapPath::AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) {
  TConnectedControlPointsShape::AddedChild(ANode, AddedInFront);
  if (FInserting || GetLoadingChildren()) return;
  const rtl::IPtr<IPathNode> Node = rtl::Supports<IPathNode>(ANode);
  if (!Node) return;
  NodesInStep();
  const int32_t I = Node->GetControlPointIndex();
  // An index equal to the count is accepted and means a new last point. Any other index outside
  // the path leaves the node a plain child with no point.
  if (I < 0 || I > GetControlPointCount()) return;
  // A node added from outside (undo, paste) takes its place: a point is inserted for it and the node
  // made for that point gives way.
  if (!AddControlPointAtIndex(I, {0, 0})) return;
  const rtl::IPtr<IPathNode> Made = FControlPointNodes[I];
  FControlPointNodes[I] = Node;
  // The slot already holds the given node here, and Made gets index -1 before it goes, so removing
  // it cannot take the new point along.
  if (Made && !rtl::SameObject(Made, Node)) {
    Made->SetControlPointIndex(-1);
    RemoveChild(rtl::IPtr<INode>(static_cast<INode*>(Made.Get())));
  }
}

// Rebuilds the slot table when its size differs from the number of points: surplus nodes are
// removed, the children are sorted in by the index they carry, and empty slots get new nodes. With
// 4 points and children carrying 0, 1 and 1, slots 0 and 1 take the first two children and nodes
// are made for 2 and 3. Unlike NodesInStep it also works while children are loading.
void TMapPath::CorrectChildren() {
  const auto Count = static_cast<std::size_t>(GetControlPointCount());
  if (FControlPointNodes.size() == Count) return;
  // Nodes of slots beyond the last control point stand for no point any more.
  for (std::size_t I = Count; I < FControlPointNodes.size(); ++I)
    if (const rtl::IPtr<IPathNode> Stale = FControlPointNodes[I]) {
      Stale->SetControlPointIndex(-1);
      RemoveChild(rtl::IPtr<INode>(static_cast<INode*>(Stale.Get())));
    }
  std::vector<rtl::IPtr<IPathNode>> Slots(Count);
  for (const rtl::IPtr<INode>& Child : GetChildren()) {
    const auto Node = rtl::Supports<IPathNode>(Child);
    if (!Node) continue;
    const int32_t I = Node->GetControlPointIndex();
    // Indexes that are negative or too large are passed over, and of two children with the same
    // index the first one keeps the slot.
    if (I >= 0 && static_cast<std::size_t>(I) < Count && !Slots[I]) Slots[I] = Node;
  }
  // The table gets its full size before the loop below makes nodes. A NodesInStep call reached
  // while a child is being added then finds the counts equal and does not start the repair again.
  FControlPointNodes = Slots;
  for (std::size_t I = 0; I < Count; ++I)
    if (!FControlPointNodes[I]) {
      const auto Node = NewNode(static_cast<int32_t>(I));
      FControlPointNodes[I] = rtl::IPtr<IPathNode>(static_cast<IPathNode*>(Node.Get()));
    }
}

// Gives null for an index outside the path. Asking can itself create nodes, since the slots are
// brought into step first.
rtl::IPtr<IPathNode> TMapPath::GetControlPointNode(int32_t AnIndex) {
  NodesInStep();
  if (AnIndex < 0 || static_cast<std::size_t>(AnIndex) >= FControlPointNodes.size()) return nullptr;
  return FControlPointNodes[AnIndex];
}

// Looks the node up by object identity, not by the index it carries, and returns -1 for a node
// that has no slot in this path. GetAllPaths uses it for the ends of links.
int32_t TMapPath::GetControlPointNodeIndex(const rtl::IPtr<INode>& ANode) {
  NodesInStep();
  for (std::size_t I = 0; I < FControlPointNodes.size(); ++I)
    if (FControlPointNodes[I] && rtl::SameObject(FControlPointNodes[I], ANode)) return static_cast<int32_t>(I);
  return -1;
}

// Gives the connections by node name instead of by index, in the form AddNodeConnections takes. An
// end without a node yields an empty name.
std::vector<TStringPair> TMapPath::GetNodeConnections() {
  std::vector<TStringPair> Result;
  for (const auto& C : GetConnections()) {
    const auto A = GetControlPointNode(C.Key), B = GetControlPointNode(C.Value);
    Result.push_back({A ? A->GetName() : std::string(), B ? B->GetName() : std::string()});
  }
  return Result;
}

void TMapPath::AddNodeConnections(const std::vector<TStringPair>& AConnections) {
  CorrectChildren();
  // Returns the slot of the first node with this name, letter case ignored, or -1. A connection
  // with an unknown end is left out below without an error.
  auto Find = [&](const std::string& AName) {
    for (std::size_t I = 0; I < FControlPointNodes.size(); ++I)
      if (FControlPointNodes[I] && SameAscii(FControlPointNodes[I]->GetName(), AName)) return static_cast<int32_t>(I);
    return -1;
  };
  for (const auto& C : AConnections) {
    const int32_t A = Find(C.Key), B = Find(C.Value);
    if (A >= 0 && B >= 0) ConnectControlPoints(A, B);
  }
}

std::vector<rtl::IPtr<INode>> TMapPath::GetControlPointNodes() {
  CorrectChildren();
  std::vector<rtl::IPtr<INode>> Result;
  for (const auto& N : FControlPointNodes) Result.push_back(rtl::IPtr<INode>(static_cast<INode*>(N.Get())));
  return Result;
}

// Takes control point indexes in drawing order; an empty list removes the highlight. The line
// itself is drawn by DoPaintBeforeChildren.
void TMapPath::SetHighLitPath(const std::vector<int32_t>& APath) {
  FHighLitPath = APath;
  Repaint();
}

// Carries the control points from the path's own space into global space. Their order is kept, so
// the index pairs of GetPathEdges apply to this list as well.
std::vector<rtl::TPointF> TMapPath::GetPathGlobalPoints() {
  const rtl::TMatrix M = GetGlobalMatrix();
  std::vector<rtl::TPointF> Points;
  for (const rtl::TPointF& P : GetControlPoints()) Points.push_back(P * M);
  return Points;
}

std::vector<std::pair<int32_t, int32_t>> TMapPath::GetPathEdges() {
  std::vector<std::pair<int32_t, int32_t>> Edges;
  for (const auto& C : GetConnections()) Edges.push_back({C.Key, C.Value});
  return Edges;
}

// Adds an entry for each slot, an empty list if need be, so that the position in the result is the
// control point index. GetNodesDescriptionList depends on that.
std::vector<TDescriptionList> TMapPath::GetNodesDescriptionLists() {
  CorrectChildren();
  std::vector<TDescriptionList> Lists;
  for (const auto& N : FControlPointNodes) {
    const auto Node = rtl::Supports<IMapPathNode>(N);
    Lists.push_back(Node ? StringToDescriptionList(Node->GetInformationItems()) : TDescriptionList());
  }
  return Lists;
}

// Turns the lists round: for each key, the values and the slots that hold them. If node 0 has room
// = A and node 2 has Room = B, the result is one entry "room" with (A, 0) and (B, 2). Keys match
// without regard to letter case, the first spelling is kept, and entries stand in the order they
// were first met.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> TMapPath::GetNodesDescriptionList() {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> Merged;
  const auto Lists = GetNodesDescriptionLists();
  for (std::size_t Slot = 0; Slot < Lists.size(); ++Slot)
    for (const TDescriptionPair& Pair : Lists[Slot]) {
      auto It = std::find_if(Merged.begin(), Merged.end(), [&](const auto& E) { return SameAscii(E.first, Pair.first); });
      // The iterator has to be taken from insert, because growing the vector can make the old one
      // invalid.
      if (It == Merged.end()) It = Merged.insert(Merged.end(), {Pair.first, {}});
      It->second.push_back({Pair.second, static_cast<int32_t>(Slot)});
    }
  return Merged;
}

void TMapPath::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  // Nodes still missing are made before the base paints, so each control point has its node in
  // this pass.
  CorrectChildren();
  TConnectedControlPointsShape::DoPaint(ACanvas, AParentMatrix);
}

// Draws the highlighted route through the listed control points. It sets no matrix: the points are
// in the path's own space and rely on the matrix the canvas already holds.
void TMapPath::DoPaintBeforeChildren(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix&) {
  if (FHighLitPath.empty()) return;
  ACanvas->SetStrokeColor(0xFF008000, GetOpacity());
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetStrokeWidth(4, true);
  ACanvas->BeginPath(true, false);
  ACanvas->MoveTo(GetControlPointAt(FHighLitPath[0]));
  for (std::size_t I = 1; I < FHighLitPath.size(); ++I) ACanvas->LineTo(GetControlPointAt(FHighLitPath[I]));
  ACanvas->EndPath();
}

// --- TConnectingNodes -------------------------------------------------------------------------------

OV_DEFINE_CLASS(TConnectingNodes, BeaconsUnit) {
  B.Property("Connections", &TConnectingNodes::GetConnections, &TConnectingNodes::SetConnections);
}

// Starts with neither Visible nor Active set. HighLitPath turns both on when it gets points and
// clears them again for an empty list.
TConnectingNodes::TConnectingNodes() { FMode = TModeSet{}; }

// Links have no direction, so B-A counts as a duplicate of A-B, and names match without regard to
// letter case. As in the other methods that edit FConnections, the resolved pairs are dropped
// first; DoPaint resolves the names again when it finds fewer pairs than names.
void TConnectingNodes::AddConnection(const std::string& A, const std::string& B) {
  ClearConnectionObjects();
  for (const auto& C : FConnections)
    if ((SameAscii(C.Key, A) && SameAscii(C.Value, B)) || (SameAscii(C.Key, B) && SameAscii(C.Value, A))) return;
  FConnections.push_back({A, B});
}

void TConnectingNodes::RemoveConnection(const std::string& A, const std::string& B) {
  ClearConnectionObjects();
  std::erase_if(FConnections, [&](const TStringPair& C) {
    return (SameAscii(C.Key, A) && SameAscii(C.Value, B)) || (SameAscii(C.Key, B) && SameAscii(C.Value, A));
  });
}

// Takes the list as it stands. Unlike AddConnection it does not filter out duplicates.
void TConnectingNodes::SetConnections(const std::vector<TStringPair>& AConnections) {
  ClearConnectionObjects();
  FConnections = AConnections;
}

bool TConnectingNodes::ContainsNode(const std::string& AName) {
  return std::any_of(FConnections.begin(), FConnections.end(),
                     [&](const TStringPair& C) { return SameAscii(C.Key, AName) || SameAscii(C.Value, AName); });
}

void TConnectingNodes::RemoveNode(const std::string& AName) {
  ClearConnectionObjects();
  std::erase_if(FConnections, [&](const TStringPair& C) { return SameAscii(C.Key, AName) || SameAscii(C.Value, AName); });
}

void TConnectingNodes::UpdateNode(const std::string& AnOldName, const std::string& ANewName) {
  ClearConnectionObjects();
  // Both ends are tested separately, so a link from a node to itself is renamed at both ends.
  for (auto& C : FConnections) {
    if (SameAscii(C.Key, AnOldName)) C.Key = ANewName;
    if (SameAscii(C.Value, AnOldName)) C.Value = ANewName;
  }
}

// The points are expected in global space, because DoPaint applies only the scene's view matrix to
// them.
void TConnectingNodes::HighLitPath(const std::vector<rtl::TPointF>& APoints) {
  FHighLitPath = APoints;
  const TModeSet Both{TMode::Visible, TMode::Active};
  SetMode(APoints.empty() ? TModeSet{} : Both);
}

// Resolves the link names to shapes and starts watching them for renaming, destruction and
// movement. The old pairs are cleared first, so that no watch from an earlier run is left. A name
// that finds no shape raises EComponentError.
void TConnectingNodes::CorrectConnections() {
  ClearConnectionObjects();
  TScene* S = GetSceneObject();
  if (!S) return;
  const rtl::IPtr<INode> Root = GetRootNode();
  auto Resolve = [&](const std::string& AName) {
    const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(TNodeHelper::FindNodeWithName(Root, AName, true, false));
    if (!Shape) throw rtl::EComponentError(SInvalidObject);
    return Shape;
  };
  for (const auto& C : FConnections) {
    // Both ends are resolved before either is watched. If the second name fails, no node is left
    // watched without a pair in FConnectionObjects, the list from which ClearConnectionObjects
    // disconnects.
    const rtl::IPtr<IShape> A = Resolve(C.Key), B = Resolve(C.Value);
    for (const auto& End : {A, B}) {
      End->ConnectNameChange(rtl::MakeMethod(this, &TConnectingNodes::NodeChangedName));
      End->ConnectDestroying(rtl::MakeMethod(this, &TConnectingNodes::NodeDestroyed));
      End->ConnectDidMove(rtl::MakeMethod(this, &TConnectingNodes::NodeMoved));
    }
    // The pairs hold weak references, so a link does not keep its nodes alive.
    FConnectionObjects.push_back({rtl::TWeak<IShape>(A), rtl::TWeak<IShape>(B)});
  }
}

// Ends the watch on each resolved node that still exists and forgets the pairs, while the names in
// FConnections stay. The list is moved out first, so the member is already empty while the nodes
// are being disconnected.
void TConnectingNodes::ClearConnectionObjects() {
  auto Objects = std::move(FConnectionObjects);
  FConnectionObjects.clear();
  for (const auto& [A, B] : Objects)
    for (IShape* End : {A.Get(), B.Get()})
      if (End) End->DisconnectEventObject(this);
}

void TConnectingNodes::BeforeDestruction() {
  ClearConnectionObjects();  // the watched nodes must not call a freed links object
  TSceneNode::BeforeDestruction();
}

void TConnectingNodes::NodeChangedName(const rtl::IPtr<INode>&, const std::string& AnOldName,
                                       const std::string& ANewName) {
  UpdateNode(AnOldName, ANewName);
  Repaint();
}

void TConnectingNodes::NodeDestroyed(const rtl::IPtr<INode>&) { ClearConnectionObjects(); }

void TConnectingNodes::NodeMoved(const rtl::IPtr<ISceneNode>&) { Repaint(); }

// The bounding box of the resolved link ends, in global space, or an empty rectangle without any.
// The flag makes the first centre start the box, so the origin is not drawn in by mistake: centres
// (2, 3) and (5, 1) give left 2, top 1, right 5, bottom 3.
rtl::TRectF TConnectingNodes::GetRect() {
  bool Any = false;
  rtl::TRectF R;
  for (const auto& [A, B] : FConnectionObjects)
    for (const auto& End : {A.Lock(), B.Lock()}) {
      if (!End) continue;
      const rtl::TPointF P = End->GetCenterInGlobalSpace();
      R = Any ? rtl::TRectF(std::min(R.Left, P.X), std::min(R.Top, P.Y), std::max(R.Right, P.X), std::max(R.Bottom, P.Y))
              : rtl::TRectF(P.X, P.Y, P.X, P.Y);
      Any = true;
    }
  return Any ? R : rtl::TRectF();
}

void TConnectingNodes::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix&) {
  TScene* S = GetSceneObject();
  if (!S) return;
  // Both the highlighted points and the shape centres are global, so the parent matrix is ignored
  // and only the view matrix applies.
  ACanvas->SetMatrix(S->FViewProjectionViewportMatrix);
  ACanvas->SetStrokeWidth(4, true);
  // A highlighted route is drawn in place of the dashed links, and the names are not resolved for
  // it.
  if (!FHighLitPath.empty()) {
    ACanvas->SetStrokePattern(TStrokePattern::Solid);
    ACanvas->SetStrokeColor(0xFF22EE33, GetOpacity());
    ACanvas->BeginPath(true, false);
    ACanvas->MoveTo(FHighLitPath[0]);
    for (std::size_t I = 1; I < FHighLitPath.size(); ++I) ACanvas->LineTo(FHighLitPath[I]);
    ACanvas->EndPath();
    return;
  }
  // CorrectConnections makes one pair for each name pair, so a shorter list means that the pairs
  // were dropped since the last resolve.
  if (FConnectionObjects.size() < FConnections.size()) CorrectConnections();
  if (FConnectionObjects.empty()) return;
  ACanvas->SetStrokeColor(0xFF000000, GetOpacity());
  ACanvas->SetStrokePattern(TStrokePattern::Dash);
  for (const auto& [A, B] : FConnectionObjects) {
    // Both ends are locked for the time of drawing; a link that has lost an end is not drawn.
    const auto PA = A.Lock(), PB = B.Lock();
    if (PA && PB) ACanvas->DrawLine(PA->GetCenterInGlobalSpace(), PB->GetCenterInGlobalSpace());
  }
}

// --- The global graph -------------------------------------------------------------------------------

void GetAllPaths(const rtl::IPtr<IScene>& AScene, std::vector<TPathNodeInfo>& ANodes, std::vector<TPathEdge>& AEdges) {
  // Builds one graph for the whole project: the nodes of the paths become vertices, and path
  // connections and links between named shapes become edges that hold vertex indexes. The outputs
  // are emptied before the root is tested, so a scene without a root gives an empty graph.
  ANodes.clear();
  AEdges.clear();
  const rtl::IPtr<INode> Root = rtl::Supports<INode>(AScene);
  if (!Root) return;
  const auto Maps = TNodeHelper::GetNodesWithSupport<IMap>(Root);
  const auto Links = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Root);
  std::map<std::string, int32_t> VertexOf;  // by name, letter case included
  // A vertex for a node; MapIndex counts the project's maps (the order of Maps), so it indexes the
  // project's map list whatever else the scene's root holds.
  auto Vertex = [&](const rtl::IPtr<INode>& ANode, int32_t AMapIndex, const rtl::IPtr<IMap>& AMap, int32_t APathIndex,
                    const rtl::IPtr<IMapPath>& APath, int32_t ANodeIndex) {
    const std::string Name = ANode->GetName();
    // A name already known returns its first vertex, and the other arguments are then ignored.
    // That is how a link end joins the vertex its path node got earlier, and why names have to be
    // unique across the project.
    if (auto It = VertexOf.find(Name); It != VertexOf.end()) return It->second;
    TPathNodeInfo Info;
    if (const auto Shape = rtl::Supports<IShape>(ANode)) Info.GlobalPosition = Shape->GetCenterInGlobalSpace();
    Info.MapIndex = AMapIndex;
    Info.Map = rtl::Supports<IDesignMap>(AMap);
    Info.PathIndex = APathIndex;
    Info.Path = rtl::Supports<IDesignMapPath>(APath);
    Info.NodeIndex = ANodeIndex;
    Info.Node = rtl::Supports<IDesignShape>(ANode);
    ANodes.push_back(Info);
    const auto Index = static_cast<int32_t>(ANodes.size()) - 1;
    VertexOf.emplace(Name, Index);
    return Index;
  };
  // All nodes of a path are entered before its connections, so vertices follow the order of map,
  // path and control point. With two paths of 3 and 2 distinctly named nodes in the first map, the
  // vertices are 0 to 2 and 3 to 4, and connection 0-1 of the second path becomes edge 3-4.
  for (std::size_t M = 0; M < Maps.size(); ++M) {
    const auto Paths = TNodeHelper::GetNodesWithSupport<IMapPath>(rtl::Supports<INode>(Maps[M]));
    for (std::size_t P = 0; P < Paths.size(); ++P) {
      const auto& Path = Paths[P];
      const auto Nodes = Path->GetControlPointNodes();
      for (std::size_t N = 0; N < Nodes.size(); ++N)
        if (Nodes[N]) Vertex(Nodes[N], static_cast<int32_t>(M), Maps[M], static_cast<int32_t>(P), Path, static_cast<int32_t>(N));
      for (const auto& C : Path->GetConnections()) {
        const auto A = Path->GetControlPointNode(C.Key), B = Path->GetControlPointNode(C.Value);
        if (!rtl::Supports<IShape>(A) || !rtl::Supports<IShape>(B)) continue;
        AEdges.push_back({Vertex(rtl::Supports<INode>(A), static_cast<int32_t>(M), Maps[M], static_cast<int32_t>(P), Path, C.Key),
                          Vertex(rtl::Supports<INode>(B), static_cast<int32_t>(M), Maps[M], static_cast<int32_t>(P), Path, C.Value)});
      }
    }
  }
  // Links come after the maps, so an end that is a path node finds its vertex with the full map
  // and path data. Only other shapes get a new vertex here.
  for (const auto& Links1 : Links)
    for (const auto& L : Links1->GetConnections()) {
      int32_t Ends[2];
      bool Valid = true;
      for (int E = 0; E < 2 && Valid; ++E) {
        const std::string& Name = E == 0 ? L.Key : L.Value;
        const rtl::IPtr<INode> Node = TNodeHelper::FindNodeWithName(Root, Name, true, false);
        // A link end that names no shape node is skipped (it would join vertex 0).
        if (!rtl::Supports<IShape>(Node)) {
          Valid = false;
          break;
        }
        int32_t MapIndex = -1, NodeIndex = -1;
        rtl::IPtr<IMap> Map;
        rtl::IPtr<IMapPath> Path;
        // Climbs from the node towards the root, keeps the nearest path and stops at the nearest
        // map. Either may be missing.
        for (rtl::IPtr<INode> Up = Node->GetParent(); Up; Up = Up->GetParent()) {
          if (!Path) Path = rtl::Supports<IMapPath>(Up);
          if (!Map && (Map = rtl::Supports<IMap>(Up))) break;
        }
        for (std::size_t M = 0; Map && M < Maps.size(); ++M)
          if (rtl::SameObject(Maps[M], Map)) MapIndex = static_cast<int32_t>(M);
        if (Path) NodeIndex = Path->GetControlPointNodeIndex(Node);
        // The path index -1 counts only when the end is not a vertex yet. A shape in the second
        // map that belongs to no path gets map index 1, path index -1 and node index -1.
        Ends[E] = Vertex(Node, MapIndex, Map, -1, Path, NodeIndex);
      }
      if (Valid) AEdges.push_back({Ends[0], Ends[1]});
    }
}

std::vector<rtl::TPointF> FilterPositions(const std::vector<TPathNodeInfo>& ANodes) {
  std::vector<rtl::TPointF> Positions;
  for (const auto& N : ANodes) Positions.push_back(N.GlobalPosition);
  return Positions;
}

void FilterPositions(const std::vector<TPathNodeInfo>& ANodes, std::vector<TIndexTriple>& ATriples) {
  ATriples.clear();
  ATriples.reserve(ANodes.size());
  // The order is map, path, node; -1 stands for a part the vertex does not have.
  for (const auto& N : ANodes) ATriples.push_back({N.MapIndex, N.PathIndex, N.NodeIndex});
}

}  // namespace wardling
