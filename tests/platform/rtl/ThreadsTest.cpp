/*
 * Exercises worker threads, their hand-over of calls to the main thread, and the events, locks and
 * monitor beneath them. Worker bodies are lambdas that write into locals of the test, so a test
 * has to join the thread, or see its end through a flag, before those locals go out of scope.
 * Calls posted by a worker run on the main thread when it enters CheckSynchronize or waits for the
 * thread. Where timing matters, an event fixes the order of the two sides, and timeouts turn a
 * hang into a failed expectation.
 */
#include "rtl/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Clock.h"
#include "rtl/Monitor.h"
#include "rtl/SyncObjs.h"

namespace {

using namespace rtl;

// Leaves the process-wide main-thread queue and wake handler empty between tests, so a call left
// over from one test can't run in the next.
class ThreadsTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The handler goes first because a test's handler captures its locals by reference, and these
    // are gone by the time TearDown runs.
    SetWakeMainThread(nullptr);
    // One pass may run calls that post further ones, so draining goes on until a pass reports
    // nothing to run.
    while (CheckSynchronize()) {
    }
  }
};

// Serves the main-thread queue until Pred holds or two seconds have passed.
template <class P>
bool ServeUntil(P Pred) {
  // The predicate is tested before the clock and before serving, so a condition that already holds
  // succeeds at once. Has to be called on the main thread, since CheckSynchronize raises EThread
  // elsewhere.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Pred()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    // The wait is cut into slices of 10 ms so that a predicate changed without a posted call, such
    // as a flag set in a destructor, is still noticed soon.
    CheckSynchronize(10);
  }
  return true;
}

// Runs a given function as the thread's Execute and passes it the thread object, so each test can
// write its worker inline. The using declarations make Queue and Synchronize callable from those
// lambdas.
class TFnThread : public TThread {
public:
  TFnThread(bool CreateSuspended, std::function<void(TFnThread&)> Body)
      : TThread(CreateSuspended), FBody(std::move(Body)) {}
  using TThread::Queue;
  using TThread::Synchronize;

protected:
  void Execute() override { FBody(*this); }

private:
  std::function<void(TFnThread&)> FBody;
};

TEST_F(ThreadsTest, SynchronizeRunsOnTheMainThreadWhileItWaitsInWaitFor) {
  std::thread::id RanOn, TerminateRanOn;
  // A non-null marker that is never dereferenced: the later check for nullptr can pass only if the
  // synchronized call really overwrote it.
  TThread* CurrentInCall = reinterpret_cast<TThread*>(1);
  bool SawItself = false;
  // Created suspended so that OnTerminate is in place before the body can finish.
  auto* T = Create<TFnThread>(true, [&](TFnThread& Self) {
    SawItself = TThread::CurrentThread() == &Self;
    // Blocks the worker until the main thread has run the call. The main thread is inside WaitFor
    // by then or soon will be, so WaitFor must serve the queue or both would wait for each other.
    Self.Synchronize([&] {
      RanOn = std::this_thread::get_id();
      CurrentInCall = TThread::CurrentThread();
    });
    Self.SetReturnValue(42);
  });
  T->SetOnTerminate([&](TThread*) { TerminateRanOn = std::this_thread::get_id(); });
  EXPECT_FALSE(T->Started());
  T->Start();
  // Yields the value the body passed to SetReturnValue.
  EXPECT_EQ(T->WaitFor(), 42);
  EXPECT_EQ(RanOn, MainThreadID());
  EXPECT_EQ(TerminateRanOn, MainThreadID());  // OnTerminate has run when WaitFor returns
  EXPECT_EQ(CurrentInCall, nullptr);
  EXPECT_TRUE(SawItself);
  EXPECT_TRUE(T->Finished());
  EXPECT_FALSE(T->FatalException());
  EXPECT_TRUE(IsMainThread());
  T->Free();
}

