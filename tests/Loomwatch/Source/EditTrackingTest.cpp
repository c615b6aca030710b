// Edits made while debugging: the history of a file's line differences maps the lines of the source
// as it stood when debugging began to their present numbers.
#include <gtest/gtest.h>

#include <map>

#include "Loomwatch/Source/OvCallStackIDE.h"
#include "Loomwatch/Source/OvFileDiffList.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcess.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Penmark/HubTestSupport.h"
#include "Penmark/OvPenmarkExports.h"
#include "host/Debugger.h"

namespace {

using namespace loomwatch;
using rtl::IPtr;

// A history given as events: B begin, E end, A<n> added, R<n> removed, C<n> changed, M<o>-<n> moved,
// S<o>-<n> the lines after the diff moved.
IPtr<TFileDiffList> Replay(const std::vector<std::string>& Events, const std::string& File = "/src/U.pas") {
  auto L = rtl::New<TFileDiffList>("/src/U.pas");
  for (const std::string& Ev : Events) {
    const int32_t A = Ev.size() > 1 ? std::stoi(Ev.substr(1)) : 0;
    const size_t Dash = Ev.find('-');
    const int32_t B = Dash == std::string::npos ? 0 : std::stoi(Ev.substr(Dash + 1));
    switch (Ev[0]) {
      case 'B': L->EditLineBeginDiff(File); break;
      case 'E': L->EditLineEndDiff(File); break;
      case 'A': L->EditLineAdded(File, A); break;
      case 'R': L->EditLineRemoved(File, A); break;
      case 'C': L->EditLineChanged(File, A); break;
      case 'M': L->EditLineMoved(File, A, B); break;
      case 'S': L->EditLineAfterDiffChanges(File, A, B); break;
    }
  }
  return L;
}

TEST(FileDiffList, LinesAreMappedThroughTheHistory) {
  struct TCase {
    std::vector<std::string> Events;
    std::map<int32_t, int32_t> Expected;  // line when debugging began -> line now
  } Cases[] = {
      {{}, {{1, 1}, {40, 40}}},
      // Two lines added after line 10: the lines after the window's last line (10) move down by two,
      // the first of them (11) too; lines up to 10 stay.
      {{"B", "A11", "A12", "S10-12", "E"}, {{40, 42}, {5, 5}, {10, 10}, {11, 13}}},
      // A removed line is gone for good, through later diffs as well.
      {{"B", "R40", "E", "B", "S1-3", "E"}, {{40, -1}, {41, 43}}},
      // Moves of two diffs add up; a changed line keeps its place.
      {{"B", "M40-41", "C7", "E", "B", "M41-42", "E"}, {{40, 42}, {7, 7}}},
      // A line placed by a move is not shifted again by the same diff's tail.
      {{"B", "M20-25", "S20-25", "E"}, {{20, 25}, {21, 26}, {19, 19}}},
      // The history ends inside a diff that has not placed the line yet.
      {{"B", "A3"}, {{9, -1}}},
  };
  for (const TCase& C : Cases)
    for (const auto& [Orig, Now] : C.Expected)
      EXPECT_EQ(Replay(C.Events)->NewLineNumberForOrigLine(Orig), Now) << "line " << Orig << " after " << ::testing::PrintToString(C.Events);

  // Events of another file, or of this one under another letter case, are not recorded.
  EXPECT_TRUE(Replay({"B", "R40", "E"}, "/src/Other.pas")->History().empty());
  EXPECT_TRUE(Replay({"B", "R40", "E"}, "/SRC/U.PAS")->History().empty());
  EXPECT_EQ(Replay({"B", "R40", "E"}, "/SRC/U.PAS")->NewLineNumberForOrigLine(40), 40);
}

TEST(FileDiffList, TheEndOfADiffTellsWhetherLinesCameOrWent) {
  struct TCase {
    std::vector<std::string> Events;
    bool LinesDeletedAdded;
  } Cases[] = {{{"B", "C3", "E"}, false}, {{"B", "A3", "E"}, true}, {{"B", "R3", "E"}, true}, {{"B", "M3-4", "E"}, true}};
  for (const TCase& C : Cases) {
    auto L = rtl::New<TFileDiffList>("/src/U.pas");
    std::vector<std::pair<std::string, bool>> Told;
    L->SetOnFileChanged([&](const std::string& F, bool Flag) { Told.emplace_back(F, Flag); });
    // The flag starts afresh with each diff, whichever file it reports; another file's diff is not
    // this list's news.
    L->EditLineBeginDiff("/src/Other.pas");
    L->EditLineAdded("/src/Other.pas", 1);
    L->EditLineEndDiff("/src/Other.pas");
    L->EditLineBeginDiff("/src/Other.pas");
    L->EditLineAdded("/src/Other.pas", 1);
    for (const std::string& Ev : C.Events) {
      if (Ev == "B") L->EditLineBeginDiff("/src/U.pas");
      if (Ev == "E") L->EditLineEndDiff("/src/U.pas");
      if (Ev[0] == 'C') L->EditLineChanged("/src/U.pas", 3);
      if (Ev[0] == 'A') L->EditLineAdded("/src/U.pas", 3);
      if (Ev[0] == 'R') L->EditLineRemoved("/src/U.pas", 3);
      if (Ev[0] == 'M') L->EditLineMoved("/src/U.pas", 3, 4);
    }
    EXPECT_EQ(Told, (std::vector<std::pair<std::string, bool>>{{"/src/U.pas", C.LinesDeletedAdded}})) << ::testing::PrintToString(C.Events);
  }
}

// --- while debugging, with the editor library bound ---------------------------------------------

class EditTrackingTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    hubtest::HubTest::SetUp();
    InitializeOvThreadDebugSettings();
    loomwatch::GetEditorNotifier = &::GetEditorNotifier;
    loomwatch::GetEditorPainter = &::GetEditorPainter;
    CreateProcessList();
    Hub();
    Worker = Open("Worker.pas", Lines(40));
    Pump(50);
  }
  void TearDown() override {
    FreeProcessList();
    loomwatch::GetEditorNotifier = nullptr;
    loomwatch::GetEditorPainter = nullptr;
    FinalizeOvThreadDebugSettings();
    hubtest::HubTest::TearDown();
  }
  // Worker.Step stands at line 21 of Worker.pas, called from line 30.
  IOvProcess* StopInWorker() {
    const std::string Text = "program Edits\nroutine Main Worker.pas\n  30 call Worker.Step\nroutine Worker.Step Worker.pas\n  21\n"
                             "thread - Main\n";
    Host->GetDebugger()->AddBreakpoint(Worker->GetFileName(), 21);
    auto Project = rtl::New<host::THostProject>((FDir / "Edits.dproj").string(), host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Text, FDir.string(), "edits.prog"), Project.Get());
    HP->Advance(1000);
    EXPECT_EQ(HP->GetProcessState(), hostapi::THSAProcessState::psStopped);
    return ProcessList()->GetCurrentProcess();
  }
  std::string File() const { return Worker->GetFileName(); }
  int32_t FileDiffListeners() { return Hub()->GetOnFileDiff()->GetCount(); }

  host::TModule* Worker = nullptr;
  host::THostProcess* HP = nullptr;
};

