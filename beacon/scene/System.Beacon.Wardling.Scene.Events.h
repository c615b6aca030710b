#pragma once
// TEventList: the small multicast list of handlers that every scene entity embeds by value and that the
// scene registry holds once for the process. Entries are keyed by a 16-bit event id; a bit mask lets an
// emission return after one bit test when nobody listens to a kind. Removals and insertions made while
// the list is being called are deferred until the outermost call ends, so the walk in progress keeps
// valid indexes. Everything runs on the UI thread; nothing locks.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "rtl/Method.h"

namespace wardling {

using TEventMask = uint32_t;
using TEventId = uint16_t;

// Event ids of the scene's event kinds. They start out with the values the unit's initialization
// assigns, so code that runs before the module's load routine already sees distinct ids.
extern uint16_t DidMoveEventId;
extern uint16_t WillMoveEventId;
extern uint16_t SceneChangeEventId;
extern uint16_t ParentChangeEventId;
extern uint16_t DestroyingEventId;
extern uint16_t PropertyChangeEventId;
extern uint16_t ControlPointsChangeEventId;
extern uint16_t NameChangeEventId;
extern uint16_t MouseEnterEventId;
extern uint16_t MouseExitEventId;
extern uint16_t MouseMoveEventId;
extern uint16_t MouseDownEventId;
extern uint16_t MouseUpEventId;
extern uint16_t RectChangeEventId;

// Mask bit of each kind, as the node classes connect and emit them.
inline constexpr TEventMask DidMoveEventMask = 0x20;
inline constexpr TEventMask WillMoveEventMask = 0x40;
inline constexpr TEventMask SceneChangeEventMask = 0x80;
inline constexpr TEventMask ParentChangeEventMask = 0x10;
inline constexpr TEventMask DestroyingEventMask = 0x8;
inline constexpr TEventMask PropertyChangeEventMask = 0x100;
inline constexpr TEventMask ControlPointsChangeEventMask = 0x10000;
inline constexpr TEventMask NameChangeEventMask = 0x200;
inline constexpr TEventMask MouseEnterEventMask = 0x400;
inline constexpr TEventMask MouseExitEventMask = 0x800;
inline constexpr TEventMask MouseMoveEventMask = 0x1000;
inline constexpr TEventMask MouseDownEventMask = 0x2000;
inline constexpr TEventMask MouseUpEventMask = 0x4000;
inline constexpr TEventMask RectChangeEventMask = 0x8000;

// Unit initialization: numbers the fourteen ids from 0 in the order above.
void InitializeSystemBeaconWardlingSceneEvents();

struct TEventList {
  // A handler of any signature, kept in its argument-less form. An entry is only ever called with
  // the argument list of the kind its id stands for.
  using TEvent = rtl::TMethod<void()>;

  // Internal bits of the mask; event-kind bits start at 8.
  static constexpr TEventMask CallingFlag = 1;
  static constexpr TEventMask CleanUpFlag = 2;
  static constexpr TEventMask ResortFlag = 4;

  template <class Sig>
  static TEvent ToEvent(const rtl::TMethod<Sig>& AMethod) {
    static_assert(sizeof(rtl::TMethod<Sig>) == sizeof(TEvent) && std::is_trivially_copyable_v<rtl::TMethod<Sig>>);
    TEvent E;
    std::memcpy(static_cast<void*>(&E), static_cast<const void*>(&AMethod), sizeof E);
    return E;
  }
  template <class Sig>
  static rtl::TMethod<Sig> FromEvent(const TEvent& AnEvent) {
    static_assert(sizeof(rtl::TMethod<Sig>) == sizeof(TEvent) && std::is_trivially_copyable_v<rtl::TMethod<Sig>>);
    rtl::TMethod<Sig> M;
    std::memcpy(static_cast<void*>(&M), static_cast<const void*>(&AnEvent), sizeof M);
    return M;
  }

  // Event id of each entry and its handler. Both arrays grow by one element when EventCount reaches
  // their length and never shrink; entries at EventCount and above are spare and never called.
  std::vector<TEventId> IdList;
  std::vector<TEvent> EventList;
  int32_t EventCount = 0;