TEST_F(ThreadsTest, QueuedCallsWaitForCheckSynchronizeAndRunInOrder) {
  std::atomic<int> Wakes{0};
  // The handler is called from the posting thread, hence the atomic counter.
  SetWakeMainThread([&] { ++Wakes; });
  TEvent Posted;
  std::vector<int> Values;
  bool AllOnMain = true;
  auto* T = Create<TFnThread>(false, [&](TFnThread& Self) {
    for (int I = 0; I < 5; ++I)
      Self.Queue([&, I] {
        AllOnMain = AllOnMain && IsMainThread();
        Values.push_back(I);
      });
    Posted.SetEvent();
  });
  // Once Posted is signaled all five calls are in the queue. Waiting on an event doesn't serve
  // that queue, so Values is still empty afterwards and can be a plain vector used by the main
  // thread alone.
  ASSERT_EQ(Posted.WaitFor(2000), TWaitResult::wrSignaled);
  EXPECT_TRUE(Values.empty());
  EXPECT_EQ(Wakes.load(), 5);
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(Values, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(AllOnMain);
  // The first pass took all five calls, so a second one finds nothing and reports false.
  EXPECT_FALSE(CheckSynchronize());
  T->WaitFor();
  T->Free();
}

TEST_F(ThreadsTest, MainThreadQueueRules) {
  // On the main thread Queue runs at once, ForceQueue waits for the next CheckSynchronize.
  std::vector<std::string> Log;
  TThread::Queue(nullptr, [&] { Log.push_back("queue"); });
  TThread::ForceQueue(nullptr, [&] { Log.push_back("force"); });
  EXPECT_EQ(Log, std::vector<std::string>{"queue"});
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(Log, (std::vector<std::string>{"queue", "force"}));

  // CheckSynchronize waits for a call posted while it waits.
  TEvent Go;
  bool Delivered = false;
  // Holding the worker back on Go keeps its call from being posted before the main thread is about
  // to wait. If the post still gets in first, the result is the same: the call is run and true is
  // returned.
  auto* T = Create<TFnThread>(false, [&](TFnThread& Self) {
    Go.WaitFor(2000);
    TThread::Queue(nullptr, [&] { Delivered = true; });
  });
  Go.SetEvent();
  EXPECT_TRUE(CheckSynchronize(2000));
  EXPECT_TRUE(Delivered);
  T->WaitFor();
  T->Free();

  // Off the main thread it refuses.
  bool Raised = false;
  // The exception is caught inside the lambda, since one that leaves a std::thread function ends
  // the process.
  std::thread Other([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      Raised = true;
    }
  });
  Other.join();
  EXPECT_TRUE(Raised);
}

TEST_F(ThreadsTest, RemoveQueuedEventsDropsOnlyThatThreadsCalls) {
  TEvent Posted;
  std::vector<std::string> Log;
  auto* T = Create<TFnThread>(false, [&](TFnThread& Self) {
    Self.Queue([&] { Log.push_back("own"); });
    // Posted from the same worker but with no thread attached, so removal by thread must leave it
    // in the queue.
    TThread::Queue(nullptr, [&] { Log.push_back("anonymous"); });
    Posted.SetEvent();
  });
  // Both calls have to be queued before the removal, otherwise a late one would escape it and the
  // test would depend on timing.
  ASSERT_EQ(Posted.WaitFor(2000), TWaitResult::wrSignaled);
  TThread::RemoveQueuedEvents(T);
  CheckSynchronize();
  EXPECT_EQ(Log, std::vector<std::string>{"anonymous"});
  T->WaitFor();
  T->Free();
}

TEST_F(ThreadsTest, ExceptionInASynchronizedCallIsRaisedInTheWorker) {
  std::string Caught;
  auto* T = Create<TFnThread>(false, [&](TFnThread& Self) {
    try {
      // The throw happens on the main thread while it sits in WaitFor; it is carried back and
      // raised again from Synchronize with its type and message intact. As the body catches it,
      // nothing reaches FatalException.
      Self.Synchronize([] { throw EConvertError("not a number"); });
    } catch (const EConvertError& E) {
      Caught = E.Message();
    }
  });
  T->WaitFor();
  EXPECT_EQ(Caught, "not a number");
  EXPECT_FALSE(T->FatalException());
  T->Free();
}

