// The map editor form: the scene tree, the selection both ways between tree and scene, the property
// pane and its edits as undoable commands, renames through the name box, and the deferred pane
// rebuild after a change of measure units.
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingEditor.Internal.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"

namespace wardling::editor {

namespace {

// Keeps the scene tree, the scene's selection and the property pane in step. A click in the tree
// opens the map's tab and selects the object through that tab's command stack; a selection made in
// the scene comes back through SceneObjectSelectionChanged, which moves the tree and refills the
// pane. Pane edits run as command blocks, and property changes from elsewhere reach the pane
// through EditObjectPropertyChanged. FDisableTreeSelection, FSelectOnTreeSelect and
// FUpdatingSelectionProperty break the circle, so that an update does not answer itself. A change
// of units refills the pane later, from the main thread.
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_DELETE = 46;
// The time a worker thread sleeps before it passes the pane rebuild to the main thread.
constexpr uint32_t DeferredRebuildMs = 100;

// These names go to the pane whatever is selected. Refusals that depend on the type of the object
// are made in AllowPaneProperty.
const std::vector<std::string> AvoidProperties{"RefCount",        "Rotation",          "DrawPolylines",
                                               "ClipChildren",    "StrokeThickness",   "ControlPointIndex",
                                               "RepresentationDisplacement", "StrokeColor", "LoadingChildren",
                                               "Children"};
const std::vector<std::string> PriorityProperties{"KindofBeacon",   "GUID",          "Major",        "Minor",
                                                  "ManufacturerID", "EddyNamespace", "EddyInstance", "DescriptionList"};

// Gives null for a null node or one of another class, so callers test the result before they use
// the id.
TSceneTreeNode* SceneTreeNode(vcl::TTreeNode* ANode) { return dynamic_cast<TSceneTreeNode*>(ANode); }

}  // namespace

// The link between the rebuild's thread and the form: the form lets go of it when it is destroyed,
// so a rebuild that comes due later finds no form. Read and written on the main thread only.
struct TFrBeaconWardlingMap::TDeferredRebuild {
  // Null once the form has let go, which is why the rebuild tests it before each use.
  TFrBeaconWardlingMap* Form = nullptr;
};

// --- tree ---------------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::SceneTreeViewCreateNodeClass(rtl::TObject*, vcl::TTreeNodeClass& NodeClass) {
  // The tree has to create its nodes as TSceneTreeNode. With plain nodes the casts would give
  // null, no id would be stored and GetTreeViewNodeById would find nothing.
  NodeClass = vcl::TreeNodeClassOf<TSceneTreeNode>();
}

// Null is allowed and leaves the selection alone, so the result of a lookup can be passed in
// directly.
void TFrBeaconWardlingMap::SelectTreeNode(vcl::TTreeNode* ANode) {
  if (ANode) SceneTreeView->SetSelected(ANode);
}

void TFrBeaconWardlingMap::SelectTreeRoot() { SelectTreeNode(SceneTreeView->GetItems()->GetFirstNode()); }

// Adds the object and then its children, depth first. An alias that is a GUID drops the object
// together with everything below it. A null parent makes a top-level node.
void TFrBeaconWardlingMap::AddDesignChildren(vcl::TTreeNode* AParent, const rtl::IPtr<IEditionObject>& AnObject) {
  if (IsStringGUID(AnObject->GetAlias())) return;
  vcl::TTreeNode* Node = AParent ? SceneTreeView->GetItems()->AddChild(AParent, AnObject->GetAlias())
                                 : SceneTreeView->GetItems()->Add(nullptr, AnObject->GetAlias());
  if (TSceneTreeNode* S = SceneTreeNode(Node)) S->SetId(AnObject->GetId());
  // Edition helpers are filtered here, on the children; the object the walk starts from is not
  // tested.
  for (const auto& Child : AnObject->GetChildren())
    if (Child && !Child->IsEditionHelper()) AddDesignChildren(Node, Child);
}

