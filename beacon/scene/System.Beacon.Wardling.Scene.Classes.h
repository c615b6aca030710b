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
#include <unordered_set>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/InterfacedObject.h"

namespace wardling {

// Moves on with every change that can change what a hit test answers: child lists, modes,
// ClipChildren, placements. A scene's hit index is made again when it has moved.
uint64_t SceneGeometryEpoch();
void SceneGeometryChanged();

struct THitIndex;
std::shared_ptr<THitIndex> MakeHitIndex();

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

  // The shapes' paint state raises the property changes of the shape that owns it.
  friend class TBrush;
  void EmitPropertyChange(const rtl::IPtr<INode>& ANode, const std::string& APropertyName,
                          const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue);
  void EmitNameChange(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void EmitDestroying(const rtl::IPtr<INode>& ANode);
  void EmitParentChange(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                        const rtl::IPtr<INode>& ANewParent);

  // This node as an INode, for passing to children and handlers.
  rtl::IPtr<INode> Self() { return rtl::IPtr<INode>(static_cast<INode*>(this)); }
  // The parent named by the parent link, uncounted; none once that parent has died.
  INode* ParentNode() const { return FParent ? FParent->Node : nullptr; }

  TModeSet FMode;
  bool FLoadingChildren = false;
  // Set while a move to a new parent detaches this node from the old one.
  bool FMovingToParent = false;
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
  // The objects of the listed children, so "already a child" needs no walk of the list.
  std::unordered_set<const rtl::TObject*> FChildObjects;

  static inline int32_t FObjectCounter = 0;
};

class TScene;

// The link from a scene node to its scene. It holds no reference and reads as none once the scene
// has died, so a subtree kept alive outside the scene (by an undo stack, say) never reaches a dead
// scene.
class TSceneRef {
public:
  TScene* Get() const { return FLink ? FLink->Scene : nullptr; }
  TScene* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

private:
  friend class TSceneNode;
  friend class TScene;
  struct TLink {
    TScene* Scene = nullptr;
  };
  std::shared_ptr<TLink> FLink;
};

// A node with a place and a size: it paints itself and its children on a canvas, answers hit tests,
// raises mouse and movement events and tells its scene which screen area to repaint. Abstract: the
// rectangle and the displacement are left to the descendants.
//
// Matrices are row vectors (p x M); a node's global matrix is its scene parent's global matrix x its
// own local matrix, so the root's local matrix applies first and the node's own last.
class TSceneNode : public TNode, public virtual IShape {
  OV_CLASS(TSceneNode, TNode)
public:
  TSceneNode();

  // --- relatives ---
  // The parent when it answers ISceneNode (uncounted), none otherwise.
  rtl::IPtr<ISceneNode> GetSceneParent() override;
  int32_t GetSceneChildCount() override;
  rtl::IPtr<ISceneNode> GetSceneChildAt(int32_t Index) override;
  int32_t GetSceneChildIndex(const rtl::IPtr<INode>& ANode) override;
  rtl::IPtr<IScene> GetScene() override;
  // The scene object, none outside a scene.
  TScene* GetSceneObject() const { return FScene.Get(); }
  // Passes the scene to the whole subtree, raising scene change on every node whose scene changes.
  virtual void SetScene(TScene* AScene);

  // --- properties ---
  void SetClipChildren(bool AValue) override;
  bool GetClipChildren() override;
  void SetOpacity(float AValue) override;
  float GetOpacity() override;
  float GetWidth();
  void SetWidth(float AValue);
  float GetHeight();
  void SetHeight(float AValue);

  // --- painting and invalidation ---
  // Paints the node and its subtree when the node is Visible.
  void Paint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;
  // Every scene child from index 0 upwards (index 0 lies beneath the others).
  void PaintChildren(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix);
  void Repaint() override;
  void RepaintRect(const rtl::TRectF& ARect) override;
  rtl::TRectF GetRepaintRect(bool WithChildren, float Inflate) override;
  // The scene's invalidator; none outside a scene or while the scene has none.
  virtual rtl::IPtr<IInvalidateRegion> GetInvalidateRegion();
  // Invalidates the area before a move together with the area after it.
  virtual void AfterMovementRepaint(const rtl::TRectF& APreviousRepaintRect);
  virtual void GetLocalRepaintCorners(TCorners& Corners);

