/*
 * Exercises the scene graph through small scenes: moving nodes, layers, scene membership, mouse
 * routing, camera conversions, focusing, node queries and property access. Events are turned into
 * text and appended to a shared log, so one comparison checks which events came, in what order and
 * with what coordinates. TMoveProbe writes movement and scene events, while the watched rectangle
 * nodes write the mouse events. Logs and invalidators keep what set-up steps put in them, so a
 * test clears them just before the action it measures. The two fixtures differ in their camera:
 * SceneMouse has none, which makes screen and global coordinates equal, and CameraViewport shows
 * one unit as two pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/support/RecordingInvalidator.h"
#include "beacon/support/TestRectNode.h"
#include "rtl/Object.h"
#include "rtl/TypeInfo.h"

namespace wardling {
namespace {

using test::MakeRectNode;
using test::TRecordingInvalidator;
using test::TTestRectNode;
using Log = std::vector<std::string>;

// Compares with a tolerance because the values come out of float matrix products; exact equality
// would fail on rounding alone.
void ExpectPoint(const rtl::TPointF& Actual, float X, float Y) {
  EXPECT_NEAR(Actual.X, X, 1e-3f) << Actual;
  EXPECT_NEAR(Actual.Y, Y, 1e-3f) << Actual;
}

void ExpectRect(const rtl::TRectF& Actual, const rtl::TRectF& Expected) {
  EXPECT_TRUE(Actual.EqualsTo(Expected, 1e-3f)) << Actual << " expected " << Expected;
}

rtl::IPtr<INode> AsNode(INode* N) { return rtl::IPtr<INode>(N); }
// An empty reference becomes "-", so a hit test that finds nothing can be compared as text like
// any other result.
std::string NameOf(const rtl::IPtr<ISceneNode>& N) { return N ? N->GetName() : "-"; }

// The object's interface I as a counted reference (none when the class does not list it).
template <class I>
rtl::IPtr<I> Query(rtl::TObject* O) {
  // A null object and a refused interface both end as an empty reference, so the result of
  // CreateObjectByName can be passed in unchecked and the reference tested afterwards.
  void* P = nullptr;
  return O && O->GetInterface(I::IID, &P) ? rtl::IPtr<I>::Adopt(static_cast<I*>(P)) : rtl::IPtr<I>();
}

// Writes movement and scene events, and what the invalidator was asked meanwhile.
class TMoveProbe : public rtl::TObject {
public:
  // Not owned, and used by the handlers without a null check: set it before connecting any of
  // them.
  Log* Out = nullptr;
  // Optional. While it is null, the movement entries never get the "(invalidated)" suffix.
  TRecordingInvalidator* Inv = nullptr;
  void WillMove(const rtl::IPtr<ISceneNode>& N) { Write("will " + N->GetName()); }
  void DidMove(const rtl::IPtr<ISceneNode>& N) { Write("did " + N->GetName()); }
  // A null scene is written as "-", so leaving the scene named Scene reads "scene P Scene -" and
  // joining Second reads "scene P - Second".
  void SceneChanged(const rtl::IPtr<ISceneNode>& N, const rtl::IPtr<IScene>& Old, const rtl::IPtr<IScene>& New) {
    Out->push_back("scene " + N->GetName() + " " + (Old ? Old->GetName() : "-") + " " + (New ? New->GetName() : "-"));
  }
  void Created(const rtl::IPtr<INode>& N) { Out->push_back("created " + N->GetName()); }
  void Named(const rtl::IPtr<INode>&, const std::string& AnOld, const std::string& ANew) {
    Out->push_back("named " + ANew);
  }

private:
  // The suffix tells whether a repaint had been requested by the time the event arrived. This is
  // how the log shows that the "will" event comes before the invalidation and the "did" event
  // after it.
  void Write(const std::string& S) {
    Out->push_back(S + (Inv && Inv->Requested() ? " (invalidated)" : ""));
  }
};

TEST(LocationNode, MovesRaiseWillAndDidMoveAroundTheRepaint) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TRecordingInvalidator> Inv = rtl::New<TRecordingInvalidator>();
  Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  const auto N = MakeRectNode("N", {0, 0, 10, 10});
  Scene->AddChild(AsNode(N.Get()));
  Log L;
  TMoveProbe Probe;
  Probe.Out = &L;
  Probe.Inv = Inv.Get();
  N->ConnectWillMove(rtl::MakeMethod(&Probe, &TMoveProbe::WillMove));
  N->ConnectDidMove(rtl::MakeMethod(&Probe, &TMoveProbe::DidMove));

  // Drops whatever the set-up requested; otherwise the "will" entry could carry the suffix too.
  Inv->Clear();
  N->SetDisplacement({0, 0});  // the current value: nothing
  EXPECT_TRUE(L.empty());
  EXPECT_FALSE(Inv->Requested());

  N->SetRotation(0);  // the current value, still a move
  EXPECT_EQ(L, (Log{"will N", "did N (invalidated)"}));
  L.clear();
  Inv->Clear();
  N->SetScaling({2, 2});
  EXPECT_EQ(L, (Log{"will N", "did N (invalidated)"}));
  // Scaling by 2 turns (0, 0, 10, 10) into (0, 0, 20, 20), which also covers the old area. The
  // expected rectangle is that one with a margin of 5 on each side.
  ExpectRect(Inv->Bounds(), {-5, -5, 25, 25});  // old and new area together
}

// Reading geometry writes nothing: the map component's worker reads positions while the scene's
// thread reads them too (the ThreadSanitizer pass reports any write on a read).
TEST(LocationNode, TwoThreadsReadingGeometryGetTheSameAnswers) {
  // The nodes hang below a parent that is itself rotated each round, so a child's global position
  // depends on both placements.
  const rtl::IPtr<TTestRectNode> Map = MakeRectNode("map", {0, 0, 100, 100});
  std::vector<rtl::IPtr<TTestRectNode>> Nodes;
  for (int I = 0; I < 64; ++I) {
    Nodes.push_back(MakeRectNode("n" + std::to_string(I), {0, 0, 4, 4}));
    Map->AddChild(AsNode(Nodes.back().Get()));
  }
  // Asks for both directions, local to global and global to local. Each caller passes its own
  // vector, so the nodes are the only data the two threads share.
  const auto Read = [&](std::vector<rtl::TPointF>& Out) {
    Out.clear();
    for (const auto& N : Nodes) {
      Out.push_back(N->GetCenterInGlobalSpace());
      Out.push_back(N->GlobalToLocal({50, 50}));
    }
  };
  for (int Round = 0; Round < 20; ++Round) {
    // Moved without a read in between, so the first reads of each round meet a new placement.
    Map->SetRotation(0.01f * static_cast<float>(Round));
    for (size_t I = 0; I < Nodes.size(); ++I) {
      // Gives each node a different placement in each round: in round 3, node 5 goes to (8, 3)
      // with rotation 0.5. An answer left over from the previous round would therefore show up.
      Nodes[I]->SetDisplacement({static_cast<float>(I + Round), static_cast<float>(Round)});
      Nodes[I]->SetRotation(0.1f * static_cast<float>(I));
    }
    std::vector<rtl::TPointF> First, Second, Alone;
    // The worker and this thread read at the same time. The join must come before the comparisons,
    // since First belongs to the worker until then.
    std::thread Worker([&] { Read(First); });
    Read(Second);
    Worker.join();
    Read(Alone);
    // Compared exactly, without a tolerance: the same calculation on the same placement must give
    // the same bits on either thread.
    EXPECT_EQ(First, Alone);
    EXPECT_EQ(Second, Alone);
  }
}

TEST(Layer, RectangleIsTheUnionOfItsShapesAndDisplacementShiftsThem) {
  const rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  // A layer without shapes has an empty rectangle at the origin.
  ExpectRect(Layer->GetRect(), {0, 0, 0, 0});
  const auto A = MakeRectNode("A", {0, 0, 10, 10});
  const auto B = MakeRectNode("B", {0, 0, 10, 10}, {20, 0});
  Layer->AddChild(AsNode(A.Get()));
  Layer->AddChild(AsNode(B.Get()));
  // A shape without area must not stretch the union. If it counted, the rectangle would start at
  // (-50, -50) instead of (0, 0).
  Layer->AddChild(AsNode(MakeRectNode("Empty", {0, 0, 0, 0}, {-50, -50}).Get()));
  ExpectRect(Layer->GetRect(), {0, 0, 30, 10});

  Layer->SetDisplacement({5, 0});
  Layer->SetDisplacement({5, 0});  // a shift each time, not a position
  // Two shifts of 5 add up: A goes from 0 to 10 and B from 20 to 30, while the layer's own
  // displacement stays zero.
  ExpectPoint(A->GetDisplacement(), 10, 0);
  ExpectPoint(B->GetDisplacement(), 30, 0);
  ExpectPoint(Layer->GetDisplacement(), 0, 0);
  // The layer itself is never hit, its shapes are.
  EXPECT_EQ(NameOf(Layer->GetNodeUnderGlobalPoint(rtl::TPointF(15, 5))), "A");
  // After the shifts A covers x 10 to 20 and B 30 to 40. The point lies in the gap, inside the
  // layer's rectangle but on no shape.
  EXPECT_EQ(NameOf(Layer->GetNodeUnderGlobalPoint(rtl::TPointF(25, 5))), "-");
}

TEST(Scene, FreshSceneIsNamedBeforeItIsAnnounced) {
  Log L;
  TMoveProbe Probe;
  Probe.Out = &L;
  // Connected before the scene is made, because both events are raised during its construction.
  TSceneRegistry::Connect(rtl::MakeMethod(&Probe, &TMoveProbe::Created));
  TSceneRegistry::Connect(rtl::MakeMethod(&Probe, &TMoveProbe::Named));
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  // The registry is reached through static calls and can outlive the probe on this stack, so the
  // probe has to be disconnected before it goes away.
  TSceneRegistry::Disconnect(&Probe);
  EXPECT_EQ(L, (Log{"named Scene", "created Scene"}));

  const rtl::TPointF P = Scene->GetLastMouseMovePoint();
  // X alone is NaN until a first move is recorded. Test it with isnan, since NaN compares unequal
  // even to itself.
  EXPECT_TRUE(std::isnan(P.X));
  EXPECT_EQ(P.Y, 0);
  ASSERT_TRUE(Scene->GetViewport());
  // A scene is its own scene. The cast yields the address of its IScene part, which is the pointer
  // the returned reference holds.
  EXPECT_EQ(Scene->GetScene().Get(), static_cast<IScene*>(Scene.Get()));
}

TEST(Scene, ConcreteClassesAreCreatableByNameWhileTheUnitIsInitialized) {
  // The names resolve between this call and the finalizing one below, after which the lookup gives
  // null.
  InitializeSystemBeaconWardlingSceneClasses();
  for (const char* Name : {"TLayer", "TScene", "TCamera", "TViewport"}) {
    const std::string Qualified = std::string("System.Beacon.Wardling.Scene.Classes.") + Name;
    ASSERT_NE(rtl::GetClass(Qualified), nullptr) << Qualified;
    // Comes back as a bare object pointer, so a counted reference is taken at once to own it.
    rtl::TObject* O = rtl::CreateObjectByName(Qualified);
    const rtl::IPtr<rtl::IInterface> Hold = Query<rtl::IInterface>(O);  // frees the object at the end
    ASSERT_TRUE(Hold);
    // Created by its qualified name, the object still reports the short one.
    EXPECT_EQ(O->ClassName(), Name);
  }
  const rtl::IPtr<IScene> Scene = Query<IScene>(rtl::CreateObjectByName("System.Beacon.Wardling.Scene.Classes.TScene"));
  ASSERT_TRUE(Scene);
  EXPECT_EQ(Scene->GetName(), "Scene");
  EXPECT_TRUE(Query<ICamera>(rtl::CreateObjectByName("System.Beacon.Wardling.Scene.Classes.TCamera")));
  FinalizeSystemBeaconWardlingSceneClasses();
  EXPECT_EQ(rtl::GetClass("System.Beacon.Wardling.Scene.Classes.TScene"), nullptr);
}

TEST(Scene, MovingASubtreeToAnotherSceneRaisesOneSceneChangePerNode) {
  Log L;  // outlives the nodes, whose scenes are taken away when the scenes die
  TMoveProbe Probe;
  Probe.Out = &L;
  const rtl::IPtr<TScene> First = rtl::New<TScene>();
  const rtl::IPtr<TScene> Second = rtl::New<TScene>();
  Second->SetName("Second");
  const auto P = MakeRectNode("P", {0, 0, 1, 1});
  const auto C = MakeRectNode("C", {0, 0, 1, 1});
  P->AddChild(AsNode(C.Get()));
  First->AddChild(AsNode(P.Get()));
  // Connected after the first AddChild, so joining the first scene is not in the log.
  P->ConnectSceneChange(rtl::MakeMethod(&Probe, &TMoveProbe::SceneChanged));
  C->ConnectSceneChange(rtl::MakeMethod(&Probe, &TMoveProbe::SceneChanged));

  // P is not removed from the first scene beforehand: adding it to the second does that. Each step
  // runs through the subtree, parent before child, which gives two entries for P and two for C.
  Second->AddChild(AsNode(P.Get()));
  // Leaving the first scene takes the scene away, joining the second gives the new one.
  EXPECT_EQ(L, (Log{"scene P Scene -", "scene C Scene -", "scene P - Second", "scene C - Second"}));
  EXPECT_EQ(C->GetScene().Get(), static_cast<IScene*>(Second.Get()));
}

TEST(Scene, ANodeKeptOutsideTheSceneSeesNoSceneOnceTheSceneDies) {
  // Not const, unlike the scenes in other tests, because the reference is dropped midway to let
  // the scene die.
  rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TRecordingInvalidator> Inv = rtl::New<TRecordingInvalidator>();
  Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  const auto P = MakeRectNode("P", {0, 0, 1, 1});
  const auto Kept = MakeRectNode("Kept", {0, 0, 1, 1});
  P->AddChild(AsNode(Kept.Get()));
  Scene->AddChild(AsNode(P.Get()));
  P->RemoveChild(AsNode(Kept.Get()));  // as an undo stack keeps a deleted node
  EXPECT_TRUE(Kept->GetScene());      // still names its scene while the scene lives
  Scene->RemoveChild(AsNode(P.Get()));
  // Drops the scene's last reference. Kept is no longer among its descendants at this point, yet
  // its link to the scene must still be cleared, or GetScene would return a dead object.
  Scene = nullptr;
  EXPECT_FALSE(Kept->GetScene());
  Inv->Clear();
  Kept->SetDisplacement({3, 3});  // repaints nowhere
  EXPECT_FALSE(Inv->Requested());
}

// A scene with A at (0..10, 0..10) and B at (20..30, 0..10); no camera unless a test sets one.
class SceneMouse : public ::testing::Test {
protected:
  void SetUp() override {
    Scene = rtl::New<TScene>();
    A = MakeRectNode("A", {0, 0, 10, 10});
    B = MakeRectNode("B", {0, 0, 10, 10}, {20, 0});
    A->WatchMouse(&L);
    B->WatchMouse(&L);
    Scene->AddChild(AsNode(A.Get()));
    Scene->AddChild(AsNode(B.Get()));
  }
  // The null viewport stands for the scene's own. Without a camera the coordinates pass through
  // unchanged, so X and Y are global.
  void Move(float X, float Y, bool Dragged = false) { Scene->MouseMove(nullptr, {X, Y}, Dragged); }

  // Declared before the scene and the nodes, so it is destroyed after them; the nodes keep its
  // address from WatchMouse.
  Log L;
  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TTestRectNode> A, B;
};

TEST_F(SceneMouse, PressCapturesThePressedNodeUntilRelease) {
  Move(5, 5);
  Scene->MouseDown(nullptr, {5, 5});
  // A keeps getting the moves while pressed, and neither "exit A" nor "enter B" is raised until
  // the first move after the release. A lies at the origin, so its coordinates equal the global
  // ones.
  Move(25, 5, true);  // over B, still A's
  Scene->MouseUp(nullptr, {26, 5});
  EXPECT_EQ(L, (Log{"enter A", "move A (5,5)", "down A (5,5)", "move A (25,5) dragged", "up A (26,5)"}));
  L.clear();
  Move(25, 5);  // released: hover follows the pointer again, in B's own coordinates
  EXPECT_EQ(L, (Log{"exit A", "enter B", "move B (5,5)"}));
}

TEST_F(SceneMouse, HoverExitsBeforeItEntersAndStaysQuietWithinANode) {
  Move(5, 5);
  Move(6, 7);
  Move(25, 5);
  // Nothing lies here, so B gets its exit and no node is entered.
  Move(50, 50);
  EXPECT_EQ(L, (Log{"enter A", "move A (5,5)", "move A (6,7)", "exit A", "enter B", "move B (5,5)", "exit B"}));
  ExpectPoint(Scene->GetNodeLastMouseMovePoint(), 50, 50);  // the scene's own point where nothing is hit
}

TEST_F(SceneMouse, DetachingTheHoveredNodeDropsIt) {
  Move(5, 5);
  A->Detach();
  // Cleared after the detach, so the check covers just the move that follows.
  L.clear();
  Move(50, 50);
  EXPECT_TRUE(L.empty());  // no exit for a node that left
}

// Removed by its parent (RemoveChild, not Detach), a pressed node, or one below it, loses the
// capture: the drag and the release go nowhere instead of to a node out of the scene.
TEST_F(SceneMouse, APressedNodeRemovedByItsParentLosesTheCapture) {
  for (const bool Nested : {false, true}) {
    // The group has no area of its own and only shifts its child: C covers x 40 to 50, and a press
    // at (45, 5) is C's (5, 5).
    const rtl::IPtr<TTestRectNode> Group = MakeRectNode("G", {0, 0, 0, 0}, {40, 0});
    const rtl::IPtr<TTestRectNode> C = MakeRectNode("C", {0, 0, 10, 10});
    C->WatchMouse(&L);
    Group->AddChild(AsNode(C.Get()));
    Scene->AddChild(AsNode(Group.Get()));
    L.clear();
    // Pressed without a move first, so the log has no "enter" before the "down".
    Scene->MouseDown(nullptr, {45, 5});
    ASSERT_EQ(L, (Log{"down C (5,5)"}));
    // Removing the group takes C out of the scene although C keeps its parent; the capture must be
    // dropped in that case too.
    if (Nested)
      Scene->RemoveChild(AsNode(Group.Get()));
    else
      Group->RemoveChild(AsNode(C.Get()));
    Move(46, 6, true);
    Scene->MouseUp(nullptr, {46, 6});
    EXPECT_EQ(L, (Log{"down C (5,5)"})) << (Nested ? "its group removed" : "removed");
    Move(5, 5);
    // Only the last entry is compared, because entering A is logged before the move.
    EXPECT_EQ(L.back(), "move A (5,5)") << "the pointer is free again";
    // Moves off A so that the second pass starts with nothing hovered.
    Move(50, 50);
  }
}

TEST_F(SceneMouse, DeltasAreWorldVectorsAndTheFirstIsNoMovement) {
  // One pixel is half a unit: the frustum (0, 0, 100, 50) fills a 200 x 100 screen.
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetFrustum({0, 0, 100, 50});
  Scene->GetViewport()->SetScreenSize(200, 100);
  Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));

  Move(100, 40);
  ExpectPoint(Scene->GetMouseDelta(), 0, 0);
  // Pixel (100, 40) is world (50, 20) at half a unit per pixel.
  ExpectPoint(Scene->GetLastMouseMovePoint(), 50, 20);
  Move(110, 44);
  // The pointer went 10 pixels right and 4 down, which is (5, 2) in world units.
  ExpectPoint(Scene->GetMouseDelta(), 5, 2);
  ExpectPoint(Scene->GetLastMouseMovePoint(), 50, 20);  // set at the first move only
  Scene->MouseDown(nullptr, {10, 10});                 // on A at (5, 5)
  // A press starts a new delta: the way from the last move to the pressed point does not count.
  ExpectPoint(Scene->GetMouseDelta(), 0, 0);
  ExpectPoint(Scene->GetMouseDownPoint(), 5, 5);
  ExpectPoint(Scene->GetNodeMouseDownPoint(), 5, 5);
}

// A camera over a 200 x 100 screen showing the frustum (0, 0, 100, 50).
class CameraViewport : public ::testing::Test {
protected:
  void SetUp() override {
    Scene = rtl::New<TScene>();
    Camera = rtl::New<TCamera>();
    Camera->SetFrustum({0, 0, 100, 50});
    Scene->GetViewport()->SetScreenSize(200, 100);
    Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));
    Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  }
  rtl::TPointF ToScreen(float X, float Y) { return Scene->GlobalSpaceToViewportSpace(nullptr, {X, Y}); }
  rtl::TPointF ToGlobal(float X, float Y) { return Scene->ViewportSpaceToGlobalSpace(nullptr, {X, Y}); }

  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TCamera> Camera;
  // Made with the fixture itself, so it already exists when SetUp hands it to the scene.
  rtl::IPtr<TRecordingInvalidator> Inv = rtl::New<TRecordingInvalidator>();
};

TEST_F(CameraViewport, ConvertsBothWays) {
  const struct {
    rtl::TPointF Global, Screen;
  } Cases[] = {{{0, 0}, {0, 0}}, {{100, 50}, {200, 100}}, {{50, 25}, {100, 50}}, {{-10, 60}, {-20, 120}}};
  // One unit is two pixels in both directions. The last case lies outside the frustum and is still
  // converted, not clamped to the screen.
  for (const auto& C : Cases) {
    ExpectPoint(ToScreen(C.Global.X, C.Global.Y), C.Screen.X, C.Screen.Y);
    ExpectPoint(ToGlobal(C.Screen.X, C.Screen.Y), C.Global.X, C.Global.Y);
  }
  // Vectors ignore the translation.
  Camera->SetDisplacement({10, 0});
  // With the camera moved 10 to the right, global x 10 falls on the left edge of the screen.
  ExpectPoint(ToScreen(10, 0), 0, 0);
  // As a point, (10, 5) would now land on (0, 10). As a vector it is only scaled, to (20, 10).
  ExpectPoint(Scene->WorldVectorToViewport(nullptr, {10, 5}), 20, 10);
  ExpectPoint(Scene->ViewportVectorToWorld(nullptr, {20, 10}), 10, 5);
  // A viewport of its own gives the same answers for the same screen; none means the scene's.
  const rtl::IPtr<TViewport> Own = rtl::New<TViewport>();
  Own->SetScreenSize(200, 100);
  ExpectPoint(Scene->ViewportSpaceToGlobalSpace(rtl::IPtr<IViewport>(Own.Get()), {0, 0}), 10, 0);
  EXPECT_EQ(NameOf(Scene->GetSceneNodeUnderViewportPoint(nullptr, {0, 0})), "-");
}

TEST_F(CameraViewport, WithoutACameraEveryConversionIsTheInput) {
  Scene->SetCamera(nullptr);
  ExpectPoint(ToScreen(7, 8), 7, 8);
  ExpectPoint(ToGlobal(7, 8), 7, 8);
  EXPECT_EQ(Scene->ComputeViewProjectionViewportMatrix(nullptr), rtl::TMatrix::Identity());
  // Clearing the scene's camera also clears the camera's link back to the scene.
  EXPECT_FALSE(Camera->GetScene());
}

TEST_F(CameraViewport, ProjectionAndViewportRules) {
  // The height is ordinary, but a width this close to zero cannot be divided by, so the projection
  // falls back to the identity.
  Camera->SetFrustum({0, 0, 0.00005f, 10});
  EXPECT_EQ(Camera->GetProjectionMatrix(), rtl::TMatrix::Identity());
  Camera->SetFrustum({10, 0, 0, 10});  // inverted
  EXPECT_EQ(Camera->GetProjectionMatrix(), rtl::TMatrix::Identity());
  Camera->SetFrustum({0, 0, 100, 100});
  Camera->SetFrustumAspectRatio(2);
  // The width is kept and the height follows from the ratio: 100 / 2 = 50.
  ExpectRect(Camera->GetFrustum(), {0, 0, 100, 50});
  EXPECT_FLOAT_EQ(Camera->GetFrustumAspectRatio(), 2);
  ExpectRect(Camera->GetRepaintRect(true, 5), {0, 0, 0, 0});

  const rtl::IPtr<IViewport> V = Scene->GetViewport();
  // Setting the viewport rectangle directly has no effect here, and the aspect ratio still comes
  // from the 200 x 100 screen.
  V->SetViewport({0, 0, 50, 50});
  ExpectRect(V->GetViewport(), {0, 0, 0, 0});
  EXPECT_FLOAT_EQ(V->GetScreenAspectRatio(), 2);
  // Caught by hand because the message is checked as well; reaching the line after the call counts
  // as a failure.
  try {
    V->SetScreenAspectRatio(1);
    ADD_FAILURE() << "SetScreenAspectRatio raised nothing";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Error Message");
  }
  // The projected square has y pointing up and the screen has it pointing down, so (-1, 1) is the
  // top left corner. For (10, 20, 30, 60) the centre is (20, 40) and the half sizes are 10 and 20,
  // which gives (10, 20).
  ExpectPoint(rtl::TPointF(-1, 1) * TViewport::GetViewportMatrix({10, 20, 30, 60}), 10, 20);
  ExpectPoint(rtl::TPointF(1, -1) * TViewport::GetViewportMatrix({10, 20, 30, 60}), 30, 60);
}

TEST_F(CameraViewport, MovingTheCameraRepaintsTheWholeView) {
  Inv->Clear();
  Camera->SetDisplacement({5, 5});
  Camera->SetScaling({2, 2});
  // One request for the whole view per change, and no single rectangles, since moving the camera
  // shifts everything on the screen.
  EXPECT_EQ(Inv->WholeViewCount(), 2);
  EXPECT_TRUE(Inv->Rects().empty());
  // Scaling the camera by 2 shows twice as much of the plane.
  ExpectPoint(ToScreen(5 + 200, 5 + 100), 200, 100);
}

TEST_F(CameraViewport, FocusRectFitsTheRectangleToTheScreen) {
  const struct {
    rtl::TRectF Rect;
    float Inflate;
    rtl::TRectF Frustum;
  } Cases[] = {
      {{0, 0, 100, 50}, 1, {-50, -25, 50, 25}},      // same aspect as the screen
      {{0, 0, 100, 100}, 1, {-100, -50, 100, 50}},   // taller: widened to the screen's aspect
      {{0, 0, 100, 10}, 1, {-50, -25, 50, 25}},      // wider: heightened
      {{0, 0, 100, 50}, 1.5f, {-75, -37.5f, 75, 37.5f}},
  };
  // The frustum is centred on the origin and the camera is moved to the rectangle's centre. The
  // smaller side grows until the ratio is 2: 100 x 100 becomes 200 x 100, and 100 x 10 becomes 100
  // x 50. Inflating by 1.5 gives 150 x 75.
  for (const auto& C : Cases) {
    TCameraHelper::FocusRect(rtl::IPtr<ICamera>(Camera.Get()), nullptr, C.Rect, C.Inflate);
    ExpectPoint(Camera->GetDisplacement(), C.Rect.CenterPoint().X, C.Rect.CenterPoint().Y);
    ExpectRect(Camera->GetFrustum(), C.Frustum);
  }
  // Focused on (0, 0, 100, 50), the rectangle fills the screen exactly.
  TCameraHelper::FocusRect(rtl::IPtr<ICamera>(Camera.Get()), nullptr, {0, 0, 100, 50}, 1);
  ExpectPoint(ToScreen(0, 0), 0, 0);
  ExpectPoint(ToScreen(100, 50), 200, 100);
  ExpectPoint(ToGlobal(100, 50), 50, 25);

  const auto N = MakeRectNode("N", {0, 0, 20, 10}, {40, 40});
  Scene->AddChild(AsNode(N.Get()));
  TCameraHelper::FocusNode(rtl::IPtr<ICamera>(Camera.Get()), rtl::IPtr<IScene>(Scene.Get()),
                           rtl::IPtr<ISceneNode>(N.Get()), 1);
  // The node covers (40, 40, 60, 50), already twice as wide as high, so its corners land exactly
  // on the screen's corners.
  ExpectPoint(ToScreen(40, 40), 0, 0);
  ExpectPoint(ToScreen(60, 50), 200, 100);
  // A camera without a scene has no screen to fit: nothing changes.
  const rtl::IPtr<TCamera> Loose = rtl::New<TCamera>();
  TCameraHelper::FocusRect(rtl::IPtr<ICamera>(Loose.Get()), nullptr, {0, 0, 10, 10}, 1);
  ExpectRect(Loose->GetFrustum(), {0, 0, 0, 0});
}

TEST(SceneHelper, FilterObjectsWithModeKeepsNamesWhoseNodeHasOneOfTheModes) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const auto A = MakeRectNode("A", {0, 0, 1, 1});
  const auto B = MakeRectNode("B", {0, 0, 1, 1});
  A->AddChild(AsNode(B.Get()));
  Scene->AddChild(AsNode(A.Get()));
  B->EnableMode(TMode::Edit);
  A->DisableMode(TMode::Visible);
  const auto Names = TSceneHelper::FilterObjectsWithMode(TModeSet{TMode::Visible, TMode::Edit},
                                                         rtl::IPtr<IScene>(Scene.Get()), {"b", "A", "missing"});
  // B has Edit and is found although the request says "b"; the name comes back as it was asked
  // for. A has neither mode, which does not rule out its child, and the unknown name is dropped
  // without an error.
  EXPECT_EQ(Names, (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace wardling

namespace wardling {
namespace {

// Joins the names in the order given, so a comparison checks the order of the walk as well as its
// members.
std::string Names(const std::vector<rtl::IPtr<INode>>& Nodes) {
  std::string S;
  for (const auto& N : Nodes) S += (S.empty() ? "" : " ") + N->GetName();
  return S;
}

TEST(NodeHelper, SubtreeFiltersByInterfaceAndClass) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  Layer->SetName("Layer");
  Scene->AddChild(rtl::IPtr<INode>(Layer.Get()));
  Layer->AddChild(rtl::IPtr<INode>(MakeRectNode("A", {0, 0, 1, 1}).Get()));
  Scene->AddChild(rtl::IPtr<INode>(MakeRectNode("B", {0, 0, 1, 1}).Get()));
  const rtl::IPtr<INode> Root(Scene.Get());

  std::vector<rtl::IPtr<INode>> Shapes;
  for (const auto& S : TNodeHelper::GetNodesWithSupport<IShape>(Root)) Shapes.push_back(rtl::IPtr<INode>(S.Get()));
  // The root itself is included, and a node's children come before its next sibling: A, below the
  // layer, precedes B.
  EXPECT_EQ(Names(Shapes), "Scene Layer A B");
  EXPECT_EQ(TNodeHelper::GetNodesWithSupport<ICamera>(Root).size(), 0u);
  // A node must support both interfaces, which leaves the scene alone.
  EXPECT_EQ((TNodeHelper::GetNodesWithSupport2<ISceneNode, IScene>(Root).size()), 1u);
  // Descendant classes match too, so the scene counts as a layer. Neither of them is a
  // TLocationNode, as the next check shows.
  EXPECT_EQ(Names(TNodeHelper::GetNodesThatAre<TLayer>(Root)), "Scene Layer");
  EXPECT_EQ(Names(TNodeHelper::GetNodesThatAre<TLocationNode>(Root)), "A B");
}

}  // namespace
}  // namespace wardling

namespace wardling {
namespace {

TEST(SceneProperties, PublishedInStoredOrderAndReachableByName) {
  std::string Published;
  for (const rtl::TPropInfo* P : rtl::GetPropList(TCamera::StaticClass())) Published += P->Name + " ";
  // The order is part of the expectation. Each name is followed by a space, hence the one at the
  // end.
  EXPECT_EQ(Published, "Scaling Displacement Rotation Opacity ClipChildren Name Children Id ");
  Published.clear();
  for (const rtl::TPropInfo* P : rtl::GetPropList(TViewport::StaticClass())) Published += P->Name + " ";
  EXPECT_EQ(Published, "Id ");

  const auto N = MakeRectNode("N", {0, 0, 10, 20});
  // The lower-case name shows that the lookup ignores letter case.
  N->SetProperty("displacement", rtl::TValue::From(rtl::TPointF(3, 4)));
  ExpectPoint(N->GetDisplacement(), 3, 4);
  N->SetProperty("Width", rtl::TValue::From(25.0f));  // public, not published
  EXPECT_FLOAT_EQ(N->GetProperty("Width").AsType<float>(), 25);
  // Setting the width leaves the height of 20 as it was.
  EXPECT_FLOAT_EQ(N->GetProperty("Height").AsType<float>(), 20);
  EXPECT_FALSE(rtl::IsPublishedProp(N.Get(), "Width"));
}

}  // namespace
}  // namespace wardling
