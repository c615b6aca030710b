/*
 * Exercises the life cycle of objects: construction and destruction hooks, reference counts,
 * interface queries, weak references, and components with owners and unique names. The small
 * classes at the top of each group record what happens to them, mostly by raising a counter that
 * lives in the test, so it can still be read after the object is gone. Counted objects are held in
 * IPtr, while the others are made with Create and ended with Free, or sit on the stack. The last
 * tests compare exact texts of assertions, GUIDs and assignment errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Classes.h"
#include "rtl/InterfacedObject.h"

namespace rtl {
namespace {

struct IGreeter : IInterface {
  static constexpr TGUID IID = OV_GUID("{1D7A3C52-8B0E-4F61-9A2D-3E4B5C6D7E8F}");
  virtual std::string Greet() = 0;
};
struct IUnused : IInterface {
  static constexpr TGUID IID = OV_GUID("{2E8B4D63-9C1F-4072-AB3E-4F5C6D7E8F90}");
};

class TBaseGreeter : public TInterfacedObject, public IGreeter {
  OV_CLASS(TBaseGreeter, TInterfacedObject)
  OV_INTERFACES(TInterfacedObject, IGreeter)
public:
  std::string Greet() override { return "base"; }
  // Calls the virtual Greet, so the stored text shows which override was reachable at this moment.
  // Called from the constructor of TBaseGreeter it would be "base" even for a derived object.
  void AfterConstruction() override { SeenInAfterConstruction = Greet(); }
  std::string SeenInAfterConstruction;
};

class TDerivedGreeter : public TBaseGreeter {
public:
  std::string Greet() override { return "derived"; }
};

OV_DEFINE_CLASS(TBaseGreeter, "Test.Greeters") {}

TEST(ObjectModel, AfterConstructionReachesMostDerivedOverride) {
  IPtr<TDerivedGreeter> G = New<TDerivedGreeter>();
  EXPECT_EQ(G->SeenInAfterConstruction, "derived");
  EXPECT_EQ(G->RefCount(), 1);
}

// Hands out references to itself in AfterConstruction and in BeforeDestruction.
class TSelfSharing : public TInterfacedObject, public IGreeter {
  OV_INTERFACES(TInterfacedObject, IGreeter)
public:
  explicit TSelfSharing(int* Frees) : FFrees(Frees) {}
  ~TSelfSharing() override { ++*FFrees; }
  std::string Greet() override { return "x"; }
  // Me raises the count and drops it again while creation is still under way. If that drop counted
  // as the last release, the object would be freed before its creator receives it.
  void AfterConstruction() override { IPtr<IGreeter> Me(this); }
  void BeforeDestruction() override {
    IPtr<IGreeter> Me(this);
    // A query during destruction takes a second reference; releasing both must not start the
    // destruction again.
    IPtr<IGreeter> Again = Supports<IGreeter>(Me);
  }

private:
  int* FFrees;
};

TEST(ObjectModel, SelfReferencesDuringConstructionAndDestructionFreeOnce) {
  int Frees = 0;
  {
    IPtr<IGreeter> G = NewAs<IGreeter, TSelfSharing>(&Frees);
    EXPECT_EQ(Frees, 0);
  }
  // Two frees here would mean that a reference dropped in BeforeDestruction had run the destructor
  // a second time.
  EXPECT_EQ(Frees, 1);
}

// Takes and drops a reference to itself inside its constructor, as setters that announce changes do.
class TTouchesItselfEarly : public TInterfacedObject, public IGreeter {
  OV_INTERFACES(TInterfacedObject, IGreeter)
public:
  TTouchesItselfEarly() { IPtr<IGreeter> Me(this); }
  std::string Greet() override { return "early"; }
};

TEST(ObjectModel, ConstructorMayHandOutItself) {
  IPtr<TTouchesItselfEarly> G = New<TTouchesItselfEarly>();
  // The reference taken and dropped in the constructor leaves no trace: G alone accounts for the
  // count of 1.
  EXPECT_EQ(G->RefCount(), 1);
  EXPECT_EQ(G->Greet(), "early");
}

class TFailsToDie : public TObject {
public:
  explicit TFailsToDie(int* Deletes) : FDeletes(Deletes) {}
  ~TFailsToDie() override { ++*FDeletes; }
  void BeforeDestruction() override { throw Exception("cannot die"); }

private:
  int* FDeletes;
};

TEST(ObjectModel, FreeDeletesEvenWhenBeforeDestructionRaises) {
  int Deletes = 0;
  auto* O = Create<TFailsToDie>(&Deletes);
  EXPECT_THROW(O->Free(), Exception);
  // The exception reaches the caller, yet the destructor has run, so O is dangling from here on.
  EXPECT_EQ(Deletes, 1);
}

TEST(ObjectModel, SupportsAnswersListedInterfacesOnly) {
  IPtr<TBaseGreeter> G = New<TBaseGreeter>();
  EXPECT_FALSE(Supports<IUnused>(G.Get()));
  // A null interface pointer is a valid question and is answered with no.
  EXPECT_FALSE(Supports<IUnused>(static_cast<IGreeter*>(nullptr)));
  // The casts reduce the object to a bare IInterface pointer, so the answer has to come from the
  // object and not from the static type.
  IPtr<IGreeter> I = Supports<IGreeter>(static_cast<IInterface*>(static_cast<IGreeter*>(G.Get())));
  ASSERT_TRUE(I);
  EXPECT_EQ(I->Greet(), "base");
  // Identity goes through the implementing object, whatever interface pointer is held.
  IPtr<IInterface> Unknown = Supports<IInterface>(I);
  EXPECT_TRUE(SameObject(Unknown.Get(), I.Get()));
  EXPECT_EQ(GetObjectOf(I), static_cast<TObject*>(G.Get()));
}

TEST(ObjectModel, WeakReferenceClearsWhenObjectDies) {
  TWeak<IGreeter> W;
  {
    IPtr<IGreeter> G = NewAs<IGreeter, TBaseGreeter>();
    W = G;
    EXPECT_TRUE(W.Lock());
  }
  // G was the last strong reference, so the end of the block destroyed the object. W did not keep
  // it alive and now tests as empty.
  EXPECT_FALSE(W);
  EXPECT_FALSE(W.Lock());
}

class THandlers : public TObject {
public:
  void A(TObject*) { ++Calls; }
  void B(TObject*) { ++Calls; }
  int Calls = 0;
};

TEST(ObjectModel, MethodEqualityNamesObjectAndMember) {
  THandlers X, Y;
  TNotifyEvent XA = MakeMethod(&X, &THandlers::A);
  EXPECT_TRUE(XA == MakeMethod(&X, &THandlers::A));
  EXPECT_FALSE(XA == MakeMethod(&X, &THandlers::B));
  EXPECT_FALSE(XA == MakeMethod(&Y, &THandlers::A));
  XA(nullptr);
  EXPECT_EQ(X.Calls, 1);
  XA.Clear();
  EXPECT_FALSE(XA);
  EXPECT_TRUE(XA == nullptr);
}

class TWatcher : public TComponent {
public:
  using TComponent::TComponent;
  std::vector<TComponent*> Removed;

protected:
  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    // Recorded after the base class has handled the message, and only for removals. The pointer
    // serves for comparison, since the component is going away.
    if (Op == TOperation::opRemove) Removed.push_back(C);
  }
};

class TCounted : public TComponent {
public:
  TCounted(TComponent* Owner, int* Frees) : TComponent(Owner), FFrees(Frees) {}
  ~TCounted() override { ++*FFrees; }

private:
  int* FFrees;
};

TEST(ObjectModel, OwnerFreesComponentsAndWatchersHearOfIt) {
  int Frees = 0;
  TWatcher* Watcher = Create<TWatcher>();
  TComponent* Owner = Create<TComponent>();
  TCounted* A = Create<TCounted>(Owner, &Frees);
  A->SetName("First");
  Create<TCounted>(Owner, &Frees)->SetName("Second");
  A->FreeNotification(Watcher);
  EXPECT_EQ(Owner->FindComponent("first"), A);
  // The component is created and owned before its renaming fails on the duplicate name. It stays
  // with Owner without that name, which is why three frees are counted below and not two.
  EXPECT_THROW(Create<TCounted>(Owner, &Frees)->SetName("FIRST"), EComponentError);
  EXPECT_THROW(A->SetName("1st"), EComponentError);
  Owner->Free();
  EXPECT_EQ(Frees, 3);
  // Only A was registered with FreeNotification, so the watcher hears of one removal although
  // three components die.
  ASSERT_EQ(Watcher->Removed.size(), 1u);
  EXPECT_EQ(Watcher->Removed[0], A);
  Watcher->Free();
}

// Among many components names are found through an index: it follows renames, removals, frees and
// components moved to another owner, and still ignores case.
TEST(ObjectModel, NamesStayUniqueAndFoundAmongManyComponents) {
  TComponent* Owner = Create<TComponent>();
  TComponent* Other = Create<TComponent>();
  std::vector<TComponent*> Made;
  for (int I = 0; I < 100; ++I) {
    Made.push_back(Create<TComponent>(Owner));
    Made.back()->SetName("C" + std::to_string(I));
  }
  EXPECT_EQ(Owner->FindComponent("c7"), Made[7]);
  Made[7]->SetName("Renamed");
  EXPECT_EQ(Owner->FindComponent("C7"), nullptr);
  EXPECT_EQ(Owner->FindComponent("RENAMED"), Made[7]);
  Made[7]->SetName("renamed");  // only the case changes
  EXPECT_EQ(Owner->FindComponent("Renamed"), Made[7]);
  // A refused rename changes nothing: the component is still found under its old name on the next
  // line.
  EXPECT_THROW(Made[8]->SetName("RENAMED"), EComponentError);
  EXPECT_EQ(Owner->FindComponent("C8"), Made[8]);

  // Inserting into another owner takes the component away from the first, along with its entry
  // among the names there.
  Other->InsertComponent(Made[9]);
  EXPECT_EQ(Owner->FindComponent("C9"), nullptr);
  EXPECT_EQ(Other->FindComponent("c9"), Made[9]);
  Made[10]->Free();
  EXPECT_EQ(Owner->FindComponent("C10"), nullptr);
  // An empty name removes the component from the search but not from its owner, so it still counts
  // below.
  Made[11]->SetName("");
  EXPECT_EQ(Owner->FindComponent("C11"), nullptr);
  TComponent* Again = Create<TComponent>(Owner);
  Again->SetName("C10");  // the name of the freed one is free again
  EXPECT_EQ(Owner->FindComponent("c10"), Again);
  // Of the 100 made, one moved to Other and one was freed, then Again was added: 100 - 2 + 1 = 99,
  // with Again last at index 98.
  EXPECT_EQ(Owner->ComponentCount(), 99);
  EXPECT_EQ(Owner->Components(98), Again);
  Owner->Free();
  Other->Free();
}

TEST(ObjectModel, RemovedFreeNotificationIsNotSent) {
  TWatcher* Watcher = Create<TWatcher>();
  TComponent* C = Create<TComponent>();
  C->FreeNotification(Watcher);
  C->RemoveFreeNotification(Watcher);
  C->Free();
  EXPECT_TRUE(Watcher->Removed.empty());
  Watcher->Free();
}

TEST(ObjectModel, AssertionTextCarriesFileAndLine) {
  int Line = 0;
  try {
    // Names the line directly below, so the assertion must stay right after this statement.
    Line = __LINE__ + 1;
    OV_ASSERT(1 == 2, "Creating multiple instances of singleton TThing");
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), "Creating multiple instances of singleton TThing (" + std::string(__FILE__) + ", line " +
                               std::to_string(Line) + ")");
  }
  try {
    OV_ASSERT(false);
    FAIL();
  } catch (const EAssertionFailed& E) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test; the rest of the text depends on file and line.
    EXPECT_EQ(E.Message().rfind("Assertion failure (", 0), 0u);
  }
}

TEST(ObjectModel, GuidTextRoundTrip) {
  constexpr TGUID G = OV_GUID("{f09c88c1-8e45-4616-a550-bc87ae77359f}");
  static_assert(G.D1 == 0xF09C88C1 && G.D4[7] == 0x9F);
  EXPECT_EQ(G.ToString(), "{F09C88C1-8E45-4616-A550-BC87AE77359F}");
  EXPECT_EQ(TGUID::FromString(G.ToString()), G);
  TGUID R = TGUID::NewGuid();
  EXPECT_EQ(TGUID::FromString(R.ToString()), R);
  EXPECT_FALSE(R == TGUID::NewGuid());
  // One digit short: 37 characters where a valid text has 38.
  EXPECT_THROW(TGUID::FromString("{F09C88C1-8E45-4616-A550-BC87AE77359}"), EConvertError);
  // Two extra digits make up for the missing braces, so the length is 38 as in a valid text and a
  // check of the length alone would let it through.
  EXPECT_THROW(TGUID::FromString("F09C88C1-8E45-4616-A550-BC87AE77359F00"), EConvertError);
}

TEST(ObjectModel, AssignErrorNamesBothClasses) {
  TPersistent* A = Create<TPersistent>();
  TComponent* C = Create<TComponent>();
  try {
    A->Assign(C);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TComponent to a TPersistent");
  }
  try {
    A->Assign(nullptr);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a nil to a TPersistent");
  }
  A->Free();
  C->Free();
}

}  // namespace
}  // namespace rtl
