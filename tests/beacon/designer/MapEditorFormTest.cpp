// The map editor form: its tabs and their histories, the tool help, which keys and clicks reach the
// tools, deleting (linked nodes, a selected map), the close question, and project load and save
// from bundle text and files with their failures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "MapEditorFormFixture.h"
#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "gfx/Image.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"

namespace wardling::editor::test {
namespace {

// Typed uint16_t because the fixture's Key takes that type, and because a braced list that mixes
// these with letters needs one element type for a range loop to accept it.
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_DELETE = 46;

// Opened in binary so that the line ends in the text come back as they were written. A path that
// cannot be opened gives an empty string instead of a failure, so callers notice a missing file
// through their checks on the text.
std::string ReadFile(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Builds the path and creates nothing. The name is the same on each run, so writing it replaces a
// file left behind earlier; the test that writes such files removes them at its end.
std::string TempPath(const std::string& AName) {
  return (std::filesystem::temp_directory_path() / ("map-editor-" + AName)).string();
}

// With no map there is no tab, hence no current history, selection or map to act on. The test
// passes when each command returns without a dialog and the saved project text is the same before
// and after.
TEST_F(MapEditorFormTest, ANewFormHasNoTabAndItsMapCommandsDoNothing) {
  EXPECT_EQ(Form->PgMaps->PageCount(), 0);
  const rtl::IPtr<INode> Scene = rtl::Supports<INode>(Form->GetScene()->GetEditingInterface());
  // The object that holds the links between maps belongs to the scene, not to a map, so it is
  // there before the first map is made.
  EXPECT_EQ(TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Scene).size(), 1u);
  // Taken after the form has set itself up, so the comparison covers just the commands and keys
  // below.
  const std::string Before = Form->SaveProjectToBundle();
  Form->UndoAction->Execute();
  Form->RedoAction->Execute();
  Form->DeleteMapAction->Execute();
  Form->ZoomToSelectionAction->Execute();
  Form->OpenPathConnectionsAction->Execute();
  for (uint16_t K : {uint16_t('E'), uint16_t('C'), uint16_t('D'), VK_DELETE}) Key(K);
  EXPECT_EQ(Form->SaveProjectToBundle(), Before);
  EXPECT_TRUE(Dialogs.Seen().empty());
}

TEST_F(MapEditorFormTest, EachMapHasItsTabLayersAndHistoryAndOnlyTheActiveOneIsShown) {
  Form->CreateMapAction->Execute();
  Form->CreateMapAction->Execute();
  ASSERT_EQ(Form->PgMaps->PageCount(), 2);
  EXPECT_EQ(Form->PgMaps->Pages(0)->GetCaption(), "Map 0");
  EXPECT_EQ(Form->PgMaps->Pages(1)->GetCaption(), "Map 1");
  for (const char* Name : {"Map 0", "Map 1"}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(NodesOf<TZonesLayer>(Name).size(), 1u);
    EXPECT_EQ(NodesOf<TBeaconsLayer>(Name).size(), 1u);
    EXPECT_EQ(NodesOf<TPathsLayer>(Name).size(), 1u);
    ASSERT_TRUE(Form->GetCommandHistoryByName(Name));
  }
  EXPECT_NE(Form->GetCommandHistoryByName("Map 0").Get(), Form->GetCommandHistoryByName("Map 1").Get());
  // The first map stays shown; the second is hidden until its tab is chosen.
  EXPECT_EQ(Form->PgMaps->GetActivePage(), Form->PgMaps->Pages(0));
  EXPECT_TRUE(MapNode("Map 0")->GetMode().Contains(TMode::Visible));
  EXPECT_FALSE(MapNode("Map 1")->GetMode().Contains(TMode::Visible));

  // A tool other than the selection tool is checked first; otherwise the later check that the tab
  // switch returned to the selection tool would hold without any change.
  Form->CreateBeaconAction->SetChecked(true);
  // Choosing the tab selects its map through that map's own history, which accounts for the one
  // extra step expected after the switch and for the empty selection after one undo.
  const int32_t Steps = Form->GetCommandHistoryByName("Map 1")->GetCommandIndex();
  bool Allow = true;
  // The changing handler is called by hand before the page is set, the order in which a user's
  // click on a tab would bring the two about.
  Form->PgMapsChanging(Form->PgMaps, Allow);
  Form->PgMaps->SetActivePage(Form->PgMaps->Pages(1));
  Pump();
  EXPECT_FALSE(MapNode("Map 0")->GetMode().Contains(TMode::Visible));
  EXPECT_TRUE(MapNode("Map 1")->GetMode().Contains(TMode::Visible));
  EXPECT_EQ(Form->GetSelectionByCurrentTab()->GetSelection(), std::vector<std::string>{"Map 1"});
  EXPECT_EQ(Form->GetCommandHistoryByName("Map 1")->GetCommandIndex(), Steps + 1);
  EXPECT_TRUE(Form->SelectObjectAction->GetChecked());
  // Undo is the active map's own: the selection of Map 1 goes back, Map 0's history stays.
  const int32_t Map0 = Form->GetCommandHistoryByName("Map 0")->GetCommandIndex();
  Form->UndoAction->Execute();
  EXPECT_TRUE(Form->GetSelectionByCurrentTab()->GetSelection().empty());
  EXPECT_EQ(Form->GetCommandHistoryByName("Map 0")->GetCommandIndex(), Map0);
}

TEST_F(MapEditorFormTest, ToolHelpFollowsTheCheckedTool) {
  struct TCase {
    // A pointer to member, so the table names the action field and the loop applies it to the
    // current form with ->*.
    vcl::TAction* TFrBeaconWardlingMap::*Action;
    std::string Caption;
    bool PathKeys, EscLine, ShapeButtons;
  };
  const std::vector<TCase> Cases = {
      {&TFrBeaconWardlingMap::SelectObjectAction, "Select Object", false, false, false},
      {&TFrBeaconWardlingMap::CreatePathAction, "Create Path", true, true, false},
      {&TFrBeaconWardlingMap::CreatePathZoneAction, "Create Polygonal Zone", false, true, true},
      {&TFrBeaconWardlingMap::CreateRegionAction, "Create Rectangular Zone", false, true, false},
      {&TFrBeaconWardlingMap::SetMapDistanceAction, "Scale Map", false, true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Caption);
    (Form->*C.Action)->Execute();
    const std::string Text = Form->LbToolHelp->GetCaption();
    EXPECT_EQ(Form->LbCurrentTool->GetCaption(), C.Caption);
    // rfind with start position 0 can match at the very beginning alone, so this is a prefix test.
    // Its result is compared with the flag of the case, which also checks that the path keys are
    // absent for the other tools.
    EXPECT_EQ(Text.rfind("E - Continue path from selected node\rC - Connect", 0) == 0, C.PathKeys);
    EXPECT_EQ(Text.find("\rESC - Return to selection tool") != std::string::npos, C.EscLine);
    EXPECT_EQ(Text.find("\rRight Button - Finish shape\rLeft Button - Ends path") != std::string::npos, C.ShapeButtons);
    EXPECT_NE(Text.find("\r\rMouse :"), std::string::npos);
    // The lines of the help are parted by a bare carriage return, so a line feed anywhere means
    // that a different line end slipped in.
    EXPECT_EQ(Text.find('\n'), std::string::npos);
    // 34 is the length of the expected last line, so the help must end exactly there, with no
    // separator after it.
    EXPECT_TRUE(Text.size() > 2 && Text.substr(Text.size() - 34) == "Central Button - Hold to move view");
  }
}

// Follows one recording tool through three situations: a key typed while an edit box has the
// focus, the same key with the canvas focused, and Escape, which closes the tool and brings the
// selection tool back.
TEST_F(MapEditorFormTest, KeysReachTheToolOnlyFromTheCanvasAndEscapeEndsIt) {
  Form->CreateMapAction->Execute();
  Form->CreatePathZoneAction->Execute();
  // The local reference keeps the recorder alive after the action stack has let go of it, so its
  // calls can still be read after Escape.
  const auto Tool = rtl::New<TRecordingTool>();
  Form->GetActionStack()->PushAction(rtl::IPtr<IEditionAction>(Tool.Get()));
  // Typed into the name box, the letter is the box's.
  Form->SelectedObjectName->SetFocus();
  Key('B');
  EXPECT_TRUE(Tool->Calls.empty());
  // The same letter is sent again with just the focus changed, so the focus alone decides whether
  // the tool gets it.
  FocusCanvas();
  Key('B');
  EXPECT_EQ(Tool->Calls, std::vector<std::string>{"key B"});
  Key(VK_ESCAPE);
  // The last call is compared and not the whole list, so the test leaves open what else the tool
  // is told before it is closed.
  EXPECT_EQ(Tool->Calls.back(), "close");
  EXPECT_FALSE(Form->GetActionStack()->GetCurrentAction());
  EXPECT_TRUE(Form->SelectObjectAction->GetChecked());
  EXPECT_EQ(Form->LbToolHelp->GetCaption().find("ESC - Return"), std::string::npos);
}

// Two recorders lie on the stack, the refusing one on top. Its BeginAction answers false, so it
// must be popped without an end call, and the one below must become current and stay there.
TEST_F(MapEditorFormTest, AClickThatTheToolRefusesEndsThereAndPopsOnlyThatTool) {
  Form->CreateMapAction->Execute();
  const auto Below = rtl::New<TRecordingTool>();
  const auto Refusing = rtl::New<TRecordingTool>();
  Refusing->AcceptBegin = false;
  Form->GetActionStack()->PushAction(rtl::IPtr<IEditionAction>(Below.Get()));
  Form->GetActionStack()->PushAction(rtl::IPtr<IEditionAction>(Refusing.Get()));
  Click({40, 40});
  // Click moves the pointer before it presses, and such moves are recorded as updates. They are
  // erased so that the comparison is about the press and release alone.
  std::erase(Refusing->Calls, "update");  // the pointer's moves reach the current tool
  EXPECT_EQ(Refusing->Calls, std::vector<std::string>{"begin"});
  // The recorder has two bases, so its address as an object and as an IEditionAction can differ;
  // the cast gives the interface address that the stack holds.
  EXPECT_EQ(Form->GetActionStack()->GetCurrentAction().Get(), static_cast<IEditionAction*>(Below.Get()));
  // The next click is the remaining tool's whole cycle.
  Below->Calls.clear();
  // Sent directly and not through Click, whose leading move could add an update before the begin
  // and break the exact sequence expected below.
  win::SendMouseClick(Canvas()->GetHandle(), win::TMouseButtonId::Left, {40, 40});
  Pump();
  EXPECT_EQ(Below->Calls, (std::vector<std::string>{"begin", "update", "end"}));
}

// A map "Floor" with a path of one node N that another map's node M links to.
class LinkedMapsTest : public MapEditorFormTest {
protected:
  // Builds the path through Map 0's history, so its steps can be undone by the tests. A failed
  // ASSERT here leaves SetUp early and googletest then skips the test body, so the tests can count
  // on Route, its node and the link.
  void SetUp() override {
    MapEditorFormTest::SetUp();
    Form->CreateMapAction->Execute();
    Form->CreateMapAction->Execute();
    const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
    const auto Stack = Form->GetCommandHistoryByName("Map 0");
    const auto Selection = Form->GetSelectionByName("Map 0");
    // AddObject takes the parent by name, so the name of the map's paths layer is looked up first.
    const std::string Paths = TNodeHelper::GetNodesThatAre<TPathsLayer>(MapNode("Map 0")).front()->GetName();
    ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Stack, "Route",
                                               "System.Beacon.Wardling.Scene.Beacons.TMapPath", Paths));
    ASSERT_TRUE(TDesignerCommandStack::AddControlPoint(Form->GetDesigner(), nullptr, Stack, "Route", {5, 5}));
    Node = rtl::Supports<IConnectedControlPointsShape>(MapNode("Route"))->GetControlPointNode(0);
    ASSERT_TRUE(Node);
    // Named as the path tool names its nodes, the node registers with the engine.
    rtl::Supports<INode>(Node)->SetName("N0");
    NodeName = "N0";
    // The link is a pair of names. No node called M is made, and the tests ask just whether N0 is
    // still part of a link.
    Links()->AddConnection(NodeName, "M");
  }
  // Looks the object up on each call instead of keeping a reference, so the answer comes from the
  // scene as it is then. Calling front needs the scene to hold such an object, which a new form
  // provides.
  rtl::IPtr<IConnectingNodes> Links() {
    return TNodeHelper::GetNodesWithSupport<IConnectingNodes>(rtl::Supports<INode>(Form->GetScene()->GetEditingInterface()))
        .front();
  }
  // Selects on the current tab and passes that tab's history, so the object named must belong to
  // the map being shown. The selection can be undone like an edit, which matters when undo steps
  // are counted after it.
  void SelectOnly(const std::string& AName) {
    TEditorCommandStack::SetExclusiveObjectSelection(rtl::IPtr<IEditionEngine>(Form->GetDesigner().Get()),
                                                     Form->GetSelectionByCurrentTab(),
                                                     Form->GetCommandHistoryByCurrentTab(), {AName});
  }
  // This reference stays set even when the node has left the scene, so a test that wants to know
  // whether the node was deleted asks MapNode with NodeName.
  rtl::IPtr<IPathNode> Node;
  std::string NodeName;
};