TEST_F(ThreadsTest, ExceptionEscapingExecuteIsCapturedInFatalException) {
  // Pairs a way to throw with the text expected from FatalExceptionMessage. The thrown int carries
  // no message, which is why its case expects the fixed text.
  struct TCase {
    std::function<void()> Raise;
    std::string Message;
  };
  const TCase Cases[] = {
      {[] { throw EAbort("worker failed"); }, "worker failed"},
      {[] { throw std::runtime_error("plain failure"); }, "plain failure"},
      {[] { throw 7; }, "Unknown exception"},
  };
  for (const TCase& C : Cases) {
    // C is captured by reference, so the thread must be finished before the loop moves on; WaitFor
    // in each round sees to that.
    auto* T = Create<TFnThread>(false, [&](TFnThread&) { C.Raise(); });
    T->WaitFor();
    EXPECT_TRUE(T->Finished());
    ASSERT_TRUE(T->FatalException()) << C.Message;
    EXPECT_EQ(T->FatalExceptionMessage(), C.Message);
    T->Free();
  }
  auto* T = Create<TFnThread>(false, [](TFnThread&) { throw EAbort("typed"); });
  T->WaitFor();
  // Rethrowing shows that the stored exception keeps its own type, not just its message.
  EXPECT_THROW(std::rethrow_exception(T->FatalException()), EAbort);
  T->Free();
}

// Reports its own destruction through a flag owned by the test, the one thing that can still be
// read once the object has freed itself. The flag must outlive the thread.
class TFlaggedThread : public TThread {
public:
  TFlaggedThread(bool CreateSuspended, std::atomic<bool>& Destroyed) : TThread(CreateSuspended), FDestroyed(Destroyed) {}
  ~TFlaggedThread() override { FDestroyed = true; }

protected:
  void Execute() override {}

private:
  std::atomic<bool>& FDestroyed;
};

TEST_F(ThreadsTest, FreeOnTerminateThreadFreesItselfAfterOnTerminate) {
  std::atomic<bool> Destroyed{false};
  // Starts as true so that the test also fails if OnTerminate never runs.
  bool DestroyedBeforeOnTerminate = true;
  bool OnTerminateOnMain = false;
  auto* T = Create<TFlaggedThread>(true, Destroyed);
  T->SetFreeOnTerminate(true);
  T->SetOnTerminate([&](TThread*) {
    DestroyedBeforeOnTerminate = Destroyed.load();
    OnTerminateOnMain = IsMainThread();
  });
  // From here on T may be deleted at any moment, so the test looks at the flags and no longer
  // touches the pointer.
  T->Start();
  EXPECT_TRUE(ServeUntil([&] { return Destroyed.load(); }));
  EXPECT_FALSE(DestroyedBeforeOnTerminate);
  EXPECT_TRUE(OnTerminateOnMain);
}

TEST_F(ThreadsTest, AnonymousThreadRunsWhenStartedAndFreesItself) {
  std::atomic<bool> Ran{false};
  std::thread::id RanOn;
  bool Terminated = false;
  TThread* T = TThread::CreateAnonymousThread([&] {
    // Written before Ran is set, so whoever sees Ran as true can also read RanOn.
    RanOn = std::this_thread::get_id();
    Ran = true;
  });
  EXPECT_TRUE(T->FreeOnTerminate());
  EXPECT_FALSE(T->Started());
  EXPECT_FALSE(Ran.load());
  T->SetOnTerminate([&](TThread*) { Terminated = true; });
  T->Start();
  // Terminated can be a plain bool because the handler runs on the main thread, within the
  // CheckSynchronize calls made here.
  EXPECT_TRUE(ServeUntil([&] { return Terminated; }));
  EXPECT_TRUE(Ran.load());
  EXPECT_NE(RanOn, MainThreadID());
}

// Sleeps in Execute until it is told to terminate, then makes a synchronized call on its way out.
// This brings a thread into the state where freeing it has to wake, serve and join it.
class TStoppableThread : public TThread {
public:
  TStoppableThread(std::atomic<bool>& Destroyed, std::atomic<bool>& ExecuteDone)
      : TThread(false), FDestroyed(Destroyed), FExecuteDone(ExecuteDone) {}
  ~TStoppableThread() override { FDestroyed = true; }

