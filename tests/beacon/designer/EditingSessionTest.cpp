// Seeded random sessions of facade steps with undo and redo interleaved, on a map read back from its
// stored text: after every step, undo and redo the stored text and the selection must be those the
// session had at that index of the history.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DesignerMapFixture.h"

namespace wardling::editor::test {
namespace {

struct TState {
  std::string Text;
  std::vector<std::string> Selected;
  bool operator==(const TState&) const = default;
};

// Equal states, or the first line of the stored text, or the selection, that differs.
testing::AssertionResult Same(const TState& A, const TState& B) {
  if (A.Selected != B.Selected)
    return testing::AssertionFailure() << "selection " << GetStringList(A.Selected) << " instead of "
                                       << GetStringList(B.Selected);
  if (A.Text == B.Text) return testing::AssertionSuccess();
  size_t At = 0;
  while (At < A.Text.size() && At < B.Text.size() && A.Text[At] == B.Text[At]) ++At;
  const size_t From = At > 160 ? At - 160 : 0;
  return testing::AssertionFailure() << "stored text differs at " << At << ": ..." << A.Text.substr(From, 240)
                                     << "\n instead of ..." << B.Text.substr(From, 240);
}

class EditingSessionTest : public DesignerMapTest {
protected:
  // Drops the scene and its engine and reads the project from Stored into a new engine, as the
  // editor opens a stored map.
  void ReloadFromStoredText(const std::string& Stored) {
    DropEditor();
    MakeEditor();
    rtl::TObject* Root = nullptr;
    rtl::IPtr<rtl::IInterface> Intf;
    ASSERT_TRUE(UnserializeFromXMLString(Root, Intf, Stored));
    Scene = rtl::IPtr<TScene>(dynamic_cast<TScene*>(Root));
    ASSERT_TRUE(Scene);
    Register(NodeOf(Scene), true);
    ASSERT_EQ(Xml(), Stored);
  }

  TState State() { return {Xml(), Selection->GetSelection()}; }

  std::vector<std::string> Names() {
    std::vector<std::string> R;
    for (const std::string& N : Editor->GetAllObjectNames())
      if (!N.empty() && Design(N) && N != Scene->GetName()) R.push_back(N);
    return R;
  }

  // One random facade step; what it does is written to ALog.
  void Step(std::mt19937& R, std::string& ALog) {
    const std::vector<std::string> All = Names();
    // A name no object bears once everything is removed: the facades must refuse it.
    const auto Pick = [&]() {
      return All.empty() ? std::string("Gone") : All[std::uniform_int_distribution<size_t>(0, All.size() - 1)(R)];
    };
    const auto Int = [&](int A, int B) { return std::uniform_int_distribution<int>(A, B)(R); };
    const auto Subset = [&]() {
      std::vector<std::string> S;
      for (int I = Int(1, 3); I > 0; --I) S.push_back(Pick());
      return S;
    };
    const int32_t PathPoints = Obj("Route") ? Design("Route")->GetControlPointCount() : 0;
    switch (Int(0, 10)) {
      case 0: {
        const auto S = Subset();
        ALog += "remove " + GetStringList(S);
        TEd::RemoveObjects(Editor, Selection, Stack, S, {});
        break;
      }
      case 1: {
        const auto S = Subset();
        ALog += "displace " + GetStringList(S);
        TDs::DisplaceObjects(Designer, Selection, Stack, S, {0.1f * static_cast<float>(Int(-30, 30)), 0.7f});
        break;
      }
      case 2:
        ALog += "add point";
        TDs::AddControlPoint(Designer, Selection, Stack, Int(0, 3) ? "Route" : "Room",
                             {static_cast<float>(Int(0, 40)), 1.5f});
        break;
      case 3: {
        const std::string Name = Int(0, 1) ? Pick() : "P" + std::to_string(Int(0, 9));
        ALog += "name point " + Name;
        TDs::SetControlPointName(Designer, Selection, Stack, "Route", Int(0, PathPoints), Name);
        break;
      }
      case 4: {
        const int32_t A = Int(-1, PathPoints), B = Int(-1, PathPoints);
        ALog += "connect " + std::to_string(A) + "-" + std::to_string(B);
        TDs::ConnectControlPoints(Designer, Selection, Stack, "Route", A, B);
        break;
      }
      case 5:
        ALog += "disconnect";
        TDs::DisconnectControlPoints(Designer, Selection, Stack, "Route", Int(0, PathPoints), Int(0, PathPoints),
                                     Int(0, 1) == 1);
        break;
      case 6: {
        const auto S = Subset();
        ALog += "select " + GetStringList(S);
        TEd::SetObjectSelection(Editor, Selection, Stack, S, Int(0, 2) > 0);
        break;
      }
      case 7: {
        const auto S = Subset();
        ALog += "exclusive " + GetStringList(S);
        TEd::SetExclusiveObjectSelection(Editor, Selection, Stack, S);
        break;
      }
      case 8:
        ALog += "unselect";
        TEd::Unselect(Editor, Selection, Stack);
        break;
      case 9: {
        const std::string Name = Pick();
        ALog += "rename " + Name;
        TEd::ChangeName(Editor, Selection, Stack, Name, Int(0, 1) ? Pick() : Name + "x");
        break;
      }
      default: {
        const std::string Name = Pick();
        ALog += "place " + Name;
        TDs::SetObjectDisplacement(Designer, Selection, Stack, Name, {static_cast<float>(Int(0, 30)), 0.25f});
        break;
      }
    }
  }
};

// A path read from its stored text has its nodes before anything paints it: removing one numbers the
// others right, and its undo, and that of removing the path after it, bring the stored text back.
TEST_F(EditingSessionTest, PathNodesOfAStoredMapAreRemovedAndComeBack) {
  const std::string Stored = Xml();
  ReloadFromStoredText(Stored);
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"N1"}, {}));
  const auto Route = Node<IConnectedControlPointsShape>("Route");
  ASSERT_EQ(Route->GetControlPointCount(), 3);
  for (int32_t I = 0; I < 3; ++I) {
    EXPECT_EQ(Route->GetControlPointNode(I)->GetControlPointIndex(), I);
    EXPECT_EQ(Route->GetControlPointNode(I)->GetName(), std::vector<std::string>({"N0", "N2", "N3"})[I]);
  }
  EXPECT_EQ(Route->GetChildCount(), 3);  // no node left over for a point that is gone
  const std::string Removed = Xml();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Stored);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Xml(), Removed);
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"Route"}, {}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Removed);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Stored);
}