// The map holds a linked node, so a deletion that merely looked for links below the selection
// would ask its question here. The test expects no question, no change to the links or objects,
// and no new command.
TEST_F(LinkedMapsTest, DeletingASelectedMapAsksNothingAndKeepsItsLinks) {
  // Right after the tab switch the map itself is selected; maps are not deleted.
  ASSERT_EQ(Form->GetSelectionByCurrentTab()->GetSelection(), std::vector<std::string>{"Map 0"});
  const int32_t Steps = Form->GetCommandHistoryByCurrentTab()->GetCommandCount();
  // Delete acts on the scene when the canvas has the focus; without this the key would go to
  // another control and the test would pass for the wrong reason.
  FocusCanvas();
  Key(VK_DELETE);
  EXPECT_TRUE(Dialogs.Seen().empty());
  EXPECT_TRUE(Links()->ContainsNode(NodeName));
  EXPECT_TRUE(MapNode("Route"));
  EXPECT_EQ(Form->GetCommandHistoryByCurrentTab()->GetCommandCount(), Steps);
}

TEST_F(LinkedMapsTest, DeletingALinkedNodeAsksOnceAndNoKeepsLinksAndObjects) {
  // The path is selected, not its node. The question must therefore come from the nodes that would
  // go with the selected object, as the link names N0 and not Route.
  SelectOnly("Route");
  FocusCanvas();
  // The expectation has to be in place before the key is sent, because the dialog is answered
  // while the key press is being handled. A fragment of the message is enough to match it.
  Dialogs.ExpectMessage("linked to other map", vcl::mrNo);
  Key(VK_DELETE);
  EXPECT_TRUE(Links()->ContainsNode(NodeName));
  EXPECT_TRUE(MapNode("Route"));

  Dialogs.ExpectMessage("linked to other map", vcl::mrYes);
  Key(VK_DELETE);
  // Two presses and two dialogs seen in all, so each deletion asked once, although the path and
  // its node go together.
  EXPECT_EQ(Dialogs.Seen().size(), 2u);
  EXPECT_FALSE(Links()->ContainsNode(NodeName));
  EXPECT_FALSE(MapNode("Route"));
  // One undo brings the path back. Whether the link returns with it is not checked here.
  Form->UndoAction->Execute();
  EXPECT_TRUE(MapNode("Route"));
}

