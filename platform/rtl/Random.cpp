#include "rtl/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace rtl {
namespace {

// A plain struct of trivially destructible members: no non-trivial static object. The generator is
// made on first use inside the lock.
struct TRandomState {
  std::mutex Lock;
  std::mt19937_64* Engine = nullptr;
  uint64_t Sequence = 0;
  int FixedDepth = 0;
};

TRandomState& State() {
  static TRandomState S;  // constant-initialised mutex; lives to process end
  return S;
}

// Mixes the bits so that neighbouring inputs (consecutive ticks, consecutive sequence numbers) give
// unrelated seeds.
uint64_t Mix(uint64_t X) {
  X += 0x9E3779B97F4A7C15ull;
  X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
  X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
  return X ^ (X >> 31);
}

std::mt19937_64& EngineLocked(TRandomState& S) {
  if (!S.Engine) S.Engine = new std::mt19937_64(0);  // the platform starts from seed 0 as well
  return *S.Engine;
}

void SeedLocked(TRandomState& S, uint64_t ASeed) { EngineLocked(S).seed(ASeed); }

void RandomizeLocked(TRandomState& S) {
  const auto Now = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  SeedLocked(S, Mix(Now ^ Mix(++S.Sequence)));
}

}  // namespace

double Random() {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  // 53 random bits scaled into [0, 1): never 1.0.
  return static_cast<double>(EngineLocked(S)() >> 11) * (1.0 / 9007199254740992.0);
}

int32_t Random(int32_t ARange) {
  if (ARange <= 0) return 0;
  return static_cast<int32_t>(Random() * ARange);
}

void Randomize() {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  if (S.FixedDepth == 0) RandomizeLocked(S);
}

void SetRandSeed(uint64_t ASeed) {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  SeedLocked(S, ASeed);
}

bool IsRandSeedFixed() {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  return S.FixedDepth > 0;
}

TRandomSeedScope::TRandomSeedScope(uint64_t ASeed) {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  ++S.FixedDepth;
  SeedLocked(S, ASeed);
}

TRandomSeedScope::~TRandomSeedScope() {
  auto& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  if (--S.FixedDepth == 0) RandomizeLocked(S);
}

}  // namespace rtl
