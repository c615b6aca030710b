// The call-stack tags and execution-point markers in the host's code editor, with the editor library
// of this program bound as the plug-in binds its own: sizes and colours, the layout of a line, hit and
// paint rectangles, the mouse, the hint on the manual clock, edits, and the tags a stop builds.
#include <gtest/gtest.h>

#include <algorithm>

#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvLineTags.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Penmark/HubTestSupport.h"
#include "Penmark/OvPenmarkExports.h"
#include "Shared/OvColorUtils.h"
#include "gfx/Image.h"
#include "host/Debugger.h"
#include "vcl/HintWindow.h"
#include "win/Cursors.h"

namespace {

using namespace loomwatch;
using rtl::IPtr;
using win::TMouseButtonId;

ITagBase* B(const IPtr<TCallStackTag>& T) { return static_cast<ICallStackTag*>(T.Get()); }

class LineTagsTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    Hub();
    loomwatch::GetEditorNotifier = &::GetEditorNotifier;
    loomwatch::GetEditorPainter = &::GetEditorPainter;
    loomwatch::GetEditorOptions = &::GetEditorOptions;
    InitializeOvThreadDebugSettings();
    LoadTagCursors();
    CreateProcessList();
    CreateTagLists();
    ResetThreadColors();
    std::string Text;
    for (int K = 1; K <= 60; ++K) Text += K == 5 ? std::string(300, 'x') + "\n" : "  line" + std::to_string(K) + ";\n";
    Source = Open("Worker.pas", Text);
    Pump(50);
  }
  void TearDown() override {
    FreeProcessList();
    FreeTagLists();
    FinalizeOvThreadDebugSettings();
    ClearPenmarkFunctions();
    HubTest::TearDown();
  }
  std::string File() const { return Source->GetFileName(); }
  static IOvProcess* Process() { return ProcessList()->GetCurrentProcess(); }
  IPtr<TCallStackTag> Tag(int32_t Line, uint32_t Owner, bool Current, bool Top = false, const std::string& Text = "Thread") {
    IPtr<ITagBase> T;
    CreateCallStackTag(MainEditor(), Line, penmark::HSPToColor(Owner / 10.0, 1, 0.5), T, Owner, Current, Top, Text + " " + std::to_string(Owner));
    T->SetOwnerID(Owner);
    CallStackTagList()->AddTag(T.Get());
    return IPtr<TCallStackTag>(static_cast<TCallStackTag*>(rtl::GetObjectOf(T.Get())));
  }
  IPtr<TMarker> Marker(int32_t Line, uint32_t Owner) {
    IPtr<IMarker> M;
    CreateMarker(MainEditor(), Line, vcl::clRed, M, Owner);
    M->SetOwnerID(Owner);
    MarkerList()->AddTag(M.Get());
    return IPtr<TMarker>(static_cast<TMarker*>(rtl::GetObjectOf(M.Get())));
  }
  IPtr<penmark::IOvEditorLine> LineState(int32_t Line) { return Hub()->GetEditorState(MainEditor())->GetLogicalLineState(Line); }
  // The rectangle a tag answers to, found by walking its line.
  rtl::TRect HitRect(ITagBase* Want, int32_t Line) {
    IPtr<penmark::IOvEditorLine> L = LineState(Line);
    rtl::TRect R = L->GetWholeRect();
    rtl::TRect Found;
    for (int X = R.Left; X < R.Right; ++X) {
      rtl::TRect TagRect;
      IPtr<ITagBase> T = CallStackTagList()->TagAtPoint(MainEditor(), {X, R.Top + R.Height() / 2}, TagRect);
      if (T.Get() == Want) Found = TagRect;
    }
    return Found;
  }
  void Paint() {
    MainEditor()->Invalidate();
    Pump();
  }
  uint32_t PixelAt(int X, int Y) { return MainEditor()->GetWindowImage()->Pixel(X, Y); }
  void Move(rtl::TPoint P) {
    win::SendMouseMove(MainEditor()->GetHandle(), P);
    Pump();
  }
  void Button(bool Down, rtl::TPoint P) {
    win::SendMouseButton(MainEditor()->GetHandle(), TMouseButtonId::Left, Down, P);
    Pump();
  }

  host::TModule* Source = nullptr;
};

