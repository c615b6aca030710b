/*
 * Resizes, reshapes, pans, zooms and rotates map objects in answer to the pointer, and works out
 * free names and parent-relative placements for new ones. The frame tools open a command block in
 * their constructor with the state before the drag; the release adds the end state and commits,
 * while a forced close rolls back and performs the start command again. Rotation works the other
 * way round: it turns the objects live with no block open and builds the whole block at the
 * release. Camera moves leave no step in the history. A tool counts as live as long as its scene
 * pointer is set.
 */
#include "beacon/designer/Wardling.Editor.Actions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>

#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {

constexpr const char* ActionsUnit = "Wardling.Editor.Actions";
// The largest signed 32-bit value, kept as int64_t so that it compares with the search counter
// without a cast.
constexpr int64_t LastNameNumber = 2147483647;

// A plain upcast that needs no interface query; the way back from IEditionObject has to ask
// Supports and may get null.
rtl::IPtr<IEditionObject> AsEditionObject(const rtl::IPtr<IDesigningObject>& AnObject) {
  return rtl::IPtr<IEditionObject>(AnObject.Get());
}

// The numbers N for which AName is ABase followed by the decimal N (no leading zeros), compared as
// the name search compares; a base may itself end in digits, so every split of the trailing digits
// is tried.
void CollectNameNumbers(const std::string& AName, const std::string& ABase, std::vector<bool>& Taken) {
  // After the loop DigitsFrom is the index of the first trailing digit, or the length of the name
  // when it ends in none, and then no split is tried.
  size_t DigitsFrom = AName.size();
  while (DigitsFrom > 0 && AName[DigitsFrom - 1] >= '0' && AName[DigitsFrom - 1] <= '9') --DigitsFrom;
  // "Zone12" is tried as "Zone" with 12 and as "Zone1" with 2, so it blocks 12 for the base "Zone"
  // and 2 for the base "Zone1".
  for (size_t Split = DigitsFrom; Split < AName.size(); ++Split) {
    const size_t Digits = AName.size() - Split;
    // A number made by to_string has no leading zero, so "Zone05" does not block 5 for "Zone",
    // though it does for "Zone0". The limit of ten digits keeps stoll from throwing on a long run
    // of digits.
    if ((AName[Split] == '0' && Digits > 1) || Digits > 10) continue;
    const int64_t N = std::stoll(AName.substr(Split));
    // Only numbers up to the object count can be the first free one.
    if (N >= static_cast<int64_t>(Taken.size())) continue;
    // The text comparison comes last because the number tests are cheaper and discard many splits;
    // the range test above also keeps this index inside Taken.
    if (rtl::SameText(std::string_view(AName).substr(0, Split), ABase)) Taken[static_cast<size_t>(N)] = true;
  }
}

// The slower fallback walk through the design objects' own child lists, used when the root gives
// no engine or no node. A null object adds nothing and ends its branch.
void CollectNames(const rtl::IPtr<IEditionObject>& AnObject, std::vector<std::string>& Names) {
  if (!AnObject) return;
  Names.push_back(AnObject->GetName());
  for (const rtl::IPtr<IEditionObject>& Child : AnObject->GetChildren()) CollectNames(Child, Names);
}

// The names of the design tree below ANode, as the design objects' child lists give them: a child
// node counts, with its subtree, when the engine holds a design object for it. The registry is read
// once, since asking it for each child's object is a search through the whole registry.
void CollectNodeNames(const rtl::IPtr<INode>& ANode, const std::unordered_set<const rtl::TObject*>& Registered,
                      std::vector<std::string>& Names) {
  // The node's own name is taken without asking the registry, so the root counts in any case. An
  // unregistered child hides its whole subtree, even registered nodes further down.
  Names.push_back(ANode->GetName());
  for (int32_t I = 0; I < ANode->GetChildCount(); ++I)
    if (const rtl::IPtr<INode> Child = ANode->GetChildAt(I); Child && Registered.count(Child->GetObject()))
      CollectNodeNames(Child, Registered, Names);
}

