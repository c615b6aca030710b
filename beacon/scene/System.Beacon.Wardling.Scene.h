/*
 * Defines the value types and abstract contracts through which nodes, shapes, scenes and their
 * listeners talk to each other. The code that runs here is small: bit operations on a mode set and
 * member-by-member comparisons. A listener wraps a method in one of the handler types and hands it
 * to a node's connect operation, or to the registry to hear about the whole process. Scenes and
 * scene nodes both build on INode, so one tree holds them, while viewports, timers and bundles
 * stand outside that tree.
 */
#pragma once
// The vocabulary every scene object shares: node modes, the four-corner quad, the handler types of the
// scene events, the scene interfaces with their GUIDs and operations in their fixed order, the host
// timer service, the process-wide scene registry that announces node creation and renaming, and
// ToLocalRect.
//
// One object implements a whole interface chain: the interfaces of a chain derive virtually from
// their parent, so an implementation written once at one level (say INode in TNode) serves every
// interface below it, and a pointer to a derived interface is also a valid pointer to its ancestors.
// Which interfaces an object answers to a query is decided by the class's interface list alone.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "rtl/Geometry.h"
#include "rtl/Interface.h"
#include "rtl/Method.h"
#include "rtl/Set.h"
#include "rtl/Value.h"

namespace wardling {

// --- modes, corners, pairs ---------------------------------------------------------------------------

// Visible: painted. Edit: an editing visual (not stored, not listed by GetChildren). Active: takes part
// in hit testing and mouse events.
enum class TMode : uint8_t { Visible, Edit, Active };

// A set of modes held in 32 bits, bit n standing for the mode with ordinal n.
struct TModeSet {
  using TModeSetSet = rtl::TSet<TMode>;

  // The initializer of FMode makes this set empty. Contains then answers false for a single mode,
  // but true when asked about another empty set.
  TModeSet() = default;
  // Modes are joined with a bitwise or, so order and duplicates make no difference: {Visible,
  // Active, Active} gives 1 | 4 = 5.
  TModeSet(std::initializer_list<TMode> AModes);
  // Being implicit, this lets a vector of modes be passed wherever a const TModeSet& is expected.
  // An empty vector gives the empty set.
  TModeSet(const std::vector<TMode>& AModes);  // NOLINT: converts like the array it stands for
  TModeSet(TModeSetSet AModes);                // NOLINT

  // Clears the whole word, including the high bits that CreateWithNotArray sets.
  void Init() { FMode = 0; }
  static TModeSet CreateWithArray(const std::vector<TMode>& AModes);
  // Every bit except those of the modes, unused bits included.
  static TModeSet CreateWithNotArray(const std::vector<TMode>& AModes);

  // Tests one bit: with a mask of 5, Edit gives 5 & 2 = 0 and so false.
  bool Contains(TMode AMode) const { return (FMode & Bit(AMode)) != 0; }
  // True when all bits of the argument are present. With a mask of 5 (Visible and Active), asking
  // for Active gives 5 & 4 = 4, a match; asking for Edit and Active gives 5 & 6 = 4, which is not
  // 6, so false. An empty argument is contained in any set.
  bool Contains(const TModeSet& AMode) const { return (FMode & AMode.FMode) == AMode.FMode; }
  // One shared bit is enough here: a mask of 5 against 6 gives 4, so true where Contains says
  // false. An empty argument gives false, the opposite of Contains.
  bool ContainsSomeMode(const TModeSet& AMode) const { return (FMode & AMode.FMode) != 0; }
  // The raw word is not limited to 0..7, because a set made by CreateWithNotArray carries the
  // unused high bits too.
  uint32_t GetCode() const { return FMode; }
  void Enable(TMode AMode) { FMode |= Bit(AMode); }
  // Clearing a mode that is not set changes nothing. Taking Edit out of 7 gives 7 & ~2 = 5.
  void Disable(TMode AMode) { FMode &= ~Bit(AMode); }
  void Enable(const TModeSet& AMode) { FMode |= AMode.FMode; }
  // Set difference. Passing a set made by CreateWithNotArray turns this into a keep-these
  // operation: disabling the complement of {Edit} leaves just the Edit bit, if it was set.
  void Disable(const TModeSet& AMode) { FMode &= ~AMode.FMode; }