// The tag font is Max(Round(h x 0.8), h - 4) pixels high (halves to even); a collapsed tag is
// Round(h x 1.5) - h div 4 + 1 wide, an open one Round(h x 1.5) plus its text.
TEST_F(LineTagsTest, WidthsAndFontFollowTheLineHeight) {
  class TProbe : public TCallStackTag {
  public:
    using TCallStackTag::TCallStackTag;
    using TCallStackTag::MeasureWidth;
  };
  auto P = rtl::New<TProbe>(MainEditor(), 3, vcl::clRed, std::string("Worker A (5000002)"), false, false, 7u);
  struct TCase {
    int32_t LineHeight, Font, Collapsed;
  } Cases[] = {{16, 13, 21}, {10, 8, 14}, {20, 16, 26}, {15, 12, 20}, {25, 21, 33}};
  for (const TCase& C : Cases) {
    vcl::TFont Font;
    P->SetupFont(&Font, C.LineHeight);
    EXPECT_EQ(Font.GetHeight(), C.Font) << C.LineHeight;
    EXPECT_EQ(P->MeasureWidth(C.LineHeight, false, true, false), C.Collapsed) << C.LineHeight;
    vcl::TBitmap B;
    B.SetSize(2, 2);
    B.GetCanvas()->GetFont()->Assign(&Font);
    EXPECT_EQ(P->MeasureWidth(C.LineHeight, false, false, false),
              static_cast<int32_t>(std::nearbyint(C.LineHeight * 1.5)) + B.GetCanvas()->TextWidth("Worker A (5000002)"));
  }
  // On the host's editor (16 pixel rows) the widths come from the line; collapsing switches between
  // them, and the current thread's tag never collapses.
  IPtr<TCallStackTag> Other = Tag(3, 1, false), Current = Tag(3, 2, true);
  EXPECT_EQ(Other->GetLineHeight(), 16);
  EXPECT_EQ(Other->GetWidthCollapsed(), 21);
  EXPECT_GT(Other->GetWidthUncollapsed(), 40);
  Other->SetCollapsed(true);
  EXPECT_EQ(Other->GetWidth(), 21);
  Other->SetCollapsed(false);
  EXPECT_EQ(Other->GetWidth(), Other->GetWidthUncollapsed());
  Current->SetCollapsed(true);
  EXPECT_FALSE(Current->GetCollapsed());
  EXPECT_EQ(Current->GetWidth(), Current->GetWidthUncollapsed());
}

TEST_F(LineTagsTest, ColoursFollowTheTopOfStackAndTheTheme) {
  const vcl::TColor Bg = EditorBackgroundColor(), Text = EditorNormalTextColor();
  const vcl::TColor Thread = vcl::clRed;
  struct TCase {
    bool Dark, Top;
    vcl::TColor Background, TextColor;
  } Cases[] = {{false, true, penmark::MixColors(Thread, Bg, 0.7), Bg},
               {false, false, penmark::MixColors(Text, Bg, 0.9), Text},
               {true, true, penmark::MixColors(Thread, Bg, 0.7), Text},
               {true, false, penmark::MixColors(Text, Bg, 0.9), Text}};
  for (const TCase& C : Cases) {
    Host->SetActiveTheme(C.Dark ? "Dark" : "Light");
    auto T = rtl::New<TCallStackTag>(MainEditor(), 3, Thread, std::string("T"), C.Top, false, 1u);
    EXPECT_EQ(T->GetBackgroundColorValue(), C.Background) << C.Dark << C.Top;
    EXPECT_EQ(T->GetTextColorValue(), C.TextColor) << C.Dark << C.Top;
    vcl::TFont Font;
    T->SetupFont(&Font, 16);
    EXPECT_EQ(Font.GetStyle().Contains(vcl::TFontStyle::fsBold), C.Top);
  }
  Host->SetActiveTheme("Light");
}