// Lists the names of ARoot and the objects below it, duplicates included. A null root gives an
// empty list, from which GetAvailableName then answers number 0.
std::vector<std::string> DesignTreeNames(const rtl::IPtr<IDesigningObject>& ARoot) {
  std::vector<std::string> Names;
  const rtl::IPtr<IEditionEngine> Editor = ARoot ? ARoot->GetEditor() : nullptr;
  const rtl::IPtr<INode> Node = ARoot ? rtl::Supports<INode>(ARoot->GetEditingInterface()) : nullptr;
  if (!Editor || !Node) {
    CollectNames(AsEditionObject(ARoot), Names);
    return Names;
  }
  // Keyed by the address of the edited object, because that is what a node's GetObject can be
  // matched against.
  std::unordered_set<const rtl::TObject*> Registered;
  for (const rtl::IPtr<IEditionObject>& O : Editor->GetAllObjects())
    if (O) Registered.insert(O->GetEditingObject());
  CollectNodeNames(Node, Registered, Names);
  return Names;
}

// Null both for a null object and for one whose edited interface is no scene node, so callers need
// a single test.
rtl::IPtr<ISceneNode> SceneNodeOf(const rtl::IPtr<IEditionObject>& AnObject) {
  return AnObject ? rtl::Supports<ISceneNode>(AnObject->GetEditingInterface()) : nullptr;
}

// Bounds grown to take in R; the first rect is taken as it is.
void Grow(rtl::TRectF& Bounds, bool& Any, const rtl::TRectF& R) {
  // Without the Any flag a zero starting rect would pull the origin into the union. (10,10,20,20)
  // followed by (30,0,40,15) gives (10,0,40,20).
  Bounds = Any ? rtl::TRectF(std::min(Bounds.Left, R.Left), std::min(Bounds.Top, R.Top), std::max(Bounds.Right, R.Right),
                             std::max(Bounds.Bottom, R.Bottom))
               : R;
  Any = true;
}

}  // namespace

OV_DEFINE_CLASS(TBaseAction, ActionsUnit) {}
OV_DEFINE_CLASS(TFrameDragAction, ActionsUnit) {}
OV_DEFINE_CLASS(TRectChangeAction, ActionsUnit) {}
OV_DEFINE_CLASS(TControlPointUpdateAction, ActionsUnit) {}
OV_DEFINE_CLASS(TMoveCameraAction, ActionsUnit) {}
OV_DEFINE_CLASS(TRotateObjectAction, ActionsUnit) {}
OV_DEFINE_CLASS(TCreateObjectAction, ActionsUnit) {}

// --- TBaseAction ------------------------------------------------------------------------------------

TBaseAction::TBaseAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                         const rtl::IPtr<ICommandStack>& ACommandStack)
    : FScene(AScene), FCommandStack(ACommandStack), FEditor(AnEditor), FDesigner(rtl::Supports<IDesignEngine>(AnEditor)) {}

// ForceCloseAction is virtual, so what runs here is the concrete tool's own way of cancelling; the
// base version does nothing.
bool TBaseAction::TryCloseAction() {
  ForceCloseAction();
  return true;
}

// One walk over the subtree instead of one search per candidate: the first free number is at most the
// number of objects.
std::string TBaseAction::GetAvailableName(const rtl::IPtr<IDesigningObject>& ARoot, const std::string& ABase) {
  const std::vector<std::string> Names = DesignTreeNames(ARoot);
  // One slot more than there are names: each name can block at most one number for a given base,
  // so at least one slot stays free. With the names "Map", "Zone0" and "zone1" and the base "Zone"
  // there are four slots, 0 and 1 are taken, and the answer is "Zone2".
  std::vector<bool> Taken(Names.size() + 1, false);
  for (const std::string& N : Names) CollectNameNumbers(N, ABase, Taken);
  int64_t First = 0;
  while (First < static_cast<int64_t>(Taken.size()) && Taken[static_cast<size_t>(First)]) ++First;
  return ABase + std::to_string(std::min(First, LastNameNumber));
}

