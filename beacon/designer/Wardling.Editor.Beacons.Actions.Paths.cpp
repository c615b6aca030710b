// The path tool (drawing, branching, snapping and merging map paths) and the node-connection
// operations.
#include <algorithm>
#include <cmath>
#include <utility>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.Internal.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

using namespace actions;

namespace {

// Finds the holder of the links between maps by searching the tree under ARoot. The first node
// that supports the interface wins; a nil root or a tree without such a node gives nil, so callers
// must test the result.
rtl::IPtr<IConnectingNodes> ConnectingNodesOf(const rtl::IPtr<INode>& ARoot) {
  if (!ARoot) return nullptr;
  const auto All = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(ARoot);
  return All.empty() ? nullptr : All.front();
}

// Puts the project's links between maps back as they were when it was made. A merge takes its two
// paths out and brings a new one in: their nodes leaving the engine, and names changing on the way,
// make the editor drop the links those names carry (that upkeep is not recorded). One of these
// stands at each end of the merge, so the links come back after the merge, its undo and its redo.
class TRestoreMapLinksCommand : public TEditorCommand {
  OV_CLASS(TRestoreMapLinksCommand, TEditorCommand)
public:
  // The scene root is kept by name and the links by value, so the command holds no reference to a
  // scene object while it waits in the history.
  TRestoreMapLinksCommand(const std::string& ARootName, std::vector<TStringPair> ALinks,
                          const rtl::IPtr<IEditionEngine>& AnEditor)
      : TEditorCommand(AnEditor), FRootName(ARootName), FLinks(std::move(ALinks)) {}

  // Looks the root up again on each run. A root or link holder that cannot be found is passed over
  // and the step still reports success.
  bool Perform() override {
    const rtl::IPtr<IEditionObject> Root = FEditor->GetObject(FRootName);
    if (const auto Links = ConnectingNodesOf(EditingAs<INode>(Root))) Links->SetConnections(FLinks);
    return true;
  }
  // Restoring the saved links is the same work in both directions, so the undo of this command is
  // another one with the same snapshot.
  rtl::IPtr<ICommand> GetUndoCommand() override { return rtl::New<TRestoreMapLinksCommand>(FRootName, FLinks, FEditor); }

private:
  std::string FRootName;
  std::vector<TStringPair> FLinks;
};

OV_DEFINE_CLASS(TRestoreMapLinksCommand, BeaconsActionsUnit) {}

// Compares the objects behind the interfaces, because two interface pointers to one object need
// not be equal. Nil on either side counts as different.
bool SameObject(const rtl::IPtr<IEditionObject>& A, const rtl::IPtr<IEditionObject>& B) {
  return A && B && A->GetObject() == B->GetObject();
}

}  // namespace

// --- the path tool ------------------------------------------------------------------------------------

TAddControlPointsAction::TAddControlPointsAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                                 const rtl::IPtr<IDesigningObject>& AScene,
                                                 const rtl::IPtr<ICommandStack>& ACommandStack,
                                                 const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                 const rtl::IPtr<IControlPointsShape>& APath, int32_t AStartIndex,
                                                 const std::string& AParent)
    : TBaseAction(AnEditor, AScene, ACommandStack), FSelection(ASelection), FParent(AParent) {
  // Without a path FName stays empty, GetEditingShape gives nil, and the first click has to pick a
  // path or create one.
  if (APath) FName = APath->GetName();
  // This level stays open for the whole drawing session; ForceCloseAction closes it, and each
  // recorded click nests inside it.
  FCommandStack->BeginTransaction("Add control points");
  // The handlers belong to this transaction and go with it.
  FCommandStack->SetOnUndo(TOnUndoEvent::Make(this, &TAddControlPointsAction::UndoRedoPerformed));
  FCommandStack->SetOnRedo(TOnUndoEvent::Make(this, &TAddControlPointsAction::UndoRedoPerformed));
  // A start index seeds the index list without counting as a step, so the list may hold one entry
  // more than FSteps.
  if (AStartIndex >= 0) AddControlPointIndex(AStartIndex);
  // The rubber band from the last drawn point to the mouse. It hangs in the scene outside the
  // command stack, so it has to be detached by hand when the session ends.
  const rtl::IPtr<TSegment> Segment = rtl::New<TSegment>();
  Segment->SetParent(EditingAs<INode>(FScene));
  FSegment = rtl::IPtr<ISegment>(static_cast<ISegment*>(Segment.Get()));
  // The index is checked against the path before the point is read. Both ends start on that point,
  // which gives the line no length until the mouse moves.
  if (APath && APath->GetControlPointCount() > AStartIndex && AStartIndex >= 0) {
    const rtl::TPointF P = GlobalControlPoint(APath, AStartIndex);
    FSegment->SetControlPointAt(0, P);
    FSegment->SetControlPointAt(1, P);
  }
}

