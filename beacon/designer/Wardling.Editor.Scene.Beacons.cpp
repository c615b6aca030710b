/*
 * Keeps one design object beside a scene node, so that the editor can read, change and watch the
 * node through it. Nodes reach TDesigningEngine in two ways: explicitly, through Make or
 * CreateObject, or implicitly, when TSceneRegistry reports a node created or renamed;
 * FCreateExplicitObject keeps the second way shut while the first is running. The engine wraps the
 * node in a TDesignObject, which forwards calls to whichever interfaces the node supports and
 * falls back to a neutral value otherwise. Its inspector turns node events into PropertyChanged
 * calls, and handlers are disconnected before a node is released or detached.
 */
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"

#include <cctype>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {
constexpr const char* BeaconsEditorUnit = "Wardling.Editor.Scene.Beacons";

rtl::IPtr<INode> AsNode(const rtl::IPtr<rtl::IInterface>& I) { return rtl::Supports<INode>(I); }

// The run-time's interface cast: nil stays nil, an object of the wrong kind raises.
template <class I, class J>
rtl::IPtr<I> Cast(const rtl::IPtr<J>& P) {
  if (!P) return nullptr;
  const rtl::IPtr<I> Result = rtl::Supports<I>(P);
  if (!Result) throw rtl::EIntfCastError("Interface not supported");
  return Result;
}
// A scene argument given as the scene itself or as the design object of the scene root.
rtl::IPtr<IScene> SceneOf(const rtl::IPtr<rtl::IInterface>& AScene) {
  if (const rtl::IPtr<IScene> S = rtl::Supports<IScene>(AScene)) return S;
  if (const auto O = rtl::Supports<IEditionObject>(AScene)) return rtl::Supports<IScene>(O->GetEditingInterface());
  return nullptr;
}

// The class of that name when it is a scene node class known to the type information; a name read
// from a stored project must not make an instance of anything else.
bool IsSceneNodeClass(const std::string& AClassName) {
  const rtl::TClass C = GetSharedRttiContext().FindType(AClassName);
  return C && C->InheritsFrom(TNode::StaticClass());
}
}  // namespace

OV_DEFINE_CLASS(TDesignObject, BeaconsEditorUnit) {}
OV_DEFINE_CLASS(TGenericDesignObjectInspector, BeaconsEditorUnit) {}
OV_DEFINE_CLASS(TDesignObjectInspector, BeaconsEditorUnit) {}
OV_DEFINE_CLASS(TDesigningEngine, BeaconsEditorUnit) {}

bool IsStringGUID(const std::string& S) {
  // Only the bare form counts: exactly 32 hexadecimal digits in either case. The usual
  // 36-character spelling with dashes fails on its length, and so does an empty string.
  if (S.size() != 32) return false;
  // The cast is needed because isxdigit is undefined for negative values, which a signed char
  // gives for bytes above 127.
  for (char C : S)
    if (!std::isxdigit(static_cast<unsigned char>(C))) return false;
  return true;
}

// --- TDesignObject ----------------------------------------------------------------------------------

TDesignObject::TDesignObject(const rtl::IPtr<INode>& ANode, const rtl::IPtr<IDesignEngine>& AnEngine, bool RetainObject)
    : TEditionObject(rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(ANode.Get())),
                     rtl::IPtr<IEditionEngine>(AnEngine), RetainObject) {}

void TDesignObject::AfterConstruction() {
  TEditionObject::AfterConstruction();
  // Without a node there is nothing to listen to, and the object stays without an inspector.
  const rtl::IPtr<INode> N = NodeAs<INode>();
  if (!N) return;
  N->ConnectDestroying(rtl::MakeMethod(this, &TDesignObject::NodeDestroyed));
  // A scene node gets the inspector that listens to the node's changes. The generic one for other
  // nodes connects no handlers here and only answers which properties may be shown.
  if (const rtl::IPtr<ISceneNode> S = NodeAs<ISceneNode>()) {
    S->ConnectMouseDown(rtl::MakeMethod(this, &TDesignObject::IgnoreMouseDown));
    S->ConnectMouseMove(rtl::MakeMethod(this, &TDesignObject::IgnoreMouseMove));
    FObjectInspector = rtl::New<TDesignObjectInspector>(AsEditionObject());
  } else {
    FObjectInspector = rtl::New<TGenericDesignObjectInspector>(AsEditionObject());
  }
}

// Cuts the links from the node back to this side: first the inspector is let go, then the handlers
// bound to this object are disconnected. NodeDestroyed is among them, so a node dying later no
// longer calls in here.
void TDesignObject::Unhook(const rtl::IPtr<INode>& ANode) {
  FObjectInspector.Reset();
  if (ANode) ANode->DisconnectEventObject(this);
}

void TDesignObject::BeforeDestruction() {
  // The node is unhooked before it leaves its parent, so this object's own teardown is not
  // reported back to it as a change. The local reference keeps the node alive through both steps.
  if (const rtl::IPtr<INode> N = NodeAs<INode>()) {
    Unhook(N);
    N->SetParent(nullptr);
  }
  TEditionObject::BeforeDestruction();
}

rtl::IPtr<IEditionObject> TDesignObject::AsEditionObject() {
  return rtl::IPtr<IEditionObject>(static_cast<IEditionObject*>(this));
}

rtl::IPtr<IDesigningObject> TDesignObject::Self() {
  return rtl::IPtr<IDesigningObject>(static_cast<IDesigningObject*>(this));
}

