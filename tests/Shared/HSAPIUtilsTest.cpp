// The IDE host helpers that need no host: chunked reading through a reader that counts its calls, the
// first code column over a test's own line source, platform names, the module list, menu placement
// on plain menus, and what the helpers do when no host is there.
#include "Shared/OvHSAPIUtils.h"
#include "win/ProcessQuery.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtl/StringList.h"
#include "vcl/Menus.h"
#include "win/Modules.h"

namespace {

using namespace penmark;
using namespace hostapi;

// A view over a text whose reader records every read it is asked for.
struct TReads {
  // One TReads is shared by pointer through the view, its buffer and the reader, so it must
  // outlive them. A test can change Text afterwards and the same view reads the new text.
  std::string Text;
  std::vector<std::pair<int32_t, int32_t>> Calls;  // position, count asked for
};

class TCountingReader : public rtl::TInterfacedObject, public IHSAEditReader {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditReader)
public:
  explicit TCountingReader(TReads* AReads) : Reads(AReads) {}
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override {
    Reads->Calls.emplace_back(Position, Count);
    const int32_t Size = static_cast<int32_t>(Reads->Text.size());
    // A read at or past the end gives 0 bytes, and one that reaches over the end gives just the
    // rest. That short count is how the caller learns that the text is over.
    const int32_t N = Position >= Size ? 0 : std::min(Count, Size - Position);
    std::copy_n(Reads->Text.data() + Position, N, Buffer);
    return N;
  }
  TReads* Reads;
};

class TBuffer : public rtl::TInterfacedObject, public IHSAEditBuffer {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditBuffer)
public:
  explicit TBuffer(TReads* AReads) : Reads(AReads) {}
  std::string GetFileName() override { return "test.pas"; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions() override { return nullptr; }
  // Each call makes a new reader, but all of them log into the same TReads, so the recorded calls
  // cover the whole operation.
  rtl::IPtr<IHSAEditReader> CreateReader() override { return rtl::NewAs<IHSAEditReader, TCountingReader>(Reads); }
  TReads* Reads;
};

class TView : public rtl::TInterfacedObject, public IHSAEditView {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditView)
public:
  explicit TView(TReads* AReads) : Reads(AReads) {}
  rtl::IPtr<IHSAEditBuffer> GetBuffer() override {
    // A view made with null stands for one without a buffer, which the helper must survive.
    return Reads ? rtl::NewAs<IHSAEditBuffer, TBuffer>(Reads) : nullptr;
  }
  int32_t GetTopRow() override { return 1; }
  int32_t GetBottomRow() override { return 1; }
  int32_t GetLeftColumn() override { return 1; }
  int32_t GetRightColumn() override { return 1; }
  THSAEditPos GetCursorPos() override { return {}; }
  void SetCursorPos(const THSAEditPos&) override {}
  void MoveViewToCursor() override {}
  int32_t AddNotifier(IHSNEditViewNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  TReads* Reads;
};

// A full chunk does not tell whether more follows, so a text of exactly one chunk needs a second
// read, which returns nothing. One byte less and the first read already ends it.
TEST(HSAPIUtils, ViewTextIsReadInChunksUntilAShortOne) {
  constexpr int32_t Chunk = ReadChunkSize;
  struct TCase {
    size_t Size;
    std::vector<int32_t> Positions;
  };
  const TCase Cases[] = {{0, {0}},
                         {Chunk - 1, {0}},
                         {Chunk, {0, Chunk}},
                         {Chunk + 1, {0, Chunk}},
                         {2 * Chunk, {0, Chunk, 2 * Chunk}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Size);
    TReads Reads;
    for (size_t K = 0; K < C.Size; ++K) Reads.Text += static_cast<char>('a' + K % 23);
    if (C.Size >= 2) Reads.Text.replace(C.Size - 2, 2, "\xC3\xA9");  // a character cut by no chunk
    auto View = rtl::NewAs<IHSAEditView, TView>(&Reads);
    // Chunks are joined as plain bytes. At Chunk + 1 the last character's two bytes lie at Chunk -
    // 1 and Chunk, so they come from two different reads and must still end up side by side.
    EXPECT_EQ(ReadEditViewText(View), Reads.Text);
    std::vector<int32_t> Positions;
    for (const auto& [Position, Count] : Reads.Calls) {
      Positions.push_back(Position);
      // The full chunk size is asked for every time, even near the end; cutting it down is the
      // reader's part.
      EXPECT_EQ(Count, Chunk);
    }
    EXPECT_EQ(Positions, C.Positions);
  }
  EXPECT_EQ(ReadEditViewText(nullptr), "");
  EXPECT_EQ(ReadEditViewText(rtl::NewAs<IHSAEditView, TView>(nullptr)), "");  // a view without a buffer
}

