// The parsing service: the worker, the delay before re-parses, cancellation, the main-thread
// hand-overs and teardown while work is pending.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Penmark/OvPasFileSectionParser.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace penmark {
namespace {

struct TParsedEvent {
  std::string Filename;
  bool Success;
  rtl::IPtr<IOvPasFileParseResults> Results;
};

class TRecordingListener : public rtl::TInterfacedObject, public IOvPascalParserFileParsedEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvPascalParserFileParsedEvents)
public:
  explicit TRecordingListener(std::atomic<bool>* Freed = nullptr) : FFreed(Freed) {}
  ~TRecordingListener() override {
    if (FFreed) FFreed->store(true);
  }
  void FileParsed(const std::string& Filename, bool Success, IOvPasFileParseResults* Results) override {
    Events.push_back({Filename, Success, Results});
    if (OnParsed) OnParsed();
  }
  std::vector<TParsedEvent> Events;
  std::function<void()> OnParsed;

private:
  std::atomic<bool>* FFreed;
};

std::string UnitText(const std::string& Name, int Procedures) {
  std::string Text = "unit " + Name + ";\ninterface\n";
  for (int I = 0; I < Procedures; ++I) Text += "procedure P" + std::to_string(I) + ";\n";
  return Text + "implementation\nend.\n";
}

class PascalParserService : public ::testing::Test {
protected:
  void SetUp() override {
    Parser = rtl::New<TPascalFileSectionParser>([this](const std::string& Filename, rtl::TStrings& Lines) {
      ++Fetches;
      auto It = Files.find(Filename);
      if (It == Files.end()) return false;
      Lines.SetText(It->second);
      return true;
    });
    Listener = rtl::New<TRecordingListener>();
    Parser->GetOnFileParsed()->Add(rtl::IPtr<IOvPascalParserFileParsedEvents>(Listener.Get()));
  }
  void TearDown() override { Parser = nullptr; }

  // Runs the main loop until Done holds (real time, the worker is a real thread).
  template <class F>
  bool PumpUntil(F Done, int Ms = 5000) {
    auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      vcl::Application->ProcessMessages();
      rtl::CheckSynchronize(2);
    }
    return true;
  }
  // Runs the main loop for a while, long enough for a worker that was woken to have delivered.
  void PumpFor(int Ms) {
    PumpUntil([] { return false; }, Ms);
  }
  size_t Parsed() const { return Listener->Events.size(); }

  rtl::TManualClockScope Clock{1'000'000};
  std::map<std::string, std::string> Files;
  int Fetches = 0;
  rtl::IPtr<TPascalFileSectionParser> Parser;
  rtl::IPtr<TRecordingListener> Listener;
};

TEST_F(PascalParserService, AFirstParseRunsAtOnceAndAReparseWaitsForQuiet) {
  Files["a.pas"] = UnitText("A", 1);
  Parser->AddFileToParse("a.pas");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 1; }));
  EXPECT_TRUE(Listener->Events[0].Success);
  EXPECT_EQ(Listener->Events[0].Filename, "a.pas");
  auto First = Parser->GetLastParseResults("a.pas");
  ASSERT_TRUE(First);
  EXPECT_EQ(First->GetCount(), 4);  // unit, interface, the procedure, implementation
  EXPECT_TRUE(Parser->GetQueue().empty());

  // A file with results waits 1000 ms, and each further request within that time starts it again.
  Files["a.pas"] = UnitText("A", 2);
  Parser->AddFileToParse("a.pas");
  PumpFor(50);
  Clock.Advance(600);
  Parser->AddFileToParse("A.PAS");  // the same file
  Clock.Advance(600);
  PumpFor(100);
  EXPECT_EQ(Parsed(), 1u);
  Clock.Advance(400);
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 2; }));
  EXPECT_EQ(Parser->GetLastParseResults("A.pas")->GetCount(), First->GetCount() + 1);
  EXPECT_EQ(First->GetCount(), 4);  // results already handed out stay as they were
}

TEST_F(PascalParserService, OtherFilesAndMissingContents) {
  Files["notes.txt"] = "not Pascal at all {";
  Parser->AddFileToParse("notes.txt");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 1; }));
  EXPECT_TRUE(Listener->Events[0].Success);
  EXPECT_EQ(Listener->Events[0].Results->GetCount(), 0);

  // Contents that cannot be had parse as an empty text: a failure, and the last good results stay.
  Files["b.pas"] = UnitText("B", 1);
  Parser->AddFileToParse("b.pas");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 2; }));
  auto Good = Parser->GetLastParseResults("b.pas");
  Files.erase("b.pas");
  Parser->AddFileToParse("b.pas");
  Clock.Advance(1000);
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 3; }));
  EXPECT_FALSE(Listener->Events[2].Success);
  EXPECT_TRUE(rtl::SameObject(Parser->GetLastParseResults("b.pas").Get(), Good.Get()));
}

