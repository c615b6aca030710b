#pragma once
// The generic mouse tools of the map editor. A tool is an IEditionAction living on the form's action
// stack; the form feeds it the pointer (BeginAction at the press, UpdateAction at every move,
// EndAction at the release) and pops it when BeginAction or EndAction answers false. Every change a
// tool makes to the scene goes through the command stack of the current map; a tool that drags keeps
// a block open, holding the state at the start and then the state at the end, committed as one step.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "beacon/designer/Wardling.Editor.h"
#include "rtl/Geometry.h"
#include "rtl/InterfacedObject.h"

namespace wardling::editor {

// The smallest frustum side zooming in goes to, and the largest zooming out goes to: beyond it the
// view matrices lose all precision and soon overflow.
inline constexpr float MinZoomFrustumExtent = 1.0f;
inline constexpr float MaxZoomFrustumExtent = 1.0e6f;

class TBaseAction : public rtl::TInterfacedObject, public IEditionAction {
  OV_CLASS(TBaseAction, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IEditionAction)
public:
  TBaseAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
              const rtl::IPtr<ICommandStack>& ACommandStack);

  // Both true exactly when the tool has been invalidated.
  bool FinishAction() const { return !FScene; }
  bool IsFinishedAction() const { return !FScene; }
  // Marks the tool finished: it no longer undoes anything when closed.
  void InvalidateAction() { FScene.Reset(); }

  void ForceCloseAction() override {}
  void UpdateActionFoKey(uint16_t) override {}
  // Force-closes the tool; it may always be popped.
  bool TryCloseAction() override;

  // ABase followed by the first number from 0 that no object of ARoot's subtree (ARoot included) bears,
  // names compared ignoring case; after 2147483647 the search gives up and answers that number.
  static std::string GetAvailableName(const rtl::IPtr<IDesigningObject>& ARoot, const std::string& ABase);

  rtl::IPtr<IDesigningObject> GetScene() const { return FScene; }
  rtl::IPtr<ICommandStack> GetCommandStack() const { return FCommandStack; }
  rtl::IPtr<IEditionEngine> GetEditor() const { return FEditor; }
  rtl::IPtr<IDesignEngine> GetDesigner() const { return FDesigner; }

protected:
  rtl::IPtr<IDesigningObject> FScene;
  rtl::IPtr<ICommandStack> FCommandStack;
  rtl::IPtr<IEditionEngine> FEditor;
  // Nil when the engine is not a design engine.
  rtl::IPtr<IDesignEngine> FDesigner;
};

// The base of the tools that record a drag of the selection frame as one block: the block opens with
// the state before the drag and is committed with the state after it.
class TFrameDragAction : public TBaseAction {
  OV_CLASS(TFrameDragAction, TBaseAction)
public:
  TFrameDragAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                   const rtl::IPtr<ICommandStack>& ACommandStack, const rtl::IPtr<IDesigningObject>& AnObject);
  // The frame changes the object while the pointer moves; nothing to do here.
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override { return true; }
  void UpdateAction(const rtl::TPointF&, bool) override {}
  // Unless the tool is finished: rolls the open block back and puts the object back as it was before
  // the drag, so no step is recorded and the scene matches its history.
  void ForceCloseAction() override;

protected:
  // Opens the block with AStartState (a command holding the state before the drag).
  void OpenBlock(const std::string& AName, const rtl::IPtr<ICommand>& AStartState);
  // Commits the open block.
  void CommitBlock();

  rtl::IPtr<IEditionObject> FObject;
  bool FBlockOpen = false;

private:
  rtl::IPtr<ICommand> FStartState;
};

// Made when a selection frame begins to move or resize an object; the tool records the change at the
// release.
class TRectChangeAction : public TFrameDragAction {
  OV_CLASS(TRectChangeAction, TFrameDragAction)
public:
  // ADisplaceToLocalRect: a moved top-left corner is turned into a displacement, the rect kept at the
  // local origin. AResetPosition (maps): the object itself stays where it is, its content moves.
  TRectChangeAction(bool ADisplaceToLocalRect, bool AResetPosition, const rtl::IPtr<IEditionEngine>& AnEditor,
                    const rtl::IPtr<IDesigningObject>& AScene, const rtl::IPtr<ICommandStack>& ACommandStack,
                    const rtl::IPtr<IDesigningObject>& AnObject);
  bool EndAction(const rtl::TPointF& APoint) override;

private:
  rtl::TRectF FOriginalRect;
  bool FDisplaceToLocalRect;
  bool FResetPosition;
};

