// The editing contract's routines and the generic engine core (registry, edited objects, selection,
// inspector, action stack) on the real map of the fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "beacon/designer/Wardling.Editor.h"

namespace wardling::editor::test {
namespace {

// Turns engine, selection and inspector events into text lines, so a test can compare their order
// and content with one list. Engine is optional and is used only by Removed.
struct TRecorder {
  std::vector<std::string> Log;
  rtl::IPtr<IEditionEngine> Engine;
  void Removed(const rtl::IPtr<IEditionObject>& O, const rtl::IPtr<IEditionEngine>& E) {
    // The suffix appears if the object is still found in the registry while the event runs, which
    // lets a test tell a removal reported too early from one reported afterwards.
    Log.push_back("remove " + O->GetName() + (Engine && E->ContainsObject(O) ? " (still registered)" : ""));
  }
  void WillChange(const rtl::IPtr<IEditionObject>& O) { Log.push_back("will " + O->GetName()); }
  void Changed(const rtl::IPtr<IEditionObject>& O) { Log.push_back("changed " + O->GetName()); }
  void Property(const rtl::IPtr<IEditionObject>& O, const std::string& AName, const rtl::TValue& A, const rtl::TValue& B) {
    Log.push_back(O->GetName() + "." + AName + " " + Text(A) + " -> " + Text(B));
  }
  // A node as its name.
  static std::string Text(const rtl::TValue& V) {
    // Values that hold no node use their own text, such as 0.75. A null node gives an empty
    // string, so a detach ends in "-> " with nothing behind it.
    if (!V.IsType<rtl::IPtr<INode>>()) return V.ToString();
    const auto N = V.AsType<rtl::IPtr<INode>>();
    return N ? N->GetName() : std::string();
  }
};

TEST(EditorRoutinesTest, StringListJoinsWithCommaAndBlank) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> Cases = {
      {{}, ""}, {{"a"}, "a"}, {{"a", "b", "c"}, "a, b, c"}, {{"", "x"}, ", x"}};
  // An empty item still gets its separator: {"", "x"} becomes ", x", while an empty list gives an
  // empty string.
  for (const auto& [List, Text] : Cases) EXPECT_EQ(GetStringList(List), Text);
}

TEST_F(DesignerMapTest, FindEditorObjectWithNameSearchesDepthFirstIgnoringCase) {
  // A second map after Floor holding another "b0": the first match in child order wins.
  const auto Annex = rtl::New<TMap>();
  Annex->SetName("Annex");
  Scene->AddChild(NodeOf(Annex));
  const auto Other = rtl::New<TBeacon>();
  Annex->AddChild(NodeOf(Other));
  Other->SetName("b0");

  const auto Root = Obj("Scene");
  // Both "B0" under Floor and "b0" under Annex match when case is ignored. Floor was added to the
  // scene first, so its beacon must be found, and the parent name BeaconsL tells the two apart.
  const auto Found = FindEditorObjectWithName(Root, "B0");
  ASSERT_TRUE(Found);
  EXPECT_EQ(Found->GetParentName(), "BeaconsL");
  EXPECT_EQ(FindEditorObjectWithName(Root, "n2")->GetName(), "N2");
  EXPECT_FALSE(FindEditorObjectWithName(Root, "Nowhere"));
  EXPECT_EQ(GetNames({Obj("Hall"), Obj("B1")}), (std::vector<std::string>{"Hall", "B1"}));
}

TEST_F(DesignerMapTest, RegistryKeepsStrongAndWeakEntriesAndRefusesNilAndDuplicates) {
  TRecorder R;
  R.Engine = Editor;
  Editor->SetOnRemove(rtl::MakeMethod(&R, &TRecorder::Removed));
  const auto ZA = rtl::New<TZone>(), ZB = rtl::New<TZone>();  // automatic names: not registered by themselves
  const int32_t Before = Editor->GetObjectCount();
  // A is registered as retained and B is not. The local B is therefore the reference that keeps
  // the second object alive until it is reset below.
  const auto A = Register(NodeOf(ZA), true);
  auto B = Register(NodeOf(ZB), false);
  ASSERT_EQ(Editor->GetObjectCount(), Before + 2);
  // Read while both new entries are present, so the later comparison shows that removing one does
  // not shrink the storage.
  const int32_t Capacity = Engine->GetCapacity();

  EXPECT_FALSE(Engine->AddObject(nullptr, true));
  EXPECT_FALSE(Engine->AddObject(A, true));
  // Hall was registered when the scene was built, so adding it again is refused even with a
  // different retain flag.
  EXPECT_FALSE(Engine->AddObject(Obj("Hall"), false));
  EXPECT_EQ(Editor->GetObjectCount(), Before + 2);

  EXPECT_TRUE(Editor->RemoveObject(A, true));
  EXPECT_EQ(R.Log, (std::vector<std::string>{"remove " + ZA->GetName()}));  // raised once it is gone
  // A stood before B in the list; after its removal B must still be the last entry, by direct
  // access and in the returned list.
  EXPECT_TRUE(rtl::SameObject(Editor->LastObject(), B));
  EXPECT_TRUE(rtl::SameObject(Editor->GetAllObjects().back(), B));
  EXPECT_EQ(Engine->GetCapacity(), Capacity);
  EXPECT_FALSE(Editor->RemoveObject(A, true));

  // The registry does not keep B alive; its death removes its entry.
  const std::string BName = ZB->GetName();
  // ZB still holds the zone itself, so it is the death of the design object, not of the node, that
  // raises the event and drops the entry.
  B.Reset();
  EXPECT_EQ(R.Log.back(), "remove " + BName);
  EXPECT_EQ(Editor->GetObjectCount(), Before);
  EXPECT_FALSE(Editor->ContainsObject(BName));

  EXPECT_TRUE(rtl::SameObject(Editor->GetObject("hALL"), Obj("Hall")));
  EXPECT_TRUE(rtl::SameObject(Editor->GetObject(Node<INode>("Hall")->GetId()), Obj("Hall")));
  // The result keeps the order and spelling of the request: "room" comes back in lower case
  // although the object is named Room, and the unknown "none" is dropped.
  EXPECT_EQ(Editor->FilterNames({"room", "none", "B1"}), (std::vector<std::string>{"room", "B1"}));
  EXPECT_FALSE(Engine->GetObjectAt(-1));
  // The count is one past the last valid index. Like -1, it yields null instead of an exception.
  EXPECT_FALSE(Engine->GetObjectAt(Editor->GetObjectCount()));
}

TEST_F(DesignerMapTest, ClearWithoutNativesReportsEachRemovalAfterTheRegistryIsEmpty) {
  TRecorder R;
  R.Engine = Editor;
  Editor->SetOnRemove(rtl::MakeMethod(&R, &TRecorder::Removed));
  const int32_t N = Editor->GetObjectCount();
  // These references keep the design objects alive through Clear, so what the registry does can be
  // checked apart from what happens when the objects die.
  std::vector<rtl::IPtr<IEditionObject>> Held = Editor->GetAllObjects();
  Editor->Clear(false);
  EXPECT_EQ(Editor->GetObjectCount(), 0);
  ASSERT_EQ(static_cast<int32_t>(R.Log.size()), N);
  // The recorder adds "still registered" if an object can be found during its own event; no line
  // may contain it, even the first one.
  for (const std::string& L : R.Log) EXPECT_EQ(L.find("still"), std::string::npos) << L;
  // The nodes stay where they were while their objects live; a design object let go unlinks its node.
  EXPECT_EQ(Scene->GetChildCount(), 2);
  Held.clear();
  EXPECT_EQ(Scene->GetChildCount(), 0);
}

TEST_F(DesignerMapTest, ClearWithNativesDetachesTheNodes) {
  // Taken before clearing, because a lookup by name finds nothing once the registry is empty.
  const rtl::IPtr<INode> Floor = Node<INode>("Floor");
  Editor->Clear(true);
  EXPECT_EQ(Editor->GetObjectCount(), 0);
  EXPECT_FALSE(Floor->GetParent());
}

TEST_F(DesignerMapTest, SelectionAddsOnceRaisesAroundChangesAndChecksPositions) {
  TRecorder R;
  Selection->SetSelectionWillChange(rtl::MakeMethod(&R, &TRecorder::WillChange));
  Selection->SetSelectionChanged(rtl::MakeMethod(&R, &TRecorder::Changed));
  const int32_t RootChildren = Scene->GetChildCount();
  Selection->Add(Obj("B0"));
  Selection->Add(Obj("B0"));  // already selected: no second frame
  Selection->Add(Obj("Hall"));
  // Adding B0 twice yields one will/changed pair, so listeners see no event for an object that is
  // already selected.
  EXPECT_EQ(R.Log, (std::vector<std::string>{"will B0", "changed B0", "will Hall", "changed Hall"}));
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));
  EXPECT_EQ(Selection->GetSelectionNodes().size(), 2u);
  // Frames are direct children of the scene root, one for each of the two selected objects.
  EXPECT_EQ(Scene->GetChildCount(), RootChildren + 2);
  EXPECT_TRUE(Selection->Contains("hall"));
  // Filters the given names by the selection, ignoring case: Room is not selected and drops out,
  // while "HALL" and "b0" keep the caller's order and spelling.
  EXPECT_EQ(Selection->GetSelection({"Room", "HALL", "b0"}), (std::vector<std::string>{"HALL", "b0"}));
  EXPECT_EQ(Selection->GetUnselection(Editor).size(), static_cast<size_t>(Editor->GetObjectCount() - 2));

  auto* Base = dynamic_cast<TEditionSelection*>(rtl::GetObjectOf(Selection));
  EXPECT_TRUE(rtl::SameObject(Base->GetSelectionObjectAt(1), Obj("Hall")));
  EXPECT_FALSE(Base->GetSelectionObjectAt(2));
  EXPECT_FALSE(Base->GetSelectionObjectAt(-1));
  // Finds a selected object by the node it edits; Hall was added after B0, so its position is 1.
  EXPECT_EQ(Base->GetObjectIndexWithUnderlyingObject(Obj("Hall")->GetEditingInterface()), 1);

  R.Log.clear();
  Selection->Remove(Obj("Room"));  // not selected
  EXPECT_TRUE(R.Log.empty());
  Selection->SetActiveVisualization(false);
  EXPECT_FALSE(rtl::Supports<INode>(Selection->GetSelectionNodes()[0])->GetMode().Contains(TMode::Visible));
  Selection->Remove(Obj("B0"));
  EXPECT_EQ(R.Log, (std::vector<std::string>{"will B0", "changed B0"}));
  Selection->Clear();  // no events, frames gone
  // The log was emptied before the removals, so its two lines come from removing B0 and Clear has
  // added none.
  EXPECT_EQ(R.Log.size(), 2u);
  EXPECT_TRUE(Selection->GetSelection().empty());
  EXPECT_EQ(Scene->GetChildCount(), RootChildren);
}

