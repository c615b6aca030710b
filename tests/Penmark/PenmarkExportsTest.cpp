// The exports of the real OrvanePenmark.dll, bound by name as plug-ins bind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Penmark/OvPenmarkExports.h"
#include "platform/host/HostTestSupport.h"
#include "win/Modules.h"
#include "win/Registry.h"

namespace penmark {
namespace {

using TNotifierProc = void (*)(IOvEditorNotifier**);
using TPainterProc = void (*)(IOvEditorPainter**);
using TOptionsProc = void (*)(IOvEditorOptions**);
using TAttributionProc = void (*)(std::string&);

// Counts its references, to see an export release what the caller's variable held.
class TCounted : public rtl::TInterfacedObject, public IOvEditorOptions {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorOptions)
public:
  void Reload() override {}
  vcl::TColor GetColor(TEditorDisplayItem) override { return 0; }
  bool GetGutterVisible() override { return false; }
  int32_t GetGutterWidth() override { return 0; }
  bool GetRightMarginVisible() override { return false; }
  int32_t GetRightMarginChars() override { return 0; }
  void GetEditorFont(vcl::TFont*) override {}
};

// Loads the library anew for each test and checks at the end that it is really gone, so a service
// created in one test cannot be found by the next. The checks that nothing exists before the first
// creating call depend on this.
class PenmarkExports : public hosttest::HostTest {
protected:
  void SetUp() override {
    // A registry of its own with the host's editor settings, which the options read.
    win::UseMemoryRegistry();
    HostTest::SetUp();
    Host->InstallEditorSettings();
    Library = win::LoadLibraryW(OV_PENMARK_DLL);
    ASSERT_TRUE(Library);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so Library may still be null here. The
    // host and the registry are put back in either case.
    if (Library) {
      win::FreeLibrary(Library);  // its unload routine frees the services
      EXPECT_FALSE(win::GetModuleHandleW(OV_PENMARK_DLL)) << "the library stayed loaded";
    }
    HostTest::TearDown();
    win::UseMemoryRegistry();
  }
  template <class F>
  F Bind(const char* Name) {
    // The cast checks nothing: F must match the signature of the export exactly. A name that is
    // not exported gives null, which the tests assert against before they call.
    return reinterpret_cast<F>(win::GetProcAddress(Library, Name));
  }
  win::HMODULE Library = nullptr;
};

// The order of calls matters throughout: the NoCreate exports are asked first, while no service
// exists, and again after a creating call to see that they then hand out the same object.
TEST_F(PenmarkExports, EveryExportIsThereByNameAndTheCreatingOnesHandOutOneObject) {
  // Pins the table's size, so a new export cannot be added without this test being looked at.
  ASSERT_EQ(penmark::PenmarkExportCount, 6);
  for (int32_t I = 0; I < PenmarkExportCount; ++I)
    EXPECT_TRUE(win::GetProcAddress(Library, penmark::PenmarkExports[I].Name)) << penmark::PenmarkExports[I].Name;
  auto Get = Bind<TNotifierProc>("GetEditorNotifier");
  auto GetNoCreate = Bind<TNotifierProc>("GetEditorNotifierNoCreate");
  ASSERT_TRUE(Get && GetNoCreate);

  // Before the first creating call: none.
  rtl::IPtr<IOvEditorNotifier> None;
  GetNoCreate(None.PutRef());
  EXPECT_FALSE(None);

  rtl::IPtr<IOvEditorNotifier> First, Second, Peek;
  Get(First.PutRef());
  Get(Second.PutRef());
  GetNoCreate(Peek.PutRef());
  ASSERT_TRUE(First);
  EXPECT_TRUE(rtl::SameObject(First.Get(), Second.Get()));
  EXPECT_TRUE(rtl::SameObject(First.Get(), Peek.Get()));
  auto Third = rtl::Supports<IOvEditorNotifier3>(First);
  ASSERT_TRUE(Third);
  EXPECT_EQ(Third->GetKnownEditors()->GetCount(), 0);
  // Both temporary references live until the comparison is done, so equal pointers mean one shared
  // timer provider and not an address that was freed and used again.
  EXPECT_EQ(rtl::Supports<IOvTimerProvider>(First).Get(), rtl::Supports<IOvTimerProvider>(First).Get());
  EXPECT_TRUE(rtl::Supports<IOvPascalParserProvider>(First));

  auto GetPainter = Bind<TPainterProc>("GetEditorPainter");
  auto GetPainterNoCreate = Bind<TPainterProc>("GetEditorPainterNoCreate");
  ASSERT_TRUE(GetPainter && GetPainterNoCreate);
  rtl::IPtr<IOvEditorPainter> NoPainter, P1, P2;
  GetPainterNoCreate(NoPainter.PutRef());
  EXPECT_FALSE(NoPainter);
  GetPainter(P1.PutRef());
  GetPainterNoCreate(P2.PutRef());
  ASSERT_TRUE(P1);
  EXPECT_TRUE(rtl::SameObject(P1.Get(), P2.Get()));
  P1.Reset(), P2.Reset();

  // What the caller's variable held is released before the result is stored.
  auto GetOptions = Bind<TOptionsProc>("GetEditorOptions");
  auto Held = rtl::New<TCounted>();
  // Slot is a plain pointer, so the AddRef below stands for the reference it owns. The count goes
  // from 1 to 2, and back to 1 when the export releases what Slot held.
  IOvEditorOptions* Slot = Held.Get();
  Held->AddRef();
  GetOptions(&Slot);
  EXPECT_EQ(Held->RefCount(), 1);
  // Adopt takes over the reference the export stored in Slot without adding another, which would
  // never be released.
  rtl::IPtr<IOvEditorOptions> O1 = rtl::IPtr<IOvEditorOptions>::Adopt(Slot), O2;
  GetOptions(O2.PutRef());
  ASSERT_TRUE(O1);
  EXPECT_TRUE(rtl::SameObject(O1.Get(), O2.Get()));
  // The references go while the library that implements these objects is still loaded; TearDown
  // unloads it.
  First.Reset(), Second.Reset(), Peek.Reset(), Third.Reset(), O1.Reset(), O2.Reset();
}

TEST_F(PenmarkExports, AttributionHasNineLinesWithTheVersionAndTheCredits) {
  auto GetAttribution = Bind<TAttributionProc>("GetAttribution");
  ASSERT_TRUE(GetAttribution);
  // Text that is already there shows that the export replaces the string: if it appended, the
  // first line would not match below.
  std::string Text = "left over";
  GetAttribution(Text);
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\r'), 8);
  EXPECT_EQ(Text.find('\n'), std::string::npos);
  EXPECT_EQ(Text.substr(0, Text.find('\r')), "Orvane Penmark editor library 1.0.0.0");
  size_t Credits = 0;
  // The search starts at the first line break, so the version line is not counted. Four bytes are
  // compared, the mark and its space; seven of the nine lines carry it.
  for (size_t At = Text.find('\r'); At != std::string::npos; At = Text.find('\r', At + 1))
    if (Text.compare(At + 1, 4, "\xE2\x97\xA6 ") == 0) ++Credits;
  EXPECT_EQ(Credits, 7u);
  // Built into a program without a version record, the same text says 0.0.0.0.
  EXPECT_EQ(AttributionText().substr(0, AttributionText().find('\r')), "Orvane Penmark editor library 0.0.0.0");
}

}  // namespace
}  // namespace penmark
