#pragma once
// The map editor form: one beacon-zone project edited as one scene, each map on a tab of its own with
// its own canvas, camera, command stack and selection. The form drives the mouse tools, keeps the
// scene tree and the property pane in step with the scene, and loads and saves the project as bundle
// text.
//
// The form's code is split by concern: layout, actions, keys, tabs, deleting and closing in
// BeaconWardlingEditor.cpp; canvas input, painting and the engine's object events in
// BeaconWardlingEditor.Canvas.cpp; the tree and the pane in BeaconWardlingEditor.Tree.cpp; project
// load and save in BeaconWardlingEditor.Project.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.CustomControls.Canvas.h"
#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Guid.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace wardling::editor {

class TFrLinkPathEditor;
class TPropertyList;
class TPropertyControl;
class TFilePathPropertyControl;

// What the form keeps per map.
struct TMapObjects {
  rtl::IPtr<ICommandStack> FStack;
  rtl::IPtr<IDesigningObject> FCamera;
  // Owned by the map's tab sheet.
  TCanvasControl* FControl = nullptr;
  rtl::IPtr<IDesigningObject> FMap;
  rtl::IPtr<IEditionObjectSelection> FSelection;
};

// The messages the form shows (fixed English texts).
inline constexpr const char* SPendingChanges = "There are pending changes, do you want to save them?";
inline constexpr const char* SDeleteLinkedNode =
    "You are going to delete a node that is linked to other map, do you want to proceed?";
inline constexpr const char* SDeleteMap = "You are going to delete a map, do you want to proceed?";
inline constexpr const char* SProjectWillBeLost = "The current project will be lost, continue?";
inline constexpr const char* SNoSceneInFile = "No scene in the file";
inline constexpr const char* SSceneNotLoaded = "The scene wasn't loaded to the editor";
inline constexpr const char* SMapNotFound = "Map not found: %s";
inline constexpr const char* SCannotFindMapNode = "Cannot find map node";
inline constexpr const char* SRootTreeNodeText = "Object Tree Hierarchy";
inline constexpr const char* SEmptyName = "You must introduce a non void string for name.";
// The close question could not write the project: what to do.
inline constexpr const char* SCloseAfterSaveError = "Close the editor without saving?";

// The bundle entry that holds the scene's object XML.
inline constexpr const char* ProjectKey = "project";
// Margin factor of a camera focused on a map or the scene.
inline constexpr float FocusMargin = 1.01f;

class TFrBeaconWardlingMap : public vcl::TForm {
  OV_CLASS(TFrBeaconWardlingMap, vcl::TForm)
public:
  explicit TFrBeaconWardlingMap(rtl::TComponent* AOwner = nullptr);
  ~TFrBeaconWardlingMap() override;

  // --- lookups by map name (nil, or a zero value, for a name no tab has) ---
  rtl::IPtr<ICommandStack> GetCommandHistoryByName(const std::string& AName);
  rtl::IPtr<ICommandStack> GetCommandHistoryByCurrentTab();
  rtl::IPtr<IEditionObjectSelection> GetSelectionByName(const std::string& AName);
  rtl::IPtr<IEditionObjectSelection> GetSelectionByCurrentTab();
  rtl::IPtr<IDesigningObject> GetMapByName(const std::string& AName);
  rtl::IPtr<IDesigningObject> GetMapByCurrentTab();
  TCanvasControl* GetRenderControlByName(const std::string& AName);
  TCanvasControl* GetRenderControlByCurrentTab();
  rtl::IPtr<IDesigningObject> GetCameraByName(const std::string& AName);
  rtl::IPtr<IDesigningObject> GetCameraByCurrentTab();
  float GetScaleByName(const std::string& AName);
  float GetScaleByCurrentTab();
  // The map's node as a shape; raises "Map not found: <name>" for an object of the name that is none.
  rtl::IPtr<IShape> GetSceneMapByName(const std::string& AName);
  rtl::IPtr<IShape> GetCurrentMapNode();
  vcl::TTabSheet* GetPageByName(const std::string& AName);
  bool IsEnabledSomeMap();
  // The current map's zones, beacons or paths layer (the first true flag wins), else the map's name.
  std::string GetParentNameForNewObject(bool IsZone, bool IsBeacon, bool IsPath);

  // --- tabs ---
  void AddTab(const rtl::IPtr<IDesigningObject>& AMap);
  void SetEnableNodesInMap(const std::string& AMapName, bool Enable);
  void ResetCameraLocation(TCanvasControl* AControl, const rtl::IPtr<IDesigningObject>& ACamera);

