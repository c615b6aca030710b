/*
 * Wraps scene nodes in edition objects and keeps those objects in an engine, so that editing code
 * can run against real nodes. Nodes made on request pass through Make, which raises
 * FCreateExplicitObject so that the two registry handlers ignore the events it causes; other nodes
 * enter through those handlers or through Register. A wrapper looks up the node interface it needs
 * at each call and usually answers a neutral value when there is none. It also listens to its
 * node, and leaves the engine when the node is destroyed or is detached through it. The selection
 * at the end adds an edit-mode layer to the scene root for an object being selected.
 */
#include "TestDesignEngine.h"

#include <cctype>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling::editor::test {

namespace {

// The wrapped node may be a scene, a shape, a path node or a plain layer. What an operation can do
// depends on the interfaces that node supports, so a call the node has no interface for changes
// nothing or returns a default, and callers need not know the kind of node beforehand.
class TTestDesignObject : public TEditionObject, public IDesigningObject {
  OV_INTERFACES(TEditionObject, IEditionObject, IDesigningObject)
public:
  // The node goes to the base as a plain IInterface; NodeAs later queries the specific interfaces
  // back from it.
  TTestDesignObject(const rtl::IPtr<INode>& ANode, const rtl::IPtr<IEditionEngine>& AnEditor, bool RetainObject)
      : TEditionObject(rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(ANode.Get())), AnEditor,
                       RetainObject) {}

  // The steps that hand out pointers to this object wait until it is fully constructed, and the
  // base's own step runs before them.
  void AfterConstruction() override {
    TEditionObject::AfterConstruction();
    if (const auto N = NodeAs<INode>()) {
      N->ConnectDestroying(rtl::MakeMethod(this, &TTestDesignObject::NodeDestroyed));
      N->ConnectParentChange(rtl::MakeMethod(this, &TTestDesignObject::NodeParentChanged));
    }
    // NodeParentChanged reports to this inspector. Detach and NodeDestroyed drop it before they
    // touch anything else.
    FObjectInspector = rtl::New<TObjectInspector>(AsEditionObject(), false);
  }

  void BeforeDestruction() override {
    // The node can outlive this object, so both handlers must be taken off it here; otherwise its
    // next event would call into a destroyed object.
    if (const auto N = NodeAs<INode>()) N->DisconnectEventObject(this);
    TEditionObject::BeforeDestruction();
  }

  rtl::IPtr<IEditionObject> AsEditionObject() override {
    return rtl::IPtr<IEditionObject>(static_cast<IEditionObject*>(this));
  }