// Builds the tree from nothing. The root text node is there even without a map, and the scene is
// added beside it at the top level, not below it, so the first node is the root text that
// SelectTreeRoot picks.
void TFrBeaconWardlingMap::FillTreeView() {
  vcl::TTreeNodes* Items = SceneTreeView->GetItems();
  Items->Clear();
  vcl::TTreeNode* Root = Items->Add(nullptr, SRootTreeNodeText);
  if (TSceneTreeNode* S = SceneTreeNode(Root)) S->SetId(FRootTreeViewNodeId);
  if (FScene && IsEnabledSomeMap()) AddDesignChildren(nullptr, rtl::IPtr<IEditionObject>(FScene.Get()));
  // Clearing the items lost the selected node, so it is looked up again by id when exactly one
  // object is selected.
  if (const auto Selection = GetSelectionByCurrentTab()) {
    const auto Objects = Selection->GetSelectionObjects();
    if (Objects.size() == 1) {
      // Without this flag, SceneTreeViewChange would take the restored selection for a click and
      // issue a selection command.
      TFlagScope Disable(FDisableTreeSelection);
      SelectTreeNode(GetTreeViewNodeById(Objects[0]->GetId()));
    }
  }
}

// Walks the nodes in order until the id fits. A hidden tree gives null just like an unknown id, so
// callers then leave the tree alone.
vcl::TTreeNode* TFrBeaconWardlingMap::GetTreeViewNodeById(const rtl::TGUID& AGUID) {
  if (!SceneTreeView->GetVisible()) return nullptr;
  for (vcl::TTreeNode* N = SceneTreeView->GetItems()->GetFirstNode(); N; N = N->GetNext())
    if (const TSceneTreeNode* S = SceneTreeNode(N); S && S->GetId() == AGUID) return N;
  return nullptr;
}

// Does for INode what AddDesignChildren does for edition objects, but starts with the children,
// because the caller has already added the node itself.
void TFrBeaconWardlingMap::AddNodeChildren(vcl::TTreeNode* AParent, const rtl::IPtr<INode>& ANode) {
  for (int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    const rtl::IPtr<INode> Child = ANode->GetChildAt(I);
    // Skipping a child skips its whole subtree, since the recursion below is not reached.
    if (!Child || IsStringGUID(Child->GetAlias()) || (Child->GetMode().Contains(TMode::Edit))) continue;
    vcl::TTreeNode* Node = SceneTreeView->GetItems()->AddChild(AParent, Child->GetAlias());
    if (TSceneTreeNode* S = SceneTreeNode(Node)) S->SetId(Child->GetId());
    AddNodeChildren(Node, Child);
  }
}

// Returns the new node, or null when nothing was added: no node, a hidden tree, a GUID as alias, a
// parent that is not in the tree, or a child already there.
vcl::TTreeNode* TFrBeaconWardlingMap::AddNodeToTreeView(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AParentId) {
  if (!ANode || !SceneTreeView->GetVisible() || IsStringGUID(ANode->GetAlias())) return nullptr;
  vcl::TTreeNode* Parent = GetTreeViewNodeById(AParentId);
  if (!Parent) return nullptr;
  // The same arrival may be reported twice. Only the direct children of the parent are compared,
  // by id.
  for (int I = 0; I < Parent->GetCount(); ++I)
    if (const TSceneTreeNode* S = SceneTreeNode(Parent->GetItem(I)); S && S->GetId() == ANode->GetId()) return nullptr;
  vcl::TTreeNode* Node = SceneTreeView->GetItems()->AddChild(Parent, ANode->GetAlias());
  if (TSceneTreeNode* S = SceneTreeNode(Node)) S->SetId(ANode->GetId());
  AddNodeChildren(Node, ANode);
  // The parent opens by one level, the new node with all its levels.
  Parent->Expand(false);
  Node->Expand(true);
  return Node;
}

// The parents come in the order of the node's parent-change event: old, then new.
void TFrBeaconWardlingMap::SceneObjectChangedParent(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                                                    const rtl::IPtr<INode>& ANewParent) {
  // During a load the tree is left alone, because LoadProjectFromXML fills it at the end.
  if (FDestroying || FLoadingProject || !ANode || ANode->GetAlias().empty()) return;
  // Without an old parent the node is new to the scene: it is added if it has a new parent, and
  // otherwise there is nothing to show.
  if (!AnOldParent) {
    if (ANewParent) AddNodeToTreeView(ANode, ANewParent->GetId());
    return;
  }
  vcl::TTreeNode* Node = GetTreeViewNodeById(ANode->GetId());
  if (!Node) return;
  // Null both when the node was taken out of the scene and when its new parent is not in the tree.
  // Either way the tree node is deleted below.
  vcl::TTreeNode* Parent = ANewParent ? GetTreeViewNodeById(ANewParent->GetId()) : nullptr;
  if (Parent)
    Node->MoveTo(Parent, vcl::TNodeAttachMode::naAddChild);
  else
    Node->Delete();
}