// FSegment is still set here if ForceCloseAction threw while closing its transaction, since it
// releases the line after that. Otherwise there is nothing left to detach.
TAddControlPointsAction::~TAddControlPointsAction() {
  if (FSegment) FSegment->Detach();
}

void TAddControlPointsAction::BeforeDestruction() {
  try {
    ForceCloseAction();
  } catch (...) {
    // A destructor cannot report; the session's level is closed as far as the stack allowed.
  }
  TBaseAction::BeforeDestruction();
}

// Control points are stored in the shape's own frame, while the rubber band is drawn in global
// space. A nil shape gives the origin; the index is not checked, so callers pass one that exists.
rtl::TPointF TAddControlPointsAction::GlobalControlPoint(const rtl::IPtr<IControlPointsShape>& AShape, int32_t AnIndex) {
  return AShape ? ToGlobal(rtl::IPtr<ISceneNode>(AShape.Get()), AShape->GetControlPointAt(AnIndex)) : rtl::TPointF();
}

// The list can be longer than its count: entries past the count belong to undone steps and wait
// for a redo. A new entry cuts them off first. With {0, 1, 2} and a count of 2 after one undo,
// adding 5 gives {0, 1, 5} and a count of 3.
void TAddControlPointsAction::AddControlPointIndex(int32_t AnIndex) {
  FControlPointIndices.resize(static_cast<size_t>(FControlPointIndicesCount));
  FControlPointIndices.push_back(AnIndex);
  ++FControlPointIndicesCount;
}

// Drops the entries kept for redo as well, unlike an undo, which lowers the count alone.
void TAddControlPointsAction::ClearControlPointIndices() {
  FControlPointIndices.clear();
  FControlPointIndicesCount = 0;
}

// The point the next one is linked from, or -1 when the list is empty. An entry may itself be -1,
// so callers test the value and not the count.
int32_t TAddControlPointsAction::GetLastControlPointIndex() const {
  return FControlPointIndicesCount > 0 ? FControlPointIndices[static_cast<size_t>(FControlPointIndicesCount - 1)] : -1;
}

// The path is looked up by name on each call, because a merge, an undo or a redo can replace or
// remove the object behind the name. Do not cache the result across such operations.
rtl::IPtr<IControlPointsShape> TAddControlPointsAction::GetEditingShape() {
  if (FName.empty()) return nullptr;
  return EditingAs<IControlPointsShape>(FEditor->GetObject(FName));
}

// Keeps one index entry for one step in the history. UndoRedoPerformed moves both counters
// together and depends on this pairing, so call it once for a click that recorded something and
// not at all for one that did not.
void TAddControlPointsAction::RecordedStep(int32_t AnIndex) {
  ++FSteps;
  AddControlPointIndex(AnIndex);
}