  // --- editing ---
  void DeleteSelectedObjects();
  void ChangeSelectionProperty(const std::string& ACommandTag, const std::string& APropertyName,
                               const rtl::TValue& AValue);
  rtl::IPtr<IDesigningObject> IsMouseUnderPathSelection(int X, int Y);

  // --- tree and pane ---
  void FillTreeView();
  vcl::TTreeNode* AddNodeToTreeView(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AParentId);
  vcl::TTreeNode* GetTreeViewNodeById(const rtl::TGUID& AGUID);
  void AlignTreeViewToCurrentSelection();
  bool RemoveTreeViewPath(const std::vector<std::string>&) { return true; }
  void FillDynamicProperties();
  void UpdateNodeFromConnections(const rtl::IPtr<INode>& ANode, bool Remove, const std::string& ANewName,
                                 const std::string& AnOldName);

  // --- project ---
  // AnXML is bundle text, or with IsFile the path of a bundle file. Failures are shown and leave an
  // empty project.
  void LoadProjectFromXML(const std::string& AnXML, bool UseAsReferenceXML, bool IsFile);
  // Finishes the open tools and answers the bundle text of the project.
  std::string SaveProjectToBundle();
  void ReleaseCurrentProject();
  // Why a bundle text cannot be loaded as a project ("" when it can): it is read into a bundle of its
  // own and its "project" entry into a scene that is thrown away, so nothing of an editor changes.
  static std::string ProjectTextProblem(const std::string& AText);
  // The text counted as unchanged by the close question.
  const std::string& GetLastXml() const { return FLastXml; }

  // Whether a (deferred) pane rebuild is pending.
  bool HasPendingPropertiesRebuild() const;
  // A pending rebuild never reaches the form (it is going).
  void CancelDeferredRebuild();

  // --- state read by tests and the component editor ---
  rtl::IPtr<IDesigningObject> GetScene() const { return FScene; }
  rtl::IPtr<IDesignEngine> GetDesigner() const { return FDesigner; }
  rtl::IPtr<IActionStack> GetActionStack() const { return FActionStack; }
  rtl::IPtr<IBundle> GetBundle() const { return FBundle; }
  rtl::IPtr<IDesigningObject> GetCurrentCamera() const { return FCurrentCamera; }
  TPropertyList* GetPropertyList() const { return FPropertyList; }

  // --- components ---
  vcl::TToolBar* ToolBar2;
  vcl::TToolButton* NewMapToolButton;
  vcl::TToolButton* ToolButton2;
  vcl::TToolButton* OpenPathConnectionsToolButton;
  vcl::TToolButton* SelectionButton;
  vcl::TToolButton* CreateRegionButton;
  vcl::TToolButton* CreateCircularZoneButton;
  vcl::TToolButton* CreatePathZoneButton;
  vcl::TToolButton* CreatePathButton;
  vcl::TToolButton* CreateBeaconButton;
  vcl::TToolButton* SetDistanceButton;
  vcl::TToolButton* SetDistanceInMapButton;
  vcl::TToolButton* ZoomSelectionButton;
  vcl::TToolButton* ShowObjectTreeButton;
  vcl::TToolButton* ToolButton18;
  vcl::TToolButton* ToolButton15;
  vcl::TToolButton* ToolButton16;
  vcl::TLabel* FocusObjectLabel;
  vcl::TComboBox* ZoomObjectComboBox;
  vcl::TTreeView* SceneTreeView;
  vcl::TSplitter* Splitter1;
  vcl::TPageControl* PgMaps;
  vcl::TSplitter* Splitter2;
  vcl::TPanel* PnProperties;
  vcl::TPageControl* PropertiesPageControl;
  vcl::TTabSheet* ObjectPropertiesSheet;
  vcl::TLabel* NameLabel;
  vcl::TEdit* SelectedObjectName;
  vcl::TLabel* FilterLabel;
  vcl::TButtonedEdit* FilterPropertyEdit;
  vcl::TScrollBox* PropertiesScrollBox;
  vcl::TPanel* PnToolInfo;
  vcl::TLabel* LbCurrentTool;
  vcl::TScrollBox* ToolHelpScrollBox;
  vcl::TLabel* LbToolHelp;
  vcl::TPanel* Panel1;
  vcl::TLabel* CoordinatesLabel;
  vcl::TLabel* MouseOverMouseNameLabel;
  vcl::TMainMenu* MainMenu1;
  vcl::TMenuItem* SaveProjectTree1;
  vcl::TActionList* ActionList1;
  vcl::TAction* UndoAction;
  vcl::TAction* RedoAction;
  vcl::TAction* FinishCurrentShapeAction;
  vcl::TAction* SaveProjectAction;
  vcl::TAction* LoadProjectAction;
  vcl::TAction* NewProjectAction;
  vcl::TAction* SelectObjectAction;
  vcl::TAction* CreateRegionAction;
  vcl::TAction* CreateWallAction;
  vcl::TAction* CreatePathAction;
  vcl::TAction* CreateBeaconAction;
  vcl::TAction* AddAsChildAction;
  vcl::TAction* MoveCameraAction;
  vcl::TAction* MoveObjectAction;
  vcl::TAction* RotateObject;
  vcl::TAction* RotatePivotAction;
  vcl::TAction* ScaleObjectAction;
  vcl::TAction* ExitAction;
  vcl::TAction* ShowObjectTreeAction;
  vcl::TAction* ShowPropPaneAction;
  vcl::TAction* InvertSelectionAction;
  vcl::TAction* SetBeaconsDistanceAction;
  vcl::TAction* ZoomToSelectionAction;
  vcl::TAction* CreateMapAction;
  vcl::TAction* SetMapDistanceAction;
  vcl::TAction* OpenPathConnectionsAction;
  vcl::TAction* CreateCircularZoneAction;
  vcl::TAction* CreatePathZoneAction;
  vcl::TAction* DeleteMapAction;
  vcl::TFileOpenDialog* FileOpenDialog1;
  vcl::TSaveDialog* SaveDialog1;

