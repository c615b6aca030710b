#include "rtl/Threads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <system_error>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Monitor.h"

namespace rtl {

namespace {

// Made on first use: a namespace-scope atomic of thread::id may be initialized dynamically, after the
// load-time constructor below has already recorded the main thread, and would wipe it.
std::atomic<std::thread::id>& MainThreadSlot() {
  static std::atomic<std::thread::id> Slot;
  return Slot;
}

__attribute__((constructor)) void RecordMainThread() { MainThreadSlot().store(std::this_thread::get_id()); }

// A call posted by Synchronize; lives on the waiting thread's stack.
struct TSyncRecord {
  bool Done = false;
  std::exception_ptr Error;
};

struct TQueueEntry {
  TThread* Thread;
  std::function<void()> Method;
  TSyncRecord* Sync;  // nullptr for queued calls
};

// Made on first use and never destroyed, so workers still running at exit find it intact.
struct TMainQueue {
  std::mutex Lock;
  std::condition_variable Posted;  // a call was posted or a thread finished (the main thread waits)
  std::condition_variable Served;  // a synchronized call was run, or a thread finished
  std::deque<TQueueEntry> Entries;
  std::mutex WakeLock;
  std::function<void()> Wake;
};

TMainQueue& MainQueue() {
  static TMainQueue* Q = new TMainQueue;
  return *Q;
}

void WakeMainThread() {
  TMainQueue& Q = MainQueue();
  std::function<void()> Wake;
  {
    std::lock_guard<std::mutex> G(Q.WakeLock);
    Wake = Q.Wake;
  }
  if (Wake) Wake();
}

void Post(TQueueEntry Entry) {
  TMainQueue& Q = MainQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    Q.Entries.push_back(std::move(Entry));
  }
  Q.Posted.notify_all();
  WakeMainThread();
}

// Runs the entries pending on entry, one at a time, so an exception from a queued call leaves the
// rest queued and calls posted meanwhile wait for the next round.
bool RunPending() {
  TMainQueue& Q = MainQueue();
  size_t Count;
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    Count = Q.Entries.size();
  }
  bool Ran = false;
  for (size_t I = 0; I < Count; ++I) {
    TQueueEntry E;
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      if (Q.Entries.empty()) break;
      E = std::move(Q.Entries.front());
      Q.Entries.pop_front();
    }
    Ran = true;
    if (!E.Sync) {
      E.Method();
      continue;
    }
    try {
      E.Method();
    } catch (...) {
      E.Sync->Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      E.Sync->Done = true;
    }
    Q.Served.notify_all();
  }
  return Ran;
}

std::string MessageOf(const std::exception_ptr& E) {
  if (!E) return {};
  try {
    std::rethrow_exception(E);
  } catch (const Exception& X) {
    return X.Message();
  } catch (const std::exception& X) {
    return X.what();
  } catch (...) {
    return "Unknown exception";
  }
}

thread_local TThread* GCurrentThread = nullptr;

class TAnonymousThread : public TThread {
public:
  explicit TAnonymousThread(std::function<void()> Proc) : TThread(true), FProc(std::move(Proc)) {
    SetFreeOnTerminate(true);
  }

protected:
  void Execute() override {
    if (FProc) FProc();
  }

private:
  std::function<void()> FProc;
};

}  // namespace

std::thread::id MainThreadID() {
  std::thread::id ID = MainThreadSlot().load();
  if (ID == std::thread::id()) {
    // Only when the library's constructors have not run yet (a call from another static initializer).
    std::thread::id None;
    MainThreadSlot().compare_exchange_strong(None, std::this_thread::get_id());
    ID = MainThreadSlot().load();
  }
  return ID;
}

bool IsMainThread() { return std::this_thread::get_id() == MainThreadID(); }

void SetMainThreadForTesting(std::thread::id ID) { MainThreadSlot().store(ID); }

bool CheckSynchronize(uint32_t TimeoutMs) {
  if (!IsMainThread()) throw EThread("CheckSynchronize called from a thread that is not the main thread");
  if (TimeoutMs > 0) {
    TMainQueue& Q = MainQueue();
    std::unique_lock<std::mutex> L(Q.Lock);
    auto Pending = [&] { return !Q.Entries.empty(); };
    if (TimeoutMs == INFINITE_TIMEOUT)
      Q.Posted.wait(L, Pending);
    else
      Q.Posted.wait_for(L, std::chrono::milliseconds(TimeoutMs), Pending);
  }
  return RunPending();
}

void SetWakeMainThread(std::function<void()> Wake) {
  TMainQueue& Q = MainQueue();
  std::lock_guard<std::mutex> G(Q.WakeLock);
  Q.Wake = std::move(Wake);
}

// ---- TThread -------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TThread, "System.Classes") {}

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread() {
  // Normally joined in BeforeDestruction; this covers a thread deleted without Free.
  if (FThread.joinable()) {
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();
    else
      FThread.join();
  }
  RemoveQueuedEvents(this);
}

void TThread::AfterConstruction() {
  inherited::AfterConstruction();
  if (!FCreateSuspended) Start();
}

