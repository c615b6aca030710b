// The line-change tracker against a small host of test doubles (LineChangeTrackingFakes.h) on the
// manual clock.
#include "Penmark/OvEditorLineChangeNotifier.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LineChangeTrackingFakes.h"

#include "rtl/Clock.h"
#include "rtl/StringList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace penmark {
namespace {

using namespace hostapi;
using namespace trackingfakes;

// NumberedLines(2) is "line1\nline2\n". The last line ends in a break too, so text can be appended
// as a further line.
std::string NumberedLines(int32_t Count) {
  std::string Text;
  for (int32_t K = 1; K <= Count; ++K) Text += "line" + std::to_string(K) + "\n";
  return Text;
}

class LineChangeTracking : public ::testing::Test {
protected:
  static constexpr char UnitName[] = "/src/Unit.pas";

  void SetUp() override {
    // The application object is shared by all tests of the process, and TearDown demands an empty
    // list.
    vcl::Application->ClearShownExceptions();
    Previous = VantrellIDEServices();
    SetVantrellIDEServices(static_cast<IHSAEditorServices*>(Services.Get()));
  }
  void TearDown() override {
    if (Tracker) {
      // The tracker must leave while its own services are still the global ones; only then does
      // the previous object come back. Tracker is null in a test that never called Start.
      Tracker->ReleaseReferences();
      Tracker->UnregisterWithIDE();
    }
    SetVantrellIDEServices(Previous.Get());
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }

  // A file open in the host with a view that the hub knows, then the tracker registered.
  TFakeView* OpenKnown(const std::string& Name, const std::string& Text) {
    TFakeView* View = Services->Open(Name, Text);
    // Overwrites an earlier entry of the same name, so the hub answers with the newest view.
    Hub->Known[Name] = View;
    return View;
  }
  void Start() {
    // The one fake hub is passed in for all three callbacks, so line events, contents events and
    // activations land in the same log in the order they happen.
    Tracker = rtl::New<TEditorLinesChangedNotifier>(Hub.Get(), Hub.Get(), Hub.Get());
    Tracker->RegisterWithIDE();
  }
  // The user's edit: the buffer gets the new text and the host tells the edit-services notifiers.
  void Edit(TFakeView* View, const std::string& NewText) {
    // The text changes before the notification, so a reader opened by the notified tracker already
    // sees the new text.
    View->Buffer->Text = NewText;
    Services->EditNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewModified(nullptr, View); });
  }
  // Steps of 1 ms let a test stop just before a timer is due. Unlike the hub fixture's Pump,
  // Pump(0) does nothing here.
  void Pump(uint32_t Ms) {
    for (uint32_t K = 0; K < Ms; ++K) {
      Clock.Advance(1);
      vcl::Application->ProcessMessages();
    }
  }

  // Declared first, so the manual clock is in place before the other members are built and is
  // taken away only after they are destroyed.
  rtl::TManualClockScope Clock{50'000};
  rtl::IPtr<rtl::IInterface> Previous;  // held: replacing it releases the global's reference
  rtl::IPtr<TFakeServices> Services = rtl::New<TFakeServices>();
  rtl::IPtr<TFakeHub> Hub = rtl::New<TFakeHub>();
  rtl::IPtr<TEditorLinesChangedNotifier> Tracker;
};