// GetId and GetName go through here and raise when the node is gone. The other getters use NodeAs
// directly and return a fallback instead, so use this one only where no fallback would make sense.
rtl::IPtr<INode> TDesignObject::Named() {
  const rtl::IPtr<INode> N = NodeAs<INode>();
  if (!N) throw rtl::Exception(SEditionObjectCorrupted);
  return N;
}

void TDesignObject::NodeDestroyed(const rtl::IPtr<INode>& ANode) {
  // The engine may hold the last reference to this object. Without Hold, RemoveObject could
  // destroy it before ReleaseNode has run.
  const rtl::IPtr<IEditionObject> Hold = AsEditionObject();
  Unhook(ANode);
  if (const auto E = GetEditor()) E->RemoveObject(Hold, true);
  ReleaseNode();
}

void TDesignObject::Detach() {
  const rtl::IPtr<IEditionObject> Hold = AsEditionObject();
  // Held until this object has forgotten it: a detached node may die with its last reference.
  const rtl::IPtr<INode> N = NodeAs<INode>();
  if (N) {
    // Unhooking first keeps the detach from coming back through NodeDestroyed, which would remove
    // and release a second time.
    Unhook(N);
    N->Detach();
  }
  if (const auto E = GetEditor()) E->RemoveObject(Hold, true);
  ReleaseNode();
}

rtl::TGUID TDesignObject::GetId() { return Named()->GetId(); }
std::string TDesignObject::GetName() { return Named()->GetName(); }

std::string TDesignObject::GetAlias() {
  const auto N = NodeAs<INode>();
  return N ? N->GetAlias() : std::string();
}

std::string TDesignObject::GetParentName() {
  const auto N = NodeAs<INode>();
  const auto P = N ? N->GetParent() : nullptr;
  return P ? P->GetName() : std::string();
}

void TDesignObject::SetName(const std::string& AName) {
  if (const auto N = NodeAs<INode>()) N->SetName(AName);
}

rtl::TObject* TDesignObject::GetEditingObject() { return rtl::GetObjectOf(Node()); }

int32_t TDesignObject::GetChildIndex() {
  const auto N = NodeAs<INode>();
  const auto P = N ? N->GetParent() : nullptr;
  // A node without a parent has no position, which is given as -1; SetChildIndex does nothing in
  // that case.
  return P ? P->GetChildIndex(N) : -1;
}

void TDesignObject::SetChildIndex(int32_t AnIndex) {
  const auto N = NodeAs<INode>();
  if (const auto P = N ? N->GetParent() : nullptr) P->SetChildIndex(N, AnIndex);
}

int32_t TDesignObject::GetChildCount() {
  const auto N = NodeAs<INode>();
  return N ? N->GetChildCount() : 0;
}

std::vector<rtl::IPtr<IEditionObject>> TDesignObject::GetChildren() {
  std::vector<rtl::IPtr<IEditionObject>> Result;
  const auto N = NodeAs<INode>();
  if (!N) return Result;
  const auto E = GetEditor();
  // The result has one entry for each child node, in the same order, so an index here is also a
  // child index of the node. A child the engine does not know gives a null entry: three children
  // and no engine give three nulls. Callers have to test each entry.
  for (int32_t I = 0; I < N->GetChildCount(); ++I) Result.push_back(E ? E->GetObject(N->GetChildAt(I)->GetId()) : nullptr);
  return Result;
}

bool TDesignObject::IsEditionHelper() {
  const auto N = NodeAs<INode>();
  return N && N->GetMode().Contains(TMode::Edit);
}

rtl::IPtr<IEditionObject> TDesignObject::GetParent() {
  const auto N = NodeAs<INode>();
  const auto P = N ? N->GetParent() : nullptr;
  const auto E = GetEditor();
  return P && E ? E->GetObject(P->GetId()) : nullptr;
}

void TDesignObject::SetParent(const rtl::IPtr<IEditionObject>& AnObject) {
  // Null takes the node out of its parent. So does an object whose editing interface is not a
  // node, because AsNode then gives null as well.
  if (const auto N = NodeAs<INode>()) N->SetParent(AnObject ? AsNode(AnObject->GetEditingInterface()) : nullptr);
}

bool TDesignObject::RemoveDescendant(const rtl::IPtr<IEditionObject>& AChild) {
  // The result is true even when nothing was removed, so it can't be used to learn whether AChild
  // was a descendant.
  const auto N = NodeAs<INode>();
  if (N && rtl::Supports<IDesigningObject>(AChild))
    if (const auto C = AsNode(AChild->GetEditingInterface())) N->RemoveDescendant(C);
  return true;
}

// --- geometry ---

rtl::TRectF TDesignObject::GetRect() {
  // A scene has a rectangle too, but SetRect writes only to shapes: for a scene root the value can
  // be read here and not changed.
  if (const auto S = NodeAs<IShape>()) return S->GetRect();
  if (const auto S = NodeAs<IScene>()) return S->GetRect();
  return {};
}

void TDesignObject::SetRect(const rtl::TRectF& ARect) {
  if (const auto S = NodeAs<IShape>()) S->SetRect(ARect);
}

rtl::TMatrix TDesignObject::GetGlobalMatrix() {
  const auto S = NodeAs<ISceneNode>();
  // Identity leaves points where they are, so callers can multiply by the result without first
  // asking whether the node has a place in the scene.
  return S ? S->GetGlobalMatrix() : rtl::TMatrix::Identity();
}