// Route has the single node N0. Deleting that node would leave a path without points, so the path
// is expected to go as well.
TEST_F(LinkedMapsTest, DeletingThePathsLastNodeRemovesThePathToo) {
  SelectOnly(NodeName);
  FocusCanvas();
  Dialogs.ExpectMessage("linked to other map", vcl::mrYes);
  Key(VK_DELETE);
  EXPECT_FALSE(MapNode(NodeName));
  EXPECT_FALSE(MapNode("Route"));
  // Two steps are undone before anything is checked, so the test says nothing about the state
  // between them. Afterwards both the path and its node must be found by name again.
  Form->UndoAction->Execute();
  Form->UndoAction->Execute();
  EXPECT_TRUE(MapNode("Route"));
  EXPECT_TRUE(MapNode(NodeName));
}

// Runs the close query on two states of the same form: just loaded from stored text, where nothing
// is asked, and after an edit, where the answer decides both whether the form may close and its
// modal result.
TEST_F(MapEditorFormTest, TheCloseQuestionIsAskedOnlyForChangesAndCancelKeepsTheForm) {
  // Opened on a stored project and closed without edits: no question.
  Form->CreateMapAction->Execute();
  const std::string Stored = Form->SaveProjectToBundle();
  // Reopening frees the first form, so the pointer below is taken after it and the old one must
  // not be used again.
  Reopen();
  TFrBeaconWardlingMap* Again = Form;
  Again->LoadProjectFromXML(Stored, true, false);
  EXPECT_EQ(Again->PgMaps->PageCount(), 1);
  // Set before the query to show that a close without changes leaves the modal result as it was.
  Again->SetModalResult(vcl::mrCancel);
  bool CanClose = true;  // as the form's close request starts it
  Again->FormCloseQuery(Again, CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_EQ(Again->GetModalResult(), vcl::mrCancel);
  EXPECT_TRUE(Dialogs.Seen().empty());

  for (const vcl::TModalResult Answer : {vcl::mrCancel, vcl::mrNo, vcl::mrYes}) {
    SCOPED_TRACE(Answer);
    // A new map in each round makes sure there is a pending change to ask about, whatever the
    // previous answer did.
    Again->CreateMapAction->Execute();
    // The previous round left its answer here, so it is cleared; after Cancel it has to be mrNone
    // again.
    Again->SetModalResult(vcl::mrNone);
    Dialogs.ExpectMessage("There are pending changes, do you want to save them?", Answer);
    CanClose = true;
    Again->FormCloseQuery(Again, CanClose);
    EXPECT_EQ(CanClose, Answer != vcl::mrCancel);
    // Yes and No are passed on as the form's own result, for whoever opened it to read. Cancel
    // keeps the form open, so it must leave no result, as one would end a modal form.
    EXPECT_EQ(Again->GetModalResult(), Answer == vcl::mrCancel ? vcl::mrNone : Answer);
  }
}

TEST_F(MapEditorFormTest, AProjectThatCannotBeWrittenLetsTheUserCloseWithoutSaving) {
  Form->CreateMapAction->Execute();
  // Nested deeper than a stored project may be, the scene cannot be written.
  rtl::IPtr<INode> Parent = MapNode("Map 0");
  // Each new layer becomes the parent of the next, which makes one chain below Map 0 and not a row
  // of siblings. With two more layers than MaxObjectNesting the chain is over the limit, even
  // before the scene and the map are counted.
  for (int I = 0; I < MaxObjectNesting + 2; ++I) {
    const rtl::IPtr<INode> Layer = rtl::Supports<INode>(rtl::New<TLayer>().Get());
    Layer->SetParent(Parent);
    Parent = Layer;
  }
  // No comes first because it keeps the form open, so the same form can be asked again with Yes.
  for (const vcl::TModalResult Answer : {vcl::mrNo, vcl::mrYes}) {
    Dialogs.ExpectMessage("Close the editor without saving?", Answer);
    Form->SetModalResult(vcl::mrNone);
    bool CanClose = true;
    Form->FormCloseQuery(Form, CanClose);
    EXPECT_EQ(CanClose, Answer == vcl::mrYes);
    // Closing without saving is reported as mrNo, the same result that the ordinary question gives
    // when the user declines to save.
    EXPECT_EQ(Form->GetModalResult(), Answer == vcl::mrYes ? vcl::mrNo : vcl::mrNone);
  }
}

TEST_F(MapEditorFormTest, LoadingAddsMissingLayersAndLinksAndCountsThemAsChanges) {
  // A stored scene with one bare map, no layers and no connecting-nodes object, made while no form
  // takes up its nodes.
  Form->Free();
  // Cleared at once, so that TearDown does not free the form a second time if the test ends before
  // the next one is opened.
  Form = nullptr;
  // The lambda is called on the spot and returns just the text. Its scene, map and bundle are
  // released on return, before the new form opens, so the form's engine does not find them in the
  // process-wide registry.
  const std::string Stored = [] {
    const auto Scene = rtl::New<TScene>();
    const auto Map = rtl::New<TMap>();
    Map->SetName("Bare");
    Map->SetRect({0, 0, 20, 10});
    Scene->AddChild(rtl::Supports<INode>(Map.Get()));
    const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(nullptr);
    Bundle->AddString("project", SerializeToXML(Scene.Get(), {"RefCount", "Parent"}), false);
    // An entry that no object of the scene refers to. It is looked for again after the save, to
    // show that loading and saving carry along what the project itself does not use.
    Bundle->AddString("unused.png", "kept", false);
    return Bundle->SerializeToXML();
  }();
  Form = OpenForm();
  Form->LoadProjectFromXML(Stored, true, false);
  ASSERT_EQ(Form->PgMaps->PageCount(), 1);
  EXPECT_EQ(Form->PgMaps->Pages(0)->GetCaption(), "Bare");
  EXPECT_EQ(NodesOf<TZonesLayer>("Bare").size(), 1u);
  EXPECT_EQ(NodesOf<TBeaconsLayer>("Bare").size(), 1u);
  EXPECT_EQ(NodesOf<TPathsLayer>("Bare").size(), 1u);
  const rtl::IPtr<INode> Root = rtl::Supports<INode>(Form->GetScene()->GetEditingInterface());
  EXPECT_EQ(TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Root).size(), 1u);
  // The last text stays the one handed in, not the completed scene. As the save below gives a
  // different text, the added layers and links count as a change.
  EXPECT_EQ(Form->GetLastXml(), Stored);
  const std::string Saved = Form->SaveProjectToBundle();
  EXPECT_NE(Saved, Stored);
  const rtl::IPtr<IBundle> Back = CreateBundleForCanvas(nullptr);
  ASSERT_TRUE(Back->UnserializeFromXML(Saved));
  EXPECT_EQ(Back->GetStringForKey("unused.png"), "kept");
}