  // Adds an entry; duplicates are allowed. An entry for an id that is being called is appended and
  // the list is sorted again when the call ends; otherwise it joins the run of its id.
  void AddEvent(TEventId AnId, const TEvent& AnEvent);
  void AddEvent(TEventMask AMask, TEventId AnId, const TEvent& AnEvent);
  template <class Sig>
  void AddEvent(TEventMask AMask, TEventId AnId, const rtl::TMethod<Sig>& AnEvent) {
    AddEvent(AMask, AnId, ToEvent(AnEvent));
  }

  // Removes the first entry of id AnId with that handler; after an immediate removal the AMask bits
  // are cleared when no entry of AnId remains. The id is part of the match, so one method connected
  // to two kinds of the same signature loses only the entry of the kind named.
  void RemoveEvent(TEventMask AMask, TEventId AnId, const TEvent& AnEvent);
  template <class Sig>
  void RemoveEvent(TEventMask AMask, TEventId AnId, const rtl::TMethod<Sig>& AnEvent) {
    RemoveEvent(AMask, AnId, ToEvent(AnEvent));
  }
  // Every entry of id AnId, or of any id, whose handler belongs to AnObject. Kind bits stay.
  void RemoveEvent(TEventId AnId, const void* AnObject);
  void RemoveEvent(const void* AnObject);

  // The calling state counts nested calls: removals and insertions stay deferred until the outermost
  // call ends, so a handler that raises another event of the same list cannot make the outer walk
  // skip or repeat handlers.
  void BeginCall();
  void EndCall() noexcept;
  bool IsCalling() const { return FCallDepth > 0; }

  // Compacts away entries whose handler is empty; the flags stay as they are.
  void CleanUp() noexcept;
  int32_t ContainsId(TEventId AnId) const;
  int32_t ContainsIdBackwards(TEventId AnId) const;
  bool IsEnabledMask(TEventMask AMask) const { return (FMask & AMask) != 0; }
  void EnableMask(TEventMask AMask) { FMask |= AMask; }
  void DisableMask(TEventMask AMask) { FMask &= ~AMask; }
  TEventMask GetMask() const { return FMask; }
  void Swap(int32_t I, int32_t J);

  // Keeps a call open for its lifetime; the call also ends when a handler raises.
  class TCallScope {
  public:
    explicit TCallScope(TEventList& AList) : FList(AList) { FList.BeginCall(); }
    ~TCallScope() { FList.EndCall(); }
    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;

  private:
    TEventList& FList;
  };

private:
  void RemoveAt(int32_t Index);
  void ClearAt(int32_t Index);

  TEventMask FMask = 0;
  int32_t FCallDepth = 0;
};

// Emission of a kind whose handlers have signature Sig: nothing when the mask bit is clear; a kind bit
// whose entries are all gone is dropped; otherwise every entry of the id's run is called in order.
template <class Sig>
struct TEventCall;

template <class... A>
struct TEventCall<void(A...)> {
  static void Call(TEventList& AList, TEventMask AMask, int32_t AnId, A... Args) {
    if (!AList.IsEnabledMask(AMask)) return;
    int32_t I = AList.ContainsId(static_cast<TEventId>(AnId));
    if (I < 0) {
      AList.DisableMask(AMask);
      return;
    }
    TEventList::TCallScope Scope(AList);
    for (; I < AList.EventCount && AList.IdList[I] == AnId; ++I) {
      // A copy: handlers may grow the arrays while they run.
      const TEventList::TEvent E = AList.EventList[I];
      if (E) TEventList::FromEvent<void(A...)>(E)(Args...);
    }
  }
};

using TEventCall0 = TEventCall<void()>;

// The emission routine of a handler type: TEventCallOf<TNameChangeEvent>::Call(...).
template <class M>
struct TEventCallOf;
template <class Sig>
struct TEventCallOf<rtl::TMethod<Sig>> : TEventCall<Sig> {};

}  // namespace wardling