// Handles one click in two stages. With no path in hand it takes over the path under the point or
// creates one; then it merges with another path, links to a near point of the same path, or adds a
// point. It returns false when the session is closed or the scene or designer is missing, and true
// otherwise, even if nothing changed.
bool TAddControlPointsAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  if (FClosed || !FScene || !FDesigner) return false;
  const rtl::TPointF Global = FScene->ViewportSpaceToGlobalSpace(APoint);

  // The first path node under the point, and its path.
  std::string HitPath, HitNode;
  int32_t HitIndex = -1;
  {
    std::vector<rtl::IPtr<IDesigningObject>> Under;
    FScene->GetObjectsUnderGlobalPoint(Global, Under);
    for (const rtl::IPtr<IDesigningObject>& O : Under) {
      const auto Node = EditingAs<IPathNode>(O);
      if (!Node || !Node->GetParent()) continue;
      HitNode = Node->GetName();
      HitIndex = Node->GetControlPointIndex();
      // The first node with a parent ends the search. If that parent is not a control-point shape,
      // HitPath stays empty and the click is treated as one on free ground.
      if (EditingAs<IControlPointsShape>(FDesigner->GetObject(Node->GetParent()->GetName())))
        HitPath = Node->GetParent()->GetName();
      break;
    }
  }

  bool Creating = false;
  if (!GetEditingShape()) {
    if (!HitPath.empty()) {
      // Taking over an existing path changes nothing in the project, so its node goes on the index
      // list without a step. If the snap test below finds the same node closest, the click records
      // nothing.
      FName = HitPath;
      ClearControlPointIndices();
      AddControlPointIndex(HitIndex);
      const rtl::TPointF P = GlobalControlPoint(GetEditingShape(), HitIndex);
      FSegment->SetControlPointAt(0, P);
      FSegment->SetControlPointAt(1, P);
    } else {
      // This level stays open while the first point is added below and is closed at the end of the
      // method, so the new path and its first point are undone together.
      FCommandStack->BeginTransaction("Create Object");
      Creating = true;
      FName = GetPathName();
      TEditorCommandStack::AddObject(FEditor, nullptr, FCommandStack, FName, GetShapeClassName(), FParent);
      const auto Created = GetEditingShape();
      if (Created && Created->GetControlPointCount() > GetLastControlPointIndex() && GetLastControlPointIndex() >= 0) {
        const rtl::TPointF P = GlobalControlPoint(Created, GetLastControlPointIndex());
        FSegment->SetControlPointAt(0, P);
        FSegment->SetControlPointAt(1, P);
      }
    }
  }

  bool Recorded = false;
  // Stays -1 when the click yields no point. If a path was created all the same, the -1 entry
  // still pairs with its step, and UpdateAction falls back to the path's last point.
  int32_t Current = -1;
  if (rtl::IPtr<IControlPointsShape> Edited = GetEditingShape()) {
    // Points are added and compared in the path's own frame, so PathSnapDistance is measured in
    // path units and a scaled path changes its reach on screen.
    const rtl::TPointF Local = Edited->GlobalToLocal(Global);
    // True for a node of a path other than the edited one. A path is created only when HitPath is
    // empty, so the early return after a merge cannot leave the "Create Object" level open.
    const bool Other = !HitPath.empty() && !SameObject(FDesigner->GetObject(HitPath), FDesigner->GetObject(FName));
    if (Other && EditingAs<IConnectedControlPointsShape>(FDesigner->GetObject(HitPath))) {
      // Not held across the merge: the edited path has to die with its removal.
      Edited.Reset();
      // Encloses all levels opened by MergePaths, so the merge is one step. If MergePaths gives up
      // halfway, the rollback below takes back what it had already recorded.
      FCommandStack->BeginTransaction("Mergin paths");
      const rtl::IPtr<IControlPointsShape> Merged = MergePaths(HitPath, HitNode);
      const auto MergedPath = rtl::Supports<IConnectedControlPointsShape>(Merged);
      // Found by name because its index has changed: the edited path's points come first. With 3
      // points there, node 1 of the other path gets index 4.
      const rtl::IPtr<IPathNode> Continue = MergedPath ? MergedPath->GetControlPointNode(HitNode) : nullptr;
      if (Continue && FCommandStack->Commit()) {
        RecordedStep(Continue->GetControlPointIndex());
        const rtl::TPointF P = GlobalControlPoint(Merged, Continue->GetControlPointIndex());
        FSegment->SetControlPointAt(0, P);
        FSegment->SetControlPointAt(1, P);
      } else if (!Continue) {
        FCommandStack->Rollback();
      }
      FScene->Repaint();
      return true;
    }

    const int32_t Closest = Edited->GetClosestControlPointIndex(Local);
    // A click close to an existing point links to it instead of placing a second point on top.
    // Clicking the point the drawing stands on does nothing.
    if (Closest >= 0 && Edited->GetControlPointAt(Closest).Distance(Local) < PathSnapDistance) {
      const int32_t Last = GetLastControlPointIndex();
      if (Last >= 0 && Last != Closest) {
        Current = Closest;
        // A refused link has no history entry, so the top of the index list is overwritten rather
        // than a new entry pushed; pushing would break the pairing with the steps.
        Recorded = TDesignerCommandStack::ConnectControlPoints(FDesigner, nullptr, FCommandStack, FName, Last, Closest);
        // Already linked: the drawing goes on from there, with nothing to undo for it.
        if (!Recorded) FControlPointIndices[static_cast<size_t>(FControlPointIndicesCount - 1)] = Closest;
      }
    } else {
      // The point, its link and its name are separate commands; this level makes them one undo
      // step.
      FCommandStack->BeginTransaction(std::string());
      if (TDesignerCommandStack::AddControlPoint(FDesigner, nullptr, FCommandStack, FName, Local)) {
        // Read after the addition, when the new point is the last one. With 4 points now, its
        // index is 3.
        const int32_t Last = Edited->GetControlPointCount() - 1;
        if (EditingAs<IConnectedControlPointsShape>(FDesigner->GetObject(FName))) {
          const int32_t From = GetLastControlPointIndex();
          // The first point of a path has nothing to be linked from. Drawing from an earlier point
          // links that point to the new one, which is how a branch starts.
          if (From >= 0 && From != Last)
            TDesignerCommandStack::ConnectControlPoints(FDesigner, nullptr, FCommandStack, FName, From, Last);
        }
        Current = Last;
        // Called before the commit so that whatever a descendant records for the point, such as
        // its name, is undone with it.
        AddedControlPoint(Last);
        Recorded = FCommandStack->Commit();
      } else {
        FCommandStack->Rollback();
      }
    }

    if (Edited->GetControlPointCount() < 2) {
      FSegment->SetControlPointAt(0, Global);
      FSegment->SetControlPointAt(1, Global);
    } else {
      // A provisional start for the line: the next mouse move sets it again from the last index.
      FSegment->SetControlPointAt(0, FSegment->GetControlPointAt(1));
      FSegment->SetControlPointAt(1, Global);
    }
  }

  if (Creating) {
    // A path that could not be made leaves no step; one that was made is a step with its first point.
    if (GetEditingShape()) {
      // Commit stands on the left of the || so that it runs even when the point was already
      // recorded; on the right it would be skipped and the level left open.
      Recorded = FCommandStack->Commit() || Recorded;
    } else {
      FCommandStack->Rollback();
      Recorded = false;
      // With the name cleared, the next click starts over with picking or creating a path.
      FName.clear();
    }
  }
  // One entry for the click, even when it both created the path and added a point.
  if (Recorded) RecordedStep(Current);
  FScene->Repaint();
  return true;
}