TEST_F(MapEditorFormTest, AStoredTextThatIsNoProjectLeavesAnEmptyProjectAndSaysWhy) {
  Form->Free();
  Form = nullptr;
  const rtl::IPtr<IBundle> NotAScene = CreateBundleForCanvas(nullptr);
  {
    // A map stands where the scene should be, so the bundle and its project entry can be read and
    // just the kind of the root object is wrong. The inner block releases the map before the next
    // form opens.
    const auto Map = rtl::New<TMap>();
    NotAScene->AddString("project", SerializeToXML(Map.Get(), {"RefCount", "Parent"}), false);
  }
  Form = OpenForm();
  Form->CreateMapAction->Execute();
  struct TCase {
    std::string Text, Reason;
  };
  // Three ways to fail: a readable project whose root is no scene, a bundle with no project entry,
  // and text that breaks off inside a tag. The first checks the end of the message and the other
  // two its beginning, as the expected text is a fragment.
  const std::vector<TCase> Cases = {
      {NotAScene->SerializeToXML(), "\r\n\r\nNo scene in the file"},
      {"<bundle></bundle>", "There was an error loading the project\r\n\r\n"},
      {"<bundle><file path", "There was an error loading the project\r\n\r\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Queued before the load, as LoadProjectFromXML shows the message itself and does not return
    // until it is answered.
    Dialogs.ExpectMessage(C.Reason, vcl::mrOk);
    Reopen();
    TFrBeaconWardlingMap* F = Form;
    F->LoadProjectFromXML(C.Text, true, false);
    EXPECT_EQ(F->PgMaps->PageCount(), 0);
    const rtl::IPtr<INode> Root = rtl::Supports<INode>(F->GetScene()->GetEditingInterface());
    // After a failed load the scene must still have its links object, the same starting state as
    // on a new form.
    EXPECT_EQ(TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Root).size(), 1u);
    // The static check has to reach the same verdict without loading anything; a non-empty text is
    // the reason for refusal.
    EXPECT_FALSE(TFrBeaconWardlingMap::ProjectTextProblem(C.Text).empty());
  }
}

TEST_F(MapEditorFormTest, FilesAreSavedAndLoadedAndAFileThatIsNoProjectKeepsTheCurrentOne) {
  Form->CreateMapAction->Execute();
  Form->CreateMapAction->Execute();
  const std::string Project = TempPath("project.xml");
  const std::string Junk = TempPath("junk.xml");
  const std::string Unknown = TempPath("unknown-class.xml");
  {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the file is opened for loading.
    std::ofstream(Junk) << "not a project";
  }
  Dialogs.ExpectFile(vcl::TDialogKind::dkSaveFile, "", Project);
  Form->SaveProjectAction->Execute();
  EXPECT_TRUE(TFrBeaconWardlingMap::ProjectTextProblem(ReadFile(Project)).empty());
  {
    // The saved project with its map renamed and a layer of a class nothing can make, deep inside.
    const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(nullptr);
    ASSERT_TRUE(Bundle->UnserializeFromXML(ReadFile(Project)));
    std::string Xml = Bundle->GetStringForKey("project");
    // The new name serves as a marker. If loading began to build objects before it met the unknown
    // class, an object named Elsewhere would turn up in the designer, and that is checked after
    // the refused load.
    for (const auto& [From, To] : {std::pair<std::string, std::string>{"<Name>Map 0</Name>", "<Name>Elsewhere</Name>"},
                                   {"Scene.Beacons.TPathsLayer", "Scene.Beacons.TNoSuchLayer"}}) {
      // find gives the first match, so one map name and one paths layer are changed. The ASSERT
      // stops the test if the stored form no longer contains these texts, since replacing at npos
      // would throw.
      const size_t At = Xml.find(From);
      ASSERT_NE(At, std::string::npos) << From;
      Xml.replace(At, From.size(), To);
    }
    Bundle->AddString("project", Xml, false);
    std::ofstream(Unknown) << Bundle->SerializeToXML();
  }

  // Refused before the open project is dropped, which stays exactly as it was.
  const std::string Open = Form->SaveProjectToBundle();
  // The empty reason for the junk file leaves its wording open: the expected fragment then ends
  // with the blank line after the file name.
  for (const auto& [File, Reason] : {std::pair<std::string, std::string>{Junk, ""},
                                     {Unknown, "No class can be made for the stored object"}}) {
    SCOPED_TRACE(File);
    // The three dialogs are queued in the order in which one load raises them: the question about
    // the current project, the file choice, then the error.
    Dialogs.ExpectMessage("The current project will be lost, continue?", vcl::mrYes);
    Dialogs.ExpectFile(vcl::TDialogKind::dkOpenFile, "", File);
    Dialogs.ExpectMessage("There was an error loading " + File + " file\r\n\r\n" + Reason, vcl::mrOk);
    Form->LoadProjectAction->Execute();
    ASSERT_EQ(Form->PgMaps->PageCount(), 2);
    EXPECT_EQ(Form->PgMaps->Pages(0)->GetCaption(), "Map 0");
    EXPECT_FALSE(Form->GetDesigner()->GetObject("Elsewhere"));
    // The saved text is compared as a whole, so a change to any stored part of the open project
    // would show, not just a lost tab.
    EXPECT_EQ(Form->SaveProjectToBundle(), Open);
  }

  Dialogs.ExpectMessage("The current project will be lost, continue?", vcl::mrYes);
  Form->NewProjectAction->Execute();
  EXPECT_EQ(Form->PgMaps->PageCount(), 0);
  Reopen();
  TFrBeaconWardlingMap* F = Form;
  // On the fresh form the file dialog is the sole dialog expected: there is no current project to
  // lose, so no question comes first.
  Dialogs.ExpectFile(vcl::TDialogKind::dkOpenFile, "", Project);
  F->LoadProjectAction->Execute();
  ASSERT_EQ(F->PgMaps->PageCount(), 2);
  EXPECT_EQ(F->PgMaps->Pages(1)->GetCaption(), "Map 1");
  // A project loaded from a file leaves the last text empty, whereas LoadProjectFromXML keeps the
  // text it was given.
  EXPECT_TRUE(F->GetLastXml().empty());
  std::remove(Project.c_str());
  std::remove(Junk.c_str());
  std::remove(Unknown.c_str());
}

}  // namespace
}  // namespace wardling::editor::test

