// The map editor form: layout, actions and their keys, tool help, keyboard, undo and redo, deleting,
// map tabs, the lookups by map name and the close question.
#include "beacon/designer/BeaconWardlingEditor.h"

#include "beacon/designer/BeaconWardlingEditor.Internal.h"

#include <algorithm>
#include <utility>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"
#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Scene.VCL.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Animations.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {

// Builds the map editor window in code and routes its actions, keys and tab changes to the scene,
// the selections and the undo stacks. All open maps live in one shared scene and one design
// engine, while each tab has a record with its own camera, canvas control, selection and command
// stack. A record is keyed by the map's name, which is also the tab caption, so every "current
// tab" lookup goes from caption to record. The constructor makes the controls, FormCreate then
// builds the engine and the scene, and FormDestroy takes both apart in a fixed order. Changing
// tabs hides the map being left and shows the one being entered, since both are in the same scene.
constexpr const char* SceneClassName = "System.Beacon.Wardling.Scene.Classes.TScene";
constexpr const char* CameraClassName = "System.Beacon.Wardling.Scene.Classes.TCamera";
// Virtual key codes, in the form in which OnKeyDown delivers them to FormKeyDown.
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_DELETE = 46;

}  // namespace

OV_DEFINE_CLASS(TFrBeaconWardlingMap, "BeaconWardlingEditor") {}

TFrBeaconWardlingMap::TFrBeaconWardlingMap(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("FrBeaconWardlingMap");
  SetCaption("Beacon Wardling Map Editor");
  SetClientWidth(816);
  SetClientHeight(580);
  GetFont()->SetName("Tahoma");
  // A negative height gives the character height in pixels without the internal leading. At 96
  // dpi, 11 * 72 / 96 is about 8, so this is an 8 point font.
  GetFont()->SetHeight(-11);
  // With key preview the form's OnKeyDown runs before the focused control gets the key.
  // FormKeyDown relies on this and therefore has to check by itself where the focus is.
  SetKeyPreview(true);
  SetPosition(vcl::TPosition::poMainFormCenter);
  SetBorderIcons({vcl::TBorderIcon::biSystemMenu, vcl::TBorderIcon::biMaximize});
  // The controls have to exist before FormCreate runs, because it hands the scroll box and the
  // filter box to the property list and fills the tool help labels and the tree.
  CreateComponents();
  OnCreate = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FormCreate);
  OnDestroy = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FormDestroy);
  OnCloseQuery = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FormCloseQuery);
  OnKeyDown = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FormKeyDown);
  OnMouseWheel = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FormMouseWheel);
}

TFrBeaconWardlingMap::~TFrBeaconWardlingMap() = default;

// --- layout -------------------------------------------------------------------------------------------

vcl::TAction* TFrBeaconWardlingMap::MakeAction(const char* AName, const std::string& ACaption,
                                               const std::string& AHint, vcl::TShortCut AShortCut,
                                               rtl::TNotifyEvent AnExecute, bool AGroup) {
  // The form owns the action, so the pointer lives as long as the form does and nobody frees it
  // separately.
  auto* A = rtl::Create<vcl::TAction>(this);
  A->SetName(AName);
  A->SetCaption(ACaption);
  A->SetHint(AHint);
  A->SetShortCut(AShortCut);
  // Tools share group 1, so checking one unchecks the others and a single tool is current at a
  // time. An action outside the group keeps group index 0 and does not affect the tools.
  if (AGroup) {
    A->SetAutoCheck(true);
    A->SetGroupIndex(1);
  }
  A->OnExecute = AnExecute;
  // Belonging to the list is what makes the list's own OnExecute fire for this action as well.
  A->SetActionList(ActionList1);
  return A;
}

// Has to run before CreateMenu and CreateToolBar, which copy the action pointers made here into
// their items and buttons.
void TFrBeaconWardlingMap::CreateActions() {
  using vcl::TShiftStateItem;
  ActionList1 = rtl::Create<vcl::TActionList>(this);
  ActionList1->SetName("ActionList1");
  // This handler sees each listed action before the action's own handler does. It refreshes the
  // tool help and leaves its "handled" argument alone, so the action's own handler still runs.
  ActionList1->OnExecute = rtl::MakeMethod(this, &TFrBeaconWardlingMap::ActionList1Execute);
  // For the letters A to Z the virtual key code equals the upper-case character code, for example
  // 'Z' is 90, so a plain cast is enough. A lower-case letter here would give a different key.
  const auto Ctrl = [](char K) { return vcl::ShortCut(static_cast<uint16_t>(K), {TShiftStateItem::ssCtrl}); };
  const auto CtrlAlt = [](char K) {
    return vcl::ShortCut(static_cast<uint16_t>(K), {TShiftStateItem::ssCtrl, TShiftStateItem::ssAlt});
  };
  // Binds a member function to this form. The events made this way hold a bare pointer to the
  // form, which is why FormDestroy has to detach those that could fire late.
  const auto M = [this](void (TFrBeaconWardlingMap::*F)(rtl::TObject*)) { return rtl::MakeMethod(this, F); };
  // For the tools bound to this handler, execution only ends the drawing in progress. Which tool
  // is current is not stored separately; it is read from the checked state of the grouped actions.
  const rtl::TNotifyEvent Finish = M(&TFrBeaconWardlingMap::FinishCurrentShapeActionExecute);
  // An empty event, for actions that get no handler of their own.
  const rtl::TNotifyEvent None;
  UndoAction = MakeAction("UndoAction", "&Undo", "Undo", Ctrl('Z'), M(&TFrBeaconWardlingMap::UndoActionExecute), false);
  RedoAction = MakeAction("RedoAction", "&Redo", "Redo", Ctrl('Y'), M(&TFrBeaconWardlingMap::RedoActionExecute), false);
  FinishCurrentShapeAction = MakeAction("FinishCurrentShapeAction", "", "", 0, Finish, false);
  SaveProjectAction = MakeAction("SaveProjectAction", "&Save Project", "Save Project", Ctrl('S'),
                                 M(&TFrBeaconWardlingMap::SaveProjectActionExecute), false);
  LoadProjectAction = MakeAction("LoadProjectAction", "&Load Project", "Load Project", Ctrl('O'),
                                 M(&TFrBeaconWardlingMap::LoadProjectActionExecute), false);
  NewProjectAction = MakeAction("NewProjectAction", "&New Project", "New Project", Ctrl('N'),
                                M(&TFrBeaconWardlingMap::NewProjectActionExecute), false);
  SelectObjectAction = MakeAction("SelectObjectAction", "&Select Object", "Select Object", 0, Finish, true);
  CreateRegionAction = MakeAction("CreateRegionAction", "Create &Rectangular Zone", "Create Rectangular Zone",
                                  CtrlAlt('R'), Finish, true);
  CreateWallAction = MakeAction("CreateWallAction", "CreateWallAction", "Create wall", 0, Finish, true);
  CreatePathAction = MakeAction("CreatePathAction", "Create &Path", "Create Path", CtrlAlt('P'), Finish, true);
  CreateBeaconAction = MakeAction("CreateBeaconAction", "Create &Beacon", "Create Beacon", CtrlAlt('B'),
                                  M(&TFrBeaconWardlingMap::CreateBeaconActionExecute), true);
  AddAsChildAction = MakeAction("AddAsChildAction", "AddAsChildAction",
                                "Select this option to add a new object as a child of the selected object", 0, None,
                                false);
  // Set by hand because the action is not a grouped tool. With group index 0 a second click
  // switches it off again, which a grouped action does not allow.
  AddAsChildAction->SetAutoCheck(true);
  AddAsChildAction->SetChecked(true);
  // This handler only gives the current canvas the keyboard focus, so that the keys that follow
  // count as canvas keys in FormKeyDown.
  const rtl::TNotifyEvent Camera = M(&TFrBeaconWardlingMap::MoveCameraActionExecute);
  MoveCameraAction = MakeAction("MoveCameraAction", "MoveCameraAction", "Move camera", 0, Camera, true);
  MoveObjectAction = MakeAction("MoveObjectAction", "MoveObjectAction", "Move object", 0, Camera, true);
  RotateObject = MakeAction("RotateObject", "RotateObject", "Rotate object", 0, None, true);
  RotatePivotAction = MakeAction("RotatePivotAction", "RotatePivotAction", "Rotate object with pivot", 0, Camera, true);
  ScaleObjectAction = MakeAction("ScaleObjectAction", "ScaleObjectAction", "Scale Object", 0, Camera, true);
  ExitAction = MakeAction("ExitAction", "Exit", "Exit", 0, None, false);
  ShowObjectTreeAction = MakeAction("ShowObjectTreeAction", "Show &Object Tree", "Show Object Tree", Ctrl('T'),
                                    M(&TFrBeaconWardlingMap::ShowObjectTreeActionExecute), false);
  // The two pane switches toggle independently of the tools. AutoCheck flips the checked state
  // before the handler runs, so the handler just copies that state to the pane's visibility.
  ShowObjectTreeAction->SetAutoCheck(true);
  ShowPropPaneAction = MakeAction("ShowPropPaneAction", "Show Object &Properties", "Show Object Properties",
                                  Ctrl('P'), M(&TFrBeaconWardlingMap::ShowPropPaneActionExecute), false);
  ShowPropPaneAction->SetAutoCheck(true);
  // The starting states must match the layout: the property pane is created visible and so starts
  // checked, while the object tree is created hidden and its action starts unchecked.
  ShowPropPaneAction->SetChecked(true);
  InvertSelectionAction = MakeAction("InvertSelectionAction", "Invert Selection", "Invert Selection", Ctrl('I'),
                                     None, false);
  SetBeaconsDistanceAction = MakeAction("SetBeaconsDistanceAction", "Set Distance Between Beacons",
                                        "Set Distance Between Beacons", CtrlAlt('N'), Finish, true);
  ZoomToSelectionAction = MakeAction("ZoomToSelectionAction", "Zoom to Selection", "Zoom to Selection",
                                     CtrlAlt('Z'), M(&TFrBeaconWardlingMap::ZoomToSelectionActionExecute), false);
  CreateMapAction = MakeAction("CreateMapAction", "&Create New Map", "Create New Map", CtrlAlt('M'),
                               M(&TFrBeaconWardlingMap::CreateMapActionExecute), false);
  SetMapDistanceAction = MakeAction("SetMapDistanceAction", "Scale Map", "Scale Map", CtrlAlt('D'), Finish, true);
  OpenPathConnectionsAction = MakeAction("OpenPathConnectionsAction", "Connect Maps", "Connect Maps", CtrlAlt('J'),
                                         M(&TFrBeaconWardlingMap::OpenPathConnectionsActionExecute), false);
  CreateCircularZoneAction = MakeAction("CreateCircularZoneAction", "Create &Circular Zone", "Create Circular Zone",
                                        CtrlAlt('C'), Finish, true);
  CreatePathZoneAction = MakeAction("CreatePathZoneAction", "Create Polygonal &Zone", "Create Polygonal Zone",
                                    CtrlAlt('L'), Finish, true);
  DeleteMapAction = MakeAction("DeleteMapAction", "&Delete Map", "Delete Map", CtrlAlt('S'),
                               M(&TFrBeaconWardlingMap::DeleteMapActionExecute), false);
}