  // Compares all 32 bits, so the complement of {Edit} (0xFFFFFFFD) is not equal to {Visible,
  // Active} (5), although both give the same answer for each declared mode.
  friend bool operator==(const TModeSet& A, const TModeSet& B) { return A.FMode == B.FMode; }

private:
  // Visible is 1, Edit is 2 and Active is 4. The numbers follow the declaration order of TMode, so
  // reordering the enumeration changes the meaning of any mask kept as a plain number. An ordinal
  // must stay below 32, as a wider shift is undefined in C++.
  static constexpr uint32_t Bit(TMode AMode) { return uint32_t{1} << static_cast<unsigned>(AMode); }
  uint32_t FMode = 0;
};

// A quad that may be rotated. Built from a rectangle: 0 = (Left, Top), 1 = (Right, Top),
// 2 = (Right, Bottom), 3 = (Left, Bottom).
struct TCorners {
  // The order runs round the outline, so neighbouring indexes share an edge and 3 joins back to 0.
  // The rectangle (0, 0, 10, 5) becomes (0, 0), (10, 0), (10, 5), (0, 5).
  std::array<rtl::TPointF, 4> Points{};
  // Compares index by index: the same outline started from another corner counts as different.
  friend bool operator==(const TCorners&, const TCorners&) = default;
};

// The class library's generic key-value pair, as connections between control points (indexes) and
// between path nodes (names) are stored.
template <class K, class V>
struct TPair {
  // Value-initialised, so a default TIntegerPair is (0, 0), which also reads as a pair of valid
  // indexes. It cannot serve as a mark for no connection.
  K Key{};
  V Value{};
  // Order counts: {1, 2} and {2, 1} are different pairs. Code that treats a connection as
  // undirected has to compare both ways round.
  friend bool operator==(const TPair&, const TPair&) = default;
};
using TIntegerPair = TPair<int32_t, int32_t>;
using TStringPair = TPair<std::string, std::string>;

// (0, 0, width of R, height of R).
rtl::TRectF ToLocalRect(const rtl::TRectF& R);

// --- handler types ---------------------------------------------------------------------------------

struct INode;
struct ISceneNode;
// ISceneNode returns IScene and IScene returns ISceneNode, so whichever is defined first needs the
// other declared ahead of it. The handler types below depend on these declarations too.
struct IScene;
struct IControlPointsShape;

using TCreatedObjectEvent = rtl::TMethod<void(const rtl::IPtr<INode>& ANewNode)>;
using TNameChangeEvent =
    rtl::TMethod<void(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName)>;
using TIdChangeEvent =
    rtl::TMethod<void(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AnOldId, const rtl::TGUID& ANewId)>;
using TPropertyChangeEvent = rtl::TMethod<void(const rtl::IPtr<INode>& ANode, const std::string& APropertyName,
                                               const rtl::TValue& AnOldValue, const rtl::TValue& ANewValue)>;
using TRectChangeEvent =
    rtl::TMethod<void(const rtl::IPtr<ISceneNode>& ANode, const rtl::TRectF& AnOldRect, const rtl::TRectF& ANewRect)>;
using TParentChangeEvent = rtl::TMethod<void(const rtl::IPtr<INode>& ANode, const rtl::IPtr<INode>& AnOldParent,
                                             const rtl::IPtr<INode>& ANewParent)>;
using TControlPointsChangeEvent = rtl::TMethod<void(const rtl::IPtr<IControlPointsShape>& AShape, bool Resized)>;
using TSceneChangeEvent = rtl::TMethod<void(const rtl::IPtr<ISceneNode>& ANode, const rtl::IPtr<IScene>& AnOldScene,
                                            const rtl::IPtr<IScene>& ANewScene)>;
using TMouseEnterEvent = rtl::TMethod<void(const rtl::IPtr<ISceneNode>& ANode)>;
using TMouseExitEvent = TMouseEnterEvent;
using TWillMoveEvent = TMouseEnterEvent;
using TDidMoveEvent = TMouseEnterEvent;
using TMouseMoveEvent =
    rtl::TMethod<void(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged)>;
using TMouseDownEvent = rtl::TMethod<void(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint)>;
using TMouseUpEvent = TMouseDownEvent;
using TDestroyingEvent = rtl::TMethod<void(const rtl::IPtr<INode>& ANode)>;

// --- interfaces --------------------------------------------------------------------------------------

struct IViewport;
struct IShape;
struct IPathNode;
struct ICamera;
struct IBundle;

// A host timer whose ticks arrive on the UI thread.
struct ITimer : rtl::IInterface {
  // Each interface declares its own IID, hiding the one it would otherwise inherit. A new
  // interface without this line would still compile, but its IID would silently be that of its
  // parent.
  static constexpr rtl::TGUID IID = OV_GUID("{42D581AA-A117-4EF2-B207-88152E31C6E9}");
  // One setter takes the handler, unlike the connect and disconnect pairs of the nodes, so this
  // contract has no operation for adding a second listener.
  virtual void SetOnTimer(const rtl::TNotifyEvent& AnEvent) = 0;
  virtual void SetEnabled(bool AValue) = 0;
  virtual bool GetEnabled() = 0;
  // The value is unsigned, so a negative int turns into a huge interval: -1 becomes 4294967295,
  // close to 50 days.
  virtual void SetInterval(uint32_t AnInterval) = 0;  // milliseconds
  virtual uint32_t GetInterval() = 0;
};

// Derives from rtl::IInterface and not from IEntity, so this contract has no name, id or parent.
// Scene and mouse operations take the viewport as an argument instead, which lets the caller say
// which view a point belongs to.
struct IViewport : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{0B619858-B235-4E35-8D28-E1B15D4D5C87}");
  virtual void SetViewport(const rtl::TRectF& ARect) = 0;
  virtual rtl::TRectF GetViewport() = 0;
  virtual void SetViewportAspectRatio(float AValue) = 0;
  virtual float GetViewportAspectRatio() = 0;
  virtual void SetScreenAspectRatio(float AValue) = 0;
  virtual float GetScreenAspectRatio() = 0;
  virtual void SetScreenSize(float AWidth, float AHeight) = 0;
  virtual rtl::TSizeF GetScreenSize() = 0;
  virtual rtl::TRectF GetScreenRect() = 0;
};