// With none or several objects selected the tree keeps its node, whereas
// SceneObjectSelectionChanged goes to the root in that case.
void TFrBeaconWardlingMap::AlignTreeViewToCurrentSelection() {
  if (!IsEnabledSomeMap() || !SceneTreeView->GetVisible()) return;
  TFlagScope Disable(FDisableTreeSelection);
  const auto Objects = GetSelectionByCurrentTab()->GetSelectionObjects();
  if (Objects.size() == 1) SelectTreeNode(GetTreeViewNodeById(Objects[0]->GetId()));
}

void TFrBeaconWardlingMap::SceneTreeViewChange(rtl::TObject*, vcl::TTreeNode* Node) {
  // Only a real choice by the user goes on. The root text stands for no object, and the two flags
  // mark selections set by the form itself.
  if (!SceneTreeView->GetVisible() || !IsEnabledSomeMap() || !Node || !Node->GetSelected() ||
      rtl::SameText(Node->GetText(), SRootTreeNodeText) || FDisableTreeSelection || !SceneTreeView->GetSelected() ||
      !FSelectOnTreeSelect)
    return;
  const std::string Name = Node->GetText();
  // The object is found by the node's text, not by its id, so a rename has to reach the text as
  // well; EditObjectPropertyChanged sees to that.
  const rtl::IPtr<IEditionObject> Object = FDesigner->GetObject(Name);
  if (!Object) return;
  FinishDrawingBeforeEdit(FActionStack);
  const rtl::IPtr<IEditionEngine> Editor(FDesigner.Get());
  const rtl::IPtr<INode> SceneNodeOf = rtl::Supports<INode>(Object->GetEditingInterface());
  // The scene itself, or an object that is no node, belongs to no single map, so it is selected in
  // the current tab without a page change.
  if (rtl::Supports<IScene>(SceneNodeOf) || !SceneNodeOf) {
    TMapObjects* R = RecordByCurrentTab();
    TEditorCommandStack::SetExclusiveObjectSelection(Editor, R->FSelection, R->FStack, {Name});
    return;
  }
  // The second entry of the path names the tab. For a path of Scene, Map1, Beacon1 that is Map1; a
  // path of one entry has no tab to open.
  const auto Path = SceneNodeOf->GetHierarchyPath();
  if (Path.size() <= 1) return;
  vcl::TTabSheet* Page = GetPageByName(Path[1]->GetName());
  if (!Page) return;
  {
    TFlagScope NoMapSelection(FDisablePageSelectionSelection);
    // The page is set from code, so both handlers are called by hand, in the order the VCL runs
    // them for a click on a tab.
    if (Page != PgMaps->GetActivePage()) {
      bool Allow = true;
      PgMapsChanging(PgMaps, Allow);
      PgMaps->SetActivePage(Page);
      PgMapsChange(PgMaps);
    }
    // Read after the page change, so that the selection goes to the stack of the tab now open and
    // not of the one just left.
    TMapObjects* R = RecordByCurrentTab();
    if (R) TEditorCommandStack::SetExclusiveObjectSelection(Editor, R->FSelection, R->FStack, {Name});
  }
}

void TFrBeaconWardlingMap::SceneTreeViewKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState) {
  if (Key == VK_DELETE && SceneTreeView->GetVisible()) DeleteSelectedObjects();
}

void TFrBeaconWardlingMap::SceneTreeViewDragOver(rtl::TObject*, rtl::TObject*, int, int, vcl::TDragState,
                                                 bool& Accept) {
  // Every source is accepted while dragging; SceneTreeViewDragDrop then acts on a TEdit alone.
  Accept = true;
}