// --- TFrameDragAction -------------------------------------------------------------------------------

TFrameDragAction::TFrameDragAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                                   const rtl::IPtr<ICommandStack>& ACommandStack,
                                   const rtl::IPtr<IDesigningObject>& AnObject)
    : TBaseAction(AnEditor, AScene, ACommandStack), FObject(AsEditionObject(AnObject)) {}

// Needs a command stack, which the constructors check before calling. The start command is both
// added to the block and kept, since ForceCloseAction performs it again after the block has been
// rolled back.
void TFrameDragAction::OpenBlock(const std::string& AName, const rtl::IPtr<ICommand>& AStartState) {
  FCommandStack->BeginBlock(AName);
  FBlockOpen = true;
  FStartState = AStartState;
  FCommandStack->AddCommand(AStartState);
}

// Clearing the flag and the start command matters: a later ForceCloseAction then finds no open
// block and leaves the committed step alone.
void TFrameDragAction::CommitBlock() {
  FCommandStack->Commit();
  FBlockOpen = false;
  FStartState.Reset();
}

void TFrameDragAction::ForceCloseAction() {
  // An invalidated tool has lost its scene and counts as finished, so it neither rolls back nor
  // moves anything.
  if (!FBlockOpen || IsFinishedAction()) return;
  FCommandStack->Rollback();
  FBlockOpen = false;
  // The field is emptied before the command runs, so the start state is performed once at most.
  if (const rtl::IPtr<ICommand> Start = std::exchange(FStartState, nullptr)) Start->Perform();
}

// --- TRectChangeAction ------------------------------------------------------------------------------

TRectChangeAction::TRectChangeAction(bool ADisplaceToLocalRect, bool AResetPosition,
                                     const rtl::IPtr<IEditionEngine>& AnEditor,
                                     const rtl::IPtr<IDesigningObject>& AScene,
                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                     const rtl::IPtr<IDesigningObject>& AnObject)
    : TFrameDragAction(AnEditor, AScene, ACommandStack, AnObject),
      FOriginalRect(AnObject ? AnObject->GetRect() : rtl::TRectF()),
      FDisplaceToLocalRect(ADisplaceToLocalRect),
      FResetPosition(AResetPosition) {
  // The first command holds the rect and points as they are before the frame changes them.
  if (AnObject && FDesigner && FCommandStack)
    OpenBlock("Change Rect", rtl::New<TSetObjectBoundsCommand>(FObject->GetName(), FOriginalRect, true, FDesigner));
}