  // --- geometry ---
  rtl::TRectF GetGlobalRect() override;
  rtl::TRectF GetGlobalRectWithChildren(int32_t AChildrenDepth) override;
  rtl::TRectF GetScreenRect() override;
  rtl::TRectF GetScreenRect(const rtl::TRectF& ARect);
  TCorners GetScreenCorners();
  TCorners GetScreenCorners(const rtl::TRectF& ARect);
  TCorners GetLocalCorners() override;
  TCorners GetGlobalCorners() override;
  rtl::TMatrix GetGlobalMatrix() override;
  rtl::TMatrix GetInverseGlobalMatrix() override;
  rtl::TMatrix GetLocalMatrix() override;
  rtl::TMatrix GetInverseLocalMatrix() override;
  rtl::TPointF GlobalToLocal(const rtl::TPointF& APoint) override;
  bool GetAllowRectModification() override;
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) override;
  rtl::TPointF GetCenterInGlobalSpace() override;
  void SetCenterInGlobalSpace(const rtl::TPointF& APosition) override;
  rtl::TPointF GetDisplacementToGetGlobalPosition(const rtl::TPointF& APosition) override;
  // A node without a placement or fill of its own answers these neutrally, as a layer does:
  // no own displacement or rectangle, scaling (1, 1), rotation 0, no fill; the setters change nothing.
  bool ContainsDisplacement() override;
  bool ContainsRect() override;
  void SetScaling(const rtl::TPointF& AScaling) override;
  rtl::TPointF GetScaling() override;
  void SetRotation(float ARotation) override;
  float GetRotation() override;
  void SetEnableFill(bool AValue) override;
  bool GetEnableFill() override;
  virtual rtl::IPtr<ISceneNode> AsSceneNode();

  // --- hit testing ---
  bool IsUnderGlobalPoint(const rtl::TPointF& APoint) override;
  // The deepest, topmost Active node under the point, from this node down.
  rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& APoint) override;
  // AMatrix is the global matrix of the scene parent; ALocalPoint receives the point in the found
  // node's local coordinates.
  rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                const rtl::TMatrix& AMatrix) override;
  // Also appends every Active node under the point to AnArray, deepest and topmost first, each after
  // its children.
  rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                const rtl::TMatrix& AMatrix,
                                                std::vector<rtl::IPtr<ISceneNode>>& AnArray) override;
  virtual bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint);
  // The inverse of the local matrix; false when it has none (a node squeezed to nothing).
  virtual bool InverseLocalMatrix(rtl::TMatrix& AnInverse);
  // True when the local matrix changes only through setters that call SceneGeometryChanged, so the
  // scene's hit index may keep it; false here, where a class may compute it from anything.
  virtual bool StableLocalMatrix();
  // True when the node is hit exactly where ARect.Contains(local point) holds and that rectangle
  // changes only through setters that call SceneGeometryChanged: the scene's hit index then tests
  // the rectangle it keeps, without asking the node. False here; a class that overrides
  // ContainsLocalPoint answers false unless its test is that rectangle's.
  virtual bool StableHitRect(rtl::TRectF& ARect);
  // The children asked by hit testing, from the topmost: M = AMatrix x local matrix is passed out as
  // TM; with ClipChildren only where this node itself is hit. ALocalPoint receives this node's local
  // point when no child answers.
  rtl::IPtr<ISceneNode> GetChildNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                     const rtl::TMatrix& AMatrix, rtl::TMatrix& TM);
  rtl::IPtr<ISceneNode> GetChildNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                     const rtl::TMatrix& AMatrix, rtl::TMatrix& TM,
                                                     std::vector<rtl::IPtr<ISceneNode>>& AnArray);

  // --- mouse: each raises the matching event with this node ---
  void MouseEnter() override;
  void MouseExit() override;
  void MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) override;
  void MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  void MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;

  // --- events ---
  void ConnectWillMove(const TWillMoveEvent& AnEvent) override;
  void DisconnectWillMove(const TWillMoveEvent& AnEvent) override;
  void DisconnectWillMoveObject(rtl::TObject* AnObject) override;
  void ConnectSceneChange(const TSceneChangeEvent& AnEvent) override;
  void DisconnectDidMove(const TDidMoveEvent& AnEvent) override;
  void DisconnectDidMoveObject(rtl::TObject* AnObject) override;
  void ConnectDidMove(const TDidMoveEvent& AnEvent) override;
  void DisconnectSceneChange(const TSceneChangeEvent& AnEvent) override;
  void DisconnectSceneChangeObject(rtl::TObject* AnObject) override;
  void ConnectMouseEnter(const TMouseEnterEvent& AnEvent) override;
  void DisconnectMouseEnter(const TMouseEnterEvent& AnEvent) override;
  void DisconnectMouseEnterObject(rtl::TObject* AnObject) override;
  void ConnectMouseExit(const TMouseExitEvent& AnEvent) override;
  void DisconnectMouseExit(const TMouseExitEvent& AnEvent) override;
  void DisconnectMouseExitObject(rtl::TObject* AnObject) override;
  void ConnectMouseMove(const TMouseMoveEvent& AnEvent) override;
  void DisconnectMouseMove(const TMouseMoveEvent& AnEvent) override;
  void DisconnectMouseMoveObject(rtl::TObject* AnObject) override;
  void ConnectMouseDown(const TMouseDownEvent& AnEvent) override;
  void DisconnectMouseDown(const TMouseDownEvent& AnEvent) override;
  void DisconnectMouseDownObject(rtl::TObject* AnObject) override;
  void ConnectMouseUp(const TMouseUpEvent& AnEvent) override;
  void DisconnectMouseUp(const TMouseUpEvent& AnEvent) override;
  void DisconnectMouseUpObject(rtl::TObject* AnObject) override;
  void ConnectRectChange(const TRectChangeEvent& AnEvent) override;
  void DisconnectRectChange(const TRectChangeEvent& AnEvent) override;
  void DisconnectRectChangeObject(rtl::TObject* AnObject) override;

  // --- overrides of the node ---
  // Tells the scene first, so that it drops the node as hovered or pressed.
  void Detach() override;
  bool SetChildIndex(const rtl::IPtr<INode>& AChild, int32_t AnIndex) override;
  // The node's SetMode, then a repaint (also when nothing changed).
  void SetMode(const TModeSet& AMode) override;