// The root of the node interfaces. It derives plainly from rtl::IInterface, while INode derives
// from it virtually, so an object that implements several interfaces of the chain still has a
// single IEntity part.
struct IEntity : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6D777560-590E-4013-AAB6-7D5D9ABE50E5}");
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& AName) = 0;
  virtual std::string GetAlias() = 0;
  virtual rtl::TGUID GetId() = 0;
  // Ids can change during a node's life, here or through InvalidateId. Code that keeps a table
  // keyed by id needs to follow TIdChangeEvent to keep its keys current.
  virtual void ReassignId() = 0;
  virtual void InvalidateId() = 0;
  // The implementing object, for identity tests.
  virtual rtl::TObject* GetObject() = 0;
  // Properties are addressed by name at run time, so a misspelt name or a value of the wrong kind
  // is not caught by the compiler.
  virtual void SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) = 0;
  virtual rtl::TValue GetProperty(const std::string& APropertyName) = 0;
  virtual bool ContainsProperty(const std::string& APropertyName) = 0;
  virtual bool AllowDesignProperty(const std::string& APropertyName) = 0;
  // Takes a property value where the operations above take a property name. Both are std::string,
  // so a mix-up compiles.
  virtual bool InvalidatePropertyValue(const std::string& APropertyValue) = 0;
  virtual void Detach() = 0;
};

// C++ does not allow static_cast from a virtual base down to a derived type, so an IEntity pointer
// cannot be turned into INode that way. The same holds at each virtual step further down the
// chain; use an interface query.
struct INode : virtual IEntity {
  static constexpr rtl::TGUID IID = OV_GUID("{3EA36373-0F0C-4A81-B510-C5C2BC882088}");
  virtual std::vector<rtl::IPtr<INode>> GetHierarchyPath() = 0;
  virtual int32_t GetChildCount() = 0;
  virtual rtl::IPtr<INode> GetChildAt(int32_t Index) = 0;
  virtual rtl::IPtr<INode> GetChild(const std::string& AName) = 0;
  virtual void AddChild(const rtl::IPtr<INode>& AChild) = 0;
  virtual void AddFrontChild(const rtl::IPtr<INode>& AChild) = 0;
  // Nodes in Edit mode are left out of this list, so do not use a position in it as an index for
  // GetChildAt, SwapChildren or the other index operations.
  virtual std::vector<rtl::IPtr<INode>> GetChildren() = 0;
  // Passing back the result of GetChildren hands over a list without the editing visuals.
  virtual void SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) = 0;
  virtual bool RemoveChild(const rtl::IPtr<INode>& AChild) = 0;
  virtual bool RemoveDescendant(const rtl::IPtr<INode>& AChild) = 0;
  virtual void RemoveAllChilds() = 0;
  // The two forms ask different questions: this one looks for a particular node, the next for a
  // name.
  virtual bool ContainsChild(const rtl::IPtr<INode>& AChild) = 0;
  virtual bool ContainsChild(const std::string& AName) = 0;
  // Indexes are positions, so one obtained here should be looked up again after children are
  // added, removed or reordered.
  virtual int32_t GetChildIndex(const rtl::IPtr<INode>& AChild) = 0;
  virtual int32_t GetChildIndex(const std::string& AName) = 0;
  virtual bool SetChildIndex(const rtl::IPtr<INode>& AChild, int32_t AnIndex) = 0;
  virtual void MoveChildToFront(int32_t ChildIndex) = 0;
  virtual void MoveChildToFront(const std::vector<std::string>& ChildrenName) = 0;
  virtual void MoveChildToBack(int32_t ChildIndex) = 0;
  virtual void MoveChildToBack(const std::vector<std::string>& ChildrenName) = 0;
  virtual void ReorderChildren(const std::vector<std::string>& ChildrenNames) = 0;
  virtual void SwapChildren(int32_t FirstChildIndex, int32_t SecondChildIndex) = 0;
  virtual void SetParent(const rtl::IPtr<INode>& AParent) = 0;
  virtual rtl::IPtr<INode> GetParent() = 0;
  virtual rtl::IPtr<INode> GetRootNode() = 0;
  // Takes a complete set, where the operations below take modes to add or remove. A braced list
  // converts: {TMode::Visible, TMode::Active} arrives as the mask 5.
  virtual void SetMode(const TModeSet& AMode) = 0;
  virtual void EnableModes(const std::vector<TMode>& AMode) = 0;
  virtual void DisableModes(const std::vector<TMode>& AMode) = 0;
  virtual void EnableMode(TMode AMode) = 0;
  virtual void DisableMode(TMode AMode) = 0;
  // Returns by value. Calling Enable or Disable on the result alters that copy and not the node;
  // use EnableMode, DisableMode or SetMode to change the node.
  virtual TModeSet GetMode() = 0;
  // Events come in threes: connect a method, disconnect that same method, or disconnect by target
  // object. The last form suits a listener that is going away and has not kept its handlers.
  virtual void ConnectPropertyChange(const TPropertyChangeEvent& AnEvent) = 0;
  virtual void DisconnectPropertyChange(const TPropertyChangeEvent& AnEvent) = 0;
  virtual void DisconnectPropertyChangeObject(rtl::TObject* AnObject) = 0;
  // Covers this node alone. To hear of renames anywhere in the process, connect a TNameChangeEvent
  // to TSceneRegistry instead.
  virtual void ConnectNameChange(const TNameChangeEvent& AnEvent) = 0;
  virtual void DisconnectNameChange(const TNameChangeEvent& AnEvent) = 0;
  virtual void DisconnectNameChangeObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectDestroying(const TDestroyingEvent& AnEvent) = 0;
  virtual void DisconnectDestroying(const TDestroyingEvent& AnEvent) = 0;
  virtual void DisconnectDestroyingObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectParentChange(const TParentChangeEvent& AnEvent) = 0;
  virtual void DisconnectParentChange(const TParentChangeEvent& AnEvent) = 0;
  virtual void DisconnectParentChangeObject(rtl::TObject* AnObject) = 0;
  // Removes every handler of the object, of all kinds.
  virtual void DisconnectEventObject(rtl::TObject* AnObject) = 0;
};