TEST_F(EditTrackingTest, CallStackLinesFollowTheEditsMadeWhileDebugging) {
  IOvProcess* P = StopInWorker();
  ASSERT_NE(P, nullptr);
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(P->GetMainThread().Get());
  ASSERT_EQ(S->StartAccess(), hostapi::THSACallStackState::csAccessible);
  rtl::IPtr<ICallStackEntry> Top = S->GetItem(0), Caller = S->GetItem(1);
  S->EndAccess();
  ASSERT_EQ(Top->GetLine(), 21);
  ASSERT_EQ(Caller->GetLine(), 30);
  // Going to an entry puts the editor on its line's first character.
  ViewOf(Worker)->SetCursorPos({1, 30});
  ViewOf(Worker)->InsertText("   ");
  Pump(50);
  ViewOf(Worker)->SetCursorPos({9, 2});
  Caller->GoToLocation();
  EXPECT_EQ(ViewOf(Worker)->GetCursorPos().Line, 30);
  EXPECT_EQ(ViewOf(Worker)->GetCursorPos().Col, 4);

  // Two lines inserted above line 10, then the top frame's line deleted.
  ASSERT_TRUE(ViewOf(Worker)->InsertLines(10, "new a\nnew b"));
  Pump(50);
  EXPECT_EQ(P->NewLineNumberForOrigLine(File(), Top->GetLine()), 23);
  EXPECT_EQ(P->NewLineNumberForOrigLine(File(), Caller->GetLine()), 32);
  EXPECT_EQ(ViewOf(Worker)->Buffer()->GetLine(23), "line21");
  ASSERT_TRUE(ViewOf(Worker)->DeleteLines(23, 1));
  Pump(50);
  EXPECT_EQ(P->NewLineNumberForOrigLine(File(), Top->GetLine()), -1);
  EXPECT_EQ(P->NewLineNumberForOrigLine(File(), Caller->GetLine()), 31);
  EXPECT_EQ(P->NewLineNumberForOrigLine(File(), 5), 5);
  // The name is matched without regard to case; a file without history maps every line to itself.
  EXPECT_EQ(P->NewLineNumberForOrigLine(rtl::AnsiUpperCase(File()), 30), 31);
  EXPECT_EQ(P->NewLineNumberForOrigLine("/src/Elsewhere.pas", 30), 30);
}