// Three threads with frames on one line, thread 2 current: 1 and 3 stand at the right end in that
// order from the right, 2 to their left; each answers to its own rectangle, and paints there.
TEST_F(LineTagsTest, ThreeThreadsOnOneLineStandInOrderFromTheRight) {
  IPtr<TCallStackTag> T3 = Tag(8, 3, false), T2 = Tag(8, 2, true, true), T1 = Tag(8, 1, false);
  const rtl::TRect Code = LineState(8)->GetCodeRect();
  const rtl::TRect R1 = HitRect(B(T1), 8), R2 = HitRect(B(T2), 8), R3 = HitRect(B(T3), 8);
  EXPECT_EQ(R1.Right, Code.Right - 1);
  EXPECT_EQ(R1.Left, Code.Right - 1 - T1->GetWidth() - 1);
  EXPECT_EQ(R3.Right, R1.Right - T1->GetWidth() - 1);
  EXPECT_EQ(R2.Right, R3.Right - T3->GetWidth() - 1);
  EXPECT_FALSE(T1->GetAdjacent());
  EXPECT_TRUE(T3->GetAdjacent());
  EXPECT_TRUE(T2->GetAdjacent());
  EXPECT_EQ(R1.Top, LineState(8)->GetWholeRect().Top);
  EXPECT_EQ(CallStackTagList()->TagExtentsOnEditorLine(MainEditor(), 8).Left,
            Code.Right - (T1->GetWidth() + 1) - (T2->GetWidth() + 1) - (T3->GetWidth() + 1));
  EXPECT_TRUE(CallStackTagList()->TagExtentsOnEditorLine(MainEditor(), 9).IsEmpty());

  // Each tag's own colour is in its rectangle; the line below stays the editor's.
  Paint();
  const int Y = (R1.Top + R1.Bottom) / 2;
  auto Has = [&](const rtl::TRect& R, vcl::TColor Color) {
    const uint32_t Want = vcl::ColorToARGB(Color);
    for (int X = R.Left; X < R.Right; ++X)
      for (int Dy = -3; Dy <= 3; ++Dy)
        if (PixelAt(X, Y + Dy) == Want) return true;
    return false;
  };
  EXPECT_TRUE(Has(R1, T1->GetColor()));
  EXPECT_TRUE(Has(R3, T3->GetColor()));
  EXPECT_TRUE(Has(R2, T2->GetColor()));
  EXPECT_FALSE(Has(R1, T3->GetColor()));
  EXPECT_EQ(PixelAt(R1.Left + 5, Y + 16), PixelAt(Code.Left + 300, Y + 16));

  // With the setting off nothing is painted or hit.
  DebuggerSettings()->SetCallStackTagsInEditor(false);
  EXPECT_TRUE(HitRect(B(T1), 8).IsEmpty());
  Paint();
  EXPECT_FALSE(Has(R1, T1->GetColor()));
  DebuggerSettings()->SetCallStackTagsInEditor(true);
}

// Text that reaches within 20 pixels of the tags' area collapses every tag of the line but the
// current thread's; the line's length decides, not the tags.
TEST_F(LineTagsTest, TagsCollapseWhereTheTextReachesTheirArea) {
  IPtr<TCallStackTag> Long1 = Tag(5, 1, false), Long2 = Tag(5, 2, true), Short1 = Tag(7, 1, false);
  HitRect(B(Long1), 5);
  HitRect(B(Short1), 7);
  EXPECT_TRUE(Long1->GetCollapsed());
  EXPECT_FALSE(Long2->GetCollapsed());
  EXPECT_FALSE(Short1->GetCollapsed());
}