void TFrBeaconWardlingMap::SceneTreeViewDragDrop(rtl::TObject*, rtl::TObject* Source, int X, int Y) {
  const auto* Edit = dynamic_cast<vcl::TEdit*>(Source);
  if (!Edit) return;
  // A drop on a node adds a child there, a drop on empty space a top-level node. Only the tree
  // gets the text; no scene object is created.
  if (vcl::TTreeNode* Target = SceneTreeView->GetNodeAt(X, Y))
    SceneTreeView->GetItems()->AddChild(Target, Edit->GetText());
  else
    SceneTreeView->GetItems()->Add(nullptr, Edit->GetText());
}

// --- selection to tree and pane -----------------------------------------------------------------------

void TFrBeaconWardlingMap::SceneObjectSelectionWillChange(const rtl::IPtr<IEditionObject>&) {
  // Taking the focus to the canvas makes the name box lose it, so a name still being typed can be
  // settled before the selection moves on.
  if (TCanvasControl* C = GetRenderControlByCurrentTab())
    if (C->CanFocus()) C->SetFocus();
}

// The object passed in is not used: the whole selection of the current tab is read again, since
// one change may leave none or several selected.
void TFrBeaconWardlingMap::SceneObjectSelectionChanged(const rtl::IPtr<IEditionObject>&) {
  const auto Selection = GetSelectionByCurrentTab();
  if (!Selection) return;
  const auto Objects = Selection->GetSelectionObjects();
  // Name box and tree can show one object only, so with none or several the box is emptied and the
  // root selected.
  if (Objects.size() != 1) {
    TFlagScope Disable(FDisableTreeSelection);
    SelectTreeRoot();
    SelectedObjectName->SetText("");
  } else {
    SelectedObjectName->SetText(Objects[0]->GetName());
    // Lowered during the selection and raised after it. SceneTreeViewChange returns while it is
    // false, so no second selection command is made.
    TFlagScope NoSelect(FSelectOnTreeSelect, false);
    SelectTreeNode(GetTreeViewNodeById(Objects[0]->GetId()));
  }
  // Comes before the GUID steps below, which fill a control that this call sets up.
  FillDynamicProperties();
  if (Objects.size() != 1) return;
  const rtl::IPtr<IBeacon> Beacon = rtl::Supports<IBeacon>(Objects[0]->GetEditingInterface());
  if (!Beacon) return;
  // Collects each GUID in the scene once, ignoring case: beacons with A, B and A give the two
  // choices A and B.
  std::vector<std::string> Guids;
  for (const auto& B : TNodeHelper::GetNodesWithSupport<IBeacon>(SceneNode())) {
    const std::string Text = B->GetGUID().ToString();
    if (std::none_of(Guids.begin(), Guids.end(), [&](const std::string& G) { return rtl::SameText(G, Text); }))
      Guids.push_back(Text);
  }
  FPropertyList->SetAvalilableValueList("GUID", std::vector<rtl::TValue>(Guids.begin(), Guids.end()));
  FPropertyList->SetPropertyValue("GUID", rtl::TValue(Beacon->GetGUID().ToString()));
}

// --- pane ---------------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::ClearPropertyPane() {
  SelectedObjectName->SetText("");
  FPropertyList->Clear();
}

// Decides for one property name whether the pane shows it. Without exactly one selected object the
// answer is no, and a scene shows nothing at all.
bool TFrBeaconWardlingMap::AllowPaneProperty(int32_t, const std::string& AName) {
  const auto Selection = GetSelectionByCurrentTab();
  if (!Selection) return false;
  const auto Objects = Selection->GetSelectionObjects();
  if (Objects.size() != 1) return false;
  rtl::TObject* O = Objects[0]->GetEditingObject();
  if (dynamic_cast<TScene*>(O) || rtl::SameText(AName, "Id")) return false;
  const bool IsMap = dynamic_cast<TMap*>(O) != nullptr;
  // Settled before the type lists, so for other objects the inspector has no say in it.
  if (rtl::SameText(AName, "BitmapPath")) return IsMap;
  const auto Is = [&](std::initializer_list<const char*> Names) {
    return std::any_of(Names.begin(), Names.end(), [&](const char* N) { return rtl::SameText(AName, N); });
  };
  // For these three types a fixed list of refusals decides and the inspector is not asked.
  // Opacity, for example, is let through for a TMapPathNode but refused for a TMapPath and a TMap.
  if (dynamic_cast<TMapPathNode*>(O)) return !Is({"Width", "Height"});
  if (dynamic_cast<TMapPath*>(O)) return !Is({"Width", "Height", "Opacity", "FillColor"});
  if (IsMap) return !Is({"Displacement", "EnableFill", "Opacity"});
  // Other objects answer through their inspector; without one, nothing is shown.
  const rtl::IPtr<IObjectInspector> Inspector = Objects[0]->GetObjectInspector();
  return Inspector && Inspector->AllowDesignProperty(AName) && !rtl::SameText(AName, "scaling");
}