// Made when a selection frame begins to drag control points.
class TControlPointUpdateAction : public TFrameDragAction {
  OV_CLASS(TControlPointUpdateAction, TFrameDragAction)
public:
  TControlPointUpdateAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                            const rtl::IPtr<ICommandStack>& ACommandStack, const rtl::IPtr<IDesigningObject>& AnObject,
                            const std::vector<int32_t>& ASelection);
  bool EndAction(const rtl::TPointF& APoint) override;

private:
  std::vector<int32_t> FSelection;
};

// Pans the view while the middle button is held; camera moves are not recorded.
class TMoveCameraAction : public TBaseAction {
  OV_CLASS(TMoveCameraAction, TBaseAction)
public:
  TMoveCameraAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                    const rtl::IPtr<ICommandStack>& ACommandStack, const rtl::IPtr<IDesigningObject>& ACamera);
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override { return true; }
  void UpdateAction(const rtl::TPointF& APoint, bool Dragged) override;
  bool EndAction(const rtl::TPointF&) override { return false; }

  // Scales the frustum about its centre by 1 + ADelta, clamped to 0.5 .. 2. Zooming in stops before a
  // side reaches MinZoomFrustumExtent, zooming out before one passes MaxZoomFrustumExtent. The scene
  // object is not used.
  static void Zoom(const rtl::IPtr<IDesigningObject>& ACamera, const rtl::IPtr<IDesigningObject>& ASceneObject,
                   float ADelta);
  static void ZoomObject(const rtl::IPtr<IDesigningObject>& ACamera, const rtl::IPtr<IDesigningObject>& ASceneObject,
                         const rtl::IPtr<IDesigningObject>& AnObject);
  // Fits the union of the selected design objects' global rects, with a 1 % margin.
  static void ZoomToSelection(const rtl::IPtr<IDesigningObject>& ACamera,
                              const rtl::IPtr<IDesigningObject>& ASceneObject,
                              const rtl::IPtr<IEditionObjectSelection>& ASelection);
  // AnObject's displacement plus (ARight - ALeft, ADown - AUp); the camera is not used.
  static void Displace(const rtl::IPtr<IDesigningObject>& ACamera, const rtl::IPtr<IDesigningObject>& AnObject,
                       float ALeft, float AUp, float ARight, float ADown);

private:
  rtl::IPtr<IDesigningObject> FCamera;
};

// Turns objects about their own origins by the angle the pointer sweeps around the centre of their
// global bounds; the turn is recorded as one step at the release.
class TRotateObjectAction : public TBaseAction {
  OV_CLASS(TRotateObjectAction, TBaseAction)
public:
  TRotateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                      const rtl::IPtr<ICommandStack>& ACommandStack);
  // With the objects to turn: the selected design objects that keep a displacement of their own.
  TRotateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                      const rtl::IPtr<ICommandStack>& ACommandStack,
                      const rtl::IPtr<IEditionObjectSelection>& ASelection);
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) override;
  void UpdateAction(const rtl::TPointF& APoint, bool Dragged) override;
  bool EndAction(const rtl::TPointF& APoint) override;
  // Gives the objects back their starting angles.
  void ForceCloseAction() override;

  static std::string GetRotateObjectCommandString() { return "rotation"; }

private:
  void RestoreAngles();
  std::vector<std::string> FSelection;
  std::vector<rtl::IPtr<IDesigningObject>> FSelectionObjects;
  std::vector<float> FStartingAngle;
  rtl::TPointF FFirstPoint;
  float FLastAngle;
  rtl::TPointF FPivot;  // global
};