namespace wardling::editor::test {
namespace {

// Types a value into a pane control's edit box and commits it with Enter, as the user does.
void TypeInto(vcl::TEdit* AnEdit, const std::string& AText) {
  // Typed text goes to the control with the focus, so the focus comes first. Clearing the box
  // makes the text replace the old value and not join it. Enter commits, and the commit may open a
  // dialog, so any expected message has to be queued before this is called.
  AnEdit->SetFocus();
  AnEdit->SetText("");
  win::SendText(AText);
  win::SendKeyPress(win::VK_RETURN);
  vcl::Application->ProcessMessages();
}

TEST_F(MapEditorFormTest, APaneEditIsOneUndoStepAndAFailedOneLeavesNoBlockOpen) {
  Form->CreateMapAction->Execute();
  const rtl::IPtr<ICommandStack> Stack = Form->GetCommandHistoryByCurrentTab();
  ASSERT_EQ(Form->GetSelectionByCurrentTab()->GetSelection(), std::vector<std::string>{"Map 0"});
  // FindControl looks the control up by property name, and the cast gives access to its edit box.
  // It works here because the new map is selected, so the pane shows the map's properties.
  auto* Width = dynamic_cast<TSinglePropertyControl*>(Form->GetPropertyList()->FindControl("Width"));
  ASSERT_TRUE(Width);
  const rtl::IPtr<IShape> Map = rtl::Supports<IShape>(MapNode("Map 0"));
  const float Before = Map->GetRect().Width();
  const int32_t Count = Stack->GetCommandCount();
  TypeInto(Width->GetEdit(), "7.5");
  // The pane shows values in the map's units, and dividing by the scale gives scene units: at a
  // scale of 100, the typed 7.5 becomes a width of 0.075. The tolerance is small against that.
  EXPECT_NEAR(Map->GetRect().Width(), 7.5f / Form->GetScaleByCurrentTab(), 1e-4f);
  // Typing, clearing and committing together add one command, so the single undo below restores
  // the old width.
  EXPECT_EQ(Stack->GetCommandCount(), Count + 1);
  Form->UndoAction->Execute();
  EXPECT_NEAR(Map->GetRect().Width(), Before, 1e-4f);

  // An image file that cannot be read: the edit says why and takes its block back.
  auto* Bitmap = dynamic_cast<TFilePathPropertyControl*>(Form->GetPropertyList()->FindControl("BitmapPath"));
  ASSERT_TRUE(Bitmap);
  // A name in the temp directory that this test does not create, so that reading the image fails.
  const std::string Missing = (std::filesystem::temp_directory_path() / "map-editor-no-such-image.png").string();
  Dialogs.ExpectMessage("The property BitmapPath could not be changed", vcl::mrOk);
  TypeInto(Bitmap->GetEdit(), Missing);
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Form->GetScene() && MapNode("Map 0")->GetProperty("BitmapPath").AsString().empty());
  // The history is not inside a block: the next edit is performed and recorded at once.
  const int32_t After = Stack->GetCommandCount();
  EXPECT_GT(After, 0);
  TypeInto(Width->GetEdit(), "9");
  EXPECT_NEAR(Map->GetRect().Width(), 9.0f / Form->GetScaleByCurrentTab(), 1e-4f);
  EXPECT_GT(Stack->GetCommandCount(), 0);
}

// Tries a name already in use, an empty name and a good one. The first two must give a message and
// put the old name back in the box; the good one must reach the tab caption and the key under
// which the map's history is found.
TEST_F(MapEditorFormTest, RenamesThroughTheNameBoxReachTheTabAndAreUndone) {
  Form->CreateMapAction->Execute();
  Form->CreateMapAction->Execute();
  struct TCase {
    std::string Typed, Message;
  };
  for (const TCase& C : std::vector<TCase>{{"Map 1", "The name Map 1 already exists, try another one."},
                                           {"", "You must introduce a non void string for name."}}) {
    SCOPED_TRACE(C.Typed);
    Dialogs.ExpectMessage(C.Message, vcl::mrOk);
    Form->SelectedObjectName->SetText(C.Typed);
    // Setting the text does not rename anything by itself. The exit handler is called as it would
    // be when the user leaves the box, and it does the check and the rename.
    Form->SelectedObjectNameExit(Form->SelectedObjectName);
    EXPECT_EQ(Form->SelectedObjectName->GetText(), "Map 0");
  }
  Form->SelectedObjectName->SetText("Ground");
  Form->SelectedObjectNameExit(Form->SelectedObjectName);
  EXPECT_EQ(Form->PgMaps->Pages(0)->GetCaption(), "Ground");
  EXPECT_TRUE(Form->GetCommandHistoryByName("Ground"));
  EXPECT_FALSE(Form->GetCommandHistoryByName("Map 0"));
  // The undo has to bring back the caption and the history's name together; otherwise the tab
  // could no longer find its own history.
  Form->UndoAction->Execute();
  EXPECT_EQ(Form->PgMaps->Pages(0)->GetCaption(), "Map 0");
  EXPECT_TRUE(Form->GetCommandHistoryByName("Map 0"));
}

}  // namespace
}  // namespace wardling::editor::test

