// The move-or-select tool of Wardling.Editor.Actions.
#include <algorithm>
#include <unordered_set>

#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

namespace {

// Without the objects that lie below another of them: moving the container moves them already (a
// path node selected with its path would otherwise move twice).
void DropContained(std::vector<rtl::IPtr<IDesigningObject>>& Objects) {
  std::unordered_set<const rtl::TObject*> Picked;
  for (const rtl::IPtr<IDesigningObject>& O : Objects) Picked.insert(O->GetEditingObject());
  const auto Contained = [&Picked](const rtl::IPtr<IDesigningObject>& O) {
    const rtl::IPtr<INode> N = rtl::Supports<INode>(O->GetEditingInterface());
    for (rtl::IPtr<INode> P = N ? N->GetParent() : nullptr; P; P = P->GetParent())
      if (Picked.count(P->GetObject())) return true;
    return false;
  };
  Objects.erase(std::remove_if(Objects.begin(), Objects.end(), Contained), Objects.end());
}

}  // namespace

OV_DEFINE_CLASS(TMoveOrSelectObjectAction, "Wardling.Editor.Actions") {}

TMoveOrSelectObjectAction::TMoveOrSelectObjectAction(bool AIsSelectAction, const rtl::IPtr<IDesignEngine>& ADesigner,
                                                     const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                     const rtl::IPtr<IDesigningObject>& AScene,
                                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                                     const std::vector<rtl::TClass>& AExcludingClassesToMove,
                                                     const std::vector<rtl::TClass>& AIncludingClassesToMove)
    : TBaseAction(rtl::IPtr<IEditionEngine>(ADesigner.Get()), AScene, ACommandStack),
      FIsSelectAction(AIsSelectAction),
      FSelection(ASelection),
      FExcludingClassesToMove(AExcludingClassesToMove),
      FIncludingClassesToMove(AIncludingClassesToMove) {}

bool TMoveOrSelectObjectAction::IsAllowedClass(const rtl::TObject* AnInstance) const {
  if (!AnInstance) return false;
  const rtl::TClass C = AnInstance->ClassType();
  const auto Listed = [C](const std::vector<rtl::TClass>& L) { return std::find(L.begin(), L.end(), C) != L.end(); };
  if (Listed(FExcludingClassesToMove)) return false;
  return FIncludingClassesToMove.empty() || Listed(FIncludingClassesToMove);
}

bool TMoveOrSelectObjectAction::IsAllowed(const rtl::IPtr<IDesigningObject>& AnObject) const {
  return AnObject && IsAllowedClass(AnObject->GetEditingObject());
}

bool TMoveOrSelectObjectAction::IsNear(const rtl::IPtr<IDesigningObject>& AnObject, const rtl::TPointF& AGlobal,
                                       const rtl::TPointF& AViewport) {
  const rtl::TPointF Closest = AnObject->GetClosestPointToGlobalPoint(AGlobal, true);
  return FScene->GlobalSpaceToViewportSpace(Closest).Distance(AViewport) < PickTolerance;
}

std::string TMoveOrSelectObjectAction::GetMoveObjectCommandString() {
  std::string S = "Move ";
  for (size_t I = 0; I < FObjects.size(); ++I) S += (I ? "," : "") + FObjects[I]->GetName();
  return S;
}

void TMoveOrSelectObjectAction::SelectOnly(const std::string& ATarget) {
  // Already the only selected object: a step would undo nothing visible.
  const std::vector<std::string> Current = FSelection->GetSelection();
  if (Current.size() == 1 && FSelection->Contains(ATarget)) return;
  FCommandStack->BeginBlock("Change selection");
  TEditorCommandStack::Unselect(FEditor, FSelection, FCommandStack);
  TEditorCommandStack::SetObjectSelection(FEditor, FSelection, FCommandStack, {ATarget}, true);
  FCommandStack->Commit();
}

bool TMoveOrSelectObjectAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) {
  FControlPressed = AStatus && AStatus->GetControlEnabled();
  const bool ShiftPressed = AStatus && AStatus->GetShiftEnabled();
  FObjects.clear();
  FTargets.clear();
  FUseSelection = false;
  if (!FScene || !FSelection || !FCommandStack) return true;

  std::vector<rtl::IPtr<IDesigningObject>> Hits;
  FScene->GetObjectsUnderViewportPoint(APoint, Hits);
  Hits.erase(std::remove(Hits.begin(), Hits.end(), nullptr), Hits.end());
  const rtl::TPointF Global = FScene->ViewportSpaceToGlobalSpace(APoint);

  // A press near a selected front-most object takes the whole selection along.
  if (!Hits.empty()) {
    const rtl::IPtr<IDesigningObject>& First = Hits.front();
    if (!First->IsEditionHelper() && FSelection->Contains(First->GetName()) && IsNear(First, Global, APoint)) {
      for (const rtl::IPtr<IEditionObject>& O : FSelection->GetSelectionObjects())
        if (const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(O); IsAllowed(D)) FObjects.push_back(D);
      DropContained(FObjects);
      FTargets = {First};
      FUseSelection = true;
      return true;
    }
  }

  for (const rtl::IPtr<IDesigningObject>& H : Hits) {
    if (H->IsEditionHelper() || !H->GetGlobalRect().Contains(Global) || !IsNear(H, Global, APoint) || !IsAllowed(H))
      continue;
    FObjects = {H};
    FTargets = {H};
    // A click selects at its release (one step); only a press that may become a drag selects now,
    // so the drag moves what the user sees selected.
    if (!FIsSelectAction && !ShiftPressed && !FControlPressed && !FSelection->Contains(H->GetName()))
      SelectOnly(H->GetName());
    break;
  }
  return true;
}

// An object keeps its place as its points, as a displacement of its own, or, for a group that only
// shifts what it holds (a layer), in its children: setting a group's displacement shifts them by that
// much, so neither a start nor an end value of it describes a place. A group's move is recorded as
// the shift of the whole drag, made again from where the group started.
void TMoveOrSelectObjectAction::RecordPlacements() {
  const bool AtStart = !FObjectMoved;
  size_t Index = 0;
  for (const rtl::IPtr<IDesigningObject>& O : FObjects) {
    if (!IsAllowed(O)) continue;
    const std::string Name = O->GetName();
    rtl::IPtr<ICommand> C;
    if (O->GetControlPointCount() > 0) {
      C = rtl::New<TSetControlPointsCommand>(Name, std::vector<int32_t>{}, O->GetControlPoints(), FDesigner);
    } else if (O->ContainsDisplacement() || O->GetControlPointIndex() >= 0) {
      C = rtl::New<TSetObjectDisplacementCommand>(Name, O->GetDisplacement(), true, FDesigner);
    } else if (AtStart) {
      FStartState.push_back(rtl::New<TDisplaceObjectsCommand::TUndo>(std::vector<std::string>{Name}, FDesigner));
    } else {
      FStartState[Index]->Perform();
      C = rtl::New<TDisplaceObjectsCommand>(std::vector<std::string>{Name}, FMoved, FDesigner);
    }
    if (C) {
      if (AtStart) FStartState.push_back(C);
      FCommandStack->AddCommand(C);
    }
    ++Index;
  }
}

void TMoveOrSelectObjectAction::UpdateAction(const rtl::TPointF&, bool Dragged) {
  if (FIsSelectAction || !Dragged || FObjects.empty() || !FScene || !FDesigner || !FCommandStack) return;
  const rtl::TPointF Delta = FScene->GetMouseDelta();
  if (!FObjectMoved) {
    FCommandStack->BeginBlock(GetMoveObjectCommandString());
    FStartState.clear();
    FMoved = {};
    RecordPlacements();
  }
  for (const rtl::IPtr<IDesigningObject>& O : FObjects)
    if (IsAllowed(O)) O->SetDisplacement(O->GetDisplacement() + Delta);
  FMoved = FMoved + Delta;
  FObjectMoved = true;
}

bool TMoveOrSelectObjectAction::EndAction(const rtl::TPointF&) {
  if (FIsSelectAction && FSelection && FCommandStack) {
    if (!FTargets.empty()) {
      const std::string Name = FTargets.front()->GetName();
      if (FControlPressed)
        TEditorCommandStack::SetObjectSelection(FEditor, FSelection, FCommandStack, {Name}, !FSelection->Contains(Name));
      else
        SelectOnly(Name);
    } else if (!FControlPressed) {
      TEditorCommandStack::Unselect(FEditor, FSelection, FCommandStack);
    }
  } else if (FObjectMoved) {
    RecordPlacements();
    FCommandStack->Commit();
    FObjectMoved = false;
    FStartState.clear();
  }
  FObjects.clear();
  return false;
}

// An abort cancels the move: the objects go back to where they were, so the scene matches its history.
void TMoveOrSelectObjectAction::ForceCloseAction() {
  if (FIsSelectAction || !FObjectMoved) return;
  FCommandStack->Rollback();
  FObjectMoved = false;
  for (const rtl::IPtr<ICommand>& C : FStartState) C->Perform();
  FStartState.clear();
}

}  // namespace wardling::editor