// Does nothing until there is a point to draw from. The mouse position is kept because
// UndoRedoPerformed has to redraw the line without a mouse event.
void TAddControlPointsAction::UpdateAction(const rtl::TPointF& APoint, bool) {
  if (FClosed || !FScene || FControlPointIndicesCount <= 0) return;
  FLastMousePosition = FScene->ViewportSpaceToGlobalSpace(APoint);
  FSegment->SetControlPointAt(1, FLastMousePosition);
  if (const rtl::IPtr<IControlPointsShape> Edited = GetEditingShape()) {
    const int32_t Last = GetLastControlPointIndex();
    FSegment->SetControlPointAt(0, Last >= 0 ? GlobalControlPoint(Edited, Last)
                                             : ToGlobal(rtl::IPtr<ISceneNode>(Edited.Get()), Edited->GetLastControlPoint()));
  }
}

// Moves the count and leaves the entries in place. With {0, 1, 2} and a count of 3, an undo makes
// 1 the top again and a redo brings back 2. The bounds keep the count between zero and the number
// of stored entries.
void TAddControlPointsAction::UndoRedoPerformed(bool IsUndo) {
  // Each step of the session put one entry on the index list: the top follows the step taken.
  if (IsUndo) {
    // FSteps follows undo and redo because ForceCloseAction decides by it: a session undone back
    // to zero is rolled back instead of committed.
    FSteps = std::max(0, FSteps - 1);
    FControlPointIndicesCount = std::max(0, FControlPointIndicesCount - 1);
  } else {
    ++FSteps;
    FControlPointIndicesCount =
        std::min(FControlPointIndicesCount + 1, static_cast<int32_t>(FControlPointIndices.size()));
  }
  // Undoing the creation leaves FName set but no object behind it. The line then shrinks to
  // nothing at the origin, and a redo finds the path again under the same name.
  const rtl::IPtr<IControlPointsShape> Edited = GetEditingShape();
  if (FSegment && FControlPointIndicesCount > 0 && Edited) {
    FSegment->SetControlPointAt(0, GlobalControlPoint(Edited, GetLastControlPointIndex()));
    FSegment->SetControlPointAt(1, FLastMousePosition);
  } else if (FSegment) {
    FSegment->SetControlPointAt(0, rtl::TPointF());
    FSegment->SetControlPointAt(1, rtl::TPointF());
  }
  if (FScene) FScene->Repaint();
}

