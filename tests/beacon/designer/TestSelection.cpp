/*
 * Gives an object that is being selected a marker layer in edit mode, placed at the root of the
 * object's tree. Creation hands the layer out as a plain interface. Release and the visibility
 * switch query the node back from it, and do nothing when there is none.
 */
#include "TestSelection.h"

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling::editor::test {

namespace {
rtl::IPtr<INode> AsNode(const rtl::IPtr<rtl::IInterface>& I) { return rtl::Supports<INode>(I); }
}  // namespace

// --- TTestSelection ---------------------------------------------------------------------------------

rtl::IPtr<rtl::IInterface> TTestSelection::CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) {
  // An object already in the selection gets no second frame, so this has to run before it is
  // added.
  if (!AnObject || Contains(AnObject)) return nullptr;
  const rtl::IPtr<INode> Node = AsNode(AnObject->GetEditingInterface());
  if (!Node) return nullptr;
  const rtl::IPtr<TLayer> Frame = rtl::New<TLayer>();
  Frame->EnableMode(TMode::Edit);
  const rtl::IPtr<INode> FrameNode(static_cast<INode*>(Frame.Get()));
  Node->GetRootNode()->AddChild(FrameNode);
  return rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(static_cast<INode*>(Frame.Get())));
}

void TTestSelection::ReleaseSelectionNode(const rtl::IPtr<IEditionObject>&, const rtl::IPtr<rtl::IInterface>& ANode) {
  if (const rtl::IPtr<INode> Frame = AsNode(ANode)) Frame->Detach();
}

void TTestSelection::SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) {
  const rtl::IPtr<INode> Frame = AsNode(ANode);
  if (!Frame) return;
  TModeSet M = Frame->GetMode();
  if (AStatus) {
    M.Enable(TMode::Visible);
    M.Enable(TMode::Active);
  } else {
    M.Disable(TMode::Visible);
    M.Disable(TMode::Active);
  }
  // Writes back the whole set, so modes not touched above, such as Edit, survive.
  Frame->SetMode(M);
}

}  // namespace wardling::editor::test