  TEvent Running;
  std::atomic<bool> WokeBySignal{false};
  std::atomic<bool> SyncRanOnMain{false};

protected:
  // Wakes Execute at once when termination is requested. Without it the thread would sleep out its
  // 3000 ms and WokeBySignal would stay false.
  void TerminatedSet() override { FWake.SetEvent(); }
  void Execute() override {
    Running.SetEvent();
    WokeBySignal = FWake.WaitFor(3000) == TWaitResult::wrSignaled;
    // Handing over while being freed must not deadlock against the freeing main thread.
    Synchronize([this] { SyncRanOnMain = IsMainThread(); });
    // Set after Synchronize has returned, so a true value also proves that the hand-over
    // completed.
    FExecuteDone = true;
  }

private:
  TEvent FWake;
  std::atomic<bool>& FDestroyed;
  std::atomic<bool>& FExecuteDone;
};

TEST_F(ThreadsTest, FreeingARunningThreadTerminatesAndJoinsIt) {
  std::atomic<bool> Destroyed{false}, ExecuteDone{false};
  auto* T = Create<TStoppableThread>(Destroyed, ExecuteDone);
  // Makes sure Free meets a thread that is already inside Execute, not one that has yet to begin.
  ASSERT_EQ(T->Running.WaitFor(2000), TWaitResult::wrSignaled);
  bool Woke = false, Synced = false;
  // Copies the results out while the object still exists; after Free its members can't be read.
  T->SetOnTerminate([&](TThread* Self) {
    auto* S = static_cast<TStoppableThread*>(Self);
    Woke = S->WokeBySignal;
    Synced = S->SyncRanOnMain;
  });
  T->Free();
  EXPECT_TRUE(ExecuteDone.load());
  EXPECT_TRUE(Destroyed.load());
  EXPECT_TRUE(Woke);  // TerminatedSet of the derived class was reached
  EXPECT_TRUE(Synced);

  // A thread that never started is freed without running.
  std::atomic<bool> Ran{false};
  Create<TFnThread>(true, [&](TFnThread&) { Ran = true; })->Free();
  EXPECT_FALSE(Ran.load());
}

TEST_F(ThreadsTest, MisuseRaisesEThread) {
  auto* Suspended = Create<TFnThread>(true, [](TFnThread&) {});
  // A suspended thread has nothing that would end it, so waiting is refused instead of blocking
  // for good.
  EXPECT_THROW(Suspended->WaitFor(), EThread);
  Suspended->Start();
  // Start works once. It is refused here whether the worker is still running or already done, and
  // again after WaitFor, when it surely has ended.
  EXPECT_THROW(Suspended->Start(), EThread);
  Suspended->WaitFor();
  EXPECT_THROW(Suspended->Start(), EThread);
  Suspended->Free();

  bool SelfWaitRaised = false;
  auto* Self = Create<TFnThread>(false, [&](TFnThread& Me) {
    try {
      Me.WaitFor();
    } catch (const EThread&) {
      SelfWaitRaised = true;
    }
  });
  Self->WaitFor();
  EXPECT_TRUE(SelfWaitRaised);
  Self->Free();

  TEvent Release;
  bool Gone = false;
  // The body stays blocked on Release so that the thread still exists when WaitFor is called on
  // it. Waiting is refused because a thread that frees itself could vanish under the waiter.
  auto* FreeingItself = Create<TFnThread>(true, [&](TFnThread&) { Release.WaitFor(2000); });
  FreeingItself->SetFreeOnTerminate(true);
  FreeingItself->SetOnTerminate([&](TThread*) { Gone = true; });
  FreeingItself->Start();
  EXPECT_THROW(FreeingItself->WaitFor(), EThread);
  Release.SetEvent();
  EXPECT_TRUE(ServeUntil([&] { return Gone; }));  // before Release goes out of scope
}

TEST(SyncObjs, AutoResetReleasesOneWaiterPerSignalManualResetReleasesAll) {
  for (const bool Manual : {false, true}) {
    TEvent E(Manual, false);
    std::atomic<int> Released{0};
    auto Wait = [&] {
      if (E.WaitFor(2000) == TWaitResult::wrSignaled) ++Released;
    };
    std::thread A(Wait), B(Wait);
    // It doesn't matter whether A and B are waiting yet: a signal with no waiter is kept until one
    // arrives.
    E.SetEvent();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // With auto reset, one SetEvent lets one of the two threads through; with manual reset the
    // event stays signaled and both pass.
    const int Expected = Manual ? 2 : 1;
    while (Released.load() < Expected && std::chrono::steady_clock::now() < Deadline) std::this_thread::yield();
    EXPECT_EQ(Released.load(), Expected) << "manual " << Manual;
    if (!Manual) {
      // Give a wrongly released second waiter time to show up, then check the signal was consumed.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(Released.load(), 1);
      EXPECT_EQ(E.WaitFor(0), TWaitResult::wrTimeout);
      E.SetEvent();  // the second waiter
    } else {
      EXPECT_EQ(E.WaitFor(0), TWaitResult::wrSignaled);  // stays signaled
    }
    A.join();
    B.join();
    EXPECT_EQ(Released.load(), 2);
  }
}

