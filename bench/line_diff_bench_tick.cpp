// The line-change tracker's timer tick on a 100,000-line unit after a one-line edit, and its parts,
// against the host doubles of the tracker's tests. Baseline: the tick as the tracker first did it,
// with its snapshots as string lists (the buffer split into a list of strings, the texts joined three
// times, the lists compared), on the same text in the same run.
//
//   tick/100000                    ProcessPendingChanges: read the view, compare, report, keep the new text
//   tick_read_snapshot/100000      the view's text read and made a snapshot (text and line views)
//   tick_compare/100000            CompareCoalesce of the old and the new snapshot's lines
//   baseline_string_list_tick/100000
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/StringList.h"
#include "tests/Penmark/LineChangeTrackingFakes.h"

namespace {

using namespace penmark;
using namespace penmark::trackingfakes;

constexpr int Lines = 100000;
constexpr char UnitName[] = "/src/Unit.pas";
constexpr TStringEqualitySet TrackerEquality{TStringEquality::seIgnoreCase, TStringEquality::seIgnoreWhitespace};

// Source-like lines as in line_diff_bench; the edited text has line 50,000 changed.
std::string UnitText(bool Edited) {
  std::string Text;
  for (int K = 0; K < Lines; ++K) {
    if (Edited && K == Lines / 2)
      Text += "    FOther" + std::to_string(K) + " := Recompute(" + std::to_string(K) + ");";
    else if (K % 13 == 4)
      ;
    else if (K % 13 == 9)
      Text += "  end;";
    else
      Text += "    FValue" + std::to_string(K) + " := Compute(" + std::to_string(K * 7919 % 100003) + ", Self);";
    Text += '\n';
  }
  return Text;
}

// A host with the unit open in one view the hub knows, and the tracker registered with it.
struct THost {
  rtl::IPtr<rtl::IInterface> Previous = rtl::IPtr<rtl::IInterface>(VantrellIDEServices());
  rtl::IPtr<TFakeServices> Services = rtl::New<TFakeServices>();
  rtl::IPtr<TFakeHub> Hub = rtl::New<TFakeHub>();
  rtl::IPtr<TEditorLinesChangedNotifier> Tracker;
  TFakeView* View;
  std::string Other = UnitText(true);  // the text the next edit puts into the buffer

  THost() {
    SetVantrellIDEServices(static_cast<IHSAEditorServices*>(Services.Get()));
    View = Services->Open(UnitName, UnitText(false));
    Hub->Known[UnitName] = View;
    Hub->KeepContents = false;
    Tracker = rtl::New<TEditorLinesChangedNotifier>(Hub.Get(), Hub.Get(), Hub.Get());
    Tracker->RegisterWithIDE();
  }
  ~THost() {
    Tracker->ReleaseReferences();
    Tracker->UnregisterWithIDE();
    SetVantrellIDEServices(Previous.Get());
  }
  // The user's edit: the buffer swaps between the two texts and the host tells the tracker.
  void Edit() {
    View->Buffer->Text.swap(Other);
    Tracker->EditorViewModified(nullptr, View);
  }
};

void Tick(benchmark::State& State) {
  THost Host;
  for (auto _ : State) {
    State.PauseTiming();
    Host.Edit();
    Host.Hub->Log.clear();
    State.ResumeTiming();
    Host.Tracker->ProcessPendingChanges();
  }
  // One changed line, reported between begin and end, then the contents.
  if (Host.Hub->Log != TLog{"begin Unit.pas", "changed 50000", "end", "contents Unit.pas"})
    State.SkipWithError("the tick did not report the one changed line");
}

void TickReadSnapshot(benchmark::State& State) {
  THost Host;
  for (auto _ : State) benchmark::DoNotOptimize(TTextSnapshot::FromText(ReadEditViewText(Host.View)));
}

void TickCompare(benchmark::State& State) {
  const auto Old = TTextSnapshot::FromText(UnitText(false)), New = TTextSnapshot::FromText(UnitText(true));
  std::vector<TLineDifference> Differences;
  for (auto _ : State) {
    Differences.clear();
    TStringListComparer::CompareCoalesce(Old->Lines, New->Lines, TrackerEquality, Differences);
  }
  if (Differences.size() != 5) State.SkipWithError("unexpected differences");
}

// The tick with string-list snapshots: the old text joined, the view's text split into a new list and
// joined to see whether it is empty, the lists compared, the new text joined for the contents callback.
void BaselineStringListTick(benchmark::State& State) {
  THost Host;
  TOwnedStringList Snapshot(rtl::Create<rtl::TStringList>());
  GetEditViewLines(Host.View, Snapshot.get());
  for (auto _ : State) {
    State.PauseTiming();
    Host.Edit();
    State.ResumeTiming();
    const std::string OldText = Snapshot->GetText();
    TOwnedStringList NewText(rtl::Create<rtl::TStringList>());
    GetEditViewLines(Host.View, NewText.get());
    std::vector<TLineDifference> Differences;
    TStringListComparer::CompareCoalesce(*Snapshot, *NewText, TrackerEquality, Differences);
    benchmark::DoNotOptimize(Differences.data());
    Snapshot = std::move(NewText);
    const std::string NewContents = Snapshot->GetText();
    benchmark::DoNotOptimize(OldText.data());
    benchmark::DoNotOptimize(NewContents.data());
  }
}

BENCHMARK(Tick)->Name("tick/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(TickReadSnapshot)->Name("tick_read_snapshot/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(TickCompare)->Name("tick_compare/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineStringListTick)->Name("baseline_string_list_tick/100000")->Unit(benchmark::kMillisecond);

}  // namespace