void TAddControlPointsAction::ForceCloseAction() {
  if (FClosed) return;
  // Set before the stack is touched, so a second call, for example from BeforeDestruction, cannot
  // close a level that belongs to someone else, even if the first call threw.
  FClosed = true;
  // A session in which no click recorded anything leaves no empty entry in the history.
  if (FSteps > 0)
    FCommandStack->Commit();
  else
    FCommandStack->Rollback();
  if (FSegment) {
    FSegment->Detach();
    FSegment.Reset();
  }
}

// Joins the edited path and AnOther into a new path that takes over the edited path's name and
// parent. Nodes, positions and links are first copied as plain data, then both paths are removed,
// and the new one is built from the copies. Nil means failure, possibly after commands were
// recorded, so the caller must hold an open transaction and roll it back.
rtl::IPtr<IControlPointsShape> TAddControlPointsAction::MergePaths(const std::string& AnOther, const std::string& AHitNode) {
  struct TRecord {
    std::string XML, Name;
    rtl::TPointF Position;  // in the frame of the merged path (the edited path's parent)
  };
  std::vector<TRecord> Records;
  std::vector<TStringPair> Connections;
  std::string Parent;
  std::vector<std::string> Unselect;
  std::string RootName;
  std::vector<TStringPair> Links;
  {
    // Held only here: the two paths die with their removal, and their nodes' names are free again.
    const auto Edited = EditingAs<IConnectedControlPointsShape>(FDesigner->GetObject(FName));
    const auto Other = EditingAs<IConnectedControlPointsShape>(FDesigner->GetObject(AnOther));
    if (!Edited || !Other) return nullptr;
    const rtl::IPtr<IEditionObject> ParentObject = FDesigner->GetObject(FName)->GetParent();
    Parent = ParentObject ? ParentObject->GetName() : std::string();
    const auto ParentNode = EditingAs<ISceneNode>(ParentObject);
    // A parent that is no scene node, or no parent at all, means the merged path's frame is taken
    // as global space.
    const rtl::TMatrix ToMerged = ParentNode ? ParentNode->GetInverseGlobalMatrix() : rtl::TMatrix::Identity();
    for (const auto& Path : {Edited, Other}) {
      // Points multiply from the left, so the path's matrix applies first and the parent's inverse
      // second. With the path at a global offset of 10 and the parent at 4, a point at 1 lands at
      // 1 + 10 - 4 = 7 and stays where it was on screen.
      const rtl::TMatrix PathToMerged = Path->GetGlobalMatrix() * ToMerged;
      for (int32_t I = 0; I < Path->GetControlPointCount(); ++I) {
        const rtl::IPtr<IPathNode> Node = Path->GetControlPointNode(I);
        // Giving up here is still free of side effects, as no command has been recorded yet.
        if (!Node) return nullptr;
        Records.push_back({SerializeToXML(Node->GetObject(), {"Parent", "RefCount"}), Node->GetName(),
                           Path->GetControlPointAt(I) * PathToMerged});
        Unselect.push_back(Node->GetName());
      }
    }
    // Links are pairs of node names, not indices, so the two lists can be joined without
    // renumbering.
    Connections = Edited->GetNodeConnections();
    for (const TStringPair& C : Other->GetNodeConnections()) Connections.push_back(C);
    // The link the click asked for, from the last drawn point to the node that was hit. Without a
    // node at the last index the paths are merged but not joined by a line.
    if (const rtl::IPtr<IPathNode> From = Edited->GetControlPointNode(GetLastControlPointIndex()))
      Connections.push_back({From->GetName(), AHitNode});
    RootName = FScene->GetName();
    // Must be read before the removals below, which make the editor drop these links.
    if (const auto Project = ConnectingNodesOf(EditingAs<INode>(FScene))) Links = Project->GetConnections();
  }
  Unselect.push_back(FName);
  Unselect.push_back(AnOther);

  // Undo runs the commands in reverse, so this first one is the last to act when the merge is
  // undone, after both old paths are back.
  FCommandStack->AddCommand(rtl::New<TRestoreMapLinksCommand>(RootName, Links, FEditor));
  // Nodes and paths leave the selection while they still exist, ahead of their removal.
  TEditorCommandStack::SetObjectSelection(FEditor, FSelection, FCommandStack, Unselect, false);
  FCommandStack->BeginTransaction("Remove Object");
  TEditorCommandStack::RemoveObjects(FEditor, FSelection, FCommandStack, {AnOther}, {});
  TEditorCommandStack::RemoveObjects(FEditor, FSelection, FCommandStack, {FName}, {});
  FCommandStack->Commit();

  std::string XML;
  {
    // A temporary path used to produce the XML. The scene gets the object read from that text, and
    // this block ends the references to the temporary one before it is added.
    const auto Merged =
        rtl::Supports<IConnectedControlPointsShape>(CreateInterfacedInstance(QualifiedClassName<TMapPath>()));
    if (!Merged) return nullptr;
    std::vector<rtl::IPtr<INode>> Nodes;
    std::vector<rtl::TPointF> Points;
    for (const TRecord& R : Records) {
      rtl::TObject* Read = nullptr;
      rtl::IPtr<rtl::IInterface> Interface;
      // The removals are already on the stack at this point; the caller's rollback brings the two
      // paths back.
      if (!UnserializeFromXMLString(Read, Interface, R.XML, {})) return nullptr;
      const auto Node = rtl::Supports<IPathNode>(Interface);
      if (!Node) return nullptr;
      Node->ReassignId();
      // The running count gives each node the index of its own point, since Nodes and Points grow
      // together. Paths of 3 and 2 points yield 0 to 4.
      Node->SetControlPointIndex(static_cast<int32_t>(Nodes.size()));
      Nodes.push_back(rtl::IPtr<INode>(Node.Get()));
      Points.push_back(R.Position);
    }
    Merged->SetControlPoints(Points);
    Merged->SetChildren(Nodes);
    Merged->AdjustNodes();
    // The pairs refer to nodes by name, so the nodes are put in first.
    Merged->AddNodeConnections(Connections);
    XML = SerializeToXML(Merged->GetObject(), {"Parent", "RefCount"});
    for (const rtl::IPtr<INode>& N : Nodes) N->InvalidateId();
    Merged->Detach();
  }

  FCommandStack->BeginTransaction("Adding new path");
  // Reusing FName keeps the session valid: later clicks look the merged path up under the name
  // they already hold.
  TEditorCommandStack::AddObjectFromXML(FEditor, FSelection, FCommandStack, FName, XML, Parent);
  FCommandStack->Commit();
  // The last command of the merge, so it acts after the new path is in, both at first and on redo.
  FCommandStack->AddCommand(rtl::New<TRestoreMapLinksCommand>(RootName, Links, FEditor));
  return GetEditingShape();
}

