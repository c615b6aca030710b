// The connect-maps dialog on a real project of two maps, borrowed from a map editor set up as the
// editor form sets itself up (its own camera, viewport and invalidator, one history per map, the
// design objects' edit events reaching that history): what the dialog takes and gives back, where
// the maps are while it is open and after, and, run modally through the scripted responder with
// injected input, maps dragged, nodes picked, and links made and removed with C and D.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/support/RecordingInvalidator.h"
#include "rtl/Clock.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace wardling::editor::test {
namespace {

// The map editor's side: its camera, viewport and invalidator on the scene, and one history per map
// that the design objects' edit events write to, as the editor's resize and point tools would.
class LinkPathEditorTest : public DesignerMapTest {
protected:
  void SetUp() override {
    DesignerMapTest::SetUp();
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    AddAnnex();
    SceneObject = Design(Scene->GetName());
    EditorCamera = rtl::Supports<IDesigningObject>(Editor->CreateObject(TFrLinkPathEditor::CameraClassName));
    EditorCamera->SetAsCurrentCamera(SceneObject);
    EditorViewport = rtl::NewAs<IViewport, TViewport>();
    SceneObject->SetViewport(EditorViewport);
    EditorInvalidator = rtl::NewAs<IInvalidateRegion, wardling::test::TRecordingInvalidator>();
    SceneObject->SetInvalidator(EditorInvalidator);
    for (const char* Map : {"Floor", "Annex"}) {
      Histories.push_back(TCommandStack::Create());
      auto* O = static_cast<TDesignObject*>(Obj(Map)->GetObject());
      O->SetOnShapeBeginRectUpdate(rtl::MakeMethod(this, &LinkPathEditorTest::EditorRectEdit));
      O->SetOnShapeBeginControlPointUpdate(rtl::MakeMethod(this, &LinkPathEditorTest::EditorPointsEdit));
    }
  }
  void TearDown() override {
    if (Dialog) Dialog->Free();
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    Histories.clear();
    EditorCamera.Reset();
    SceneObject.Reset();
    DesignerMapTest::TearDown();
  }

  // A second map, Annex (30 x 20, last placed at (70, 5) in the dialog), with the path Stairs through
  // (5, 10), (15, 10), (25, 10), nodes S0 to S2.
  void AddAnnex() {
    const auto Map = rtl::New<TMap>();
    Map->SetName("Annex");
    Map->SetRect({0, 0, 30, 20});
    Map->SetRepresentationDisplacement({70, 5});
    Scene->AddChild(NodeOf(Map));
    const auto Paths = rtl::New<TPathsLayer>();
    Paths->SetName("AnnexPaths");
    Map->AddChild(NodeOf(Paths));
    const auto Stairs = rtl::New<TMapPath>();
    Stairs->SetName("Stairs");
    Paths->AddChild(NodeOf(Stairs));
    for (int32_t I = 0; I < 3; ++I) Stairs->AddControlPoint({5.0f + 10.0f * static_cast<float>(I), 10});
    for (int32_t I = 0; I < 2; ++I) Stairs->ConnectControlPoints(I, I + 1);
    for (int32_t I = 0; I < 3; ++I) Stairs->GetControlPointNode(I)->SetName("S" + std::to_string(I));
  }

  void EditorRectEdit(const rtl::IPtr<IDesigningObject>& O) { EditorEdit(O); }
  void EditorPointsEdit(const rtl::IPtr<IDesigningObject>& O, const std::vector<int32_t>&) { EditorEdit(O); }
  void EditorEdit(const rtl::IPtr<IDesigningObject>& O) {
    const size_t I = O->GetName() == "Floor" ? 0 : 1;
    TDesignerCommandStack::SetObjectBounds(Designer, nullptr, Histories[I], O->GetName(), O->GetRect());
  }

  void OpenDialog() {
    Dialog = rtl::Create<TFrLinkPathEditor>(nullptr);
    Dialog->SetScene(Designer, SceneObject, EditorCamera);
  }
  void CloseDialog() {
    Dialog->Free();
    Dialog = nullptr;
  }