TEST(HSAPIUtils, EditViewLinesSplitTheTextAndNeedAList) {
  TReads Reads{"unit A;\r\n\r\nend.\n", {}};
  auto View = rtl::NewAs<IHSAEditView, TView>(&Reads);
  rtl::TStringList Lines;
  EXPECT_TRUE(GetEditViewLines(View, &Lines));
  // Both kinds of line end split the text, the blank line is kept, and the line end after the last
  // line adds no empty one.
  EXPECT_EQ(Lines.ToStringArray(), (std::vector<std::string>{"unit A;", "", "end."}));
  Reads.Text.clear();
  // An empty text gives false and also empties the list, which still held three lines from the
  // call before.
  EXPECT_FALSE(GetEditViewLines(View, &Lines));
  EXPECT_EQ(Lines.Count(), 0);
  try {
    GetEditViewLines(View, nullptr);
    ADD_FAILURE() << "no assertion";
  } catch (const rtl::EAssertionFailed& E) {
    EXPECT_NE(E.Message().find("OvHSAPIUtils"), std::string::npos) << E.Message();
  }
}

// Columns count from 1, and 0 means that the line holds nothing but blanks. A tab counts as one
// column, and control characters are trimmed like spaces: after two of them and a space, the code
// starts at column 4.
TEST(HSAPIUtils, FirstCodeColumnIsWhereTheTrimmedLineStarts) {
  const std::pair<std::string, int32_t> Cases[] = {
      {"\tbegin", 2},         {"begin", 1},         {"    x := 1;  ", 5}, {"", 0},
      {" \t \r", 0},          {"\x01\x02 end;", 4}, {"\xC3\xA9t\xC3\xA9", 1},
      {" \t\xC3\xA9t\xC3\xA9", 3},
  };
  std::vector<std::pair<std::string, int32_t>> Asked;
  // The source is installed once and reads through this pointer, which the loop moves from case to
  // case.
  const std::string* Line = nullptr;
  SetCodeLineSource([&](const std::string& FileName, int32_t LineNum) {
    Asked.emplace_back(FileName, LineNum);
    return *Line;
  });
  for (const auto& [Text, Column] : Cases) {
    SCOPED_TRACE(Text);
    Line = &Text;
    EXPECT_EQ(FirstCodeColumn("u.pas", 12), Column);
  }
  EXPECT_EQ(Asked.size(), std::size(Cases));
  EXPECT_EQ(Asked[0], (std::pair<std::string, int32_t>{"u.pas", 12}));
  // The source refers to locals of this test, so it must be taken out before they go.
  SetCodeLineSource(nullptr);
  EXPECT_EQ(FirstCodeColumn("u.pas", 12), 0);  // no hub: no line
}

TEST(HSAPIUtils, PlatformNamesWithTheEmulationSuffixOnlyForWindows32) {
  int Queries = 0;
  SetWow64Query([&](win::HANDLE) {
    ++Queries;
    return true;
  });
  // A made-up handle that is only passed on to the query above; no process is opened with it.
  win::HANDLE Process = reinterpret_cast<win::HANDLE>(0x40);
  struct TCase {
    int32_t Type;
    win::HANDLE Handle;
    const char* Text;
  };
  const TCase Cases[] = {{0, nullptr, "Windows 32bit"}, {0, Process, "Windows 32bit (Wow64)"},
                         {1, Process, "macOS 32bit"},   {2, Process, "Windows 64bit"},
                         {3, Process, "iOS 32bit"},     {4, Process, "Android"},
                         {5, Process, "iOS 64bit"},     {6, Process, "Linux 64bit"},
                         {7, Process, "macOS 64bit"},   {8, Process, "Unknown"},
                         {-1, Process, "Unknown"}};
  for (const TCase& C : Cases) EXPECT_EQ(PlatformDisplayName(C.Type, C.Handle), C.Text) << C.Type;
  // Ten of the eleven rows must not ask: the first has no handle and the others are not of type 0.
  EXPECT_EQ(Queries, 1);  // asked only for a 32-bit Windows process with a handle
  SetWow64Query([](win::HANDLE) { return false; });
  EXPECT_EQ(PlatformDisplayName(0, Process), "Windows 32bit");
  // Null brings back the default query. It gets no answer for the made-up handle, and a failed
  // query counts as not emulated.
  SetWow64Query(nullptr);
  EXPECT_EQ(PlatformDisplayName(0, Process), "Windows 32bit");
}