// Reads the rect the frame has left on the object and compares it with the one taken in the
// constructor. FinishAction answers false while the scene is set, which tells the form to pop the
// tool.
bool TRectChangeAction::EndAction(const rtl::TPointF&) {
  const rtl::IPtr<IDesigningObject> O = rtl::Supports<IDesigningObject>(FObject);
  if (!FBlockOpen || !O) return FinishAction();
  const std::string Name = FObject->GetName();
  const rtl::TRectF NewRect = O->GetRect();
  // Measured on the top-left corner alone: dragging just the right or bottom edge gives a zero
  // offset and takes the simple branch below. Moving (10,20,110,70) to (15,20,115,70) gives (5,0).
  const rtl::TPointF Offset = NewRect.TopLeft() - FOriginalRect.TopLeft();
  const auto Add = [this](const rtl::IPtr<ICommand>& C) { FCommandStack->AddCommand(C); };
  if (O->ContainsRect() && FDisplaceToLocalRect && Offset.Length() > 0.01f) {
    // Keeps the size and brings the corner back to the local origin; in the example above the rect
    // becomes (0,0,100,50), and the lost (5,0) has to return as displacement.
    Add(rtl::New<TSetObjectBoundsCommand>(Name, rtl::TRectF(0, 0, NewRect.Width(), NewRect.Height()), true, FDesigner));
    // The offset is in the object's own frame; a node's displacement applies after its whole matrix
    // (the parent's matrix stands on the left), so the offset reaches it turned and scaled by the
    // object's global matrix. Added as it is, a rotated or scaled zone would jump.
    const rtl::TPointF Shift = TMatrixHelper::MultiplyNormal(O->GetGlobalMatrix(), Offset);
    // Read before the displacement commands are added, because the final place and the children's
    // moves are all reckoned from it.
    const rtl::TPointF Start = O->GetDisplacement();
    Add(rtl::New<TSetObjectDisplacementCommand>(Name, Start + Shift, true, FDesigner));
    const rtl::TPointF Final = FResetPosition ? rtl::TPointF() : Start + Shift;
    // How far the object's matrix moves, and how far its rect moves on the canvas: children follow the
    // rect, and a child's displacement applies after its own turn of the object's move.
    const rtl::TPointF ObjectMove = Final - Start;
    // Zero when the object keeps its new place, since ObjectMove then equals Shift. With
    // FResetPosition, a start at the origin and a Shift of (5,0), ObjectMove is zero and RectMove
    // is (-5,0).
    const rtl::TPointF RectMove = ObjectMove - Shift;
    for (const rtl::IPtr<IEditionObject>& Child : FObject->GetChildren()) {
      const rtl::IPtr<IDesigningObject> C = rtl::Supports<IDesigningObject>(Child);
      const rtl::IPtr<ISceneNode> N = SceneNodeOf(Child);
      // The correction needs both the displacement of the design object and the local matrix of
      // the scene node, so a child lacking either is left as it is.
      if (!C || !N) continue;
      // For a child without turn or scale and a Shift of (5,0) from a start at the origin, both
      // modes give (-5,0): either 0 - 5 because the object moved under it, or -5 - 0 because the
      // object was put back.
      const rtl::TPointF Move = RectMove - TMatrixHelper::MultiplyNormal(N->GetLocalMatrix(), ObjectMove);
      Add(rtl::New<TSetObjectDisplacementCommand>(C->GetName(), C->GetDisplacement() + Move, true, FDesigner));
    }
    // The children's moves were computed from Final, which is already zero in this mode, so this
    // command must stay in step with that value.
    if (FResetPosition) Add(rtl::New<TSetObjectDisplacementCommand>(Name, rtl::TPointF(), true, FDesigner));
  } else {
    // Covers a pure resize, an object without a rect of its own, a tool told not to displace, and
    // corner shifts of 0.01 or less, which are treated as noise.
    Add(rtl::New<TSetObjectBoundsCommand>(Name, NewRect, true, FDesigner));
  }
  CommitBlock();
  return FinishAction();
}

// --- TControlPointUpdateAction ----------------------------------------------------------------------

TControlPointUpdateAction::TControlPointUpdateAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                                     const rtl::IPtr<IDesigningObject>& AScene,
                                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                                     const rtl::IPtr<IDesigningObject>& AnObject,
                                                     const std::vector<int32_t>& ASelection)
    : TFrameDragAction(AnEditor, AScene, ACommandStack, AnObject), FSelection(ASelection) {
  // Without an object, a design engine or a command stack no block is opened, and the release and
  // the forced close then have nothing to do.
  if (AnObject && FDesigner && FCommandStack)
    OpenBlock("Change ControlPoint", rtl::New<TSetControlPointsCommand>(FObject->GetName(), FSelection, FDesigner));
}

bool TControlPointUpdateAction::EndAction(const rtl::TPointF&) {
  if (!FBlockOpen) return FinishAction();
  // Has the same arguments as the command made in the constructor; the two differ in when they are
  // made, one before the drag and one after it.
  FCommandStack->AddCommand(rtl::New<TSetControlPointsCommand>(FObject->GetName(), FSelection, FDesigner));
  CommitBlock();
  return FinishAction();
}

