// The map editor driven end to end as a user drives it, through its actions, the mouse on the canvas
// and the keyboard: a map is made and drawn on (zones by drag and by clicks, a beacon, a path), edited
// through the pane and a handle, closed with Yes, opened again on the stored text without a question,
// saved to a file and loaded back, and two maps' paths are linked in the connect-maps dialog.
#include <cstdio>
#include <cmath>
#include <filesystem>

#include "MapEditorFormFixture.h"
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"

namespace wardling::editor::test {
namespace {

constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_RETURN = 13;

class MapEditorScenarioTest : public MapEditorFormTest {
protected:
  rtl::TRectF GlobalRect(const rtl::IPtr<INode>& ANode) { return rtl::Supports<ISceneNode>(ANode)->GetGlobalRect(); }
  int32_t History() { return Form->GetCommandHistoryByCurrentTab()->GetCommandIndex(); }
  TPropertyControl* PaneControl(const std::string& ALabel) {
    for (int I = 0; I < Form->PropertiesScrollBox->ControlCount(); ++I) {
      auto* C = dynamic_cast<TPropertyControl*>(Form->PropertiesScrollBox->Controls(I));
      if (C && C->GetVisible() && rtl::SameText(C->GetLabelString(), ALabel)) return C;
    }
    return nullptr;
  }
};

TEST_F(MapEditorScenarioTest, DrawEditStoreReopenSaveLoadAndLinkMaps) {
  // A map.
  Form->CreateMapAction->Execute();
  ASSERT_EQ(Form->PgMaps->PageCount(), 1);
  Pump();
  const rtl::TRectF MapRect = GlobalRect(MapNode("Map 0"));

  // A rectangular zone dragged out; undo takes it away, redo brings it back.
  Form->CreateRegionAction->Execute();
  const rtl::TPointF A{MapRect.Left + MapRect.Width() * 0.2f, MapRect.Top + MapRect.Height() * 0.2f};
  const rtl::TPointF B{MapRect.Left + MapRect.Width() * 0.4f, MapRect.Top + MapRect.Height() * 0.4f};
  int32_t Before = History();
  Drag(ViewAt(A), ViewAt(B));
  ASSERT_EQ(ExactlyOf<TZone>("Map 0").size(), 1u);
  const rtl::IPtr<INode> Zone = ExactlyOf<TZone>("Map 0").front();
  const std::string ZoneName = Zone->GetName();
  const rtl::TRectF Drawn = GlobalRect(Zone);
  EXPECT_NEAR(Drawn.Width(), B.X - A.X, MapRect.Width() * 0.02f);
  const int32_t Steps = History() - Before;
  ASSERT_GT(Steps, 0);
  for (int32_t I = 0; I < Steps; ++I) Form->UndoAction->Execute();
  EXPECT_TRUE(ExactlyOf<TZone>("Map 0").empty());
  for (int32_t I = 0; I < Steps; ++I) Form->RedoAction->Execute();
  ASSERT_EQ(ExactlyOf<TZone>("Map 0").size(), 1u);
  EXPECT_EQ(ExactlyOf<TZone>("Map 0").front()->GetName(), ZoneName);

  // A polygonal zone: three clicks, ended by a right click.
  Form->CreatePathZoneAction->Execute();
  for (const rtl::TPointF P : {rtl::TPointF{MapRect.Left + MapRect.Width() * 0.6f, MapRect.Top + MapRect.Height() * 0.2f},
                               rtl::TPointF{MapRect.Left + MapRect.Width() * 0.8f, MapRect.Top + MapRect.Height() * 0.2f},
                               rtl::TPointF{MapRect.Left + MapRect.Width() * 0.7f, MapRect.Top + MapRect.Height() * 0.4f}})
    Click(ViewAt(P));
  Click(ViewAt({MapRect.Left + MapRect.Width() * 0.7f, MapRect.Top + MapRect.Height() * 0.4f}),
        win::TMouseButtonId::Right);
  ASSERT_EQ(NodesOf<TPathZone>("Map 0").size(), 1u);
  EXPECT_EQ(rtl::Supports<IControlPointsShape>(NodesOf<TPathZone>("Map 0").front())->GetControlPointCount(), 3);
  EXPECT_FALSE(Form->GetActionStack()->GetCurrentAction());

  // A beacon, placed with a click; Escape goes back to the select tool.
  Form->CreateBeaconAction->Execute();
  const rtl::TPoint BeaconAt = ViewAt({MapRect.Left + MapRect.Width() * 0.5f, MapRect.Top + MapRect.Height() * 0.7f});
  win::SendMouseMove(Canvas()->GetHandle(), BeaconAt);
  Pump();
  Click(BeaconAt);
  EXPECT_EQ(NodesOf<TBeacon>("Map 0").size(), 1u);
  FocusCanvas();
  Key(VK_ESCAPE);
  EXPECT_TRUE(Form->SelectObjectAction->GetChecked());
  EXPECT_FALSE(Form->GetActionStack()->GetCurrentAction());
  EXPECT_EQ(NodesOf<TBeacon>("Map 0").size(), 1u);

  // A path of two nodes.
  Form->CreatePathAction->Execute();
  Click(ViewAt({MapRect.Left + MapRect.Width() * 0.2f, MapRect.Top + MapRect.Height() * 0.8f}));
  Click(ViewAt({MapRect.Left + MapRect.Width() * 0.5f, MapRect.Top + MapRect.Height() * 0.8f}));
  Click(ViewAt({MapRect.Left + MapRect.Width() * 0.5f, MapRect.Top + MapRect.Height() * 0.8f}),
        win::TMouseButtonId::Right);
  ASSERT_EQ(NodesOf<TMapPath>("Map 0").size(), 1u);
  EXPECT_EQ(rtl::Supports<IControlPointsShape>(NodesOf<TMapPath>("Map 0").front())->GetControlPointCount(), 2);
  EXPECT_EQ(NodesOf<TMapPathNode>("Map 0").size(), 2u);

  // The zone selected with a click; its width typed into the pane (in the map's units).
  Form->SelectObjectAction->Execute();
  const rtl::TRectF Z = GlobalRect(ExactlyOf<TZone>("Map 0").front());
  Click(ViewAt(Z.CenterPoint()));
  ASSERT_EQ(Form->GetSelectionByCurrentTab()->GetSelection(), std::vector<std::string>{ZoneName});
  EXPECT_EQ(Form->SelectedObjectName->GetText(), ZoneName);
  auto* Width = dynamic_cast<TSinglePropertyControl*>(PaneControl("Width"));
  ASSERT_TRUE(Width);
  Before = History();
  Width->GetEdit()->SetFocus();
  Width->GetEdit()->SetText("");
  // 3.5 metres, in the map's units.
  win::SendText(rtl::FloatToStr(3.5 * Form->GetScaleByCurrentTab()));
  Key(VK_RETURN);
  EXPECT_EQ(History(), Before + 1);
  EXPECT_NEAR(rtl::Supports<IShape>(ExactlyOf<TZone>("Map 0").front())->GetRect().Width(), 3.5f, 0.001f);

  // Resized by its bottom-right handle.
  const rtl::TRectF Sized = GlobalRect(ExactlyOf<TZone>("Map 0").front());
  const rtl::TPoint Corner = ViewAt({Sized.Right, Sized.Bottom});
  Drag(Corner, {Corner.X + 30, Corner.Y + 20});
  const rtl::TRectF Resized = GlobalRect(ExactlyOf<TZone>("Map 0").front());
  EXPECT_GT(Resized.Width(), Sized.Width());
  EXPECT_GT(Resized.Height(), Sized.Height());
  EXPECT_FALSE(Form->GetActionStack()->GetCurrentAction());

  // Closed with Yes: the text the component would store.
  Dialogs.ExpectMessage("There are pending changes", vcl::mrYes);
  Form->Close();
  EXPECT_EQ(Form->GetModalResult(), vcl::mrYes);
  const std::string Stored = Form->SaveProjectToBundle();
  Form->Free();
  Form = nullptr;

  // Opened again on the stored text: everything is back and closing asks nothing.
  Form = OpenForm();
  Form->LoadProjectFromXML(Stored, true, false);
  ASSERT_EQ(Form->PgMaps->PageCount(), 1);
  EXPECT_EQ(ExactlyOf<TZone>("Map 0").size(), 1u);
  EXPECT_EQ(NodesOf<TPathZone>("Map 0").size(), 1u);
  EXPECT_EQ(NodesOf<TBeacon>("Map 0").size(), 1u);
  EXPECT_EQ(NodesOf<TMapPathNode>("Map 0").size(), 2u);
  EXPECT_NEAR(GlobalRect(ExactlyOf<TZone>("Map 0").front()).Width(), Resized.Width(), 0.001f);
  const size_t Asked = Dialogs.Seen().size();
  Form->SetModalResult(vcl::mrNone);
  bool CanClose = true;
  Form->FormCloseQuery(Form, CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_EQ(Dialogs.Seen().size(), Asked);

  // Saved to a file and loaded back into a fresh form.
  const std::string File = (std::filesystem::temp_directory_path() / "map-editor-scenario.xml").string();
  Dialogs.ExpectFile(vcl::TDialogKind::dkSaveFile, "", File);
  Form->SaveProjectAction->Execute();
  Form->Free();
  Form = OpenForm();
  Dialogs.ExpectFile(vcl::TDialogKind::dkOpenFile, "", File);
  Form->LoadProjectAction->Execute();
  std::remove(File.c_str());
  ASSERT_EQ(Form->PgMaps->PageCount(), 1);
  EXPECT_EQ(NodesOf<TMapPathNode>("Map 0").size(), 2u);
  EXPECT_EQ(NodesOf<TBeacon>("Map 0").size(), 1u);

  // A second map with a path; the dialog links one node of each.
  Form->CreateMapAction->Execute();
  bool Allow = true;
  Form->PgMapsChanging(Form->PgMaps, Allow);
  Form->PgMaps->SetActivePage(Form->PgMaps->Pages(1));
  Pump();
  const rtl::TRectF Map1 = GlobalRect(MapNode("Map 1"));
  Form->CreatePathAction->Execute();
  Click(ViewAt({Map1.Left + Map1.Width() * 0.3f, Map1.Top + Map1.Height() * 0.5f}));
  Click(ViewAt({Map1.Left + Map1.Width() * 0.6f, Map1.Top + Map1.Height() * 0.5f}));
  Click(ViewAt({Map1.Left + Map1.Width() * 0.6f, Map1.Top + Map1.Height() * 0.5f}), win::TMouseButtonId::Right);
  ASSERT_EQ(NodesOf<TMapPathNode>("Map 1").size(), 2u);
  const std::string From = NodesOf<TMapPathNode>("Map 0").front()->GetName();
  const std::string To = NodesOf<TMapPathNode>("Map 1").front()->GetName();
  Dialogs.ExpectForm("Connect Paths Editor", [&](vcl::TCustomForm* Shown) {
    auto* Dialog = dynamic_cast<TFrLinkPathEditor*>(Shown);
    EXPECT_TRUE(Dialog);
    if (!Dialog) return vcl::mrCancel;
    // Every map and the links are shown to the dialog while it is open.
    EXPECT_TRUE(MapNode("Map 0")->GetMode().Contains(TMode::Visible));
    EXPECT_TRUE(MapNode("Map 1")->GetMode().Contains(TMode::Visible));
    const auto Pick = [&](const std::string& AName, bool Shift) {
      const rtl::TPointF C = GlobalRect(MapNode(AName)).CenterPoint();
      const rtl::TPointF V = Form->GetScene()->GlobalSpaceToViewportSpace(C);
      const rtl::TPoint P{static_cast<int>(std::lround(V.X)), static_cast<int>(std::lround(V.Y))};
      if (Shift) win::SendKeyDown(win::VK_SHIFT);
      win::SendMouseMove(Dialog->GetCanvasControl()->GetHandle(), P);
      win::SendMouseClick(Dialog->GetCanvasControl()->GetHandle(), win::TMouseButtonId::Left, P);
      Pump();
      if (Shift) win::SendKeyUp(win::VK_SHIFT);
      Pump();
    };
    Pick(From, false);
    Pick(To, true);
    EXPECT_EQ(Dialog->GetSelection()->GetSelection(), (std::vector<std::string>{From, To}));
    Dialog->GetCanvasControl()->SetFocus();
    Key('C');
    return vcl::mrOk;
  });
  Form->OpenPathConnectionsAction->Execute();
  const rtl::IPtr<IConnectingNodes> Links = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(
      rtl::Supports<INode>(Form->GetScene()->GetEditingInterface())).front();
  EXPECT_TRUE(Links->ContainsNode(From));
  EXPECT_TRUE(Links->ContainsNode(To));
  // Afterwards only the active map is shown again.
  EXPECT_FALSE(MapNode("Map 0")->GetMode().Contains(TMode::Visible));
  EXPECT_TRUE(MapNode("Map 1")->GetMode().Contains(TMode::Visible));
}

}  // namespace
}  // namespace wardling::editor::test