  // --- identity, hierarchy ---
  rtl::TGUID GetId() override { return Named()->GetId(); }
  std::string GetName() override { return Named()->GetName(); }
  std::string GetAlias() override {
    const auto N = NodeAs<INode>();
    return N ? N->GetAlias() : std::string();
  }
  std::string GetParentName() override {
    const auto N = NodeAs<INode>();
    const auto P = N ? N->GetParent() : nullptr;
    return P ? P->GetName() : std::string();
  }
  void SetName(const std::string& AName) override {
    if (const auto N = NodeAs<INode>()) N->SetName(AName);
  }
  rtl::TObject* GetEditingObject() override { return rtl::GetObjectOf(Node()); }
  void Detach() override {
    // Hold keeps this object alive to the end of the method. The engine may own the last other
    // reference, and without Hold the removal below could destroy the object before ReleaseNode
    // runs.
    const rtl::IPtr<IEditionObject> Hold = AsEditionObject();
    // Held until this object has forgotten it: a detached node may die with its last reference.
    const rtl::IPtr<INode> N = NodeAs<INode>();
    if (N) {
      // The handlers are cut before the node is detached, so the detach cannot come back through
      // NodeParentChanged or NodeDestroyed and start the removal a second time.
      FObjectInspector.Reset();
      N->DisconnectEventObject(this);
      N->Detach();
    }
    // Runs even when there was no node, so the engine does not keep an entry for an empty object.
    // ReleaseNode comes after it because GetId and GetName throw once the node is gone.
    if (const auto E = GetEditor()) E->RemoveObject(Hold, true);
    ReleaseNode();
  }
  int32_t GetChildIndex() override {
    const auto N = NodeAs<INode>();
    const auto P = N ? N->GetParent() : nullptr;
    // -1 stands for a node without a parent, such as the root, as well as for a missing node.
    return P ? P->GetChildIndex(N) : -1;
  }
  void SetChildIndex(int32_t AnIndex) override {
    const auto N = NodeAs<INode>();
    if (const auto P = N ? N->GetParent() : nullptr) P->SetChildIndex(N, AnIndex);
  }
  int32_t GetChildCount() override {
    const auto N = NodeAs<INode>();
    return N ? N->GetChildCount() : 0;
  }
  std::vector<rtl::IPtr<IEditionObject>> GetChildren() override {
    std::vector<rtl::IPtr<IEditionObject>> Result;
    const auto N = NodeAs<INode>();
    const auto E = GetEditor();
    if (!N) return Result;
    // Each child keeps its place in the result, so an index here is also the node's child index. A
    // child without a registered object leaves a null entry: three children with the second
    // unregistered give object, null, object. Callers must test the entries.
    for (int32_t I = 0; I < N->GetChildCount(); ++I) Result.push_back(E ? E->GetObject(N->GetChildAt(I)->GetId()) : nullptr);
    return Result;
  }
  bool IsEditionHelper() override {
    const auto N = NodeAs<INode>();
    // Edit mode is what marks a helper; the frames made by TTestSelection carry it and so answer
    // true if they are wrapped.
    return N && N->GetMode().Contains(TMode::Edit);
  }
  rtl::IPtr<IEditionObject> GetParent() override {
    const auto N = NodeAs<INode>();
    const auto P = N ? N->GetParent() : nullptr;
    const auto E = GetEditor();
    // The parent is looked up by id in the engine, not by walking wrappers, so a parent node that
    // was never registered gives null although the node does have a parent.
    return P && E ? E->GetObject(P->GetId()) : nullptr;
  }
  void SetParent(const rtl::IPtr<IEditionObject>& AnObject) override {
    // A null object is passed on as a null parent, and so is an object whose interface is not a
    // node.
    if (const auto N = NodeAs<INode>())
      N->SetParent(AnObject ? rtl::Supports<INode>(AnObject->GetEditingInterface()) : nullptr);
  }
  bool RemoveDescendant(const rtl::IPtr<IEditionObject>& AChild) override {
    const auto N = NodeAs<INode>();
    if (N && AChild)
      if (const auto C = rtl::Supports<INode>(AChild->GetEditingInterface())) N->RemoveDescendant(C);
    return true;
  }

  // --- geometry ---
  rtl::TRectF GetRect() override {
    // A shape is tried first, then a scene; other nodes give the empty rectangle. SetRect reaches
    // only shapes, so a scene's rectangle can be read through this object but not changed.
    if (const auto S = NodeAs<IShape>()) return S->GetRect();
    if (const auto S = NodeAs<IScene>()) return S->GetRect();
    return {};
  }
  void SetRect(const rtl::TRectF& ARect) override {
    if (const auto S = NodeAs<IShape>()) S->SetRect(ARect);
  }
  rtl::TMatrix GetGlobalMatrix() override {
    const auto S = NodeAs<ISceneNode>();
    // Identity leaves points unchanged, which suits a node that has no place in scene coordinates.
    return S ? S->GetGlobalMatrix() : rtl::TMatrix::Identity();
  }
  void SetScaling(const rtl::TPointF&) override {}
  rtl::TPointF GetScaling() override { return Shape([](auto& S) { return S->GetScaling(); }, rtl::TPointF()); }
  bool ContainsDisplacement() override { return Shape([](auto& S) { return S->ContainsDisplacement(); }, false); }
  bool ContainsRect() override { return Shape([](auto& S) { return S->ContainsRect(); }, false); }
  void SetDisplacement(const rtl::TPointF& D) override {
    if (const auto S = NodeAs<IShape>()) S->SetDisplacement(D);
  }
  rtl::TPointF GetDisplacement() override { return Shape([](auto& S) { return S->GetDisplacement(); }, rtl::TPointF()); }
  void SetRotationPivot(const rtl::TPointF&) override {}
  rtl::TPointF GetRotationPivot() override { return {}; }
  void SetRotationAngle(float A) override {
    if (const auto S = NodeAs<IShape>()) S->SetRotation(A);
  }
  float GetRotationAngle() override { return Shape([](auto& S) { return S->GetRotation(); }, 0.0f); }

