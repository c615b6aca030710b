#pragma once
// Threads and the main-thread queue. Everything that touches forms, scenes or the IDE runs on the main
// thread; workers hand work over with TThread::Synchronize (blocks until the main thread has run it)
// or TThread::Queue (posts and returns). The main thread runs posted calls in CheckSynchronize, which
// the main loop calls whenever the wake hook tells it something was posted.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "rtl/Object.h"

namespace rtl {

// The thread that loaded the run-time library.
std::thread::id MainThreadID();
bool IsMainThread();
// Makes another thread the main thread (tests that drive the queue from a thread of their own).
void SetMainThreadForTesting(std::thread::id ID);

// Runs the calls posted to the main thread that were pending on entry, in the order they were
// posted; when none is pending, first waits up to TimeoutMs (real time, INFINITE_TIMEOUT for no
// limit) for one to arrive. Returns whether any ran. An exception from a queued call leaves this
// function (the calls behind it stay queued); one from a synchronized call goes back to the thread
// that made it. Raises EThread off the main thread.
bool CheckSynchronize(uint32_t TimeoutMs = 0);

// Called (on the posting thread) whenever a call is posted to the main thread, so the main loop can
// stop waiting and call CheckSynchronize. Empty by default.
void SetWakeMainThread(std::function<void()> Wake);

class TThread : public TObject {
  OV_CLASS(TThread, TObject)
public:
  // A thread not created suspended starts in AfterConstruction, i.e. once the most-derived
  // constructor has finished (create it with Create<T>).
  explicit TThread(bool CreateSuspended);
  ~TThread() override;

  void AfterConstruction() override;
  // Freeing a running thread from another thread terminates it and waits for it, serving the
  // main-thread queue meanwhile when on the main thread, so a worker that synchronizes while it is
  // being stopped does not deadlock.
  void BeforeDestruction() override;

  // Starts a thread created suspended; raises EThread when it was started already.
  void Start();
  // Asks the thread to stop: sets Terminated, then calls TerminatedSet (for threads that must wake
  // themselves up to notice).
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }

  // Waits until the thread has finished, including its OnTerminate, and returns ReturnValue. On the
  // main thread the main-thread queue is served while waiting. Raises EThread for a thread never
  // started, a thread waiting for itself, or a thread that frees itself on termination (it may be
  // gone before the wait ends).
  int32_t WaitFor();

  bool GetFreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }
  bool FreeOnTerminate() const { return GetFreeOnTerminate(); }

  // Runs on the main thread (through Synchronize) after Execute has returned.
  const std::function<void(TThread*)>& GetOnTerminate() const { return FOnTerminate; }
  void SetOnTerminate(std::function<void(TThread*)> Value) { FOnTerminate = std::move(Value); }

  bool Started() const { return FStarted.load(); }
  // Set once Execute has returned, before OnTerminate runs.
  bool Finished() const { return FFinished.load(); }
  std::thread::id ThreadID() const { return FThreadID.load(); }

  // The exception that escaped Execute (or OnTerminate), if any; the thread ends normally instead of
  // taking the process down.
  std::exception_ptr FatalException() const;
  std::string FatalExceptionMessage() const;

  int32_t GetReturnValue() const { return FReturnValue.load(); }
  void SetReturnValue(int32_t Value) { FReturnValue.store(Value); }
  int32_t ReturnValue() const { return GetReturnValue(); }

  // The TThread running the calling thread; nullptr for threads not made by TThread (the main thread
  // among them).
  static TThread* CurrentThread();
  static void Sleep(uint32_t Ms);  // on the process clock
  static void Yield();

  // A thread running Proc, created suspended and freeing itself on termination; call Start on it.
  static TThread* CreateAnonymousThread(std::function<void()> Proc);

  // On the main thread runs Method at once. From any other thread posts it and blocks until the main
  // thread has run it; an exception raised by Method is raised again in the calling thread.
  static void Synchronize(TThread* Thread, std::function<void()> Method);
  // On the main thread runs Method at once; from any other thread posts it and returns.
  static void Queue(TThread* Thread, std::function<void()> Method);
  // Always posts, even from the main thread.
  static void ForceQueue(TThread* Thread, std::function<void()> Method);
  // Drops the queued (not the synchronized) calls posted for Thread; nullptr drops those posted
  // without a thread. A thread drops its own when it is destroyed, since they may refer to it.
  static void RemoveQueuedEvents(TThread* Thread);

protected:
  virtual void Execute() = 0;
  virtual void TerminatedSet() {}
  // Runs OnTerminate through Synchronize.
  virtual void DoTerminate();

  void Synchronize(std::function<void()> Method) { Synchronize(this, std::move(Method)); }
  void Queue(std::function<void()> Method) { Queue(this, std::move(Method)); }

  std::function<void(TThread*)> FOnTerminate;

private:
  static void ThreadProc(TThread* Self);
  void WaitUntilDone(bool Collect, std::exception_ptr& Held);
  void Join();

  const bool FCreateSuspended;
  std::mutex FLock;  // held while the thread starts, and to join it once
  std::thread FThread;
  std::atomic<std::thread::id> FThreadID{};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FDone{false};  // ThreadProc is through with the object (guarded by the queue lock)
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<int32_t> FReturnValue{0};
  mutable std::mutex FFatalLock;
  std::exception_ptr FFatalException;
};

}  // namespace rtl
