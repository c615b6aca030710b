// Building the editor state (the geometry of the 40 rows a code editor shows) of a 1,000- and a
// 100,000-line file, in the middle of the file:
//
//   build_without_folds/N      no fold on screen
//   build_with_fold/N          a fold of 20 lines on screen; the elided-line loop is bounded by the
//                              buffer's line count, asked for once
//   baseline_read_and_split/N  reading the view's whole text and splitting it into lines, which is
//                              what bounding the loop cost before (on top of the build)
//
// Counter: "rows" per state.
#include <benchmark/benchmark.h>

#include <string>

#include "Penmark/OvEditorNotifierEditorState.h"
#include "Shared/OvHSAPIUtils.h"
#include "editor_bench_support.h"
#include "rtl/StringList.h"

namespace {

using namespace penmark;

constexpr int32_t Rows = 40;

class EditorStateBuild : public editorbench::EditorHost {
public:
  void SetUp(benchmark::State& State) override {
    const auto Lines = static_cast<int32_t>(State.range(0));
    View = Start(editorbench::StatementLines(Lines), Rows);
    View->SetTopRow(Lines / 2);
  }

  void Build(benchmark::State& State) {
    int64_t Sum = 0;
    for (auto _ : State) {
      rtl::IPtr<TEditorState> S = rtl::New<TEditorState>(Editor(), View);
      Sum += S->GetLineState(View->GetBottomRow())->GetLogicalLineNum();
    }
    benchmark::DoNotOptimize(Sum);
    State.counters["rows"] = Rows;
  }

  host::TEditView* View = nullptr;
};

BENCHMARK_DEFINE_F(EditorStateBuild, build_without_folds)(benchmark::State& State) { Build(State); }

BENCHMARK_DEFINE_F(EditorStateBuild, build_with_fold)(benchmark::State& State) {
  const int32_t Top = View->GetTopRow();
  if (!View->Fold(Top + 5, Top + 24)) State.SkipWithError("no fold");
  Build(State);
}

BENCHMARK_DEFINE_F(EditorStateBuild, baseline_read_and_split)(benchmark::State& State) {
  int64_t Sum = 0;
  for (auto _ : State) {
    rtl::TStringList Lines;
    GetEditViewLines(View, &Lines);
    Sum += Lines.Count();
  }
  benchmark::DoNotOptimize(Sum);
  State.counters["rows"] = Rows;
}

BENCHMARK_REGISTER_F(EditorStateBuild, build_without_folds)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(EditorStateBuild, build_with_fold)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(EditorStateBuild, baseline_read_and_split)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