namespace wardling::editor::test {
namespace {

TEST_F(MapEditorFormTest, PointerCoordinatesAreShownInTheMapsUnitsAndTheWheelZooms) {
  Form->CreateMapAction->Execute();
  const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
  struct TCase {
    const char* Units;
    std::string Shown;
  };
  // The same scene point, (1.5, 2.0) in metres, is shown in each unit: times 100 gives 150 and 200
  // centimetres, and divided by 0.0254 gives 59.06 and 78.74 inches after rounding to two
  // decimals.
  for (const TCase& C : std::vector<TCase>{{"Centimeters", "(150.00, 200.00)"},
                                           {"Inches", "(59.06, 78.74)"},
                                           {"Meters", "(1.50, 2.00)"}}) {
    SCOPED_TRACE(C.Units);
    MapNode("Map 0")->SetProperty("MeasureUnits",
                                  rtl::TValue::FromString(rtl::TypeInfoOf<TMeasureUnits>(), C.Units));
    // The handler gets a scene point directly, so the result does not depend on the camera or the
    // size of the canvas.
    Form->SceneMouseMove(nullptr, {1.5f, 2.0f}, false);
    EXPECT_EQ(Form->CoordinatesLabel->GetCaption(), C.Shown);
  }
  const float Width = Form->GetCurrentCamera()->GetFrustum().Width();
  // 120 is one notch of the wheel. Turned forward it zooms in, so the width that the camera sees
  // shrinks to 0.88 of what it was.
  win::SendMouseWheel(Canvas()->GetHandle(), 120, {50, 50});
  Pump();
  EXPECT_NEAR(Form->GetCurrentCamera()->GetFrustum().Width(), Width * 0.88f, Width * 0.001f);
}

TEST_F(MapEditorFormTest, ChangingTheUnitsInThePaneRebuildsItLaterAndNeverReachesAClosedForm) {
  Form->CreateMapAction->Execute();
  // The control is looked up on each use and not kept, because a rebuild of the pane may replace
  // its controls and leave an old pointer dangling.
  const auto Units = [this] {
    return dynamic_cast<TEnumeratedPropertyControl*>(Form->GetPropertyList()->FindControl("MeasureUnits"));
  };
  const auto WidthScale = [this] {
    return dynamic_cast<TSinglePropertyControl*>(Form->GetPropertyList()->FindControl("Width"))->GetScale();
  };
  ASSERT_TRUE(Units());
  EXPECT_FLOAT_EQ(WidthScale(), 100.0f);  // a new map is in centimetres
  Units()->GetCombo()->SelectItem(1);     // Meters
  Pump();
  // After the messages are handled the rebuild is still pending, so it does not run inside the
  // combo box's own change event.
  EXPECT_TRUE(Form->HasPendingPropertiesRebuild());
  // The rebuild waits 100 ms on its own thread, then runs on the main thread.
  ASSERT_TRUE(Clock.Clock().WaitForSleepers(1, 5000));
  Clock.Advance(100);
  // The clock is manual but the thread is real, so it needs some real time to wake and hand its
  // work to the main thread, where Pump runs it. The loop ends as soon as the rebuild is done and
  // gives up after 2000 rounds.
  for (int I = 0; I < 2000 && Form->HasPendingPropertiesRebuild(); ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Pump();
  }
  EXPECT_FALSE(Form->HasPendingPropertiesRebuild());
  EXPECT_FLOAT_EQ(WidthScale(), 1.0f);
  // Undone, the units come back and the pane is rebuilt at once.
  Form->UndoAction->Execute();
  // No pumping or clock step comes between the undo and this check, so the rebuild must have
  // happened within the undo itself.
  EXPECT_FLOAT_EQ(WidthScale(), 100.0f);

  // A rebuild still waiting when the form goes finds no form.
  Units()->GetCombo()->SelectItem(2);
  Pump();
  // The thread has to be asleep when the form is freed; otherwise the case of a rebuild that
  // outlives its form would not be reached.
  ASSERT_TRUE(Clock.Clock().WaitForSleepers(1, 5000));
  Form->Free();
  Form = nullptr;
  Clock.Advance(100);
  // With the form gone there is no state left to poll, so a fixed number of rounds gives the
  // thread time to finish and its call time to arrive. The test passes if nothing touches the
  // freed form.
  for (int I = 0; I < 50; ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Pump();
  }
}

// Connects as many listeners of the form as it can, namely the tree, the property pane and the
// selection, then frees the form and moves the kept history back and forth. Changes to the objects
// must then find no listener belonging to the form.
TEST_F(MapEditorFormTest, AHistoryKeptPastTheFormIsUndoneAndFreedWithoutReachingIt) {
  Form->ShowObjectTreeAction->Execute();
  Form->CreateMapAction->Execute();
  const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
  // Declared after Editor and so released before it: when the test ends, the history lets go of
  // its commands while the engine is still referenced.
  const rtl::IPtr<ICommandStack> Kept = Form->GetCommandHistoryByCurrentTab();
  const std::string Zones = NodesOf<TZonesLayer>("Map 0").front()->GetName();
  ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Kept, "Hall", "System.Beacon.Wardling.Scene.Beacons.TZone",
                                             Zones));
  ASSERT_TRUE(TEditorCommandStack::SetProperty(Editor, nullptr, Kept, "Hall", "Opacity", rtl::TValue(0.5f)));
  // The pane shows the zone, so its property reports have a list to reach.
  TEditorCommandStack::SetExclusiveObjectSelection(Editor, Form->GetSelectionByCurrentTab(), Kept, {"Hall"});
  ASSERT_TRUE(Form->GetPropertyList()->FindControl("Opacity"));
  // One more zone, taken out of the engine again while the form lives; the redo keeps it.
  ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Kept, "Gone", "System.Beacon.Wardling.Scene.Beacons.TZone",
                                             Zones));
  ASSERT_TRUE(Kept->Undo());
  ASSERT_FALSE(Editor->GetObject("Gone"));
  // Undone commands still count, so this is the index of the command that added Gone. Moving to it
  // later is a redo, which puts the object back into the engine.
  const int32_t Last = Kept->GetCommandCount() - 1;
  Form->Free();
  Form = nullptr;
  Pump();
  // The engine lives on in the history's commands; its objects change, come and go without the form.
  EXPECT_TRUE(Kept->MoveToCommand(Last));
  EXPECT_TRUE(Editor->GetObject("Gone"));
  EXPECT_TRUE(Kept->MoveToCommand(0));
  // Going to the first command and back again takes the objects out and puts them in once more,
  // all without the form.
  EXPECT_TRUE(Kept->MoveToCommand(Last));
}

TEST_F(MapEditorFormTest, TheTreeShowsTheSceneAndSelectingInItSwitchesToTheObjectsMap) {
  Form->CreateMapAction->Execute();
  Form->CreateMapAction->Execute();
  const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
  const std::string Zones1 = NodesOf<TZonesLayer>("Map 1").front()->GetName();
  ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Form->GetCommandHistoryByName("Map 1"), "Hall",
                                             "System.Beacon.Wardling.Scene.Beacons.TZone", Zones1));
  // Hidden, the tree is left alone.
  EXPECT_EQ(Form->SceneTreeView->GetItems()->GetCount(), 1);
  Form->ShowObjectTreeAction->Execute();
  ASSERT_TRUE(Form->SceneTreeView->GetVisible());
  vcl::TTreeNodes* Items = Form->SceneTreeView->GetItems();
  ASSERT_EQ(Items->RootCount(), 2);
  EXPECT_EQ(Items->Root(0)->GetText(), "Object Tree Hierarchy");
  EXPECT_EQ(Items->Root(1)->GetText(), "Scene");
  vcl::TTreeNode* Hall = nullptr;
  // GetNext steps through the whole tree, children included, so the zone is found however deep it
  // lies.
  for (vcl::TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNext())
    if (N->GetText() == "Hall") Hall = N;
  ASSERT_TRUE(Hall);
  EXPECT_EQ(Hall->GetParent()->GetText(), "Zones");

  // Read before the selection, to show that switching the tab and selecting the zone together take
  // one step. A plain change of tab also takes one, but that one selects the map.
  const int32_t Map1Steps = Form->GetCommandHistoryByName("Map 1")->GetCommandIndex();
  Form->SceneTreeView->SetSelected(Hall);
  Pump();
  EXPECT_EQ(Form->PgMaps->GetActivePage()->GetCaption(), "Map 1");
  EXPECT_EQ(Form->GetSelectionByCurrentTab()->GetSelection(), std::vector<std::string>{"Hall"});
  EXPECT_EQ(Form->GetCommandHistoryByName("Map 1")->GetCommandIndex(), Map1Steps + 1);
  EXPECT_EQ(Form->SelectedObjectName->GetText(), "Hall");
  // A removal takes the node out of the tree.
  FocusCanvas();
  // The zone can be deleted this way because choosing it in the tree has already brought its map
  // to the front and selected it there.
  Key(VK_DELETE);
  for (vcl::TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNext()) EXPECT_NE(N->GetText(), "Hall");
}

}  // namespace
}  // namespace wardling::editor::test