  // --- control points ---
  std::vector<rtl::TPointF> GetControlPoints() override {
    const auto C = NodeAs<IControlPointsShape>();
    return C ? C->GetControlPoints() : std::vector<rtl::TPointF>();
  }
  void SetControlPoints(const std::vector<rtl::TPointF>& A) override {
    if (const auto C = NodeAs<IControlPointsShape>()) C->SetControlPoints(A);
  }
  rtl::TPointF GetControlPoint(int32_t I) override {
    const auto C = NodeAs<IControlPointsShape>();
    return C ? C->GetControlPointAt(I) : rtl::TPointF();
  }
  void SetControlPoint(int32_t I, const rtl::TPointF& P) override {
    if (const auto C = NodeAs<IControlPointsShape>()) C->SetControlPointAt(I, P);
  }
  bool AddControlPoint(const rtl::TPointF& P) override {
    const auto C = NodeAs<IControlPointsShape>();
    return C && C->AddControlPoint(P);
  }
  bool RemoveControlPoint(int32_t I) override {
    const auto C = NodeAs<IControlPointsShape>();
    return C && C->RemoveControlPoint(I);
  }
  int32_t GetControlPointCount() override {
    const auto C = NodeAs<IControlPointsShape>();
    // -1 means the node has no control points by its kind, while 0 is a shape whose list is empty.
    return C ? C->GetControlPointCount() : -1;
  }
  std::vector<TIntegerPair> GetControlPointConnections(int32_t I) override {
    // Connections and point names need IConnectedControlPointsShape, which is asked for separately
    // from IControlPointsShape. A shape with only the latter answers the point calls but gets the
    // defaults here.
    const auto C = NodeAs<IConnectedControlPointsShape>();
    return C ? C->GetControlPointConnections(I) : std::vector<TIntegerPair>();
  }
  void AddControlPointConnections(const std::vector<TIntegerPair>& A) override {
    if (const auto C = NodeAs<IConnectedControlPointsShape>()) C->AddControlPointConnections(A);
  }
  void ConnectControlPoints(int32_t A, int32_t B) override {
    if (const auto C = NodeAs<IConnectedControlPointsShape>()) C->ConnectControlPoints(A, B);
  }
  bool RemoveControlPointsConnection(int32_t A, int32_t B, bool D) override {
    const auto C = NodeAs<IConnectedControlPointsShape>();
    return C && C->RemoveControlPointsConnection(A, B, D);
  }
  bool ContainsConnection(int32_t A, int32_t B, bool D) override {
    const auto C = NodeAs<IConnectedControlPointsShape>();
    return C && C->ContainsConnection(A, B, D);
  }
  int32_t GetControlPointIndex() override {
    // The index comes from the path node itself; a node of another kind gives -1, which no real
    // point has.
    const auto P = NodeAs<IPathNode>();
    return P ? P->GetControlPointIndex() : -1;
  }
  void SetControlPointName(int32_t I, const std::string& AName) override {
    // A point's name is the name of the node that stands for it, so naming a point can also
    // register that node with the engine through ChangedSceneObjectName. An index without a node
    // is ignored.
    if (const auto C = NodeAs<IConnectedControlPointsShape>())
      if (const auto P = C->GetControlPointNode(I)) P->SetName(AName);
  }
  std::string GetControlPointName(int32_t I) override {
    const auto C = NodeAs<IConnectedControlPointsShape>();
    const auto P = C ? C->GetControlPointNode(I) : nullptr;
    return P ? P->GetName() : std::string();
  }