void TFrBeaconWardlingMap::CreateToolBar() {
  ToolBar2 = rtl::Create<vcl::TToolBar>(this);
  ToolBar2->SetName("ToolBar2");
  ToolBar2->SetParent(this);
  ToolBar2->SetAlign(vcl::TAlign::alTop);
  ToolBar2->SetHeight(29);
  ToolBar2->SetShowHint(true);
  // Makes one button. An action supplies the button's caption, hint, state and click; a null
  // action makes a separator instead.
  const auto Button = [this](const char* AName, vcl::TAction* AnAction) {
    auto* B = rtl::Create<vcl::TToolButton>(this);
    B->SetName(AName);
    B->SetParent(ToolBar2);
    if (AnAction) {
      B->SetAction(AnAction);
      // A check-style button can stay pressed and so shows the action's checked state. Create
      // Region has group index 1 and gets it, Show Object Properties has group 0 but AutoCheck and
      // gets it too, and Undo has neither and stays a plain push button. AutoCheck must therefore
      // be set before the toolbar is built.
      if (AnAction->GetGroupIndex() != 0 || AnAction->GetAutoCheck()) B->SetStyle(vcl::TToolButtonStyle::tbsCheck);
    } else {
      B->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
    }
    return B;
  };
  NewMapToolButton = Button("NewMapToolButton", CreateMapAction);
  ToolButton2 = Button("ToolButton2", DeleteMapAction);
  OpenPathConnectionsToolButton = Button("OpenPathConnectionsToolButton", OpenPathConnectionsAction);
  // The result is dropped because nothing refers to a separator later; the form owns it.
  Button("ToolSeparator1", nullptr);
  SelectionButton = Button("SelectionButton", SelectObjectAction);
  CreateRegionButton = Button("CreateRegionButton", CreateRegionAction);
  CreateCircularZoneButton = Button("CreateCircularZoneButton", CreateCircularZoneAction);
  CreatePathZoneButton = Button("CreatePathZoneButton", CreatePathZoneAction);
  CreatePathButton = Button("CreatePathButton", CreatePathAction);
  CreateBeaconButton = Button("CreateBeaconButton", CreateBeaconAction);
  Button("ToolSeparator2", nullptr);
  SetDistanceButton = Button("SetDistanceButton", SetBeaconsDistanceAction);
  SetDistanceInMapButton = Button("SetDistanceInMapButton", SetMapDistanceAction);
  ZoomSelectionButton = Button("ZoomSelectionButton", ZoomToSelectionAction);
  Button("ToolSeparator3", nullptr);
  ShowObjectTreeButton = Button("ShowObjectTreeButton", ShowObjectTreeAction);
  ToolButton18 = Button("ToolButton18", ShowPropPaneAction);
  ToolButton15 = Button("ToolButton15", UndoAction);
  ToolButton16 = Button("ToolButton16", RedoAction);
  FocusObjectLabel = rtl::Create<vcl::TLabel>(this);
  FocusObjectLabel->SetName("FocusObjectLabel");
  FocusObjectLabel->SetParent(ToolBar2);
  FocusObjectLabel->SetCaption("  Focus Object  ");
  // The label and the focus list are created hidden, yet the list's handlers are wired below, so
  // making it visible is all it needs to work.
  FocusObjectLabel->SetVisible(false);
  ZoomObjectComboBox = rtl::Create<vcl::TComboBox>(this);
  ZoomObjectComboBox->SetName("ZoomObjectComboBox");
  ZoomObjectComboBox->SetParent(ToolBar2);
  ZoomObjectComboBox->SetHint("Focus Object");
  ZoomObjectComboBox->SetWidth(145);
  ZoomObjectComboBox->SetVisible(false);
  // The list is filled each time it drops down, not kept in step with the scene, so it shows the
  // names the nodes have at that moment.
  ZoomObjectComboBox->OnDropDown = rtl::MakeMethod(this, &TFrBeaconWardlingMap::ZoomObjectComboBoxDropDown);
  ZoomObjectComboBox->OnSelect = rtl::MakeMethod(this, &TFrBeaconWardlingMap::ZoomObjectComboBoxSelect);
}