void TFrBeaconWardlingMap::PaneSingleValue(const std::string& APropertyName, const std::string&, float& AScale,
                                           float&, float& AMin, float& AMax) {
  // Stored from 0 to 1 and shown times 100, so 0.25 reads as 25.
  if (rtl::SameText(APropertyName, "Opacity")) {
    AMin = 0.0f;
    AMax = 1.0f;
    AScale = 100.0f;
    return;
  }
  const bool Size = rtl::SameText(APropertyName, "Width") || rtl::SameText(APropertyName, "Height");
  // Other numbers keep the scale and limits they came with.
  if (!Size && !rtl::SameText(APropertyName, "Displacement")) return;
  const rtl::IPtr<IMap> Map = rtl::Supports<IMap>(GetCurrentMapNode());
  if (!Map) throw rtl::Exception(SCannotFindMapNode);
  // Lengths are stored in metres and shown in the map's units: a width of 2 has scale 100 for
  // centimetres and reads 200, or about 78.74 for inches.
  AScale = ScaleOfUnits(Map->GetMeasureUnits());
  // Keeps a size above zero, at one millimetre or more. Displacement keeps the limits it came
  // with.
  if (Size) AMin = 0.001f;
}

// Fills the pane for exactly one selected object and clears it otherwise. The scales are worked
// out during the fill, so a change of units needs another call.
void TFrBeaconWardlingMap::FillDynamicProperties() {
  if (!IsEnabledSomeMap()) {
    ClearPropertyPane();
    return;
  }
  const auto Objects = GetSelectionByCurrentTab()->GetSelectionObjects();
  if (Objects.size() != 1) {
    ClearPropertyPane();
    return;
  }
  SelectedObjectName->SetText(Objects[0]->GetName());
  FPropertyList->FillDynamicProperties(
      AvoidProperties, PriorityProperties, {Objects[0]->GetEditingObject()},
      [this](const std::string& P, const std::string& C, float& S, float& V, float& Mn, float& Mx) {
        PaneSingleValue(P, C, S, V, Mn, Mx);
      },
      [this](int32_t I, const std::string& N) { return AllowPaneProperty(I, N); },
      rtl::MakeMethod(this, &TFrBeaconWardlingMap::ChangedControlProperty));
}

void TFrBeaconWardlingMap::FilterPropertyEditChange(rtl::TObject*) { FillDynamicProperties(); }

// The casts are tried from top to bottom and the first that fits decides, so a control class
// derived from another one here has to be tested before its base. AKnown turns false when none
// fits, and the caller then writes nothing.
rtl::TValue TFrBeaconWardlingMap::PaneControlValue(TPropertyControl* AControl, bool& AKnown) {
  AKnown = true;
  if (auto* C = dynamic_cast<TColorPropertyControl*>(AControl))
    return rtl::TValue::FromOrdinal(rtl::TypeInfoAlphaColor(), C->GetColor());
  if (auto* C = dynamic_cast<TSinglePropertyControl*>(AControl)) return rtl::TValue(C->GetValue());
  if (auto* C = dynamic_cast<TPoint2DPropertyControl*>(AControl)) return rtl::TValue(C->GetValue());
  if (auto* C = dynamic_cast<TBooleanPropertyControl*>(AControl)) return rtl::TValue(C->GetValue());
  // The ordinal goes with the type information of its enumeration, so the value keeps its type
  // instead of becoming a plain integer.
  if (auto* C = dynamic_cast<TEnumeratedPropertyControl*>(AControl))
    return rtl::TValue::FromOrdinal(C->GetTypeInfo(), C->GetValue());
  if (auto* C = dynamic_cast<TIntegerPropertyControl*>(AControl)) return rtl::TValue(C->GetValue());
  if (auto* C = dynamic_cast<TDescriptionListPropertyControl*>(AControl))
    return rtl::TValue(DescriptionListToString(C->GetValue()));
  if (auto* C = dynamic_cast<TGUIDPropertyControl*>(AControl)) return rtl::TValue(C->GetValue());
  // This control holds text, which is parsed here. An exception from the parsing makes
  // ChangedControlProperty roll its block back.
  if (auto* C = dynamic_cast<TGUIDSPropertyControl*>(AControl)) return rtl::TValue(rtl::TGUID::FromString(C->GetText()));
  if (auto* C = dynamic_cast<TStringPropertyControl*>(AControl)) return rtl::TValue(C->GetText());
  AKnown = false;
  return {};
}

