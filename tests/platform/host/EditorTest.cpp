// The host's code editor: file notifications, whole-line edits, folding, painting for the view
// notifiers, the screen geometry of editor positions and the editor's idle time.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "host/Host.h"
#include "host/IDEForms.h"
#include "host/Scenario.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/Clock.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace {

using namespace hostapi;
using hosttest::HostTest;
using hosttest::TLog;

std::string Lines(int Count) {
  std::string Text;
  for (int K = 1; K <= Count; ++K) Text += "line " + std::to_string(K) + "\n";
  return Text;
}

// Logs the paint pass and idle time of a view, each painted line with its rectangles.
class TPaintNotifier : public TNotifierObjectFor<IHSNEditViewNotifier> {
public:
  explicit TPaintNotifier(TLog* ALog) : Log(ALog) {}
  void EditorIdle(IHSAEditView*) override { Log->push_back("idle"); }
  void BeginPaint(IHSAEditView*, bool&) override { Log->push_back("begin"); }
  void PaintLine(IHSAEditView*, int32_t Line, const std::string& Text, vcl::TCanvas* Canvas, const rtl::TRect& TextRect,
                 const rtl::TRect& LineRect, const rtl::TSize& Cell) override {
    Log->push_back(std::to_string(Line));
    Painted.push_back({Line, Text, Canvas, TextRect, LineRect, Cell});
  }
  void EndPaint(IHSAEditView*) override { Log->push_back("end"); }

  struct TLine {
    int32_t Line;
    std::string Text;
    vcl::TCanvas* Canvas;
    rtl::TRect TextRect, LineRect;
    rtl::TSize Cell;
  };
  TLog* Log;
  std::vector<TLine> Painted;
};

TLog Range(int32_t From, int32_t To) {
  TLog R;
  for (int32_t L = From; L <= To; ++L) R.push_back(std::to_string(L));
  return R;
}

TLog Concat(std::initializer_list<TLog> Parts) {
  TLog R;
  for (const TLog& P : Parts) R.insert(R.end(), P.begin(), P.end());
  return R;
}

// What two notifiers of a view hear in one paint pass over Lines.
TLog TwoNotifiersPaint(const TLog& Lines) {
  TLog R{"begin", "begin"};
  for (const std::string& Line : Lines) R.insert(R.end(), {Line, Line});
  R.insert(R.end(), {"end", "end"});
  return R;
}

// --- files ---------------------------------------------------------------------------------------

TEST_F(HostTest, FilesOpenedMadeRenamedAndClosedReachTheIDEAndModuleNotifiers) {
  auto IDE = rtl::New<hosttest::TIDENotifier>(&Log, "ide");
  ServiceAs<IHSAServices>()->AddNotifier(IDE.Get());
  host::TModule* A = Open("a.pas", "a\n");
  std::string Error;
  const std::string NewName = (FDir / "Unit2.pas").string();
  host::TModule* N = Host->NewModule(NewName, "unit Unit2;\n", &Error);
  ASSERT_NE(N, nullptr) << Error;
  EXPECT_FALSE(rtl::FileExists(NewName));  // not on disk until saved
  EXPECT_EQ(N->Buffer()->GetText(), "unit Unit2;\n");
  EXPECT_EQ(Host->GetTopModule(), N);
  EXPECT_EQ(Host->NewModule(NewName, "", &Error), nullptr);
  EXPECT_EQ(Error, "File open already: " + NewName);
  EXPECT_EQ(Host->NewModule(A->GetFileName(), "", &Error), nullptr);
  EXPECT_EQ(Host->NewModule(WriteFile("ondisk.pas", ""), "", &Error), nullptr);
  EXPECT_EQ(Error, "File exists already: " + (FDir / "ondisk.pas").string());
  EXPECT_EQ(Log, (TLog{"ide:opening a.pas", "ide:opened a.pas", "ide:opening Unit2.pas", "ide:opened Unit2.pas"}));

  // A rename reaches the module's notifiers with the old and the new name; closing then goes by the
  // new name, and the module notifiers learn that the module is gone.
  Log.clear();
  auto ModuleNotifier = rtl::New<hosttest::TModuleNotifier>(&Log);
  N->AddNotifier(ModuleNotifier.Get());
  Host->RenameModule(N, (FDir / "Renamed.pas").string());
  EXPECT_EQ(Host->FindModule(NewName), nullptr);
  EXPECT_EQ(Host->FindModule((FDir / "Renamed.pas").string()), N);
  ASSERT_TRUE(Host->CloseModule(N));
  ASSERT_TRUE(Host->CloseModule(A));
  EXPECT_EQ(Log, (TLog{"before-rename Unit2.pas Renamed.pas", "renamed Renamed.pas", "after-rename Unit2.pas Renamed.pas",
                       "ide:closing Renamed.pas", "destroyed", "ide:closing a.pas"}));
}