// Line numbers in the events count from zero. In the second case the new empty line is index 3, so
// "line4" moves from 3 to 4 and "line5" from 4 to 5. The lines "line6" to "line10" shift by the
// same one line but get no "moved" of their own; "after 4 5" names the last reported pair. Removed
// lines keep their old numbers, hence 0, 1, 2 when three lines are deleted.
TEST_F(LineChangeTracking, EditsAreReportedAsZeroBasedDifferencesAfterThePause) {
  const struct {
    const char* Name;
    std::string Old;
    std::string New;
    TLog Expected;
  } Cases[] = {
      {"letter typed into line 10", NumberedLines(12),
       "line1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\nline9\nline10x\nline11\nline12\n",
       {"begin Unit.pas", "changed 9", "end"}},
      {"empty line inserted after line 3", NumberedLines(10),
       "line1\nline2\nline3\n\nline4\nline5\nline6\nline7\nline8\nline9\nline10\n",
       {"begin Unit.pas", "added 3", "moved 3 4", "moved 4 5", "after 4 5", "end"}},
      {"line appended at the end", NumberedLines(10), NumberedLines(10) + "new\n",
       {"begin Unit.pas", "added 10", "end"}},
      {"only case and indentation changed", NumberedLines(10),
       "line1\nline2\nline3\nline4\nLINE5\n   line6\nline7\nline8\nline9\nline10\n", {"begin Unit.pas", "end"}},
      {"all text deleted", "a\nb\nc\n", "", {"begin Unit.pas", "removed 0", "removed 1", "removed 2", "end"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case uses the same file name, so the previous module must go before the new tracker
    // looks through the open ones. OpenKnown then replaces the hub's pointer to the old view.
    Services->Modules.clear();
    TFakeView* View = OpenKnown(UnitName, C.Old);
    Start();
    Hub->Log.clear();

    Edit(View, C.New);
    // Stops 1 ms short of the delay, so the next single step shows that the comparison comes at
    // the exact end of the pause.
    Pump(TEditorLinesChangedNotifier::UpdateDelayMs - 1);
    EXPECT_TRUE(Hub->Log.empty()) << "compared before the pause was over";
    Pump(1);
    TLog Expected = C.Expected;
    Expected.push_back("contents Unit.pas changed");  // also when no line differs
    EXPECT_EQ(Hub->Log, Expected);
    EXPECT_EQ(Tracker->GetFileContentsStr(UnitName), Hub->LastNewContents) << "the new text is the snapshot";
    EXPECT_TRUE(Tracker->GetInvalidatedFiles().empty());

    Hub->Log.clear();
    Pump(100);
    EXPECT_TRUE(Hub->Log.empty()) << "one comparison per pause";
    // The next Start replaces the pointer, and TearDown would then reach only the last tracker.
    // For the last case both calls run again in TearDown, so they must bear being repeated.
    Tracker->ReleaseReferences();
    Tracker->UnregisterWithIDE();
  }
}

TEST_F(LineChangeTracking, TypingRestartsThePauseAndOneComparisonCoversEveryChange) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(5));
  TFakeView* Other = OpenKnown("/src/Other.pas", NumberedLines(3));
  Start();
  Edit(View, "line1x\nline2\nline3\nline4\nline5\n");
  Pump(20);
  Edit(View, "line1x\nline2\nline3\nline4\nline5y\n");
  Edit(Other, "line1\nline3\n");
  Pump(24);
  EXPECT_TRUE(Hub->Log.empty());
  Pump(1);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 0", "changed 4", "end", "begin Other.pas", "removed 1",
                            "moved 2 1", "after 2 1", "end", "contents Unit.pas changed", "contents Other.pas changed"}));
}

TEST_F(LineChangeTracking, DeletingAllTextLeavesAnEmptySnapshotThatLaterTypingIsComparedWith) {
  TFakeView* View = OpenKnown(UnitName, "a\nb\n");
  Start();
  Edit(View, "");
  Pump(25);
  EXPECT_TRUE(Tracker->HasSnapshot(UnitName));
  EXPECT_EQ(Tracker->GetFileContentsStr(UnitName), "");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 1), "") << "the deleted lines are gone from the snapshot";

  Hub->Log.clear();
  Edit(View, "x\n");
  Pump(25);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "added 0", "end", "contents Unit.pas changed"}));
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 1), "x");
}

TEST_F(LineChangeTracking, BrokenInvariantInTheTickIsReportedOnceAndSparesTheOtherFiles) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  // A file no view of the hub shows, with no snapshot: there is nothing to compare it with.
  rtl::IPtr<TFakeView> Stray = rtl::New<TFakeView>(rtl::New<TFakeBuffer>("/src/Stray.pas", "s\n"));
  // The stray file is modified first, so its failure comes up before the good file is handled and
  // would stop that one if it ended the whole tick.
  Edit(Stray.Get(), "s\nt\n");
  Edit(View, "line1\nline2\nline3 changed\n");
  Pump(25);
  ASSERT_EQ(vcl::Application->ShownExceptions().size(), 1u);
  EXPECT_NE(vcl::Application->ShownExceptions()[0].find("Assertion failure"), std::string::npos);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 2", "end", "contents Unit.pas changed"}));
  // The failing file has to leave the list too, or each later tick would fail on it again; the
  // second edit below checks that the count stays at 1.
  EXPECT_TRUE(Tracker->GetInvalidatedFiles().empty());

  Hub->Log.clear();
  Edit(View, "line1\nline2\nline3 changed again\n");
  Pump(100);
  EXPECT_EQ(vcl::Application->ShownExceptions().size(), 1u) << "the failing file fired again";
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 2", "end", "contents Unit.pas changed"}));
  // This exception was expected; left in the list, it would fail the check in TearDown.
  vcl::Application->ClearShownExceptions();
}

TEST_F(LineChangeTracking, ClosingAFileReportsItsPendingChangesFirst) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  Edit(View, "line1\nline2\n");
  // Called with no time passed since the edit, so the comparison must run inside the call. The
  // snapshot is dropped afterwards, and the pause that was already running must then report
  // nothing.
  Tracker->FileClosed(UnitName);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "removed 2", "end", "contents Unit.pas changed"}));
  EXPECT_FALSE(Tracker->HasSnapshot(UnitName));
  Hub->Log.clear();
  Pump(50);
  EXPECT_TRUE(Hub->Log.empty());
}