// Runs inside the block opened by ChangedControlProperty, so path and bounds are undone together.
// Objects is a copy because a refresh adds to it.
void TFrBeaconWardlingMap::WriteFilePathProperty(TFilePathPropertyControl* AControl,
                                                 const rtl::IPtr<ICommandStack>& AStack,
                                                 std::vector<rtl::IPtr<IEditionObject>> Objects) {
  const std::string Path = AControl->GetText();
  const std::string Property = AControl->GetLabelString();
  const bool Refresh = AControl->GetForceRefresh();
  // A file that cannot be read into the bundle is refused: the object would name an image the
  // project does not hold.
  if (FBundle->AddFile(Path, !Refresh).empty() && !Path.empty())
    throw rtl::Exception("The file " + Path + " cannot be read");
  const rtl::IPtr<IBitmap> Bitmap = FBundle->GetImageForPath(Path);
  // A forced refresh also takes in other nodes that report the path as one of their values, so
  // they get the path and the fitted bounds as well.
  if (Refresh)
    for (const auto& N : TNodeHelper::GetSubnodes(SceneNode()))
      if (N->InvalidatePropertyValue(Path))
        if (const auto O = FDesigner->GetObject(N->GetName())) Objects.push_back(O);
  const rtl::IPtr<IEditionEngine> Editor(FDesigner.Get());
  for (const auto& O : Objects) {
    const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(O);
    if (!D) continue;
    TEditorCommandStack::SetProperty(Editor, nullptr, AStack, O->GetName(), Property, rtl::TValue(Path));
    rtl::TRectF Rect = D->GetRect();
    if (Bitmap) {
      const rtl::TRectF Image = Bitmap->GetLocalRect();
      // An image without width or height would cause a division by zero; the bounds then stay as
      // they are.
      if (Image.Width() > 0 && Image.Height() > 0) {
        // The smaller factor makes the image fit in both directions, with the top left corner
        // kept. A 200 by 100 image in a 4 by 3 rectangle gives 0.02 and 0.03; 0.02 is used and the
        // result is 4 by 2.
        const float Factor = std::min(Rect.Width() / Image.Width(), Rect.Height() / Image.Height());
        Rect = {Rect.Left, Rect.Top, Rect.Left + Image.Width() * Factor, Rect.Top + Image.Height() * Factor};
      }
    }
    TDesignerCommandStack::SetObjectBounds(FDesigner, nullptr, AStack, O->GetName(), Rect);
  }
}

