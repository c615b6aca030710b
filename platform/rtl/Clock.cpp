#include "rtl/Clock.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace rtl {

namespace {

struct TListener {
  TClockListenerID ID;
  std::function<void()> Call;
  bool Removed = false;
};

// Made on first use and never destroyed, so threads still running at exit find it intact.
struct TClockState {
  std::mutex Lock;  // guards Current; held while the installed source answers NowMs
  TClockSource* Current = nullptr;
  TRealClock Real;

  // Held while listeners run, so a removal from another thread waits for a running call to end;
  // recursive so a listener may add or remove listeners.
  std::recursive_mutex ListenerLock;
  std::vector<std::shared_ptr<TListener>> Listeners;
  TClockListenerID NextID = 1;
};

TClockState& State() {
  static TClockState* S = [] {
    auto* P = new TClockState;
    P->Current = &P->Real;
    return P;
  }();
  return *S;
}

bool IsInstalled(const TClockSource* Source) {
  TClockState& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  return S.Current == Source;
}

}  // namespace

void TClockSource::WaitUntilUnused() {
  for (int32_t N = FUsers.load(); N != 0; N = FUsers.load()) FUsers.wait(N);
}

uint64_t TRealClock::NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TRealClock::SleepMs(uint32_t Ms) {
  if (Ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

TManualClock::~TManualClock() {
  {
    std::lock_guard<std::mutex> G(FLock);
    FClosed = true;
  }
  FCond.notify_all();
  WaitUntilUnused();
  // Sleepers that called SleepMs directly, not through rtl::Sleep, are released too.
  std::unique_lock<std::mutex> L(FLock);
  FCond.wait(L, [this] { return FSleepers == 0; });
}

uint64_t TManualClock::NowMs() {
  std::lock_guard<std::mutex> G(FLock);
  return FNow;
}

void TManualClock::SleepMs(uint32_t Ms) {
  std::unique_lock<std::mutex> L(FLock);
  if (FClosed || Ms == 0) return;
  const uint64_t Due = FNow + Ms;
  ++FSleepers;
  FCond.notify_all();  // for WaitForSleepers
  FCond.wait(L, [&] { return FClosed || FNow >= Due; });
  --FSleepers;
  FCond.notify_all();  // for the destructor
}

void TManualClock::Advance(uint64_t Ms) {
  {
    std::lock_guard<std::mutex> G(FLock);
    FNow += Ms;
  }
  FCond.notify_all();
  if (IsInstalled(this)) NotifyClockListeners();
}

void TManualClock::Set(uint64_t Ms) {
  {
    std::lock_guard<std::mutex> G(FLock);
    FNow = Ms;
  }
  FCond.notify_all();
  if (IsInstalled(this)) NotifyClockListeners();
}

size_t TManualClock::SleeperCount() {
  std::lock_guard<std::mutex> G(FLock);
  return FSleepers;
}

bool TManualClock::WaitForSleepers(size_t N, uint32_t RealTimeoutMs) {
  std::unique_lock<std::mutex> L(FLock);
  return FCond.wait_for(L, std::chrono::milliseconds(RealTimeoutMs), [&] { return FSleepers >= N; });
}

TClockSource& ClockSource() {
  TClockState& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  return *S.Current;
}

TClockSource& RealClock() { return State().Real; }

TClockSource* SetClockSource(TClockSource* Source) {
  TClockState& S = State();
  TClockSource* Previous;
  {
    std::lock_guard<std::mutex> G(S.Lock);
    Previous = S.Current;
    S.Current = Source ? Source : &S.Real;
  }
  NotifyClockListeners();
  return Previous;
}

uint64_t GetTickCount64() {
  TClockState& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  return S.Current->NowMs();
}

uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }

void Sleep(uint32_t Ms) {
  TClockState& S = State();
  TClockSource* C;
  {
    // Counted while the lock is held, so the source cannot be uninstalled and destroyed between
    // reading it and entering it.
    std::lock_guard<std::mutex> G(S.Lock);
    C = S.Current;
    C->FUsers.fetch_add(1);
  }
  try {
    C->SleepMs(Ms);
  } catch (...) {
    C->FUsers.fetch_sub(1);
    C->FUsers.notify_all();
    throw;
  }
  C->FUsers.fetch_sub(1);
  C->FUsers.notify_all();
}

TClockListenerID AddClockListener(std::function<void()> Listener) {
  TClockState& S = State();
  std::lock_guard<std::recursive_mutex> G(S.ListenerLock);
  auto L = std::make_shared<TListener>();
  L->ID = S.NextID++;
  L->Call = std::move(Listener);
  S.Listeners.push_back(L);
  return L->ID;
}

void RemoveClockListener(TClockListenerID ID) {
  TClockState& S = State();
  std::lock_guard<std::recursive_mutex> G(S.ListenerLock);
  for (auto It = S.Listeners.begin(); It != S.Listeners.end(); ++It) {
    if ((*It)->ID == ID) {
      (*It)->Removed = true;
      S.Listeners.erase(It);
      return;
    }
  }
}

void NotifyClockListeners() {
  TClockState& S = State();
  std::lock_guard<std::recursive_mutex> G(S.ListenerLock);
  // A snapshot: listeners added during the round wait for the next one; removed ones are skipped.
  const std::vector<std::shared_ptr<TListener>> Round = S.Listeners;
  for (const auto& L : Round)
    if (!L->Removed && L->Call) L->Call();
}

TManualClockScope::TManualClockScope(uint64_t StartMs) : FClock(StartMs), FPrevious(SetClockSource(&FClock)) {}

TManualClockScope::~TManualClockScope() { SetClockSource(FPrevious); }

}  // namespace rtl
