/*
 * Checks the process-wide random generator: fixed seeds repeat their sequence, Randomize gives
 * differing ones, and threads share a single sequence. A seed scope fixes the sequence while it
 * lives, and Randomize has no effect on it during that time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "rtl/Random.h"

namespace {

std::vector<double> Draw(int N) {
  std::vector<double> R(N);
  for (auto& V : R) V = rtl::Random();
  return R;
}

TEST(Random, SeedScopeRepeatsTheSequenceAndNeutralisesRandomize) {
  std::vector<double> First;
  {
    rtl::TRandomSeedScope Seed(1234);
    EXPECT_TRUE(rtl::IsRandSeedFixed());
    First = Draw(50);
  }
  EXPECT_FALSE(rtl::IsRandSeedFixed());
  rtl::TRandomSeedScope Seed(1234);
  const auto A = Draw(25);
  rtl::Randomize();  // must not disturb the fixed sequence
  const auto B = Draw(25);
  std::vector<double> Again(A);
  Again.insert(Again.end(), B.begin(), B.end());
  // The 25 draws before Randomize and the 25 after it join up to the same 50 values as the first
  // scope gave.
  EXPECT_EQ(First, Again);
  for (double V : First) {
    EXPECT_GE(V, 0.0);
    EXPECT_LT(V, 1.0);
  }
  for (int I = 0; I < 1000; ++I) {
    const int32_t V = rtl::Random(7);
    EXPECT_GE(V, 0);
    EXPECT_LT(V, 7);
  }
  EXPECT_EQ(rtl::Random(0), 0);
}

TEST(Random, RandomizeTwiceInOneTickNeverReusesASeed) {
  // Back to back the clock has not moved on; the sequences must still differ.
  std::vector<std::vector<double>> Runs;
  for (int I = 0; I < 20; ++I) {
    rtl::Randomize();
    Runs.push_back(Draw(4));
  }
  std::sort(Runs.begin(), Runs.end());
  // Sorting puts equal runs side by side, so finding no equal neighbours proves that all 20
  // differ.
  EXPECT_EQ(std::adjacent_find(Runs.begin(), Runs.end()), Runs.end());
}

TEST(Random, ConcurrentDrawsShareOneUntornSequence) {
  constexpr int Threads = 4, PerThread = 20000;
  std::vector<double> Expected;
  {
    rtl::TRandomSeedScope Seed(99);
    Expected = Draw(Threads * PerThread);
  }
  rtl::TRandomSeedScope Seed(99);
  std::vector<std::vector<double>> Got(Threads);
  std::vector<std::thread> Pool;
  for (int T = 0; T < Threads; ++T)
    Pool.emplace_back([&Got, T] {
      // Each thread fills its own element of a vector that is already full size, so Got needs no
      // lock.
      Got[T] = Draw(PerThread);
      rtl::Randomize();  // neutralised: may not break the shared sequence either
    });
  for (auto& T : Pool) T.join();
  std::vector<double> All;
  for (auto& G : Got) All.insert(All.end(), G.begin(), G.end());
  // How the threads interleave is unpredictable; sorting both sides leaves only the values to
  // compare.
  std::sort(All.begin(), All.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(All, Expected);  // every value of the sequence drawn exactly once
}

}  // namespace
