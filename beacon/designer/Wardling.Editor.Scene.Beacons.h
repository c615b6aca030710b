#pragma once
// The editing engine bound to the beacon scene: the design object that is the editor's view of one
// node, the engine that keeps one design object per registered node (made on request, or from the
// scene registry when a node is created or first named), and the object inspectors of design objects.
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.Scene.h"
#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"

namespace wardling::editor {

inline constexpr const char* SEditionObjectCorrupted = "Edition object corrupted";

// Raised by a design object around an interactive edit made through its selection frame.
using TShapeBeginRectUpdate = rtl::TMethod<void(const rtl::IPtr<IDesigningObject>& AnObject)>;
using TShapeEndRectUpdate = rtl::TMethod<void(const rtl::IPtr<IDesigningObject>& AnObject, bool Changed)>;
using TShapeBeginControlPointUpdate =
    rtl::TMethod<void(const rtl::IPtr<IDesigningObject>& AnObject, const std::vector<int32_t>& ASelection)>;
using TShapeEndControlPointUpdate = rtl::TMethod<void(const rtl::IPtr<IDesigningObject>& AnObject,
                                                      const std::vector<int32_t>& ASelection, bool Changed)>;

// 32 hexadecimal digits: an automatic node name (a GUID without braces and dashes).
bool IsStringGUID(const std::string& S);

class TDesignObject : public TEditionObject, public IDesigningObject {
  OV_CLASS(TDesignObject, TEditionObject)
  OV_INTERFACES(TEditionObject, IEditionObject, IDesigningObject)
public:
  TDesignObject(const rtl::IPtr<INode>& ANode, const rtl::IPtr<IDesignEngine>& AnEngine, bool RetainObject);
  void AfterConstruction() override;
  // A design object released while its node lives unlinks the node from the scene tree.
  void BeforeDestruction() override;

  rtl::IPtr<IEditionObject> AsEditionObject() override;

  // Identity and hierarchy. GetId and GetName raise "Edition object corrupted" once the node is gone.
  rtl::TGUID GetId() override;
  std::string GetName() override;
  std::string GetAlias() override;
  std::string GetParentName() override;
  void SetName(const std::string& AName) override;
  rtl::TObject* GetEditingObject() override;
  void Detach() override;
  int32_t GetChildIndex() override;
  void SetChildIndex(int32_t AnIndex) override;
  int32_t GetChildCount() override;
  // One entry per child; nil for a child without a design object (an editing visual).
  std::vector<rtl::IPtr<IEditionObject>> GetChildren() override;
  bool IsEditionHelper() override;
  rtl::IPtr<IEditionObject> GetParent() override;
  void SetParent(const rtl::IPtr<IEditionObject>& AnObject) override;
  // True in every case.
  bool RemoveDescendant(const rtl::IPtr<IEditionObject>& AChild) override;

  // Geometry.
  rtl::TRectF GetRect() override;
  void SetRect(const rtl::TRectF& ARect) override;
  rtl::TMatrix GetGlobalMatrix() override;
  void SetScaling(const rtl::TPointF&) override {}
  rtl::TPointF GetScaling() override;
  bool ContainsDisplacement() override;
  bool ContainsRect() override;
  void SetDisplacement(const rtl::TPointF& D) override;
  rtl::TPointF GetDisplacement() override;
  // The pivot is part of the contract only; nothing reads it.
  void SetRotationPivot(const rtl::TPointF&) override {}
  rtl::TPointF GetRotationPivot() override { return {}; }
  void SetRotationAngle(float A) override;
  float GetRotationAngle() override;
  rtl::TRectF GetGlobalRect() override;
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& P, bool G) override;
  rtl::TPointF GlobalToLocal(const rtl::TPointF& P) override;
  void SetEnableFill(bool V) override;
  bool GetEnableFill() override;
  void SetCloseContour(bool V) override;
  bool GetCloseContour() override;
  float GetOpacity() override;
  void SetOpacity(float V) override;
  // -1 (all bits set) without the property.
  uint32_t GetFillColor() override;
  void SetFillColor(uint32_t V) override;
  uint32_t GetStrokeColor() override;
  void SetStrokeColor(uint32_t V) override;
  void Repaint() override;

  // Control points; GetControlPointCount answers -1 for a node without points.
  std::vector<rtl::TPointF> GetControlPoints() override;
  void SetControlPoints(const std::vector<rtl::TPointF>& A) override;
  rtl::TPointF GetControlPoint(int32_t I) override;
  void SetControlPoint(int32_t I, const rtl::TPointF& P) override;
  bool AddControlPoint(const rtl::TPointF& P) override;
  bool RemoveControlPoint(int32_t I) override;
  int32_t GetControlPointCount() override;
  std::vector<TIntegerPair> GetControlPointConnections(int32_t I) override;
  void AddControlPointConnections(const std::vector<TIntegerPair>& A) override;
  void ConnectControlPoints(int32_t A, int32_t B) override;
  bool RemoveControlPointsConnection(int32_t A, int32_t B, bool D) override;
  bool ContainsConnection(int32_t A, int32_t B, bool D) override;
  int32_t GetControlPointIndex() override;
  void SetControlPointName(int32_t I, const std::string& AName) override;
  std::string GetControlPointName(int32_t I) override;

