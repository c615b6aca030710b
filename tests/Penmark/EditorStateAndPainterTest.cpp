// Editor geometry of visible, folded and elided lines, the hub's state cache, and plug-ins painting
// into the host editor's real pixels through the painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubTestSupport.h"
#include "Penmark/OvEditorNotifierEditorState.h"
#include "gfx/Image.h"
#include "vcl/Graphics.h"

namespace penmark {
namespace {

using hosttest::TLog;
using rtl::IPtr;
using std::string;

// Listens to painted lines without asking for anything.
class TStateCountingListener : public rtl::TInterfacedObject, public IOvEditorPaintEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPaintEvents)
public:
  void BeforePaintLine(IOvEditPaintContext*) override {}
  void AfterPaintLine(IOvEditPaintContext*) override { ++Lines; }
  int Lines = 0;
};

class EditorState : public hubtest::HubTest {
protected:
  // Rows 100 to 130 of a 300-line file, with lines 105 to 110 folded into row 104.
  host::TEditView* FoldedView() {
    Hub();
    host::TModule* M = Open("Unit1.pas", Lines(300));
    host::TEditView* V = ViewOf(M);
    V->SetVisibleSize(31, 120);
    V->SetTopRow(100);
    EXPECT_TRUE(V->Fold(104, 110));
    return V;
  }
};

TEST_F(EditorState, FoldedAndElidedLinesOfTheVisibleRows) {
  host::TEditView* V = FoldedView();
  IPtr<IOvEditorState> S = Hub()->GetEditorState(MainEditor());
  ASSERT_TRUE(S);
  EXPECT_EQ(S->GetTopLine(), 100);
  EXPECT_EQ(S->GetBottomLine(), 130);

  struct {
    int32_t Row, Logical, FoldStart, FoldEnd;
  } Rows[] = {{100, 100, -1, -1}, {103, 103, -1, -1}, {104, 104, 104, 110}, {105, 111, -1, -1}, {130, 136, -1, -1}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Row);
    IPtr<IOvEditorLine> L = S->GetLineState(R.Row);
    EXPECT_EQ(L->GetEditorLineNum(), R.Row);
    EXPECT_EQ(L->GetLogicalLineNum(), R.Logical);
    EXPECT_EQ(L->GetFoldedLineStart(), R.FoldStart);
    EXPECT_EQ(L->GetFoldedLineEnd(), R.FoldEnd);
    EXPECT_EQ(L->IsFoldedLine(), R.FoldStart != -1);
  }
  EXPECT_EQ(S->GetLineForFoldedLogicalLine(107), 104);
  EXPECT_EQ(S->GetLineForFoldedLogicalLine(111), -1);
  EXPECT_FALSE(S->IsLogicalLineVisible(107));
  EXPECT_TRUE(S->IsLogicalLineVisible(111));
  EXPECT_EQ(S->GetLogicalLineState(107)->GetEditorLineNum(), -1) << "hidden in the fold";
  EXPECT_EQ(S->GetLogicalLineState(111)->GetEditorLineNum(), 105);
  EXPECT_EQ(S->GetLineState(104)->GetText(), "line104");

  // Below the bottom row: an empty line.
  IPtr<IOvEditorLine> Below = S->GetLineState(131);
  EXPECT_EQ(Below->GetEditorLineNum(), -1);
  EXPECT_EQ(Below->GetLogicalLineNum(), -1);
  EXPECT_TRUE(Below->GetWholeRect().IsEmpty());

  // Geometry: 16-pixel rows from the client area's top, the gutter of the editor options' width, the
  // code from the host's first cell on.
  const int32_t W = MainEditor()->GetClientWidth();
  EXPECT_EQ(S->GetGutterWidth(), host::EditorGutterWidth);
  EXPECT_EQ(S->GetCodeLeftEdge(), host::EditorGutterWidth);
  IPtr<IOvEditorLine> Row105 = S->GetLineState(105);
  EXPECT_EQ(Row105->GetWholeRect(), rtl::TRect(0, 80, W, 96));
  EXPECT_EQ(Row105->GetGutterRect(), rtl::TRect(0, 80, 40, 96));
  EXPECT_EQ(Row105->GetGutterLineDataRect(), rtl::TRect(40, 80, 40, 96));
  EXPECT_EQ(Row105->GetCodeRect(), rtl::TRect(40, 80, W, 96));
  EXPECT_EQ(Row105->GetVisibleText(), "line111");
  EXPECT_EQ(Row105->GetVisibleTextRect(), rtl::TRect(40, 80, 40 + 7 * 8, 96));

  IPtr<IOvEditorState2> S2 = rtl::Supports<IOvEditorState2>(S);
  ASSERT_TRUE(S2);
  EXPECT_EQ(S2->GetLargestVisibleLineChars(), 7);  // "line136"; the folded row does not count
  (void)V;
}