void TFrBeaconWardlingMap::CreateMenu() {
  MainMenu1 = rtl::Create<vcl::TMainMenu>(this);
  MainMenu1->SetName("MainMenu1");
  // With an action the caption argument is ignored, since the item takes its text, shortcut and
  // state from the action; callers then pass an empty string. Without one the item is a submenu, a
  // separator or a plain item with its own click handler.
  const auto Item = [this](vcl::TMenuItem* AParent, const std::string& ACaption, vcl::TAction* AnAction) {
    auto* I = rtl::Create<vcl::TMenuItem>(this);
    if (AnAction)
      I->SetAction(AnAction);
    else
      I->SetCaption(ACaption);
    AParent->Add(I);
    return I;
  };
  vcl::TMenuItem* Root = MainMenu1->Items();
  vcl::TMenuItem* File = Item(Root, "File", nullptr);
  Item(File, "", SaveProjectAction);
  Item(File, "", LoadProjectAction);
  Item(File, "", NewProjectAction);
  SaveProjectTree1 = Item(File, "Save Project Tree", nullptr);
  SaveProjectTree1->SetName("SaveProjectTree1");
  SaveProjectTree1->SetVisible(false);
  SaveProjectTree1->OnClick = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SaveProjectTree1Click);
  vcl::TMenuItem* Edit = Item(Root, "Edit", nullptr);
  Item(Edit, "", UndoAction);
  Item(Edit, "", RedoAction);
  // A caption of a single dash is drawn as a separator line.
  Item(Edit, "-", nullptr);
  Item(Edit, "", CreateMapAction);
  Item(Edit, "", DeleteMapAction);
  vcl::TMenuItem* Object = Item(Root, "Object", nullptr);
  // This menu and the Camera menu are built in full but hidden. Their items use the same action
  // objects as the toolbar, so the checked state is shared and needs no syncing.
  Object->SetVisible(false);
  Item(Object, "", SelectObjectAction);
  Item(Object, "-", nullptr);
  Item(Object, "", CreateRegionAction);
  Item(Object, "", CreateCircularZoneAction);
  Item(Object, "", CreatePathZoneAction);
  Item(Object, "", CreatePathAction);
  Item(Object, "", CreateBeaconAction);
  vcl::TMenuItem* Camera = Item(Root, "Camera", nullptr);
  Camera->SetVisible(false);
  for (vcl::TAction* A : {MoveCameraAction, MoveObjectAction, RotateObject, RotatePivotAction, ScaleObjectAction})
    Item(Camera, "", A);
  vcl::TMenuItem* Tools = Item(Root, "Tools", nullptr);
  Item(Tools, "", ShowObjectTreeAction);
  Item(Tools, "", ShowPropPaneAction);
  // Attached last, when the whole menu tree is complete.
  SetMenu(MainMenu1);
}

// Actions come first because the menu and the toolbar are built from them. After that the order
// follows the parents: a panel is created before the controls placed in it, and edge-aligned
// panels share the form with the map tabs, which take the remaining space.
void TFrBeaconWardlingMap::CreateComponents() {
  CreateActions();
  CreateMenu();
  CreateToolBar();

  Panel1 = rtl::Create<vcl::TPanel>(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alBottom);
  Panel1->SetHeight(26);
  Panel1->SetCaption("");
  CoordinatesLabel = rtl::Create<vcl::TLabel>(this);
  CoordinatesLabel->SetName("CoordinatesLabel");
  CoordinatesLabel->SetParent(Panel1);
  CoordinatesLabel->SetAlign(vcl::TAlign::alLeft);
  CoordinatesLabel->SetCaption("");
  MouseOverMouseNameLabel = rtl::Create<vcl::TLabel>(this);
  MouseOverMouseNameLabel->SetName("MouseOverMouseNameLabel");
  MouseOverMouseNameLabel->SetParent(Panel1);
  MouseOverMouseNameLabel->SetAlign(vcl::TAlign::alRight);
  MouseOverMouseNameLabel->SetCaption("");

  // The tree starts hidden and is filled on demand; ShowObjectTreeActionExecute refills it
  // whenever it is shown.
  SceneTreeView = rtl::Create<vcl::TTreeView>(this);
  SceneTreeView->SetName("SceneTreeView");
  SceneTreeView->SetParent(this);
  SceneTreeView->SetAlign(vcl::TAlign::alLeft);
  SceneTreeView->SetWidth(207);
  SceneTreeView->SetVisible(false);
  SceneTreeView->SetReadOnly(true);
  // Keeps the selected node highlighted while the focus is on the canvas, where the tree would
  // otherwise show no selection.
  SceneTreeView->SetHideSelection(false);
  SceneTreeView->OnCreateNodeClass = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneTreeViewCreateNodeClass);
  SceneTreeView->OnChange = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneTreeViewChange);
  SceneTreeView->OnKeyDown = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneTreeViewKeyDown);
  SceneTreeView->OnDragOver = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneTreeViewDragOver);
  SceneTreeView->OnDragDrop = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneTreeViewDragDrop);
  Splitter1 = rtl::Create<vcl::TSplitter>(this);
  Splitter1->SetName("Splitter1");
  Splitter1->SetParent(this);
  // A splitter resizes the neighbour on the side it is aligned to, so it takes the same alignment
  // as the tree. Splitter2 does the same for the property panel on the right.
  Splitter1->SetAlign(vcl::TAlign::alLeft);

  PnProperties = rtl::Create<vcl::TPanel>(this);
  PnProperties->SetName("PnProperties");
  PnProperties->SetParent(this);
  PnProperties->SetAlign(vcl::TAlign::alRight);
  PnProperties->SetWidth(250);
  PnProperties->SetColor(vcl::clWhite);
  PnProperties->SetCaption("");
  Splitter2 = rtl::Create<vcl::TSplitter>(this);
  Splitter2->SetName("Splitter2");
  Splitter2->SetParent(this);
  Splitter2->SetAlign(vcl::TAlign::alRight);

  PnToolInfo = rtl::Create<vcl::TPanel>(this);
  PnToolInfo->SetName("PnToolInfo");
  PnToolInfo->SetParent(PnProperties);
  PnToolInfo->SetAlign(vcl::TAlign::alBottom);
  PnToolInfo->SetHeight(117);
  PnToolInfo->SetBorderStyle(vcl::TPanelBorderStyle::bsSingle);
  PnToolInfo->SetCaption("");
  LbCurrentTool = rtl::Create<vcl::TLabel>(this);
  LbCurrentTool->SetName("LbCurrentTool");
  LbCurrentTool->SetParent(PnToolInfo);
  LbCurrentTool->SetAlign(vcl::TAlign::alTop);
  LbCurrentTool->SetAlignment(vcl::TAlignment::taCenter);
  LbCurrentTool->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
  LbCurrentTool->SetCaption("Current tool information");
  // The help label sits inside a scroll box and is aligned to its top with word wrap, so a long
  // text grows downwards and can be scrolled within the fixed height of the panel.
  ToolHelpScrollBox = rtl::Create<vcl::TScrollBox>(this);
  ToolHelpScrollBox->SetName("ToolHelpScrollBox");
  ToolHelpScrollBox->SetParent(PnToolInfo);
  ToolHelpScrollBox->SetAlign(vcl::TAlign::alClient);
  LbToolHelp = rtl::Create<vcl::TLabel>(this);
  LbToolHelp->SetName("LbToolHelp");
  LbToolHelp->SetParent(ToolHelpScrollBox);
  LbToolHelp->SetAlign(vcl::TAlign::alTop);
  LbToolHelp->SetWordWrap(true);

  PropertiesPageControl = rtl::Create<vcl::TPageControl>(this);
  PropertiesPageControl->SetName("PropertiesPageControl");
  PropertiesPageControl->SetParent(PnProperties);
  // Takes what the bottom-aligned tool panel leaves free in the property pane.
  PropertiesPageControl->SetAlign(vcl::TAlign::alClient);
  ObjectPropertiesSheet = rtl::Create<vcl::TTabSheet>(this);
  ObjectPropertiesSheet->SetName("ObjectPropertiesSheet");
  ObjectPropertiesSheet->SetPageControl(PropertiesPageControl);
  ObjectPropertiesSheet->SetCaption("Object Properties");
  NameLabel = rtl::Create<vcl::TLabel>(this);
  NameLabel->SetName("NameLabel");
  NameLabel->SetParent(ObjectPropertiesSheet);
  NameLabel->SetAlign(vcl::TAlign::alTop);
  NameLabel->SetCaption("&Name");
  SelectedObjectName = rtl::Create<vcl::TEdit>(this);
  SelectedObjectName->SetName("SelectedObjectName");
  SelectedObjectName->SetParent(ObjectPropertiesSheet);
  SelectedObjectName->SetAlign(vcl::TAlign::alTop);
  SelectedObjectName->SetText("");
  SelectedObjectName->OnExit = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SelectedObjectNameExit);
  SelectedObjectName->OnKeyDown = rtl::MakeMethod(this, &TFrBeaconWardlingMap::SelectedObjectNameKeyDown);
  FilterLabel = rtl::Create<vcl::TLabel>(this);
  FilterLabel->SetName("FilterLabel");
  FilterLabel->SetParent(ObjectPropertiesSheet);
  FilterLabel->SetAlign(vcl::TAlign::alTop);
  FilterLabel->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
  FilterLabel->SetCaption("Filter &Properties");
  FilterPropertyEdit = rtl::Create<vcl::TButtonedEdit>(this);
  FilterPropertyEdit->SetName("FilterPropertyEdit");
  FilterPropertyEdit->SetParent(ObjectPropertiesSheet);
  FilterPropertyEdit->SetAlign(vcl::TAlign::alTop);
  FilterPropertyEdit->SetText("");
  FilterPropertyEdit->GetLeftButton()->SetVisible(true);
  FilterPropertyEdit->OnChange = rtl::MakeMethod(this, &TFrBeaconWardlingMap::FilterPropertyEditChange);
  // Left empty here. FormCreate passes it to the property list together with the filter box.
  PropertiesScrollBox = rtl::Create<vcl::TScrollBox>(this);
  PropertiesScrollBox->SetName("PropertiesScrollBox");
  PropertiesScrollBox->SetParent(ObjectPropertiesSheet);
  PropertiesScrollBox->SetAlign(vcl::TAlign::alClient);

  // Starts without pages; AddTab adds one for each map. OnChanging fires while the old tab is
  // still current and OnChange once the new one is, and the pair relies on that to hide one map
  // and show the other.
  PgMaps = rtl::Create<vcl::TPageControl>(this);
  PgMaps->SetName("PgMaps");
  PgMaps->SetParent(this);
  PgMaps->SetAlign(vcl::TAlign::alClient);
  PgMaps->OnChanging = rtl::MakeMethod(this, &TFrBeaconWardlingMap::PgMapsChanging);
  PgMaps->OnChange = rtl::MakeMethod(this, &TFrBeaconWardlingMap::PgMapsChange);

  FileOpenDialog1 = rtl::Create<vcl::TFileOpenDialog>(this);
  FileOpenDialog1->SetName("FileOpenDialog1");
  FileOpenDialog1->SetDefaultExtension("xml");
  FileOpenDialog1->AddFileType("", "*.xml");
  SaveDialog1 = rtl::Create<vcl::TSaveDialog>(this);
  SaveDialog1->SetName("SaveDialog1");
  // Added to a typed name that has no extension, so "castle" is saved as "castle.xml".
  SaveDialog1->SetDefaultExt("xml");
  SaveDialog1->SetFilter("Project name|*.xml");
}

