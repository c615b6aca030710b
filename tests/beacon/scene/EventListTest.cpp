/*
 * Checks how an event list behaves when its handlers change it while it is being walked. Probe
 * objects log each handler that runs and can then add or remove entries, emit again or throw, so
 * the log shows which slots a walk reached. The tests read the list's count, ids and mask bits
 * alongside the log to tell deferred changes from immediate ones. A change made during a call must
 * not shift the slots under the walk, and the cleanup happens once the outermost call ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "rtl/Object.h"

namespace wardling {
namespace {

constexpr TEventId X = 1, Y = 2, Z = 0, W = 3;
constexpr TEventMask MX = 0x100, MY = 0x200, MZ = 0x400, MW = 0x800;

// Handlers without arguments that log their name and may act on the list while they run.
class TProbe : public rtl::TObject {
public:
  // The log is held by reference and shared between probes, so it must outlive them, and its order
  // is the order of calls across all of them.
  TProbe(std::vector<std::string>& ALog, std::string AName) : FLog(ALog), FName(std::move(AName)) {}
  void A() { Run("a", OnA); }
  void B() { Run("b", OnB); }
  void C() { Run("c", OnC); }
  // Builds a new event value on each call. Removal still works because it matches by object and
  // method, not by the identity of the value that was added.
  TEventList::TEvent EvA() { return TEventList::ToEvent(rtl::MakeMethod(this, &TProbe::A)); }
  TEventList::TEvent EvB() { return TEventList::ToEvent(rtl::MakeMethod(this, &TProbe::B)); }
  TEventList::TEvent EvC() { return TEventList::ToEvent(rtl::MakeMethod(this, &TProbe::C)); }
  std::function<void()> OnA, OnB, OnC;

private:
  void Run(const char* Handler, std::function<void()>& Action) {
    // Logged before the action runs, so a handler that throws or removes itself still leaves its
    // entry.
    FLog.push_back(FName + Handler);
    // A copy, so an action may replace itself.
    if (std::function<void()> Act = Action) Act();
  }
  std::vector<std::string>& FLog;
  std::string FName;
};

void Emit(TEventList& L, TEventMask M, TEventId Id) { TEventCall0::Call(L, M, Id); }

// Each id's entries form one run.
bool RunsAreContiguous(const TEventList& L) {
  // A run is split when an id returns after a different neighbour. For ids 1, 2, 1 the pair I = 0,
  // J = 2 fails; for 1, 1, 2, 1 it is I = 1, J = 3. J starts at I + 2 because adjacent equals
  // cannot be split, which also keeps I + 1 in range.
  for (int32_t I = 0; I < L.EventCount; ++I)
    for (int32_t J = I + 2; J < L.EventCount; ++J)
      if (L.IdList[I] == L.IdList[J] && L.IdList[I + 1] != L.IdList[I]) return false;
  return true;
}

TEST(EventList, AddingDuringEmissionAppendsAndSortsAfterwards) {
  // The new handler of the id being called is appended; the same walk reaches it only when that
  // id's run was the last one.
  struct Case {
    const char* Name;
    bool XRunIsLast;
    std::vector<std::string> FirstEmission;
  };
  for (const Case& Cs : {Case{"run of X last", true, {"pa", "pc"}}, Case{"run of Y follows", false, {"pa"}}}) {
    SCOPED_TRACE(Cs.Name);
    std::vector<std::string> Log;
    TProbe P(Log, "p"), Q(Log, "q");
    TEventList L;
    // Adding Y first gives the slots Y, X, so an appended X directly extends the run being walked.
    // Otherwise the slots become X, Y, X and the walk stops at Y.
    if (Cs.XRunIsLast) L.AddEvent(MY, Y, Q.EvB());
    L.AddEvent(MX, X, P.EvA());
    if (!Cs.XRunIsLast) L.AddEvent(MY, Y, Q.EvB());
    P.OnA = [&] {
      L.AddEvent(MX, X, P.EvC());
      // Disarms the action so that the second emission does not add another entry.
      P.OnA = nullptr;
    };
    Emit(L, MX, X);
    EXPECT_EQ(Log, Cs.FirstEmission);
    EXPECT_EQ(L.EventCount, 3);
    EXPECT_TRUE(RunsAreContiguous(L));
    EXPECT_FALSE(L.IsEnabledMask(TEventList::ResortFlag | TEventList::CallingFlag));
    Log.clear();
    Emit(L, MX, X);
    EXPECT_EQ(Log, (std::vector<std::string>{"pa", "pc"}));
  }
}

TEST(EventList, RemovalDuringEmissionIsDeferredToTheEndOfTheCall) {
  std::vector<std::string> Log;
  TProbe P(Log, "p"), Q(Log, "q");
  TEventList L;
  L.AddEvent(MX, X, P.EvA());
  L.AddEvent(MX, X, Q.EvB());
  L.AddEvent(MX, X, P.EvC());
  int32_t CountInside = -1;
  P.OnA = [&] {
    // Both removals only clear their slots, so Q's handler is skipped although it had not yet run.
    L.RemoveEvent(MX, X, P.EvA());  // itself
    L.RemoveEvent(X, &Q);           // by object
    CountInside = L.EventCount;
  };
  Emit(L, MX, X);
  EXPECT_EQ(Log, (std::vector<std::string>{"pa", "pc"}));
  EXPECT_EQ(CountInside, 3);  // cleared slots keep the indexes of the walk valid
  ASSERT_EQ(L.EventCount, 1);
  // The surviving third entry has moved down to slot 0 after the call.
  EXPECT_TRUE(L.EventList[0] == P.EvC());
  EXPECT_FALSE(L.EventList[1]);  // freed slots are cleared
  Log.clear();
  Emit(L, MX, X);
  EXPECT_EQ(Log, (std::vector<std::string>{"pc"}));
}

TEST(EventList, KindBitLeftByDeferredRemovalIsDroppedByTheNextEmission) {
  std::vector<std::string> Log;
  TProbe P(Log, "p");
  TEventList L;
  L.AddEvent(MX, X, P.EvA());
  P.OnA = [&] { L.RemoveEvent(MX, X, P.EvA()); };
  Emit(L, MX, X);
  EXPECT_EQ(L.EventCount, 0);
  EXPECT_TRUE(L.IsEnabledMask(MX));  // not recomputed during the call
  // This emission finds no entry for the id, and so clears the stale bit without running a
  // handler.
  Emit(L, MX, X);
  EXPECT_EQ(Log.size(), 1u);
  EXPECT_FALSE(L.IsEnabledMask(MX));
}

TEST(EventList, ImmediateRemovalTakesTheFirstMatchAndClearsTheBitWithTheLastEntry) {
  std::vector<std::string> Log;
  TProbe P(Log, "p");
  TEventList L;
  L.AddEvent(MX, X, P.EvA());
  // The same event can be added twice and takes two slots, so it needs two removals.
  L.AddEvent(MX, X, P.EvA());
  L.AddEvent(MY, Y, P.EvB());
  L.RemoveEvent(MX, X, P.EvA());
  EXPECT_EQ(L.EventCount, 2);
  EXPECT_TRUE(L.IsEnabledMask(MX));
  L.RemoveEvent(MX, X, P.EvA());
  EXPECT_FALSE(L.IsEnabledMask(MX));
  EXPECT_TRUE(L.IsEnabledMask(MY));
  // Removal by object leaves the kind bits to the next emission.
  L.RemoveEvent(&P);
  EXPECT_EQ(L.EventCount, 0);
  EXPECT_TRUE(L.IsEnabledMask(MY));
}

TEST(EventList, RemovalByMethodOnlyTouchesTheNamedKind) {
  // One method connected to two kinds of the same signature.
  std::vector<std::string> Log;
  TProbe P(Log, "p");
  TEventList L;
  L.AddEvent(MX, X, P.EvA());
  L.AddEvent(MY, Y, P.EvA());
  L.RemoveEvent(MY, Y, P.EvA());
  EXPECT_FALSE(L.IsEnabledMask(MY));
  Emit(L, MX, X);
  Emit(L, MY, Y);
  EXPECT_EQ(Log, (std::vector<std::string>{"pa"}));
  ASSERT_EQ(L.EventCount, 1);
  EXPECT_EQ(L.IdList[0], X);
}

TEST(EventList, NestedEmissionDoesNotEndTheOuterCall) {
  {
    SCOPED_TRACE("removal of an earlier entry after a nested emission skips nothing");
    std::vector<std::string> Log;
    TProbe P(Log, "p");
    TEventList L;
    L.AddEvent(MX, X, P.EvA());
    L.AddEvent(MX, X, P.EvB());
    L.AddEvent(MX, X, P.EvC());
    TProbe Q(Log, "q");
    L.AddEvent(MY, Y, Q.EvA());
    P.OnB = [&] {
      Emit(L, MY, Y);
      // The walk stands at slot 1 here. Closing slot 0 at once would move the third handler from
      // slot 2 to slot 1, and the next step would miss it.
      L.RemoveEvent(MX, X, P.EvA());
      EXPECT_TRUE(L.IsCalling());
    };
    Emit(L, MX, X);
    EXPECT_EQ(Log, (std::vector<std::string>{"pa", "pb", "qa", "pc"}));
    EXPECT_EQ(L.EventCount, 3);
    EXPECT_FALSE(L.IsCalling());
  }
  {
    SCOPED_TRACE("insertion into an earlier run after a nested emission repeats nothing");
    std::vector<std::string> Log;
    TProbe P(Log, "p"), Q(Log, "q"), R(Log, "r");
    TEventList L;
    L.AddEvent(MZ, Z, R.EvA());
    L.AddEvent(MX, X, P.EvA());
    L.AddEvent(MX, X, P.EvB());
    L.AddEvent(MW, W, Q.EvA());
    P.OnA = [&] {
      P.OnA = nullptr;
      Emit(L, MW, W);
      // Inserting at once into the first run would push the running handler from slot 1 to slot 2,
      // where the next step would call it again.
      L.AddEvent(MZ, Z, R.EvB());
    };
    Emit(L, MX, X);
    EXPECT_EQ(Log, (std::vector<std::string>{"pa", "qa", "pb"}));
    EXPECT_TRUE(RunsAreContiguous(L));
    Log.clear();
    Emit(L, MZ, Z);
    EXPECT_EQ(Log, (std::vector<std::string>{"ra", "rb"}));
  }
}

TEST(EventList, HandlerThatRaisesEndsTheCall) {
  std::vector<std::string> Log;
  TProbe P(Log, "p"), Q(Log, "q");
  TEventList L;
  L.AddEvent(MX, X, P.EvA());
  L.AddEvent(MX, X, Q.EvB());
  P.OnA = [&] {
    P.OnA = nullptr;
    // Deferred because the call is still running, so it depends on the cleanup also happening when
    // the exception leaves the call.
    L.RemoveEvent(&Q);
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(Emit(L, MX, X), std::runtime_error);
  EXPECT_FALSE(L.IsCalling());
  EXPECT_EQ(L.EventCount, 1);  // the deferred removal took effect
  L.RemoveEvent(MX, X, P.EvA());
  EXPECT_EQ(L.EventCount, 0);  // and removals are immediate again
}

}  // namespace
}  // namespace wardling
