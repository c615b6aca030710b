#pragma once
// The beacon-specific mouse tools of the map editor: the creation tools (rectangular and circular
// zones drawn by dragging, polygonal zones and paths drawn point by point, beacons placed by clicks),
// the path tool that draws, branches, snaps and merges map paths, the node-connection operations, and
// the two distance tools that give a map its real-world scale. Every change is a command on the
// command stack of the current map.
//
// The drawing tools (TCreatePathAction and its variants, TAddControlPointsAction) keep a transaction
// of the command stack open from one click to the next, so that a whole drawing is one undo step. A
// command issued meanwhile by anything but the tool would land inside that transaction: call
// FinishDrawingBeforeEdit first (see there).
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Scene.h"
#include "beacon/designer/Wardling.Editor.h"

namespace wardling::editor {

// Virtual key codes the beacon tool reacts to.
inline constexpr uint16_t VK_BeaconDistances = 0x42;  // B
inline constexpr uint16_t VK_BeaconZones = 0x5A;      // Z

// A click of a path tool within this distance (local units of the path) of one of its control
// points goes to that point instead of adding one.
inline constexpr float PathSnapDistance = 0.25f;

// Answered by a tool while it keeps a level of the command stack open between two of its events.
struct IEditionDrawingAction : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5C3C8E0B-6E2F-4A55-9D7B-2A61F0C4B913}");
  virtual bool IsDrawing() = 0;
};

// To be called before every change that does not come from the current tool (a property-pane edit,
// a rename, a selection in the scene tree, a move with the M key): when the current tool keeps a
// transaction open, every tool is finished first, so the drawing becomes its own undo step (or is
// dropped, for a polygon with too few corners) and the change that follows its own. True when tools
// were finished.
bool FinishDrawingBeforeEdit(const rtl::IPtr<IActionStack>& AnActionStack);

// --- creation tools -------------------------------------------------------------------------------

// A rectangular or circular zone drawn by one drag, square to the view.
class TCreateZoneAction : public TCreateObjectAction {
  OV_CLASS(TCreateZoneAction, TCreateObjectAction)
public:
  TCreateZoneAction(bool ARectangular, const rtl::IPtr<IEditionEngine>& AnEditor,
                    const rtl::IPtr<IDesigningObject>& AScene, const rtl::IPtr<ICommandStack>& ACommandStack,
                    const rtl::IPtr<IDesigningObject>& ACamera, const std::string& AParent,
                    const rtl::IPtr<IEditionObjectSelection>& ASelection);
  ~TCreateZoneAction() override;

  // Places the preview at the point, turned as the camera is.
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  // The preview's far corner follows the pointer.
  void UpdateAction(const rtl::TPointF& APoint, bool Dragging) override;
  // Creates the zone (one undo step) when the drag spans more than 0.1 each way, otherwise clears the
  // selection. False: the tool ends after one zone.
  bool EndAction(const rtl::TPointF& APoint) override;
  // No zone: the preview and its frame leave the scene at once.
  void ForceCloseAction() override;

private:
  void DropVisuals();

  rtl::IPtr<IEditionObjectSelection> FSelection;
  rtl::IPtr<ISelection> FShapeHelper;  // the frame around a circular preview
  bool FRectangular;
};