  // --- form and control events ---
  void FormCreate(rtl::TObject* Sender);
  void FormDestroy(rtl::TObject* Sender);
  void FormCloseQuery(rtl::TObject* Sender, bool& CanClose);
  void FormKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void FormMouseWheel(rtl::TObject* Sender, vcl::TShiftState Shift, int WheelDelta, rtl::TPoint MousePos,
                      bool& Handled);
  void PgMapsChanging(rtl::TObject* Sender, bool& AllowChange);
  void PgMapsChange(rtl::TObject* Sender);
  void ZoomObjectComboBoxDropDown(rtl::TObject* Sender);
  void ZoomObjectComboBoxSelect(rtl::TObject* Sender);
  void ActionList1Execute(vcl::TBasicAction* Action, bool& Handled);

  // --- actions ---
  void UndoActionExecute(rtl::TObject* Sender);
  void RedoActionExecute(rtl::TObject* Sender);
  void FinishCurrentShapeActionExecute(rtl::TObject* Sender);
  void SaveProjectActionExecute(rtl::TObject* Sender);
  void LoadProjectActionExecute(rtl::TObject* Sender);
  void NewProjectActionExecute(rtl::TObject* Sender);
  void CreateBeaconActionExecute(rtl::TObject* Sender);
  void MoveCameraActionExecute(rtl::TObject* Sender);
  void ShowObjectTreeActionExecute(rtl::TObject* Sender);
  void ShowPropPaneActionExecute(rtl::TObject* Sender);
  void ZoomToSelectionActionExecute(rtl::TObject* Sender);
  void CreateMapActionExecute(rtl::TObject* Sender);
  void DeleteMapActionExecute(rtl::TObject* Sender);
  void OpenPathConnectionsActionExecute(rtl::TObject* Sender);
  void SaveProjectTree1Click(rtl::TObject* Sender);
  void CreateImageButtonClick(rtl::TObject* Sender);
  // Refreshes the current-tool caption and the help text.
  void GetSelectedToolHelp();