TEST_F(DesignerMapTest, InspectorReadsWritesAndWithInterceptionReportsSetterCalls) {
  const auto Hall = Obj("Hall");
  const auto Plain = Hall->GetObjectInspector();
  ASSERT_TRUE(Plain);
  EXPECT_TRUE(rtl::SameObject(Plain->GetEditingObject(), Hall));
  EXPECT_TRUE(Plain->ContainsProperty("opacity"));
  EXPECT_FALSE(Plain->ContainsProperty("Nope"));
  EXPECT_FALSE(Plain->AllowDesignProperty("RefCount"));
  Plain->SetProperty("Opacity", rtl::TValue(0.75f));
  EXPECT_FLOAT_EQ(Plain->GetProperty("Opacity").AsType<float>(), 0.75f);

  TRecorder R;
  // The second argument turns on interception, so a setter call is reported with the old and new
  // value. The old value 0.75 was written through the plain inspector, which shows that both work
  // on the same node.
  const auto Watching = rtl::New<TObjectInspector>(Hall, true);
  Watching->SetOnPropertyChanged(rtl::MakeMethod(&R, &TRecorder::Property));
  Watching->SetProperty("Opacity", rtl::TValue(0.25f));
  EXPECT_EQ(R.Log, (std::vector<std::string>{"Hall.Opacity 0.75 -> 0.25"}));
}