// The family of tools that draw a control-point shape point by point into a new object: the object
// exists from construction on, inside the transactions "Create path <name>" and "Adding points"; each
// click is one step "Adding point"; closing the tool commits the drawing as one undo step, or drops
// it when it has fewer points than the shape needs.
class TCreatePathAction : public TCreateObjectAction, public IEditionDrawingAction {
  OV_CLASS(TCreatePathAction, TCreateObjectAction)
  OV_INTERFACES(TCreateObjectAction, IEditionDrawingAction)
public:
  TCreatePathAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                    const rtl::IPtr<ICommandStack>& ACommandStack, const rtl::IPtr<IDesigningObject>& ACamera,
                    const std::string& AParent, const rtl::IPtr<IEditionObjectSelection>& ASelection);
  // Creates the object (the names and class come from the virtual operations).
  void AfterConstruction() override;
  // A tool let go while drawing closes its drawing: no transaction is left open behind it.
  void BeforeDestruction() override;

  virtual std::string GetShapeClassName() = 0;
  virtual std::string GetPathName();
  virtual void AddedControlPoint(int32_t AnIndex) {}
  // The points a drawing needs to be kept; -1: no minimum.
  virtual int32_t GetMinControlPointRequired() { return -1; }

  // Adds a point (Ctrl on a connected path: picks the closest point to branch from instead).
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  // The rubber band runs from the last point to the pointer.
  void UpdateAction(const rtl::TPointF& APoint, bool Dragging) override;
  // True while drawing.
  bool EndAction(const rtl::TPointF& APoint) override;
  // Commits or drops the drawing; nothing once closed.
  void ForceCloseAction() override;

  bool IsDrawing() override { return FVirtualShape != nullptr; }
  std::string GetObjectName() const { return FObjectName; }

protected:
  rtl::TPointF GlobalControlPoint(int32_t AnIndex);
  int32_t FCurrentControlPointIndex = -1;
  rtl::IPtr<ISegment> FSegment;
  rtl::TPointF FLastPoint;
  std::string FObjectName;
  std::string FPassedParent;
  bool FClosing = false;
};

// A polygonal zone, one click per corner; undo and redo while drawing step through its corners.
class TCreatePathZoneAction : public TCreatePathAction {
  OV_CLASS(TCreatePathZoneAction, TCreatePathAction)
public:
  using TCreatePathAction::TCreatePathAction;
  void AfterConstruction() override;
  std::string GetShapeClassName() override;
  std::string GetPathName() override;
  int32_t GetMinControlPointRequired() override { return 3; }
  // The handler of the drawing's transaction: IsUndo True for an undo, False for a redo.
  void UndoRedoPerformed(bool IsUndo);
};

// A map path drawn point by point, its nodes named "Node 0", "Node 1", ... (the editor draws map paths
// with TAddControlPointToPathAction; this one is kept for callers that draw a path in one go).
class TCreateMapPathAction : public TCreatePathAction {
  OV_CLASS(TCreateMapPathAction, TCreatePathAction)
public:
  using TCreatePathAction::TCreatePathAction;
  std::string GetShapeClassName() override;
  void AddedControlPoint(int32_t AnIndex) override;
};

// Beacons placed one per click; a preview and its guide overlay follow the pointer.
class TCreateBeaconAction : public TCreateObjectAction {
  OV_CLASS(TCreateBeaconAction, TCreateObjectAction)
public:
  TCreateBeaconAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& ACamera,
                      const rtl::IPtr<IDesigningObject>& AScene, const std::string& AParent, const std::string& AMapName,
                      const rtl::IPtr<ICommandStack>& ACommandStack, float ADisplayScale);
  ~TCreateBeaconAction() override;

  // Places a beacon where the preview stands, moved to the point first; True: the tool stays.
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  void UpdateAction(const rtl::TPointF& APoint, bool Dragging) override;
  bool EndAction(const rtl::TPointF&) override { return true; }
  // B toggles the distances to the map's beacons, Z those to the borders of the zones around.
  void UpdateActionFoKey(uint16_t AKey) override;
  // A right click keeps the tool.
  bool TryCloseAction() override { return false; }
  // The preview and its overlay leave the scene.
  void ForceCloseAction() override;

  rtl::IPtr<IParentRelativeLocationVisualization> GetVisualization() { return FVisualization; }

private:
  rtl::IPtr<ISceneNode> ParentMap();

  rtl::IPtr<IParentRelativeLocationVisualization> FVisualization;
  rtl::IPtr<ISceneNode> FParentSceneNode;
};