// The base of the creation tools: where the new object goes and where its preview stands relative to
// it.
class TCreateObjectAction : public TBaseAction {
  OV_CLASS(TCreateObjectAction, TBaseAction)
public:
  // AParent empty: the scene root. The selection is for subclasses to keep.
  TCreateObjectAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                      const rtl::IPtr<ICommandStack>& ACommandStack, const rtl::IPtr<IDesigningObject>& ACamera,
                      const std::string& AParent, const rtl::IPtr<IEditionObjectSelection>& ASelection);
  // Takes the preview out of the scene.
  void BeforeDestruction() override;

  // The preview's placement relative to the parent: its translation, and its rotation in radians
  // rounded to three decimals; zero without a parent or a preview.
  rtl::TPointF GetParentRelativeDisplacement();
  float GetParentRelativeAngle();

  const std::string& GetParentName() const { return FParent; }
  rtl::IPtr<IDesigningObject> GetVirtualShape() const { return FVirtualShape; }

protected:
  // The preview's matrix relative to the parent; false without both.
  bool ParentRelativeMatrix(rtl::TMatrix& AMatrix);
  // Takes the preview out of the scene and forgets it.
  void ReleaseVirtualShape();

  rtl::IPtr<IDesigningObject> FCamera;
  std::string FParent;
  // The preview a creation tool draws; set by the subclasses.
  rtl::IPtr<IDesigningObject> FVirtualShape;
};

// The tool behind ordinary clicks and drags on the canvas: picks the object under the pointer, changes
// the selection through undoable commands and moves the picked objects while the pointer is dragged.
class TMoveOrSelectObjectAction : public TBaseAction {
  OV_CLASS(TMoveOrSelectObjectAction, TBaseAction)
public:
  // An object is near the pointer when its closest point lies less than this far, in viewport units.
  static constexpr float PickTolerance = 5.0f;

  TMoveOrSelectObjectAction(bool AIsSelectAction, const rtl::IPtr<IDesignEngine>& ADesigner,
                            const rtl::IPtr<IEditionObjectSelection>& ASelection,
                            const rtl::IPtr<IDesigningObject>& AScene, const rtl::IPtr<ICommandStack>& ACommandStack,
                            const std::vector<rtl::TClass>& AExcludingClassesToMove,
                            const std::vector<rtl::TClass>& AIncludingClassesToMove);
  // Picks the object under the pointer, or the whole selection when the pointer is on a selected
  // object (leaving out what lies in another picked object). In move mode a plain press on an
  // unselected object selects it as one step.
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  // Move mode: the first dragged move opens the move block; every dragged move shifts the objects.
  void UpdateAction(const rtl::TPointF& APoint, bool Dragged) override;
  // Select mode: the click's selection change, one step at most; move mode: commits an open move.
  // Always false.
  bool EndAction(const rtl::TPointF& APoint) override;
  // Rolls an open move back and puts the objects back where it found them; nothing is recorded.
  void ForceCloseAction() override;

  // By exact class: excluded classes never, else any class when none is included, else only those.
  bool IsAllowedClass(const rtl::TObject* AnInstance) const;
  // "Move " and the names of the picked objects joined by ",".
  std::string GetMoveObjectCommandString();

private:
  bool IsAllowed(const rtl::IPtr<IDesigningObject>& AnObject) const;
  bool IsNear(const rtl::IPtr<IDesigningObject>& AnObject, const rtl::TPointF& AGlobal, const rtl::TPointF& AViewport);
  // Adds to the open move, for each object, the command holding where it is (its points, its
  // displacement, or for a group at the end the shift of the whole drag).
  void RecordPlacements();
  // One history step making ATarget the only selected object.
  void SelectOnly(const std::string& ATarget);

  bool FIsSelectAction;
  std::vector<rtl::IPtr<IDesigningObject>> FObjects;
  std::vector<rtl::IPtr<IDesigningObject>> FTargets;
  bool FObjectMoved = false;
  bool FUseSelection = false;
  rtl::IPtr<IEditionObjectSelection> FSelection;
  std::vector<rtl::TClass> FExcludingClassesToMove;
  std::vector<rtl::TClass> FIncludingClassesToMove;
  bool FControlPressed = false;
  // One per moved object: a command putting it back where the open move found it.
  std::vector<rtl::IPtr<ICommand>> FStartState;
  // How far the open move has gone.
  rtl::TPointF FMoved;
};

}  // namespace wardling::editor