TEST_F(EditorState, PointsMapToColumnsAndLines) {
  host::TEditView* V = FoldedView();
  V->SetLeftColumn(11);
  IPtr<IOvEditorState> S = Hub()->GetEditorState(MainEditor());
  int32_t Column = 0, Line = 0;
  struct {
    rtl::TPoint P;
    bool Hit;
    int32_t Column, Line;
  } Cases[] = {
      {{10, 5}, true, -1, 100},              // the gutter
      {{40, 81}, true, 11, 111},             // the first cell of the scrolled view, in row 105
      {{48, 81}, true, 12, 111},             // one character width further
      {{40 + 70 * 8 + 1, 81}, true, 81, 111},  // far right: no drift of the columns
      {{-1, 5}, false, 0, 0},                // outside the client area
      {{50, 31 * 16 + 2}, false, 0, 0},      // below the last row
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.P.X) + "," + std::to_string(C.P.Y));
    Column = Line = 0;
    EXPECT_EQ(S->PointToCharacterPos(C.P, Column, Line), C.Hit);
    EXPECT_EQ(Column, C.Column);
    EXPECT_EQ(Line, C.Line);
  }
  EXPECT_EQ(S->GetCharacterPosPx(11, 100), rtl::TRect(40, 0, 47, 15));
}

TEST_F(EditorState, TheCacheHoldsUntilTheViewScrollsOrIsInvalidated) {
  host::TEditView* V = FoldedView();
  IPtr<IOvEditorState> First = Hub()->GetEditorState(MainEditor());
  EXPECT_EQ(Hub()->GetEditorState(MainEditor()).Get(), First.Get());
  V->SetTopRow(120);
  IPtr<IOvEditorState> Scrolled = Hub()->GetEditorState(MainEditor());
  EXPECT_NE(Scrolled.Get(), First.Get());
  EXPECT_EQ(Scrolled->GetTopLine(), 120);
  EXPECT_EQ(First->GetTopLine(), 100) << "a state is a snapshot";
  Hub()->InvalidateEditorState(MainEditor());
  EXPECT_NE(Hub()->GetEditorState(MainEditor()).Get(), Scrolled.Get());

  auto* Unbound = rtl::Create<host::TEditControl>(nullptr);
  EXPECT_FALSE(Hub()->GetEditorState(Unbound)) << "an editor without a view has no state";
  Unbound->Free();
}

TEST_F(EditorState, TheCacheFollowsFoldsAndEditsAboveThem) {
  // Row 105 shows line 111 with lines 105 to 110 folded into row 104; each change below keeps the
  // view's rows and columns as they were, but moves what row 105 shows.
  struct {
    const char* What;
    void (*Change)(host::TEditView*);
    int32_t LineInRow105;
  } Cases[] = {
      {"a fold above", [](host::TEditView* V) { EXPECT_TRUE(V->Fold(100, 102)); }, 113},
      {"an unfold", [](host::TEditView* V) { EXPECT_TRUE(V->Unfold(104)); }, 105},
      {"lines inserted above the fold", [](host::TEditView* V) { EXPECT_TRUE(V->InsertLines(101, "a\nb")); }, 105},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    host::TEditView* V = FoldedView();
    int32_t Column = 0, Line = 0;
    ASSERT_TRUE(Hub()->GetEditorState(MainEditor())->PointToCharacterPos({50, 5 * 16 + 8}, Column, Line));
    EXPECT_EQ(Line, 111);
    C.Change(V);
    ASSERT_EQ(V->GetTopRow(), 100);
    ASSERT_TRUE(Hub()->GetEditorState(MainEditor())->PointToCharacterPos({50, 5 * 16 + 8}, Column, Line));
    EXPECT_EQ(Line, C.LineInRow105);
    Host->CloseModule(V->GetModule());
  }
}