void TThread::BeforeDestruction() {
  if (FStarted.load() && ThreadID() != std::this_thread::get_id()) {
    if (!FFinished.load()) Terminate();
    std::exception_ptr Held;
    WaitUntilDone(true, Held);
    Join();
    // A queued call served while waiting failed; the thread is stopped, so the error can go on.
    if (Held) std::rethrow_exception(Held);
  }
  inherited::BeforeDestruction();
}

void TThread::Start() {
  std::lock_guard<std::mutex> G(FLock);
  if (FStarted.load()) throw EThread("Cannot call Start on a running or finished thread");
  try {
    FThread = std::thread(&TThread::ThreadProc, this);
  } catch (const std::system_error& E) {
    throw EThread(std::string("Thread creation error: ") + E.what());
  }
  FThreadID.store(FThread.get_id());
  FStarted.store(true);
}

void TThread::ThreadProc(TThread* Self) {
  {
    // Start has finished setting the thread up once this lock can be taken.
    std::lock_guard<std::mutex> G(Self->FLock);
  }
  GCurrentThread = Self;
  try {
    if (!Self->Terminated()) Self->Execute();
  } catch (...) {
    std::lock_guard<std::mutex> G(Self->FFatalLock);
    Self->FFatalException = std::current_exception();
  }
  const bool FreeThread = Self->FFreeOnTerminate.load();
  Self->FFinished.store(true);
  try {
    Self->DoTerminate();
  } catch (...) {
    std::lock_guard<std::mutex> G(Self->FFatalLock);
    if (!Self->FFatalException) Self->FFatalException = std::current_exception();
  }
  GCurrentThread = nullptr;
  if (FreeThread) {
    Self->FThread.detach();
    Self->FDone.store(true);
    Self->Free();
    return;
  }
  TMainQueue& Q = MainQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    Self->FDone.store(true);
  }
  // Nothing may touch Self from here on: a waiter may free it as soon as it sees FDone.
  Q.Posted.notify_all();
  Q.Served.notify_all();
}

void TThread::Terminate() {
  FTerminated.store(true);
  TerminatedSet();
}

void TThread::WaitUntilDone(bool Collect, std::exception_ptr& Held) {
  TMainQueue& Q = MainQueue();
  if (!IsMainThread()) {
    std::unique_lock<std::mutex> L(Q.Lock);
    Q.Served.wait(L, [this] { return FDone.load(); });
    return;
  }
  std::unique_lock<std::mutex> L(Q.Lock);
  while (!FDone.load()) {
    if (Q.Entries.empty()) {
      Q.Posted.wait(L, [&] { return FDone.load() || !Q.Entries.empty(); });
      continue;
    }
    L.unlock();
    if (Collect) {
      try {
        RunPending();
      } catch (...) {
        if (!Held) Held = std::current_exception();
      }
    } else {
      RunPending();
    }
    L.lock();
  }
}

void TThread::Join() {
  std::lock_guard<std::mutex> G(FLock);
  if (FThread.joinable()) FThread.join();
}

int32_t TThread::WaitFor() {
  if (!FStarted.load()) throw EThread("Cannot wait for a thread that was never started");
  if (ThreadID() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
  if (FFreeOnTerminate.load()) throw EThread("Cannot wait for a thread that frees itself on termination");
  std::exception_ptr Unused;
  WaitUntilDone(false, Unused);
  Join();
  return GetReturnValue();
}

void TThread::DoTerminate() {
  if (FOnTerminate) Synchronize(this, [this] { FOnTerminate(this); });
}

std::exception_ptr TThread::FatalException() const {
  std::lock_guard<std::mutex> G(FFatalLock);
  return FFatalException;
}

std::string TThread::FatalExceptionMessage() const { return MessageOf(FatalException()); }

TThread* TThread::CurrentThread() { return GCurrentThread; }

void TThread::Sleep(uint32_t Ms) { ::rtl::Sleep(Ms); }

void TThread::Yield() { std::this_thread::yield(); }

TThread* TThread::CreateAnonymousThread(std::function<void()> Proc) {
  return Create<TAnonymousThread>(std::move(Proc));
}

void TThread::Synchronize(TThread* Thread, std::function<void()> Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  TSyncRecord Record;
  Post(TQueueEntry{Thread, std::move(Method), &Record});
  TMainQueue& Q = MainQueue();
  {
    std::unique_lock<std::mutex> L(Q.Lock);
    Q.Served.wait(L, [&] { return Record.Done; });
  }
  if (Record.Error) std::rethrow_exception(Record.Error);
}

void TThread::Queue(TThread* Thread, std::function<void()> Method) {
  if (IsMainThread()) {
    Method();
    return;
  }
  Post(TQueueEntry{Thread, std::move(Method), nullptr});
}

void TThread::ForceQueue(TThread* Thread, std::function<void()> Method) {
  Post(TQueueEntry{Thread, std::move(Method), nullptr});
}

void TThread::RemoveQueuedEvents(TThread* Thread) {
  TMainQueue& Q = MainQueue();
  std::lock_guard<std::mutex> G(Q.Lock);
  std::erase_if(Q.Entries, [&](const TQueueEntry& E) { return !E.Sync && E.Thread == Thread; });
}

}  // namespace rtl