// --- whole lines ---------------------------------------------------------------------------------

TEST_F(HostTest, WholeLinesAreInsertedAndDeletedThroughTheBufferAndReportedAsModified) {
  struct TCase {
    const char* Text;
    bool Insert;
    int32_t Line;
    const char* InsertedOrCount;
    const char* Expected;  // nullptr: refused, nothing changes
    int32_t CursorBefore, CursorAfter;
  };
  const TCase Cases[] = {
      {"a\nb\nc", true, 2, "x", "a\nx\nb\nc", 2, 3},
      {"a\nb\nc", true, 1, "x\ny", "x\ny\na\nb\nc", 1, 3},
      {"a\nb\nc", true, 4, "x", "a\nb\nc\nx", 3, 3},  // after the last line
      {"a\nb\n", true, 3, "x", "a\nb\nx\n", 2, 2},    // before the empty last line
      {"a\r\nb", true, 2, "x\ny", "a\r\nx\r\ny\r\nb", 1, 1},
      {"", true, 1, "x", "x\n", 1, 2},
      {"a\nb\nc", true, 5, "x", nullptr, 1, 1},
      {"a\nb\nc", true, 0, "x", nullptr, 1, 1},
      {"a\nb\nc", false, 2, "1", "a\nc", 3, 2},
      {"a\nb\nc", false, 3, "1", "a\nb", 3, 2},  // the break before the last line goes with it
      {"a\nb\nc", false, 2, "9", "a", 2, 1},
      {"a\nb\nc", false, 1, "3", "", 1, 1},
      {"a\nb\nc", false, 1, "1", "b\nc", 2, 1},
      {"a\nb\nc", false, 4, "1", nullptr, 1, 1},
      {"a\nb\nc", false, 1, "0", nullptr, 1, 1},
      {"", false, 1, "1", nullptr, 1, 1},
  };
  auto EditServices = rtl::New<hosttest::TEditServicesNotifier>(&Log);
  ServiceAs<IHSAEditorServices>()->AddNotifier(EditServices.Get());
  int N = 0;
  for (const TCase& C : Cases) {
    const std::string Name = "lines" + std::to_string(++N) + ".pas";
    SCOPED_TRACE(Name);
    host::TModule* M = Open(Name, C.Text);
    host::TEditView* View = Host->GetTopView();
    View->SetCursorPos({1, C.CursorBefore});
    Log.clear();
    const bool Done = C.Insert ? View->InsertLines(C.Line, C.InsertedOrCount)
                               : View->DeleteLines(C.Line, rtl::StrToInt(C.InsertedOrCount));
    EXPECT_EQ(Done, C.Expected != nullptr);
    EXPECT_EQ(M->Buffer()->GetText(), C.Expected ? C.Expected : C.Text);
    EXPECT_EQ(View->GetCursorPos().Line, C.CursorAfter);
    EXPECT_EQ(Log, C.Expected ? TLog{"modified " + Name} : TLog{});
    EXPECT_EQ(M->Buffer()->GetModified(), C.Expected != nullptr);
  }
}

