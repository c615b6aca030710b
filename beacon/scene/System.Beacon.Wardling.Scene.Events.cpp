/*
 * Stores handlers in two parallel arrays, IdList and EventList, with entries of one id kept side
 * by side so that an emission can start at the first match and stop at the first different id.
 * Adding and removing act at once when no call is open. Between BeginCall and EndCall they only
 * append or blank entries and leave a flag in FMask, and the outermost EndCall then compacts and
 * regroups the list.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"

#include <utility>

namespace wardling {

uint16_t DidMoveEventId = 0;
uint16_t WillMoveEventId = 1;
uint16_t SceneChangeEventId = 2;
uint16_t ParentChangeEventId = 3;
uint16_t DestroyingEventId = 4;
uint16_t PropertyChangeEventId = 5;
uint16_t ControlPointsChangeEventId = 6;
uint16_t NameChangeEventId = 7;
uint16_t MouseEnterEventId = 8;
uint16_t MouseExitEventId = 9;
uint16_t MouseMoveEventId = 10;
uint16_t MouseDownEventId = 11;
uint16_t MouseUpEventId = 12;
uint16_t RectChangeEventId = 13;

void InitializeSystemBeaconWardlingSceneEvents() {
  // Position in the list below decides each value, so it has to follow the same order as the
  // initializers above.
  uint16_t Counter = 0;
  for (uint16_t* Id : {&DidMoveEventId, &WillMoveEventId, &SceneChangeEventId, &ParentChangeEventId, &DestroyingEventId,
                       &PropertyChangeEventId, &ControlPointsChangeEventId, &NameChangeEventId, &MouseEnterEventId,
                       &MouseExitEventId, &MouseMoveEventId, &MouseDownEventId, &MouseUpEventId, &RectChangeEventId})
    *Id = Counter++;
}

void TEventList::AddEvent(TEventId AnId, const TEvent& AnEvent) {
  const int32_t Last = ContainsIdBackwards(AnId);
  if (EventCount == static_cast<int32_t>(EventList.size())) {
    EventList.resize(EventList.size() + 1);
    IdList.resize(IdList.size() + 1);
  }
  if (Last < 0) {
    IdList[EventCount] = AnId;
    EventList[EventCount] = AnEvent;
  } else if (IsCalling()) {
    // The walk in progress relies on stable indexes: append and sort when the call ends.
    IdList[EventCount] = AnId;
    EventList[EventCount] = AnEvent;
    FMask |= ResortFlag;
  } else {
    // Opens a gap behind the last entry of the id: with ids 3, 3, 5 and a new 3, Last is 1, the 5
    // moves to index 3 and the new entry takes index 2.
    for (int32_t I = EventCount; I > Last + 1; --I) {
      IdList[I] = IdList[I - 1];
      EventList[I] = EventList[I - 1];
    }
    IdList[Last + 1] = AnId;
    EventList[Last + 1] = AnEvent;
  }
  ++EventCount;
}

void TEventList::AddEvent(TEventMask AMask, TEventId AnId, const TEvent& AnEvent) {
  AddEvent(AnId, AnEvent);
  // Without the bit an emission returns before it looks at the list.
  EnableMask(AMask);
}

void TEventList::RemoveAt(int32_t Index) {
  for (int32_t I = Index; I < EventCount - 1; ++I) {
    IdList[I] = IdList[I + 1];
    EventList[I] = EventList[I + 1];
  }
  EventList[EventCount - 1].Clear();
  --EventCount;
}

void TEventList::ClearAt(int32_t Index) {
  // The id stays in place, so the walk sees an unbroken run and merely skips the empty handler.
  EventList[Index].Clear();
  FMask |= CleanUpFlag;
}

void TEventList::RemoveEvent(TEventMask AMask, TEventId AnId, const TEvent& AnEvent) {
  if (!AnEvent) return;
  for (int32_t I = 0; I < EventCount; ++I) {
    if (IdList[I] != AnId || !(EventList[I] == AnEvent)) continue;
    if (IsCalling()) {
      ClearAt(I);
    } else {
      RemoveAt(I);
      // A deferred removal leaves the bit set; the next emission that finds no entry of the id
      // drops it.
      if (ContainsId(AnId) < 0) DisableMask(AMask);
    }
    return;
  }
}

void TEventList::RemoveEvent(TEventId AnId, const void* AnObject) {
  if (!AnObject) return;
  for (int32_t I = 0; I < EventCount;) {
    if (IdList[I] == AnId && EventList[I] && EventList[I].Data() == AnObject) {
      if (IsCalling()) {
        ClearAt(I++);
      } else {
        RemoveAt(I);
      }
    } else {
      ++I;
    }
  }
}

void TEventList::RemoveEvent(const void* AnObject) {
  if (!AnObject) return;
  for (int32_t I = 0; I < EventCount;) {
    if (EventList[I] && EventList[I].Data() == AnObject) {
      if (IsCalling()) {
        ClearAt(I++);
      } else {
        RemoveAt(I);
      }
    } else {
      ++I;
    }
  }
}

void TEventList::BeginCall() {
  ++FCallDepth;
  FMask |= CallingFlag;
}

void TEventList::EndCall() noexcept {
  if (FCallDepth > 0) --FCallDepth;
  if (FCallDepth > 0) return;
  FMask &= ~CallingFlag;
  // Compaction runs before the sort, so blanked entries are gone and EventCount is final when ids
  // are compared.
  if (FMask & CleanUpFlag) {
    FMask &= ~CleanUpFlag;
    CleanUp();
  }
  // Handlers of one id can change order here: 5a, 5b, 2c, 5d becomes 2c, 5b, 5a, 5d.
  if (FMask & ResortFlag) {
    FMask &= ~ResortFlag;
    // An exchange sort: restores one contiguous run per id (not stable).
    for (int32_t I = 0; I < EventCount - 1; ++I)
      for (int32_t J = I + 1; J < EventCount; ++J)
        if (IdList[J] < IdList[I]) Swap(I, J);
  }
}

void TEventList::CleanUp() noexcept {
  int32_t Kept = 0;
  for (int32_t I = 0; I < EventCount; ++I) {
    if (!EventList[I]) continue;
    // Survivors keep their relative order, since each moves down only over blanked slots.
    if (Kept != I) {
      IdList[Kept] = IdList[I];
      EventList[Kept] = EventList[I];
    }
    ++Kept;
  }
  for (int32_t I = Kept; I < EventCount; ++I) EventList[I].Clear();
  EventCount = Kept;
}

int32_t TEventList::ContainsId(TEventId AnId) const {
  for (int32_t I = 0; I < EventCount; ++I)
    if (IdList[I] == AnId) return I;
  return -1;
}

int32_t TEventList::ContainsIdBackwards(TEventId AnId) const {
  for (int32_t I = EventCount - 1; I >= 0; --I)
    if (IdList[I] == AnId) return I;
  return -1;
}

void TEventList::Swap(int32_t I, int32_t J) {
  if (I == J || I < 0 || J < 0 || I >= static_cast<int32_t>(IdList.size()) || J >= static_cast<int32_t>(IdList.size()))
    return;
  std::swap(IdList[I], IdList[J]);
  std::swap(EventList[I], EventList[J]);
}

}  // namespace wardling
