/*
 * Covers objects that take part in interface queries but are not freed by reference counting, and
 * a set of small helpers for file names, system versions and rectangles. The first group releases
 * interface pointers and then frees the object by hand, with a flag telling when the destructor
 * ran. The version test replaces the reported system version for the whole process and has to put
 * it back.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "Shared/OvOstrelCompat.h"
#include "Shared/OvRefcountedObjects.h"
#include "win/Version.h"

namespace penmark {
namespace {

struct IPinged : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{A3F1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C5D}");
  virtual int Ping() = 0;
};
struct INotThere : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{B4A2D3E5-6F70-4B8C-9DAE-1F203B4C5D6E}");
};

class TOwnedService : public TNonRefcountedObject, public IPinged {
  OV_INTERFACES(TNonRefcountedObject, IPinged)
public:
  // Freed is written by the destructor, so the variable must live longer than the object.
  explicit TOwnedService(bool* Freed) : FFreed(Freed) {}
  ~TOwnedService() override { *FFreed = true; }
  int Ping() override { return 7; }

private:
  bool* FFreed;
};

TEST(NonRefcounted, LastReleaseLeavesObjectAliveAndUnknownQueriesFail) {
  bool Freed = false;
  auto* S = rtl::Create<TOwnedService>(&Freed);
  {
    // The object has two IInterface bases, one through IPinged and one through
    // TNonRefcountedObject. The inner cast picks one, as a direct conversion would be ambiguous.
    rtl::IPtr<IPinged> P = rtl::Supports<IPinged>(static_cast<rtl::IInterface*>(static_cast<TNonRefcountedObject*>(S)));
    ASSERT_TRUE(P);
    EXPECT_EQ(P->AddRef(), -1);
    // The -1 says that no count is kept. The pair of calls and the end of P therefore leave the
    // object alive until Free.
    EXPECT_EQ(P->Release(), -1);
  }
  EXPECT_FALSE(Freed);
  void* Out = reinterpret_cast<void*>(1);
  EXPECT_EQ(S->QueryInterface(INotThere::IID, &Out), rtl::E_NOINTERFACE);
  EXPECT_EQ(S->Ping(), 7);
  S->Free();
  EXPECT_TRUE(Freed);
}

TEST(NonRefcounted, ComponentIsNotCounted) {
  auto* C = rtl::Create<TNonRefcountedComponent>();
  {
    rtl::IPtr<rtl::IInterface> P = rtl::Supports<rtl::IInterface>(static_cast<rtl::IInterface*>(C));
    ASSERT_TRUE(P);
    EXPECT_EQ(P->Release(), -1);
  }
  void* Out = nullptr;
  EXPECT_EQ(C->QueryInterface(INotThere::IID, &Out), rtl::E_NOINTERFACE);
  // Releasing the interface does not destroy the component, so the test has to free it itself.
  C->Free();
}

TEST(OstrelCompat, FileNameComparerIgnoresCaseConsistently) {
  rtl::IPtr<rtl::IEqualityComparer<std::string>> Cmp = rtl::NewAs<rtl::IEqualityComparer<std::string>, TKQCompatStringComp>();
  EXPECT_TRUE(Cmp->Equals("C:\\Src\\Unit1.PAS", "c:\\src\\unit1.pas"));
  // Names that compare equal must also hash equal, or a hash map would search the wrong bucket and
  // miss them.
  EXPECT_EQ(Cmp->GetHashCode("C:\\Src\\Unit1.PAS"), Cmp->GetHashCode("c:\\src\\unit1.pas"));
  // The first letter is outside ASCII, so folding only A to Z would fail here.
  EXPECT_TRUE(Cmp->Equals("Ärger.pas", "ärger.PAS"));
  EXPECT_EQ(Cmp->GetHashCode("Ärger.pas"), Cmp->GetHashCode("ärger.PAS"));
  // One name is the start of the other, so a comparison that stops at the shorter length would
  // wrongly match.
  EXPECT_FALSE(Cmp->Equals("unit1.pas", "unit1.pas2"));
  EXPECT_FALSE(Cmp->Equals("unit1.pas", "unit2.pas"));
  // As a dictionary key, as the file-name maps use it.
  std::unordered_map<std::string, int, rtl::TComparerHash<std::string>, rtl::TComparerEqual<std::string>> Map(
      8, rtl::TComparerHash<std::string>{Cmp}, rtl::TComparerEqual<std::string>{Cmp});
  Map["/Work/Main.pas"] = 1;
  EXPECT_EQ(Map.count("/work/MAIN.pas"), 1u);
}

TEST(OstrelCompat, WindowsVersionTests) {
  struct Case {
    uint32_t Major, Minor;
    bool Vista, Win8;
  };
  // The limits are 6.0 and 6.2, and the cases lie on both sides of each. With 10.0 the minor
  // number is below 2, so a test that compared it without regard to the major number would fail.
  for (Case C : {Case{5, 1, false, false}, Case{6, 0, true, false}, Case{6, 1, true, false}, Case{6, 2, true, true},
                 Case{6, 3, true, true}, Case{10, 0, true, true}}) {
    win::SetOSVersionForTesting(C.Major, C.Minor, 0);
    EXPECT_EQ(IsVistaOrLater(), C.Vista) << C.Major << "." << C.Minor;
    EXPECT_EQ(IsWindows8OrLater(), C.Win8) << C.Major << "." << C.Minor;
  }
  // The override is global, so tests that run later would otherwise see version 10.0.
  win::ResetOSVersionForTesting();
  EXPECT_TRUE(UseFlatCellBackground());
}

TEST(OstrelCompat, RectanglesAndDistance) {
  // The values are left, top, right and bottom: width 30 - 10 = 20, height 60 - 20 = 40, centre
  // (20, 40).
  rtl::TRect R{10, 20, 30, 60};
  EXPECT_EQ(RectWidth(R), 20);
  EXPECT_EQ(RectHeight(R), 40);
  EXPECT_EQ(RectCenterPoint(R), (rtl::TPoint{20, 40}));
  EXPECT_TRUE(RectContains(R, {10, 20}));
  EXPECT_FALSE(RectContains(R, {30, 20}));  // right and bottom edges are outside
  EXPECT_FALSE(RectContains(R, {10, 60}));
  // Each amount applies to both sides: -2 moves left to 12 and right to 28, 5 moves top to 15 and
  // bottom to 65. R is changed in place.
  RectInflate(R, -2, 5);
  EXPECT_EQ(R, (rtl::TRect{12, 15, 28, 65}));
  EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5.0);
  EXPECT_DOUBLE_EQ(PointDistance({-1, 2}, {-1, 2}), 0.0);
}

}  // namespace
}  // namespace penmark