TEST_F(EditTrackingTest, MappedLinesAgreeWithTheLineAttachedItems) {
  IOvProcess* P = StopInWorker();
  ASSERT_NE(P, nullptr);

  // Every line carries an item that the library's standard listener moves or drops.
  class TPins : public rtl::TInterfacedObject, public penmark::ILineAttachedItemDiffHandlerHost {
    OV_INTERFACES(rtl::TInterfacedObject, penmark::ILineAttachedItemDiffHandlerHost)
  public:
    class TPin : public rtl::TInterfacedObject, public penmark::ILineAttachedItem {
      OV_INTERFACES(rtl::TInterfacedObject, penmark::ILineAttachedItem)
    public:
      TPin(std::string F, int32_t L) : File(std::move(F)), Orig(L), Line(L) {}
      std::string GetFilename() override { return File; }
      int32_t GetLine() override { return Line; }
      void SetLine(int32_t V) override { Line = V; }
      std::string File;
      int32_t Orig, Line;
    };
    int32_t GetItemCount() override { return static_cast<int32_t>(Items.size()); }
    IPtr<penmark::ILineAttachedItem> GetAttachedItem(int32_t K) override { return IPtr<penmark::ILineAttachedItem>(Items.at(K).Get()); }
    void DetachItem(int32_t K) override { Items.erase(Items.begin() + K); }
    void ItemLineRemoved(penmark::ILineAttachedItem* I) override {
      std::erase_if(Items, [&](const IPtr<TPin>& X) { return rtl::SameObject(X.Get(), I); });
    }
    void ReattachItem(penmark::ILineAttachedItem* I) override { Items.emplace_back(static_cast<TPin*>(rtl::GetObjectOf(I))); }
    void LineChanged(const std::string&, int32_t, bool) override {}
    void ItemMoved(penmark::ILineAttachedItem*, const std::string&, int32_t, int32_t) override {}
    void DiffFinished(const std::string&) override {}
    std::vector<IPtr<TPin>> Items;
  };
  auto Pins = rtl::New<TPins>();
  for (int32_t L = 1; L <= 40; ++L) Pins->Items.push_back(rtl::New<TPins::TPin>(File(), L));
  IPtr<penmark::IOvEditorFileDiffEvents> Default = Hub()->GetOnFileDiff()->AddDefault(Pins.Get());

  ASSERT_TRUE(ViewOf(Worker)->InsertLines(10, "new a\nnew b"));
  Pump(50);
  ASSERT_TRUE(ViewOf(Worker)->DeleteLines(30, 2));
  Pump(50);
  ASSERT_TRUE(ViewOf(Worker)->InsertLines(3, "top"));
  Pump(50);

  std::map<int32_t, int32_t> ByItems, ByHistory;
  for (int32_t L = 1; L <= 40; ++L) ByItems[L] = -1;
  for (const auto& Pin : Pins->Items) ByItems[Pin->Orig] = Pin->Line;
  for (int32_t L = 1; L <= 40; ++L) ByHistory[L] = P->NewLineNumberForOrigLine(File(), L);
  EXPECT_EQ(ByHistory, ByItems);
  // And both say where each line's text is now.
  for (const auto& [Orig, Now] : ByHistory) {
    if (Now > 0) {
      EXPECT_EQ(ViewOf(Worker)->Buffer()->GetLine(Now), "line" + std::to_string(Orig));
    }
  }
  Hub()->GetOnFileDiff()->Remove(Default);
}

TEST_F(EditTrackingTest, FilesAreWatchedFromTheirFirstViewAndLeftWhenTheProcessGoes) {
  const int32_t Before = FileDiffListeners();
  IOvProcess* P = StopInWorker();
  ASSERT_NE(P, nullptr);
  IFileDiffWatcher* W = static_cast<TOvProcess*>(rtl::GetObjectOf(P))->GetFileDiffWatcher();
  ASSERT_TRUE(W->DiffListForFile(File())) << "the top view's file when debugging began";
  EXPECT_FALSE(W->DiffListForFile(FDir.string() + "/Later.pas"));

  // A file opened later starts its history then; edits before that are not in it.
  host::TModule* Later = Open("Later.pas", Lines(20));
  Pump(50);
  ASSERT_TRUE(W->DiffListForFile(Later->GetFileName()));
  std::vector<std::pair<std::string, bool>> Told;
  W->SetOnFileChanged([&](const std::string& F, bool Flag) { Told.emplace_back(rtl::ExtractFileName(F), Flag); });
  ViewOf(Later)->SetCursorPos({1, 5});
  ViewOf(Later)->InsertText("typed ");
  Pump(50);
  ASSERT_TRUE(ViewOf(Later)->InsertLines(2, "x"));
  Pump(50);
  // Each diff's end is passed on once, by its own file's history (two files are watched).
  EXPECT_EQ(Told, (std::vector<std::pair<std::string, bool>>{{"Later.pas", false}, {"Later.pas", true}}));
  EXPECT_EQ(P->NewLineNumberForOrigLine(Later->GetFileName(), 5), 6);

  // A reset file starts afresh while it is shown.
  W->ResetFile(Later->GetFileName());
  ASSERT_TRUE(W->DiffListForFile(Later->GetFileName()));
  EXPECT_EQ(P->NewLineNumberForOrigLine(Later->GetFileName(), 5), 5);
  EXPECT_EQ(FileDiffListeners(), Before + 2) << "the dropped history left the library's list";

  // The process goes: the watcher and its histories leave the library.
  rtl::TWeak<IFileDiffWatcher> Gone(W);
  HP->Terminate();
  ProcessList()->Clear();
  EXPECT_FALSE(Gone) << "nothing holds the watcher any more";
  EXPECT_EQ(FileDiffListeners(), Before);
}

}  // namespace