protected:
  // M = AParentMatrix x local matrix; here only the children are painted with M. Drawing nodes set the
  // canvas matrix to M x the scene's view-projection-viewport matrix, draw locally, then paint their
  // children.
  virtual void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix);

  void AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) override;
  void RemovedChild(const rtl::IPtr<INode>& ANode) override;
  void SettedParent(const rtl::IPtr<INode>& ANode) override;
  void MovedChildToFront(const rtl::IPtr<INode>& ANode) override;
  void MovedChildToBack(const rtl::IPtr<INode>& ANode) override;
  void ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>& ChildrenList) override;

  void EmitWillMove(const rtl::IPtr<ISceneNode>& ANode);
  void EmitDidMove(const rtl::IPtr<ISceneNode>& ANode);
  void EmitSceneChange(const rtl::IPtr<ISceneNode>& ANode, const rtl::IPtr<IScene>& AnOldScene,
                       const rtl::IPtr<IScene>& ANewScene);
  void EmitMouseEnter(const rtl::IPtr<ISceneNode>& ANode);
  void EmitMouseExit(const rtl::IPtr<ISceneNode>& ANode);
  void EmitMouseMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged);
  void EmitMouseDown(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);
  void EmitMouseUp(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);
  void EmitRectChange(const rtl::IPtr<ISceneNode>& ANode, const rtl::TRectF& AnOldRect, const rtl::TRectF& ANewRect);

  // The view-projection-viewport matrix of the node's scene, computed afresh (identity outside a
  // scene).
  rtl::TMatrix SceneScreenMatrix();
  // The rectangle's corners mapped to screen coordinates (global ones outside a scene).
  static rtl::TRectF ScreenBounds(const TCorners& AGlobalCorners, TSceneNode* ANode);

  float FOpacity = 1;
  TSceneRef FScene;