  // --- painting, flags, appearance ---
  void Repaint() override {
    if (const auto S = NodeAs<ISceneNode>()) S->Repaint();
  }
  rtl::TRectF GetGlobalRect() override {
    const auto S = NodeAs<ISceneNode>();
    return S ? S->GetGlobalRect() : rtl::TRectF();
  }
  void SetEnableFill(bool V) override {
    if (const auto S = NodeAs<IShape>()) S->SetEnableFill(V);
  }
  bool GetEnableFill() override { return Shape([](auto& S) { return S->GetEnableFill(); }, false); }
  void SetCloseContour(bool V) override {
    if (const auto P = NodeAs<IPolygonShape>()) P->SetCloseContour(V);
  }
  bool GetCloseContour() override {
    const auto P = NodeAs<IPolygonShape>();
    return P && P->GetCloseContour();
  }
  float GetOpacity() override {
    const auto S = NodeAs<ISceneNode>();
    // The default is full opacity, so a node without the interface does not read as invisible.
    return S ? S->GetOpacity() : 1.0f;
  }
  void SetOpacity(float V) override {
    if (const auto S = NodeAs<ISceneNode>()) S->SetOpacity(V);
  }
  // Colours go through the node's named properties instead of a shape interface, so the same code
  // serves different kinds of node. Color and SetColor must be given the same property name for a
  // value to be read back.
  uint32_t GetFillColor() override { return Color("FillColor"); }
  void SetFillColor(uint32_t V) override { SetColor("FillColor", V); }
  uint32_t GetStrokeColor() override { return Color("StrokeColor"); }
  void SetStrokeColor(uint32_t V) override { SetColor("StrokeColor", V); }

  // --- camera, scene input and output: not used by the commands ---
  void SetFrustum(const rtl::TRectF&) override {}
  rtl::TRectF GetFrustum() override { return {}; }
  void FocusRect(const rtl::IPtr<rtl::IInterface>&, const rtl::TRectF&, float) override {}
  void SetAsCurrentCamera(const rtl::IPtr<rtl::IInterface>&) override {}
  float GetFrustumAspectRatio() override { return 1; }
  void SetFrustumAspectRatio(float) override {}
  void MouseMove(const rtl::TPointF&, bool) override {}
  void MouseDown(const rtl::TPointF&) override {}
  void MouseUp(const rtl::TPointF&) override {}
  rtl::TPointF GetMouseDelta() override { return {}; }
  rtl::IPtr<IDesigningObject> GetObjectsUnderViewportPoint(const rtl::TPointF&,
                                                           std::vector<rtl::IPtr<IDesigningObject>>&) override {
    return nullptr;
  }
  rtl::IPtr<IDesigningObject> GetObjectUnderViewportPoint(const rtl::TPointF&) override { return nullptr; }
  rtl::IPtr<IDesigningObject> GetObjectsUnderGlobalPoint(const rtl::TPointF&,
                                                         std::vector<rtl::IPtr<IDesigningObject>>&) override {
    return nullptr;
  }
  rtl::IPtr<IDesigningObject> GetObjectUnderGlobalPoint(const rtl::TPointF&) override { return nullptr; }
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& P, bool G) override {
    const auto S = NodeAs<ISceneNode>();
    return S ? S->GetClosestPointToGlobalPoint(P, G) : rtl::TPointF();
  }
  rtl::TPointF ViewportSpaceToGlobalSpace(const rtl::TPointF&) override { return {}; }
  rtl::TPointF GlobalSpaceToViewportSpace(const rtl::TPointF&) override { return {}; }
  rtl::TPointF ViewportVectorToWorld(const rtl::TPointF&) override { return {}; }
  rtl::TPointF WorldVectorToViewport(const rtl::TPointF&) override { return {}; }
  rtl::TPointF GlobalToLocal(const rtl::TPointF& P) override {
    const auto S = NodeAs<ISceneNode>();
    return S ? S->GlobalToLocal(P) : rtl::TPointF();
  }
  void PaintScene(const rtl::IPtr<rtl::IInterface>&, const rtl::IPtr<rtl::IInterface>&) override {}
  float GetScreenAspectRatio() override { return 1; }
  void SetScreenAspectRatio(float) override {}
  void SetInvalidator(const rtl::IPtr<rtl::IInterface>&) override {}
  rtl::IPtr<rtl::IInterface> GetInvalidator() override { return nullptr; }
  void SetScreenSize(float, float) override {}
  rtl::TSizeF GetScreenSize() override { return {}; }
  rtl::IPtr<rtl::IInterface> GetViewport() override { return nullptr; }
  void SetViewport(const rtl::IPtr<rtl::IInterface>&) override {}

