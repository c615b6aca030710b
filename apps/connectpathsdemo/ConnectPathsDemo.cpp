// The connect-maps dialog as a user leaves it: a project of two floors (zones, beacons and a path on
// each) is opened in the dialog from a map editor's engine and scene; the user drags the upper floor
// beside the ground floor, picks a node of each floor's path (Shift adds the second) and presses C to
// link them. Writes DIR/connect-paths.png and prints its name.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/Clock.h"
#include "vcl/ControlPicture.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

template <class T>
rtl::IPtr<T> Child(const rtl::IPtr<INode>& AParent, const std::string& AName) {
  const rtl::IPtr<T> N = rtl::New<T>();
  N->SetName(AName);
  AParent->AddChild(AsNode(N));
  return N;
}

// A floor of W x H units: two rooms, a round hall, three beacons and a corridor path whose nodes are
// named after the floor.
void AddFloor(const rtl::IPtr<INode>& AScene, const std::string& AName, float W, float H,
              const rtl::TPointF& ALastPlace) {
  const auto Map = Child<TMap>(AScene, AName);
  Map->SetRect({0, 0, W, H});
  Map->SetRepresentationDisplacement(ALastPlace);
  const auto Zones = Child<TZonesLayer>(AsNode(Map), AName + " zones");
  const auto RoomA = Child<TZone>(AsNode(Zones), AName + " office");
  RoomA->SetRect({0, 0, W * 0.4f, H * 0.45f});
  RoomA->SetDisplacement({W * 0.05f, H * 0.05f});
  const auto RoomB = Child<TZone>(AsNode(Zones), AName + " store");
  RoomB->SetRect({0, 0, W * 0.4f, H * 0.35f});
  RoomB->SetDisplacement({W * 0.55f, H * 0.6f});
  RoomB->SetFillColor(0xFF2266AA);
  const auto Hall = Child<TCircularZone>(AsNode(Zones), AName + " hall");
  Hall->SetRect({0, 0, H * 0.35f, H * 0.35f});
  Hall->SetDisplacement({W * 0.6f, H * 0.08f});
  Hall->SetFillColor(0xFF22AA55);

  const auto Beacons = Child<TBeaconsLayer>(AsNode(Map), AName + " beacons");
  int I = 0;
  for (const rtl::TPointF& P : {rtl::TPointF(W * 0.1f, H * 0.9f), rtl::TPointF(W * 0.5f, H * 0.1f),
                                rtl::TPointF(W * 0.9f, H * 0.5f)})
    Child<TBeacon>(AsNode(Beacons), AName + " beacon " + std::to_string(I++))->SetDisplacement(P);

  const auto Paths = Child<TPathsLayer>(AsNode(Map), AName + " paths");
  const auto Corridor = Child<TMapPath>(AsNode(Paths), AName + " corridor");
  const std::vector<rtl::TPointF> Points = {{W * 0.1f, H * 0.55f}, {W * 0.45f, H * 0.55f}, {W * 0.45f, H * 0.8f},
                                            {W * 0.9f, H * 0.45f}};
  for (const rtl::TPointF& P : Points) Corridor->AddControlPoint(P);
  for (int32_t K = 0; K + 1 < static_cast<int32_t>(Points.size()); ++K) Corridor->ConnectControlPoints(K, K + 1);
  for (int32_t K = 0; K < static_cast<int32_t>(Points.size()); ++K)
    Corridor->GetControlPointNode(K)->SetName(AName + " node " + std::to_string(K));
}