private:
  friend struct THitIndex;

  // A scene child, and the same child as a node of this class when it is one: hit tests and paint
  // passes walk those without a cast per child.
  struct TSceneChild {
    rtl::IPtr<ISceneNode> Node;
    TSceneNode* Own = nullptr;
  };
  static TSceneChild SceneChild(rtl::IPtr<ISceneNode> ANode);

  void RebuildSceneChildren(const std::vector<rtl::IPtr<INode>>& AChildren, int32_t ACount);
  void InvalidateChild(const rtl::IPtr<ISceneNode>& AChild);

  // The hit test below this node, with the inverse of its scene parent's global matrix: a node's
  // local point is the global point mapped by its inverse local matrix, then by that inverse, so no
  // matrix is inverted on the way down. The same answers as GetNodeUnderGlobalPoint describes.
  rtl::IPtr<ISceneNode> HitNode(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                const rtl::TMatrix& AParentInverse);
  rtl::IPtr<ISceneNode> HitNodes(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                 const rtl::TMatrix& AParentInverse, std::vector<rtl::IPtr<ISceneNode>>& AnArray);

  // The parent as a scene node, uncounted.
  ISceneNode* SceneParent();

  bool FClipChildren = false;
  std::vector<TSceneChild> FSceneChildren;
  int32_t FSceneChildrenCount = 0;
};

// The inverse of a scene matrix (in double for the affine matrices nodes have); false when it has
// none.
bool InvertSceneMatrix(const rtl::TMatrix& AMatrix, rtl::TMatrix& AnInverse);
// A x B, spelled out for the affine matrices nodes have (third column 0, 0, 1).
rtl::TMatrix MultiplySceneMatrices(const rtl::TMatrix& A, const rtl::TMatrix& B);

// A scene node with a place of its own: displacement, scaling and rotation (radians) make up its local
// matrix, scaling x rotation x translation; every change raises will move and did move around it.
class TLocationNode : public TSceneNode {
  OV_CLASS(TLocationNode, TSceneNode)
public:
  rtl::TPointF GetDisplacement() override;
  // Nothing when D equals the displacement in both coordinates.
  void SetDisplacement(const rtl::TPointF& ADisplacement) override;
  rtl::TPointF GetScaling() override;
  void SetScaling(const rtl::TPointF& AScaling) override;
  float GetRotation() override;
  void SetRotation(float ARotation) override;
  bool ContainsDisplacement() override;
  rtl::TMatrix GetLocalMatrix() override;

protected:
  bool InverseLocalMatrix(rtl::TMatrix& AnInverse) override;
  bool StableLocalMatrix() override { return true; }

private:
  // Written through the setters only, which keep the matrices below and announce the change.
  rtl::TPointF FDisplacement;
  rtl::TPointF FScaling{1, 1};
  float FRotation = 0;

  // Will move, the old repaint area, the change, the repaint of both areas, did move.
  template <class F>
  void Move(F AChange);
  // Makes the matrices for the placement the fields hold now; only the setters call it, so reading
  // a node's geometry never writes (worker threads read it while the scene's thread paints).
  void PlacementChanged();
  bool PlacementIsCurrent() const;

  struct TPlacement {
    rtl::TPointF Displacement, Scaling{1, 1};
    float Rotation = 0;
  };
  TPlacement FMatricesOf;
  rtl::TMatrix FLocalMatrix = rtl::TMatrix::Identity();
  rtl::TMatrix FInverseLocalMatrix = rtl::TMatrix::Identity();
  bool FLocalMatrixInvertible = true;
};

// A grouping node without geometry of its own: its rectangle is the union of its shapes' global
// rectangles, and displacing it shifts its shapes. A layer itself is never hit; its children are.
class TLayer : public TSceneNode {
  OV_CLASS(TLayer, TSceneNode)
  OV_INTERFACES(TSceneNode, IShape, INode, ISceneNode)
public:
  // Keeps the class, with its type information, creatable by name.
  static void Dummy() {}

  rtl::TRectF GetGlobalRect() override;
  rtl::TRectF GetRect() override;
  void SetRect(const rtl::TRectF& ARect) override;
  rtl::TPointF GetDisplacement() override;
  // A shift, not a position: every shape child moves by D; the layer stores nothing.
  void SetDisplacement(const rtl::TPointF& ADisplacement) override;
  // The children's union is already global: its corners are mapped back into the layer's space, so
  // that global corners, global and repaint rectangles are that union, wherever the layer is.
  TCorners GetLocalCorners() override;
  rtl::TRectF GetScreenRect() override;

protected:
  bool StableLocalMatrix() override { return true; }
};