TEST(HSAPIUtils, TheDefaultEmulationQueryAsksTheProcessLayer) {
  SetWow64Query(nullptr);
  // Starts with a value that is neither true nor false, so the check below also shows that the
  // call wrote its answer.
  win::BOOL Emulated = 7;
  ASSERT_TRUE(win::IsWow64Process(win::GetCurrentProcess(), &Emulated));
  EXPECT_EQ(Emulated, sizeof(void*) == 4 ? Emulated : 0);  // a 64-bit test program is never emulated
  EXPECT_EQ(PlatformDisplayName(0, win::GetCurrentProcess()), Emulated ? "Windows 32bit (Wow64)" : "Windows 32bit");
  EXPECT_FALSE(win::IsWow64Process(reinterpret_cast<win::HANDLE>(0x40), &Emulated));
  EXPECT_EQ(win::GetLastError(), static_cast<win::DWORD>(win::ERROR_INVALID_HANDLE));
  EXPECT_FALSE(win::IsWow64Process(win::GetCurrentProcess(), nullptr));
}

TEST(HSAPIUtils, TheModuleSnapshotIsRetriedABoundedNumberOfTimes) {
  // One failure fewer than the attempts allowed: the last attempt succeeds and the caller notices
  // nothing.
  win::SetModuleSnapshotFailuresForTesting(win::ModuleSnapshotAttempts - 1);
  rtl::TStringList Modules;
  GetIDEModuleList(&Modules);
  EXPECT_GT(Modules.Count(), 0);
  // The object slot carries a module handle in the shape of a pointer. It is no object, so it must
  // not be used or freed as one.
  EXPECT_EQ(Modules.Objects(0), reinterpret_cast<rtl::TObject*>(win::GetModuleHandleW("")));

  // Now every attempt fails, so the helper has to give up with an assertion instead of trying for
  // ever, and it leaves the list empty.
  win::SetModuleSnapshotFailuresForTesting(win::ModuleSnapshotAttempts);
  Modules.Clear();
  try {
    GetIDEModuleList(&Modules);
    ADD_FAILURE() << "no assertion";
  } catch (const rtl::EAssertionFailed& E) {
    EXPECT_EQ(E.Message().rfind("Could not get IDE loaded module list (", 0), 0u) << E.Message();
  }
  EXPECT_EQ(Modules.Count(), 0);
  // The failure count is shared by the whole process, so it is put back for the tests that follow.
  win::SetModuleSnapshotFailuresForTesting(0);
}

TEST(HSAPIUtils, WithoutAHostSearchesFindNothingAndTheTypedGettersRaise) {
  // Everything below rests on this: no host services may be registered in the test program.
  ASSERT_EQ(VantrellIDEServices(), nullptr);
  // These two raise because they have no way to report a missing host, while the searches below
  // answer with null or an empty reference.
  EXPECT_THROW(GetTopEditView(), rtl::EIntfCastError);
  EXPECT_THROW(GetIDEMainMenu(), rtl::EIntfCastError);
  EXPECT_FALSE(GetCurrentEditOptions());
  EXPECT_EQ(FindMainMenuItem("RunMenu"), nullptr);
  EXPECT_FALSE(FindOrOpenModule("/tmp", true));
  ShowIDEOptionsPage("Orvane.Debugger");  // nothing to open it in, and no error
}

}  // namespace