rtl::TPointF TDesignObject::GetScaling() {
  const auto S = NodeAs<IShape>();
  // A node that is not a shape gives a default-constructed point and not a scale of 1, so check
  // the kind of object before multiplying by it.
  return S ? S->GetScaling() : rtl::TPointF();
}

bool TDesignObject::ContainsDisplacement() {
  const auto S = NodeAs<IShape>();
  return S && S->ContainsDisplacement();
}

bool TDesignObject::ContainsRect() {
  const auto S = NodeAs<IShape>();
  return S && S->ContainsRect();
}

void TDesignObject::SetDisplacement(const rtl::TPointF& D) {
  if (const auto S = NodeAs<IShape>()) S->SetDisplacement(D);
}

rtl::TPointF TDesignObject::GetDisplacement() {
  const auto S = NodeAs<IShape>();
  return S ? S->GetDisplacement() : rtl::TPointF();
}

void TDesignObject::SetRotationAngle(float A) {
  if (const auto S = NodeAs<IShape>()) S->SetRotation(A);
}

float TDesignObject::GetRotationAngle() {
  const auto S = NodeAs<IShape>();
  return S ? S->GetRotation() : 0.0f;
}

rtl::TRectF TDesignObject::GetGlobalRect() {
  const auto S = NodeAs<ISceneNode>();
  return S ? S->GetGlobalRect() : rtl::TRectF();
}

rtl::TPointF TDesignObject::GetClosestPointToGlobalPoint(const rtl::TPointF& P, bool G) {
  const auto S = NodeAs<ISceneNode>();
  return S ? S->GetClosestPointToGlobalPoint(P, G) : rtl::TPointF();
}

rtl::TPointF TDesignObject::GlobalToLocal(const rtl::TPointF& P) {
  const auto S = NodeAs<ISceneNode>();
  return S ? S->GlobalToLocal(P) : rtl::TPointF();
}

void TDesignObject::SetEnableFill(bool V) {
  if (const auto S = NodeAs<IShape>()) S->SetEnableFill(V);
}

bool TDesignObject::GetEnableFill() {
  const auto S = NodeAs<IShape>();
  return S && S->GetEnableFill();
}

void TDesignObject::SetCloseContour(bool V) {
  // Only polygon shapes have a contour to close; for other shapes the call is ignored and
  // GetCloseContour gives false.
  if (const auto P = NodeAs<IPolygonShape>()) P->SetCloseContour(V);
}

bool TDesignObject::GetCloseContour() {
  const auto P = NodeAs<IPolygonShape>();
  return P && P->GetCloseContour();
}

float TDesignObject::GetOpacity() {
  const auto S = NodeAs<ISceneNode>();
  // The fallback is full opacity, so a node that cannot fade counts as fully visible.
  return S ? S->GetOpacity() : 1.0f;
}

void TDesignObject::SetOpacity(float V) {
  if (const auto S = NodeAs<ISceneNode>()) S->SetOpacity(V);
}

uint32_t TDesignObject::Color(const char* AName) {
  const auto N = NodeAs<INode>();
  // Colours are reached by property name and not through an interface, so any node with such a
  // property works, whether or not it is a shape. A missing node or an empty value gives
  // 0xFFFFFFFF, which a caller cannot tell from a colour that really has this value.
  const rtl::TValue V = N ? N->GetProperty(AName) : rtl::TValue();
  return V.IsEmpty() ? 0xFFFFFFFFu : static_cast<uint32_t>(V.AsOrdinal());
}

void TDesignObject::SetColor(const char* AName, uint32_t V) {
  if (const auto N = NodeAs<INode>()) N->SetProperty(AName, rtl::TValue(V));
}

uint32_t TDesignObject::GetFillColor() { return Color("FillColor"); }
void TDesignObject::SetFillColor(uint32_t V) { SetColor("FillColor", V); }
uint32_t TDesignObject::GetStrokeColor() { return Color("StrokeColor"); }
void TDesignObject::SetStrokeColor(uint32_t V) { SetColor("StrokeColor", V); }

void TDesignObject::Repaint() {
  // The two repaints are independent, so a change to a node that draws nothing itself still
  // refreshes the scene.
  if (const auto S = NodeAs<ISceneNode>()) S->Repaint();
  if (const auto S = SceneNode()) S->Repaint();
}

// --- control points ---

std::vector<rtl::TPointF> TDesignObject::GetControlPoints() {
  const auto C = NodeAs<IControlPointsShape>();
  // A node without control points gives an empty list, the same as a shape whose list is empty.
  // GetControlPointCount tells the two apart.
  return C ? C->GetControlPoints() : std::vector<rtl::TPointF>();
}

void TDesignObject::SetControlPoints(const std::vector<rtl::TPointF>& A) {
  if (const auto C = NodeAs<IControlPointsShape>()) C->SetControlPoints(A);
}

rtl::TPointF TDesignObject::GetControlPoint(int32_t I) {
  const auto C = NodeAs<IControlPointsShape>();
  return C ? C->GetControlPointAt(I) : rtl::TPointF();
}

void TDesignObject::SetControlPoint(int32_t I, const rtl::TPointF& P) {
  if (const auto C = NodeAs<IControlPointsShape>()) C->SetControlPointAt(I, P);
}

bool TDesignObject::AddControlPoint(const rtl::TPointF& P) {
  const auto C = NodeAs<IControlPointsShape>();
  return C && C->AddControlPoint(P);
}

bool TDesignObject::RemoveControlPoint(int32_t I) {
  const auto C = NodeAs<IControlPointsShape>();
  return C && C->RemoveControlPoint(I);
}