  // Scene, viewport and camera.
  void SetFrustum(const rtl::TRectF& R) override;
  rtl::TRectF GetFrustum() override;
  void FocusRect(const rtl::IPtr<rtl::IInterface>& AScene, const rtl::TRectF& ARect, float AFactor) override;
  void SetAsCurrentCamera(const rtl::IPtr<rtl::IInterface>& AScene) override;
  float GetFrustumAspectRatio() override;
  void SetFrustumAspectRatio(float V) override;
  void MouseMove(const rtl::TPointF& P, bool Dragged) override;
  void MouseDown(const rtl::TPointF& P) override;
  void MouseUp(const rtl::TPointF& P) override;
  rtl::TPointF GetMouseDelta() override;
  rtl::TPointF ViewportSpaceToGlobalSpace(const rtl::TPointF& P) override;
  rtl::TPointF GlobalSpaceToViewportSpace(const rtl::TPointF& P) override;
  rtl::TPointF ViewportVectorToWorld(const rtl::TPointF& P) override;
  rtl::TPointF WorldVectorToViewport(const rtl::TPointF& P) override;
  void PaintScene(const rtl::IPtr<rtl::IInterface>& ALayer, const rtl::IPtr<rtl::IInterface>& ACanvas) override;
  float GetScreenAspectRatio() override;
  void SetScreenAspectRatio(float V) override;
  void SetInvalidator(const rtl::IPtr<rtl::IInterface>& R) override;
  rtl::IPtr<rtl::IInterface> GetInvalidator() override;
  void SetScreenSize(float W, float H) override;
  rtl::TSizeF GetScreenSize() override;
  rtl::IPtr<rtl::IInterface> GetViewport() override;
  void SetViewport(const rtl::IPtr<rtl::IInterface>& V) override;

  // Hit tests, on the scene root only; scene nodes come back as the design objects of their names.
  rtl::IPtr<IDesigningObject> GetObjectUnderGlobalPoint(const rtl::TPointF& P) override;
  // The out list in the scene's order, without the nodes that have no design object.
  rtl::IPtr<IDesigningObject> GetObjectsUnderGlobalPoint(const rtl::TPointF& P,
                                                         std::vector<rtl::IPtr<IDesigningObject>>& AList) override;
  rtl::IPtr<IDesigningObject> GetObjectUnderViewportPoint(const rtl::TPointF& P) override;
  // The out list has one entry per node under the point, nil where a node has no design object.
  rtl::IPtr<IDesigningObject> GetObjectsUnderViewportPoint(const rtl::TPointF& P,
                                                           std::vector<rtl::IPtr<IDesigningObject>>& AList) override;

  // The edit notifications of the selection frame, relayed with this object in place of the shape.
  void SetOnShapeBeginRectUpdate(const TShapeBeginRectUpdate& E) { FOnShapeBeginRectUpdate = E; }
  void SetOnShapeEndRectUpdate(const TShapeEndRectUpdate& E) { FOnShapeEndRectUpdate = E; }
  void SetOnShapeBeginControlPointUpdate(const TShapeBeginControlPointUpdate& E) { FOnShapeBeginControlPointUpdate = E; }
  void SetOnShapeEndControlPointUpdate(const TShapeEndControlPointUpdate& E) { FOnShapeEndControlPointUpdate = E; }
  void ShapeBeginRectUpdate(const rtl::IPtr<IShape>& AShape);
  void ShapeEndRectUpdate(const rtl::IPtr<IShape>& AShape, bool Changed);
  void ShapeBeginControlPointUpdate(const rtl::IPtr<IControlPointsShape>& AShape, const std::vector<int32_t>& ASelection);
  void ShapeEndControlPointUpdate(const rtl::IPtr<IControlPointsShape>& AShape, const std::vector<int32_t>& ASelection,
                                  bool Changed);

private:
  template <class I>
  rtl::IPtr<I> NodeAs() {
    return rtl::Supports<I>(Node());
  }
  rtl::IPtr<INode> Named();
  rtl::IPtr<IScene> SceneNode() { return NodeAs<IScene>(); }
  rtl::IPtr<IViewport> SceneViewport();
  rtl::IPtr<IDesigningObject> ObjectOfSceneNode(const rtl::IPtr<ISceneNode>& ANode);
  rtl::IPtr<IDesigningObject> Self();
  uint32_t Color(const char* AName);
  void SetColor(const char* AName, uint32_t V);
  // The node is going: this object leaves its engine, kept alive to the end of the handler.
  void NodeDestroyed(const rtl::IPtr<INode>& ANode);
  void IgnoreMouseDown(const rtl::IPtr<ISceneNode>&, const rtl::TPointF&) {}
  void IgnoreMouseMove(const rtl::IPtr<ISceneNode>&, const rtl::TPointF&, bool) {}
  // Drops the inspector and the node's handlers of this object.
  void Unhook(const rtl::IPtr<INode>& ANode);