std::string TAddControlPointToPathAction::GetShapeClassName() { return QualifiedClassName<TMapPath>(); }
std::string TAddControlPointToPathAction::GetPathName() { return GetAvailableName(FScene, "Path"); }

// Gives the new point's node a free name. It runs inside the level opened for the point, so the
// point and its name share one undo step. A shape without a node at that index is left alone.
void TAddControlPointToPathAction::AddedControlPoint(int32_t AnIndex) {
  const auto Path = EditingAs<IConnectedControlPointsShape>(FDesigner->GetObject(FName));
  if (!Path || !Path->GetControlPointNode(AnIndex)) return;
  TDesignerCommandStack::SetControlPointName(FDesigner, nullptr, FCommandStack, FName, AnIndex,
                                             GetAvailableName(FScene, "Node "));
}

// --- node connections -------------------------------------------------------------------------------

TConnectPathControlPointsControlPointsAction::TConnectPathControlPointsControlPointsAction(
    const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
    const rtl::IPtr<ICommandStack>& ACommandStack, const std::vector<std::string>& ANodeNames, bool AConnect)
    : TBaseAction(AnEditor, AScene, ACommandStack) {
  // The constructor does the whole job and the object then merely reports through Changed. Names
  // that no longer exist or are not path nodes are skipped.
  std::vector<int32_t> Indices;
  std::string Path;
  for (const std::string& Name : ANodeNames) {
    if (!FEditor->ContainsObject(Name)) continue;
    const auto Node = EditingAs<IPathNode>(FEditor->GetObject(Name));
    if (!Node || !Node->GetParent()) continue;
    // The first usable node decides the path; nodes of other paths are ignored, since indices have
    // meaning within one path.
    if (Path.empty()) Path = Node->GetParent()->GetName();
    if (Node->GetParent()->GetName() != Path) continue;
    Indices.push_back(Node->GetControlPointIndex());
  }
  const auto Shape = EditingAs<IConnectedControlPointsShape>(FEditor->GetObject(Path));
  if (Indices.size() < 2 || !Shape) return;
  // A ring in the given order; two nodes make one link, not the same link twice.
  std::vector<std::pair<int32_t, int32_t>> Pairs;
  // Indices {2, 5} give the single pair 2-5, while {2, 5, 7} give 2-5, 5-7 and 7-2.
  const size_t Count = Indices.size() == 2 ? 1 : Indices.size();
  for (size_t K = 0; K < Count; ++K) {
    const int32_t A = Indices[K], B = Indices[(K + 1) % Indices.size()];
    // Keeps the pairs whose present state differs from the wanted one: unlinked pairs when
    // connecting, linked ones when disconnecting. A node listed twice in a row is not paired with
    // itself.
    if (A != B && Shape->ContainsConnection(A, B, false) != AConnect) Pairs.emplace_back(A, B);
  }
  // Leaving before the block opens keeps an empty entry out of the history.
  if (Pairs.empty()) return;
  FCommandStack->BeginBlock("Linking nodes");
  for (const auto& [A, B] : Pairs) {
    if (AConnect)
      TDesignerCommandStack::ConnectControlPoints(FDesigner, nullptr, FCommandStack, Path, A, B);
    else
      TDesignerCommandStack::DisconnectControlPoints(FDesigner, nullptr, FCommandStack, Path, A, B, false);
  }
  FChanged = FCommandStack->Commit();
}

