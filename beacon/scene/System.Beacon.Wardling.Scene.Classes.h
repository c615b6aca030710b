#pragma once
// The two lowest levels of the scene graph. TEntity: a counted object with a GUID identity, a name,
// property access by name and an event list. TNode: an ordered list of children (holding a reference
// each), a non-owning link to its parent, a set of modes and the destroying, name, property and
// parent-change events. Every scene object derives from TNode (the viewport from TEntity).
//
// Nodes are created through the factory (rtl::New, or a metaclass) so that AfterConstruction reaches
// the most derived class: the new node is announced to the scene registry there. Derived classes do
// construction work that raises events or hands out references in their AfterConstruction, before
// calling the inherited one; during the C++ constructor the object is not yet counted. Destruction
// work (the destroying event, detaching the children) runs in BeforeDestruction for the same reason.
//
// The base classes implement the interfaces; a concrete class lists the ones it answers
// (OV_INTERFACES(TNode, INode) and so on). Identity of nodes is compared through GetObject.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/InterfacedObject.h"

namespace wardling {

class TEntity : public rtl::TInterfacedObject, public virtual IEntity {
  OV_CLASS(TEntity, rtl::TInterfacedObject)
public:
  // A fresh GUID, and as the name that GUID's 32 hexadecimal digits.
  TEntity();

  // Every interface of the chain shares the object's one counted implementation.
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  int32_t AddRef() override;
  int32_t Release() override;

  std::string GetName() override;
  // A different name (case-sensitive) is stored; an entity that answers INode then raises its own
  // name-change event and after it the registry's.
  void SetName(const std::string& AName) override;
  std::string GetAlias() override;
  rtl::TGUID GetId() override;
  void SetId(const rtl::TGUID& AnId);
  void ReassignId() override;
  void InvalidateId() override;
  rtl::TObject* GetObject() override;
  // By name through the shared type context, ignoring ASCII case: an unknown property is ignored by
  // SetProperty, reads as the empty value and tests false.
  void SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) override;
  rtl::TValue GetProperty(const std::string& APropertyName) override;
  bool ContainsProperty(const std::string& APropertyName) override;
  // False only for "RefCount", compared ignoring case.
  bool AllowDesignProperty(const std::string& APropertyName) override;
  bool InvalidatePropertyValue(const std::string& APropertyValue) override;
  void Detach() override;

  // The name an entity with this id gets: the GUID's text without braces and dashes.
  static std::string NameFromId(const rtl::TGUID& AnId);

protected:
  std::string FName;
  rtl::TGUID FId;
  TEventList FEvents;
};

class TNode : public TEntity, public virtual INode {
  OV_CLASS(TNode, TEntity)
public:
  TNode();
  ~TNode() override;
  // Announces the node to the scene registry.
  void AfterConstruction() override;
  // Raises destroying while the children are still attached, then detaches them from the last.
  void BeforeDestruction() override;

  // Number of live nodes.
  static int32_t GetObjectCounter() { return FObjectCounter; }

