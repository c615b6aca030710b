#include "Penmark/OvTimerProvider.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "vcl/ExtCtrls.h"

namespace penmark {

OV_DEFINE_CLASS(TOvTimerItem, "OvTimerProvider") {}
OV_DEFINE_CLASS(TOvTimerProvider, "OvTimerProvider") {}

namespace {

// Tick counts are compared by the time elapsed between them, which survives the counter's wrap at
// 2^32. An elapsed time in the upper half of the range means the tick lies before the other one (the
// item was enabled again after the pass that checks it took its tick count, or the clock was set back),
// so it is not due yet.
constexpr uint32_t LatestElapsed = 0x7FFFFFFF;

// A real interval of 0 would stop the timer altogether, and every logical timer with it.
constexpr uint32_t SmallestInterval = 1;

// Recompute after this many real intervals without an addition or a recomputation.
constexpr uint64_t IntervalsPerCheck = 100;

}  // namespace

// --- TOvTimerItem -----------------------------------------------------------------------------

TOvTimerItem::TOvTimerItem(uint32_t Granularity, rtl::TNotifyEvent Event)
    : FEvent(Event), FGranularity(Granularity), FLastFiredTickCount(rtl::GetTickCount()) {}

void TOvTimerItem::FireIfRequired(uint32_t TickCount) {
  if (!FEnabled) return;
  const uint32_t Elapsed = TickCount - FLastFiredTickCount;
  if (Elapsed > LatestElapsed || Elapsed < FGranularity) return;
  if (FEvent) FEvent(nullptr);
  FLastFiredTickCount = TickCount;
}

uint32_t TOvTimerItem::GetGranularity() { return FGranularity; }

void TOvTimerItem::SetGranularity(uint32_t Value) {
  if (Value != OvNoTimerGranularity) FGranularity = Value;
}

bool TOvTimerItem::GetEnabled() { return FEnabled; }

void TOvTimerItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Value) FLastFiredTickCount = rtl::GetTickCount();
}

// --- TOvTimerProvider -------------------------------------------------------------------------

TOvTimerProvider::TOvTimerProvider() {
  FTimer = rtl::Create<vcl::TTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(rtl::MakeMethod(this, &TOvTimerProvider::TimerTick));
}

TOvTimerProvider::~TOvTimerProvider() {
  FTimers.clear();
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(nullptr);
  rtl::FreeAndNil(FTimer);
}

TOvTimerId TOvTimerProvider::AddTimer(uint32_t Granularity, bool Enabled, rtl::TNotifyEvent Callback) {
  rtl::IPtr<IOvTimerItem> Item = rtl::NewAs<IOvTimerItem, TOvTimerItem>(Granularity, Callback);
  Item->SetEnabled(Enabled);
  const TOvTimerId ID = FNextTimerID++;
  FTimers.emplace(ID, Item);
  if (Enabled) BringTimerDownTo(Granularity);
  FTimerLastCheckedTickCount = rtl::GetTickCount();
  return ID;
}

void TOvTimerProvider::RemoveTimer(TOvTimerId ID) { FTimers.erase(ID); }

void TOvTimerProvider::EnableTimer(TOvTimerId ID, bool Enabled) {
  auto It = FTimers.find(ID);
  if (It == FTimers.end()) return;
  rtl::IPtr<IOvTimerItem> Item = It->second;
  Item->SetEnabled(Enabled);
  if (Enabled) BringTimerDownTo(Item->GetGranularity());
}

bool TOvTimerProvider::IsTimerEnabled(TOvTimerId ID) {
  auto It = FTimers.find(ID);
  return It != FTimers.end() && It->second->GetEnabled();
}

uint32_t TOvTimerProvider::GetTimerGranularity(TOvTimerId ID) {
  auto It = FTimers.find(ID);
  return It == FTimers.end() ? OvNoTimerGranularity : It->second->GetGranularity();
}

void TOvTimerProvider::ChangeTimerGranularity(TOvTimerId ID, uint32_t Granularity) {
  auto It = FTimers.find(ID);
  if (It == FTimers.end() || It->second->GetGranularity() == Granularity) return;
  It->second->SetGranularity(Granularity);
}

int32_t TOvTimerProvider::GetTimerCount() { return static_cast<int32_t>(FTimers.size()); }

void TOvTimerProvider::BringTimerDownTo(uint32_t Granularity) {
  const uint32_t Interval = std::max(Granularity, SmallestInterval);
  if (Interval < FTimer->GetInterval()) FTimer->SetInterval(Interval);
  if (!FTimer->GetEnabled()) FTimer->SetEnabled(true);
}

void TOvTimerProvider::RecomputeInterval() {
  uint32_t Smallest = OvNoTimerGranularity;
  for (const auto& [ID, Item] : FTimers)
    if (Item->GetEnabled()) Smallest = std::min(Smallest, Item->GetGranularity());
  if (Smallest == OvNoTimerGranularity) {
    FTimer->SetEnabled(false);
    return;
  }
  OV_ASSERT(FTimer->GetEnabled());
  FTimer->SetInterval(std::max(Smallest, SmallestInterval));
}

void TOvTimerProvider::TimerTick(rtl::TObject* Sender) {
  // A callback may drop the last reference to the provider; it stays alive until the pass is over.
  rtl::IPtr<IOvTimerProvider> KeepAlive(this);

  // Callbacks may add and remove timers while the pass runs: walk the ids that existed when it began
  // and look each one up again. Timers added meanwhile wait for the next pass.
  const uint32_t Now = rtl::GetTickCount();
  std::vector<TOvTimerId> IDs;
  IDs.reserve(FTimers.size());
  for (const auto& Entry : FTimers) IDs.push_back(Entry.first);

  std::vector<TOvTimerId> Failed;
  for (TOvTimerId ID : IDs) {
    auto It = FTimers.find(ID);
    if (It == FTimers.end()) continue;
    rtl::IPtr<IOvTimerItem> Item = It->second;  // held while its callback may remove it
    try {
      Item->FireIfRequired(Now);
    } catch (const std::exception&) {
      Failed.push_back(ID);
    }
  }
  for (TOvTimerId ID : Failed) FTimers.erase(ID);

  const uint32_t SinceCheck = rtl::GetTickCount() - FTimerLastCheckedTickCount;
  if (uint64_t(FTimer->GetInterval()) * IntervalsPerCheck < SinceCheck) {
    RecomputeInterval();
    FTimerLastCheckedTickCount = rtl::GetTickCount();
  }
}

}  // namespace penmark