TEST_F(EditorState, APaintPassDropsTheCachedState) {
  Hub();
  Open("Unit1.pas", Lines(20));
  Pump();
  IPtr<IOvEditorState> Before = Hub()->GetEditorState(MainEditor());
  EXPECT_EQ(Hub()->GetEditorState(MainEditor()).Get(), Before.Get());
  // A listener is needed for the painted lines to reach the hub.
  auto Collector = rtl::New<TStateCountingListener>();
  EditorPainter()->GetOnPaintLine()->Add(Collector);
  MainEditor()->Invalidate();
  Pump();
  EXPECT_NE(Hub()->GetEditorState(MainEditor()).Get(), Before.Get());
}

// A view over the host's own whose buffer knows its line count and counts the readers made of it.
class TCountingBuffer : public rtl::TInterfacedObject, public hostapi::IHSAEditBuffer {
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditBuffer)
public:
  TCountingBuffer(IPtr<hostapi::IHSAEditBuffer> AInner, int32_t ALines) : Inner(std::move(AInner)), Lines(ALines) {}
  std::string GetFileName() override { return Inner->GetFileName(); }
  IPtr<hostapi::IHSAEditOptions> GetEditOptions() override { return Inner->GetEditOptions(); }
  IPtr<hostapi::IHSAEditReader> CreateReader() override {
    ++Readers;
    return Inner->CreateReader();
  }
  int32_t GetLinesInBuffer() override { return Lines; }
  IPtr<hostapi::IHSAEditBuffer> Inner;
  int32_t Lines;
  int Readers = 0;
};

class TCountingView : public rtl::TInterfacedObject, public hostapi::IHSAEditView {
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAEditView)
public:
  TCountingView(host::TEditView* AInner, IPtr<TCountingBuffer> ABuffer) : Inner(AInner), Buffer(std::move(ABuffer)) {}
  IPtr<hostapi::IHSAEditBuffer> GetBuffer() override { return IPtr<hostapi::IHSAEditBuffer>(Buffer.Get()); }
  int32_t GetTopRow() override { return Inner->GetTopRow(); }
  int32_t GetBottomRow() override { return Inner->GetBottomRow(); }
  int32_t GetLeftColumn() override { return Inner->GetLeftColumn(); }
  int32_t GetRightColumn() override { return Inner->GetRightColumn(); }
  hostapi::THSAEditPos GetCursorPos() override { return Inner->GetCursorPos(); }
  void SetCursorPos(const hostapi::THSAEditPos& Value) override { Inner->SetCursorPos(Value); }
  void MoveViewToCursor() override { Inner->MoveViewToCursor(); }
  int32_t AddNotifier(hostapi::IHSNEditViewNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  host::TEditView* Inner;
  IPtr<TCountingBuffer> Buffer;
};

TEST_F(EditorState, AFoldIsBoundedByTheBuffersLineCountWithoutReadingTheText) {
  host::TEditView* V = FoldedView();
  // The buffer says it ends at line 107, inside the host's fold of 105 to 110.
  auto Buffer = rtl::New<TCountingBuffer>(V->GetBuffer(), 107);
  auto View = rtl::New<TCountingView>(V, Buffer);
  auto State = rtl::New<TEditorState>(MainEditor(), View.Get());
  EXPECT_EQ(Buffer->Readers, 0) << "the whole text was read to bound the fold";
  EXPECT_EQ(State->GetLineState(104)->GetFoldedLineEnd(), 107);
  EXPECT_EQ(State->GetLineState(105)->GetLogicalLineNum(), 108);
}

// --- painting ------------------------------------------------------------------------------------

// Fills the painted line's code rectangle from the given column on with its colour; records what the
// context says.
class TMarker : public rtl::TInterfacedObject, public IOvEditorPaintEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPaintEvents)
public:
  TMarker(TLog* ALog, vcl::TColor AColor, int32_t ALine) : Log(ALog), Color(AColor), Line(ALine) {}
  void BeforePaintLine(IOvEditPaintContext*) override { Log->push_back("before"); }
  void AfterPaintLine(IOvEditPaintContext* Context) override {
    if (Raises) throw rtl::Exception("listener failed");
    if (Context->GetLogicalLineNum() != Line) return;
    Kept = Context;
    States.push_back(Context->GetEditorState());
    IPtr<IOvEditorLine> L = Context->GetLineState();
    Log->push_back("line " + std::to_string(Context->GetLogicalLineNum()) + " row " + std::to_string(L->GetEditorLineNum()) +
                   " context row " + std::to_string(Context->GetEditorLineNum()));
    vcl::TCanvas* C = Context->GetCanvas();
    rtl::TRect R = L->GetCodeRect();
    R.Left += 200;
    C->GetBrush()->SetColor(Color);
    C->FillRect(R);
  }
  TLog* Log;
  vcl::TColor Color;
  int32_t Line;
  bool Raises = false;
  IPtr<IOvEditPaintContext> Kept;
  std::vector<IPtr<IOvEditorState>> States;
};