// Connects or disconnects the selected nodes path by path, as one undo step. Nodes are grouped by
// parent, so a selection of A1, B1, A2, B2 links A1 with A2 and B1 with B2, and nothing across the
// two paths.
bool TConnectNodesAction::ConnectNodes(const rtl::IPtr<IDesignEngine>& ADesigner, const rtl::IPtr<IDesigningObject>& AScene,
                                       const rtl::IPtr<IEditionObjectSelection>& ASelection, bool AConnect,
                                       const rtl::IPtr<IActionStack>& AnActionStack,
                                       const rtl::IPtr<ICommandStack>& ACommandStack) {
  if (!ADesigner || !ASelection || !ACommandStack) return false;
  // Tools close before the transaction opens: one that closes commits or rolls back its own level.
  if (AnActionStack) AnActionStack->FinishActions();
  std::vector<std::pair<rtl::TObject*, std::vector<std::string>>> Groups;
  for (const rtl::IPtr<IEditionObject>& O : ASelection->GetSelectionObjects()) {
    const auto Node = EditingAs<IPathNode>(O);
    const rtl::IPtr<INode> Parent = Node ? Node->GetParent() : nullptr;
    if (!Parent) continue;
    // Groups keep the order in which the selection names them, and that order decides how the ring
    // runs. The parent pointer serves as a key for comparison.
    auto Group = std::find_if(Groups.begin(), Groups.end(), [&](const auto& G) { return G.first == Parent->GetObject(); });
    if (Group == Groups.end()) Group = Groups.insert(Groups.end(), {Parent->GetObject(), {}});
    Group->second.push_back(O->GetName());
  }
  const rtl::IPtr<IEditionEngine> Editor(static_cast<IEditionEngine*>(ADesigner.Get()));
  ACommandStack->BeginTransaction("Connecting nodes");
  bool Changed = false;
  // Each group with at least two nodes is processed even after an earlier one has changed
  // something, because Changed stands last in the || expression.
  for (const auto& [Path, Names] : Groups)
    if (Names.size() >= 2)
      Changed = rtl::New<TConnectPathControlPointsControlPointsAction>(Editor, AScene, ACommandStack, Names, AConnect)
                    ->Changed() ||
                Changed;
  if (Changed) return ACommandStack->Commit();
  // No path changed, so the outer level is dropped instead of leaving an empty step.
  ACommandStack->Rollback();
  return false;
}