// --- creation and destruction -------------------------------------------------------------------------

void TFrBeaconWardlingMap::FormCreate(rtl::TObject*) {
  // Stays in force to the end of the method, so the events raised while the scene is being created
  // arrive with FLoadingProject set.
  TFlagScope Loading(FLoadingProject);
  FSelectOnTreeSelect = true;
  FRootTreeViewNodeId = OV_GUID("{B018CC58-A832-49BA-82BA-5397B42EE60B}");
  // Created early because other methods, PgMapsChange among them, use the action stack without a
  // null test.
  FActionStack = rtl::IPtr<IActionStack>(rtl::New<TActionStack>().Get());
  FMapsHistory.clear();
  // A raw pointer owned by the form and deleted in FormDestroy. It works on two of the form's
  // controls, so it must not outlive them.
  FPropertyList = new TPropertyList(PropertiesScrollBox, FilterPropertyEdit);
  FInputState = rtl::IPtr<IEditionInputState>(rtl::New<TInputState>().Get());
  FCanvas = CreateGDIPCanvas();
  // The bundle is made for this very canvas, so the canvas has to come first.
  FBundle = CreateBundleForCanvas(FCanvas);
  const auto Engine = rtl::New<TDesigningEngine>();
  FDesigner = rtl::IPtr<IDesignEngine>(static_cast<IDesignEngine*>(Engine.Get()));
  // Connected before the scene is created, so that the engine's events for the scene itself
  // already reach the form.
  FDesigner->SetOnCreate(rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectCreated));
  FDesigner->SetOnRemove(rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectRemovedFromEditor));
  // The registry is reached through static calls and is not tied to this form's lifetime.
  // FormDestroy must disconnect again, or a later object creation would call into a destroyed
  // form.
  TSceneRegistry::Connect(TCreatedObjectEvent(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneObjectCreated)));
  // The scene is created by class name through the engine, which makes it a design object like the
  // maps; SceneNode later unwraps the node behind it.
  FScene = rtl::Supports<IDesigningObject>(FDesigner->CreateObject(SceneClassName));
  // Needs FScene, because both the search and the new node's parent go through SceneNode.
  EnsureConnectingNodes();
  TAnimationsEngine::SetTimer(rtl::IPtr<ITimer>(rtl::New<TVCLTimer>().Get()));
  GetSelectedToolHelp();
  FillTreeView();
}

// Detaches the form before releasing anything, then lets go from the outside in: tab records,
// tabs, scene, engine, and the property list last. Moving a step forward can make an event reach
// something already released.
void TFrBeaconWardlingMap::FormDestroy(rtl::TObject*) {
  // Set before anything else, so code that runs during the teardown can see that the form is going
  // away.
  FDestroying = true;
  CancelDeferredRebuild();
  // Ends a drawing in progress while the scene, the selections and the command stacks it works on
  // still exist. The test covers a form whose FormCreate did not get as far as making the stack.
  if (FActionStack) FActionStack->FinishActions();
  // The controls' events stop reaching the form, whose destruction frees them later; the tabs'
  // records go first (their selections release their frames while the scene lives), then the tabs.
  PgMaps->OnChange = {};
  // Freeing the pages further down changes the active page, and PgMapsChange must not run then, as
  // its record would already be gone.
  PgMaps->OnChanging = {};
  SceneTreeView->OnChange = {};
  SelectedObjectName->OnExit = {};
  FilterPropertyEdit->OnChange = {};
  // A map's history may outlive the form and keep the engine, its objects and the selections alive:
  // nothing of them may reach the form, nor its property list, once it is gone.
  for (auto& [Name, Record] : FMapsHistory)
    if (Record.FSelection) {
      Record.FSelection->SetSelectionWillChange({});
      Record.FSelection->SetSelectionChanged({});
    }
  // Done while the engine can still list its objects, and before the property list is deleted.
  if (FDesigner)
    for (const auto& O : FDesigner->GetAllObjects()) UnhookEditObject(O);
  FMapsHistory.clear();
  while (PgMaps->PageCount() > 0) PgMaps->Pages(PgMaps->PageCount() - 1)->Free();
  // The invalidator set by PgMapsChange refers to a tab's canvas control, and those controls went
  // with their pages. The scene may live on through other references, so it must not keep it.
  if (FScene) FScene->SetInvalidator(nullptr);
  FScene.Reset();
  if (FDesigner) {
    // Resetting our reference does not necessarily destroy the engine, so its callbacks into the
    // form are cleared first.
    FDesigner->SetOnCreate({});
    FDesigner->SetOnRemove({});
  }
  FDesigner.Reset();
  FBundle.Reset();
  FCurrentCamera.Reset();
  delete FPropertyList;
  FPropertyList = nullptr;
  // Takes back the subscription made in FormCreate; the form's address identifies it.
  TSceneRegistry::Disconnect(this);
}