// --- TMoveCameraAction ------------------------------------------------------------------------------

TMoveCameraAction::TMoveCameraAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                     const rtl::IPtr<IDesigningObject>& AScene,
                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                     const rtl::IPtr<IDesigningObject>& ACamera)
    : TBaseAction(AnEditor, AScene, ACommandStack), FCamera(ACamera) {}

void TMoveCameraAction::UpdateAction(const rtl::TPointF&, bool Dragged) {
  if (!Dragged || !FCamera || !FScene) return;
  // The camera goes against the pointer so that the scene appears to follow it: a mouse delta of
  // (5,0) takes a camera at x 100 to 95.
  FCamera->SetDisplacement(FCamera->GetDisplacement() - FScene->GetMouseDelta());
}

void TMoveCameraAction::Zoom(const rtl::IPtr<IDesigningObject>& ACamera, const rtl::IPtr<IDesigningObject>&,
                             float ADelta) {
  if (!ACamera || !std::isfinite(ADelta)) return;
  // A delta of 0.1 turns a 200 x 100 frustum into 220 x 110 about the same centre, while -0.9 is
  // held at the factor 0.5 and so cannot collapse or flip it.
  const float Factor = std::clamp(1.0f + ADelta, 0.5f, 2.0f);
  const rtl::TRectF Old = ACamera->GetFrustum();
  const rtl::TPointF C = Old.CenterPoint();
  const float W = Old.Width() * Factor, H = Old.Height() * Factor;
  if (!std::isfinite(W) || !std::isfinite(H)) return;
  // Only the limit in the direction of the zoom is tested, so a frustum already beyond one limit
  // can still come back. A step that would cross the limit is dropped whole, not shortened: a side
  // of 1.5 halved to 0.75 leaves the view unchanged.
  const bool Allowed = ADelta > 0 ? W <= MaxZoomFrustumExtent && H <= MaxZoomFrustumExtent
                                  : W > MinZoomFrustumExtent && H > MinZoomFrustumExtent;
  if (Allowed) ACamera->SetFrustum({C.X - W / 2, C.Y - H / 2, C.X + W / 2, C.Y + H / 2});
}

void TMoveCameraAction::ZoomObject(const rtl::IPtr<IDesigningObject>& ACamera,
                                   const rtl::IPtr<IDesigningObject>& ASceneObject,
                                   const rtl::IPtr<IDesigningObject>& AnObject) {
  if (!ACamera || !AnObject) return;
  // The factor 1.01 leaves a 1 percent margin around the object.
  ACamera->FocusRect(rtl::IPtr<rtl::IInterface>(ASceneObject.Get()), AnObject->GetGlobalRect(), 1.01f);
}

void TMoveCameraAction::ZoomToSelection(const rtl::IPtr<IDesigningObject>& ACamera,
                                        const rtl::IPtr<IDesigningObject>& ASceneObject,
                                        const rtl::IPtr<IEditionObjectSelection>& ASelection) {
  if (!ACamera || !ASceneObject || !ASelection) return;
  bool Any = false;
  rtl::TRectF Bounds;
  for (const rtl::IPtr<IEditionObject>& O : ASelection->GetSelectionObjects()) {
    const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(O);
    if (!D) continue;
    Grow(Bounds, Any, D->GetGlobalRect());
  }
  // With no design object selected the view stays as it is instead of focusing on an empty rect.
  if (Any) ACamera->FocusRect(rtl::IPtr<rtl::IInterface>(ASceneObject.Get()), Bounds, 1.01f);
}

void TMoveCameraAction::Displace(const rtl::IPtr<IDesigningObject>&, const rtl::IPtr<IDesigningObject>& AnObject,
                                 float ALeft, float AUp, float ARight, float ADown) {
  // Y grows downwards, so moving up subtracts: AUp of 10 alone adds (0,-10). The change is made
  // directly and records no step.
  if (AnObject) AnObject->SetDisplacement(AnObject->GetDisplacement() + rtl::TPointF(ARight - ALeft, ADown - AUp));
}

