// A repaint of the host's code editor showing 200 rows, with the host painting every row itself and the
// editor library's paint notifier reporting each one to the painter's listeners:
//
//   baseline_no_listener        the repaint with no paint listener
//   shared_state_20_listeners   20 listeners, each asking for its line's state (GetLineState), the
//                               contexts of one pass sharing one editor state
//   state_per_context_20_listeners
//                               the same 20 listeners, each context building an editor state of its
//                               own (a new TEditorState for the editor and view, then its line), which
//                               is what a context did before they shared one per pass
//
// Counters: "rows" painted per repaint, "listener_calls" per repaint.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorNotifierEditorState.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDENotifiers.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace {

using namespace penmark;

constexpr int32_t Rows = 200;
constexpr int Listeners = 20;

// Asks the context for its line's geometry, as a plug-in placing a tag does.
class TLineAsker : public rtl::TInterfacedObject, public IOvEditorPaintEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPaintEvents)
public:
  explicit TLineAsker(bool AOwnState) : OwnState(AOwnState) {}
  void BeforePaintLine(IOvEditPaintContext*) override {}
  void AfterPaintLine(IOvEditPaintContext* Context) override {
    ++Calls;
    rtl::IPtr<IOvEditorLine> Line;
    if (OwnState) {
      rtl::IPtr<IOvEditorState> State = rtl::NewAs<IOvEditorState, TEditorState>(Context->GetEditControl(), Context->GetEditView().Get());
      Line = State->GetLogicalLineState(Context->GetLogicalLineNum());
    } else {
      Line = Context->GetLineState();
    }
    Sum += Line->GetWholeRect().Top;
  }
  bool OwnState;
  int64_t Calls = 0;
  int64_t Sum = 0;
};

class EditorRepaint : public benchmark::Fixture {
public:
  void SetUp(benchmark::State&) override {
    win::UseMemoryRegistry();
    Host = &host::StartHost();
    Host->InstallEditorSettings();
    InitializeOvIDENotifiers();
    InitializeOvEditorPainterPaintContext();
    EditorNotifier();
    vcl::TCustomForm* Window = Host->GetEditWindowForm();
    Window->SetBounds(0, 120, host::EditorGutterWidth + 120 * host::EditorCellWidth, Rows * host::EditorCellHeight);
    std::string Text;
    for (int K = 1; K <= 2 * Rows; ++K) Text += "    Result := Compute(" + std::to_string(K) + ", Items[K]);\n";
    Host->NewModule("/tmp/ov-bench/Repaint.pas", Text);
    Host->GetTopView()->SetVisibleSize(Rows, 120);
    vcl::Application->ProcessMessages();
  }
  void TearDown(benchmark::State&) override {
    FinalizeOvEditorPainter();
    FinalizeOvEditorNotifier();
    FinalizeOvIDEMethodHooks();
    FinalizeOvIDENotifiers();
    FinalizeOvEditorPainterPaintContext();
    FinalizeOvIDEThemesWrapper();
    host::StopHost();
  }

  void RunRepaint(benchmark::State& State, int Count, bool OwnState) {
    std::vector<rtl::IPtr<TLineAsker>> Askers;
    for (int K = 0; K < Count; ++K) {
      Askers.push_back(rtl::New<TLineAsker>(OwnState));
      EditorPainter()->GetOnPaintLine()->Add(rtl::IPtr<IOvEditorPaintEvents>(Askers.back().Get()));
    }
    host::TEditControl* Editor = Host->GetEditWindowForm()->GetEditControl();
    for (auto _ : State) {
      Editor->Invalidate();
      vcl::Application->ProcessMessages();
    }
    int64_t Calls = 0;
    for (const auto& A : Askers) Calls += A->Calls;
    State.counters["rows"] = Rows;
    State.counters["listener_calls"] = benchmark::Counter(static_cast<double>(Calls) / static_cast<double>(State.iterations()));
    for (const auto& A : Askers) EditorPainter()->GetOnPaintLine()->Remove(rtl::IPtr<IOvEditorPaintEvents>(A.Get()));
  }

  host::THost* Host = nullptr;
};

BENCHMARK_DEFINE_F(EditorRepaint, baseline_no_listener)(benchmark::State& State) { RunRepaint(State, 0, false); }
BENCHMARK_DEFINE_F(EditorRepaint, shared_state_20_listeners)(benchmark::State& State) { RunRepaint(State, Listeners, false); }
BENCHMARK_DEFINE_F(EditorRepaint, state_per_context_20_listeners)(benchmark::State& State) { RunRepaint(State, Listeners, true); }

BENCHMARK_REGISTER_F(EditorRepaint, baseline_no_listener)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditorRepaint, shared_state_20_listeners)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditorRepaint, state_per_context_20_listeners)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