// --- control-point and node-connection tools --------------------------------------------------------

// Draws into connected control-point shapes: each click adds a point connected to the current one,
// snaps onto a point of the path, starts a path, or merges the path with another one whose node was
// clicked. The whole session is the transaction "Add control points"; each click one step of it.
class TAddControlPointsAction : public TBaseAction, public IEditionDrawingAction {
  OV_CLASS(TAddControlPointsAction, TBaseAction)
  OV_INTERFACES(TBaseAction, IEditionDrawingAction)
public:
  TAddControlPointsAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                          const rtl::IPtr<ICommandStack>& ACommandStack,
                          const rtl::IPtr<IEditionObjectSelection>& ASelection, const rtl::IPtr<IControlPointsShape>& APath,
                          int32_t AStartIndex, const std::string& AParent);
  ~TAddControlPointsAction() override;
  void BeforeDestruction() override;

  virtual void AddedControlPoint(int32_t AnIndex) {}
  virtual std::string GetShapeClassName() = 0;
  virtual std::string GetPathName() = 0;

  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  void UpdateAction(const rtl::TPointF& APoint, bool Dragging) override;
  bool EndAction(const rtl::TPointF&) override { return true; }
  // Commits the session (drops it when no click recorded anything); nothing once closed.
  void ForceCloseAction() override;
  bool IsDrawing() override { return !FClosed; }

  // The handler of the session's transaction: IsUndo True for an undo, False for a redo.
  void UndoRedoPerformed(bool IsUndo);

  // The index list: a stack whose top moves with undo and redo.
  void AddControlPointIndex(int32_t AnIndex);
  void ClearControlPointIndices();
  int32_t GetLastControlPointIndex() const;
  // The path being edited; nil while there is none.
  rtl::IPtr<IControlPointsShape> GetEditingShape();
  std::string GetEditingName() const { return FName; }

protected:
  // One click's change was recorded as a step of the session, and AnIndex became the current point.
  void RecordedStep(int32_t AnIndex);
  rtl::TPointF GlobalControlPoint(const rtl::IPtr<IControlPointsShape>& AShape, int32_t AnIndex);
  // Merges the path named AnOther into the edited one; the merged path bears the edited path's name.
  rtl::IPtr<IControlPointsShape> MergePaths(const std::string& AnOther, const std::string& AHitNode);

  std::string FName;
  rtl::IPtr<IEditionObjectSelection> FSelection;
  std::vector<int32_t> FControlPointIndices;
  int32_t FControlPointIndicesCount = 0;
  rtl::TPointF FLastMousePosition;
  rtl::IPtr<ISegment> FSegment;
  std::string FParent;
  // Steps of the session in force (its transaction's count): none at closing means nothing to keep.
  int32_t FSteps = 0;
  bool FClosed = false;
};

// The editor's path tool: map paths, their nodes named "Node 0", "Node 1", ...
class TAddControlPointToPathAction : public TAddControlPointsAction {
  OV_CLASS(TAddControlPointToPathAction, TAddControlPointsAction)
public:
  using TAddControlPointsAction::TAddControlPointsAction;
  std::string GetShapeClassName() override;
  std::string GetPathName() override;
  void AddedControlPoint(int32_t AnIndex) override;
};

// Links the named nodes of one path in a ring, in the order given (two nodes: once), or removes those
// links; one undo step, made at construction. Nodes the engine does not know, that are no path nodes
// or that belong to another path than the first are skipped.
class TConnectPathControlPointsControlPointsAction : public TBaseAction {
  OV_CLASS(TConnectPathControlPointsControlPointsAction, TBaseAction)
public:
  TConnectPathControlPointsControlPointsAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                               const rtl::IPtr<IDesigningObject>& AScene,
                                               const rtl::IPtr<ICommandStack>& ACommandStack,
                                               const std::vector<std::string>& ANodeNames, bool AConnect);
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override { return false; }
  void UpdateAction(const rtl::TPointF&, bool) override {}
  bool EndAction(const rtl::TPointF&) override { return false; }
  // Whether construction recorded a change.
  bool Changed() const { return FChanged; }

