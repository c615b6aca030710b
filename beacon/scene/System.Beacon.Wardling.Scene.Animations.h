#pragma once
// A small process-wide animation engine that moves shapes smoothly. Animations are grouped per
// animated object and per animation kind; every tick the animations of one kind on one object are
// blended by their normalised weights and the result is applied to the object once. The one kind is
// TDisplacementAnimation, which moves a shape's displacement from one point to another with eased
// weights (smooth ease-in and ease-out). The engine is driven by a host timer (ITimer).
//
// Time: durations are in units of 30 ticks of the engine's 30 ms interval, 0.9 s; a tick advances
// the animations by interval / 900 units, so one unit stays 0.9 s at whatever interval the host
// timer runs (an interval of 0 counts as the engine's 30 ms).
//
// Main thread only. Animated objects are not owned: they must outlive their animations.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"

namespace wardling {

// An array with a separate count; removals swap with the last element, so nothing is shifted.
template <class T>
struct TArrayArray {
  std::vector<T> FArray;  // the capacity
  int32_t FCount = 0;

  void Init() { FCount = 0; }
  // Grows the capacity by exactly one when it is full.
  void Add(const T& AnItem) {
    if (FCount == static_cast<int32_t>(FArray.size())) FArray.emplace_back();
    FArray[static_cast<size_t>(FCount++)] = AnItem;
  }
  int32_t Length() const { return FCount; }
  T& operator[](int32_t AnIndex) { return FArray[static_cast<size_t>(AnIndex)]; }
  // Element AnIndex := the last element; the last slot := AnItem (which drops the reference held
  // there); one element fewer.
  void SwapLastAndSet(int32_t AnIndex, const T& AnItem) {
    FArray[static_cast<size_t>(AnIndex)] = std::move(FArray[static_cast<size_t>(FCount - 1)]);
    FArray[static_cast<size_t>(FCount - 1)] = AnItem;
    --FCount;
  }
  T& GetLast() { return FArray[static_cast<size_t>(FCount - 1)]; }
};

// A free list of reusable instances.
template <class T>
struct TPool {
  std::vector<T> FPool;
  int32_t FPoolCount = 0;

  void Init() { FPoolCount = 0; }
  void Finish() {
    FPool.clear();
    FPoolCount = 0;
  }
  void GetInstance(const std::function<T()>& ACreate, T& AnItem) {
    if (FPoolCount > 0) {
      AnItem = std::move(FPool[static_cast<size_t>(--FPoolCount)]);
      FPool[static_cast<size_t>(FPoolCount)] = T();
    } else {
      AnItem = ACreate();
    }
  }
  void ReleaseInstance(const T& AnItem) {
    if (FPoolCount == static_cast<int32_t>(FPool.size())) FPool.emplace_back();
    FPool[static_cast<size_t>(FPoolCount++)] = AnItem;
  }
};

// A unique id per animation class, handed out from one counter starting at 0 on first use.
int32_t NextAnimationId();
template <class T>
struct TAnimationId {
  static int32_t GetId() {
    static const int32_t Id = NextAnimationId();
    return Id;
  }
};

struct IAnimation : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F11858A2-E7A6-474C-B9CA-205D5F254C63}");
  // Starts a blending pass for this kind.
  virtual void Prepare() = 0;
  virtual float GetWeight() = 0;
  // Adds this animation's part with weight AWeight and advances it by AStep; false once finished.
  virtual bool Process(float AWeight, float AStep) = 0;
  // Applies the pass's result.
  virtual void Commit() = 0;
  // Makes the animation finish at its next step.
  virtual void Invalidate() = 0;
};

class TAnimationsEngine {
public:
  // The engine's own interfaces; their GUIDs are internal to this unit.
  struct IAnimationList : rtl::IInterface {
    static constexpr rtl::TGUID IID = OV_GUID("{5E0B7C61-2F4A-4D93-A1C8-7B36E9D0F214}");
    virtual void SetIdentifier(int32_t AnIdentifier) = 0;
    virtual int32_t GetIdentifier() = 0;
    virtual void Add(const rtl::IPtr<IAnimation>& AnAnimation, bool Replace) = 0;
    virtual bool Process(float AStep) = 0;
  };
  struct IAnimationObject : rtl::IInterface {
    static constexpr rtl::TGUID IID = OV_GUID("{C4A19F3E-86D2-4B7A-9E05-D13F6A2B8C70}");
    virtual bool Process(float AStep) = 0;
    virtual void SetObject(rtl::TObject* AnObject) = 0;
    virtual rtl::TObject* GetObject() = 0;
    virtual void AddAnimation(int32_t AnId, const rtl::IPtr<IAnimation>& AnAnimation, bool Replace) = 0;
  };