// --- lookups ------------------------------------------------------------------------------------------

std::string TFrBeaconWardlingMap::CurrentTabCaption() {
  // With no active page the result is an empty string, which PgMapsChanging takes to mean that
  // there is nothing to do.
  vcl::TTabSheet* Page = PgMaps->GetActivePage();
  return Page ? Page->GetCaption() : std::string();
}

// Returns a pointer to the stored record itself, so changes made through it are kept. It is valid
// only while that record stays in the container; do not hold it across code that may delete or
// rename the map.
TMapObjects* TFrBeaconWardlingMap::RecordByName(const std::string& AName) {
  const auto It = FMapsHistory.find(AName);
  return It == FMapsHistory.end() ? nullptr : &It->second;
}

// Null when no tab is open, and also when the current caption has no record, as happens inside
// AddTab before the record is stored.
TMapObjects* TFrBeaconWardlingMap::RecordByCurrentTab() {
  if (PgMaps->PageCount() == 0) return nullptr;
  return RecordByName(CurrentTabCaption());
}

// Like the other getters built on RecordByName, this returns null for an unknown name, so callers
// must test the result.
rtl::IPtr<ICommandStack> TFrBeaconWardlingMap::GetCommandHistoryByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  return R ? R->FStack : nullptr;
}
rtl::IPtr<ICommandStack> TFrBeaconWardlingMap::GetCommandHistoryByCurrentTab() {
  return GetCommandHistoryByName(CurrentTabCaption());
}
rtl::IPtr<IEditionObjectSelection> TFrBeaconWardlingMap::GetSelectionByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  return R ? R->FSelection : nullptr;
}
rtl::IPtr<IEditionObjectSelection> TFrBeaconWardlingMap::GetSelectionByCurrentTab() {
  return GetSelectionByName(CurrentTabCaption());
}
rtl::IPtr<IDesigningObject> TFrBeaconWardlingMap::GetMapByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  return R ? R->FMap : nullptr;
}
rtl::IPtr<IDesigningObject> TFrBeaconWardlingMap::GetMapByCurrentTab() { return GetMapByName(CurrentTabCaption()); }
// The control belongs to its tab sheet and is freed with it, so the pointer must not be kept after
// the tab closes.
TCanvasControl* TFrBeaconWardlingMap::GetRenderControlByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  return R ? R->FControl : nullptr;
}
TCanvasControl* TFrBeaconWardlingMap::GetRenderControlByCurrentTab() {
  return GetRenderControlByName(CurrentTabCaption());
}
rtl::IPtr<IDesigningObject> TFrBeaconWardlingMap::GetCameraByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  return R ? R->FCamera : nullptr;
}
rtl::IPtr<IDesigningObject> TFrBeaconWardlingMap::GetCameraByCurrentTab() {
  return GetCameraByName(CurrentTabCaption());
}

// Tells three cases apart: 0 when there is no such map, 1 when the object does not support IMap,
// and otherwise the factor for the map's measuring unit. Test for 0 before dividing by the result.
float TFrBeaconWardlingMap::GetScaleByName(const std::string& AName) {
  const TMapObjects* R = RecordByName(AName);
  if (!R || !R->FMap) return 0.0f;
  const rtl::IPtr<IMap> Map = rtl::Supports<IMap>(R->FMap->GetEditingInterface());
  return Map ? ScaleOfUnits(Map->GetMeasureUnits()) : 1.0f;
}
float TFrBeaconWardlingMap::GetScaleByCurrentTab() { return GetScaleByName(CurrentTabCaption()); }

// Searches the scene, not the tab records, so the answer does not depend on a tab being open. A
// missing object gives null, but an object of that name that is not a shape raises an exception.
rtl::IPtr<IShape> TFrBeaconWardlingMap::GetSceneMapByName(const std::string& AName) {
  if (!FScene) return nullptr;
  const rtl::IPtr<IEditionObject> O = FindEditorObjectWithName(FScene, AName);
  if (!O) return nullptr;
  const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(O->GetEditingInterface());
  if (!Shape) throw rtl::Exception(rtl::Format(SMapNotFound, AName));
  return Shape;
}
rtl::IPtr<IShape> TFrBeaconWardlingMap::GetCurrentMapNode() { return GetSceneMapByName(CurrentTabCaption()); }

vcl::TTabSheet* TFrBeaconWardlingMap::GetPageByName(const std::string& AName) {
  // The comparison ignores case, so "map 1" finds the tab "Map 1"; the first match wins.
  for (int I = 0; I < PgMaps->PageCount(); ++I)
    if (rtl::SameText(PgMaps->Pages(I)->GetCaption(), AName)) return PgMaps->Pages(I);
  return nullptr;
}

bool TFrBeaconWardlingMap::IsEnabledSomeMap() { return PgMaps->PageCount() > 0; }

// Gives the name of the node under which a new object should be placed. The flags are tested in
// the order zone, beacon, path and the first one set decides. If no flag is set, or the map lacks
// that layer, the map itself becomes the parent; with no current map the result is empty.
std::string TFrBeaconWardlingMap::GetParentNameForNewObject(bool IsZone, bool IsBeacon, bool IsPath) {
  const rtl::IPtr<IShape> Map = GetCurrentMapNode();
  if (!Map) return {};
  const rtl::IPtr<INode> MapNode = rtl::Supports<INode>(Map);
  std::vector<rtl::IPtr<INode>> Layers;
  if (IsZone)
    Layers = TNodeHelper::GetNodesThatAre<TZonesLayer>(MapNode);
  else if (IsBeacon)
    Layers = TNodeHelper::GetNodesThatAre<TBeaconsLayer>(MapNode);
  else if (IsPath)
    Layers = TNodeHelper::GetNodesThatAre<TPathsLayer>(MapNode);
  // Should a map have several layers of one kind, new objects go to the first.
  return Layers.empty() ? MapNode->GetName() : Layers.front()->GetName();
}

rtl::IPtr<INode> TFrBeaconWardlingMap::SceneNode() {
  return FScene ? rtl::Supports<INode>(FScene->GetEditingInterface()) : nullptr;
}

// Searches the scene for a node by name without checking that it is a map;
// ZoomObjectComboBoxSelect uses it for other nodes as well.
rtl::IPtr<INode> TFrBeaconWardlingMap::MapNodeByName(const std::string& AName) {
  const rtl::IPtr<INode> Scene = SceneNode();
  return Scene ? TNodeHelper::FindNodeWithName(Scene, AName, true, false) : nullptr;
}

std::vector<rtl::IPtr<IConnectingNodes>> TFrBeaconWardlingMap::ConnectingNodes() {
  const rtl::IPtr<INode> Scene = SceneNode();
  return Scene ? TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Scene) : std::vector<rtl::IPtr<IConnectingNodes>>();
}

// Adds a link container only when the scene has none, so it can be called repeatedly. This matters
// because DeleteSelectedObjects handles links only when there is exactly one container.
void TFrBeaconWardlingMap::EnsureConnectingNodes() {
  const rtl::IPtr<INode> Scene = SceneNode();
  if (!Scene || !ConnectingNodes().empty()) return;
  const auto Links = rtl::New<TConnectingNodes>();
  rtl::Supports<INode>(Links.Get())->SetParent(Scene);
}