  // --- canvas events ---
  void MouseDownTheCanvas(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void MouseOverTheCanvas(rtl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
  void MouseUpTheCanvas(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void MouseClickTheCanvas(rtl::TObject* AControl, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void PaintCanvas(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas);
  void ResizedCanvasControl(rtl::TObject* Sender);

  // --- tree, name box and filter events ---
  void SceneTreeViewChange(rtl::TObject* Sender, vcl::TTreeNode* Node);
  void SceneTreeViewKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void SceneTreeViewDragOver(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y, vcl::TDragState State,
                             bool& Accept);
  void SceneTreeViewDragDrop(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y);
  void SceneTreeViewCreateNodeClass(rtl::TObject* Sender, vcl::TTreeNodeClass& NodeClass);
  void SelectedObjectNameExit(rtl::TObject* Sender);
  void SelectedObjectNameKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void FilterPropertyEditChange(rtl::TObject* Sender);
  void ChangedControlProperty(TPropertyControl* Sender);

  // --- scene and engine events ---
  void SceneObjectCreated(const rtl::IPtr<INode>& ANode);
  void EditObjectCreated(const rtl::IPtr<IEditionObject>& AnObject);
  void UnhookEditObject(const rtl::IPtr<IEditionObject>& AnObject);
  void EditObjectRemovedFromEditor(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<IEditionEngine>& AnEditor);
  void EditObjectPropertyChanged(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AName,
                                 const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue);
  void SceneObjectSelectionWillChange(const rtl::IPtr<IEditionObject>& AnObject);
  void SceneObjectSelectionChanged(const rtl::IPtr<IEditionObject>& AnObject);
  void SceneObjectChangedParent(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                                const rtl::IPtr<INode>& ANewParent);
  void SceneMouseMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged);
  void SceneMouseEnter(const rtl::IPtr<ISceneNode>& ANode);
  void SceneMouseExit(const rtl::IPtr<ISceneNode>& ANode);
  void EditObjectShapeBeginRectUpdate(const rtl::IPtr<IDesigningObject>& AnObject);
  void EditObjectShapeEndRectUpdate(const rtl::IPtr<IDesigningObject>& AnObject, bool Changed);
  void EditObjectShapeBeginControlPointUpdate(const rtl::IPtr<IDesigningObject>& AnObject,
                                              const std::vector<int32_t>& ASelection);
  void EditObjectShapeEndControlPointUpdate(const rtl::IPtr<IDesigningObject>& AnObject,
                                            const std::vector<int32_t>& ASelection, bool Changed);

private:
  struct TDeferredRebuild;

  void CreateComponents();
  void CreateActions();
  void CreateMenu();
  void CreateToolBar();
  vcl::TAction* MakeAction(const char* AName, const std::string& ACaption, const std::string& AHint,
                           vcl::TShortCut AShortCut, rtl::TNotifyEvent AnExecute, bool AGroup);
  TMapObjects* RecordByName(const std::string& AName);
  TMapObjects* RecordByCurrentTab();
  std::string CurrentTabCaption();
  rtl::IPtr<INode> SceneNode();
  rtl::IPtr<INode> MapNodeByName(const std::string& AName);
  // The scene's connecting-nodes objects.
  std::vector<rtl::IPtr<IConnectingNodes>> ConnectingNodes();
  // The scene's connecting-nodes object is made when none exists.
  void EnsureConnectingNodes();
  // The map's three layers are made where missing.
  static void EnsureMapLayers(const rtl::IPtr<INode>& AMap);
  // Whether the active control is the active map's canvas.
  bool CanvasIsActive();
  void CopyInputState(vcl::TShiftState Shift);
  // A press, move-mode tool.
  rtl::IPtr<IEditionAction> MakeMoveTool(TMapObjects& ARecord);
  void StartDeferredPropertiesRebuild();
  void ClearPropertyPane();
  bool AllowPaneProperty(int32_t AnIndex, const std::string& AName);
  void PaneSingleValue(const std::string& APropertyName, const std::string& AComponentName, float& AScale,
                       float& AValue, float& AMin, float& AMax);
  rtl::TValue PaneControlValue(TPropertyControl* AControl, bool& AKnown);
  void WriteFilePathProperty(TFilePathPropertyControl* AControl, const rtl::IPtr<ICommandStack>& AStack,
                             std::vector<rtl::IPtr<IEditionObject>> Objects);
  void AddDesignChildren(vcl::TTreeNode* AParent, const rtl::IPtr<IEditionObject>& AnObject);
  void AddNodeChildren(vcl::TTreeNode* AParent, const rtl::IPtr<INode>& ANode);
  void SelectTreeNode(vcl::TTreeNode* ANode);
  void SelectTreeRoot();

  std::map<std::string, TMapObjects> FMapsHistory;
  TFrLinkPathEditor* FConnectingEditor = nullptr;
  bool FSelectOnTreeSelect = true;
  bool FDisableTreeSelection = false;
  bool FDisablePageSelectionSelection = false;
  rtl::TGUID FRootTreeViewNodeId;
  rtl::IPtr<ICanvas> FCanvas;
  rtl::IPtr<ILayer> FLayer;
  std::string FCurrentBitmap;
  bool FUpdatingSelectionProperty = false;
  bool FLoadingProject = false;
  bool FDestroying = false;
  rtl::IPtr<IBundle> FBundle;
  rtl::IPtr<IDesigningObject> FScene;
  rtl::IPtr<IDesigningObject> FCurrentCamera;
  rtl::IPtr<IDesignEngine> FDesigner;
  rtl::IPtr<IEditionInputState> FInputState;
  rtl::IPtr<IActionStack> FActionStack;
  TPropertyList* FPropertyList = nullptr;
  std::string FLastXml;
  // Shared with the deferred pane rebuild's thread, which may outlive the form.
  std::shared_ptr<TDeferredRebuild> FDeferred;
};

}  // namespace wardling::editor