// Adds geometry, painting and mouse input to the tree. IScene does not derive from this interface,
// so a parent obtained as INode may be a scene and has to be queried before it is used as a scene
// node.
struct ISceneNode : virtual INode {
  static constexpr rtl::TGUID IID = OV_GUID("{F594E43E-E0D0-47B9-BCC7-26515E6C0BF4}");
  virtual rtl::IPtr<ISceneNode> GetSceneParent() = 0;
  virtual int32_t GetSceneChildCount() = 0;
  virtual rtl::IPtr<ISceneNode> GetSceneChildAt(int32_t Index) = 0;
  // Accepts any INode, so a caller need not query for ISceneNode first. Pair the result with
  // GetSceneChildAt and not with GetChildAt, since children that are not scene nodes can make the
  // two numberings differ.
  virtual int32_t GetSceneChildIndex(const rtl::IPtr<INode>& ANode) = 0;
  virtual rtl::IPtr<IScene> GetScene() = 0;
  virtual void SetClipChildren(bool AValue) = 0;
  virtual bool GetClipChildren() = 0;
  // The parent's matrix comes in as an argument, so a painting pass can hand the accumulated
  // transform down from parent to child without climbing the tree again for each node.
  virtual void Paint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) = 0;
  virtual void Repaint() = 0;
  virtual void RepaintRect(const rtl::TRectF& ARect) = 0;
  virtual rtl::TRectF GetRepaintRect(bool WithChildren, float Inflate) = 0;
  virtual void SetOpacity(float AValue) = 0;
  virtual float GetOpacity() = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  virtual rtl::TRectF GetGlobalRectWithChildren(int32_t AChildrenDepth) = 0;
  virtual rtl::TRectF GetScreenRect() = 0;
  // Four points and not a rectangle, because a rotated quad cannot be described by Left, Top,
  // Right and Bottom.
  virtual TCorners GetLocalCorners() = 0;
  virtual TCorners GetGlobalCorners() = 0;
  virtual rtl::TMatrix GetGlobalMatrix() = 0;
  virtual rtl::TMatrix GetInverseGlobalMatrix() = 0;
  virtual rtl::TMatrix GetLocalMatrix() = 0;
  virtual rtl::TMatrix GetInverseLocalMatrix() = 0;
  virtual rtl::TPointF GlobalToLocal(const rtl::TPointF& APoint) = 0;
  virtual bool IsUnderGlobalPoint(const rtl::TPointF& APoint) = 0;
  // A class that declares just one of these overloads hides the others from calls made through the
  // class type. Override them together or bring the rest in with a using declaration.
  virtual rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& APoint) = 0;
  // ALocalPoint is a non-const reference, so the caller must supply a variable for it, and a
  // temporary will not compile.
  virtual rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                        const rtl::TMatrix& AMatrix) = 0;
  // The vector is also taken by non-const reference, so one list can be passed along through
  // nested calls together with the matrix.
  virtual rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                        const rtl::TMatrix& AMatrix,
                                                        std::vector<rtl::IPtr<ISceneNode>>& AnArray) = 0;
  virtual void MouseEnter() = 0;
  virtual void MouseExit() = 0;
  // The point comes with its viewport because the numbers alone do not say which view they were
  // measured in.
  virtual void MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) = 0;
  virtual void MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  virtual void MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  // This irregular order of the will-move, scene-change and did-move operations is the fixed one.
  virtual void ConnectWillMove(const TWillMoveEvent& AnEvent) = 0;
  virtual void DisconnectWillMove(const TWillMoveEvent& AnEvent) = 0;
  virtual void DisconnectWillMoveObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectSceneChange(const TSceneChangeEvent& AnEvent) = 0;
  // The did-move and scene-change operations are interleaved here. On common C++ platforms the
  // declaration order sets the virtual table slots, so regrouping these lines would make
  // separately built code call the wrong operation until it is rebuilt.
  virtual void DisconnectDidMove(const TDidMoveEvent& AnEvent) = 0;
  virtual void DisconnectDidMoveObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectDidMove(const TDidMoveEvent& AnEvent) = 0;
  virtual void DisconnectSceneChange(const TSceneChangeEvent& AnEvent) = 0;
  virtual void DisconnectSceneChangeObject(rtl::TObject* AnObject) = 0;
  // TMouseEnterEvent, TMouseExitEvent, TWillMoveEvent and TDidMoveEvent are one and the same type.
  // The operation names alone tell the events apart, and a handler connected to the wrong one
  // compiles without complaint.
  virtual void ConnectMouseEnter(const TMouseEnterEvent& AnEvent) = 0;
  virtual void DisconnectMouseEnter(const TMouseEnterEvent& AnEvent) = 0;
  virtual void DisconnectMouseEnterObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectMouseExit(const TMouseExitEvent& AnEvent) = 0;
  virtual void DisconnectMouseExit(const TMouseExitEvent& AnEvent) = 0;
  virtual void DisconnectMouseExitObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectMouseMove(const TMouseMoveEvent& AnEvent) = 0;
  virtual void DisconnectMouseMove(const TMouseMoveEvent& AnEvent) = 0;
  virtual void DisconnectMouseMoveObject(rtl::TObject* AnObject) = 0;
  // TMouseDownEvent and TMouseUpEvent are likewise a single type, so the compiler does not notice
  // if the two are exchanged.
  virtual void ConnectMouseDown(const TMouseDownEvent& AnEvent) = 0;
  virtual void DisconnectMouseDown(const TMouseDownEvent& AnEvent) = 0;
  virtual void DisconnectMouseDownObject(rtl::TObject* AnObject) = 0;
  virtual void ConnectMouseUp(const TMouseUpEvent& AnEvent) = 0;
  virtual void DisconnectMouseUp(const TMouseUpEvent& AnEvent) = 0;
  virtual void DisconnectMouseUpObject(rtl::TObject* AnObject) = 0;
  // A returned point does not show which space it is in, so ResultInGlobalSpace must match what
  // the caller does with it next.
  virtual rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) = 0;
};