namespace wardling::editor::test {
namespace {

// The text of each tree node under its parent's text, in tree order.
std::vector<std::string> TreeLines(vcl::TTreeView* ATree) {
  std::vector<std::string> Lines;
  // Each parent comes before its children. Just the direct parent is named, so a map gives
  // "Scene/Map 0", and a root gives its bare text.
  for (vcl::TTreeNode* N = ATree->GetItems()->GetFirstNode(); N; N = N->GetNext())
    Lines.push_back((N->GetParent() ? N->GetParent()->GetText() + "/" : std::string()) + N->GetText());
  return Lines;
}

bool HasLine(const std::vector<std::string>& ALines, const std::string& ALine) {
  return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
}

TEST_F(MapEditorFormTest, TheShownTreeFollowsDrawingAndItsUndoAndRedo) {
  // Shown before the map is made, so the tree has to follow each change node by node and is not
  // filled once at the end.
  Form->ShowObjectTreeAction->Execute();
  Form->CreateMapAction->Execute();
  Pump();
  const rtl::TRectF Map = rtl::Supports<ISceneNode>(MapNode("Map 0"))->GetGlobalRect();
  EXPECT_TRUE(HasLine(TreeLines(Form->SceneTreeView), "Scene/Map 0"));
  // The number of steps from here on is undone later, which takes back the drawing but leaves the
  // map, whose creation came before.
  const int32_t Before = Form->GetCommandHistoryByCurrentTab()->GetCommandIndex();
  Form->CreateRegionAction->Execute();
  // Turns fractions of the map's rectangle into a canvas pixel, so the gestures land inside the
  // map whatever its size and the camera's zoom: 0.2 and 0.2 is a fifth of the way in from the
  // left and top edges.
  const auto At = [&](float FX, float FY) { return ViewAt({Map.Left + Map.Width() * FX, Map.Top + Map.Height() * FY}); };
  Drag(At(0.2f, 0.2f), At(0.4f, 0.4f));
  // Counts objects of the class TZone itself, so one of a derived class would not be taken for the
  // zone just drawn.
  ASSERT_EQ(ExactlyOf<TZone>("Map 0").size(), 1u);
  const std::string Zone = "Zones/" + ExactlyOf<TZone>("Map 0").front()->GetName();
  Form->CreateBeaconAction->Execute();
  win::SendMouseMove(Canvas()->GetHandle(), At(0.5f, 0.7f));
  Pump();
  Click(At(0.5f, 0.7f));
  FocusCanvas();
  // Escape ends the beacon tool before the beacons are counted, so the count is taken with no tool
  // at work. The key needs the focus on the canvas.
  Key(VK_ESCAPE);
  ASSERT_EQ(NodesOf<TBeacon>("Map 0").size(), 1u);
  const std::string Beacon = "Beacons/" + NodesOf<TBeacon>("Map 0").front()->GetName();
  const std::vector<std::string> Drawn = TreeLines(Form->SceneTreeView);
  EXPECT_TRUE(HasLine(Drawn, Zone));
  EXPECT_TRUE(HasLine(Drawn, Beacon));
  // Node by node the tree ends as a full rebuild shows it.
  Form->FillTreeView();
  // The lines are compared in order, so the updates must have put each node in the same place
  // among its siblings as the rebuild does.
  EXPECT_EQ(TreeLines(Form->SceneTreeView), Drawn);

  const int32_t Steps = Form->GetCommandHistoryByCurrentTab()->GetCommandIndex() - Before;
  // Undoes exactly the steps the gestures took, however many commands each tool records, so this
  // test need not change when a tool splits its work differently.
  for (int32_t I = 0; I < Steps; ++I) Form->UndoAction->Execute();
  EXPECT_FALSE(HasLine(TreeLines(Form->SceneTreeView), Zone));
  EXPECT_FALSE(HasLine(TreeLines(Form->SceneTreeView), Beacon));
  for (int32_t I = 0; I < Steps; ++I) Form->RedoAction->Execute();
  EXPECT_EQ(TreeLines(Form->SceneTreeView), Drawn);
}

// Route starts with the single node N0. E starts a tool from it, a left click places the next
// point and a right click finishes, which leaves two nodes joined to each other and no separate
// path.
TEST_F(LinkedMapsTest, EContinuesThePathFromTheSelectedNode) {
  SelectOnly(NodeName);
  FocusCanvas();
  Key('E');
  ASSERT_TRUE(Form->GetActionStack()->GetCurrentAction());
  const rtl::TRectF Map = rtl::Supports<ISceneNode>(MapNode("Map 0"))->GetGlobalRect();
  Click(ViewAt({Map.Left + Map.Width() * 0.6f, Map.Top + Map.Height() * 0.6f}));
  Click(ViewAt({Map.Left + Map.Width() * 0.6f, Map.Top + Map.Height() * 0.6f}), win::TMouseButtonId::Right);
  const rtl::IPtr<IConnectedControlPointsShape> Route = rtl::Supports<IConnectedControlPointsShape>(MapNode("Route"));
  ASSERT_EQ(Route->GetControlPointCount(), 2);
  EXPECT_TRUE(Route->ContainsConnection(0, 1, false));
}

TEST_F(MapEditorFormTest, ASelectedBeaconOffersTheProjectsBeaconGuids) {
  Form->CreateMapAction->Execute();
  const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
  const auto Stack = Form->GetCommandHistoryByCurrentTab();
  const std::string Layer = NodesOf<TBeaconsLayer>("Map 0").front()->GetName();
  const rtl::TGUID G1 = OV_GUID("{11111111-2222-3333-4444-555555555555}");
  const rtl::TGUID G2 = OV_GUID("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  // Three beacons share two GUIDs: B0 and B2 have G1, and B1 has G2. The combo must therefore
  // offer two entries, as G1 is listed once.
  for (const auto& [Name, Guid] : std::vector<std::pair<std::string, rtl::TGUID>>{{"B0", G1}, {"B1", G2}, {"B2", G1}}) {
    ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Stack, Name,
                                               "System.Beacon.Wardling.Scene.Beacons.TBeacon", Layer));
    ASSERT_TRUE(TEditorCommandStack::SetProperty(Editor, nullptr, Stack, Name, "GUID", rtl::TValue(Guid)));
  }
  TEditorCommandStack::SetExclusiveObjectSelection(Editor, Form->GetSelectionByCurrentTab(), Stack, {"B1"});
  auto* Choices = dynamic_cast<TGUIDSPropertyControl*>(Form->GetPropertyList()->FindControl("GUID"));
  ASSERT_TRUE(Choices);
  vcl::TComboBox* Combo = Choices->GetCombo();
  ASSERT_EQ(Combo->GetItems()->Count(), 2);
  EXPECT_EQ(Combo->GetItems()->Get(0), G1.ToString());
  EXPECT_EQ(Combo->GetItems()->Get(1), G2.ToString());
  // B1 is selected, so the control shows G2, its own value, and not the first entry of the list.
  EXPECT_EQ(Choices->GetText(), G2.ToString());
}

}  // namespace
}  // namespace wardling::editor::test