// The threshold to the pixel: text typed until its right edge reaches 20 pixels before where the open
// tags would start collapses them; one character less leaves them open.
TEST_F(LineTagsTest, TheCollapseThresholdIsTwentyPixelsBeforeTheTags) {
  IPtr<TCallStackTag> A = Tag(20, 1, false), Bt = Tag(21, 1, false);
  HitRect(B(A), 20);
  HitRect(B(Bt), 21);
  ASSERT_FALSE(A->GetCollapsed());
  IPtr<penmark::IOvEditorState> State = Hub()->GetEditorState(MainEditor());
  const int32_t CW = State->GetCharacterPosPx(2, 20).Left - State->GetCharacterPosPx(1, 20).Left;
  ASSERT_GT(CW, 0);
  IPtr<penmark::IOvEditorLine> L = LineState(20);
  const int32_t Limit = L->GetCodeRect().Right - A->GetWidthUncollapsed() - 20;
  const int32_t Right = L->GetVisibleTextRect().Right;
  const int32_t Extra = (Limit - Right + CW - 1) / CW;
  ASSERT_GT(Extra, 1);
  host::TEditView* View = ViewOf(Source);
  View->SetCursorPos({1, 20});
  View->InsertText(std::string(static_cast<size_t>(Extra), 'z'));
  View->SetCursorPos({1, 21});
  View->InsertText(std::string(static_cast<size_t>(Extra - 1), 'z'));
  Pump(50);
  EXPECT_GE(LineState(20)->GetVisibleTextRect().Right, Limit);
  EXPECT_LT(LineState(21)->GetVisibleTextRect().Right, Limit);
  HitRect(B(A), 20);
  HitRect(B(Bt), 21);
  EXPECT_TRUE(A->GetCollapsed());
  EXPECT_FALSE(Bt->GetCollapsed());
}

TEST_F(LineTagsTest, ACollapsedTagShowsItsThreadsNameAfter400msOfHovering) {
  IPtr<TCallStackTag> T = Tag(5, 1, false, false, "Worker B");
  const rtl::TRect R = HitRect(B(T), 5);
  ASSERT_TRUE(T->GetCollapsed());
  Host->GetEditWindowForm()->SetFocus();
  MainEditor()->SetFocus();
  Move({R.Left + 3, R.Top + 5});
  EXPECT_EQ(CallStackTagList()->GetMouseOverTag(), B(T));
  Pump(390);
  EXPECT_FALSE(T->HintShowing());
  Pump(30);
  ASSERT_TRUE(T->HintShowing());
  EXPECT_EQ(T->GetHintWindow()->GetCaption(), "Worker B 1");
  // Leaving the tag hides it at once.
  Move({R.Left - 100, R.Top + 5});
  EXPECT_FALSE(T->HintShowing());
  EXPECT_EQ(CallStackTagList()->GetMouseOverTag(), nullptr);
  // An open tag has no hint.
  IPtr<TCallStackTag> Open = Tag(9, 1, false);
  const rtl::TRect RO = HitRect(B(Open), 9);
  Move({RO.Left + 3, RO.Top + 5});
  Pump(500);
  EXPECT_FALSE(Open->HintShowing());
}

