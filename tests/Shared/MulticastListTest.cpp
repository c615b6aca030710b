/*
 * Tests the lists that hold event listeners and the editable list they share an interface family
 * with. Probes write their names to a shared log when called, so the log's order is the order of
 * dispatch; one-time hooks let a probe change the list or raise in the middle of a walk. A table
 * of cases walks each list twice, since the first walk shows the effect of a change under way and
 * the second the order it left behind. Later tests cover the change callback, reference counts,
 * index limits, sorting and interface queries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Shared/OvMulticastInterfaceList.h"
#include "vcl/Controls.h"

namespace penmark {
namespace {

using TLog = std::vector<std::string>;

// A listener that logs its calls; its hook runs once, on its next call.
class TProbe : public rtl::TInterfacedObject, public IOvIDEEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvIDEEvents)
public:
  TProbe(std::string AName, TLog* ALog) : Name(std::move(AName)), Log(ALog) {}
  void IDELoaded() override {
    Log->push_back(Name);
    // The hook is taken out before it runs, so it is spent even when it throws or when the walk
    // reaches the same probe again. Without that, the case that repeats the current listener would
    // add a new one on each repeat.
    if (auto H = std::exchange(Hook, nullptr)) H();
  }
  std::string Name;
  // Not owned: the log is a local of the test and is declared before the probes and the list that
  // use it.
  TLog* Log;
  std::function<void()> Hook;
};

using TList = TMulticastInterfaceList<IOvIDEEvents>;
using TListener = rtl::IPtr<IOvIDEEvents>;

void Raise(TList* List) {
  // The lambda returns nothing, so no listener can end this walk by handling the event. The test
  // with a bool lambda covers that.
  ForEachListener(List, [](const TListener& L) { L->IDELoaded(); });
}

// ---------------------------------------------------------------------------------------------
// Subscribing and walking

struct TWalkCase {
  const char* Name;
  // Builds the list from the probes A, B, C and a spare N, and may give a probe a hook.
  std::function<void(TList& L, std::vector<rtl::IPtr<TProbe>>& P)> Setup;
  // Hooks fire during this walk, so it shows how a change affects the walk it happens in.
  TLog FirstWalk;
  // The hooks are spent by now, so this is simply the list's order after the change.
  TLog SecondWalk;
  // Runs between the two walks when given.
  std::function<void(TList& L, std::vector<rtl::IPtr<TProbe>>& P)> Between = nullptr;
};

// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const TWalkCase& C, std::ostream* Os) { *Os << C.Name; }

class WalkTest : public ::testing::TestWithParam<TWalkCase> {};

TEST_P(WalkTest, DispatchOrderAndChangesDuringTheWalk) {
  TLog Log;
  std::vector<rtl::IPtr<TProbe>> P;
  // The order fixes the indexes used in the table: P[0] is A, P[1] is B, P[2] is C and P[3] is N.
  for (const char* N : {"A", "B", "C", "N"}) P.push_back(rtl::New<TProbe>(N, &Log));
  auto List = rtl::New<TList>();
  GetParam().Setup(*List, P);
  Raise(List);
  EXPECT_EQ(Log, GetParam().FirstWalk) << "first walk";
  Log.clear();
  if (GetParam().Between) GetParam().Between(*List, P);
  Raise(List);
  EXPECT_EQ(Log, GetParam().SecondWalk) << "second walk";
}

TListener As(const rtl::IPtr<TProbe>& P) { return TListener(P.Get()); }

// The expected logs match a walk by position that reads the count anew at each step. Changes in
// front of the current position therefore skip or repeat a listener. In the duplicate case Remove
// takes the first match, which turns A, B, A into B, A.
const TWalkCase WalkCases[] = {
    {"AddKeepsOrder", [](TList& L, auto& P) { L.Add(As(P[0])); L.Add(As(P[1])); },
     {"A", "B"}, {"A", "B"}},
    {"AddAtStartGoesFirstLatestFirst",
     [](TList& L, auto& P) { L.AddAtStart(As(P[0])); L.AddAtStart(As(P[1])); L.Add(As(P[2])); },
     {"B", "A", "C"}, {"B", "A", "C"}},
    {"DuplicateIsCalledTwiceAndOneRemoveLeavesOne",
     [](TList& L, auto& P) { L.Add(As(P[0])); L.Add(As(P[1])); L.Add(As(P[0])); },
     {"A", "B", "A"}, {"B", "A"}, [](TList& L, auto& P) { L.Remove(As(P[0])); }},
    {"RemovingItselfSkipsTheNext",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1])); L.Add(As(P[2]));
       // B stands at position 1. Once it is gone C slides to 1, the walk goes on to 2, which now
       // equals the count, and C is missed until the next walk.
       P[1]->Hook = [&L, &P] { L.Remove(As(P[1])); };
     },
     {"A", "B"}, {"A", "C"}},
    {"RemovingAnEarlierOneSkipsTheNext",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1])); L.Add(As(P[2]));
       // Removing A moves B to 0 and C to 1, so the next position, 2, is already the end and C is
       // skipped.
       P[1]->Hook = [&L, &P] { L.Remove(As(P[0])); };
     },
     {"A", "B"}, {"B", "C"}},
    {"RemovingALaterOneKeepsItFromBeingCalled",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1])); L.Add(As(P[2]));
       // C is gone before the walk gets to position 2, so a walk over a copy made at the start
       // would fail this case.
       P[0]->Hook = [&L, &P] { L.Remove(As(P[2])); };
     },
     {"A", "B"}, {"A", "B"}},
    {"RemovingTheLastTwoNeverReadsPastTheEnd",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1])); L.Add(As(P[2]));
       // One listener remains while the walk moves on to position 2. The end check has to be "not
       // below the count", since a check for equality with 1 would run past it.
       P[1]->Hook = [&L, &P] { L.Remove(As(P[1])); L.Remove(As(P[2])); };
     },
     {"A", "B"}, {"A"}},
    {"AddedDuringTheWalkIsCalledInIt",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1]));
       // N lands at position 2 and the count grows to 3 before the walk asks for it again, so N is
       // called in the same walk.
       P[0]->Hook = [&L, &P] { L.Add(As(P[3])); };
     },
     {"A", "B", "N"}, {"A", "B", "N"}},
    {"AddedAtStartDuringTheWalkRepeatsTheCurrent",
     [](TList& L, auto& P) {
       L.Add(As(P[0])); L.Add(As(P[1]));
       // N takes position 0 and pushes A to 1, which is the next position: A is called again, then
       // B at 2. N itself is first called in the second walk.
       P[0]->Hook = [&L, &P] { L.AddAtStart(As(P[3])); };
     },
     {"A", "A", "B"}, {"N", "A", "B"}},
};

// The case names become part of the test names, so each must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MulticastList, WalkTest, ::testing::ValuesIn(WalkCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An object that reaches IOvIDEEvents along two paths has two different pointers for it.
struct IPathA : IOvIDEEvents {
  static constexpr rtl::TGUID IID = OV_GUID("{4E3C2B1A-0F9E-4D8C-B7A6-958473625140}");
};
struct IPathB : IOvIDEEvents {
  static constexpr rtl::TGUID IID = OV_GUID("{5F4D3C2B-1A0F-4E9D-8C7B-A69584736251}");
};
// The two bases each bring their own IOvIDEEvents part, as neither inherits it virtually. The one
// IDELoaded overrides both.
class TTwoPaths : public rtl::TInterfacedObject, public IPathA, public IPathB {
  OV_INTERFACES(rtl::TInterfacedObject, IPathA, IPathB)
public:
  void IDELoaded() override {}
};

TEST(MulticastList, RemoveFindsTheItemByItsObjectNotByItsPointer) {
  auto Obj = rtl::New<TTwoPaths>();
  IOvIDEEvents* ViaA = static_cast<IPathA*>(Obj.Get());
  IOvIDEEvents* ViaB = static_cast<IPathB*>(Obj.Get());
  // Guards the premise: with equal pointers the removal below would prove nothing.
  ASSERT_NE(ViaA, ViaB);
  auto List = rtl::New<TList>();
  List->Add(TListener(ViaA));
  List->Remove(TListener(ViaB));
  EXPECT_EQ(List->GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Change callback, nil items, failing listeners

class TRecordingCallback : public IMulticastInterfaceListCallback<IOvIDEEvents> {
public:
  rtl::HRESULT QueryInterface(const rtl::TGUID&, void**) override { return rtl::E_NOINTERFACE; }
  // Nothing is counted and nothing is freed on release, so a test can keep the callback as a local
  // variable. It must then outlive the list that is given its address.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvIDEEvents>* List, const TListener& Item) override {
    // The count is read from the list inside the call, which shows whether the change was made
    // before or after the callback was told.
    Calls.push_back("added " + Name(Item) + " count " + std::to_string(List->GetCount()));
  }
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvIDEEvents>* List, const TListener& Item) override {
    Calls.push_back("removed " + Name(Item) + " count " + std::to_string(List->GetCount()));
  }
  // The cast is unchecked, so the lists observed here may hold only TProbe items.
  static std::string Name(const TListener& Item) { return static_cast<TProbe*>(rtl::GetObjectOf(Item))->Name; }
  TLog Calls;
};

TEST(MulticastList, CallbackSeesEveryChangeAfterItHappened) {
  TLog Log;
  auto A = rtl::New<TProbe>("A", &Log);
  auto B = rtl::New<TProbe>("B", &Log);
  TRecordingCallback Callback;
  {
    auto List = rtl::New<TList>(&Callback);
    List->AddAtStart(As(A));  // on an empty list: appended, told once
    List->AddAtStart(As(B));
    List->Remove(As(A));
    List->Remove(As(A));  // absent: nothing changes, nothing raised, still told
    EXPECT_EQ(List->GetCount(), 1);
    // Compares objects, not pointer values, in line with how Remove finds its item.
    EXPECT_TRUE(SameObject(List->GetItem(0), As(B)));
  }
  // Freeing the list releases B without telling the callback.
  EXPECT_EQ(Callback.Calls,
            (TLog{"added A count 1", "added B count 2", "removed A count 1", "removed A count 1"}));
  // Only the test's own reference is left, so the list gave its reference back when it was freed.
  EXPECT_EQ(B->RefCount(), 1);
}

TEST(MulticastList, NilIsRejectedWithTheUnitInTheMessage) {
  TRecordingCallback Callback;
  auto List = rtl::New<TList>(&Callback);
  // Pointers to members run the same check on both ways of subscribing.
  for (auto Subscribe : {&TList::Add, &TList::AddAtStart}) {
    try {
      (List.Get()->*Subscribe)(nullptr);
      // Reached only when no exception came. It records a failure and lets the loop go on with the
      // other method.
      ADD_FAILURE() << "nil accepted";
    } catch (const rtl::EAssertionFailed& E) {
      EXPECT_NE(E.Message().find("OvMulticastInterfaceList"), std::string::npos) << E.Message();
    }
  }
  EXPECT_EQ(List->GetCount(), 0);
  // The check on nil comes before any change, so the callback has nothing to hear of.
  EXPECT_TRUE(Callback.Calls.empty());
}

TEST(MulticastList, ARaisingListenerDoesNotStopTheOthers) {
  TLog Log;
  auto A = rtl::New<TProbe>("A", &Log);
  auto B = rtl::New<TProbe>("B", &Log);
  auto C = rtl::New<TProbe>("C", &Log);
  // One hook throws the library's exception and the next a standard one, so a walk that caught
  // only the library's type would stop at B.
  A->Hook = [] { throw rtl::Exception("listener failed"); };
  B->Hook = [] { throw std::runtime_error("not a library error either"); };
  auto List = rtl::New<TList>();
  for (auto& P : {A, B, C}) List->Add(As(P));
  Raise(List);
  EXPECT_EQ(Log, (TLog{"A", "B", "C"}));
}

TEST(MulticastList, AHandlingListenerEndsTheWalkButARaisingOneDoesNot) {
  TLog Log;
  auto A = rtl::New<TProbe>("A", &Log);
  auto B = rtl::New<TProbe>("B", &Log);
  auto C = rtl::New<TProbe>("C", &Log);
  auto List = rtl::New<TList>();
  for (auto& P : {A, B, C}) List->Add(As(P));
  // The bool result decides: true ends the walk, false goes on. A throws after it has logged and
  // so never returns a result, which counts as not handled. B then returns true and C is not
  // called.
  ForEachListener(List, [&](const TListener& L) -> bool {
    L->IDELoaded();
    auto* P = static_cast<TProbe*>(rtl::GetObjectOf(L));
    if (P == A.Get()) throw rtl::Exception("raised before handling");
    return P == B.Get();  // B handles the event
  });
  EXPECT_EQ(Log, (TLog{"A", "B"}));
}

TEST(MulticastList, ReleasingTheListenersGoesOnWhenOneRaisesWhileDying) {
  struct TDiesBadly : public rtl::TInterfacedObject, public IOvIDEEvents {
    OV_INTERFACES(rtl::TInterfacedObject, IOvIDEEvents)
  public:
    void IDELoaded() override {}
    void BeforeDestruction() override { throw rtl::Exception("cannot die"); }
  };
  TLog Log;
  // Create returns a bare pointer, so no reference is held by the test. Bad must not be used after
  // the list is freed.
  auto* Bad = rtl::Create<TDiesBadly>();
  auto Good = rtl::New<TProbe>("G", &Log);
  auto List = rtl::New<TList>();
  List->Add(TListener(Good.Get()));
  List->Add(TListener(Bad));  // the list now holds Bad's only reference
  EXPECT_EQ(Good->RefCount(), 2);
  // Dropping the last reference to the list releases its items, and Bad's last release runs
  // BeforeDestruction, which throws. That exception must not leave Reset.
  EXPECT_NO_THROW(List.Reset());  // Bad's failed destruction still frees it
  EXPECT_EQ(Good->RefCount(), 1);
}

TEST(MulticastList, AWalkKeepsItsListAlive) {
  TLog Log;
  auto A = rtl::New<TProbe>("A", &Log);
  rtl::IPtr<IOvAPIEnumerator<IOvIDEEvents>> Walk;
  {
    auto List = rtl::New<TList>();
    List->Add(As(A));
    // The enumerator outlives the block, and the list's only other reference ends with it.
    // MoveNext below works only if the enumerator holds the list.
    Walk = List->GetEnumerator();
  }
  ASSERT_TRUE(Walk->MoveNext());
  EXPECT_TRUE(SameObject(Walk->GetCurrent(), As(A)));
  EXPECT_FALSE(Walk->MoveNext());
  // Goes back to before the first item, so MoveNext has to be called again before GetCurrent.
  Walk->Reset();
  EXPECT_TRUE(Walk->MoveNext());
}

// ---------------------------------------------------------------------------------------------
// The editable list

using TControls = TOvList<vcl::TWinControl>;

// A list object reaches IOvAPIReadOnlyList along two paths; these pick one.
IOvAPIReadOnlyList<vcl::TWinControl>* ReadOnly(TOvReadOnlyList<vcl::TWinControl>* L) { return L; }
template <class L>
rtl::IPtr<rtl::IInterface> Unknown(const rtl::IPtr<L>& P) {
  // A list can contain more than one IInterface base, which makes a direct conversion ambiguous.
  // The cast picks the one that belongs to TInterfacedObject.
  return rtl::IPtr<rtl::IInterface>(static_cast<rtl::TInterfacedObject*>(P.Get()));
}

std::vector<std::string> Names(TOvReadOnlyList<vcl::TWinControl>* L) {
  std::vector<std::string> R;
  for (int32_t I = 0; I < L->GetCount(); ++I) R.push_back(L->GetItem(I)->GetName());
  return R;
}

// The controls belong to Owner and the lists just point at them. Indexes 0 to 2 are a, b, c and 3
// to 5 are x, y, z.
class EditableList : public ::testing::Test {
protected:
  void SetUp() override {
    Owner = rtl::Create<rtl::TComponent>();
    for (const char* N : {"a", "b", "c", "x", "y", "z"}) {
      auto* C = rtl::Create<vcl::TWinControl>(Owner);
      C->SetName(N);
      Controls.push_back(C);
    }
  }
  // Frees the controls along with their owner. The lists local to a test body are gone by then, so
  // none is left with dead pointers.
  void TearDown() override { Owner->Free(); }
  rtl::IPtr<TControls> ListOf(std::initializer_list<int> Indexes) {
    auto L = rtl::New<TControls>();
    for (int I : Indexes) L->Add(Controls[I]);
    return L;
  }
  rtl::TComponent* Owner = nullptr;
  std::vector<vcl::TWinControl*> Controls;
};

TEST_F(EditableList, InsertsAListInItsOrderAlsoIntoItself) {
  auto L = ListOf({3, 4});
  // The whole list goes in as one block. Inserting its items one by one at index 0 would turn them
  // round to c, b, a.
  L->Insert(0, ReadOnly(ListOf({0, 1, 2})));
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c", "x", "y"}));
  // Source and target are the same list, so its five items must be fixed before it grows; a loop
  // that kept reading the count would not end. The copy starts at index 5 with "a".
  L->Insert(L->GetCount(), ReadOnly(L));
  EXPECT_EQ(L->GetCount(), 10);
  EXPECT_EQ(Names(L)[5], "a");
}

TEST_F(EditableList, IndexesOutsideTheListRaiseAndChangeNothing) {
  auto L = ListOf({0, 1});
  // The list has two items, so reading, setting, deleting and swapping take 0 to 1, while Insert
  // also takes 2. Each call lies just outside its range.
  std::function<void()> Calls[] = {
      [&] { L->GetItem(2); },           [&] { L->GetItem(-1); },       [&] { L->Delete(2); },
      [&] { L->SetItem(2, Controls[5]); }, [&] { L->Swap(0, 2); },       [&] { L->Insert(3, Controls[5]); },
      [&] { L->Insert(-1, Controls[5]); },
  };
  for (auto& Call : Calls) EXPECT_THROW(Call(), rtl::EArgumentOutOfRangeException);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b"}));
  L->Insert(2, Controls[5]);  // Count itself appends
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "z"}));
}

TEST_F(EditableList, SortsWithTheComparerAndLosesNothingWhenItRaises) {
  auto L = ListOf({2, 0, 1});
  auto ByName = MakeComparer<vcl::TWinControl>(
      [](vcl::TWinControl* A, vcl::TWinControl* B) { return A->GetName().compare(B->GetName()); });
  L->Sort(ByName);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c"}));
  auto Failing = MakeComparer<vcl::TWinControl>([](auto*, auto*) -> int32_t { throw rtl::Exception("no"); });
  // Reverses the sorted list first, so that the last check can tell an untouched list from one
  // that was sorted after all.
  L->Swap(0, 2);
  EXPECT_THROW(L->Sort(Failing), rtl::Exception);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(EditableList, ControlListNeitherCountsNorFreesItsControls) {
  // The test keeps its own share of the store, so it can look at the contents after both lists are
  // gone.
  auto Shared = std::make_shared<TOvBackingList<vcl::TWinControl>>();
  {
    auto L = TControls::CreateWrapping(Shared);
    L->Add(Controls[0]);
    L->Add(Controls[0]);
    // Takes out one of the two equal entries, which leaves a count of 1.
    L->Remove(Controls[0]);
    auto View = TOvReadOnlyList<vcl::TWinControl>::CreateWrapping(Shared);
    EXPECT_EQ(View->GetCount(), 1);  // the wrapping list shares the store
  }
  // Both lists are gone; the control is still its owner's and alive.
  EXPECT_EQ(Shared->size(), 1u);
  // All six controls are still registered with their owner, so neither Remove nor the end of the
  // lists freed one.
  EXPECT_EQ(Owner->ComponentCount(), 6);
  EXPECT_EQ(Owner->FindComponent("a"), Controls[0]);
  EXPECT_EQ(Controls[0]->ClassName(), "TWinControl");
}

TEST(ListFamily, EveryListAnswersTheReadOnlyListWhateverItsItems) {
  // The items are held as plain IInterface pointers, so the queries below learn nothing from the
  // static type of a list.
  std::vector<std::pair<const char*, rtl::IPtr<rtl::IInterface>>> Lists = {
      {"read-only of controls", Unknown(rtl::New<TOvReadOnlyList<vcl::TWinControl>>())},
      {"editable of controls", Unknown(rtl::New<TOvList<vcl::TWinControl>>())},
      {"editable of views", Unknown(rtl::New<TOvList<hostapi::IHSAEditView>>())},
      {"listeners", Unknown(rtl::New<TList>())},
      {"file-diff listeners", Unknown(rtl::New<TOvFileDiffMulticastInterfaceList>())},
  };
  for (auto& [Name, L] : Lists) {
    // One GUID for every type argument: asking with any T finds the list.
    EXPECT_TRUE(rtl::Supports<IOvAPIReadOnlyList<rtl::IInterface>>(L)) << Name;
    EXPECT_TRUE(rtl::Supports<IOvAPIEnumerable<rtl::IInterface>>(L)) << Name;
  }
  auto Listeners = rtl::New<TList>();
  auto Enumerator = Listeners->GetEnumerator();
  EXPECT_TRUE(rtl::Supports<IOvAPIEnumerator<IOvIDEEvents>>(Enumerator));
  // An enumerator is no list, so this query must fail. It shows that the successes above are not
  // just a yes to everything.
  EXPECT_FALSE(rtl::Supports<IOvAPIReadOnlyList<IOvIDEEvents>>(Enumerator));
}

}  // namespace
}  // namespace penmark