// A plain entity that holds the screen size of the area a scene is shown in.
class TViewport : public TEntity, public virtual IViewport {
  OV_CLASS(TViewport, TEntity)
  OV_INTERFACES(TEntity, IViewport)
public:
  static void Dummy() {}
  // Maps the projection's unit square onto ARect, y pointing down: (-1, +1) to the top-left corner.
  static rtl::TMatrix GetViewportMatrix(const rtl::TRectF& ARect);

  // Does nothing: the rectangle changes only through SetViewportAspectRatio.
  void SetViewport(const rtl::TRectF& ARect) override;
  rtl::TRectF GetViewport() override;
  void SetViewportAspectRatio(float AValue) override;
  float GetViewportAspectRatio() override;
  // Always raises: the screen's aspect follows from its size.
  void SetScreenAspectRatio(float AValue) override;
  float GetScreenAspectRatio() override;
  void SetScreenSize(float AWidth, float AHeight) override;
  rtl::TSizeF GetScreenSize() override;
  rtl::TRectF GetScreenRect() override;

private:
  rtl::TRectF FViewport;
  rtl::TSizeF FScreenSize;
};

// Decides which part of the global plane the scene shows (its frustum, in its own local space) and
// at which zoom and angle. Never painted, never hit; every move repaints the whole picture.
class TCamera : public TLocationNode, public virtual ICamera {
  OV_CLASS(TCamera, TLocationNode)
  OV_INTERFACES(TLocationNode, INode, ISceneNode, IShape, ICamera)
public:
  static void Dummy() {}

  float GetFrustumAspectRatio() override;
  // The frustum's height becomes its width / AValue.
  void SetFrustumAspectRatio(float AValue) override;
  void SetFrustum(const rtl::TRectF& ARect) override;
  rtl::TRectF GetFrustum() override;
  // The inverse of the camera's global matrix.
  rtl::TMatrix GetViewMatrix() override;
  // The frustum onto the unit square (left to -1, right to +1, top to +1, bottom to -1); the identity
  // for a frustum narrower or lower than 0.0001.
  rtl::TMatrix GetProjectionMatrix() override;

  bool ContainsRect() override;
  rtl::TRectF GetRect() override;
  // Stores the frustum without a repaint.
  void SetRect(const rtl::TRectF& ARect) override;
  void Repaint() override;
  void AfterMovementRepaint(const rtl::TRectF& APreviousRepaintRect) override;
  rtl::TRectF GetRepaintRect(bool WithChildren, float Inflate) override;
  rtl::TRectF GetScreenRect() override;

private:
  void InvalidateWholeScene();

  rtl::TRectF FFrustum;
};

// The root layer of a picture. It owns its viewport and holds the camera, the invalidator and the
// bundle; converts between viewport (screen) space and global space; paints the whole tree in one
// pass; and turns raw mouse input into enter, exit, move, down and up calls on the node under the
// pointer, a press capturing the pressed node until the release or a move without the button.
class TScene : public TLayer, public virtual IScene {
  OV_CLASS(TScene, TLayer)
  OV_INTERFACES(TLayer, ISceneNode, INode, IScene)
public:
  TScene();
  static void Dummy() {}
  // Names the scene "Scene" before it is announced as created.
  void AfterConstruction() override;
  // Takes the scene from the camera and the children before the node's destruction.
  void BeforeDestruction() override;

  rtl::IPtr<IViewport> GetViewport() override;
  // Stores the viewport and repaints.
  void SetViewport(const rtl::IPtr<IViewport>& AViewport) override;
  void SetCamera(const rtl::IPtr<ICamera>& ACamera) override;
  rtl::IPtr<ICamera> GetCamera() override;
  void SetInvalidator(const rtl::IPtr<IInvalidateRegion>& AnInvalidator) override;
  rtl::IPtr<IInvalidateRegion> GetInvalidateRegion() override;
  void SetBundle(const rtl::IPtr<IBundle>& ABundle) override;
  rtl::IPtr<IBundle> GetBundle() override;