// The marker: the open hand right of the gutter, a press and a move drag it (the mouse captured, the
// closed hand), a preview on lines the host accepts, the drop moves the execution point there.
TEST_F(LineTagsTest, DraggingTheMarkerMovesTheExecutionPoint) {
  const std::string Prog = "routine Worker.Execute " + File() + " loop\n  7\n  8\n  9\n  10\nthread - Worker.Execute\n";
  Host->GetDebugger()->AddBreakpoint(File(), 8);
  auto Project = rtl::New<host::THostProject>((FDir / "T.dproj").string(), host::PascalPersonality);
  host::THostProcess* HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Prog, FDir.string(), "t.prog"), Project.Get());
  HP->Advance(100);
  ASSERT_EQ(HP->GetProcessState(), hostapi::THSAProcessState::psStopped);
  Pump(30);
  ASSERT_EQ(MarkerList()->Tags().size(), 1u) << "the stop built the current thread's marker";
  IPtr<IMarker> M = rtl::Supports<IMarker>(MarkerList()->Tags()[0].Get());
  auto* Mk = static_cast<TMarker*>(rtl::GetObjectOf(M.Get()));
  EXPECT_EQ(M->GetLine(), 8);
  EXPECT_EQ(Mk->GetBreakpointState(), TMarkerBreakpointState::mbEnabled);
  EXPECT_EQ(CallStackTagList()->Tags().size(), 1u);

  IPtr<penmark::IOvEditorLine> L8 = LineState(8);
  const rtl::TRect G = L8->GetGutterRect();
  const rtl::TPoint On{G.Right - 3, G.Top + 6};
  ASSERT_TRUE(MarkerList()->IsOverTag(MainEditor(), On));
  ViewOf(Source)->SetCursorPos({4, 20});
  Move(On);
  EXPECT_EQ(MarkerList()->GetOverrideCursor(), crHandOpen);
  EXPECT_EQ(MainEditor()->GetCursor(), crHandOpen);
  Button(true, On);
  const rtl::TPoint To{G.Right - 3, LineState(10)->GetWholeRect().Top + 6};
  Move(To);
  EXPECT_TRUE(MarkerList()->GetDraggingTag());
  EXPECT_EQ(win::GetCapture(), MainEditor()->GetHandle());
  EXPECT_EQ(MarkerList()->GetOverrideCursor(), crHandClosed);
  EXPECT_EQ(win::GetCursor(), vcl::Screen->GetCursors(crHandClosed));
  EXPECT_EQ(Mk->GetDragOverLine(), 10);
  EXPECT_TRUE(Mk->GetCanDragOverCurrentLine());
  EXPECT_EQ(ViewOf(Source)->GetCursorPos().Line, 20) << "the host's check leaves the user's caret where it was";
  // The preview badge stands on line 10, which has no tag of its own.
  Paint();
  const int Y10 = LineState(10)->GetWholeRect().Top + 8;
  bool Preview = false;
  for (int X = G.Left; X < G.Right; ++X) Preview |= PixelAt(X, Y10) != PixelAt(G.Left, LineState(12)->GetWholeRect().Top + 8);
  EXPECT_TRUE(Preview);

  Button(false, To);
  EXPECT_FALSE(MarkerList()->GetDraggingTag());
  EXPECT_EQ(win::GetCapture(), nullptr);
  EXPECT_EQ(Process()->GetCurrentThread()->GetHSAThread()->GetCurrentLine(), 10);
  Pump(30);
  ASSERT_EQ(MarkerList()->Tags().size(), 1u);
  EXPECT_EQ(MarkerList()->Tags()[0]->GetLine(), 10) << "the thread's tags were built anew at the new place";
  HP->Terminate();
  EXPECT_TRUE(MarkerList()->Tags().empty());
  EXPECT_TRUE(CallStackTagList()->Tags().empty());
}

// A drop where the execution point cannot move (here: the marker's thread is not in the debugged
// process) moves nothing, paints no preview and leaves the caret where the user had it.
TEST_F(LineTagsTest, ARefusedDropLeavesTheCaret) {
  IPtr<TMarker> Mk = Marker(8, 999);
  const rtl::TRect G = LineState(8)->GetGutterRect();
  ViewOf(Source)->SetCursorPos({2, 30});
  Move({G.Right - 3, G.Top + 6});
  Button(true, {G.Right - 3, G.Top + 6});
  const rtl::TPoint To{G.Right - 3, LineState(12)->GetWholeRect().Top + 6};
  Move(To);
  EXPECT_TRUE(Mk->Dragging());
  EXPECT_EQ(Mk->GetDragOverLine(), 12);
  EXPECT_FALSE(Mk->GetCanDragOverCurrentLine());
  Button(false, To);
  EXPECT_FALSE(Mk->Dragging());
  EXPECT_EQ(Mk->GetLine(), 8);
  EXPECT_EQ(ViewOf(Source)->GetCursorPos().Line, 30);
  EXPECT_EQ(ViewOf(Source)->GetCursorPos().Col, 2);
}