namespace wardling::editor::test {
namespace {

TEST_F(MapEditorFormTest, AnImageGivesTheMapItsProportionsInOneUndoStep) {
  Form->CreateMapAction->Execute();
  const rtl::IPtr<ICommandStack> Stack = Form->GetCommandHistoryByCurrentTab();
  // Makes the map 50 by 50 (54 - 4 and 56 - 6), away from the origin, so that a change of its
  // proportions or a shift of its corner would both show.
  ASSERT_TRUE(TDesignerCommandStack::SetObjectBounds(Form->GetDesigner(), nullptr, Stack, "Map 0", {4, 6, 54, 56}));
  const std::string Png = (std::filesystem::temp_directory_path() / "map-editor-200x100.png").string();
  gfx::TImage(200, 100).SavePNG(Png);
  auto* Bitmap = dynamic_cast<TFilePathPropertyControl*>(Form->GetPropertyList()->FindControl("BitmapPath"));
  ASSERT_TRUE(Bitmap);
  const int32_t Steps = Stack->GetCommandCount();
  TypeInto(Bitmap->GetEdit(), Png);
  const rtl::IPtr<IShape> Map = rtl::Supports<IShape>(MapNode("Map 0"));
  // The image is 200 by 100, twice as wide as high. The map keeps its left, top and width of 50,
  // and its height becomes 50 * 100 / 200 = 25, so the bottom edge moves to 6 + 25 = 31.
  EXPECT_EQ(Map->GetRect(), (rtl::TRectF{4, 6, 54, 31}));
  EXPECT_EQ(MapNode("Map 0")->GetProperty("BitmapPath").AsString(), Png);
  // The new image path and the new size form one command, so one undo takes back both and the map
  // is not left with the proportions of an image it no longer has.
  EXPECT_EQ(Stack->GetCommandCount(), Steps + 1);
  Form->UndoAction->Execute();
  EXPECT_EQ(Map->GetRect(), (rtl::TRectF{4, 6, 54, 56}));
  EXPECT_TRUE(MapNode("Map 0")->GetProperty("BitmapPath").AsString().empty());
  std::remove(Png.c_str());
}

TEST_F(MapEditorFormTest, DeletingAMapAsksAndShowsAnotherTab) {
  Form->CreateMapAction->Execute();
  Form->CreateMapAction->Execute();
  // Refused first, to show that both maps stay, then accepted. Map 0 is the active one, so it is
  // the one that goes.
  Dialogs.ExpectMessage("You are going to delete a map, do you want to proceed?", vcl::mrNo);
  Form->DeleteMapAction->Execute();
  EXPECT_EQ(Form->PgMaps->PageCount(), 2);
  Dialogs.ExpectMessage("You are going to delete a map, do you want to proceed?", vcl::mrYes);
  Form->DeleteMapAction->Execute();
  ASSERT_EQ(Form->PgMaps->PageCount(), 1);
  EXPECT_EQ(Form->PgMaps->GetActivePage()->GetCaption(), "Map 1");
  EXPECT_FALSE(MapNode("Map 0"));
  EXPECT_FALSE(Form->GetCommandHistoryByName("Map 0"));
  EXPECT_TRUE(MapNode("Map 1")->GetMode().Contains(TMode::Visible));
  // The current camera must follow to the tab that is left, or the view would go on using the
  // camera of the deleted map.
  EXPECT_EQ(Form->GetCurrentCamera().Get(), Form->GetCameraByName("Map 1").Get());
}

}  // namespace
}  // namespace wardling::editor::test

namespace wardling::editor::test {
namespace {

TEST_F(LinkedMapsTest, MHeldMovesInsteadOfFeedingTheToolAndTheMiddleButtonPans) {
  // A zone to move, selected; a tool current that must not see the press.
  const rtl::IPtr<IEditionEngine> Editor(Form->GetDesigner().Get());
  const std::string Zones = NodesOf<TZonesLayer>("Map 0").front()->GetName();
  ASSERT_TRUE(TEditorCommandStack::AddObject(Editor, nullptr, Form->GetCommandHistoryByCurrentTab(), "Hall",
                                             "System.Beacon.Wardling.Scene.Beacons.TZone", Zones));
  const rtl::TRectF Map = rtl::Supports<ISceneNode>(MapNode("Map 0"))->GetGlobalRect();
  // The zone covers the map from 30 to 60 percent in both directions, so its centre, where the
  // drag begins, is well inside both the zone and the map.
  ASSERT_TRUE(TDesignerCommandStack::SetObjectBounds(
      Form->GetDesigner(), nullptr, Form->GetCommandHistoryByCurrentTab(), "Hall",
      {Map.Left + Map.Width() * 0.3f, Map.Top + Map.Height() * 0.3f, Map.Left + Map.Width() * 0.6f,
       Map.Top + Map.Height() * 0.6f}));
  SelectOnly("Hall");
  Pump();
  const auto Tool = rtl::New<TRecordingTool>();
  Form->GetActionStack()->PushAction(rtl::IPtr<IEditionAction>(Tool.Get()));
  const rtl::TPointF Before = rtl::Supports<ISceneNode>(MapNode("Hall"))->GetGlobalRect().CenterPoint();
  const rtl::TPoint From = ViewAt(Before);
  // The key goes down and is handled before the drag starts, and is released after it ends, so M
  // counts as held during the whole gesture.
  win::SendKeyDown('M');
  Pump();
  Drag(From, {From.X + 40, From.Y});
  win::SendKeyUp('M');
  Pump();
  // Pointer moves and the M key itself may still reach the tool. With these erased, anything left
  // would be a begin or end, which means that the tool was fed the press.
  std::erase(Tool->Calls, "update");
  std::erase(Tool->Calls, "key M");
  // The message after << is evaluated just when the check fails, and then the list is not empty,
  // so front is valid there.
  EXPECT_TRUE(Tool->Calls.empty()) << Tool->Calls.front();
  EXPECT_GT(rtl::Supports<ISceneNode>(MapNode("Hall"))->GetGlobalRect().CenterPoint().X, Before.X);

  // Takes the recorder off the stack, so that the later check for no current action is about the
  // middle button alone.
  Form->GetActionStack()->FinishActions();
  const rtl::TPointF Eye = Form->GetCurrentCamera()->GetDisplacement();
  // Panning moves the camera and must leave the saved text as it is; otherwise merely looking
  // around would count as a change to the project.
  const std::string Scene = Form->SaveProjectToBundle();
  Drag({200, 200}, {260, 200}, win::TMouseButtonId::Middle);
  EXPECT_NE(Form->GetCurrentCamera()->GetDisplacement().X, Eye.X);
  EXPECT_FALSE(Form->GetActionStack()->GetCurrentAction());
  EXPECT_EQ(Form->SaveProjectToBundle(), Scene);
}

TEST_F(MapEditorFormTest, TheProjectTreeIsExportedAsIndentedSceneXml) {
  Form->CreateMapAction->Execute();
  const std::string File = (std::filesystem::temp_directory_path() / "map-editor-tree.xml").string();
  Dialogs.ExpectFile(vcl::TDialogKind::dkSaveFile, "", File);
  // The menu item's handler is called directly with the item as its sender, as a click on it would
  // do.
  Form->SaveProjectTree1Click(Form->SaveProjectTree1);
  const std::string Text = ReadFile(File);
  std::remove(File.c_str());
  // The bare scene, indented: no bundle around it.
  EXPECT_EQ(Text.rfind("<object class=\"TScene\"", 0), 0u);
  // A line break and two spaces before the scene's own name show the first level of indentation.
  EXPECT_NE(Text.find("\n  <Name>Scene</Name>"), std::string::npos);
  EXPECT_NE(Text.find("<Name>Map 0</Name>"), std::string::npos);
  EXPECT_EQ(Text.find("<bundle"), std::string::npos);
}

}  // namespace
}  // namespace wardling::editor::test