// Works on the links between maps, which belong to the project and not to a path. It takes no
// command stack: the links are changed in place, and the result tells the caller whether they
// differ from before.
bool TConnectNodesAction::ConnectNodesFromDiffernetPaths(const rtl::IPtr<IEditionObject>& AScene,
                                                         const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                         bool AConnect) {
  if (!AScene || !ASelection) return false;
  const auto Links = ConnectingNodesOf(EditingAs<INode>(AScene));
  if (!Links) return false;
  std::vector<std::string> Names;
  for (const rtl::IPtr<IEditionObject>& O : ASelection->GetSelectionObjects())
    if (EditingAs<IMapPathNode>(O)) Names.push_back(O->GetName());
  if (Names.size() < 2) return false;
  // A copy of the list for the comparison at the end, so links that already existed, or were
  // already absent, do not count as a change.
  const std::vector<TStringPair> Before = Links->GetConnections();
  // The same ring as within one path: two names make one link, and three or more also link the
  // last to the first.
  const size_t Count = Names.size() == 2 ? 1 : Names.size();
  for (size_t K = 0; K < Count; ++K) {
    const std::string& A = Names[K];
    const std::string& B = Names[(K + 1) % Names.size()];
    if (AConnect)
      Links->AddConnection(A, B);
    else
      Links->RemoveConnection(A, B);
  }
  return Links->GetConnections() != Before;
}

OV_DEFINE_CLASS(TAddControlPointsAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TAddControlPointToPathAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TConnectPathControlPointsControlPointsAction, BeaconsActionsUnit) {}

}  // namespace wardling::editor