TEST_F(HostTest, ScenarioCommandsEditWholeLinesFoldAndMakeNewFiles) {
  const std::string Path = WriteFile("s.pas", Lines(10));
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  std::istringstream In("open " + Path +
                        "\ninsert 3 new a\\nnew b\ndelete-lines 1 2\ninsert 11\nfold 2 5\nfold 7 8\nunfold 8\n"
                        "print view\nprint text\nnew " + (FDir / "fresh.pas").string() + "\nprint modules\n");
  Scenario.Run(In, "lines");
  EXPECT_EQ(Out.str(), "view " + Path + " top=1 bottom=40 left=1 right=120 cursor=1:1 folds=2-5\n"
                       "new a\nnew b\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10\n\n"
                       "module " + Path + " (modified)\nmodule " + (FDir / "fresh.pas").string() + "\n");
  const std::pair<const char*, const char*> Failures[] = {
      {"insert 99 x", "line 99 is outside 1 .. 2"},
      {"insert", "usage: insert <line> <text>"},
      {"delete-lines 5", "no lines to delete at line 5"},
      {"fold 1 9", "cannot fold lines 1 to 9"},
      {"unfold 1", "no fold holds line 1"},
  };
  for (const auto& [Line, Message] : Failures) {
    SCOPED_TRACE(Line);
    try {
      Scenario.RunLine(Line);
      ADD_FAILURE() << "ran";
    } catch (const host::EScenarioError& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
}

// --- folding and geometry ------------------------------------------------------------------------

TEST_F(HostTest, FoldsHideLinesAndMoveWithTheTextAroundThem) {
  Open("fold.pas", Lines(30));
  host::TEditView* View = Host->GetTopView();
  ASSERT_TRUE(View->Fold(5, 8));
  ASSERT_TRUE(View->Fold(20, 22));
  EXPECT_FALSE(View->Fold(7, 10));   // crosses a fold's edge
  EXPECT_FALSE(View->Fold(4, 6));
  EXPECT_FALSE(View->Fold(6, 7));    // inside a fold
  EXPECT_FALSE(View->Fold(9, 9));
  EXPECT_FALSE(View->Fold(25, 99));  // past the text
  ASSERT_TRUE(View->Fold(18, 24));   // takes in the fold inside it
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{5, 8}, {18, 24}}));
  for (int32_t Line : {6, 7, 8, 19, 24}) EXPECT_TRUE(View->IsLineElided(Line)) << Line;
  for (int32_t Line : {0, 4, 5, 9, 18, 25}) EXPECT_FALSE(View->IsLineElided(Line)) << Line;

  // The top row and the cursor never stand on a hidden line.
  View->SetTopRow(7);
  EXPECT_EQ(View->GetTopRow(), 5);
  View->SetCursorPos({3, 20});  // opens the fold that hid it
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{5, 8}}));
  ASSERT_TRUE(View->Fold(19, 21));
  EXPECT_EQ(View->GetCursorPos().Line, 19);
  View->SetTopRow(1);

  // Lines inserted or deleted above a fold move it; an edit that reaches into one opens it; typing
  // inside a fold's own line without a line break leaves it.
  View->InsertLines(2, "x\ny");
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{7, 10}, {21, 23}}));
  View->DeleteLines(1, 1);
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{6, 9}, {20, 22}}));
  View->SetCursorPos({1, 6});
  View->InsertText("abc");
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{6, 9}, {20, 22}}));
  View->InsertText("\n");
  EXPECT_EQ(View->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{21, 23}}));
  View->DeleteLines(22, 1);
  EXPECT_TRUE(View->Folds().empty());
}

TEST_F(HostTest, ThePaintPassCallsTheViewNotifiersForEachShownLineInItsRow) {
  Open("paint.pas", Lines(60));
  host::TEditView* View = Host->GetTopView();
  host::TEditControl* Control = Host->GetEditWindowForm()->GetEditControl();
  vcl::Application->ProcessMessages();  // the first paint, before anyone listens
  auto First = rtl::New<TPaintNotifier>(&Log);
  auto Second = rtl::New<TPaintNotifier>(&Log);
  View->AddNotifier(First.Get());
  View->AddNotifier(Second.Get());
  ASSERT_TRUE(View->Fold(3, 5));
  ASSERT_TRUE(View->Fold(10, 12));
  vcl::Application->ProcessMessages();
  // Rows show 1 2 3 6 7 8 9 10 13 ...; 40 rows end with line 44. Each notifier hears each line.
  EXPECT_EQ(Log, TwoNotifiersPaint(Concat({Range(1, 3), Range(6, 10), Range(13, 44)})));

  // Each row is one cell high from the top of the client area; the text starts after the gutter. The
  // editor's point for a line is the lower-left corner of its row, where PaintLine put it.
  const rtl::TRect Client = Control->GetClientRect();
  ASSERT_EQ(First->Painted.size(), 40u);
  for (size_t Row = 0; Row < First->Painted.size(); ++Row) {
    const auto& P = First->Painted[Row];
    SCOPED_TRACE(P.Line);
    const int32_t Top = static_cast<int32_t>(Row) * host::EditorCellHeight;
    EXPECT_EQ(P.LineRect, rtl::TRect(Client.Left, Top, Client.Right, Top + host::EditorCellHeight));
    EXPECT_EQ(P.TextRect, rtl::TRect(host::EditorGutterWidth, Top, Client.Right, Top + host::EditorCellHeight));
    EXPECT_EQ(P.Cell, rtl::TSize(host::EditorCellWidth, host::EditorCellHeight));
    EXPECT_EQ(P.Text, "line " + std::to_string(P.Line));
    EXPECT_EQ(P.Canvas, Control->GetCanvas());
    EXPECT_EQ(Control->PointFromEdPos({1, P.Line}), rtl::TPoint(P.TextRect.Left, P.LineRect.Bottom));
  }

  // Scrolled down, the pass stops at the end of the text (60 lines and an empty last one).
  Log.clear();
  View->SetTopRow(50);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log, TwoNotifiersPaint(Range(50, 61)));
  ASSERT_EQ(First->Painted.size(), 40u + 12u);
  EXPECT_EQ(First->Painted.back().Line, 61);
  EXPECT_EQ(First->Painted.back().Text, "");

  // A removed notifier is not called; nothing paints while nothing changed.
  View->RemoveNotifier(1);
  Log.clear();
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());
  View->SetTopRow(59);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log, (TLog{"begin", "59", "60", "61", "end"}));
}

