/*
 * Puts a frame into the scene for a selected design object and takes it out again when the
 * selection lets go. CreateSelectionNode listens for the node's destruction, points the frame's
 * edit events at the design object and returns the frame, which later comes back to
 * ReleaseSelectionNode and SetVisualizationMode as ANode. When a selected node dies, NodeDestroyed
 * removes its object from the engine and then from the selection.
 */
#include "beacon/designer/Wardling.Editor.Scene.Beacons.Selection.h"

#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TDesignSelection, "Wardling.Editor.Scene.Beacons") {}

TDesignSelection::TDesignSelection(const rtl::IPtr<IDesignEngine>& AnEngine)
    : TEditionSelection(rtl::IPtr<IEditionEngine>(AnEngine ? static_cast<IEditionEngine*>(AnEngine.Get()) : nullptr)) {}

TDesignSelection::~TDesignSelection() {
  // Objects and frames are matched by index, so the loop stops at the shorter list. The base
  // destructor runs after this body, when the overrides of this class are no longer reached.
  for (size_t I = 0; I < FSelectionObjects.size() && I < FSelectionNodes.size(); ++I)
    TDesignSelection::ReleaseSelectionNode(FSelectionObjects[I], FSelectionNodes[I]);
}

rtl::IPtr<rtl::IInterface> TDesignSelection::CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) {
  if (!AnObject) return nullptr;
  const rtl::IPtr<INode> Node = rtl::Supports<INode>(AnObject->GetEditingInterface());
  if (!Node || Contains(AnObject)) return nullptr;
  // The cast comes before the handler is connected, so an object of another class raises without
  // leaving a handler on its node.
  TDesignObject* Object = rtl::As<TDesignObject>(AnObject->GetObject());
  Node->ConnectDestroying(rtl::MakeMethod(this, &TDesignSelection::NodeDestroyed));

  const rtl::IPtr<TSelection> Frame = rtl::New<TSelection>();
  Frame->SetSelectionOnBeginRectUpdate(rtl::MakeMethod(Object, &TDesignObject::ShapeBeginRectUpdate));
  Frame->SetSelectionOnEndRectUpdate(rtl::MakeMethod(Object, &TDesignObject::ShapeEndRectUpdate));
  Frame->SetSelectionOnBeginControlPointUpdate(rtl::MakeMethod(Object, &TDesignObject::ShapeBeginControlPointUpdate));
  Frame->SetSelectionOnEndControlPointUpdate(rtl::MakeMethod(Object, &TDesignObject::ShapeEndControlPointUpdate));
  if (const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(Node)) Frame->SetShape(Shape);
  // Some nodes offer only the control points interface; it is then passed on as the shape, so that
  // the frame still has something to follow.
  if (!Frame->GetShape())
    if (const rtl::IPtr<IControlPointsShape> Points = rtl::Supports<IControlPointsShape>(Node))
      Frame->SetShape(rtl::IPtr<IShape>(static_cast<IShape*>(Points.Get())));

  // The frame lives at the scene root, where its matrix is the shape's global one.
  const rtl::IPtr<ISceneNode> SceneNode = rtl::Supports<ISceneNode>(Node);
  const rtl::IPtr<IScene> Scene = SceneNode ? SceneNode->GetScene() : nullptr;
  const rtl::IPtr<INode> Root = Scene ? rtl::IPtr<INode>(static_cast<INode*>(Scene.Get())) : Node->GetRootNode();
  Root->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Frame.Get())));
  return rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(static_cast<ISelection*>(Frame.Get())));
}

void TDesignSelection::ReleaseSelectionNode(const rtl::IPtr<IEditionObject>& AnObject,
                                            const rtl::IPtr<rtl::IInterface>& ANode) {
  // The two halves are independent: an object without a node still loses its frame.
  if (AnObject)
    if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(AnObject->GetEditingInterface()))
      Node->DisconnectEventObject(this);
  if (const rtl::IPtr<ISelection> Frame = rtl::Supports<ISelection>(ANode)) Frame->Detach();
}

void TDesignSelection::SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) {
  const rtl::IPtr<ISelection> Frame = rtl::Supports<ISelection>(ANode);
  if (!Frame) return;
  TModeSet M = Frame->GetMode();
  if (AStatus) {
    M.Enable(TMode::Visible);
    M.Enable(TMode::Active);
  } else {
    M.Disable(TMode::Visible);
    M.Disable(TMode::Active);
  }
  Frame->SetMode(M);
}

void TDesignSelection::NodeDestroyed(const rtl::IPtr<INode>& ANode) {
  const int32_t Index = GetObjectIndexWithUnderlyingObject(ANode);
  if (Index < 0) return;
  // The object is read by its index, so this has to come before RemoveAtIndex.
  if (const rtl::IPtr<IEditionEngine> Engine = GetEditor()) Engine->RemoveObject(GetSelectionObjectAt(Index), true);
  RemoveAtIndex(Index);
}

}  // namespace wardling::editor