void TFrBeaconWardlingMap::ChangedControlProperty(TPropertyControl* Sender) {
  // An open drawing is finished first, so the edit is a step of its own.
  FinishDrawingBeforeEdit(FActionStack);
  {
    // While this is set, EditObjectPropertyChanged returns at once, so the new value is not
    // written back into the control it came from.
    TFlagScope Updating(FUpdatingSelectionProperty);
    const auto Selection = GetSelectionByCurrentTab();
    const auto Names = Selection ? Selection->GetSelection() : std::vector<std::string>();
    if (!Names.empty()) {
      const rtl::IPtr<ICommandStack> Stack = GetCommandHistoryByCurrentTab();
      const std::string Property = Sender->GetLabelString();
      // One block holds the change for all selected objects, so a single undo takes it back for
      // all of them.
      Stack->BeginBlock("Change property " + Property + " to ");
      // A failed edit (a point that does not read, an image that does not decode) takes its block
      // back: left open, it would swallow every later command of the map.
      try {
        if (auto* Path = dynamic_cast<TFilePathPropertyControl*>(Sender)) {
          WriteFilePathProperty(Path, Stack, Selection->GetSelectionObjects());
        } else {
          bool Known = false;
          const rtl::TValue Value = PaneControlValue(Sender, Known);
          if (Known)
            for (const auto& Name : Names)
              TEditorCommandStack::SetProperty(rtl::IPtr<IEditionEngine>(FDesigner.Get()), nullptr, Stack, Name,
                                               Property, Value);
        }
      } catch (const std::exception& E) {
        Stack->Rollback();
        vcl::MessageDlg("The property " + Property + " could not be changed\r\n\r\n" + E.what(),
                        vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
        // The units cannot have changed after a rollback, so the deferred rebuild is passed over
        // too.
        return;
      }
      Stack->Commit();
    }
  }
  // EditObjectPropertyChanged was silent during the edit, so new units still need a refill. It is
  // put off because Sender is inside its own change event and belongs to the pane being refilled.
  auto* Enum = dynamic_cast<TEnumeratedPropertyControl*>(Sender);
  if (Enum && rtl::SameText(Enum->GetLabelString(), "MeasureUnits")) StartDeferredPropertiesRebuild();
}

// Writes one value to all selected objects as one undo step. FUpdatingSelectionProperty is not
// set, so the pane follows through EditObjectPropertyChanged.
void TFrBeaconWardlingMap::ChangeSelectionProperty(const std::string& ACommandTag, const std::string& APropertyName,
                                                   const rtl::TValue& AValue) {
  const auto Selection = GetSelectionByCurrentTab();
  if (!Selection || Selection->GetSelection().empty()) return;
  const rtl::IPtr<ICommandStack> Stack = GetCommandHistoryByCurrentTab();
  Stack->BeginBlock(ACommandTag);
  try {
    // A mixed selection is allowed: objects without the property are passed over.
    for (const auto& O : Selection->GetSelectionObjects())
      if (HasProperty(O->GetEditingObject(), APropertyName))
        TEditorCommandStack::SetProperty(rtl::IPtr<IEditionEngine>(FDesigner.Get()), nullptr, Stack, O->GetName(),
                                         APropertyName, AValue);
  } catch (...) {
    // The block is closed before the exception goes on to the caller, who has to report it.
    Stack->Rollback();
    throw;
  }
  Stack->Commit();
}

void TFrBeaconWardlingMap::EditObjectPropertyChanged(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AName,
                                                     const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue) {
  if (FUpdatingSelectionProperty) return;
  // The name is also kept in the path connections, in the map's record, on its tab and in the
  // tree, and each of them has to follow.
  if (AName == "Name") {
    const std::string OldName = AnOldValue.ToString();
    const std::string NewName = ANewValue.ToString();
    UpdateNodeFromConnections(rtl::Supports<INode>(AnObject->GetEditingInterface()), false, NewName, OldName);
    if (dynamic_cast<TMap*>(AnObject->GetEditingObject())) {
      const auto It = FMapsHistory.find(OldName);
      if (It != FMapsHistory.end()) {
        // Copied out first, because erasing the entry ends the iterator. The record moves to the
        // new key with its selection and stack.
        TMapObjects Record = It->second;
        FMapsHistory.erase(It);
        FMapsHistory[NewName] = Record;
      }
      for (int I = 0; I < PgMaps->PageCount(); ++I)
        if (PgMaps->Pages(I)->GetCaption() == OldName) {
          PgMaps->Pages(I)->SetCaption(NewName);
          break;
        }
    }
    // Found by id, which still fits although the text is the old name.
    if (vcl::TTreeNode* T = GetTreeViewNodeById(AnObject->GetId())) T->SetText(NewName);
  } else if (AName == "MeasureUnits") {
    // New units change the scale of every length, so one control is not enough and the whole pane
    // is filled again.
    FillDynamicProperties();
  } else {
    FPropertyList->SetPropertyValue(AName, ANewValue);
  }
}

// Connections refer to path nodes by name, so other nodes need nothing here. The new name comes
// before the old one in this signature, but UpdateNode takes the old one first. With Remove set,
// both names are ignored.
void TFrBeaconWardlingMap::UpdateNodeFromConnections(const rtl::IPtr<INode>& ANode, bool Remove,
                                                     const std::string& ANewName, const std::string& AnOldName) {
  if (!FScene || !rtl::Supports<IMapPathNode>(ANode)) return;
  const auto Links = ConnectingNodes();
  // Only the first connecting object is kept up to date.
  if (Links.empty()) return;
  if (Remove)
    Links.front()->RemoveNode(ANode->GetName());
  else
    Links.front()->UpdateNode(AnOldName, ANewName);
}

// --- name box -----------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::SelectedObjectNameExit(rtl::TObject*) {
  // While the form itself moves the tree selection, the text in the box is not taken for a rename.
  if (FDisableTreeSelection) return;
  const auto Selection = GetSelectionByCurrentTab();
  if (!Selection) return;
  const auto Names = Selection->GetSelection();
  if (Names.size() != 1) return;
  const std::string OldName = Names[0];
  const std::string NewName = SelectedObjectName->GetText();
  // Leaving the box without a change must not put an empty rename on the undo stack.
  if (NewName == OldName) return;
  // Objects are looked up by name, so a name has to be unique in the whole scene, not just in its
  // map. A clash puts the old name back.
  if (FScene && FindEditorObjectWithName(rtl::IPtr<IEditionObject>(FScene.Get()), NewName)) {
    vcl::MessageDlg("The name " + NewName + " already exists, try another one.", vcl::TMsgDlgType::mtError,
                    {vcl::TMsgDlgBtn::mbOK});
    SelectedObjectName->SetText(OldName);
  } else if (!NewName.empty()) {
    FinishDrawingBeforeEdit(FActionStack);
    // Only the object's name is changed by this command; tab, record and tree follow through
    // EditObjectPropertyChanged.
    TEditorCommandStack::ChangeName(rtl::IPtr<IEditionEngine>(FDesigner.Get()), nullptr,
                                    GetCommandHistoryByCurrentTab(), OldName, NewName);
  } else {
    vcl::MessageDlg(SEmptyName, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    SelectedObjectName->SetText(OldName);
  }
}

void TFrBeaconWardlingMap::SelectedObjectNameKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState) {
  if (Key == VK_ESCAPE) {
    if (TCanvasControl* C = GetRenderControlByCurrentTab())
      if (C->CanFocus()) C->SetFocus();
  } else if (Key == VK_RETURN) {
    // Return applies the name as leaving the box does. When the box is left later, the names are
    // equal and nothing more happens.
    SelectedObjectNameExit(Sender);
  }
}

