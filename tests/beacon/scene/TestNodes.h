#pragma once
// Small node classes and a handler object shared by the scene tests.
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling::test {

// The display name of a node in logs: its name, or "-" for none.
std::string NameOf(const rtl::IPtr<INode>& ANode);

// A concrete node that writes its notification hooks to a log: "P Added c", "c SettedParent P".
class TTestNode : public TNode {
  OV_CLASS(TTestNode, TNode)
  OV_INTERFACES(TNode, INode)
public:
  std::vector<std::string>* Log = nullptr;
  // Seen by the registry's created-object handlers: proves they reach the most derived class.
  std::string GetAlias() override { return "test:" + GetName(); }
  // Exposed for the tests of parent links.
  using TNode::EmitPropertyChange;

protected:
  void AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) override;
  void RemovedChild(const rtl::IPtr<INode>& ANode) override;
  void SettedParent(const rtl::IPtr<INode>& ANode) override;
  void MovedChildToFront(const rtl::IPtr<INode>& ANode) override;
  void MovedChildToBack(const rtl::IPtr<INode>& ANode) override;
  void ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>& ChildrenList) override;
  void SettedMode(const TModeSet& AMode) override;

private:
  void Write(const std::string& S) {
    if (Log) Log->push_back(GetName() + " " + S);
  }
};

// A node with a few published properties of a shape, for the property-list tests.
class TTestShapeNode : public TTestNode {
  OV_CLASS(TTestShapeNode, TTestNode)
public:
  TAlphaColor GetFillColor() const { return FFillColor; }
  void SetFillColor(TAlphaColor V) { FFillColor = V; }
  TAlphaColor FStrokeColor = 0xFF000000;
  rtl::TRectF FRect;
  float FOpacity = 1;

private:
  TAlphaColor FFillColor = 0xFFFFFFFF;
};

// A node class that can only be made with an argument.
class TArgumentNode : public TTestNode {
  OV_CLASS(TArgumentNode, TTestNode)
public:
  explicit TArgumentNode(int32_t) {}
};

// Handlers of every node event and of the registry, writing to one log.
class TEventProbe : public rtl::TObject {
public:
  std::vector<std::string>* Log = nullptr;

  void ParentChanged(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                     const rtl::IPtr<INode>& ANewParent);
  void NameChanged(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void RegistryNameChanged(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void Destroying(const rtl::IPtr<INode>& ANode);
  void Created(const rtl::IPtr<INode>& ANewNode);
  void PropertyChanged(const rtl::IPtr<INode>& ANode, const std::string& APropertyName, const rtl::TValue& AnOldValue,
                       const rtl::TValue& ANewValue);

  // Connects the four node events.
  void Watch(const rtl::IPtr<INode>& ANode);

private:
  void Write(const std::string& S) {
    if (Log) Log->push_back(S);
  }
};

}  // namespace wardling::test
