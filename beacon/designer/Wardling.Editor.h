#pragma once
// The editing contract of the map designer: every part of it (engine, commands, visuals, tools,
// property pane, form) talks to the others only through these interfaces. Scenes, layers, canvases,
// viewports and invalidators appear here as plain IInterface and are asked for their scene interface
// where they are used.
//
// The chains IEditionObject -> IDesigningObject and IEditionEngine -> IDesignEngine derive virtually,
// so that a base class implementing the parent interface once (the generic engine core) serves the
// derived interface of the classes built on it.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Value.h"

namespace wardling::editor {

struct IEditionEngine;
struct IEditionObject;
struct IObjectInspector;
struct IDesigningObject;

using TIntegerPair = wardling::TIntegerPair;

// --- events -----------------------------------------------------------------------------------------

// Raised by an engine after it created an object.
using TNewObjectEvent = rtl::TMethod<void(const rtl::IPtr<IEditionObject>& AnObject)>;
// Raised by an engine after it removed an object with notifications.
using TRemovedObjectEvent =
    rtl::TMethod<void(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<IEditionEngine>& AnEditor)>;
// Declared for callers; nothing raises it.
using TNameChanged = rtl::TMethod<void(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AnOldName,
                                       const std::string& ANewName)>;
// Raised by a selection before and after an object is added or removed.
using TSelectionChangeEvent = rtl::TMethod<void(const rtl::IPtr<IEditionObject>& AnObject)>;
// Raised by an inspector after a property of the inspected object changed.
using TPropertyChanged = rtl::TMethod<void(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AName,
                                           const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue)>;

// --- interfaces -------------------------------------------------------------------------------------

// The registry of the edited objects of one scene and their factory. Names are compared ignoring case.
struct IEditionEngine : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{DA2BE517-60CF-47A6-BDC5-183EF06EBE59}");
  virtual std::vector<std::string> FilterNames(const std::vector<std::string>& Names) = 0;
  virtual std::vector<std::string> GetAllObjectNames() = 0;
  virtual std::vector<rtl::IPtr<IEditionObject>> GetAllObjects() = 0;
  virtual int32_t GetObjectCount() = 0;
  virtual bool ContainsObject(const std::string& AName) = 0;
  virtual bool ContainsObject(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  // A node of the class with that unit-qualified name, registered, OnCreate raised.
  virtual rtl::IPtr<IEditionObject> CreateObject(const std::string& AClassName) = 0;
  virtual rtl::IPtr<IEditionObject> CreateObjectIsolated(const std::string& AClassName) = 0;
  // Names the node AName, puts it under the object AParent and answers its registered object.
  virtual rtl::IPtr<IEditionObject> CreateObjectForNativeInterface(const std::string& AName, const std::string& AParent,
                                                                   const rtl::IPtr<rtl::IInterface>& AnInterface) = 0;
  virtual rtl::IPtr<IEditionObject> CreateObjectFromXML(const std::string& AName, const std::string& AnXML,
                                                        const std::string& AParent) = 0;
  // Reserved; no effect in the engines of this system.
  virtual void ReorderChildren(const std::vector<std::string>& Children) = 0;
  virtual rtl::IPtr<IEditionObject> GetObject(const std::string& AName) = 0;
  virtual rtl::IPtr<IEditionObject> GetObject(const rtl::TGUID& AnId) = 0;
  virtual void Clear(bool DeleteNatives) = 0;
  virtual bool RemoveObject(const std::string& AName, bool CallNotifications) = 0;
  virtual bool RemoveObject(const rtl::IPtr<IEditionObject>& AnObject, bool CallNotifications) = 0;
  virtual rtl::IPtr<IEditionObject> LastObject() = 0;
  virtual void SetOnCreate(const TNewObjectEvent& AnEvent) = 0;
  virtual TNewObjectEvent GetOnCreate() = 0;
  virtual void SetOnRemove(const TRemovedObjectEvent& AnEvent) = 0;
  virtual TRemovedObjectEvent GetOnRemove() = 0;
  // The objects whose nodes lie below the nodes of Objects.
  virtual std::vector<rtl::IPtr<IEditionObject>> GetDescendants(const std::vector<rtl::IPtr<IEditionObject>>& Objects) = 0;
};

// The engine of a beacon scene.
struct IDesignEngine : virtual IEditionEngine {
  static constexpr rtl::TGUID IID = OV_GUID("{B0868A9E-2AEC-4EF4-B9EF-ECFA931AFAA7}");
  // Reserved; no effect in the engine of this system.
  virtual void MoveChildToBack(const std::vector<std::string>& Children) = 0;
};

// One edited object: a wrapper around one scene node (its editing interface).
struct IEditionObject : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F74A22BD-9B6E-497B-A5C2-7C8683A0E902}");
  virtual rtl::TGUID GetId() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetAlias() = 0;
  // Empty at the top.
  virtual std::string GetParentName() = 0;
  virtual rtl::IPtr<IObjectInspector> GetObjectInspector() = 0;
  virtual void SetName(const std::string& AName) = 0;
  // Notification: the engine has unregistered the object.
  virtual void RemovedFromEditor(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
  // Asks its engine to unregister it, without notifications.
  virtual void RemoveFromEditor() = 0;
  // Notification: the engine has registered the object.
  virtual void AddedToEditor(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
  virtual rtl::TObject* GetObject() = 0;
  // The scene node as an object (for type information).
  virtual rtl::TObject* GetEditingObject() = 0;
  virtual rtl::IPtr<rtl::IInterface> GetEditingInterface() = 0;
  virtual void Detach() = 0;
  virtual int32_t GetChildIndex() = 0;
  virtual void SetChildIndex(int32_t AnIndex) = 0;
  // Whether this object holds a counted reference to its node.
  virtual void SetRetainObject(bool AStatus) = 0;
  virtual int32_t GetChildCount() = 0;
  virtual std::vector<rtl::IPtr<IEditionObject>> GetChildren() = 0;
  // The node is an editing helper (its modes include Edit).
  virtual bool IsEditionHelper() = 0;
  virtual rtl::IPtr<IEditionObject> GetParent() = 0;
  virtual void SetParent(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  virtual bool RemoveDescendant(const rtl::IPtr<IEditionObject>& AChild) = 0;
  virtual rtl::IPtr<IEditionEngine> GetEditor() = 0;
  // Not counted.
  virtual void SetEditor(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
};

// The design view of a scene node. Each operation applies as far as the node supports the scene
// interface it needs; otherwise it does nothing and a getter gives a neutral value.
struct IDesigningObject : virtual IEditionObject {
  static constexpr rtl::TGUID IID = OV_GUID("{186BF455-9728-4F9F-A953-5A66EA06BC6A}");
  // geometry
  virtual rtl::TRectF GetRect() = 0;
  virtual void SetRect(const rtl::TRectF& ARect) = 0;
  virtual rtl::TMatrix GetGlobalMatrix() = 0;
  virtual void SetScaling(const rtl::TPointF& AScaling) = 0;
  virtual rtl::TPointF GetScaling() = 0;
  // The node can be moved (keeps a displacement of its own).
  virtual bool ContainsDisplacement() = 0;
  // The node has a resizable rectangle.
  virtual bool ContainsRect() = 0;
  virtual void SetDisplacement(const rtl::TPointF& ADisplacement) = 0;
  virtual rtl::TPointF GetDisplacement() = 0;
  virtual void SetRotationPivot(const rtl::TPointF& ARotationPivot) = 0;
  virtual rtl::TPointF GetRotationPivot() = 0;
  virtual void SetRotationAngle(float ARotationAngle) = 0;
  virtual float GetRotationAngle() = 0;
  // control points
  virtual std::vector<rtl::TPointF> GetControlPoints() = 0;
  virtual void SetControlPoints(const std::vector<rtl::TPointF>& AnArray) = 0;
  virtual rtl::TPointF GetControlPoint(int32_t Index) = 0;
  virtual void SetControlPoint(int32_t Index, const rtl::TPointF& AValue) = 0;
  virtual bool AddControlPoint(const rtl::TPointF& AValue) = 0;
  virtual bool RemoveControlPoint(int32_t AnIndex) = 0;
  virtual int32_t GetControlPointCount() = 0;
  virtual std::vector<TIntegerPair> GetControlPointConnections(int32_t ANodeIndex) = 0;
  virtual void AddControlPointConnections(const std::vector<TIntegerPair>& Connections) = 0;
  virtual void ConnectControlPoints(int32_t FromPointIndex, int32_t ToPointIndex) = 0;
  virtual bool RemoveControlPointsConnection(int32_t FromPointIndex, int32_t ToPointIndex, bool UseDirection) = 0;
  virtual bool ContainsConnection(int32_t FromPointIndex, int32_t ToPointIndex, bool UseDirection) = 0;
  // For a path node: the index of the path point it stands for; -1 otherwise.
  virtual int32_t GetControlPointIndex() = 0;
  virtual void SetControlPointName(int32_t AControlPointIndex, const std::string& AName) = 0;
  virtual std::string GetControlPointName(int32_t AControlPointIndex) = 0;
  // painting and shape flags
  virtual void Repaint() = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  virtual void SetEnableFill(bool Value) = 0;
  virtual bool GetEnableFill() = 0;
  virtual void SetCloseContour(bool Value) = 0;
  virtual bool GetCloseContour() = 0;
  // camera
  virtual void SetFrustum(const rtl::TRectF& AFrustum) = 0;
  virtual rtl::TRectF GetFrustum() = 0;
  virtual void FocusRect(const rtl::IPtr<rtl::IInterface>& AScene, const rtl::TRectF& ARect, float InflateValue) = 0;
  virtual void SetAsCurrentCamera(const rtl::IPtr<rtl::IInterface>& AScene) = 0;
  virtual float GetFrustumAspectRatio() = 0;
  virtual void SetFrustumAspectRatio(float AValue) = 0;
  // scene input and hit testing (viewport points are passed to the scene)
  virtual void MouseMove(const rtl::TPointF& APoint, bool Dragged) = 0;
  virtual void MouseDown(const rtl::TPointF& APoint) = 0;
  virtual void MouseUp(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GetMouseDelta() = 0;
  virtual rtl::IPtr<IDesigningObject> GetObjectsUnderViewportPoint(const rtl::TPointF& APoint,
                                                                   std::vector<rtl::IPtr<IDesigningObject>>& AnArray) = 0;
  virtual rtl::IPtr<IDesigningObject> GetObjectUnderViewportPoint(const rtl::TPointF& APoint) = 0;
  virtual rtl::IPtr<IDesigningObject> GetObjectsUnderGlobalPoint(const rtl::TPointF& APoint,
                                                                 std::vector<rtl::IPtr<IDesigningObject>>& AnArray) = 0;
  virtual rtl::IPtr<IDesigningObject> GetObjectUnderGlobalPoint(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) = 0;
  virtual rtl::TPointF ViewportSpaceToGlobalSpace(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GlobalSpaceToViewportSpace(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF ViewportVectorToWorld(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF WorldVectorToViewport(const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GlobalToLocal(const rtl::TPointF& APoint) = 0;
  // scene output
  virtual void PaintScene(const rtl::IPtr<rtl::IInterface>& ALayer, const rtl::IPtr<rtl::IInterface>& ACanvas) = 0;
  virtual float GetScreenAspectRatio() = 0;
  // Part of the contract only: the viewport refuses a set aspect ratio (it follows from the screen
  // size), so the designer never calls it.
  virtual void SetScreenAspectRatio(float AValue) = 0;
  virtual void SetInvalidator(const rtl::IPtr<rtl::IInterface>& AnInvalidator) = 0;
  virtual rtl::IPtr<rtl::IInterface> GetInvalidator() = 0;
  virtual void SetScreenSize(float AWidth, float AHeight) = 0;
  virtual rtl::TSizeF GetScreenSize() = 0;
  // appearance and viewport
  virtual float GetOpacity() = 0;
  virtual void SetOpacity(float AnOpacity) = 0;
  virtual uint32_t GetFillColor() = 0;
  virtual void SetFillColor(uint32_t AValue) = 0;
  virtual uint32_t GetStrokeColor() = 0;
  virtual void SetStrokeColor(uint32_t AValue) = 0;
  virtual rtl::IPtr<rtl::IInterface> GetViewport() = 0;
  virtual void SetViewport(const rtl::IPtr<rtl::IInterface>& AViewport) = 0;
};

// The selected objects of one scene, each with the selection node (frame) made for it.
struct IEditionObjectSelection : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{92A24AFA-FC6F-4D75-94A0-51989665D441}");
  virtual std::vector<std::string> GetSelection() = 0;
  // The names of Names that are selected, in the order of Names.
  virtual std::vector<std::string> GetSelection(const std::vector<std::string>& Names) = 0;
  virtual std::vector<std::string> GetUnselection(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
  virtual std::vector<rtl::IPtr<IEditionObject>> GetSelectionObjects() = 0;
  virtual std::vector<rtl::IPtr<IEditionObject>> GetUnselectionObjects(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
  // Parallel to the selected objects.
  virtual std::vector<rtl::IPtr<rtl::IInterface>> GetSelectionNodes() = 0;
  virtual std::vector<rtl::IPtr<rtl::IInterface>> GetUnselectionNodes(const rtl::IPtr<IEditionEngine>& AnEditor) = 0;
  virtual bool Contains(const std::string& AName) = 0;
  virtual bool Contains(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  virtual void Clear() = 0;
  virtual void Add(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  virtual void Remove(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  // Shows or hides all selection nodes.
  virtual void SetActiveVisualization(bool AStatus) = 0;
  virtual void SetSelectionChanged(const TSelectionChangeEvent& AnEvent) = 0;
  virtual TSelectionChangeEvent GetSelectionChanged() = 0;
  virtual void SetSelectionWillChange(const TSelectionChangeEvent& AnEvent) = 0;
  virtual TSelectionChangeEvent GetSelectionWillChange() = 0;
};

// Property access to one edited object by property name, through type information.
struct IObjectInspector : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6FB1ADCF-F2BD-4BE0-9201-12E3B1048C23}");
  virtual rtl::IPtr<IEditionObject> GetEditingObject() = 0;
  virtual void SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) = 0;
  virtual rtl::TValue GetProperty(const std::string& APropertyName) = 0;
  virtual bool ContainsProperty(const std::string& APropertyName) = 0;
  // Shown and edited in the property pane.
  virtual bool AllowDesignProperty(const std::string& APropertyName) = 0;
  virtual TPropertyChanged GetOnPropertyChanged() = 0;
  virtual void SetOnPropertyChanged(const TPropertyChanged& AnEvent) = 0;
};

struct IEditionInputState;

// One mouse tool in use. Points are canvas (viewport) points.
struct IEditionAction : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{FBF438DB-D9BF-471D-9D52-4FF978EA50F0}");
  // False when the tool does not take the gesture (or is done at once).
  virtual bool BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) = 0;
  virtual void UpdateAction(const rtl::TPointF& APoint, bool Dragging) = 0;
  virtual void UpdateActionFoKey(uint16_t AKey) = 0;
  // False when the tool is finished.
  virtual bool EndAction(const rtl::TPointF& APoint) = 0;
  // Abandons the action now, undoing what it opened.
  virtual void ForceCloseAction() = 0;
  // True when the action is closed.
  virtual bool TryCloseAction() = 0;
};

// The tools in use, innermost last.
struct IActionStack : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{671C198B-A568-4D6F-BD3A-8236851542C6}");
  // Force-closes every action, innermost first, and empties the stack.
  virtual void FinishActions() = 0;
  // Asks the innermost action to close; pops it when it did.
  virtual bool TryFinishCurrentAction() = 0;
  virtual rtl::IPtr<IEditionAction> GetCurrentAction() = 0;
  virtual void PushAction(const rtl::IPtr<IEditionAction>& AnAction) = 0;
  // Drops the innermost action without closing it.
  virtual void PopAction() = 0;
};

// The modifier keys at a mouse event.
struct IEditionInputState : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{A1E8A5E4-BC7C-4127-B957-9829A3341EA2}");
  virtual void SetControlEnabled(bool AValue) = 0;
  virtual bool GetControlEnabled() = 0;
  virtual void SetShiftEnabled(bool AValue) = 0;
  virtual bool GetShiftEnabled() = 0;
};

// --- routines ---------------------------------------------------------------------------------------

// The items joined with ", ".
std::string GetStringList(const std::vector<std::string>& List);
// Depth first from AnObject (itself included, children in order): the first object whose name equals
// AName ignoring case; nil when none.
rtl::IPtr<IEditionObject> FindEditorObjectWithName(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AName);
std::vector<std::string> GetNames(const std::vector<rtl::IPtr<IEditionObject>>& Objects);

}  // namespace wardling::editor
