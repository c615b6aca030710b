// Readers of outside input that looked names up by scanning what they had read: the desktop ini
// (keys of one section), the simulated debuggee's program (routines), the radio world's file
// (beacons) and form files (components of one root), each at three sizes. The baseline of each size
// is splitting the same text into lines of words, which every one of these readers does first: a
// reader in proportion keeps the same ratio to it at every size. Form files still grow faster: every
// component inserted into the root is announced to each one it owns already (the insert notification
// of the component model), which this leaves as it is; the name lookups no longer add to it.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bluetooth/RadioWorld.h"
#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "fmx/Menus.h"
#include "host/Debuggee.h"
#include "hostapi/HostPanels.h"

namespace {

enum class TInput { DesktopIni, DebuggeeProgram, RadioWorld, FormFile };

std::string TextOf(TInput Input, int64_t Count) {
  std::string Text;
  switch (Input) {
    case TInput::DesktopIni:
      Text = "[Main Window]\n";
      for (int64_t I = 0; I < Count; ++I) Text += "Key" + std::to_string(I) + "=" + std::to_string(I * 7) + "\n";
      break;
    case TInput::DebuggeeProgram:
      // Each routine calls the one before it; the main thread runs the last.
      Text = "program Bench\n";
      for (int64_t I = 0; I < Count; ++I) {
        Text += "routine R" + std::to_string(I) + "\n";
        Text += I == 0 ? "-\n" : "- call R" + std::to_string(I - 1) + "\n";
      }
      Text += "thread Main R" + std::to_string(Count - 1) + "\n";
      break;
    case TInput::RadioWorld:
      Text = "seed 7\n";
      for (int64_t I = 0; I < Count; ++I)
        Text += "beacon B" + std::to_string(I) + " " + std::to_string(I % 1000) + " " + std::to_string(I / 1000) +
                " kind=iBeacon major=1 minor=" + std::to_string(I % 65536) + "\n";
      break;
    case TInput::FormFile:
      Text = "object Form1: TForm\n";
      for (int64_t I = 0; I < Count; ++I) Text += "  object Menu" + std::to_string(I) + ": TPopupMenu\n  end\n";
      Text += "end\n";
      break;
  }
  return Text;
}

void Read(benchmark::State& State, TInput Input, const std::string& Text) {
  switch (Input) {
    case TInput::DesktopIni: {
      hostapi::TIDEIniFile Ini("");
      Ini.SetText(Text);
      benchmark::DoNotOptimize(Ini.ReadString("Main Window", "Key0", ""));
      break;
    }
    case TInput::DebuggeeProgram:
      benchmark::DoNotOptimize(host::TDebuggeeProgram::Parse(Text, "/src", "bench.prog").Routines.size());
      break;
    case TInput::RadioWorld:
      benchmark::DoNotOptimize(bluetooth::ParseRadioWorld(Text).Beacons.size());
      break;
    case TInput::FormFile: {
      rtl::TComponent* Root = fmx::TextToComponent(Text);
      benchmark::DoNotOptimize(Root->ComponentCount());
      State.PauseTiming();  // reading is measured, not freeing
      Root->Free();
      State.ResumeTiming();
      break;
    }
  }
}

// The baseline: the text split into lines of words.
void SplitIntoWords(const std::string& Text) {
  std::istringstream In(Text);
  std::string Line;
  size_t Words = 0;
  while (std::getline(In, Line)) {
    std::istringstream W(Line);
    for (std::string Word; W >> Word;) ++Words;
  }
  benchmark::DoNotOptimize(Words);
}

void BM_Reader(benchmark::State& State, TInput Input) {
  static const bool Registered = [] {
    rtl::RegisterClass(fmx::TForm::StaticClass());
    rtl::RegisterClass(fmx::TPopupMenu::StaticClass());
    return true;
  }();
  (void)Registered;
  const std::string Text = TextOf(Input, State.range(0));
  for (auto _ : State) Read(State, Input, Text);
  State.SetComplexityN(State.range(0));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SplitIntoWords(benchmark::State& State, TInput Input) {
  const std::string Text = TextOf(Input, State.range(0));
  for (auto _ : State) SplitIntoWords(Text);
  State.SetComplexityN(State.range(0));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

#define OV_READER_BENCH(Input, Small)                                                                         \
  BENCHMARK_CAPTURE(BM_Reader, Input, TInput::Input)->Arg(Small)->Arg(Small * 4)->Arg(Small * 16)->Complexity(); \
  BENCHMARK_CAPTURE(BM_SplitIntoWords, Input, TInput::Input)->Arg(Small)->Arg(Small * 4)->Arg(Small * 16)->Complexity()

OV_READER_BENCH(DesktopIni, 2500);
OV_READER_BENCH(DebuggeeProgram, 2500);
OV_READER_BENCH(RadioWorld, 6250);
OV_READER_BENCH(FormFile, 1250);

}  // namespace