TEST(SyncObjs, EventWaitResults) {
  // First is the result of the wait with Timeout, Second that of a zero wait right after it. For
  // the auto-reset event set at the start they differ, because the first wait uses up the signal.
  struct TCase {
    bool Manual, Initial;
    uint32_t Timeout;
    TWaitResult First, Second;
  };
  const TCase Cases[] = {
      {true, true, 0, TWaitResult::wrSignaled, TWaitResult::wrSignaled},
      {false, true, 0, TWaitResult::wrSignaled, TWaitResult::wrTimeout},
      {true, false, 30, TWaitResult::wrTimeout, TWaitResult::wrTimeout},
  };
  for (const TCase& C : Cases) {
    TEvent E(C.Manual, C.Initial);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(E.WaitFor(C.Timeout), C.First);
    if (C.First == TWaitResult::wrTimeout) {
      EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(C.Timeout));
    }
    EXPECT_EQ(E.WaitFor(0), C.Second);
  }
  TEvent Reset(true, true);
  Reset.ResetEvent();
  EXPECT_EQ(Reset.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(SyncObjs, CriticalSectionExcludesOtherThreadsAndIsReentrant) {
  TCriticalSection CS;
  CS.Enter();
  EXPECT_TRUE(CS.TryEnter());  // the owner may enter again
  bool OtherGotIn = true;
  std::thread Other([&] { OtherGotIn = CS.TryEnter(); });
  Other.join();
  EXPECT_FALSE(OtherGotIn);
  // Two calls, one for Enter and one for the successful TryEnter; after a single one the section
  // would still be owned.
  CS.Leave();
  CS.Leave();
  std::thread Later([&] {
    OtherGotIn = CS.TryEnter();
    if (OtherGotIn) CS.Leave();
  });
  Later.join();
  EXPECT_TRUE(OtherGotIn);

  int32_t V = 5;
  // The arguments are target, new value and expected value, and the old value is returned either
  // way. V is 5, so expecting 4 leaves it alone, while expecting 5 stores 9.
  EXPECT_EQ(TInterlocked::CompareExchange<int32_t>(V, 9, 4), 5);
  EXPECT_EQ(V, 5);
  EXPECT_EQ(TInterlocked::CompareExchange<int32_t>(V, 9, 5), 5);
  EXPECT_EQ(V, 9);
  int64_t W = 0;
  // Increment and Decrement return the new value, Exchange the old one: W goes from 0 to 1, is
  // swapped for 40 with 1 returned, then drops to 39.
  EXPECT_EQ(TInterlocked::Increment(W), 1);
  EXPECT_EQ(TInterlocked::Exchange<int64_t>(W, 40), 1);
  EXPECT_EQ(TInterlocked::Decrement(W), 39);
}

}  // namespace

namespace rtl {
namespace {

TEST(MonitorTest, WaitGivesUpEveryLevelOfANestedEnter) {
  TObject* O = Create<TObject>();
  std::atomic<bool> Pulsed{false};
  TMonitor::Enter(O);
  TMonitor::Enter(O);
  std::thread Other([&] {
    TMonitor::Enter(O);  // only possible while the waiter has given the monitor up
    Pulsed = true;
    TMonitor::PulseAll(O);
    TMonitor::Exit(O);
  });
  bool Woken = false;
  while (!Pulsed) Woken = TMonitor::Wait(O, 2000);
  Other.join();
  EXPECT_TRUE(Woken);
  TMonitor::Exit(O);
  TMonitor::Exit(O);
  EXPECT_TRUE(TMonitor::TryEnter(O));
  TMonitor::Exit(O);
  O->Free();
}

}  // namespace
}  // namespace rtl