// The user at the dialog's canvas, on a clock that moves only as the steps say (a click is released
// at once, a drag moves in steps of 10 ms). The pointer comes to a point before it presses there.
class TUser {
public:
  TUser(TFrLinkPathEditor* ADialog, const rtl::IPtr<IDesigningObject>& AScene) : FDialog(ADialog), FScene(AScene) {}
  // Where a node of the scene is on the canvas now.
  rtl::TPoint At(const std::string& AName, IEditionEngine& AnEngine) {
    const auto O = rtl::Supports<IDesigningObject>(AnEngine.GetObject(AName));
    const rtl::TRectF R = O->GetGlobalRect();
    const rtl::TPointF P = FScene->GlobalSpaceToViewportSpace({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    return {static_cast<int>(P.X + 0.5f), static_cast<int>(P.Y + 0.5f)};
  }
  void Drag(rtl::TPoint AFrom, rtl::TPoint ATo) {
    Hover(AFrom);
    Button(true, AFrom);
    for (int K = 1; K <= 10; ++K) {
      FClock.Advance(10);
      win::SendMouseMove(Handle(), {AFrom.X + (ATo.X - AFrom.X) * K / 10, AFrom.Y + (ATo.Y - AFrom.Y) * K / 10});
      vcl::Application->ProcessMessages();
    }
    Button(false, ATo);
    FClock.Advance(500);
  }
  void Click(rtl::TPoint AAt, bool AShift) {
    if (AShift) win::SendKeyDown(win::VK_SHIFT);
    Hover(AAt);
    Button(true, AAt);
    Button(false, AAt);
    if (AShift) win::SendKeyUp(win::VK_SHIFT);
    FClock.Advance(500);
  }
  void Wheel(int ADelta) {
    win::SendMouseWheel(Handle(), ADelta, {430, 320});
    vcl::Application->ProcessMessages();
  }
  void Key(uint16_t AKey) {
    win::SendKeyPress(AKey);
    vcl::Application->ProcessMessages();
  }

private:
  win::HWND Handle() { return FDialog->GetCanvasControl()->GetHandle(); }
  void Hover(rtl::TPoint AAt) {
    win::SendMouseMove(Handle(), AAt);
    vcl::Application->ProcessMessages();
  }
  void Button(bool ADown, rtl::TPoint AAt) {
    win::SendMouseButton(Handle(), win::TMouseButtonId::Left, ADown, AAt);
    vcl::Application->ProcessMessages();
  }
  TFrLinkPathEditor* FDialog;
  rtl::IPtr<IDesigningObject> FScene;
  rtl::TManualClockScope FClock{1000};
};

std::string Run(const std::string& ADir) {
  InitializeSystemBeaconWardlingSceneClasses();
  InitializeSystemBeaconWardlingSceneShapes();
  InitializeSystemBeaconWardlingSceneBeacons();
  std::string File;
  {
    // The map editor's side: its engine, the project's scene and the camera of its current tab.
    const rtl::IPtr<TDesigningEngine> Engine = rtl::New<TDesigningEngine>();
    const rtl::IPtr<IDesignEngine> Designer(static_cast<IDesignEngine*>(Engine.Get()));
    const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
    Scene->SetName("Project");
    const rtl::IPtr<IDesigningObject> SceneObject = rtl::Supports<IDesigningObject>(
        Engine->CreateObject(rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(AsNode(Scene).Get())), true));
    AddFloor(AsNode(Scene), "Ground", 120, 80, {0, 0});
    // Never arranged before: it appears on top of the ground floor until it is dragged away.
    AddFloor(AsNode(Scene), "Upper", 90, 70, {0, 0});
    // The links lie in front of the maps, where the map editor keeps them, and are shown only while
    // the dialog is open (the map editor switches them on before it opens the dialog).
    const auto Links = Child<TConnectingNodes>(AsNode(Scene), "Links");
    Links->SetMode(TModeSet{TMode::Visible, TMode::Active});
    const auto EditorCamera = rtl::Supports<IDesigningObject>(Engine->CreateObject(TFrLinkPathEditor::CameraClassName));
    EditorCamera->SetAsCurrentCamera(SceneObject);

    auto* Dialog = rtl::Create<TFrLinkPathEditor>(nullptr);
    Dialog->SetScene(Designer, SceneObject, EditorCamera);
    Dialog->Show();
    vcl::Application->ProcessMessages();
    {
      TUser User(Dialog, SceneObject);
      // Zoomed out a little, the upper floor is dragged by its hall to the right of the ground floor.
      User.Wheel(-360);
      const rtl::TPoint Grab = User.At("Upper hall", *Engine);
      const rtl::TPointF By = SceneObject->WorldVectorToViewport({128, 6});
      User.Drag(Grab, {Grab.X + static_cast<int>(By.X), Grab.Y + static_cast<int>(By.Y)});
      // Resizing the dialog fits the whole project into it again.
      Dialog->SetClientWidth(900);
      Dialog->SetClientWidth(860);
      User.Click(User.At("Ground node 3", *Engine), false);
      User.Click(User.At("Upper node 0", *Engine), true);
      User.Key('C');
    }
    vcl::Application->ProcessMessages();
    File = ADir + "/connect-paths.png";
    vcl::PaintToPNG(Dialog, File);
    Dialog->Free();
    Engine->Clear(false);
  }
  FinalizeSystemBeaconWardlingSceneBeacons();
  FinalizeSystemBeaconWardlingSceneShapes();
  FinalizeSystemBeaconWardlingSceneClasses();
  return File;
}

}  // namespace

int main(int argc, char** argv) {
  const ovapp::TProgram Program{
      "connectpathsdemo",
      "[options]",
      "Opens the connect-maps dialog on a project of two floors, drags one beside the other, links a\n"
      "node of each floor's path and writes the dialog's picture to DIR/connect-paths.png; prints its name.",
      {{"--out-dir <dir>", "the folder the picture goes to, which must exist (default: the current folder)"}},
      ""};
  std::string Dir = ".";
  if (const std::optional<int> Exit =
          ovapp::ParseCommandLine(Program, argc, argv, [&](const std::string& Name, const std::string& Value) {
            if (Name.empty()) return "unexpected argument '" + Value + "'";
            Dir = Value;
            return std::string();
          }))
    return *Exit;
  if (!std::filesystem::is_directory(Dir)) return ovapp::UsageError(Program, "there is no folder '" + Dir + "'");
  try {
    std::cout << Run(Dir) << "\n";
  } catch (const std::exception& E) {
    std::cerr << "connectpathsdemo: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