  // The user at the open dialog's canvas: clicks are released at once, drags move in ten steps; the
  // clock moves on between gestures, so each is classified on its own.
  rtl::TPointF Pixel(const std::string& AName) {
    const rtl::TRectF R = Design(AName)->GetGlobalRect();
    return SceneObject->GlobalSpaceToViewportSpace({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  rtl::TPointF PixelOfGlobal(const rtl::TPointF& P) { return SceneObject->GlobalSpaceToViewportSpace(P); }
  static rtl::TPoint Round(const rtl::TPointF& P) {
    return {static_cast<int>(std::lround(P.X)), static_cast<int>(std::lround(P.Y))};
  }
  void Button(win::TMouseButtonId B, bool Down, const rtl::TPoint& P) {
    win::SendMouseButton(Dialog->GetCanvasControl()->GetHandle(), B, Down, P);
    vcl::Application->ProcessMessages();
  }
  // The pointer comes to a point before it presses there.
  void Hover(const rtl::TPoint& P) {
    win::SendMouseMove(Dialog->GetCanvasControl()->GetHandle(), P);
    vcl::Application->ProcessMessages();
  }
  void Drag(const rtl::TPointF& From, const rtl::TPoint& By, win::TMouseButtonId B = win::TMouseButtonId::Left) {
    const rtl::TPoint F = Round(From);
    Hover(F);
    Button(B, true, F);
    for (int K = 1; K <= 10; ++K) {
      FClock.Advance(10);
      win::SendMouseMove(Dialog->GetCanvasControl()->GetHandle(), {F.X + By.X * K / 10, F.Y + By.Y * K / 10});
      vcl::Application->ProcessMessages();
    }
    Button(B, false, {F.X + By.X, F.Y + By.Y});
    FClock.Advance(1000);
  }
  void Click(const std::string& ANode, bool Shift = false, bool Ctrl = false) {
    if (Shift) win::SendKeyDown(win::VK_SHIFT);
    if (Ctrl) win::SendKeyDown(win::VK_CONTROL);
    Hover(Round(Pixel(ANode)));
    Button(win::TMouseButtonId::Left, true, Round(Pixel(ANode)));
    Button(win::TMouseButtonId::Left, false, Round(Pixel(ANode)));
    if (Ctrl) win::SendKeyUp(win::VK_CONTROL);
    if (Shift) win::SendKeyUp(win::VK_SHIFT);
    vcl::Application->ProcessMessages();
    FClock.Advance(1000);
  }
  std::vector<std::string> Selected() { return Dialog->GetSelection()->GetSelection(); }
  void Key(uint16_t AKey, bool Ctrl = false) {
    win::SendKeyPress(AKey, false, Ctrl);
    vcl::Application->ProcessMessages();
  }
  // The links between maps, as "A-B" in the order they were made.
  std::vector<std::string> Links() {
    std::vector<std::string> L;
    for (const TStringPair& P : Node<IConnectingNodes>("Links")->GetConnections()) L.push_back(P.Key + "-" + P.Value);
    return L;
  }

  rtl::IPtr<IMap> Map(const std::string& AName) { return Node<IMap>(AName); }
  rtl::IPtr<ICamera> CurrentCamera() { return rtl::IPtr<IScene>(Scene)->GetCamera(); }
  static bool Same(const rtl::IPtr<rtl::IInterface>& A, const rtl::IPtr<rtl::IInterface>& B) {
    return rtl::SameObject(A, B);
  }
  int32_t Cameras() {
    int32_t N = 0;
    for (const auto& O : Editor->GetAllObjects())
      if (rtl::Supports<ICamera>(O->GetEditingInterface())) ++N;
    return N;
  }

  rtl::IPtr<IDesigningObject> SceneObject;
  rtl::IPtr<IDesigningObject> EditorCamera;
  rtl::IPtr<IViewport> EditorViewport;
  rtl::IPtr<IInvalidateRegion> EditorInvalidator;
  std::vector<rtl::IPtr<ICommandStack>> Histories;
  TFrLinkPathEditor* Dialog = nullptr;
  rtl::TManualClockScope FClock{1000};
};

TEST_F(LinkPathEditorTest, TheDialogBorrowsTheSceneShowsTheMapsWhereLeftAndGivesEverythingBack) {
  const int32_t Objects = Editor->GetObjectCount();
  for (int Opening = 0; Opening < 2; ++Opening) {
    OpenDialog();
    EXPECT_EQ(Dialog->GetCaption(), "Connect Paths Editor");
    EXPECT_EQ(Dialog->GetClientWidth(), 860);
    EXPECT_EQ(Dialog->GetClientHeight(), 640);
    EXPECT_FALSE(TSelection::FAllowBoundsModification);
    // Viewport, invalidator and camera are the dialog's while it is open.
    EXPECT_FALSE(Same(SceneObject->GetViewport(), EditorViewport));
    EXPECT_FALSE(Same(SceneObject->GetInvalidator(), EditorInvalidator));
    ASSERT_TRUE(Dialog->GetCamera());
    EXPECT_TRUE(Same(CurrentCamera(), Dialog->GetCamera()->GetEditingInterface()));
    ASSERT_EQ(Dialog->GetBoundMaps().size(), 2u);
    EXPECT_TRUE(Same(Dialog->GetBoundMaps()[0], Map("Floor")));
    EXPECT_TRUE(Same(Dialog->GetBoundMaps()[1], Map("Annex")));
    // Each map stands where it was last arranged (Floor never was: at the origin).
    EXPECT_EQ(Map("Floor")->GetDisplacement(), rtl::TPointF(0, 0));
    EXPECT_EQ(Map("Annex")->GetDisplacement(), Opening == 0 ? rtl::TPointF(70, 5) : rtl::TPointF(90, -5));
    if (Opening == 0) Map("Annex")->SetDisplacement({90, -5});  // as a drag leaves it
    CloseDialog();

    EXPECT_TRUE(TSelection::FAllowBoundsModification);
    EXPECT_TRUE(Same(SceneObject->GetViewport(), EditorViewport));
    EXPECT_TRUE(Same(SceneObject->GetInvalidator(), EditorInvalidator));
    EXPECT_TRUE(Same(CurrentCamera(), EditorCamera->GetEditingInterface()));
    // The arrangement is stored in the maps, and the map editor sees each at the origin again.
    EXPECT_EQ(Map("Annex")->GetRepresentationDisplacement(), rtl::TPointF(90, -5));
    EXPECT_EQ(Map("Floor")->GetRepresentationDisplacement(), rtl::TPointF(0, 0));
    EXPECT_EQ(Map("Annex")->GetDisplacement(), rtl::TPointF(0, 0));
    // No camera of the dialog stays registered with the editor's engine.
    EXPECT_EQ(Editor->GetObjectCount(), Objects) << "opening " << Opening;
    EXPECT_EQ(Cameras(), 1);
  }
  EXPECT_EQ(Histories[0]->GetCommandCount() + Histories[1]->GetCommandCount(), 0);
}

TEST_F(LinkPathEditorTest, EverySizeOfTheWindowFitsTheWholeScene) {
  OpenDialog();
  for (const auto& [W, H] : std::vector<std::pair<int, int>>{{860, 640}, {400, 700}, {1200, 300}}) {
    Dialog->SetClientWidth(W);
    Dialog->SetClientHeight(H);
    const rtl::TRectF R = SceneObject->GetRect();
    const rtl::TPointF A = SceneObject->GlobalSpaceToViewportSpace(R.TopLeft());
    const rtl::TPointF B = SceneObject->GlobalSpaceToViewportSpace(R.BottomRight());
    const float Left = std::min(A.X, B.X), Right = std::max(A.X, B.X);
    const float Top = std::min(A.Y, B.Y), Bottom = std::max(A.Y, B.Y);
    EXPECT_GE(Left, 0) << W << "x" << H;
    EXPECT_GE(Top, 0) << W << "x" << H;
    EXPECT_LE(Right, static_cast<float>(W)) << W << "x" << H;
    EXPECT_LE(Bottom, static_cast<float>(H)) << W << "x" << H;
    // Fitted: the scene fills one side of the window but for the 1 % margin.
    EXPECT_GT(std::max((Right - Left) / static_cast<float>(W), (Bottom - Top) / static_cast<float>(H)), 0.97f)
        << W << "x" << H;
  }
}


TEST_F(LinkPathEditorTest, RunModallyTheUserDragsMapsAndLinksNodesWithCAndDOutsideTheMapHistories) {
  vcl::TScriptedResponder Responder;
  vcl::TDialogResponderScope Scope(&Responder);
  rtl::TPointF Annex;  // where the user leaves it
  Responder.ExpectForm("Connect Paths Editor", [&](vcl::TCustomForm*) {
    // A drag on the annex (on its path, over a node) moves the map, with all that lies on it.
    const rtl::TPointF S1 = Design("S1")->GetGlobalRect().CenterPoint();
    const rtl::TPointF Moved = SceneObject->ViewportVectorToWorld({85, 40});
    Drag(Pixel("S1"), {85, 40});
    EXPECT_NEAR(Map("Annex")->GetDisplacement().X, 70 + Moved.X, 0.01f);
    EXPECT_NEAR(Map("Annex")->GetDisplacement().Y, 5 + Moved.Y, 0.01f);
    EXPECT_NEAR(Design("S1")->GetGlobalRect().CenterPoint().X, S1.X + Moved.X, 0.01f);
    EXPECT_EQ(Map("Floor")->GetDisplacement(), rtl::TPointF(0, 0));
    EXPECT_EQ(Selected(), std::vector<std::string>{"Annex"});
    // The selected annex has no resize handles here: a drag from its corner moves it again.
    const auto Frames = Dialog->GetSelection()->GetSelectionNodes();
    EXPECT_EQ(Frames.size(), 1u);
    for (const auto& Frame : Frames)
      EXPECT_TRUE(rtl::As<TSelection>(rtl::GetObjectOf(Frame.Get()))->BoundsControlPoints().empty());
    const rtl::TPointF Corner = PixelOfGlobal(Map("Annex")->GetDisplacement());
    const rtl::TPointF Before = Map("Annex")->GetDisplacement();
    Drag({Corner.X + 1, Corner.Y + 1}, {-60, 0});
    Annex = Map("Annex")->GetDisplacement();
    EXPECT_NEAR(Annex.X, Before.X + SceneObject->ViewportVectorToWorld({-60, 0}).X, 0.01f);

    // Clicks pick path nodes only, and never move anything; Shift adds, Ctrl toggles.
    Click("S0");
    EXPECT_EQ(Selected(), std::vector<std::string>{"S0"});
    Click("N3", true);
    Click("S0", true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"S0", "N3"}));
    Click("N3", false, true);
    EXPECT_EQ(Selected(), std::vector<std::string>{"S0"});
    Click("N3", true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"S0", "N3"}));
    EXPECT_EQ(Map("Annex")->GetDisplacement(), Annex);
    EXPECT_EQ(Design("N3")->GetDisplacement(), rtl::TPointF(30, 20));

    // C links the selected nodes of the two maps, once however often it is pressed; D unlinks them.
    Key('C');
    Key('C');
    EXPECT_EQ(Links(), std::vector<std::string>{"S0-N3"});
    Key('D', true);  // no modifier is looked at
    EXPECT_TRUE(Links().empty());
    // Three nodes are linked in a ring, in the order they were picked.
    Click("S2", true);
    Key('C');
    EXPECT_EQ(Links(), (std::vector<std::string>{"S0-N3", "N3-S2", "S2-S0"}));
    Key('X');
    EXPECT_EQ(Links().size(), 3u);

    // The middle button pans and the wheel zooms the dialog's own camera.
    const rtl::TPointF Eye = Dialog->GetCamera()->GetDisplacement();
    Drag({400, 300}, {50, 0}, win::TMouseButtonId::Middle);
    EXPECT_LT(Dialog->GetCamera()->GetDisplacement().X, Eye.X);
    const float Width = Dialog->GetCamera()->GetFrustum().Width();
    win::SendMouseWheel(Dialog->GetCanvasControl()->GetHandle(), 120, {400, 300});
    vcl::Application->ProcessMessages();
    EXPECT_NEAR(Dialog->GetCamera()->GetFrustum().Width(), Width * 0.88f, Width * 0.001f);
    EXPECT_EQ(Map("Annex")->GetDisplacement(), Annex);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"S0", "N3", "S2"}));
    return vcl::mrOk;
  });
  OpenDialog();
  EXPECT_EQ(Dialog->ShowModal(), vcl::mrOk);
  EXPECT_TRUE(Responder.AllAnswered());
  CloseDialog();

  EXPECT_EQ(Map("Annex")->GetRepresentationDisplacement(), Annex);
  EXPECT_EQ(Map("Annex")->GetDisplacement(), rtl::TPointF(0, 0));
  EXPECT_EQ(Map("Floor")->GetDisplacement(), rtl::TPointF(0, 0));
  // The links are the project's, stored with it; nothing of the session reached a map's history,
  // nor the editor's.
  const std::vector<TStringPair> Made = Node<IConnectingNodes>("Links")->GetConnections();
  EXPECT_EQ(Made.size(), 3u);
  rtl::TObject* Root = nullptr;
  rtl::IPtr<rtl::IInterface> Read;
  ASSERT_TRUE(UnserializeFromXMLString(Root, Read, Xml()));
  const auto ReadLinks = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(rtl::Supports<INode>(Read));
  ASSERT_EQ(ReadLinks.size(), 1u);
  EXPECT_EQ(ReadLinks[0]->GetConnections(), Made);
  EXPECT_EQ(Histories[0]->GetCommandCount(), 0);
  EXPECT_EQ(Histories[1]->GetCommandCount(), 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(Stack->Undo());
}

}  // namespace
}  // namespace wardling::editor::test