int32_t TDesignObject::GetControlPointCount() {
  const auto C = NodeAs<IControlPointsShape>();
  // Returns -1 when the node has no control points interface at all, as opposed to the count of a
  // shape that has one. Don't use the result as a size without testing it.
  return C ? C->GetControlPointCount() : -1;
}

std::vector<TIntegerPair> TDesignObject::GetControlPointConnections(int32_t I) {
  // Connections need the narrower interface. A shape may have control points and still give an
  // empty list here, and the calls below that add or connect then do nothing.
  const auto C = NodeAs<IConnectedControlPointsShape>();
  return C ? C->GetControlPointConnections(I) : std::vector<TIntegerPair>();
}

void TDesignObject::AddControlPointConnections(const std::vector<TIntegerPair>& A) {
  if (const auto C = NodeAs<IConnectedControlPointsShape>()) C->AddControlPointConnections(A);
}

void TDesignObject::ConnectControlPoints(int32_t A, int32_t B) {
  if (const auto C = NodeAs<IConnectedControlPointsShape>()) C->ConnectControlPoints(A, B);
}

bool TDesignObject::RemoveControlPointsConnection(int32_t A, int32_t B, bool D) {
  const auto C = NodeAs<IConnectedControlPointsShape>();
  return C && C->RemoveControlPointsConnection(A, B, D);
}

bool TDesignObject::ContainsConnection(int32_t A, int32_t B, bool D) {
  const auto C = NodeAs<IConnectedControlPointsShape>();
  return C && C->ContainsConnection(A, B, D);
}

int32_t TDesignObject::GetControlPointIndex() {
  const auto P = NodeAs<IPathNode>();
  // Only a path node stands for a control point of its own; other nodes give -1, which is no valid
  // index.
  return P ? P->GetControlPointIndex() : -1;
}

void TDesignObject::SetControlPointName(int32_t I, const std::string& AName) {
  if (const auto C = NodeAs<IConnectedControlPointsShape>())
    if (const auto P = C->GetControlPointNode(I)) P->SetName(AName);
}

std::string TDesignObject::GetControlPointName(int32_t I) {
  const auto C = NodeAs<IConnectedControlPointsShape>();
  const auto P = C ? C->GetControlPointNode(I) : nullptr;
  return P ? P->GetName() : std::string();
}

// --- scene, viewport, camera ---

rtl::IPtr<IViewport> TDesignObject::SceneViewport() {
  // The screen calls below go through here, so without a scene or without a viewport their setters
  // do nothing and their getters return a fallback.
  const auto S = SceneNode();
  return S ? S->GetViewport() : nullptr;
}

void TDesignObject::SetFrustum(const rtl::TRectF& R) {
  if (const auto C = NodeAs<ICamera>()) C->SetFrustum(R);
}

rtl::TRectF TDesignObject::GetFrustum() {
  const auto C = NodeAs<ICamera>();
  return C ? C->GetFrustum() : rtl::TRectF();
}

float TDesignObject::GetFrustumAspectRatio() {
  const auto C = NodeAs<ICamera>();
  // A ratio of 1 is a harmless divisor, where 0 would not be. GetScreenAspectRatio falls back to
  // the same value.
  return C ? C->GetFrustumAspectRatio() : 1.0f;
}

void TDesignObject::SetFrustumAspectRatio(float V) {
  if (const auto C = NodeAs<ICamera>()) C->SetFrustumAspectRatio(V);
}

void TDesignObject::FocusRect(const rtl::IPtr<rtl::IInterface>& AScene, const rtl::TRectF& ARect, float AFactor) {
  const auto C = NodeAs<ICamera>();
  const auto S = SceneOf(AScene);
  // This object must be the camera and the argument must lead to a scene; if either is missing,
  // the view stays as it was. SetAsCurrentCamera follows the same rule.
  if (C && S) TCameraHelper::FocusRect(C, S, ARect, AFactor);
}

void TDesignObject::SetAsCurrentCamera(const rtl::IPtr<rtl::IInterface>& AScene) {
  const auto C = NodeAs<ICamera>();
  const auto S = SceneOf(AScene);
  if (C && S) S->SetCamera(C);
}

void TDesignObject::MouseMove(const rtl::TPointF& P, bool Dragged) {
  if (const auto S = NodeAs<ISceneNode>()) S->MouseMove(nullptr, P, Dragged);
}

void TDesignObject::MouseDown(const rtl::TPointF& P) {
  if (const auto S = NodeAs<ISceneNode>()) S->MouseDown(nullptr, P);
}

void TDesignObject::MouseUp(const rtl::TPointF& P) {
  if (const auto S = NodeAs<ISceneNode>()) S->MouseUp(nullptr, P);
}

rtl::TPointF TDesignObject::GetMouseDelta() {
  const auto S = SceneNode();
  return S ? S->GetMouseDelta() : rtl::TPointF();
}

rtl::TPointF TDesignObject::ViewportSpaceToGlobalSpace(const rtl::TPointF& P) {
  const auto S = SceneNode();
  // The conversions here and below use the scene's own current viewport. Their results are only
  // good until that viewport is resized or replaced, so convert again instead of storing them.
  return S ? S->ViewportSpaceToGlobalSpace(S->GetViewport(), P) : rtl::TPointF();
}

rtl::TPointF TDesignObject::GlobalSpaceToViewportSpace(const rtl::TPointF& P) {
  const auto S = SceneNode();
  return S ? S->GlobalSpaceToViewportSpace(S->GetViewport(), P) : rtl::TPointF();
}