// An inspector kept after its node died (the object was removed) answers nothing and writes nothing.
TEST_F(DesignerMapTest, InspectorKeptPastItsNodeAnswersNothing) {
  // Both inspectors must be made before the removal, since afterwards the registry has no Hall to
  // ask for one.
  const rtl::IPtr<IObjectInspector> Inspector = Obj("Hall")->GetObjectInspector();
  const auto Watching = rtl::New<TObjectInspector>(Obj("Hall"), true);
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"Hall"}, {}));
  ASSERT_FALSE(Obj("Hall"));
  for (IObjectInspector* I : {Inspector.Get(), static_cast<IObjectInspector*>(Watching.Get())}) {
    EXPECT_FALSE(I->ContainsProperty("Opacity"));
    EXPECT_TRUE(I->GetProperty("Opacity").IsEmpty());
    // This write must go nowhere. After the undo Hall's opacity is 0.5, not 0.1, so nothing
    // written in between has reached the restored zone.
    I->SetProperty("Opacity", rtl::TValue(0.1f));
  }
  EXPECT_FALSE(Watching->GetNativeInterface());
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FLOAT_EQ(Node<ISceneNode>("Hall")->GetOpacity(), 0.5f);
}

// The scene raises one parent change (node, old parent, new parent) for a move, one with no new
// parent for a detach; the designer's inspectors pass old and new on in that order. A pane that drops
// a node's entry when it leaves its parent keeps a node that only moved.
TEST_F(DesignerMapTest, ParentChangeReachesThePaneOncePerMove) {
  TRecorder R;
  Obj("B1")->GetObjectInspector()->SetOnPropertyChanged(rtl::MakeMethod(&R, &TRecorder::Property));
  Obj("B1")->SetParent(Obj("ZonesL"));
  EXPECT_EQ(R.Log, (std::vector<std::string>{"B1.Parent BeaconsL -> ZonesL"}));
  // A null parent detaches the node. The log grows by one line with an empty new parent, and the
  // earlier move is not reported again.
  Obj("B1")->SetParent(nullptr);
  EXPECT_EQ(R.Log, (std::vector<std::string>{"B1.Parent BeaconsL -> ZonesL", "B1.Parent ZonesL -> "}));
}