struct IShape : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{70CC9125-632E-4362-A078-E2C6DF9B30F9}");
  virtual bool ContainsDisplacement() = 0;
  virtual bool ContainsRect() = 0;
  virtual void SetDisplacement(const rtl::TPointF& ADisplacement) = 0;
  virtual rtl::TPointF GetDisplacement() = 0;
  // One factor for each axis, held in a TPointF. It has the same type as a displacement, so
  // exchanging the two is not a compile error.
  virtual void SetScaling(const rtl::TPointF& AScaling) = 0;
  virtual rtl::TPointF GetScaling() = 0;
  // A quarter turn is about 1.5708; passing 90 would mean a little over 14 full turns.
  virtual void SetRotation(float ARotation) = 0;  // radians
  virtual float GetRotation() = 0;
  virtual void SetRect(const rtl::TRectF& ARect) = 0;
  virtual rtl::TRectF GetRect() = 0;
  virtual bool GetAllowRectModification() = 0;
  // Answers with a displacement and takes none, so a caller that wants the shape moved still has
  // to pass the result to SetDisplacement.
  virtual rtl::TPointF GetDisplacementToGetGlobalPosition(const rtl::TPointF& APosition) = 0;
  virtual void SetCenterInGlobalSpace(const rtl::TPointF& APosition) = 0;
  virtual rtl::TPointF GetCenterInGlobalSpace() = 0;
  virtual void SetEnableFill(bool AValue) = 0;
  virtual bool GetEnableFill() = 0;
  // The handler receives the node as ISceneNode together with the old and new rectangles. One that
  // needs shape operations has to query for IShape.
  virtual void ConnectRectChange(const TRectChangeEvent& AnEvent) = 0;
  virtual void DisconnectRectChange(const TRectChangeEvent& AnEvent) = 0;
  virtual void DisconnectRectChangeObject(rtl::TObject* AnObject) = 0;
};