rtl::TPointF TDesignObject::ViewportVectorToWorld(const rtl::TPointF& P) {
  const auto S = SceneNode();
  return S ? S->ViewportVectorToWorld(S->GetViewport(), P) : rtl::TPointF();
}

rtl::TPointF TDesignObject::WorldVectorToViewport(const rtl::TPointF& P) {
  const auto S = SceneNode();
  return S ? S->WorldVectorToViewport(S->GetViewport(), P) : rtl::TPointF();
}

void TDesignObject::PaintScene(const rtl::IPtr<rtl::IInterface>& ALayer, const rtl::IPtr<rtl::IInterface>& ACanvas) {
  const auto S = SceneNode();
  const auto L = rtl::Supports<ILayer>(ALayer);
  const auto C = rtl::Supports<ICanvas>(ACanvas);
  // Layer and canvas arrive as plain interfaces. If one is of the wrong kind, nothing is painted
  // and nothing is raised, unlike in SetInvalidator.
  if (S && L && C) S->PaintScene(L, C);
}

float TDesignObject::GetScreenAspectRatio() {
  const auto V = SceneViewport();
  return V ? V->GetScreenAspectRatio() : 1.0f;
}

void TDesignObject::SetScreenAspectRatio(float A) {
  if (const auto V = SceneViewport()) V->SetScreenAspectRatio(A);
}

void TDesignObject::SetScreenSize(float W, float H) {
  if (const auto V = SceneViewport()) V->SetScreenSize(W, H);
}

rtl::TSizeF TDesignObject::GetScreenSize() {
  const auto V = SceneViewport();
  return V ? V->GetScreenSize() : rtl::TSizeF();
}

void TDesignObject::SetInvalidator(const rtl::IPtr<rtl::IInterface>& R) {
  // Null passes through Cast and reaches the scene as null, while an object of the wrong kind
  // raises EIntfCastError. The check happens only when there is a scene; without one, even a wrong
  // argument is ignored. SetViewport behaves the same way.
  if (const auto S = SceneNode()) S->SetInvalidator(Cast<IInvalidateRegion>(R));
}

rtl::IPtr<rtl::IInterface> TDesignObject::GetInvalidator() {
  const auto S = SceneNode();
  return S ? rtl::IPtr<rtl::IInterface>(S->GetInvalidateRegion()) : nullptr;
}

rtl::IPtr<rtl::IInterface> TDesignObject::GetViewport() {
  const auto V = SceneViewport();
  return V ? rtl::IPtr<rtl::IInterface>(V) : nullptr;
}

void TDesignObject::SetViewport(const rtl::IPtr<rtl::IInterface>& V) {
  if (const auto S = SceneNode()) S->SetViewport(Cast<IViewport>(V));
}

// --- hit tests ---

rtl::IPtr<IDesigningObject> TDesignObject::ObjectOfSceneNode(const rtl::IPtr<ISceneNode>& ANode) {
  // The hit tests turn a scene node into its design object here. The lookup goes by name, where
  // GetParent and GetChildren go by id, so a hit is found only under the name the node has now. A
  // node without a design object gives null; an edition object of another kind raises in Cast.
  const auto E = GetEditor();
  if (!ANode || !E) return nullptr;
  const rtl::IPtr<IEditionObject> O = E->GetObject(ANode->GetName());
  return O ? Cast<IDesigningObject>(O) : nullptr;
}

rtl::IPtr<IDesigningObject> TDesignObject::GetObjectUnderGlobalPoint(const rtl::TPointF& P) {
  const auto S = SceneNode();
  return S ? ObjectOfSceneNode(S->GetSceneNodeUnderGlobalPoint(P)) : nullptr;
}

rtl::IPtr<IDesigningObject> TDesignObject::GetObjectsUnderGlobalPoint(const rtl::TPointF& P,
                                                                      std::vector<rtl::IPtr<IDesigningObject>>& AList) {
  // Cleared before the scene test, so a caller never sees the hits of an earlier call.
  AList.clear();
  const auto S = SceneNode();
  if (!S) return nullptr;
  std::vector<rtl::IPtr<ISceneNode>> Nodes;
  const rtl::IPtr<ISceneNode> Top = S->GetSceneNodeUnderGlobalPoint(P, Nodes);
  // Nodes without a design object are left out, so the list can be shorter than the number of
  // nodes hit. The return value is looked up separately for the topmost node and can be null while
  // the list has entries.
  for (const auto& N : Nodes)
    if (const auto O = ObjectOfSceneNode(N)) AList.push_back(O);
  return ObjectOfSceneNode(Top);
}

rtl::IPtr<IDesigningObject> TDesignObject::GetObjectUnderViewportPoint(const rtl::TPointF& P) {
  const auto S = SceneNode();
  return S ? ObjectOfSceneNode(S->GetSceneNodeUnderViewportPoint(S->GetViewport(), P)) : nullptr;
}

rtl::IPtr<IDesigningObject> TDesignObject::GetObjectsUnderViewportPoint(const rtl::TPointF& P,
                                                                        std::vector<rtl::IPtr<IDesigningObject>>& AList) {
  AList.clear();
  const auto S = SceneNode();
  if (!S) return nullptr;
  std::vector<rtl::IPtr<ISceneNode>> Nodes;
  const rtl::IPtr<ISceneNode> Top = S->GetSceneNodeUnderViewportPoint(S->GetViewport(), P, Nodes);
  // A node without a design object leaves a null entry here, so the list keeps the length and
  // order of the nodes hit. Callers must test each entry, which GetObjectsUnderGlobalPoint does
  // not ask of them.
  for (const auto& N : Nodes) AList.push_back(ObjectOfSceneNode(N));
  return ObjectOfSceneNode(Top);
}