// An action that does nothing but log how it is asked to close. ACloses sets its answer to
// TryCloseAction, so a test can play an action that refuses to finish.
class TTestAction : public rtl::TInterfacedObject, public IEditionAction {
  OV_INTERFACES(rtl::TInterfacedObject, IEditionAction)
public:
  TTestAction(std::vector<std::string>& ALog, std::string AName, bool ACloses)
      : FLog(ALog), FName(std::move(AName)), FCloses(ACloses) {}
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override { return true; }
  void UpdateAction(const rtl::TPointF&, bool) override {}
  void UpdateActionFoKey(uint16_t) override {}
  bool EndAction(const rtl::TPointF&) override { return true; }
  void ForceCloseAction() override { FLog.push_back("force " + FName); }
  bool TryCloseAction() override {
    FLog.push_back("try " + FName);
    return FCloses;
  }

private:
  // Held by reference so several actions write into one list and their relative order shows; the
  // vector must outlive them.
  std::vector<std::string>& FLog;
  std::string FName;
  bool FCloses;
};

TEST(ActionStackTest, FinishesInnermostFirstAndKeepsAnActionThatDoesNotClose) {
  std::vector<std::string> Log;
  const auto Stack = rtl::New<TActionStack>();
  EXPECT_FALSE(Stack->TryFinishCurrentAction());
  EXPECT_FALSE(Stack->GetCurrentAction());
  Stack->PopAction();  // empty: nothing
  const rtl::IPtr<IEditionAction> First(rtl::New<TTestAction>(Log, "first", true).Get());
  const rtl::IPtr<IEditionAction> Second(rtl::New<TTestAction>(Log, "second", false).Get());
  Stack->PushAction(First);
  Stack->PushAction(Second);
  // Only the innermost action is asked. Second refuses and stays current, and First gets no "try"
  // line because the attempt stops there.
  EXPECT_FALSE(Stack->TryFinishCurrentAction());
  EXPECT_TRUE(rtl::SameObject(Stack->GetCurrentAction(), Second));
  // Forcing ignores the refusal and unwinds from the top, so Second is closed before First, which
  // lies beneath it.
  Stack->FinishActions();
  EXPECT_EQ(Log, (std::vector<std::string>{"try second", "force second", "force first"}));
  EXPECT_FALSE(Stack->GetCurrentAction());
  Stack->PushAction(First);
  // First agrees to close, so the call succeeds and also takes it off the stack, leaving no
  // current action.
  EXPECT_TRUE(Stack->TryFinishCurrentAction());
  EXPECT_FALSE(Stack->GetCurrentAction());
}

}  // namespace
}  // namespace wardling::editor::test