// A scene node that stands for another shape (the map designer's selection frame).
struct IShapeProxy : virtual ISceneNode {
  // The proxy is a scene node but not an IShape by derivation, so displacement, scaling and
  // rotation are reached through GetShape.
  static constexpr rtl::TGUID IID = OV_GUID("{B6EEE097-60BE-4E51-A92C-67ABD7B65D99}");
  virtual rtl::IPtr<IShape> GetShape() = 0;
  virtual void SetShape(const rtl::IPtr<IShape>& AShape) = 0;
  virtual std::string GetShapeName() = 0;
  virtual void SetShapeName(const std::string& AName) = 0;
};

// Two points in the coordinates of the parent, drawn as a line.
struct ISegment : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{D8D1EBAE-F96C-47AD-9F2D-D91862B2586B}");
  // With just two valid indexes there is no count operation, unlike IControlPointsShape, which
  // uses the same method name for a list of any length.
  virtual rtl::TPointF GetControlPointAt(int32_t AnIndex) = 0;  // 0 or 1
  virtual void SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) = 0;
};

// The node that stands for one control point of a connected control-point shape.
struct IPathNode : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{2DC8F4EE-8CEB-4F9D-B0B9-20A750FD3511}");
  // The node is tied to its point by position. If inserting or removing a point shifts the
  // numbering, that tie has to be renewed through SetControlPointIndex.
  virtual int32_t GetControlPointIndex() = 0;
  virtual void SetControlPointIndex(int32_t AnIndex) = 0;
  // Declared again because this interface does not derive from IShape. In a class that implements
  // both, one method with this signature overrides both declarations.
  virtual rtl::TPointF GetDisplacement() = 0;
};

struct IControlPointsShape : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{E5D1B4E1-4E99-4C5E-BB6B-45E9F3862BA3}");
  // Adding and removing a single point report through a bool, so check the result before relying
  // on the new count or on later indexes.
  virtual bool AddControlPoint(const rtl::TPointF& APoint) = 0;
  virtual bool AddControlPointAtIndex(int32_t AnIndex, const rtl::TPointF& APoint) = 0;
  virtual void SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) = 0;
  virtual void SetControlPoints(const std::vector<rtl::TPointF>& APoints) = 0;
  virtual int32_t GetControlPointCount() = 0;
  // A result of (0, 0) may be a real point at the origin or the answer to a bad index. With three
  // points, index 3 gives (0, 0), so compare with GetControlPointCount where the difference
  // matters.
  virtual rtl::TPointF GetControlPointAt(int32_t AnIndex) = 0;  // (0, 0) outside 0..count-1
  virtual rtl::TPointF GetLastControlPoint() = 0;
  virtual rtl::TPointF GetFirstControlPoint() = 0;
  // The vector is the caller's own; editing it leaves the shape as it was until it goes back
  // through SetControlPoints.
  virtual std::vector<rtl::TPointF> GetControlPoints() = 0;
  virtual int32_t GetClosestControlPointIndex(const rtl::TPointF& APoint) = 0;
  virtual bool RemoveControlPoint(int32_t AnIndex) = 0;
  virtual void RemoveControlPoints() = 0;
  // The handler gets the shape and a Resized flag but no earlier points. A listener that needs the
  // previous positions must keep its own copy.
  virtual void ConnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) = 0;
  virtual void DisconnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) = 0;
  virtual void DisconnectControlPointsChangeObject(rtl::TObject* AnObject) = 0;
};

struct IConnectedControlPointsShape : virtual IControlPointsShape {
  static constexpr rtl::TGUID IID = OV_GUID("{7DC3BA03-FF2E-4F7B-8B73-186D4FCB6606}");
  virtual void AddControlPointConnections(const std::vector<TIntegerPair>& AConnections) = 0;
  virtual std::vector<TIntegerPair> GetControlPointConnections(int32_t AnIndex) = 0;
  virtual rtl::IPtr<IPathNode> GetControlPointNode(int32_t AnIndex) = 0;
  virtual rtl::IPtr<IPathNode> GetControlPointNode(const std::string& AName) = 0;
  virtual int32_t GetControlPointNodeIndex(const rtl::IPtr<INode>& ANode) = 0;
  // Directed decides whether the order of the ends counts. As TIntegerPair equality is ordered, an
  // undirected search for 1 and 2 has to match both {1, 2} and {2, 1}.
  virtual bool ContainsConnection(int32_t AFirst, int32_t ASecond, bool Directed) = 0;
  virtual bool RemoveControlPointsConnection(int32_t AFirst, int32_t ASecond, bool Directed) = 0;
  virtual void ConnectControlPoints(int32_t AFirst, int32_t ASecond) = 0;
  virtual int32_t GetConnectionCount() = 0;
  // The nodes come back as INode and not as IPathNode. Query each one for IPathNode, or use
  // GetControlPointNodeIndex, to learn which point it stands for.
  virtual std::vector<rtl::IPtr<INode>> GetControlPointNodes() = 0;
  virtual void SetConnections(const std::vector<TIntegerPair>& AConnections) = 0;
  virtual std::vector<TIntegerPair> GetConnections() = 0;
  // Names the ends by node where AddControlPointConnections uses indexes. A list of such pairs
  // kept elsewhere goes stale when a node is renamed.
  virtual void AddNodeConnections(const std::vector<TStringPair>& AConnections) = 0;
  virtual std::vector<TStringPair> GetNodeConnections() = 0;
  virtual void AdjustNodes() = 0;
};