TEST_F(LineChangeTracking, SnapshotsAnswerTheQueriesFromRegistrationEditorsOrDisk) {
  Services->Open("/src/Open.pas", "first\nsecond\n");  // open before the tracker starts; the hub knows no view
  std::string Templ = (std::filesystem::temp_directory_path() / "ov-tracking-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so from here on Templ is the
  // directory's real path.
  ASSERT_NE(mkdtemp(Templ.data()), nullptr);
  const std::string OnDisk = Templ + "/Disk.pas";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the tracker asks for it.
  std::ofstream(OnDisk) << "from\ndisk\n";
  const std::string EmptyOnDisk = Templ + "/Empty.pas";
  std::ofstream(EmptyOnDisk) << "";
  Start();
  EXPECT_NE(Tracker->GetNotifierIndex(), -1);

  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 2), "second");
  EXPECT_EQ(Tracker->GetCodeLine("/SRC/open.PAS", 1), "first") << "file names without regard to case";
  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 0), "");
  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 3), "");
  EXPECT_EQ(Tracker->GetFileContentsStr("/src/Open.pas"), "first\nsecond\n");

  rtl::TStringList Copy;
  EXPECT_TRUE(Tracker->GetFileContents(OnDisk, &Copy));
  EXPECT_EQ(Copy.GetText(), "from\ndisk\n");
  EXPECT_FALSE(Tracker->EnsureHasFileContents(EmptyOnDisk)) << "an empty file on disk gives no snapshot";
  EXPECT_FALSE(Tracker->GetFileContents("/src/Nowhere.pas", &Copy));
  EXPECT_EQ(Tracker->GetFileContentsStr("/src/Nowhere.pas"), "");

  // An editor's empty text is a snapshot even though the file on disk still has text.
  const std::string Emptied = Templ + "/Emptied.pas";
  std::ofstream(Emptied) << "saved\ntext\n";
  // Opened after Start, so the text can't come from registration; it has to be asked for through
  // the view the hub knows.
  OpenKnown(Emptied, "");
  EXPECT_TRUE(Tracker->EnsureHasFileContents(Emptied));
  EXPECT_EQ(Tracker->GetFileContentsStr(Emptied), "");
  std::error_code Ec;
  // With an error code passed in, a failed cleanup does not throw out of the test.
  std::filesystem::remove_all(Templ, Ec);
}

TEST_F(LineChangeTracking, SnapshotsReadAsTheLinesJoinedWhateverTheLineBreaks) {
  // CR, CRLF and LF, and no break after the last line.
  TFakeView* View = OpenKnown(UnitName, "a\r\nb\rc\n\nd");
  Start();
  EXPECT_EQ(Tracker->GetFileContentsStr(UnitName), "a\nb\nc\n\nd\n");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 2), "b");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 4), "");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 5), "d");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 6), "");
  rtl::TStringList Copy;
  ASSERT_TRUE(Tracker->GetFileContents(UnitName, &Copy));
  EXPECT_EQ(Copy.ToStringArray(), (std::vector<std::string>{"a", "b", "c", "", "d"}));

  // Only the line breaks differ: no difference, and the old text as the lines joined.
  Edit(View, "a\nb\nc\n\nd\n");
  Pump(25);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "end", "contents Unit.pas same"}));

  // A file read from disk keeps what the file said about its encoding.
  std::string Templ = (std::filesystem::temp_directory_path() / "ov-tracking-XXXXXX").string();
  ASSERT_NE(mkdtemp(Templ.data()), nullptr);
  const std::string WithBom = Templ + "/Bom.pas";
  // Binary mode keeps the three bytes of the UTF-8 mark and the CRLF as written. The text read
  // back has neither, and the mark survives only as the list's WriteBOM flag.
  std::ofstream(WithBom, std::ios::binary) << "\xEF\xBB\xBFunit Bom;\r\n";
  rtl::TStringList FromDisk;
  ASSERT_TRUE(Tracker->GetFileContents(WithBom, &FromDisk));
  EXPECT_EQ(FromDisk.GetText(), "unit Bom;\n");
  EXPECT_TRUE(FromDisk.GetWriteBOM());
  std::error_code Ec;
  std::filesystem::remove_all(Templ, Ec);
}

TEST_F(LineChangeTracking, ActivationsArePassedOnAndNothingHappensAfterDestroyed) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  Services->EditNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewActivated(nullptr, View); });
  EXPECT_EQ(Hub->Log, (TLog{"activated Unit.pas"}));

  // Left pending on purpose: the services close before the pause is over, so the edit must never
  // be reported.
  Edit(View, "changed\n");
  Services->EditNotifiers.Close();  // the editor services go away
  EXPECT_EQ(Tracker->GetNotifierIndex(), -1);
  Edit(View, "changed again\n");
  // The host's list is empty now, so the Edit above reaches no one. This direct call checks that
  // the tracker itself ignores changes after Destroyed.
  Tracker->EditorViewModified(nullptr, View);
  Pump(100);
  EXPECT_EQ(Hub->Log, (TLog{"activated Unit.pas"}));
  EXPECT_FALSE(Tracker->GetUpdateTimer()->GetEnabled());
}

// Needs no fixture, as the constructor throws before there is a tracker to register.
TEST(LineChangeTrackerCreation, NeedsALineCallback) {
  EXPECT_THROW(rtl::New<TEditorLinesChangedNotifier>(nullptr, nullptr, nullptr), rtl::EAssertionFailed);
}

}  // namespace
}  // namespace penmark