TEST_F(EditingSessionTest, SeededSessionsOnAStoredMapComeBackAtEveryIndex) {
  const std::string Stored = Xml();
  for (uint32_t Seed = 1; Seed <= 40; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    ReloadFromStoredText(Stored);
    std::mt19937 R(Seed);
    std::vector<TState> History{State()};  // History[i + 1]: the state at command index i
    std::string Log;
    for (int StepNo = 0; StepNo < 60 && !HasFatalFailure(); ++StepNo) {
      const int Kind = std::uniform_int_distribution<int>(0, 5)(R);
      if (Kind == 0 && Stack->GetCommandIndex() >= 0) {
        Log += "| undo ";
        ASSERT_TRUE(Stack->Undo()) << Log;
      } else if (Kind == 1 && Stack->GetCommandIndex() + 1 < Stack->GetCommandCount()) {
        Log += "| redo ";
        ASSERT_TRUE(Stack->Redo()) << Log;
      } else {
        Log += "| ";
        const int32_t Before = Stack->GetCommandIndex(), Entries = Stack->GetCommandCount();
        Step(R, Log);
        const int32_t After = Stack->GetCommandIndex();
        if (After != Before || Stack->GetCommandCount() != Entries) {
          ASSERT_EQ(After, Before + 1) << Log;
          History.resize(static_cast<size_t>(After) + 1);
          History.push_back(State());
          continue;
        }
      }
      ASSERT_TRUE(Same(State(), History[static_cast<size_t>(Stack->GetCommandIndex() + 1)])) << Log;
    }
    // Back to the start and forward to the end, checking every index on the way.
    while (Stack->GetCommandIndex() >= 0) {
      ASSERT_TRUE(Stack->Undo()) << Log;
      ASSERT_TRUE(Same(State(), History[static_cast<size_t>(Stack->GetCommandIndex() + 1)])) << Log << " back at "
                                                                                     << Stack->GetCommandIndex();
    }
    while (Stack->GetCommandIndex() + 1 < Stack->GetCommandCount()) {
      ASSERT_TRUE(Stack->Redo()) << Log;
      ASSERT_TRUE(Same(State(), History[static_cast<size_t>(Stack->GetCommandIndex() + 1)])) << Log << " forward at "
                                                                                     << Stack->GetCommandIndex();
    }
  }
}

}  // namespace
}  // namespace wardling::editor::test