// Each layer is tested separately, so a map that has only a zones layer gets the beacons and paths
// layers and keeps its own zones. A second call changes nothing.
void TFrBeaconWardlingMap::EnsureMapLayers(const rtl::IPtr<INode>& AMap) {
  if (TNodeHelper::GetNodesThatAre<TZonesLayer>(AMap).empty())
    rtl::Supports<INode>(rtl::New<TZonesLayer>().Get())->SetParent(AMap);
  if (TNodeHelper::GetNodesThatAre<TBeaconsLayer>(AMap).empty())
    rtl::Supports<INode>(rtl::New<TBeaconsLayer>().Get())->SetParent(AMap);
  if (TNodeHelper::GetNodesThatAre<TPathsLayer>(AMap).empty())
    rtl::Supports<INode>(rtl::New<TPathsLayer>().Get())->SetParent(AMap);
}

// True only when the focus is on the canvas of the current tab. FormKeyDown uses it to keep typing
// in an edit box from triggering canvas commands.
bool TFrBeaconWardlingMap::CanvasIsActive() {
  TCanvasControl* Control = GetRenderControlByCurrentTab();
  return Control && GetActiveControl() == Control;
}

// --- tool help ----------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::ActionList1Execute(vcl::TBasicAction*, bool&) { GetSelectedToolHelp(); }

// Rebuilds the caption and help text from the pressed tool buttons. For the polygonal zone tool
// the caption is "Create Polygonal Zone" and the text has the ESC line, then the mouse heading,
// the right and left button lines and the zoom line. For the selection tool the ESC line is left
// out.
void TFrBeaconWardlingMap::GetSelectedToolHelp() {
  // The action holds the real state, so it is asked first; the button's own state serves only when
  // no action is attached.
  const auto Down = [](vcl::TToolButton* B) {
    const auto* A = dynamic_cast<vcl::TCustomAction*>(B->GetAction());
    return A ? A->GetChecked() : B->GetDown();
  };
  const auto Hint = [](vcl::TToolButton* B) {
    const auto* A = dynamic_cast<vcl::TCustomAction*>(B->GetAction());
    return A ? A->GetHint() : B->GetHint();
  };
  std::string Caption;
  std::string Text;
  // The path tool alone has keyboard commands to list. The keys named here are handled in
  // FormKeyDown, so the two must be changed together.
  if (Down(CreatePathButton)) {
    Caption = Hint(CreatePathButton);
    Text = "E - Continue path from selected node\rC - Connect selected nodes\rD - Disconnect selected nodes\r"
           "DEL - Delete selected nodes";
  }
  // If several buttons were down the last one in this list would win, but the tools share one
  // group, so one at most is checked.
  for (vcl::TToolButton* B : {CreateRegionButton, CreateCircularZoneButton, CreatePathZoneButton, CreateBeaconButton,
                              SetDistanceInMapButton, SetDistanceButton})
    if (Down(B)) Caption = Hint(B);
  if (Down(SelectionButton))
    Caption = Hint(SelectionButton);
  else
    Text += "\rESC - Return to selection tool";
  Text += "\r\rMouse :";
  if (Down(CreatePathZoneButton)) Text += "\rRight Button - Finish shape\rLeft Button - Ends path";
  Text += "\rScroll - Zoom\rCentral Button - Hold to move view";
  LbCurrentTool->SetCaption(Caption);
  LbToolHelp->SetCaption(Text);
}

// --- actions ------------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::FinishCurrentShapeActionExecute(rtl::TObject*) { FActionStack->FinishActions(); }

void TFrBeaconWardlingMap::MoveCameraActionExecute(rtl::TObject*) {
  // Setting the focus on a control that is hidden or disabled raises an exception, hence the
  // CanFocus test.
  if (TCanvasControl* C = GetRenderControlByCurrentTab())
    if (C->CanFocus()) C->SetFocus();
}

void TFrBeaconWardlingMap::ShowObjectTreeActionExecute(rtl::TObject*) {
  SceneTreeView->SetVisible(ShowObjectTreeAction->GetChecked());
  // The tree is filled when it is shown, so what changed while it was hidden appears then.
  if (SceneTreeView->GetVisible()) FillTreeView();
}

void TFrBeaconWardlingMap::ShowPropPaneActionExecute(rtl::TObject*) {
  PnProperties->SetVisible(ShowPropPaneAction->GetChecked());
}

void TFrBeaconWardlingMap::ZoomToSelectionActionExecute(rtl::TObject*) {
  if (!IsEnabledSomeMap()) return;
  // FCurrentCamera follows the active tab, so the camera and the selection passed here belong to
  // the same map.
  TMoveCameraAction::ZoomToSelection(FCurrentCamera, FScene, GetSelectionByCurrentTab());
}

// Undo works on the current tab's own history: a change made in another map is not undone until
// that map's tab is active.
void TFrBeaconWardlingMap::UndoActionExecute(rtl::TObject*) {
  if (!IsEnabledSomeMap()) return;
  // Held until the step has run, so events it raises find tree selection disabled. Redo does the
  // same.
  TFlagScope Disable(FDisableTreeSelection);
  if (const auto Stack = GetCommandHistoryByCurrentTab()) Stack->Undo();
}

void TFrBeaconWardlingMap::RedoActionExecute(rtl::TObject*) {
  if (!IsEnabledSomeMap()) return;
  TFlagScope Disable(FDisableTreeSelection);
  if (const auto Stack = GetCommandHistoryByCurrentTab()) Stack->Redo();
}

void TFrBeaconWardlingMap::CreateMapActionExecute(rtl::TObject*) {
  // The name has to be unused, because it becomes the key of the record and the caption of the
  // tab, and AddTab ignores a name it already knows.
  const std::string Name = TBaseAction::GetAvailableName(FScene, "Map ");
  const auto Map = rtl::New<TMap>();
  // Named, the new map registers with the engine, whose created-object event gives it its tab.
  Map->SetName(Name);
}

// Removes the current map after a question. Nothing is pushed on a command stack here, so the
// deletion is not offered as an undo step by this method.
void TFrBeaconWardlingMap::DeleteMapActionExecute(rtl::TObject*) {
  if (!IsEnabledSomeMap()) return;
  const rtl::IPtr<IShape> Map = GetCurrentMapNode();
  if (!Map) return;
  // Copied while the node still exists; the object is looked up by this name after the dialog.
  const std::string Name = rtl::Supports<INode>(Map)->GetName();
  if (vcl::MessageDlg(SDeleteMap, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) !=
      vcl::mrYes)
    return;
  TFlagScope Tree(FDisableTreeSelection);
  // While the map goes, another tab may become current. This flag keeps PgMapsChange from then
  // selecting that tab's map, which would add to its selection history.
  TFlagScope Page(FDisablePageSelectionSelection);
  // Moves the tree off the map's node before the map is detached.
  SelectTreeRoot();
  if (const rtl::IPtr<IEditionObject> O = FDesigner->GetObject(Name)) O->Detach();
  // The tree and the property pane are brought up to date by hand, still under both flags, because
  // their usual updates are held back.
  AlignTreeViewToCurrentSelection();
  FillDynamicProperties();
}