// The stop builds every thread's tags on its frames' lines; the current thread gets the marker; a
// run clears them; the marker's breakpoint state follows the breakpoint.
TEST_F(LineTagsTest, AStopBuildsTheTagsOfEveryThreadAndARunClearsThem) {
  const std::string Prog = "routine Main.Run " + File() + " loop\n  20 call Worker.Step\n  21\n" +
                           "routine Worker.Step " + File() + "\n  30\n  31\n  32\n" +
                           "thread - Main.Run\nthread \"Worker A\" Main.Run start 10\nthread \"Worker B\" Main.Run start 20\n";
  auto* B = Host->GetDebugger()->AddBreakpoint(File(), 31);
  B->SetThreadCondition("Worker A");
  auto Project = rtl::New<host::THostProject>((FDir / "T.dproj").string(), host::PascalPersonality);
  host::THostProcess* HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Prog, FDir.string(), "t.prog"), Project.Get());
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), hostapi::THSAProcessState::psStopped);
  EXPECT_TRUE(CallStackTagList()->Tags().empty()) << "tags come with the 25 ms timer";
  Pump(30);
  IOvThread* A = Process()->GetCurrentThread().Get();
  ASSERT_EQ(A->GetName(), "Worker A");
  // Worker A: top at 31, caller at 20; the others wherever they stand, each with its tags.
  std::vector<std::pair<int32_t, uint32_t>> Got;
  for (const auto& T : CallStackTagList()->Tags()) Got.emplace_back(T->GetLine(), T->GetOwnerID());
  EXPECT_NE(std::find(Got.begin(), Got.end(), std::make_pair(31, A->GetThreadID())), Got.end());
  EXPECT_NE(std::find(Got.begin(), Got.end(), std::make_pair(20, A->GetThreadID())), Got.end());
  for (const auto& T : Process()->GetThreads())
    EXPECT_TRUE(std::any_of(Got.begin(), Got.end(), [&](auto& G) { return G.second == T->GetThreadID(); })) << T->GetName();
  ASSERT_EQ(MarkerList()->Tags().size(), 1u);
  EXPECT_EQ(MarkerList()->Tags()[0]->GetLine(), 31);
  auto* Mk = static_cast<TMarker*>(rtl::GetObjectOf(MarkerList()->Tags()[0].Get()));
  EXPECT_EQ(Mk->GetBreakpointState(), TMarkerBreakpointState::mbEnabled);
  B->SetEnabled(false);
  Mk->UpdateBreakpoints();
  EXPECT_EQ(Mk->GetBreakpointState(), TMarkerBreakpointState::mbDisabled);

  // Painted: the marker badge in the gutter in the thread's colour and the strip over the line.
  Paint();
  const rtl::TRect G = LineState(31)->GetGutterRect();
  bool Badge = false;
  for (int X = G.Left; X < G.Right; ++X)
    for (int Y = G.Top; Y < G.Bottom; ++Y) Badge |= PixelAt(X, Y) == vcl::ColorToARGB(A->GetUIColor());
  EXPECT_TRUE(Badge);

  // A double click on Worker B's top tag makes B the current thread: the marker follows it.
  IOvThread* WorkerB = Process()->GetThreadByName("Worker B").Get();
  IPtr<TCallStackTag> BTop;
  for (const auto& T : CallStackTagList()->Tags()) {
    auto* C = static_cast<TCallStackTag*>(rtl::GetObjectOf(T.Get()));
    if (C->GetThreadID() == WorkerB->GetThreadID() && C->GetTopOfStack()) BTop = IPtr<TCallStackTag>(C);
  }
  ASSERT_TRUE(BTop);
  const int32_t BLine = BTop->GetLine();
  const rtl::TRect R = HitRect(static_cast<ICallStackTag*>(BTop.Get()), BLine);
  ASSERT_FALSE(R.IsEmpty());
  win::SendMouseClick(MainEditor()->GetHandle(), TMouseButtonId::Left, {R.Left + 4, R.Top + 5}, true);
  Pump(30);
  EXPECT_EQ(Process()->GetCurrentThread().Get(), WorkerB);
  ASSERT_EQ(MarkerList()->Tags().size(), 1u);
  EXPECT_EQ(MarkerList()->Tags()[0]->GetLine(), BLine);
  EXPECT_EQ(MarkerList()->Tags()[0]->GetOwnerID(), WorkerB->GetThreadID());

  Process()->Run();
  EXPECT_TRUE(CallStackTagList()->Tags().empty());
  EXPECT_TRUE(MarkerList()->Tags().empty());
  HP->Terminate();
}

