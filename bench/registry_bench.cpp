// The registry file store: the cost of a value write (a journal line under the file lock, with the
// journal folded into the file now and then) for 1,000 and 10,000 writes into a new file, and per write
// by the size of the store (Time is one write), next to the baseline of one full rewrite of the same store (temporary
// file, flush, rename), which is what every write cost before the journal.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "win/Registry.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder with a registry file in use, removed at the end.
class TScratchRegistry {
public:
  TScratchRegistry() {
    std::string Templ = (fs::temp_directory_path() / "ov-registry-bench-XXXXXX").string();
    if (!mkdtemp(Templ.data())) throw std::runtime_error("no scratch folder");
    FDir = Templ;
    win::UseFileRegistry((FDir / "registry.txt").string());
  }
  ~TScratchRegistry() {
    win::UseMemoryRegistry();
    std::error_code Ec;
    fs::remove_all(FDir, Ec);
  }

private:
  fs::path FDir;
};

// A store of Count values, 100 to a key as settings come, folded into the file; Reg is left on a key
// of its own.
void Fill(win::TRegistry& Reg, int64_t Count) {
  for (int64_t I = 0; I < Count; ++I) {
    if (I % 100 == 0) Reg.OpenKey("\\Software\\Bench\\Key" + std::to_string(I / 100), true);
    Reg.WriteString("Value" + std::to_string(I), "some text of a setting");
  }
  win::RegFlushKey(win::HKEY_CURRENT_USER);
  Reg.OpenKey("\\Software\\Bench\\Written", true);
}

void BM_WritesIntoANewFile(benchmark::State& State) {
  const int64_t Count = State.range(0);
  for (auto _ : State) {
    State.PauseTiming();
    {
      TScratchRegistry Scratch;
      win::TRegistry Reg;
      Reg.OpenKey("Software\\Bench", true);
      State.ResumeTiming();
      for (int64_t I = 0; I < Count; ++I) Reg.WriteInteger("N" + std::to_string(I), static_cast<int32_t>(I));
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Count);  // writes per second
}
BENCHMARK(BM_WritesIntoANewFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One value write into a store of Count values.
void BM_WriteInStoreOf(benchmark::State& State) {
  TScratchRegistry Scratch;
  win::TRegistry Reg;
  Fill(Reg, State.range(0));
  int32_t N = 0;
  for (auto _ : State) Reg.WriteInteger("Counter", ++N);
}
BENCHMARK(BM_WriteInStoreOf)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: one full rewrite of the same store.
void BM_FullRewriteOfStoreOf(benchmark::State& State) {
  TScratchRegistry Scratch;
  win::TRegistry Reg;
  Fill(Reg, State.range(0));
  for (auto _ : State) win::RegFlushKey(win::HKEY_CURRENT_USER);
}
BENCHMARK(BM_FullRewriteOfStoreOf)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