struct IPolygonShape : virtual IControlPointsShape {
  static constexpr rtl::TGUID IID = OV_GUID("{22B4B7CF-D818-42E2-9881-3CC9264E0238}");
  virtual void SetCloseContour(bool AValue) = 0;
  virtual bool GetCloseContour() = 0;
  virtual bool IsComplex() = 0;
};

// A camera is itself a shape, so it can sit in the node tree and be placed with the same
// displacement, scaling and rotation operations.
struct ICamera : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{106F9943-4B0B-4A8A-BE42-8145FCA571F2}");
  virtual float GetFrustumAspectRatio() = 0;
  virtual void SetFrustumAspectRatio(float AValue) = 0;
  virtual void SetFrustum(const rtl::TRectF& ARect) = 0;
  virtual rtl::TRectF GetFrustum() = 0;
  virtual rtl::TMatrix GetViewMatrix() = 0;
  virtual rtl::TMatrix GetProjectionMatrix() = 0;
};

// The project's resource container: named byte entries (images and strings) stored as one XML text.
// Declared with the scene, which keeps the bundle of its picture; the bundle unit implements it.
struct IBundle : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{0AC69D29-28DB-428B-B2E6-85AE4E913AD1}");
  virtual bool SetWorkingDirectory(const std::string& APath) = 0;
  virtual bool SetWorkingFile(const std::string& AFilePath) = 0;
  virtual void Update() = 0;
  // The result is a string and not a success flag, so it must not be read as a yes or no.
  virtual std::string AddString(const std::string& AKey, const std::string& Content, bool OnlyIfNew) = 0;
  virtual std::string AddFile(const std::string& APath, bool OnlyIfNew) = 0;
  virtual bool ContainsFileWithPath(const std::string& APath) = 0;
  virtual bool ContainsFileWithId(const std::string& AnId) = 0;
  // Paths, ids and keys are all plain strings. This operation goes from id to path and the next
  // from path to id, and the compiler will not notice if the wrong kind is passed.
  virtual std::string GetFilePathWithId(const std::string& AnId) = 0;
  virtual std::string GetFileIdWithPath(const std::string& APath) = 0;
  // Base64 turns each 3 bytes into 4 characters, so an entry of 300 bytes comes back as 400
  // characters, before any line breaks.
  virtual std::string GetBase64FromFilePath(const std::string& APath) = 0;
  virtual std::string GetBase64FromFileId(const std::string& AnId) = 0;
  virtual std::string GetStringForKey(const std::string& AKey) = 0;
  virtual rtl::IPtr<IBitmap> GetImageForPath(const std::string& APath) = 0;
  virtual std::string GetPathForImage(const rtl::IPtr<IBitmap>& ABitmap) = 0;
  virtual std::string SerializeToXML() = 0;
  // Expects the XML text itself, while UnserializeFromXMLFile expects a path. Both take a
  // std::string, so check which one is at hand.
  virtual bool UnserializeFromXML(const std::string& AXMLString) = 0;
  virtual bool UnserializeFromXMLFile(const std::string& APath) = 0;
};