// A notifier that closes the file while its view paints: the view lives until its pass is over, and
// the pass ends there.
TEST_F(HostTest, ClosingTheFileFromAPaintNotifierEndsThePassOnALiveView) {
  host::TModule* Module = Open("closing.pas", Lines(5));
  vcl::Application->ProcessMessages();
  struct TClosingNotifier : TPaintNotifier {
    using TPaintNotifier::TPaintNotifier;
    void PaintLine(IHSAEditView* View, int32_t Line, const std::string& Text, vcl::TCanvas* Canvas,
                   const rtl::TRect& TextRect, const rtl::TRect& LineRect, const rtl::TSize& Cell) override {
      TPaintNotifier::PaintLine(View, Line, Text, Canvas, TextRect, LineRect, Cell);
      if (!Close) return;
      host::TModule* M = std::exchange(Close, nullptr);
      M->GetHost()->CloseModule(M);
      ViewAliveAfterClose = static_cast<bool>(Painted);
    }
    host::TModule* Close = nullptr;
    rtl::TWeak<IHSAEditView> Painted;
    bool ViewAliveAfterClose = false;
  };
  auto N = rtl::New<TClosingNotifier>(&Log);
  host::TEditView* View = Host->GetTopView();
  N->Close = Module;
  N->Painted = static_cast<IHSAEditView*>(View);
  View->AddNotifier(N.Get());
  Host->InvalidateView(View);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(N->ViewAliveAfterClose);
  EXPECT_FALSE(N->Painted);  // and gone after the pass
  EXPECT_EQ(Log, (TLog{"begin", "1"}));
  EXPECT_EQ(Host->ModuleCount(), 0);
}

// The editor library learns of scrolling from the scroll messages its editor windows are sent.
TEST_F(HostTest, ScrollingTheShownViewSendsScrollMessagesToTheEditorWindow) {
  std::string Text = Lines(300);
  Text += std::string(200, 'x') + "\n";
  Open("scroll.pas", Text);
  host::TEditView* View = Host->GetTopView();
  const win::HWND Editor = Host->GetEditWindowForm()->GetEditControl()->GetHandle();
  TLog Seen;
  struct THook {
    win::HHOOK H;
    ~THook() { win::UnhookWindowsHookEx(H); }
  } Hook{win::SetWindowsHookExW(
      win::WH_CALLWNDPROC,
      [&](int Code, win::WPARAM WP, win::LPARAM LP) -> win::LRESULT {
        const auto* C = reinterpret_cast<const win::CWPSTRUCT*>(LP);
        if (C->hwnd == Editor && (C->message == win::WM_VSCROLL || C->message == win::WM_HSCROLL))
          Seen.push_back(std::string(C->message == win::WM_VSCROLL ? "v " : "h ") +
                         std::to_string(win::LoWord(C->wParam)) + " " + std::to_string(win::HiWord(C->wParam)));
        return win::CallNextHookEx(nullptr, Code, WP, LP);
      },
      nullptr, win::GetCurrentThreadId())};
  ASSERT_NE(Hook.H, nullptr);
  const std::string Thumb = std::to_string(win::SB_THUMBPOSITION) + " ";

  View->SetTopRow(50);
  View->SetTopRow(50);  // no change, no message
  View->SetLeftColumn(3);
  EXPECT_EQ(Seen, (TLog{"v " + Thumb + "50", "h " + Thumb + "3"}));

  Seen.clear();
  View->SetCursorPos({150, 301});
  View->MoveViewToCursor();
  EXPECT_EQ(Seen, (TLog{"v " + Thumb + std::to_string(301 - host::DefaultViewRows + 1),
                        "h " + Thumb + std::to_string(150 - host::DefaultViewColumns + 1)}));

  // A view that the editor does not show scrolls without telling it.
  Seen.clear();
  Open("other.pas", Lines(100));
  View->SetTopRow(1);
  EXPECT_TRUE(Seen.empty());
}