// --- TRotateObjectAction ----------------------------------------------------------------------------

TRotateObjectAction::TRotateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                         const rtl::IPtr<IDesigningObject>& AScene,
                                         const rtl::IPtr<ICommandStack>& ACommandStack)
    : TBaseAction(AnEditor, AScene, ACommandStack), FLastAngle(std::numeric_limits<float>::quiet_NaN()) {}

// Fills three parallel lists, where one index stands for the same object's name, object and
// starting angle; they must grow together.
TRotateObjectAction::TRotateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                         const rtl::IPtr<IDesigningObject>& AScene,
                                         const rtl::IPtr<ICommandStack>& ACommandStack,
                                         const rtl::IPtr<IEditionObjectSelection>& ASelection)
    : TRotateObjectAction(AnEditor, AScene, ACommandStack) {
  if (!ASelection) return;
  bool Any = false;
  rtl::TRectF Bounds;
  for (const rtl::IPtr<IEditionObject>& O : ASelection->GetSelectionObjects()) {
    const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(O);
    // Objects that keep no displacement are left out of the pivot's bounds as well as out of the
    // turn.
    if (!D || !D->ContainsDisplacement()) continue;
    FSelection.push_back(D->GetName());
    FSelectionObjects.push_back(D);
    FStartingAngle.push_back(D->GetRotationAngle());
    Grow(Bounds, Any, D->GetGlobalRect());
  }
  // Fixed once for the whole drag, because the bounds change as the objects turn and a recomputed
  // centre would wander. Rects (0,0,10,10) and (30,0,40,10) give the pivot (20,5).
  FPivot = Bounds.CenterPoint();
}

bool TRotateObjectAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  FFirstPoint = APoint;
  // NaN stands for "not turned yet"; a plain 0 could not be told from a drag that came back to its
  // starting angle.
  FLastAngle = std::numeric_limits<float>::quiet_NaN();
  return true;
}

void TRotateObjectAction::UpdateAction(const rtl::TPointF& APoint, bool Dragged) {
  if (!Dragged || !FScene || FSelectionObjects.empty()) return;
  // The press is kept in viewport units and converted at each move, so both vectors are taken
  // through the same current view.
  const rtl::TPointF A = FScene->ViewportSpaceToGlobalSpace(FFirstPoint) - FPivot;
  const rtl::TPointF B = FScene->ViewportSpaceToGlobalSpace(APoint) - FPivot;
  // A point on the pivot has no direction to measure, so the last angle is kept.
  if (A.Length() < 1e-6f || B.Length() < 1e-6f) return;
  // The angle is the whole sweep since the press, not a step to add up, so rounding does not build
  // up. With the pivot at the origin, (10,0) to (0,10) gives pi/2. Crossing the negative x axis
  // can shift the value by a full turn, which leaves the same orientation.
  FLastAngle = std::atan2(B.Y, B.X) - std::atan2(A.Y, A.X);
  for (size_t I = 0; I < FSelectionObjects.size(); ++I)
    FSelectionObjects[I]->SetRotationAngle(FStartingAngle[I] + FLastAngle);
}

void TRotateObjectAction::RestoreAngles() {
  for (size_t I = 0; I < FSelectionObjects.size(); ++I) FSelectionObjects[I]->SetRotationAngle(FStartingAngle[I]);
}

bool TRotateObjectAction::EndAction(const rtl::TPointF&) {
  // The objects go back first, so the recorded step leads from the starting angles to the turned
  // ones. Without a design engine or a command stack the turn is simply dropped here.
  RestoreAngles();
  // A release without a turn records nothing: an empty step would undo nothing visible.
  if (FDesigner && FCommandStack && std::isfinite(FLastAngle) && !FSelectionObjects.empty()) {
    FCommandStack->BeginBlock(GetRotateObjectCommandString());
    // Each object gets its own command with its own end angle, but one block holds them all, so a
    // single undo takes back the whole turn.
    for (size_t I = 0; I < FSelectionObjects.size(); ++I)
      FCommandStack->AddCommand(
          rtl::New<TSetObjectRotationCommand>(FSelection[I], FStartingAngle[I] + FLastAngle, true, FDesigner));
    FCommandStack->Commit();
  }
  FLastAngle = std::numeric_limits<float>::quiet_NaN();
  return FinishAction();
}