// --- keyboard -----------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::FormKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState) {
  // Keys act in two steps: the running tool sees the key first, then the canvas commands below.
  // Both conditions are worked out before the tool gets the key.
  const bool OnCanvas = IsEnabledSomeMap() && CanvasIsActive();
  const bool FormItself = Sender == this && GetActiveControl() == nullptr;
  // Keys typed into the name box, the filter or a pane control are theirs, not the tool's.
  if (OnCanvas || FormItself)
    if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction()) Tool->UpdateActionFoKey(Key);
  if (OnCanvas) {
    // Not null here: OnCanvas implies that a control was found through the record of the current
    // tab.
    TMapObjects* R = RecordByCurrentTab();
    // Letters arrive as virtual key codes, which match the upper-case characters, so Shift and
    // Caps Lock make no difference.
    if (Key == 'E') {
      const auto Objects = R->FSelection->GetSelectionObjects();
      // Continuing a path needs one clear starting point, so nothing happens with no object or
      // several selected, nor with a node whose parent is not a connected path.
      if (Objects.size() == 1) {
        const rtl::IPtr<IPathNode> Node = rtl::Supports<IPathNode>(Objects[0]->GetEditingInterface());
        const rtl::IPtr<IConnectedControlPointsShape> Path =
            Node ? rtl::Supports<IConnectedControlPointsShape>(rtl::Supports<INode>(Node)->GetParent()) : nullptr;
        if (Path) {
          // The drawing in progress is ended first, so the new action does not start on top of an
          // unfinished one.
          FActionStack->FinishActions();
          FActionStack->PushAction(rtl::IPtr<IEditionAction>(
              rtl::New<TAddControlPointToPathAction>(rtl::IPtr<IEditionEngine>(FDesigner.Get()), FScene, R->FStack,
                                                     R->FSelection, rtl::IPtr<IControlPointsShape>(Path.Get()),
                                                     Node->GetControlPointIndex(), std::string())
                  .Get()));
        }
      }
    } else if (Key == 'C' || Key == 'D') {
      // Both keys share one call: the flag is true for C, which connects, and false for D, which
      // disconnects.
      TConnectNodesAction::ConnectNodes(FDesigner, FScene, R->FSelection, Key == 'C', FActionStack, R->FStack);
    } else if (Key == VK_DELETE) {
      DeleteSelectedObjects();
    }
  }
  // Key preview calls this handler with the form as sender, so Escape also returns to the
  // selection tool while an edit box has the focus, unlike the letter keys and Delete, which need
  // the canvas.
  if ((OnCanvas || Sender == this) && Key == VK_ESCAPE &&
      (dynamic_cast<TCanvasControl*>(Sender) || Sender == this)) {
    // Setting Checked unchecks the other tools in the group but does not execute the action.
    // Finishing the drawing and refreshing the help must therefore be done by hand.
    SelectObjectAction->SetChecked(true);
    FActionStack->FinishActions();
    GetSelectedToolHelp();
  }
}

// --- deleting -----------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::DeleteSelectedObjects() {
  // Removes the selected objects, the links that name them and any path left without points, in
  // that order. The user is asked first if a link is affected, and until then nothing in the scene
  // has been removed.
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  // An unfinished shape must not be half-way through its own edit when objects are taken away.
  FinishDrawingBeforeEdit(FActionStack);
  TFlagScope Disable(FDisableTreeSelection);
  if (SceneTreeView->GetVisible()) SelectTreeRoot();
  const rtl::IPtr<IEditionEngine> Editor(FDesigner.Get());
  // Passed to each removal below, so that maps are spared there by the same rule as in the list
  // built here.
  const std::vector<rtl::TClass> Kept{TMap::StaticClass()};
  // What the removal takes away: the selected objects except maps, which stay with their contents.
  std::vector<rtl::IPtr<IEditionObject>> Removed;
  // The test is for the exact class, so an object of a class derived from TMap would be gathered.
  // Selected entries without an editing object are skipped.
  for (const auto& O : R->FSelection->GetSelectionObjects())
    if (O->GetEditingObject() && O->GetEditingObject()->ClassType() != TMap::StaticClass()) Removed.push_back(O);
  // With only maps selected the method ends here, before the question about links.
  if (Removed.empty()) return;
  // The names of every node that goes: links name nodes, and path nodes have no design object.
  std::vector<std::string> GatheredNames;
  for (const auto& O : Removed)
    if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(O->GetEditingInterface()))
      for (const auto& N : TNodeHelper::GetSubnodes(Node)) GatheredNames.push_back(N->GetName());

  const auto Links = ConnectingNodes();
  bool Proceed = true;
  if (Links.size() == 1) {
    // One linked node is enough to ask, and the loop stops there, so deleting five linked nodes
    // still brings up a single question.
    for (const auto& Name : GatheredNames)
      if (Links[0]->ContainsNode(Name)) {
        Proceed = vcl::MessageDlg(SDeleteLinkedNode, vcl::TMsgDlgType::mtWarning,
                                  {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) == vcl::mrYes;
        break;
      }
  }
  if (!Proceed) return;
  // The links go only once the objects did: a refused removal keeps both.
  if (!TDesignerCommandStack::RemoveObjects(Editor, R->FSelection, R->FStack, GetNames(Removed), Kept)) return;
  if (Links.size() == 1)
    for (const auto& Name : GatheredNames) Links[0]->RemoveNode(Name);
  // Paths of this map left without points go too, each as a step of this map's history.
  const rtl::IPtr<INode> Map = R->FMap ? rtl::Supports<INode>(R->FMap->GetEditingInterface()) : nullptr;
  if (!Map) return;
  // The list of paths is collected before the first removal, so removing a path does not disturb
  // the loop. If a path has two points and both were deleted its count is 0 and it goes; with one
  // point left it stays. A deletion that empties two paths thus leaves three steps to undo.
  for (const auto& Path : TNodeHelper::GetNodesWithSupport<IConnectedControlPointsShape>(Map))
    if (Path->GetControlPointCount() == 0)
      TDesignerCommandStack::RemoveObjects(Editor, R->FSelection, R->FStack,
                                           {rtl::Supports<INode>(Path)->GetName()}, Kept);
}

// --- map tabs -----------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::AddTab(const rtl::IPtr<IDesigningObject>& AMap) {
  const std::string Name = AMap->GetName();
  // The record is the sign that a map already has its tab, so a repeated call for the same map
  // does nothing.
  if (FMapsHistory.count(Name)) return;
  auto* Sheet = rtl::Create<vcl::TTabSheet>(PgMaps);
  Sheet->SetPageControl(PgMaps);
  Sheet->SetParent(PgMaps);
  // The sheet owns the canvas, so freeing the page frees it too; the record below keeps only a
  // plain pointer to it.
  auto* Control = rtl::Create<TCanvasControl>(Sheet);
  Control->SetParent(Sheet);
  Control->SetAlign(vcl::TAlign::alClient);
  Control->SetOnPaint(rtl::MakeMethod(this, &TFrBeaconWardlingMap::PaintCanvas));
  Control->OnMouseMove = rtl::MakeMethod(this, &TFrBeaconWardlingMap::MouseOverTheCanvas);
  Control->OnMouseDown = rtl::MakeMethod(this, &TFrBeaconWardlingMap::MouseDownTheCanvas);
  Control->OnMouseUp = rtl::MakeMethod(this, &TFrBeaconWardlingMap::MouseUpTheCanvas);
  Control->OnClick = rtl::MakeMethod(this, &TFrBeaconWardlingMap::MouseClickTheCanvas);
  Control->OnResize = rtl::MakeMethod(this, &TFrBeaconWardlingMap::ResizedCanvasControl);
  const rtl::IPtr<ICommandStack> Stack = TCommandStack::Create();
  // An empty block, opened and committed at once with no command in between, so the new history
  // begins with a step that changes nothing.
  Stack->BeginBlock("Init");
  Stack->Commit();
  // The caption must equal the record's key. Code that renames a map has to change both, or the
  // current-tab lookups lose the record.
  Sheet->SetCaption(Name);

  TMapObjects Record;
  Record.FStack = Stack;
  Record.FCamera = rtl::Supports<IDesigningObject>(FDesigner->CreateObject(CameraClassName));
  Record.FControl = Control;
  // Each tab has its own selection, so changing tabs does not lose what was selected in the other
  // map.
  Record.FSelection = rtl::IPtr<IEditionObjectSelection>(rtl::New<TDesignSelection>(FDesigner).Get());
  Record.FMap = AMap;
  Record.FSelection->SetSelectionWillChange(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneObjectSelectionWillChange));
  Record.FSelection->SetSelectionChanged(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneObjectSelectionChanged));
  const rtl::IPtr<IDesigningObject> Camera = Record.FCamera;
  // Stored before PgMapsChange is called below, because that method finds the record through the
  // caption and returns early without it.
  FMapsHistory[Name] = Record;
  if (!FCurrentCamera) FCurrentCamera = Camera;
  // The camera is first put in its starting position for this control and only then framed on the
  // map's rectangle, so the framing is what remains.
  ResetCameraLocation(Control, Camera);
  if (Camera) Camera->FocusRect(FScene, AMap->GetRect(), FocusMargin);
  // One view layer serves all tabs and is created with the first.
  if (!FLayer) FLayer = rtl::IPtr<ILayer>(rtl::New<TGDIPViewLayer>().Get());
  const rtl::IPtr<INode> MapNode = rtl::Supports<INode>(AMap->GetEditingInterface());
  // These are the layers GetParentNameForNewObject looks for, so that new zones, beacons and paths
  // are grouped by kind under the map.
  for (const rtl::IPtr<INode>& Layer : {rtl::Supports<INode>(rtl::New<TZonesLayer>().Get()),
                                        rtl::Supports<INode>(rtl::New<TBeaconsLayer>().Get()),
                                        rtl::Supports<INode>(rtl::New<TPathsLayer>().Get())})
    Layer->SetParent(MapNode);
  // Called directly, since adding a page from code does not raise OnChange. It sets the camera,
  // the invalidator and the selection for whichever tab is current.
  PgMapsChange(PgMaps);
  // All maps share the scene, so a map added behind another tab must be hidden. With the first map
  // the page count is 1 and it stays visible; with the second it is 2 and the new map is disabled
  // until PgMapsChange enables it.
  if (PgMaps->PageCount() > 1) SetEnableNodesInMap(Name, false);
}

