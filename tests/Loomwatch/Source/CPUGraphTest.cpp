#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <chrono>
#include <memory>
#include <thread>

#include "Loomwatch/Source/OvCPUGraph.h"
#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Threads.h"
#include "vcl/Forms.h"
#include "tests/Loomwatch/Source/support/SimulatedSystem.h"
#include "win/Threads.h"

namespace {

using namespace loomwatch;
using vcl::TColor;

constexpr TColor Back = static_cast<TColor>(0xFFFFFF);
constexpr TColor Red = static_cast<TColor>(0x0000FF), Green = static_cast<TColor>(0x008000);

TColor Half(TColor C) { return gr32::WinColor(gr32::CombineReg(gr32::Color32(C), gr32::Color32(Back), 128)); }

// A chart alone on a form, in its client area's top left corner.
struct TChartOnForm {
  explicit TChartOnForm(int W, int H) {
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, W + 40, H + 60);
    Chart = rtl::Create<TOvSeriesChart>(Form);
    Chart->SetParent(Form);
    Chart->SetBounds(0, 0, W, H);
    Chart->SetColor(Back);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  ~TChartOnForm() { Form->Free(); }
  // What the form shows now.
  std::unique_ptr<vcl::TBitmap> Shot() {
    vcl::Application->ProcessMessages();
    auto B = std::make_unique<vcl::TBitmap>(Form->GetClientWidth(), Form->GetClientHeight());
    Form->PaintTo(B->GetCanvas(), 0, 0);
    return B;
  }
  vcl::TForm* Form;
  TOvSeriesChart* Chart;
};

class CPUGraphTest : public ::testing::Test {
protected:
  void SetUp() override { host::StartHost(); }
  void TearDown() override { host::StopHost(); }
};

}  // namespace

// The sample arrays: N below 2 ignored, growing and shrinking keep the newest samples, Clear empties
// them, the sample rate going to 0 repeats the newest sample, a count of values other than the series
// count is refused.
TEST_F(CPUGraphTest, SamplesKeepTheNewestThroughResizesAndClearEmptiesThem) {
  auto* C = rtl::Create<TOvSeriesChart>(nullptr);
  EXPECT_EQ(C->GetNumSeries(), 2);
  EXPECT_EQ(C->GetDataPointsAcross(), 20);
  EXPECT_EQ(C->GetSeriesColor(0), vcl::clRed);
  EXPECT_EQ(C->GetSeriesColor(1), Green);
  C->SetDataPointsAcross(1);
  EXPECT_EQ(C->GetDataPointsAcross(), 20);
  for (int I = 1; I <= 20; ++I) C->Add({I / 100.0f, 0.5f});
  C->AddBreak();
  C->SetDataPointsAcross(30);
  ASSERT_EQ(C->Series(0).size(), 30u);
  EXPECT_EQ(C->Series(0)[9], 0.0f);
  EXPECT_FLOAT_EQ(C->Series(0)[10], 0.01f);
  EXPECT_FLOAT_EQ(C->Series(0)[29], 0.20f);
  EXPECT_TRUE(C->IsBreak(29));
  C->SetDataPointsAcross(5);
  EXPECT_FLOAT_EQ(C->Series(0)[0], 0.16f);
  EXPECT_TRUE(C->IsBreak(4));

  C->SetSampleRate(4);
  C->Add({0.3f, 0.2f});
  C->SetSampleRate(0);
  EXPECT_FLOAT_EQ(C->Series(0)[4], 0.3f);
  EXPECT_FLOAT_EQ(C->Series(0)[3], 0.3f) << "the curve ends flat";
  EXPECT_FLOAT_EQ(C->Series(1)[4], 0.2f);

  C->Clear();
  for (int R = 0; R < 2; ++R)
    for (float V : C->Series(R)) EXPECT_EQ(V, 0.0f);
  for (int I = 0; I < 5; ++I) EXPECT_FALSE(C->IsBreak(I));
  EXPECT_FALSE(C->HasSamples());
  EXPECT_EQ(C->GetDataPointsAcross(), 5);

  EXPECT_THROW(C->Add({0.1f}), rtl::EAssertionFailed);
  EXPECT_THROW(C->GetSeriesColor(2), rtl::EAssertionFailed);
  C->Free();
}