void TRotateObjectAction::ForceCloseAction() {
  if (IsFinishedAction()) return;
  // No rollback is needed, since the block is opened and committed entirely within EndAction and
  // is never open during the drag.
  RestoreAngles();
  FLastAngle = std::numeric_limits<float>::quiet_NaN();
}

// --- TCreateObjectAction ----------------------------------------------------------------------------

TCreateObjectAction::TCreateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                         const rtl::IPtr<IDesigningObject>& AScene,
                                         const rtl::IPtr<ICommandStack>& ACommandStack,
                                         const rtl::IPtr<IDesigningObject>& ACamera, const std::string& AParent,
                                         const rtl::IPtr<IEditionObjectSelection>&)
    : TBaseAction(AnEditor, AScene, ACommandStack), FCamera(ACamera), FParent(AParent) {
  // The parent is kept by name and looked up at each use, so no reference to it is held while the
  // tool is active.
  if (FParent.empty() && AScene) FParent = AScene->GetName();
}

void TCreateObjectAction::BeforeDestruction() {
  // Done before the base class takes the object down, while the preview can still be detached from
  // its parent.
  ReleaseVirtualShape();
  TBaseAction::BeforeDestruction();
}

void TCreateObjectAction::ReleaseVirtualShape() {
  // The field is cleared first, so a second call does nothing, and the local pointer keeps the
  // shape alive until it has left its parent.
  if (const rtl::IPtr<IDesigningObject> Shape = std::exchange(FVirtualShape, nullptr)) Shape->SetParent(nullptr);
}

// A child's matrix is its parent's global matrix times its local one (the parent's on the left), so
// the local placement that puts a new child exactly over the preview is inverse(parent) x preview.
bool TCreateObjectAction::ParentRelativeMatrix(rtl::TMatrix& AMatrix) {
  if (!FVirtualShape || !FScene) return false;
  // The search starts at the scene root; a name that is no longer found gives false, and the
  // callers then answer zero.
  const rtl::IPtr<IDesigningObject> Parent =
      rtl::Supports<IDesigningObject>(FindEditorObjectWithName(AsEditionObject(FScene), FParent));
  if (!Parent) return false;
  // The order of the factors matters. With a parent at (100,50) and a preview at (130,70), neither
  // turned nor scaled, the result is a translation by (30,20).
  AMatrix = Parent->GetGlobalMatrix().Inverse() * FVirtualShape->GetGlobalMatrix();
  return true;
}

rtl::TPointF TCreateObjectAction::GetParentRelativeDisplacement() {
  rtl::TMatrix R;
  if (!ParentRelativeMatrix(R)) return {};
  rtl::TPointF Displacement, Scaling;
  float Rotation = 0;
  // The matrix is split into translation, rotation and scaling in one call; the two parts not
  // wanted here are thrown away.
  TMatrixHelper::GetSRT(R, Displacement, Rotation, Scaling);
  return Displacement;
}

float TCreateObjectAction::GetParentRelativeAngle() {
  rtl::TMatrix R;
  if (!ParentRelativeMatrix(R)) return 0;
  rtl::TPointF Displacement, Scaling;
  float Rotation = 0;
  TMatrixHelper::GetSRT(R, Displacement, Rotation, Scaling);
  // An angle of 0.7854 comes back as 0.785, so the result can differ slightly from the preview's
  // exact angle.
  return TValueHelper::AlignValue(Rotation, 1000);
}

}  // namespace wardling::editor