// Derives from INode and not from ISceneNode, so the mouse, repaint and rectangle operations are
// declared here separately and do not override those of the scene nodes.
struct IScene : virtual INode {
  static constexpr rtl::TGUID IID = OV_GUID("{3E0CBAA6-6131-4137-9487-A87964A42E0E}");
  virtual rtl::IPtr<IViewport> GetViewport() = 0;
  virtual void SetViewport(const rtl::IPtr<IViewport>& AViewport) = 0;
  virtual void MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) = 0;
  virtual void MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  virtual void MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  virtual void ConnectMouseMove(const TMouseMoveEvent& AnEvent) = 0;
  virtual void DisconnectMouseMove(const TMouseMoveEvent& AnEvent) = 0;
  virtual void DisconnectMouseMoveObject(rtl::TObject* AnObject) = 0;
  // The point is in the space of the given viewport, while the global-point forms take scene
  // coordinates. Both are TPointF, so convert first when the space differs.
  virtual rtl::IPtr<ISceneNode> GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                               const rtl::TPointF& APoint) = 0;
  virtual rtl::IPtr<ISceneNode> GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint) = 0;
  virtual rtl::IPtr<ISceneNode> GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                               const rtl::TPointF& APoint,
                                                               std::vector<rtl::IPtr<ISceneNode>>& AnArray) = 0;
  virtual rtl::IPtr<ISceneNode> GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint,
                                                             std::vector<rtl::IPtr<ISceneNode>>& AnArray) = 0;
  virtual rtl::TPointF ViewportSpaceToGlobalSpace(const rtl::IPtr<IViewport>& AViewport,
                                                  const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GlobalSpaceToViewportSpace(const rtl::IPtr<IViewport>& AViewport,
                                                  const rtl::TPointF& APoint) = 0;
  // Meant for a vector, such as the difference between two points, which has no origin. With (10,
  // 0) and (14, 0) the vector is (4, 0); if a view offset of 100 were added, as for a point, it
  // would wrongly become (104, 0).
  virtual rtl::TPointF ViewportVectorToWorld(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF WorldVectorToViewport(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) = 0;
  virtual rtl::TPointF GetMouseDownPoint() = 0;
  virtual rtl::TPointF GetLastMouseMovePoint() = 0;
  virtual rtl::TPointF GetNodeMouseDownPoint() = 0;
  virtual rtl::TPointF GetNodeLastMouseMovePoint() = 0;
  virtual rtl::TPointF GetMouseDelta() = 0;
  // The getter for this same interface type is named GetInvalidateRegion and not GetInvalidator.
  virtual void SetInvalidator(const rtl::IPtr<IInvalidateRegion>& AnInvalidator) = 0;
  virtual rtl::IPtr<IInvalidateRegion> GetInvalidateRegion() = 0;
  virtual void Repaint() = 0;
  virtual void PaintScene(const rtl::IPtr<ILayer>& ALayer, const rtl::IPtr<ICanvas>& ACanvas) = 0;
  virtual rtl::TRectF GetRect() = 0;
  virtual void SetCamera(const rtl::IPtr<ICamera>& ACamera) = 0;
  virtual rtl::IPtr<ICamera> GetCamera() = 0;
  virtual void SetBundle(const rtl::IPtr<IBundle>& ABundle) = 0;
  virtual rtl::IPtr<IBundle> GetBundle() = 0;
};

// --- registry ---------------------------------------------------------------------------------------

// Announces, for the whole process, every node created and every rename. Its ids and masks are its own
// (its list is separate from the nodes' lists, so they do not clash with the node event ids).
class TSceneRegistry {
public:
  // Each mask is a single separate bit, so 8 | 16 = 24 still shows both kinds. A further kind
  // needs a bit of its own, and its mask and id must be the same in connect, disconnect and emit.
  static constexpr TEventMask CreatedObjectMask = 8;
  static constexpr TEventId CreatedObjectId = 8;
  static constexpr TEventMask ChangedNameMask = 16;
  static constexpr TEventId ChangedNameId = 16;
  static constexpr TEventMask ChangedIdMask = 32;
  static constexpr TEventId ChangedIdId = 32;

  TSceneRegistry() = delete;

  // The handler's type picks the event. TDestroyingEvent has the same signature as
  // TCreatedObjectEvent and so is the same type: a destroying handler passed here would be
  // connected to node creation.
  static void Connect(const TCreatedObjectEvent& AnEvent);
  // Uses the mask and id of the matching Connect, so pass the same handler that was connected.
  static void Disconnect(const TCreatedObjectEvent& AnEvent);
  static void Connect(const TNameChangeEvent& AnEvent);
  static void Disconnect(const TNameChangeEvent& AnEvent);
  static void Connect(const TIdChangeEvent& AnEvent);
  static void Disconnect(const TIdChangeEvent& AnEvent);
  // Removes by target object, without mask or id. The list outlives most listeners, so a listener
  // should disconnect before it is destroyed.
  static void Disconnect(rtl::TObject* AnObject);

  // While one lives, nodes made or named on its thread reach no listener: a reader that builds a
  // stored scene only to check it and throw it away hands none of its nodes to a live editor.
  class TQuietScope {
  public:
    TQuietScope();
    ~TQuietScope();
    // A copy would lower the counter on destruction without having raised it. One scope and one
    // copy would take it from 1 to -1, and the next scope would then reach 0 and silence nothing.
    TQuietScope(const TQuietScope&) = delete;
    TQuietScope& operator=(const TQuietScope&) = delete;
  };

  // Called once for every new node after its construction.
  static void EmitCreatedObject(const rtl::IPtr<INode>& ANewNode);
  // Called after a node's own name-change event.
  static void EmitChangedName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  // Called after a node's id changed (set, reassigned or invalidated).
  static void EmitChangedId(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AnOldId, const rtl::TGUID& ANewId);

private:
  // Private, so listeners go through the typed overloads, which keep each handler type together
  // with its own mask and id.
  static TEventList& Events();
};

// Unit finalization: releases the registry's list.
void FinalizeSystemBeaconWardlingScene();

}  // namespace wardling

// The names follow the order of the enumerators, so a new mode has to be added in both places at
// the same position. The pair types are passed by alias because the comma inside TPair<int32_t,
// int32_t> would split the macro argument.
OV_ENUM_INFO(wardling::TMode, "TMode", "Visible", "Edit", "Active")
OV_RECORD_INFO(wardling::TModeSet, "TModeSet")
OV_RECORD_INFO(wardling::TCorners, "TCorners")
OV_RECORD_INFO(wardling::TIntegerPair, "TPair<Integer,Integer>")
OV_RECORD_INFO(wardling::TStringPair, "TPair<string,string>")