// The picture: background only before a sample, stacked areas (the lower series over the upper),
// a break's gap, and the overlay box.
TEST_F(CPUGraphTest, StackedAreasBreaksAndOverlayInPixels) {
  TChartOnForm F(160, 40);
  TOvSeriesChart* C = F.Chart;
  C->SetDataPointsAcross(5);  // step 40
  C->SetSmooth(false);
  EXPECT_EQ(F.Shot()->GetPixel(80, 20), Back) << "no sample yet";
  for (int I = 0; I < 5; ++I) C->Add({0.25f, 0.25f});
  auto S = F.Shot();
  // Series 0 fills the lower quarter, series 1 the quarter above, the rest is background.
  EXPECT_EQ(S->GetPixel(60, 36), Half(Red));
  EXPECT_EQ(S->GetPixel(60, 25), Half(Green));
  EXPECT_EQ(S->GetPixel(60, 8), Back);

  // A break after sample 1 leaves the column between samples 1 and 2 empty but for its two edge lines.
  C->Add({0.25f, 0.25f});
  for (int I = 0; I < 2; ++I) C->Add({0.25f, 0.25f});
  C->AddBreak();
  C->Add({0.25f, 0.25f});
  C->Add({0.25f, 0.25f});
  C->Add({0.25f, 0.25f});  // the break now follows sample 1
  ASSERT_TRUE(C->IsBreak(1));
  S = F.Shot();
  EXPECT_EQ(S->GetPixel(60, 36), Back);
  EXPECT_EQ(S->GetPixel(20, 36), Half(Red));
  EXPECT_EQ(S->GetPixel(100, 36), Half(Red));
  EXPECT_NE(S->GetPixel(40, 36), Back) << "the break's left line";

  // The overlay: a box in the face colour in the middle, text on it.
  C->SetOverlayText("Frozen");
  S = F.Shot();
  vcl::TBitmap Measure(1, 1);
  Measure.GetCanvas()->SetFont(vcl::Screen->GetMessageFont());
  const int TextW = Measure.GetCanvas()->TextWidth("Frozen");
  EXPECT_EQ(S->GetPixel(80 - TextW / 2 - 4, 20), vcl::ColorToRGB(vcl::clBtnFace)) << "the box left of the text";
  EXPECT_EQ(S->GetPixel(80 - TextW / 2 - 12, 8), Back) << "outside the box";
}

// Sliding on a manual clock: a quarter of a step per 62.5 ms at 4 samples a second, never more than one
// step (the spare one rendered), and a new sample puts the picture back at 0 - with the same pixels
// where the old newest sample stood.
TEST_F(CPUGraphTest, SlidesOneStepPerSampleIntervalAndStopsAtTheSpareStep) {
  rtl::TManualClockScope Clock(1000);
  TChartOnForm F(180, 40);
  TOvSeriesChart* C = F.Chart;
  C->SetSampleRate(4);
  EXPECT_DOUBLE_EQ(C->Step(), 10.0) << "N - 2 steps across the width";
  for (int I = 0; I < 20; ++I) C->Add({I % 2 ? 0.8f : 0.1f, 0.0f});
  EXPECT_EQ(C->RenderedBitmap().Width(), 190);
  struct TCase {
    uint32_t AfterMs;
    int Offset;
  };
  for (const TCase& K : {TCase{0, 0}, TCase{125, 5}, TCase{62, 7}, TCase{63, 10}, TCase{5000, 10}}) {
    Clock.Advance(K.AfterMs);
    EXPECT_EQ(C->SlideOffset(), K.Offset) << K.AfterMs;
  }
  // Standing at the clamp, every column shows rendered pixels: the rightmost one the bitmap's last.
  auto S = F.Shot();
  const gr32::TBitmap32& B = C->RenderedBitmap();
  for (int X : {0, 90, 179})
    for (int Y : {5, 20, 35})
      EXPECT_EQ(S->GetPixel(X, Y), gr32::WinColor(B.GetPixel(X + 10, Y))) << X << "," << Y;
  const TColor BeforeNext = S->GetPixel(170, 30);

  C->Add({0.1f, 0.0f});
  EXPECT_EQ(C->SlideOffset(), 0);
  EXPECT_EQ(F.Shot()->GetPixel(170, 30), BeforeNext) << "no jump when the next sample arrives";

  // N = 2 has no step to spare: it stands still and renders without dividing by zero.
  C->SetDataPointsAcross(2);
  Clock.Advance(100);
  EXPECT_EQ(C->SlideOffset(), 0);
  EXPECT_DOUBLE_EQ(C->Step(), 180.0);
  EXPECT_EQ(C->RenderedBitmap().Width(), 180);
}

