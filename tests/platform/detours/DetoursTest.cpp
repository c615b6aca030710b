/*
 * Checks that a host routine called through a function pointer, its slot, can be intercepted and
 * put back. Tests find a slot by the routine's address or by interface id and method name, and
 * InterceptCreate then puts an interceptor into it. The trampoline it returns goes into a global,
 * through which the interceptor calls the next routine down. Routines append a word to a log and
 * change the result, so the two together show what ran and in which order. A slot has to be
 * registered before it can be intercepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "detours/Detours.h"
#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"

namespace {

// --- a small host: one routine called through a slot, one interface method called through a slot ---

using TScaleRoutine = int (*)(int Value, std::string& Log);
using TMoveRoutine = void (*)(rtl::TObject* Self);

int HostScale(int Value, std::string& Log) {
  Log += "host;";
  return Value * 2;
}
// Registration passes this variable itself, so an interception shows up as a changed value here
// while CallScale stays as it is.
TScaleRoutine ScaleSlot = &HostScale;
int CallScale(int Value, std::string& Log) { return ScaleSlot(Value, Log); }

struct IFakeView : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5B0C6E21-7A43-4D8E-9F12-3C4D5E6F7A81}");
  virtual void MoveViewToCursor() = 0;
};
struct IOtherView : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6C1D7F32-8B54-4E9F-A023-4D5E6F7A8B92}");
};

class TFakeView;
void HostMoveViewToCursor(rtl::TObject* Self);
TMoveRoutine MoveSlot = &HostMoveViewToCursor;

class TFakeView : public rtl::TInterfacedObject, public IFakeView {
  OV_INTERFACES(rtl::TInterfacedObject, IFakeView)
public:
  void MoveViewToCursor() override { MoveSlot(this); }
  std::string Log;
};
void HostMoveViewToCursor(rtl::TObject* Self) { static_cast<TFakeView*>(Self)->Log += "host;"; }

// --- interceptors ---

TScaleRoutine InnerNext = nullptr;
// InnerScale and OuterScale have separate next pointers so that both can sit on one slot. The
// pointer must hold the trampoline before a call arrives, since the interceptor calls straight
// through it.
TScaleRoutine OuterNext = nullptr;
int InnerScale(int Value, std::string& Log) {
  int R = InnerNext(Value, Log);
  Log += "inner;";
  return R + 10;
}
int OuterScale(int Value, std::string& Log) {
  int R = OuterNext(Value, Log);
  Log += "outer;";
  return R + 100;
}
// Does not call on, so whatever lies below it stays silent and the result starts again from -1.
int Replace(int, std::string& Log) {
  Log += "replace;";
  return -1;
}

TMoveRoutine MoveNext = nullptr;
void HookedMove(rtl::TObject* Self) {
  MoveNext(Self);
  static_cast<TFakeView*>(Self)->Log += "hook;";
}

TScaleRoutine OneShotNext = nullptr;
// Gives up its trampoline first and then calls through it, so a removed trampoline must still lead
// to the host's routine while the interceptor is running.
int OneShotScale(int Value, std::string& Log) {
  EXPECT_TRUE(detours::InterceptRemove(OneShotNext));
  Log += "once;";
  return OneShotNext(Value, Log);
}

class Detours : public ::testing::Test {
protected:
  void SetUp() override {
    detours::RegisterRoutineSlot(reinterpret_cast<const void*>(&HostScale), ScaleSlot);
    detours::RegisterMethodSlot(IFakeView::IID, "MoveViewToCursor", MoveSlot);
  }
  void TearDown() override {
    // Ends whatever a failed test left installed, so the next test starts from the host's routines.
    detours::UnregisterSlot(ScaleSlot);
    detours::UnregisterSlot(MoveSlot);
  }
  static int Call(std::string& Log) { return CallScale(5, Log); }
};

TEST_F(Detours, AddressInterceptionRunsHostFirstAndRemovalRestores) {
  void* Exported = reinterpret_cast<void*>(&HostScale);  // as GetProcAddress answers it
  InnerNext = detours::InterceptCreate(Exported, &InnerScale);
  ASSERT_NE(InnerNext, nullptr);
  EXPECT_EQ(ScaleSlot, &InnerScale);

  std::string Log;
  EXPECT_EQ(Call(Log), 20);  // arguments pass through, the result comes back
  EXPECT_EQ(Log, "host;inner;");

  EXPECT_TRUE(detours::InterceptRemove(InnerNext));
  EXPECT_EQ(ScaleSlot, &HostScale);
  Log.clear();
  EXPECT_EQ(Call(Log), 10);
  EXPECT_EQ(Log, "host;");
  EXPECT_FALSE(detours::InterceptRemove(InnerNext)) << "removed twice";
}

TEST_F(Detours, InterfaceMethodInterceptedByNameForEveryObject) {
  rtl::IPtr<TFakeView> A = rtl::New<TFakeView>();
  rtl::IPtr<TFakeView> B = rtl::New<TFakeView>();
  rtl::IPtr<IFakeView> View(A.Get());
  // Names compare without regard to case, as the host's language compares them.
  MoveNext = detours::InterceptCreate(View, "moveviewtocursor", &HookedMove);
  ASSERT_NE(MoveNext, nullptr);

  // View refers to A, and B was not passed to InterceptCreate. Both log the hook because the
  // interception sits in MoveSlot, which the objects share.
  View->MoveViewToCursor();
  B->MoveViewToCursor();
  EXPECT_EQ(A->Log, "host;hook;");
  EXPECT_EQ(B->Log, "host;hook;");

  EXPECT_TRUE(detours::InterceptRemove(MoveNext));
  A->Log.clear();
  View->MoveViewToCursor();
  EXPECT_EQ(A->Log, "host;");
}

TEST_F(Detours, NestedInterceptionsRemovedInEitherOrder) {
  struct TCase {
    const char* Name;
    bool InnerFirst;
    int ResultAfterFirst;
    const char* LogAfterFirst;
  };
  // With both installed, 5 becomes 10, then 20, then 120. Without the inner one, 100 is added to
  // the host's 10, giving 110; without the outer one, the inner result of 20 remains.
  const TCase Cases[] = {
      {"inner first", true, 110, "host;outer;"},
      {"outer first", false, 20, "host;inner;"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // InnerScale goes in first and so lies next to the host. Removing it first takes out a middle
    // link: the slot keeps OuterScale, and OuterNext must now lead to the host.
    InnerNext = detours::InterceptCreate(&HostScale, &InnerScale);
    OuterNext = detours::InterceptCreate(&HostScale, &OuterScale);
    ASSERT_NE(InnerNext, nullptr);
    ASSERT_NE(OuterNext, nullptr);
    std::string Log;
    EXPECT_EQ(Call(Log), 120);
    EXPECT_EQ(Log, "host;inner;outer;");

    EXPECT_TRUE(detours::InterceptRemove(C.InnerFirst ? InnerNext : OuterNext));
    Log.clear();
    EXPECT_EQ(Call(Log), C.ResultAfterFirst);
    EXPECT_EQ(Log, C.LogAfterFirst) << "the removed routine must not run any more";

    EXPECT_TRUE(detours::InterceptRemove(C.InnerFirst ? OuterNext : InnerNext));
    EXPECT_EQ(ScaleSlot, &HostScale);
    Log.clear();
    EXPECT_EQ(Call(Log), 10);
    EXPECT_EQ(Log, "host;");
  }
}

TEST_F(Detours, OneSlotUnderAddressAndMethodNameChainsBothWays) {
  // Gives the slot that SetUp registered by address a second key. The result of 120 needs
  // interceptions made under either key to join one chain.
  detours::RegisterMethodSlot(IOtherView::IID, "Scale", ScaleSlot);
  InnerNext = detours::InterceptCreate(IOtherView::IID, "Scale", &InnerScale);
  OuterNext = detours::InterceptCreate(&HostScale, &OuterScale);
  ASSERT_NE(InnerNext, nullptr);
  ASSERT_NE(OuterNext, nullptr);
  std::string Log;
  EXPECT_EQ(Call(Log), 120);
  EXPECT_EQ(Log, "host;inner;outer;");
}

TEST_F(Detours, InterceptorMayRemoveItselfWhileRunning) {
  OneShotNext = detours::InterceptCreate(&HostScale, &OneShotScale);
  ASSERT_NE(OneShotNext, nullptr);
  std::string Log;
  EXPECT_EQ(Call(Log), 10);
  EXPECT_EQ(Log, "once;host;");
  EXPECT_EQ(ScaleSlot, &HostScale);
}

TEST_F(Detours, UnknownTargetsAnswerNothingAndLeaveTheSlot) {
  int NotExported = 0;
  rtl::IPtr<IFakeView> NoView;
  // In turn: an unregistered address, a null address, an unknown method name, a known name under
  // the wrong interface, and a null interface reference.
  EXPECT_EQ(detours::InterceptCreate(static_cast<const void*>(&NotExported), &Replace), nullptr);
  EXPECT_EQ(detours::InterceptCreate(static_cast<const void*>(nullptr), &Replace), nullptr);
  EXPECT_EQ(detours::InterceptCreate(IFakeView::IID, "MoveView", &HookedMove), nullptr);
  EXPECT_EQ(detours::InterceptCreate(IOtherView::IID, "MoveViewToCursor", &HookedMove), nullptr);
  EXPECT_EQ(detours::InterceptCreate(NoView, "MoveViewToCursor", &HookedMove), nullptr);
  // A routine of another type than the slot's would be called with the wrong arguments.
  EXPECT_EQ(detours::InterceptCreate(IFakeView::IID, "MoveViewToCursor", &Replace), nullptr);
  EXPECT_EQ(detours::InterceptCreate(&HostScale, static_cast<TScaleRoutine>(nullptr)), nullptr);
  EXPECT_EQ(ScaleSlot, &HostScale);
  EXPECT_EQ(MoveSlot, &HostMoveViewToCursor);

  EXPECT_FALSE(detours::InterceptRemove(static_cast<const void*>(nullptr)));
  EXPECT_FALSE(detours::InterceptRemove(&HostScale)) << "the host's routine is no trampoline";
}

TEST_F(Detours, TrampolinePoolRunsOutAndRefills) {
  std::vector<TScaleRoutine> Trampolines;
  for (size_t I = 0; I < detours::TTrampolineCount; ++I) {
    Trampolines.push_back(detours::InterceptCreate(&HostScale, &Replace));
    ASSERT_NE(Trampolines.back(), nullptr) << I;
  }
  EXPECT_EQ(detours::InterceptCreate(&HostScale, &InnerScale), nullptr);
  EXPECT_EQ(ScaleSlot, &Replace);

  // The first trampoline belongs to the bottom of the chain, so this frees one from beneath the
  // others.
  ASSERT_TRUE(detours::InterceptRemove(Trampolines.front()));
  InnerNext = detours::InterceptCreate(&HostScale, &InnerScale);
  ASSERT_NE(InnerNext, nullptr);
  std::string Log;
  // Replace answers -1 and InnerScale adds 10, which makes 9. The host is missing from the log
  // because Replace does not call on.
  EXPECT_EQ(Call(Log), 9);  // the newest runs and calls the one below it
  EXPECT_EQ(Log, "replace;inner;");
}

TEST_F(Detours, UnregisteringEndsInterceptionsAndRestoresTheSlot) {
  InnerNext = detours::InterceptCreate(&HostScale, &InnerScale);
  ASSERT_NE(InnerNext, nullptr);
  // Unregistering also ends the interceptions on the slot: the old trampoline is no longer known
  // and the host's address finds no slot. TearDown unregisters the same slot again, which has to
  // be harmless.
  detours::UnregisterSlot(ScaleSlot);
  EXPECT_EQ(ScaleSlot, &HostScale);
  EXPECT_FALSE(detours::InterceptRemove(InnerNext));
  EXPECT_EQ(detours::InterceptCreate(&HostScale, &OuterScale), nullptr);
}

TEST_F(Detours, BadRegistrationsRaise) {
  TScaleRoutine OtherSlot = &Replace;
  TScaleRoutine EmptySlot = nullptr;
  int Key = 0;
  // SetUp has already taken this key and the next one, whose different case does not make it new.
  // The two checks after them cover a null key and a slot without a routine.
  EXPECT_THROW(detours::RegisterRoutineSlot(reinterpret_cast<const void*>(&HostScale), OtherSlot),
               rtl::EArgumentException);
  EXPECT_THROW(detours::RegisterMethodSlot(IFakeView::IID, "MOVEVIEWTOCURSOR", OtherSlot),
               rtl::EArgumentException);
  EXPECT_THROW(detours::RegisterRoutineSlot(nullptr, OtherSlot), rtl::EArgumentException);
  EXPECT_THROW(detours::RegisterRoutineSlot(&Key, EmptySlot), rtl::EArgumentException);
  // The failed attempts changed nothing.
  InnerNext = detours::InterceptCreate(&HostScale, &InnerScale);
  ASSERT_NE(InnerNext, nullptr);
  EXPECT_EQ(ScaleSlot, &InnerScale);
  EXPECT_EQ(OtherSlot, &Replace);
}

// The workers write separate rows of Slots and Keys, so they meet only in the registry. A lost
// registration shows up below as a null trampoline.
TEST(DetoursRegistration, ConcurrentRegistrationsAllTakeEffect) {
  constexpr int Threads = 8;
  constexpr int PerThread = 64;
  static TScaleRoutine Slots[Threads][PerThread];
  static char Keys[Threads][PerThread];
  std::vector<std::thread> Workers;
  for (int T = 0; T < Threads; ++T)
    Workers.emplace_back([T] {
      for (int I = 0; I < PerThread; ++I) {
        Slots[T][I] = &HostScale;
        detours::RegisterRoutineSlot(&Keys[T][I], Slots[T][I]);
      }
    });
  for (std::thread& W : Workers) W.join();
  for (int T = 0; T < Threads; ++T)
    for (int I = 0; I < PerThread; ++I) {
      TScaleRoutine Trampoline = detours::InterceptCreate(static_cast<const void*>(&Keys[T][I]), &Replace);
      ASSERT_NE(Trampoline, nullptr);
      EXPECT_EQ(Slots[T][I], &Replace);
      // Removing inside the loop keeps one trampoline in use at a time, so the 512 checks do not
      // exhaust the pool. This test has no fixture, so it unregisters its slots itself.
      EXPECT_TRUE(detours::InterceptRemove(Trampoline));
      detours::UnregisterSlot(Slots[T][I]);
    }
}

}  // namespace