  std::vector<rtl::IPtr<INode>> GetHierarchyPath() override;
  int32_t GetChildCount() override;
  // The child at Index; none for an index outside 0..count-1.
  rtl::IPtr<INode> GetChildAt(int32_t Index) override;
  rtl::IPtr<INode> GetChild(const std::string& AName) override;
  void AddChild(const rtl::IPtr<INode>& AChild) override;
  void AddFrontChild(const rtl::IPtr<INode>& AChild) override;
  // Appends (or, in front, inserts at 0) and makes this node the child's parent. Nothing for none,
  // for this node itself, for a child already here, or for an ancestor of this node (no cycles).
  void AddChild(const rtl::IPtr<INode>& AChild, bool IsInFront);
  // The children that are not editing visuals (no Edit mode), in order.
  std::vector<rtl::IPtr<INode>> GetChildren() override;
  void SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) override;
  bool RemoveChild(const rtl::IPtr<INode>& AChild) override;
  bool RemoveDescendant(const rtl::IPtr<INode>& AChild) override;
  void RemoveAllChilds() override;
  bool ContainsChild(const rtl::IPtr<INode>& AChild) override;
  bool ContainsChild(const std::string& AName) override;
  int32_t GetChildIndex(const rtl::IPtr<INode>& AChild) override;
  int32_t GetChildIndex(const std::string& AName) override;
  // False when AChild is not a child, is already at AnIndex, or AnIndex is outside 0..count-1.
  bool SetChildIndex(const rtl::IPtr<INode>& AChild, int32_t AnIndex) override;
  void MoveChildToFront(int32_t ChildIndex) override;
  void MoveChildToFront(const std::vector<std::string>& ChildrenName) override;
  void MoveChildToBack(int32_t ChildIndex) override;
  void MoveChildToBack(const std::vector<std::string>& ChildrenName) override;
  // Keeps the listed children in the listed order. Unlisted children leave the list without being
  // detached: they still name this node as their parent until they get another one or it dies.
  void ReorderChildren(const std::vector<std::string>& ChildrenNames) override;
  void SwapChildren(int32_t FirstChildIndex, int32_t SecondChildIndex) override;
  void SetParent(const rtl::IPtr<INode>& AParent) override;
  rtl::IPtr<INode> GetParent() override;
  rtl::IPtr<INode> GetRootNode() override;
  void SetMode(const TModeSet& AMode) override;
  void EnableModes(const std::vector<TMode>& AMode) override;
  void DisableModes(const std::vector<TMode>& AMode) override;
  // Change the modes directly, without SetMode and without notification.
  void EnableMode(TMode AMode) override;
  void DisableMode(TMode AMode) override;
  TModeSet GetMode() override;
  void ConnectPropertyChange(const TPropertyChangeEvent& AnEvent) override;
  void DisconnectPropertyChange(const TPropertyChangeEvent& AnEvent) override;
  void DisconnectPropertyChangeObject(rtl::TObject* AnObject) override;
  void ConnectNameChange(const TNameChangeEvent& AnEvent) override;
  void DisconnectNameChange(const TNameChangeEvent& AnEvent) override;
  void DisconnectNameChangeObject(rtl::TObject* AnObject) override;
  void ConnectDestroying(const TDestroyingEvent& AnEvent) override;
  void DisconnectDestroying(const TDestroyingEvent& AnEvent) override;
  void DisconnectDestroyingObject(rtl::TObject* AnObject) override;
  void ConnectParentChange(const TParentChangeEvent& AnEvent) override;
  void DisconnectParentChange(const TParentChangeEvent& AnEvent) override;
  void DisconnectParentChangeObject(rtl::TObject* AnObject) override;
  void DisconnectEventObject(rtl::TObject* AnObject) override;
  void Detach() override;

  bool GetLoadingChildren() const { return FLoadingChildren; }

protected:
  // Notification hooks, empty here; scene nodes keep their own bookkeeping in them.
  virtual void AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront);
  virtual void RemovedChild(const rtl::IPtr<INode>& ANode);
  virtual void SettedParent(const rtl::IPtr<INode>& ANode);
  virtual void MovedChildToFront(const rtl::IPtr<INode>& ANode);
  virtual void MovedChildToBack(const rtl::IPtr<INode>& ANode);
  virtual void ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>& ChildrenList);
  virtual void SettedMode(const TModeSet& AMode);

  void EmitPropertyChange(const rtl::IPtr<INode>& ANode, const std::string& APropertyName,
                          const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue);
  void EmitNameChange(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void EmitDestroying(const rtl::IPtr<INode>& ANode);
  void EmitParentChange(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                        const rtl::IPtr<INode>& ANewParent);

  // This node as an INode, for passing to children and handlers.
  rtl::IPtr<INode> Self() { return rtl::IPtr<INode>(static_cast<INode*>(this)); }

  TModeSet FMode;
  bool FLoadingChildren = false;

private:
  // A non-owning link to a node that reads as none once that node has died. A node hands its own
  // link to its children, so a child that left the list without being detached never reaches a dead
  // parent.
  struct TNodeLink {
    INode* Node = nullptr;
  };

  void DropChildAt(int32_t Index);
  bool IsSelfOrAncestor(const rtl::IPtr<INode>& ANode);

  std::shared_ptr<TNodeLink> FSelfLink;
  std::shared_ptr<TNodeLink> FParent;  // holds no reference to the parent
  std::vector<rtl::IPtr<INode>> FChildren;
  int32_t FChildrenCount = 0;

  static inline int32_t FObjectCounter = 0;
};

}  // namespace wardling