void TFrBeaconWardlingMap::PgMapsChanging(rtl::TObject*, bool&) {
  // Fires before the switch, so the caption is still that of the tab being left. The second
  // argument is not touched, so the change is never refused.
  const std::string Caption = CurrentTabCaption();
  if (Caption.empty()) return;
  if (const rtl::IPtr<INode> Map = MapNodeByName(Caption)) TNodeHelper::DisableModes({Map}, {TMode::Visible, TMode::Active});
  // The selection's own nodes are switched off as well as the map, or its frames would stay
  // visible over the next map.
  if (const auto Selection = GetSelectionByName(Caption))
    for (const auto& N : Selection->GetSelectionNodes())
      if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(N)) TNodeHelper::DisableModes({Node}, {TMode::Visible, TMode::Active});
}

void TFrBeaconWardlingMap::PgMapsChange(rtl::TObject*) {
  // A drawing belongs to the map it was begun in, so it is ended before the current record
  // changes.
  FActionStack->FinishActions();
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  FCurrentCamera = R->FCamera;
  // While another tab was current the window may have been resized, so this camera takes over the
  // scene's present aspect ratio.
  if (FCurrentCamera && FScene) FCurrentCamera->SetFrustumAspectRatio(FScene->GetScreenAspectRatio());
  if (const rtl::IPtr<INode> Map = MapNodeByName(CurrentTabCaption()))
    TNodeHelper::EnableModes({Map}, {TMode::Visible, TMode::Active});
  for (const auto& N : R->FSelection->GetSelectionNodes())
    if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(N)) TNodeHelper::EnableModes({Node}, {TMode::Visible, TMode::Active});
  // All tabs draw the same scene, so its repaint requests have to be pointed at the canvas that is
  // now in front.
  if (FScene) FScene->SetInvalidator(rtl::IPtr<rtl::IInterface>(TVCLInvlaidator::Create(R->FControl).Get()));
  // Entering a tab selects its map, unless DeleteMapActionExecute has set this flag while it
  // removes one. The tree is kept from reacting to the new selection.
  if (!FDisablePageSelectionSelection) {
    TFlagScope Disable(FDisableTreeSelection);
    TDesignerCommandStack::SetExclusiveObjectSelection(rtl::IPtr<IEditionEngine>(FDesigner.Get()), R->FSelection,
                                                       R->FStack, {CurrentTabCaption()});
  }
  // The beacon tool does not carry over to another map; the other tools stay as they are.
  if (CreateBeaconAction->GetChecked()) SelectObjectAction->SetChecked(true);
}

// Shows or hides a map without changing tabs. Unlike the two tab handlers it switches the
// selection through SetActiveVisualization, not node by node.
void TFrBeaconWardlingMap::SetEnableNodesInMap(const std::string& AMapName, bool Enable) {
  if (const rtl::IPtr<INode> Map = MapNodeByName(AMapName)) {
    if (Enable)
      TNodeHelper::EnableModes({Map}, {TMode::Visible, TMode::Active});
    else
      TNodeHelper::DisableModes({Map}, {TMode::Visible, TMode::Active});
  }
  if (const auto Selection = GetSelectionByName(AMapName)) Selection->SetActiveVisualization(Enable);
}

// --- focus controls -----------------------------------------------------------------------------------

void TFrBeaconWardlingMap::ZoomObjectComboBoxDropDown(rtl::TObject*) {
  ZoomObjectComboBox->GetItems()->Clear();
  const rtl::IPtr<INode> Scene = SceneNode();
  if (!Scene) return;
  // Nodes whose alias or name is a GUID are left out, since such names would mean nothing to the
  // user in the list.
  for (const auto& N : TNodeHelper::GetSubnodes(Scene))
    if (!IsStringGUID(N->GetAlias()) && !IsStringGUID(N->GetName())) ZoomObjectComboBox->GetItems()->Add(N->GetName());
}

void TFrBeaconWardlingMap::ZoomObjectComboBoxSelect(rtl::TObject*) {
  const int Index = ZoomObjectComboBox->GetItemIndex();
  // The index is -1 when no entry is chosen.
  if (!FCurrentCamera || Index < 0) return;
  const rtl::IPtr<INode> Node = MapNodeByName(ZoomObjectComboBox->GetItems()->Get(Index));
  if (const rtl::IPtr<ISceneNode> S = rtl::Supports<ISceneNode>(Node))
    FCurrentCamera->FocusRect(FScene, S->GetGlobalRect(), FocusMargin);
}

// --- closing ------------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::FormCloseQuery(rtl::TObject*, bool& CanClose) {
  // There is no "modified" flag: the project is written to text and compared with FLastXml. An
  // edit that is later undone therefore counts as no change if it yields the same text again.
  std::string Text;
  try {
    Text = SaveProjectToBundle();
  } catch (const std::exception& E) {
    // A project that cannot be written must not hold the form open: the user decides.
    const int Answer = vcl::MessageDlg(std::string("There was an error saving the project\r\n\r\n") + E.what() +
                                           "\r\n\r\n" + SCloseAfterSaveError,
                                       vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo});
    CanClose = Answer == vcl::mrYes;
    // The form closes as if the user had declined to save, because there is no usable text to hand
    // on.
    if (CanClose) SetModalResult(vcl::mrNo);
    return;
  }
  // Nothing has changed, so the form closes without a question and the modal result stays as it
  // was.
  if (Text == FLastXml) return;
  const int Answer = vcl::MessageDlg(SPendingChanges, vcl::TMsgDlgType::mtInformation,
                                     {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo, vcl::TMsgDlgBtn::mbCancel});
  // Only Cancel keeps the form open. Yes and No both let it close, and the answer becomes the
  // modal result, through which the opener learns whether to keep the changes; nothing is stored
  // here on Yes.
  CanClose = Answer != vcl::mrCancel;
  if (CanClose) SetModalResult(Answer);
}

}  // namespace wardling::editor