private:
  bool FChanged = false;
};

class TConnectNodesAction {
public:
  TConnectNodesAction() = delete;
  // Finishes the tools, then connects (or disconnects) the selected nodes of each path among
  // themselves: one undo step "Connecting nodes", none when nothing changed. True when it changed
  // something.
  static bool ConnectNodes(const rtl::IPtr<IDesignEngine>& ADesigner, const rtl::IPtr<IDesigningObject>& AScene,
                           const rtl::IPtr<IEditionObjectSelection>& ASelection, bool AConnect,
                           const rtl::IPtr<IActionStack>& AnActionStack, const rtl::IPtr<ICommandStack>& ACommandStack);
  // Links the selected map path nodes (of any maps) in a ring through the project's connecting-nodes
  // object, or removes those links; not recorded as commands. True when the links changed.
  static bool ConnectNodesFromDiffernetPaths(const rtl::IPtr<IEditionObject>& AScene,
                                             const rtl::IPtr<IEditionObjectSelection>& ASelection, bool AConnect);
};

// --- distance tools -----------------------------------------------------------------------------------

// The two distance tools' common part: the rubber band from the first click to the pointer, and the
// scale. Distances are typed and shown in the map's unit; the scale is units per scene unit and must be
// a positive number. A typed distance must be a number greater than zero; anything else raises
// EConvertError and changes nothing.
class TDistanceAction : public TBaseAction {
  OV_CLASS(TDistanceAction, TBaseAction)
public:
  TDistanceAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                  const rtl::IPtr<ICommandStack>& ACommandStack, float AScale);
  ~TDistanceAction() override;

  // The line's far end follows the pointer once it is anchored.
  void UpdateAction(const rtl::TPointF& APoint, bool Dragging) override;
  bool EndAction(const rtl::TPointF&) override { return true; }
  // Nothing is recorded; the line leaves the scene.
  void ForceCloseAction() override;

  rtl::IPtr<IEditionPolylineVisualization> GetLine() { return FLine; }

protected:
  rtl::IPtr<IEditionPolylineVisualization> FLine;
  float FScale;
};

class TSetBeaconsDistanceActionAction : public TDistanceAction {
  OV_CLASS(TSetBeaconsDistanceActionAction, TDistanceAction)
public:
  TSetBeaconsDistanceActionAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                                  const rtl::IPtr<ICommandStack>& ACommandStack, float AScale)
      : TDistanceAction(AnEditor, AScene, ACommandStack, AScale) {}

  // The first beacon clicked anchors the line; the second (another beacon, not at the first one's
  // centre) asks the distance and moves it along the line. False once asked.
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;
  void ForceCloseAction() override;

private:
  void Reset();

  rtl::IPtr<IBeacon> FFirstBeacon, FSecondBeacon;
};

// Two clicks on the map and the distance between them scale the map's rectangle ("Scale Map").
class TSetDistanceInMapAction : public TDistanceAction {
  OV_CLASS(TSetDistanceInMapAction, TDistanceAction)
public:
  TSetDistanceInMapAction(const rtl::IPtr<IDesigningObject>& ACamera, const rtl::IPtr<IDesigningObject>& AnObjectToFocus,
                          const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                          const rtl::IPtr<ICommandStack>& ACommandStack, float AScale, const rtl::IPtr<IShape>& AMapNode);

  // The first click anchors the line; a second one elsewhere asks the distance. False once a distance
  // was applied; a cancelled input keeps the anchor.
  bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) override;

private:
  rtl::IPtr<IShape> FMapNode;
  rtl::IPtr<IDesigningObject> FCamera;
  rtl::IPtr<IDesigningObject> FObjectToFocus;
};

}  // namespace wardling::editor
