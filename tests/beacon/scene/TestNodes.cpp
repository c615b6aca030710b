/*
 * Turns node hooks and events into short lines of text, so that a test can compare a whole
 * sequence of notifications with expected strings. The node's hook overrides put the node's own
 * name first, while the probe's handlers begin with a lower-case event word. Both append to a
 * vector the test supplies through Log and write nothing while it is null; giving both the same
 * vector shows hooks and events in their relative order. A probe hears a node's events only after
 * Watch, which leaves the two registry handlers, Created and RegistryNameChanged, to be connected
 * separately.
 */
#include "TestNodes.h"

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "rtl/ClassBuilder.h"

namespace wardling::test {

OV_DEFINE_CLASS(TTestNode, "Wardling.Tests") {}
OV_DEFINE_CLASS(TTestShapeNode, "Wardling.Tests") {
  // FillColor goes through its accessors, while the next three properties name the field itself
  // for both reading and writing.
  B.Property("FillColor", &TTestShapeNode::GetFillColor, &TTestShapeNode::SetFillColor);
  B.Property("StrokeColor", &TTestShapeNode::FStrokeColor, &TTestShapeNode::FStrokeColor);
  B.Property("Rect", &TTestShapeNode::FRect, &TTestShapeNode::FRect);
  B.Property("Opacity", &TTestShapeNode::FOpacity, &TTestShapeNode::FOpacity);
  TPublicProperties<TTestShapeNode> P("Wardling.Tests.TTestShapeNode");
  // Width is worked out from FRect at each read, so it follows changes of Rect and needs no field.
  P.ReadOnly("Width", [](TTestShapeNode* S) { return S->FRect.Width(); });
}
OV_DEFINE_CLASS(TArgumentNode, "Wardling.Tests") {}

std::string NameOf(const rtl::IPtr<INode>& ANode) { return ANode ? ANode->GetName() : "-"; }

void TTestNode::AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) {
  Write("Added " + NameOf(ANode) + (AddedInFront ? " front" : ""));
}
void TTestNode::RemovedChild(const rtl::IPtr<INode>& ANode) { Write("Removed " + NameOf(ANode)); }
void TTestNode::SettedParent(const rtl::IPtr<INode>& ANode) { Write("SettedParent " + NameOf(ANode)); }
void TTestNode::MovedChildToFront(const rtl::IPtr<INode>& ANode) { Write("MovedToFront " + NameOf(ANode)); }
void TTestNode::MovedChildToBack(const rtl::IPtr<INode>& ANode) { Write("MovedToBack " + NameOf(ANode)); }
// Names follow in list order: children a and b of P give "P Order a b", and an empty list gives "P
// Order".
void TTestNode::ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>& ChildrenList) {
  std::string S = "Order";
  for (const auto& N : ChildrenList) S += " " + NameOf(N);
  Write(S);
}
void TTestNode::SettedMode(const TModeSet& AMode) { Write("Mode " + std::to_string(AMode.GetCode())); }

void TEventProbe::ParentChanged(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                                const rtl::IPtr<INode>& ANewParent) {
  Write("parent " + NameOf(ANode) + " " + NameOf(AnOldParent) + " " + NameOf(ANewParent));
}
// The node is left out of the line, so a probe watching several nodes can tell them apart here
// only by the names.
void TEventProbe::NameChanged(const rtl::IPtr<INode>&, const std::string& AnOldName, const std::string& ANewName) {
  Write("name " + AnOldName + " " + ANewName);
}
void TEventProbe::RegistryNameChanged(const rtl::IPtr<INode>&, const std::string& AnOldName,
                                      const std::string& ANewName) {
  Write("registry name " + AnOldName + " " + ANewName);
}
// The child count is read during the event, so the line shows how many children are still attached
// at that moment.
void TEventProbe::Destroying(const rtl::IPtr<INode>& ANode) {
  Write("destroying " + NameOf(ANode) + " children " + std::to_string(ANode->GetChildCount()));
}
void TEventProbe::Created(const rtl::IPtr<INode>& ANewNode) { Write("created " + ANewNode->GetAlias()); }
void TEventProbe::PropertyChanged(const rtl::IPtr<INode>& ANode, const std::string& APropertyName,
                                  const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue) {
  Write("property " + NameOf(ANode) + " " + APropertyName + " " + AnOldValue.ToString() + " " + ANewValue.ToString());
}

void TEventProbe::Watch(const rtl::IPtr<INode>& ANode) {
  ANode->ConnectParentChange(rtl::MakeMethod(this, &TEventProbe::ParentChanged));
  ANode->ConnectNameChange(rtl::MakeMethod(this, &TEventProbe::NameChanged));
  ANode->ConnectDestroying(rtl::MakeMethod(this, &TEventProbe::Destroying));
  ANode->ConnectPropertyChange(rtl::MakeMethod(this, &TEventProbe::PropertyChanged));
}

}  // namespace wardling::test