  // --- spaces; a viewport of none stands for the scene's own ---
  // V x P x W for the screen of AViewport; the identity without a camera.
  rtl::TMatrix ComputeViewProjectionViewportMatrix(const rtl::IPtr<IViewport>& AViewport);
  rtl::TPointF ViewportSpaceToGlobalSpace(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  rtl::TPointF GlobalSpaceToViewportSpace(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  // Vectors ignore the translation; both always use the scene's own viewport.
  rtl::TPointF ViewportVectorToWorld(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  rtl::TPointF WorldVectorToViewport(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;

  // --- hit tests: the deepest, topmost Active node under the point, never the scene itself ---
  rtl::IPtr<ISceneNode> GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                       const rtl::TPointF& APoint) override;
  rtl::IPtr<ISceneNode> GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint) override;
  rtl::IPtr<ISceneNode> GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                       const rtl::TPointF& APoint,
                                                       std::vector<rtl::IPtr<ISceneNode>>& AnArray) override;
  rtl::IPtr<ISceneNode> GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint,
                                                     std::vector<rtl::IPtr<ISceneNode>>& AnArray) override;

  // --- mouse input, in viewport space ---
  void MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) override;
  void MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  void MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  void ConnectMouseMove(const TMouseMoveEvent& AnEvent) override;
  void DisconnectMouseMove(const TMouseMoveEvent& AnEvent) override;
  void DisconnectMouseMoveObject(rtl::TObject* AnObject) override;
  rtl::TPointF GetMouseDownPoint() override;
  rtl::TPointF GetLastMouseMovePoint() override;
  rtl::TPointF GetNodeMouseDownPoint() override;
  rtl::TPointF GetNodeLastMouseMovePoint() override;
  rtl::TPointF GetMouseDelta() override;
  // Drops the node as hovered or pressed.
  void NotifyDetach(const rtl::IPtr<ISceneNode>& ASceneNode);
  // The link by which the scene's nodes reach it; it reads as none once the scene has died.
  TSceneRef SelfRef() const;

  // --- painting ---
  void Repaint() override;
  void PaintScene(const rtl::IPtr<ILayer>& ALayer, const rtl::IPtr<ICanvas>& ACanvas) override;

  // --- the scene as a layer ---
  rtl::TRectF GetRect() override;
  bool GetAllowRectModification() override;
  rtl::TPointF GetDisplacement() override;
  void SetDisplacement(const rtl::TPointF& ADisplacement) override;
  void SetRect(const rtl::TRectF& ARect) override;
  rtl::TMatrix GetLocalMatrix() override;
  void SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) override;

  rtl::IPtr<ICanvas> FLastCanvas;
  rtl::IPtr<ICamera> FCamera;
  rtl::IPtr<IViewport> FViewport;
  rtl::IPtr<ISceneNode> FMouseNode;
  rtl::IPtr<ISceneNode> FDraggingNode;
  // The matrix of the current or last paint pass: global point to pixels.
  rtl::TMatrix FViewProjectionViewportMatrix = rtl::TMatrix::Identity();
  rtl::TPointF FMouseDelta;
  rtl::TPointF FMouseDownPoint;
  rtl::TPointF FLastMouseMovePoint;
  rtl::TPointF FLastMouseScreenPoint;
  rtl::TPointF FNodeMouseDownPoint;
  rtl::TPointF FNodeLastMouseMovePoint;
  rtl::IPtr<IInvalidateRegion> FInvalidateRegion;
  rtl::IPtr<IBundle> FBundle;
  bool FDrawingScene = false;

protected:
  void AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) override;
  void RemovedChild(const rtl::IPtr<INode>& ANode) override;

private:
  rtl::IPtr<IViewport> ViewportOrOwn(const rtl::IPtr<IViewport>& AViewport);
  // The point in global space and the node hit there, with the hit point in its local space.
  rtl::IPtr<ISceneNode> HitTest(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint);
  // The hit test through the scene's hit index; false when the index cannot answer (the walk does).
  bool IndexedHitTest(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                      std::vector<rtl::IPtr<ISceneNode>>* AnArray, rtl::IPtr<ISceneNode>& AResult);

  std::shared_ptr<TSceneRef::TLink> FSelfLink;
  std::shared_ptr<THitIndex> FHitIndex;
};

// Unit initialization: makes the concrete classes creatable by their unit-qualified names.
void InitializeSystemBeaconWardlingSceneClasses();
// Unit finalization: removes them again (a package that unloads leaves no class behind).
void FinalizeSystemBeaconWardlingSceneClasses();

}  // namespace wardling