// --- relays ---

void TDesignObject::ShapeBeginRectUpdate(const rtl::IPtr<IShape>&) {
  // The selection frame calls these relays. They drop the shape and pass this design object
  // instead, so listeners work with edition objects only; an event without a listener is skipped.
  if (FOnShapeBeginRectUpdate) FOnShapeBeginRectUpdate(Self());
}

void TDesignObject::ShapeEndRectUpdate(const rtl::IPtr<IShape>&, bool Changed) {
  if (FOnShapeEndRectUpdate) FOnShapeEndRectUpdate(Self(), Changed);
}

void TDesignObject::ShapeBeginControlPointUpdate(const rtl::IPtr<IControlPointsShape>&,
                                                 const std::vector<int32_t>& ASelection) {
  // The indices in ASelection are passed on unchanged and refer to the shape's own control points.
  if (FOnShapeBeginControlPointUpdate) FOnShapeBeginControlPointUpdate(Self(), ASelection);
}

void TDesignObject::ShapeEndControlPointUpdate(const rtl::IPtr<IControlPointsShape>&,
                                               const std::vector<int32_t>& ASelection, bool Changed) {
  if (FOnShapeEndControlPointUpdate) FOnShapeEndControlPointUpdate(Self(), ASelection, Changed);
}

// --- inspectors -------------------------------------------------------------------------------------

namespace {
bool NodeAllowsDesignProperty(const rtl::IPtr<rtl::IInterface>& ANode, const std::string& APropertyName) {
  const rtl::IPtr<INode> N = AsNode(ANode);
  // The node decides which of its properties are shown. If it is already gone, or is not an INode,
  // nothing is held back.
  return !N || N->AllowDesignProperty(APropertyName);
}
}  // namespace

TGenericDesignObjectInspector::TGenericDesignObjectInspector(const rtl::IPtr<IEditionObject>& AnObject)
    : TObjectInspector(AnObject, true) {}

bool TGenericDesignObjectInspector::AllowDesignProperty(const std::string& APropertyName) {
  // The interface has to be locked first, since the inspector does not keep the node alive; Lock
  // gives null once the node is gone.
  return NodeAllowsDesignProperty(FNativeInterface.Lock(), APropertyName);
}

TDesignObjectInspector::TDesignObjectInspector(const rtl::IPtr<IEditionObject>& AnObject)
    : TObjectInspector(AnObject, false) {}

void TDesignObjectInspector::AfterConstruction() {
  TObjectInspector::AfterConstruction();
  const rtl::IPtr<rtl::IInterface> Native = FNativeInterface.Lock();
  // Each interface brings its own events, so the node's kind decides what is reported. A shape
  // reports property, name, parent, movement and rectangle changes; a scene node that is not a
  // shape gets no rectangle handler.
  if (const rtl::IPtr<INode> N = AsNode(Native)) {
    N->ConnectPropertyChange(rtl::MakeMethod(this, &TDesignObjectInspector::NodePropertyChanged));
    N->ConnectNameChange(rtl::MakeMethod(this, &TDesignObjectInspector::NodeNameChanged));
    N->ConnectParentChange(rtl::MakeMethod(this, &TDesignObjectInspector::NodeParentChanged));
  }
  if (const auto S = rtl::Supports<ISceneNode>(Native))
    S->ConnectDidMove(rtl::MakeMethod(this, &TDesignObjectInspector::NodePositionChanged));
  if (const auto S = rtl::Supports<IShape>(Native))
    S->ConnectRectChange(rtl::MakeMethod(this, &TDesignObjectInspector::NodeRectChanged));
}

void TDesignObjectInspector::BeforeDestruction() {
  // One call removes the handlers connected in AfterConstruction, whichever of them applied. If
  // the node went first, there is nothing left to disconnect.
  if (const rtl::IPtr<INode> N = AsNode(FNativeInterface.Lock())) N->DisconnectEventObject(this);
  TObjectInspector::BeforeDestruction();
}

bool TDesignObjectInspector::AllowDesignProperty(const std::string& APropertyName) {
  return NodeAllowsDesignProperty(FNativeInterface.Lock(), APropertyName);
}

void TDesignObjectInspector::NodePropertyChanged(const rtl::IPtr<INode>&, const std::string& AName,
                                                 const rtl::TValue& AnOld, const rtl::TValue& ANew) {
  PropertyChanged(AName, AnOld, ANew);
}

void TDesignObjectInspector::NodeNameChanged(const rtl::IPtr<INode>&, const std::string& AnOld, const std::string& ANew) {
  PropertyChanged("Name", rtl::TValue(AnOld), rtl::TValue(ANew));
}

void TDesignObjectInspector::NodeParentChanged(const rtl::IPtr<INode>&, const rtl::IPtr<INode>& AnOld,
                                               const rtl::IPtr<INode>& ANew) {
  PropertyChanged("Parent", rtl::TValue::From(AnOld), rtl::TValue::From(ANew));
}