  TShapeEndRectUpdate FOnShapeEndRectUpdate;
  TShapeEndControlPointUpdate FOnShapeEndControlPointUpdate;
  TShapeBeginRectUpdate FOnShapeBeginRectUpdate;
  TShapeBeginControlPointUpdate FOnShapeBeginControlPointUpdate;
};

// The inspector of a node that is not a scene node: property changes come from the interceptor.
class TGenericDesignObjectInspector : public TObjectInspector {
  OV_CLASS(TGenericDesignObjectInspector, TObjectInspector)
public:
  explicit TGenericDesignObjectInspector(const rtl::IPtr<IEditionObject>& AnObject);
  // The node's own answer ("RefCount" is never designable; a beacon hides more).
  bool AllowDesignProperty(const std::string& APropertyName) override;
};

// The inspector of a scene node: the node's events become property-changed notifications.
class TDesignObjectInspector : public TObjectInspector {
  OV_CLASS(TDesignObjectInspector, TObjectInspector)
public:
  explicit TDesignObjectInspector(const rtl::IPtr<IEditionObject>& AnObject);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  bool AllowDesignProperty(const std::string& APropertyName) override;

  void NodePropertyChanged(const rtl::IPtr<INode>& ANode, const std::string& AName, const rtl::TValue& AnOld,
                           const rtl::TValue& ANew);
  void NodeNameChanged(const rtl::IPtr<INode>& ANode, const std::string& AnOld, const std::string& ANew);
  // "Parent", the old and the new parent as INode values.
  void NodeParentChanged(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOld, const rtl::IPtr<INode>& ANew);
  // "Displacement", "Rotation", "Scaling", each with the current value as old and new.
  void NodePositionChanged(const rtl::IPtr<ISceneNode>& ANode);
  // "Rect", "Width", "Height".
  void NodeRectChanged(const rtl::IPtr<ISceneNode>& ANode, const rtl::TRectF& AnOld, const rtl::TRectF& ANew);
  // Not connected: a change of points is reported by the rect change that follows it.
  void NodeControlPointsChanged(const rtl::IPtr<IControlPointsShape>&, bool) {}
};

class TDesigningEngine : public TEditorImplementation, public IDesignEngine {
  OV_CLASS(TDesigningEngine, TEditorImplementation)
  OV_INTERFACES(TEditorImplementation, IEditionEngine, IDesignEngine)
public:
  void AfterConstruction() override;
  void BeforeDestruction() override;

  rtl::IPtr<IEditionEngine> AsEditor() override;
  // Through the explicit registry of scene classes only; nil for any other name.
  rtl::IPtr<IEditionObject> CreateObject(const std::string& AClassName) override;
  rtl::IPtr<IEditionObject> CreateObjectIsolated(const std::string& AClassName) override;
  rtl::IPtr<IEditionObject> CreateObjectForNativeInterface(const std::string& AName, const std::string& AParent,
                                                           const rtl::IPtr<rtl::IInterface>& AnInterface) override;
  rtl::IPtr<IEditionObject> CreateObjectFromXML(const std::string& AName, const std::string& AnXML,
                                                const std::string& AParent) override;
  std::vector<rtl::IPtr<IEditionObject>> GetDescendants(const std::vector<rtl::IPtr<IEditionObject>>& Objects) override;
  void ReorderChildren(const std::vector<std::string>&) override {}
  void MoveChildToBack(const std::vector<std::string>&) override {}

  // Registers a design object for an existing node (the scene root); a node that already has one
  // keeps it.
  rtl::IPtr<IEditionObject> CreateObject(const rtl::IPtr<rtl::IInterface>& ANode, bool RetainObject);

  void CreatedSceneObject(const rtl::IPtr<INode>& ANewNode);
  void ChangedSceneObjectName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void ChangedSceneObjectId(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AnOldId, const rtl::TGUID& ANewId);

protected:
  // A design object's id is its node's, and every node reports its id changes to the scene registry.
  bool IdChangesReported(IEditionObject* AnObject) override;

private:
  rtl::IPtr<IEditionObject> Wrap(const rtl::IPtr<INode>& ANode, bool RetainObject);
  rtl::IPtr<IEditionObject> Make(const std::string& AClassName, bool Registered);
  void RegisterImplicit(const rtl::IPtr<INode>& ANode);
};

}  // namespace wardling::editor