TEST_F(PascalParserService, AFileLargerThanTheBoundIsRefusedAndItsLastResultsStay) {
  Files["huge.pas"] = UnitText("Huge", 1);
  Parser->AddFileToParse("huge.pas");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 1; }));
  auto Good = Parser->GetLastParseResults("huge.pas");
  ASSERT_TRUE(Good);
  // Still a valid unit, grown past the bound by a comment line (the lines are joined with CR LF).
  Files["huge.pas"] = UnitText("Huge", 1) + "// " + std::string(MaxPascalSourceBytes, 'x') + "\n";
  Parser->AddFileToParse("huge.pas");
  Clock.Advance(1000);
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 2; }, 20000));
  EXPECT_FALSE(Listener->Events[1].Success);
  EXPECT_EQ(Listener->Events[1].Results->GetCount(), 0);
  EXPECT_TRUE(rtl::SameObject(Parser->GetLastParseResults("huge.pas").Get(), Good.Get()));
}

TEST_F(PascalParserService, AskingForTheFileBeingParsedDropsThatParseAndParsesAgain) {
  // A large file, so the worker is still parsing when the file is asked for again; whether it is
  // or has already finished, the listeners hear of the fresh contents only, once.
  for (int Round = 0; Round < 5; ++Round) {
    SCOPED_TRACE(Round);
    std::string Name = "big" + std::to_string(Round) + ".pas";
    Files[Name] = UnitText("Old", 20000);
    size_t Before = Parsed();
    Parser->AddFileToParse(Name);
    ASSERT_TRUE(PumpUntil([&] { auto Q = Parser->GetQueue(); return !Q.empty() && Q[0].second; }));
    Files[Name] = UnitText("Fresh", 3);
    Parser->AddFileToParse(Name);
    ASSERT_TRUE(PumpUntil([&] { return Parsed() == Before + 1; }, 20000));
    PumpFor(100);
    Clock.Advance(2000);
    PumpFor(100);
    ASSERT_EQ(Parsed(), Before + 1);
    EXPECT_TRUE(Listener->Events.back().Success);
    EXPECT_EQ(Listener->Events.back().Results->GetCount(), 6);  // the fresh text: three procedures
  }
}

TEST_F(PascalParserService, AListenerThatRaisesDoesNotStopTheOthersOrTheStore) {
  struct TRaising : rtl::TInterfacedObject, IOvPascalParserFileParsedEvents {
    OV_INTERFACES(rtl::TInterfacedObject, IOvPascalParserFileParsedEvents)
    void FileParsed(const std::string&, bool, IOvPasFileParseResults*) override { throw rtl::Exception("listener"); }
  };
  Parser->GetOnFileParsed()->AddAtStart(rtl::NewAs<IOvPascalParserFileParsedEvents, TRaising>());
  Files["c.pas"] = UnitText("C", 1);
  Parser->AddFileToParse("c.pas");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 1; }));
  EXPECT_TRUE(Parser->GetLastParseResults("c.pas"));
}

TEST_F(PascalParserService, AddingOffTheMainThreadIsRefused) {
  std::string Message;
  std::thread([&] {
    try {
      Parser->AddFileToParse("d.pas");
    } catch (const rtl::EAssertionFailed& E) {
      Message = E.Message();
    }
  }).join();
  EXPECT_NE(Message.find("OvPasFileSectionParser"), std::string::npos);
  EXPECT_TRUE(Parser->GetQueue().empty());
}

TEST_F(PascalParserService, TeardownWhileWorkIsPendingEndsWithoutHangingOrDelivering) {
  // Released at every stage: before the worker woke, while it waits in its fetch, while it parses,
  // while it waits to deliver.
  for (int Round = 0; Round < 20; ++Round) {
    SCOPED_TRACE(Round);
    SetUp();
    Files["e.pas"] = UnitText("E", Round * 500);
    Parser->AddFileToParse("e.pas");
    if (Round % 4 == 1) PumpUntil([&] { return Fetches > 0; }, 1000);
    if (Round % 4 == 2) std::this_thread::sleep_for(std::chrono::milliseconds(Round));
    size_t Before = Parsed();
    auto Start = std::chrono::steady_clock::now();
    Parser = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
    PumpFor(20);
    EXPECT_EQ(Parsed(), Before);
  }
}

TEST_F(PascalParserService, AfterReleaseReferencesTheParserIsInertButAnswers) {
  Files["f.pas"] = UnitText("F", 1);
  Parser->AddFileToParse("f.pas");
  ASSERT_TRUE(PumpUntil([&] { return Parsed() == 1; }));
  Parser->ReleaseReferences();
  int FetchesBefore = Fetches;
  Parser->AddFileToParse("f.pas");
  Parser->AddFileToParse("g.pas");
  Clock.Advance(2000);
  PumpFor(50);
  EXPECT_EQ(Fetches, FetchesBefore);
  EXPECT_EQ(Parsed(), 1u);
  EXPECT_TRUE(Parser->GetLastParseResults("f.pas"));
}

TEST_F(PascalParserService, AListenerDroppingTheLastReferenceDoesNotDeadlock) {
  std::atomic<bool> Freed{false};
  auto Own = rtl::New<TRecordingListener>(&Freed);
  Parser->GetOnFileParsed()->Add(rtl::IPtr<IOvPascalParserFileParsedEvents>(Own.Get()));
  Own->OnParsed = [this] { Parser = nullptr; };
  Own = nullptr;
  Files["h.pas"] = UnitText("H", 1);
  Parser->AddFileToParse("h.pas");
  ASSERT_TRUE(PumpUntil([&] { return Freed.load(); }));
}

}  // namespace
}  // namespace penmark