void TDesignObjectInspector::NodePositionChanged(const rtl::IPtr<ISceneNode>& ANode) {
  const auto S = rtl::Supports<IShape>(ANode);
  // Displacement, rotation and scaling are read from the shape interface, so the movement of any
  // other scene node is not reported.
  if (!S) return;
  const rtl::TPointF D = S->GetDisplacement(), Scaling = S->GetScaling();
  const float R = S->GetRotation();
  // The move event carries no earlier values, so the current one is passed as both old and new. A
  // listener must take the call itself as the sign of change, since comparing the two would find
  // none. All three are sent because the event doesn't tell which of them moved.
  PropertyChanged("Displacement", rtl::TValue(D), rtl::TValue(D));
  PropertyChanged("Rotation", rtl::TValue(R), rtl::TValue(R));
  PropertyChanged("Scaling", rtl::TValue(Scaling), rtl::TValue(Scaling));
}

void TDesignObjectInspector::NodeRectChanged(const rtl::IPtr<ISceneNode>&, const rtl::TRectF& AnOld,
                                             const rtl::TRectF& ANew) {
  PropertyChanged("Rect", rtl::TValue(AnOld), rtl::TValue(ANew));
  // Width and height follow from the rectangle and are sent each time, changed or not. Going from
  // 10 by 4 to 10 by 6 reports Width as 10 to 10 and Height as 4 to 6.
  PropertyChanged("Width", rtl::TValue(AnOld.Width()), rtl::TValue(ANew.Width()));
  PropertyChanged("Height", rtl::TValue(AnOld.Height()), rtl::TValue(ANew.Height()));
}

// --- TDesigningEngine -------------------------------------------------------------------------------

void TDesigningEngine::AfterConstruction() {
  TEditorImplementation::AfterConstruction();
  // The registry is reached through static calls and is not tied to one project, so from here on
  // the engine hears of nodes it did not make itself. The handlers below filter them.
  TSceneRegistry::Connect(TCreatedObjectEvent(rtl::MakeMethod(this, &TDesigningEngine::CreatedSceneObject)));
  TSceneRegistry::Connect(TNameChangeEvent(rtl::MakeMethod(this, &TDesigningEngine::ChangedSceneObjectName)));
  TSceneRegistry::Connect(TIdChangeEvent(rtl::MakeMethod(this, &TDesigningEngine::ChangedSceneObjectId)));
}

void TDesigningEngine::BeforeDestruction() {
  // Disconnected before the base class tears down its part, so that no node event can reach an
  // engine that is half gone.
  TSceneRegistry::Disconnect(this);
  TEditorImplementation::BeforeDestruction();
}

rtl::IPtr<IEditionEngine> TDesigningEngine::AsEditor() {
  return rtl::IPtr<IEditionEngine>(static_cast<IEditionEngine*>(this));
}

rtl::IPtr<IEditionObject> TDesigningEngine::Wrap(const rtl::IPtr<INode>& ANode, bool RetainObject) {
  // The temporary from New lives until the end of this expression, so the interface pointer has
  // taken its own reference before the first one is dropped. The object is not in the engine's
  // list yet; that is left to the caller.
  return rtl::IPtr<IEditionObject>(
      rtl::New<TDesignObject>(ANode, rtl::IPtr<IDesignEngine>(static_cast<IDesignEngine*>(this)), RetainObject).Get());
}

rtl::IPtr<IEditionObject> TDesigningEngine::CreateObject(const rtl::IPtr<rtl::IInterface>& ANode, bool RetainObject) {
  const rtl::IPtr<INode> Node = AsNode(ANode);
  if (!Node) return nullptr;
  // The scene root names itself as it is made, which may already have registered it.
  if (const rtl::IPtr<IEditionObject> Known = GetObject(Node->GetId())) return Known;
  // RetainObject applies to the engine's list below, while the wrapper itself is given true in
  // either case. For a node already known above, the flag has no effect. FOnCreate is not called
  // on this path, unlike in Make and RegisterImplicit.
  const rtl::IPtr<IEditionObject> O = Wrap(Node, true);
  AddObject(O, RetainObject);
  return O;
}

rtl::IPtr<IEditionObject> TDesigningEngine::Make(const std::string& AClassName, bool Registered) {
  // Raised before the instance is made, because creating or naming a node is reported through
  // TSceneRegistry. With the flag down, CreatedSceneObject would register a wrapper of its own and
  // the node would end up with two.
  FCreateExplicitObject = true;
  // The destructor lowers the flag on every way out, including the early returns and exceptions.
  // If it stayed up, nodes made later by the scene would no longer get design objects.
  struct TReset {
    bool& F;
    ~TReset() { F = false; }
  } Reset{FCreateExplicitObject};
  // Tested before anything is created, so a refused class name never has its constructor run.
  if (!IsSceneNodeClass(AClassName)) return nullptr;
  const rtl::IPtr<INode> Node = AsNode(CreateInterfacedInstance(AClassName));
  if (!Node) return nullptr;
  const rtl::IPtr<IEditionObject> O = Wrap(Node, true);
  // An isolated object skips the engine's list but is still announced through FOnCreate. Lookups
  // by name or id won't find it through this call, so the caller has to hold on to the result.
  if (Registered) AddObject(O, true);
  if (FOnCreate) FOnCreate(O);
  return O;
}

rtl::IPtr<IEditionObject> TDesigningEngine::CreateObject(const std::string& AClassName) { return Make(AClassName, true); }

rtl::IPtr<IEditionObject> TDesigningEngine::CreateObjectIsolated(const std::string& AClassName) {
  return Make(AClassName, false);
}