  class TAnimationList : public rtl::TInterfacedObject, public IAnimationList {
    OV_CLASS(TAnimationList, rtl::TInterfacedObject)
    OV_INTERFACES(rtl::TInterfacedObject, IAnimationList)
  public:
    void SetIdentifier(int32_t AnIdentifier) override { FIdentifier = AnIdentifier; }
    int32_t GetIdentifier() override { return FIdentifier; }
    // With Replace every animation of the list is dropped first; the new one starts with weight 0.
    void Add(const rtl::IPtr<IAnimation>& AnAnimation, bool Replace) override;
    // One blending pass; false when the list is empty afterwards.
    bool Process(float AStep) override;
    int32_t Count() const { return FList.Length(); }

  private:
    int32_t FIdentifier = 0;
    TArrayArray<std::pair<rtl::IPtr<IAnimation>, float>> FList;
  };

  class TAnimationObject : public rtl::TInterfacedObject, public IAnimationObject {
    OV_CLASS(TAnimationObject, rtl::TInterfacedObject)
    OV_INTERFACES(rtl::TInterfacedObject, IAnimationObject)
  public:
    bool Process(float AStep) override;
    void SetObject(rtl::TObject* AnObject) override { FObject = AnObject; }
    rtl::TObject* GetObject() override { return FObject; }
    void AddAnimation(int32_t AnId, const rtl::IPtr<IAnimation>& AnAnimation, bool Replace) override;
    int32_t ListCount() const { return FAnimations.Length(); }

  private:
    rtl::TObject* FObject = nullptr;
    TArrayArray<rtl::IPtr<IAnimationList>> FAnimations;
  };

  // Stores the timer (nil: none) and makes TimerTriggered its tick handler.
  static void SetTimer(const rtl::IPtr<ITimer>& ATimer);
  static rtl::IPtr<ITimer> GetTimer();
  // Registers the animation for AnObject and kind AnId. Raises rtl::Exception "Please assign a timer
  // to animation system (TAnimationsEngine.SetTimer(your timer))." when no timer is set (the
  // animation stays registered); a timer that is not enabled gets the interval 30 ms and is enabled.
  static void AddAnimation(rtl::TObject* AnObject, int32_t AnId, bool Replace,
                           const rtl::IPtr<IAnimation>& AnAnimation);
  // The index of AnObject's entry, -1 when it has none.
  static int32_t GetIndexOfObject(rtl::TObject* AnObject);
  // One engine step; true while anything is animating.
  static bool Process(float AStep);
  // The timer's tick: one step of interval / 900 units; with nothing left the timer is disabled.
  static void TimerTriggered(rtl::TObject* Sender);

  // For tests and the unit's finalization: the number of object entries and of pooled entries and
  // lists.
  static int32_t ObjectCount();
  static int32_t PooledObjectCount();
  static int32_t PooledListCount();
};

class TDisplacementAnimation : public rtl::TInterfacedObject, public IAnimation {
  OV_CLASS(TDisplacementAnimation, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IAnimation)
public:
  // Moves AShape's displacement from AFrom to ATo in ADuration units, easing in over AnEaseIn units
  // and out over the last AnEaseOut units. Raises as TAnimationsEngine::AddAnimation does.
  static rtl::IPtr<IAnimation> Add(const rtl::IPtr<IShape>& AShape, const rtl::TPointF& AFrom,
                                   const rtl::TPointF& ATo, float ADuration, float AnEaseIn, float AnEaseOut,
                                   bool Replace);

  TDisplacementAnimation(const rtl::IPtr<IShape>& AShape, const rtl::TPointF& AFrom, const rtl::TPointF& ATo,
                         float ADuration, float AnEaseIn, float AnEaseOut);

  void Prepare() override;
  // SmoothStep up to the end of the ease-in, 1 until the ease-out starts, then SmoothStep down.
  float GetWeight() override;
  bool Process(float AWeight, float AStep) override;
  void Commit() override;
  void Invalidate() override { FDuration = -1; }

  float GetTime() const { return FTime; }

private:
  rtl::TPointF FFrom, FTo;
  rtl::IPtr<IShape> FNode;
  float FDuration, FInverseDuration, FTime, FUpTime, FFallTime;
};

// Unit finalization: drops every object entry, empties both pools and releases the timer.
void FinalizeSystemBeaconWardlingSceneAnimations();

}  // namespace wardling