// New thread colours from the settings reach the tags at once: they are made anew in the colours.
TEST_F(LineTagsTest, RecolouredThreadsMakeTheirTagsAnewInTheNewColours) {
  const std::string Prog = "routine Main.Run " + File() + " loop\n  20\n  21\n" +
                           "thread - Main.Run\nthread \"Worker A\" Main.Run\n";
  Host->GetDebugger()->AddBreakpoint(File(), 21);
  auto Project = rtl::New<host::THostProject>((FDir / "T.dproj").string(), host::PascalPersonality);
  host::THostProcess* HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Prog, FDir.string(), "t.prog"), Project.Get());
  HP->Advance(100);
  Pump(30);
  ASSERT_FALSE(CallStackTagList()->Tags().empty());
  auto TagsMatchThreads = [&] {
    for (const auto& T : CallStackTagList()->Tags()) {
      IPtr<IOvThread> Owner = Process()->GetThreadById(T->GetOwnerID());
      if (!Owner || T->GetColor() != Owner->GetUIColor()) return false;
    }
    return true;
  };
  EXPECT_TRUE(TagsMatchThreads());
  const vcl::TColor Before = Process()->GetMainThread()->GetUIColor();
  TDebuggerSettings New;
  New.Assign(*DebuggerSettings());
  New.SetThreadColorFirst(10);
  const TSettingsChanges Changes = DebuggerSettings()->GetChanges(New);
  DebuggerSettings()->Assign(New);
  TDebuggerSettings::EnactChanges(Changes);
  Pump(30);
  EXPECT_NE(Process()->GetMainThread()->GetUIColor(), Before);
  ASSERT_FALSE(CallStackTagList()->Tags().empty());
  EXPECT_TRUE(TagsMatchThreads());
  HP->Terminate();
}

// Edits keep tags on their lines: a line typed above moves them down (both lines repainted), a
// changed line is laid out again, a deleted line takes its tags.
TEST_F(LineTagsTest, EditsKeepTagsOnTheirLines) {
  IPtr<TCallStackTag> T = Tag(12, 1, false), U = Tag(15, 2, false);
  auto Waiting = [&](int32_t Line) {
    auto It = CallStackTagList()->RequiredLayout().find(MainEditor());
    return It != CallStackTagList()->RequiredLayout().end() && std::count(It->second.begin(), It->second.end(), Line) > 0;
  };
  EXPECT_TRUE(Waiting(12));
  HitRect(B(T), 12);
  EXPECT_FALSE(Waiting(12)) << "laid out once, not at every paint";
  host::TEditView* View = ViewOf(Source);
  ASSERT_TRUE(View->InsertLines(10, "new"));
  Pump(50);
  EXPECT_EQ(T->GetLine(), 13);
  EXPECT_EQ(U->GetLine(), 16);
  ASSERT_TRUE(View->DeleteLines(16, 1));
  Pump(50);
  EXPECT_EQ(T->GetLine(), 13);
  ASSERT_EQ(CallStackTagList()->Tags().size(), 1u) << "the deleted line's tag is gone";
  // Typing on the tag's line asks for a layout of that line.
  HitRect(B(T), 13);
  View->SetCursorPos({3, 13});
  View->InsertText(std::string(200, 'y'));
  Pump(50);
  EXPECT_EQ(T->GetLine(), 13);
  ASSERT_EQ(CallStackTagList()->Tags().size(), 1u) << "a changed line keeps its tag";
  HitRect(B(T), 13);
  EXPECT_TRUE(T->GetCollapsed()) << "the line now reaches the tag";
}

}  // namespace