class Painter : public hubtest::HubTest {};

TEST_F(Painter, AListenersDrawingLandsInTheEditorsPixels) {
  Hub();
  host::TModule* M = Open("Unit1.pas", Lines(50));
  ViewOf(M)->Fold(3, 5);
  auto Failing = rtl::New<TMarker>(&Log, vcl::clBlue, 7);
  Failing->Raises = true;  // the next listener and the host's painting go on
  auto Red = rtl::New<TMarker>(&Log, vcl::clRed, 7);
  EditorPainter()->GetOnPaintLine()->Add(Failing);
  EditorPainter()->GetOnPaintLine()->Add(Red);
  MainEditor()->Invalidate();
  Pump();

  // Logical line 7 is in row 5 (rows 3 and 4 show lines 3 and 6): pixels y 64..79.
  EXPECT_EQ(Log, (TLog{"line 7 row 5 context row -1"}));
  const gfx::TImage* Pixels = MainEditor()->GetWindowImage();
  ASSERT_NE(Pixels, nullptr);
  EXPECT_EQ(Pixels->Pixel(300, 70), vcl::ColorToARGB(vcl::clRed));
  EXPECT_EQ(Pixels->Pixel(300, 90), vcl::ColorToARGB(vcl::clWindow)) << "the next row is the host's";
  EXPECT_EQ(Pixels->Pixel(10, 70), vcl::ColorToARGB(vcl::clBtnFace)) << "the gutter is the host's";
  // The host's own text is there too, left of the mark.
  bool Ink = false;
  for (int X = 40; X < 100; ++X) Ink |= Pixels->Pixel(X, 70) != vcl::ColorToARGB(vcl::clWindow);
  EXPECT_TRUE(Ink);

  // A kept context paints nowhere after its pass; a second pass makes a new shared state.
  ASSERT_TRUE(Red->Kept);
  EXPECT_EQ(Red->Kept->GetCanvas(), nullptr);
  MainEditor()->Invalidate();
  Pump();
  ASSERT_EQ(Red->States.size(), 2u);
  EXPECT_NE(Red->States[0].Get(), Red->States[1].Get());
}

// Asks every line for its state: within one pass all share one.
class TStateCollector : public rtl::TInterfacedObject, public IOvEditorPaintEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPaintEvents)
public:
  void BeforePaintLine(IOvEditPaintContext*) override {}
  void AfterPaintLine(IOvEditPaintContext* Context) override { States.push_back(Context->GetEditorState().Get()); }
  std::vector<IOvEditorState*> States;
};

TEST_F(Painter, LinesOfOnePassShareOneEditorState) {
  Hub();
  Open("Unit1.pas", Lines(20));
  auto Collector = rtl::New<TStateCollector>();
  EditorPainter()->GetOnPaintLine()->Add(Collector);
  MainEditor()->Invalidate();
  Pump();
  ASSERT_EQ(Collector->States.size(), 21u);  // 20 lines and the empty one after the last break
  for (IOvEditorState* S : Collector->States) EXPECT_EQ(S, Collector->States[0]);
}

TEST_F(Painter, RepaintRequestsInvalidateOnlyVisibleLines) {
  Hub();
  host::TModule* M = Open("Unit1.pas", Lines(100));
  Pump();
  rtl::TRect Update;
  ASSERT_FALSE(win::GetUpdateRect(EditorHandle(), &Update, 0));
  EditorPainter()->RepaintEditorLogicalLine(MainEditor(), 90);  // below the 40 rows shown
  EXPECT_FALSE(win::GetUpdateRect(EditorHandle(), &Update, 0));
  EditorPainter()->RepaintEditorLogicalLine(M->GetFileName(), 3);
  ASSERT_TRUE(win::GetUpdateRect(EditorHandle(), &Update, 0));
  EXPECT_EQ(Update, rtl::TRect(0, 32, MainEditor()->GetClientWidth(), 48));
  Pump();
  EditorPainter()->RepaintTopEditorRect(rtl::TRect(1, 2, 3, 4));
  ASSERT_TRUE(win::GetUpdateRect(EditorHandle(), &Update, 0));
  EXPECT_EQ(Update, rtl::TRect(1, 2, 3, 4));
}

}  // namespace
}  // namespace penmark
