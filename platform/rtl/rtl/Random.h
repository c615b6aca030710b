#pragma once
// The run-time library's global random generator: Random and Randomize, shared by every thread of the
// process and guarded by one lock, so concurrent draws never tear its state.
//
// Tests make it deterministic with TRandomSeedScope: while a fixed seed is in force, Randomize does
// nothing, so code that reseeds itself (from the clock, as the platform's Randomize does) still draws
// the same sequence on every run.
#include <cstdint>

namespace rtl {

// Uniform in [0, 1).
double Random();
// Uniform integer in [0, ARange); 0 when ARange <= 0.
int32_t Random(int32_t ARange);

// Reseeds the generator from the time and a per-process sequence number, so two calls never pick the
// same seed, even within one clock tick. Does nothing while a fixed seed is in force.
void Randomize();

// Sets the seed (the generator restarts its sequence). Works whether or not a fixed seed is in force.
void SetRandSeed(uint64_t ASeed);

// Test hook: seeds the generator with ASeed and neutralises Randomize for the scope's lifetime; the
// destructor lifts the fixed seed again (scopes nest, the outermost one ends it) and reseeds from time.
class TRandomSeedScope {
public:
  explicit TRandomSeedScope(uint64_t ASeed);
  ~TRandomSeedScope();
  TRandomSeedScope(const TRandomSeedScope&) = delete;
  TRandomSeedScope& operator=(const TRandomSeedScope&) = delete;
};

// True while a TRandomSeedScope is alive.
bool IsRandSeedFixed();

}  // namespace rtl