private:
  template <class I>
  rtl::IPtr<I> NodeAs() {
    // The node is queried afresh at each call and no interface is cached in this class, so nothing
    // here keeps using a node after ReleaseNode. Callers test the result, since a node need not
    // support I.
    return rtl::Supports<I>(Node());
  }
  // Used for the id and the name, where a made-up default could be mistaken for a real object. A
  // missing node therefore throws here instead of giving a neutral value.
  rtl::IPtr<INode> Named() {
    const auto N = NodeAs<INode>();
    if (!N) throw rtl::Exception("Edition object corrupted");
    return N;
  }
  // T is deduced from the default alone, so the default must have the getter's own type.
  // GetRotationAngle passes 0.0f for this reason: with a plain 0, T would be int and an angle of
  // 37.5 would come back as 37.
  template <class F, class T>
  T Shape(F AGet, T ADefault) {
    auto S = NodeAs<IShape>();
    return S ? AGet(S) : ADefault;
  }
  uint32_t Color(const char* AName) {
    const auto N = NodeAs<INode>();
    const rtl::TValue V = N ? N->GetProperty(AName) : rtl::TValue();
    // An empty value reads as opaque white. The cast keeps the low 32 bits, so an ordinal of -1
    // and one of 4294967295 both give $FFFFFFFF.
    return V.IsEmpty() ? 0xFFFFFFFFu : static_cast<uint32_t>(V.AsOrdinal());
  }
  void SetColor(const char* AName, uint32_t V) {
    if (const auto N = NodeAs<INode>()) N->SetProperty(AName, rtl::TValue(V));
  }

  // The node is going: this object leaves its engine.
  void NodeDestroyed(const rtl::IPtr<INode>&) {
    // As in Detach, Hold outlasts the removal from the engine. There is no detach or disconnect
    // here, because the node is already on its way out, and the node is released last so that the
    // id and name can still be read during the removal.
    const rtl::IPtr<IEditionObject> Hold = AsEditionObject();
    FObjectInspector.Reset();
    if (const auto E = GetEditor()) E->RemoveObject(Hold, true);
    ReleaseNode();
  }

  // The scene reports (node, old parent, new parent); the property pane hears old and new in that
  // order, as names.
  void NodeParentChanged(const rtl::IPtr<INode>&, const rtl::IPtr<INode>& AnOldParent, const rtl::IPtr<INode>& ANewParent) {
    // The field holds an interface, so the concrete inspector is recovered from the object behind
    // it, and nothing is sent when there is none. A missing parent is reported as an empty name:
    // moving from under "A" to no parent sends "A", then an empty string.
    if (const auto I = rtl::IPtr<TObjectInspector>(dynamic_cast<TObjectInspector*>(rtl::GetObjectOf(FObjectInspector))))
      I->PropertyChanged("Parent", rtl::TValue(AnOldParent ? AnOldParent->GetName() : std::string()),
                         rtl::TValue(ANewParent ? ANewParent->GetName() : std::string()));
  }
};

rtl::IPtr<INode> AsNode(const rtl::IPtr<rtl::IInterface>& I) { return rtl::Supports<INode>(I); }

}  // namespace

bool IsStringGUID(const std::string& S) {
  // The bare form is required: a GUID written with dashes has 36 characters and fails here, as
  // does one in braces with 38.
  if (S.size() != 32) return false;
  // The cast matters because isxdigit is undefined for negative values other than EOF, and a plain
  // char holding a non-ASCII byte can be negative.
  for (char C : S)
    if (!std::isxdigit(static_cast<unsigned char>(C))) return false;
  return true;
}

void TTestDesignEngine::AfterConstruction() {
  TEditorImplementation::AfterConstruction();
  // The connection names no scene and the handlers receive only the node, so they decide by flag,
  // name and alias whether a node is registered.
  TSceneRegistry::Connect(TCreatedObjectEvent(rtl::MakeMethod(this, &TTestDesignEngine::CreatedSceneObject)));
  TSceneRegistry::Connect(TNameChangeEvent(rtl::MakeMethod(this, &TTestDesignEngine::ChangedSceneObjectName)));
}

void TTestDesignEngine::BeforeDestruction() {
  // One call drops both handlers. It comes before the base is torn down, so a node created or
  // renamed meanwhile cannot reach a half-destroyed engine.
  TSceneRegistry::Disconnect(this);
  TEditorImplementation::BeforeDestruction();
}

rtl::IPtr<IEditionEngine> TTestDesignEngine::AsEditor() {
  return rtl::IPtr<IEditionEngine>(static_cast<IEditionEngine*>(this));
}