// --- deferred rebuild ---------------------------------------------------------------------------------

void TFrBeaconWardlingMap::StartDeferredPropertiesRebuild() {
  // One link serves all rebuilds of this form. It is made at the first one and kept until
  // CancelDeferredRebuild.
  if (!FDeferred) {
    FDeferred = std::make_shared<TDeferredRebuild>();
    FDeferred->Form = this;
  }
  const std::shared_ptr<TDeferredRebuild> Link = FDeferred;
  // The thread captures its own reference to the link and not the form, so the link lives as long
  // as a thread needs it. Two quick changes start two threads and fill the pane twice.
  rtl::TThread* Thread = rtl::TThread::CreateAnonymousThread([Link] {
    rtl::TThread::Sleep(DeferredRebuildMs);
    // Synchronize runs this on the main thread, where the form also lets go of the link, so the
    // form cannot disappear between the test and the call.
    rtl::TThread::Synchronize(nullptr, [Link] {
      if (Link->Form) Link->Form->FillDynamicProperties();
    });
  });
  // An anonymous thread is created suspended and frees itself when it ends, so it must be started
  // and is not kept.
  Thread->Start();
}

// The form holds one reference and each waiting thread adds at least one, so a count of 1 means
// that nothing is pending.
bool TFrBeaconWardlingMap::HasPendingPropertiesRebuild() const { return FDeferred && FDeferred.use_count() > 1; }

// The pointer is cleared before the form's reference is dropped, because a sleeping thread may
// keep the link alive and will look at it later. Calling this without a rebuild ever started does
// nothing.
void TFrBeaconWardlingMap::CancelDeferredRebuild() {
  if (FDeferred) FDeferred->Form = nullptr;
  FDeferred.reset();
}

}  // namespace wardling::editor