namespace {
void AddToParent(const rtl::IPtr<IEditionObject>& AParent, const rtl::IPtr<INode>& ANode) {
  // Without a usable parent the node simply stays outside the tree; this is not treated as an
  // error.
  if (AParent)
    if (const rtl::IPtr<INode> P = AsNode(AParent->GetEditingInterface())) P->AddChild(ANode);
}
}  // namespace

rtl::IPtr<IEditionObject> TDesigningEngine::CreateObjectForNativeInterface(const std::string& AName,
                                                                          const std::string& AParent,
                                                                          const rtl::IPtr<rtl::IInterface>& AnInterface) {
  const rtl::IPtr<INode> Node = AsNode(AnInterface);
  if (!Node) return nullptr;
  // Naming is what registers the node: the change event leads to ChangedSceneObjectName, which
  // wraps it if its old name was empty or GUID-like. A node going from an empty name to "Gate" is
  // then found by the lookup at the end. One already called "Door" is not registered by the
  // rename, so the lookup depends on an earlier registration.
  Node->SetName(AName);
  AddToParent(GetObject(AParent), Node);
  return GetObject(AName);
}

rtl::IPtr<IEditionObject> TDesigningEngine::CreateObjectFromXML(const std::string& AName, const std::string& AnXML,
                                                               const std::string& AParent) {
  rtl::TObject* Root = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  // The node is used through Intf, which holds the reference; Root is only an output the call
  // requires. Text that can't be read gives null before anything is named or added to the scene.
  if (!UnserializeFromXMLString(Root, Intf, AnXML)) return nullptr;
  const rtl::IPtr<INode> Node = AsNode(Intf);
  if (!Node) return nullptr;
  // As in CreateObjectForNativeInterface, this rename has to come before the lookup, because it is
  // what gets the node its design object.
  Node->SetName(AName);
  AddToParent(GetObject(AParent), Node);
  return GetObject(AName);
}

std::vector<rtl::IPtr<IEditionObject>> TDesigningEngine::GetDescendants(
    const std::vector<rtl::IPtr<IEditionObject>>& Objects) {
  std::vector<rtl::IPtr<IEditionObject>> Result;
  struct TVisit {
    std::vector<rtl::IPtr<IEditionObject>>& R;
    void operator()(const rtl::IPtr<IEditionObject>& O) {
      // A node's children are added as a block before any of them is entered. If A has B and C, B
      // has D, D has F and C has E, the result for A is B, C, D, F, E. A null child is added too,
      // but not entered.
      const auto Children = O->GetChildren();
      R.insert(R.end(), Children.begin(), Children.end());
      for (const auto& C : Children)
        if (rtl::Supports<IDesigningObject>(C)) (*this)(C);
    }
  } Visit{Result};
  // The given objects are not part of the result unless they lie below another one. If both a node
  // and its child are passed, what lies below the child appears twice.
  for (const auto& O : Objects)
    if (rtl::Supports<IDesigningObject>(O)) Visit(O);
  return Result;
}

// One design object per node: a node that already has one (a layer registered at its creation and
// named when read from a project, or a node renamed to a GUID-like name and back) keeps it.
void TDesigningEngine::RegisterImplicit(const rtl::IPtr<INode>& ANode) {
  if (GetObject(ANode->GetId())) return;
  // The node was made elsewhere, so the wrapper gets false for RetainObject, where the explicit
  // paths pass true.
  const rtl::IPtr<IEditionObject> O = Wrap(ANode, false);
  // Added before FOnCreate runs, so a handler can already find the object through the engine.
  AddObject(O, true);
  if (FOnCreate) FOnCreate(O);
}

void TDesigningEngine::CreatedSceneObject(const rtl::IPtr<INode>& ANewNode) {
  if (FCreateExplicitObject) return;
  const std::string Name = ANewNode->GetName();
  // A node that already has a proper name is left alone; only an empty or GUID-like name counts as
  // not yet named.
  if (!Name.empty() && !IsStringGUID(Name)) return;
  // The comparison ignores case, and two empty strings are equal. An empty name with the alias
  // "Layer" is registered now, while a node with both empty waits until it is renamed.
  if (rtl::SameText(ANewNode->GetAlias(), Name)) return;
  RegisterImplicit(ANewNode);
}

void TDesigningEngine::ChangedSceneObjectName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName,
                                              const std::string& ANewName) {
  // Comes before the flag test because a rename must be passed on even while Make is running; only
  // the implicit registration is held back.
  NameChanged(AnOldName);
  if (FCreateExplicitObject) return;
  // Only the step from no proper name to some name registers a node: empty to "Gate" passes, as
  // does a GUID-like name to "Gate". "Gate" to "Door" and "Gate" to empty both stop here.
  if (!(AnOldName.empty() || IsStringGUID(AnOldName)) || ANewName.empty()) return;
  RegisterImplicit(ANode);
}

void TDesigningEngine::ChangedSceneObjectId(const rtl::IPtr<INode>&, const rtl::TGUID& AnOldId, const rtl::TGUID&) {
  // Only the old id is passed on. The new one needs no copy, since a design object's GetId asks
  // the node.
  IdChanged(AnOldId);
}

bool TDesigningEngine::IdChangesReported(IEditionObject* AnObject) {
  // Holds for design objects and classes derived from them, because their ids belong to scene
  // nodes, whose changes arrive in ChangedSceneObjectId. For other edition objects no such event
  // comes in here, so the answer is false.
  return dynamic_cast<TDesignObject*>(rtl::GetObjectOf(AnObject)) != nullptr;
}

}  // namespace wardling::editor