// Only builds the object. Adding it to the engine is left to the caller, which is how Make can
// leave an isolated object out.
rtl::IPtr<IEditionObject> TTestDesignEngine::Wrap(const rtl::IPtr<INode>& ANode, bool RetainObject) {
  return rtl::IPtr<IEditionObject>(rtl::New<TTestDesignObject>(ANode, AsEditor(), RetainObject).Get());
}

// A second call for the same node returns the first object, found by id. ANode must not be null,
// since its id is read at once. RetainObject goes to AddObject; the wrapper itself is built with
// true.
rtl::IPtr<IEditionObject> TTestDesignEngine::Register(const rtl::IPtr<INode>& ANode, bool RetainObject) {
  // The scene names itself as it is made, which already registered it.
  if (const rtl::IPtr<IEditionObject> Known = GetObject(ANode->GetId())) return Known;
  const rtl::IPtr<IEditionObject> O = Wrap(ANode, true);
  AddObject(O, RetainObject);
  return O;
}

rtl::IPtr<IEditionObject> TTestDesignEngine::Make(const std::string& AClassName, bool Registered) {
  // Raised before the node exists, because its creation and naming fire the registry events.
  // Without the flag CreatedSceneObject could register the node first, and an isolated object
  // would end up in the engine.
  FCreateExplicitObject = true;
  // Lowers the flag on every way out: the null return, the normal one, and an exception from the
  // creation or from FOnCreate. The flag is still up while FOnCreate runs, so nodes made or named
  // inside that callback are not registered by the handlers.
  struct TReset {
    bool& F;
    ~TReset() { F = false; }
  } Reset{FCreateExplicitObject};
  const rtl::IPtr<INode> Node = AsNode(CreateInterfacedInstance(AClassName));
  // A class whose instance is not a node gives null, before anything has been registered or
  // announced.
  if (!Node) return nullptr;
  const rtl::IPtr<IEditionObject> O = Wrap(Node, true);
  if (Registered) AddObject(O, true);
  // Called for isolated objects too, so a listener cannot count on finding the object in the
  // engine.
  if (FOnCreate) FOnCreate(O);
  return O;
}

rtl::IPtr<IEditionObject> TTestDesignEngine::CreateObject(const std::string& AClassName) { return Make(AClassName, true); }

rtl::IPtr<IEditionObject> TTestDesignEngine::CreateObjectIsolated(const std::string& AClassName) {
  return Make(AClassName, false);
}

rtl::IPtr<IEditionObject> TTestDesignEngine::CreateObjectForNativeInterface(const std::string& AName,
                                                                           const std::string& AParent,
                                                                           const rtl::IPtr<rtl::IInterface>& AnInterface) {
  const rtl::IPtr<INode> Node = AsNode(AnInterface);
  if (!Node) return nullptr;
  // Naming is what registers the node here, as no line calls AddObject: SetName leads to
  // ChangedSceneObjectName, which wraps a node whose old name was empty or automatic. The lookup
  // by AName at the end then finds that object.
  Node->SetName(AName);
  // An unknown parent is not an error. The node is then left where it is, and its object is still
  // returned.
  if (const rtl::IPtr<IEditionObject> P = GetObject(AParent))
    if (const rtl::IPtr<INode> PN = AsNode(P->GetEditingInterface())) PN->AddChild(Node);
  return GetObject(AName);
}

rtl::IPtr<IEditionObject> TTestDesignEngine::CreateObjectFromXML(const std::string& AName, const std::string& AnXML,
                                                                const std::string& AParent) {
  rtl::TObject* Root = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  // Root is only an output the call asks for. Intf is the counted reference that keeps the new
  // tree alive until a parent takes it.
  if (!UnserializeFromXMLString(Root, Intf, AnXML)) return nullptr;
  const rtl::IPtr<INode> Node = AsNode(Intf);
  if (!Node) return nullptr;
  // Registers the root of the tree by naming it, as in CreateObjectForNativeInterface. Nodes below
  // it can register during the reading, because FCreateExplicitObject is not raised here.
  Node->SetName(AName);
  const rtl::IPtr<IEditionObject> P = GetObject(AParent);
  if (P)
    if (const rtl::IPtr<INode> PN = AsNode(P->GetEditingInterface())) PN->AddChild(Node);
  return GetObject(AName);
}