namespace {

// The simulated debuggee: Busy uses 40 % of one processor of 4 in user time, 10 % in kernel time.
const char* const Busy1 = "program One\nroutine Main.Run /src/Main.pas loop\n  10\n  11\n"
                          "thread - Main.Run cpu 5\nthread Busy Main.Run cpu 40 10\n";
const char* const Busy2 = "program Two\nroutine Main.Run /src/Main.pas loop\n  10\n  11\n"
                          "thread - Main.Run cpu 5\nthread Busy Main.Run cpu 20 0\n";

class CPUChartTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &host::StartHost();
    CreateProcessList();
    ResetThreadColors();
    support::StartSimulatedSystem(Clock);
    M = CreateCPUMeasure();
    // Passes only when the test makes them (and the one of the attach): the sampling thread waits an
    // hour, after the wake this gives it.
    M->SetIntervalMs(3600 * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void TearDown() override {
    FreeCPUMeasure();
    FreeProcessList();
    win::SetActiveProcessorCountForTesting(0);
    host::StopHost();
  }
  // Launches the program and lets the measurer attach; answers the Busy thread.
  rtl::IPtr<IOvThread> Launch(const char* Text) {
    Current = Host->GetDebugger()->Launch(
        host::TDebuggeeProgram::Parse(Text, "/src", "busy.prog"),
        rtl::New<host::THostProject>("/src/Busy.dproj", host::PascalPersonality).Get());
    Clock.Advance(100);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csOk);
    rtl::IPtr<IOvThread> Busy = ProcessList()->GetCurrentProcess()->GetThreadByName("Busy");
    // The attach's own pass, on the sampling thread.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CountOf(Busy) == 0 && std::chrono::steady_clock::now() < Deadline) rtl::CheckSynchronize(10);
    EXPECT_EQ(CountOf(Busy), 1u);
    return Busy;
  }
  uint64_t CountOf(const rtl::IPtr<IOvThread>& T) {
    TProcessCPUMeasurementArray R;
    return M->GetMeasurements(reinterpret_cast<uintptr_t>(T->GetHandle()), 0, R);
  }
  void Pass() {
    Clock.Advance(250);
    vcl::Application->ProcessMessages();
    M->MeasureAll();
    vcl::Application->ProcessMessages();
  }
  rtl::TManualClockScope Clock{1000};
  host::THost* Host = nullptr;
  TOvCPUMeasure* M = nullptr;
  host::THostProcess* Current = nullptr;
};

uintptr_t Key(win::HANDLE H) { return reinterpret_cast<uintptr_t>(H); }

}  // namespace

// One chart follows a thread of a first process, then a thread of a second: the second's samples
// arrive from its first one on, none of the first process's remain, and none are skipped.
TEST_F(CPUChartTest, AChartReusedForASecondProcessTakesItsSamplesFromTheFirst) {
  auto* Chart = rtl::Create<TOvCPUUsageChart>(nullptr);
  rtl::IPtr<IOvThread> T1 = Launch(Busy1);
  Chart->ListenTo(Key(T1->GetHandle()));
  for (int I = 0; I < 6; ++I) Pass();
  EXPECT_EQ(Chart->GetDataPointsSeen(), 7u) << "the attach's pass and six more";
  EXPECT_NEAR(Chart->Series(1).back(), 0.10f, 1e-5);
  EXPECT_NEAR(Chart->Series(0).back(), 0.025f, 1e-5);
  Chart->UnListenTo(Key(T1->GetHandle()));
  Current->Terminate();
  vcl::Application->ProcessMessages();

  rtl::IPtr<IOvThread> T2 = Launch(Busy2);
  Chart->ListenTo(Key(T2->GetHandle()));
  EXPECT_EQ(Chart->GetDataPointsSeen(), 0u);
  for (float V : Chart->Series(1)) EXPECT_EQ(V, 0.0f) << "nothing of the first process";
  Pass();
  Pass();
  EXPECT_EQ(Chart->GetDataPointsSeen(), 3u);
  const auto& User = Chart->Series(1);
  EXPECT_NEAR(User[19], 0.05f, 1e-5);
  EXPECT_NEAR(User[18], 0.05f, 1e-5);
  EXPECT_EQ(Chart->Series(0)[19], 0.0f);
  EXPECT_EQ(User[16], 0.0f);

  // Measuring stops (the process pauses): a break and a repeated sample, and the chart stands. (The
  // hour-long interval here gives a rate of 0; the chart slides at 4 a second as with the default.)
  Chart->SetSampleRate(4);
  Chart->MeasuringChanged(false);
  EXPECT_TRUE(Chart->IsBreak(18));
  EXPECT_NEAR(User[19], 0.05f, 1e-5);
  EXPECT_EQ(Chart->GetSampleRate(), 0u);
  Chart->UnListenTo(Key(T2->GetHandle()));
  Current->Terminate();
  Chart->Free();
}

// A chart freed while its notifications are still queued: they reach nothing, and the other queued
// main-thread calls wait for the main loop instead of running inside the destructor. A chart freed
// after the measurer does not fail.
TEST_F(CPUChartTest, FreeingAChartDropsOnlyItsOwnQueuedNotifications) {
  rtl::IPtr<IOvThread> T = Launch(Busy1);
  auto* Chart = rtl::Create<TOvCPUUsageChart>(nullptr);
  Chart->ListenTo(Key(T->GetHandle()));
  Clock.Advance(250);
  vcl::Application->ProcessMessages();
  M->MeasureAll();  // queues the chart's notification
  bool OtherRan = false;
  rtl::TThread::ForceQueue(nullptr, [&OtherRan] { OtherRan = true; });
  Chart->Free();
  EXPECT_FALSE(OtherRan);
  vcl::Application->ProcessMessages();  // the chart's notification runs against the detached listener
  EXPECT_TRUE(OtherRan);

  // A chart that outlives the measurer goes quietly.
  auto* Late = rtl::Create<TOvCPUUsageChart>(nullptr);
  Late->ListenTo(Key(T->GetHandle()));
  Current->Terminate();
  FreeCPUMeasure();
  Late->Free();
}