TEST_F(HostTest, EditorPositionsMapToTheLowerLeftCornerOfTheirCell) {
  Open("geometry.pas", Lines(100));
  host::TEditView* View = Host->GetTopView();
  host::TEditControl* Control = Host->GetEditWindowForm()->GetEditControl();
  constexpr int32_t W = host::EditorCellWidth, H = host::EditorCellHeight, G = host::EditorGutterWidth;
  // Without a view the control counts from row 1 and column 1.
  Control->SetEditView(nullptr);
  EXPECT_EQ(Control->PointFromEdPos({1, 1}), rtl::TPoint(G, H));
  EXPECT_FALSE(Control->LineIsElided(2));
  Control->SetEditView(View);

  View->SetTopRow(10);
  View->SetLeftColumn(5);
  ASSERT_TRUE(View->Fold(12, 15));
  struct TCase {
    int16_t Col;
    int32_t Line;
    rtl::TPoint Point;
  };
  const TCase Cases[] = {
      {5, 10, {G, H}},              // the top row's first visible column
      {6, 11, {G + W, 2 * H}},
      {5, 12, {G, 3 * H}},          // a fold's own line
      {5, 14, {G, 3 * H}},          // hidden: in its fold's row
      {5, 16, {G, 4 * H}},          // the row after the fold
      {1, 9, {G - 4 * W, 0}},       // left of the view and above its top row
      {5, 0, {G, -9 * H}},          // line 0 continues the rows upwards
      {5, 150, {G, (150 - 10 - 3 + 1) * H}},  // past the text, one row per line
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Col) + ":" + std::to_string(C.Line));
    EXPECT_EQ(Control->PointFromEdPos({C.Col, C.Line}), C.Point);
  }
  EXPECT_TRUE(Control->LineIsElided(13));
  EXPECT_FALSE(Control->LineIsElided(12));

  // Moving the view to a cursor far below makes the cursor's row the bottom one, counting folds.
  ASSERT_TRUE(View->Fold(40, 45));
  View->SetCursorPos({5, 60});
  View->MoveViewToCursor();
  EXPECT_EQ(View->ScreenRowOf(60), host::DefaultViewRows - 1);
  EXPECT_EQ(View->GetTopRow(), 60 - host::DefaultViewRows + 1 - 5);
  EXPECT_EQ(Control->PointFromEdPos({5, 60}).Y, host::DefaultViewRows * H);
}

// --- idle time -----------------------------------------------------------------------------------

TEST_F(HostTest, TheEditorGoesIdleOnceAfterTheLastChange) {
  rtl::TManualClockScope Clock(1000);
  Open("idle.pas", "a\nb\n");
  host::TEditView* View = Host->GetTopView();
  auto Notifier = rtl::New<TPaintNotifier>(&Log);
  View->AddNotifier(Notifier.Get());
  vcl::Application->ProcessMessages();
  Log.clear();
  auto Idle = [&] {
    TLog R;
    for (const std::string& E : Log)
      if (E == "idle") R.push_back(E);
    return R;
  };

  View->InsertText("x");
  Clock.Advance(host::EditorIdleDelay - 1);
  vcl::Application->ProcessMessages();
  View->SetCursorPos({1, 2});  // still busy: the wait starts again
  Clock.Advance(host::EditorIdleDelay - 1);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Idle().empty());
  Clock.Advance(1);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Idle(), TLog{"idle"});
  Clock.Advance(10 * host::EditorIdleDelay);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Idle(), TLog{"idle"});  // once per busy spell
}

}  // namespace