// The given objects are not added themselves, and duplicates are kept. If A has children B and C,
// and B has child D, then {A} gives B, C, D, while {A, B} gives B, C, D, D.
std::vector<rtl::IPtr<IEditionObject>> TTestDesignEngine::GetDescendants(const std::vector<rtl::IPtr<IEditionObject>>& Objects) {
  std::vector<rtl::IPtr<IEditionObject>> Result;
  // A named functor, because the visit has to call itself and a plain lambda has no name for that.
  // R refers to Result, so all levels append to one list.
  struct TVisit {
    std::vector<rtl::IPtr<IEditionObject>>& R;
    void operator()(const rtl::IPtr<IEditionObject>& O) {
      const auto Children = O->GetChildren();
      // All children are added before any is entered, so siblings stand together ahead of their
      // own descendants. Entries are not filtered: null ones from GetChildren and those that are
      // not IDesigningObject are added too, and the test below only decides the descent.
      R.insert(R.end(), Children.begin(), Children.end());
      for (const auto& C : Children)
        if (rtl::Supports<IDesigningObject>(C)) (*this)(C);
    }
  } Visit{Result};
  for (const auto& O : Objects)
    if (rtl::Supports<IDesigningObject>(O)) Visit(O);
  return Result;
}

void TTestDesignEngine::CreatedSceneObject(const rtl::IPtr<INode>& ANewNode) {
  if (FCreateExplicitObject) return;
  const std::string Name = ANewNode->GetName();
  // Only an empty or automatic name goes on: "Map1" stops here, while 32 hexadecimal digits pass.
  if (!Name.empty() && !IsStringGUID(Name)) return;
  // An alias equal to the name, ignoring case, is not an alias of its own. Such a node waits for
  // ChangedSceneObjectName; with an empty name, the alias "Layer" registers at once and an empty
  // alias does not.
  if (rtl::SameText(ANewNode->GetAlias(), Name)) return;
  const rtl::IPtr<IEditionObject> O = Wrap(ANewNode, false);
  AddObject(O, true);
  if (FOnCreate) FOnCreate(O);
}

void TTestDesignEngine::ChangedSceneObjectName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName,
                                               const std::string& ANewName) {
  if (FCreateExplicitObject) return;
  // Only the step from an empty or automatic name to a non-empty one counts. An empty name changed
  // to "Map" goes on; "Map" changed to "Town" does not.
  if (!(AnOldName.empty() || IsStringGUID(AnOldName)) || ANewName.empty()) return;
  // A layer registered at its creation keeps its one object when it is named.
  if (GetObject(ANode->GetId())) return;
  const rtl::IPtr<IEditionObject> O = Wrap(ANode, false);
  AddObject(O, true);
  if (FOnCreate) FOnCreate(O);
}

// --- TTestSelection ---------------------------------------------------------------------------------

rtl::IPtr<rtl::IInterface> TTestSelection::CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) {
  // Contains refuses an object that is already selected, so the frame has to be made before the
  // object joins the selection. Null tells the caller that there is no frame.
  if (!AnObject || Contains(AnObject)) return nullptr;
  const rtl::IPtr<INode> Node = AsNode(AnObject->GetEditingInterface());
  if (!Node) return nullptr;
  const rtl::IPtr<TLayer> Frame = rtl::New<TLayer>();
  Frame->EnableMode(TMode::Edit);
  const rtl::IPtr<INode> FrameNode(static_cast<INode*>(Frame.Get()));
  // The frame hangs from the root and not from the selected node, so selecting an object below the
  // root does not change that object's own children.
  Node->GetRootNode()->AddChild(FrameNode);
  // The cast goes by way of INode, which settles the route to IInterface for a class with several
  // interfaces. The other two methods query INode back from this value.
  return rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(static_cast<INode*>(Frame.Get())));
}

void TTestSelection::ReleaseSelectionNode(const rtl::IPtr<IEditionObject>&, const rtl::IPtr<rtl::IInterface>& ANode) {
  if (const rtl::IPtr<INode> Frame = AsNode(ANode)) Frame->Detach();
}

void TTestSelection::SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) {
  const rtl::IPtr<INode> Frame = AsNode(ANode);
  if (!Frame) return;
  // Starting from the current set keeps the other modes, Edit among them. The changes are made on
  // M and take effect with SetMode, so Visible and Active switch together.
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

}  // namespace wardling::editor::test
