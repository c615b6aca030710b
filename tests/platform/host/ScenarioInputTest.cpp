// The scenario commands that give the code editor a user's input, as the editor's messages show it,
// and the edit window's screenshot.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "gfx/Image.h"
#include "host/IDEForms.h"
#include "host/Scenario.h"
#include "vcl/AppEvnts.h"
#include "vcl/Graphics.h"

namespace {

using hosttest::TLog;

// Logs the input messages that reach the code editor, with the cursor's client position at the time.
class TInputRecorder {
public:
  // Events is created with no owner, so the recorder holds it alone and the destructor frees it.
  // From the assignment of OnMessage until that Free the handler calls back into this object, so
  // the recorder has to stay at one address and be destroyed before the editor and the log, which
  // it only points to.
  TInputRecorder(vcl::TWinControl* AEditor, TLog* ALog) : Editor(AEditor), Log(ALog) {
    Events = rtl::Create<vcl::TApplicationEvents>(nullptr);
    Events->OnMessage = rtl::MakeMethod(this, &TInputRecorder::Message);
  }
  ~TInputRecorder() { Events->Free(); }
  void Message(win::MSG& Msg, bool&) {
    // Messages for other windows are dropped, so the log holds the editor's input alone.
    if (Msg.hwnd != Editor->GetHandle()) return;
    rtl::TPoint Cursor;
    win::GetCursorPos(&Cursor);
    // The position comes from the cursor, not from the message's own parameters, so an entry also
    // shows that the scenario had moved the real cursor there before the message was handled.
    const rtl::TPoint P = Editor->ScreenToClient(Cursor);
    const std::string At = " " + std::to_string(P.X) + "," + std::to_string(P.Y);
    switch (Msg.message) {
      case win::WM_LBUTTONDOWN: Log->push_back("ldown" + At); break;
      case win::WM_LBUTTONUP: Log->push_back("lup" + At); break;
      case win::WM_LBUTTONDBLCLK: Log->push_back("ldouble" + At); break;
      case win::WM_RBUTTONDOWN: Log->push_back("rdown" + At); break;
      case win::WM_RBUTTONUP: Log->push_back("rup" + At); break;
      case win::WM_MOUSEMOVE: Log->push_back("move" + At); break;
      case win::WM_KEYDOWN:
        // GetKeyState is negative while a key is down. Ctrl's own key-down is logged as "key 17
        // ctrl" because its state is already set by then. Key-up messages fall to the default and
        // are not logged.
        Log->push_back("key " + std::to_string(Msg.wParam) + (win::GetKeyState(win::VK_CONTROL) < 0 ? " ctrl" : ""));
        break;
      default: break;
    }
  }
  vcl::TWinControl* Editor;
  TLog* Log;
  vcl::TApplicationEvents* Events;
};

class ScenarioInput : public hosttest::HostTest {
protected:
  void Run(const std::string& Lines) {
    std::istringstream In(Lines);
    // Each call makes a new TScenario, so only what lives in Host and Out carries over from one
    // Run to the next. Out keeps growing within a test.
    host::TScenario(*Host, Out).Run(In, "input.scenario");
  }
  std::ostringstream Out;
};

TEST_F(ScenarioInput, ClicksDragsAndKeysReachTheEditorAsAUserGivesThem) {
  Open("Unit1.pas", "first\nsecond\nthird\nfourth\n");
  Run("fold 2 3\n");
  // Made after the fold command, so nothing that command sends can enter the log.
  TInputRecorder Recorder(Host->GetEditWindowForm()->GetEditControl(), &Log);
  // Line 4 is in the third row (the fold shows line 2 for lines 2 and 3): cell middles at y 40.
  Run("click 4 5\nclick 1 0 right\nclick 1 2 double\ndrag 1 1 1 3\nkey Ctrl+End Down\n");
  // The x values fit a gutter 40 wide and cells 8 wide: column 5 has its middle at 40 + 4 * 8 + 4
  // = 76, and column 0 is the gutter's middle, 20. The drag from column 1 to 3 passes through 52
  // on its way to 60. A double click is a whole click followed by ldouble and a second lup. Key 40
  // has no "ctrl", so Ctrl was let go before Down.
  EXPECT_EQ(Log, (TLog{"move 76,40", "ldown 76,40", "lup 76,40", "move 20,8", "rdown 20,8", "rup 20,8", "move 52,8",
                       "ldown 52,8", "lup 52,8", "ldouble 52,8", "lup 52,8", "move 44,8", "ldown 44,8", "move 52,8",
                       "move 60,8", "lup 60,8", "key 17 ctrl", "key 35 ctrl", "key 40"}));

  // A line out of view, an unknown modifier and an unknown button each raise an error instead of
  // being ignored.
  EXPECT_THROW(Run("click 60 1\n"), host::EScenarioError) << "below the rows shown";
  EXPECT_THROW(Run("key Hyper+A\n"), host::EScenarioError);
  EXPECT_THROW(Run("click 1 1 sideways\n"), host::EScenarioError);
}

TEST_F(ScenarioInput, TheEditorsCursorFollowsClicksAndKeysAndTypingChangesItsBuffer) {
  host::TModule* M = Open("Unit1.pas", "first\nsecond\nthird\nfourth\n");
  Run("fold 2 3\n");
  auto Edits = rtl::New<hosttest::TEditServicesNotifier>(&Log);
  host::TEditView* V = M->GetSourceEditor()->Views(0);
  Host->EditServicesNotifiers().Add(Edits.Get());
  // The steps depend on their order: each starts from the cursor and text the one before left.
  // After "key Return" and "key Back" the cursor is at 4,3 between é and f, so "Delete Back"
  // removes f and then é, which leaves "aourth" and column 2. The é counts as one column although
  // it is two bytes in UTF-8.
  struct {
    const char* Line;
    int32_t CursorLine, CursorColumn;
    const char* Text;  // nullptr: unchanged
  } Steps[] = {
      {"click 4 3", 4, 3, nullptr},
      {"key Up", 2, 3, nullptr},  // the fold's row, which stays folded
      {"key Up End", 1, 6, nullptr},
      {"key Right", 1, 7, nullptr},  // past the end of the line
      {"key Home Left", 1, 1, nullptr},
      {"key Down Down", 4, 1, nullptr},  // over the hidden line 3
      {"typekeys a\u00e9", 4, 3, "first\nsecond\nthird\na\u00e9fourth\n"},
      {"key Return", 5, 1, "first\nsecond\nthird\na\u00e9\nfourth\n"},
      {"key Back", 4, 3, "first\nsecond\nthird\na\u00e9fourth\n"},  // joins the lines again
      {"key Delete Back", 4, 2, "first\nsecond\nthird\naourth\n"},
      {"typekeys x\\ny", 5, 2, "first\nsecond\nthird\nax\nyourth\n"},
      {"click 1 0", 1, 1, nullptr},  // the gutter: the line's start
  };
  // Holds the text expected so far. A step with a null Text is compared with the last known text,
  // so an unwanted edit shows up at the step that made it.
  std::string Text = V->Buffer()->GetText();
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Line);
    // Cleared for each step, so the check for an empty log below speaks of this step alone.
    Log.clear();
    Run(std::string(S.Line) + "\n");
    EXPECT_EQ(V->GetCursorPos().Line, S.CursorLine);
    EXPECT_EQ(V->GetCursorPos().Col, S.CursorColumn);
    if (S.Text) Text = S.Text;
    EXPECT_EQ(V->Buffer()->GetText(), Text);
    // Every edit reaches the host's notifiers as typing does; moving the cursor changes nothing.
    EXPECT_EQ(!Log.empty(), S.Text != nullptr);
    for (const std::string& L : Log) EXPECT_EQ(L, "modified Unit1.pas");
  }
  // The edits were all made below the fold, so its line numbers must not have moved.
  EXPECT_EQ(V->Folds(), (std::vector<std::pair<int32_t, int32_t>>{{2, 3}}));
  EXPECT_TRUE(V->Buffer()->GetModified());
}

TEST_F(ScenarioInput, TheDarkThemeRepaintsTheEditorInItsColours) {
  Open("Unit1.pas", "begin\nend.\n");
  const std::string File = (FDir / "dark.png").string();
  Run("theme Dark\nscreenshot " + File + "\n");
  const host::TEditorColors Dark = host::EditorColorsFor("Dark");
  const gfx::TImage Shot = gfx::TImage::LoadPNG(File);
  // x 2 lies in the gutter. In the next checks x 500 is far right of the short text, so no glyph
  // can cover the pixel.
  EXPECT_EQ(Shot.Pixel(2, 2), vcl::ColorToARGB(Dark.Gutter));
  EXPECT_EQ(Shot.Pixel(500, 8), vcl::ColorToARGB(Dark.Background)) << "a line's code area";
  EXPECT_EQ(Shot.Pixel(500, 300), vcl::ColorToARGB(Dark.Background)) << "below the last line";
  // The same file is written again, and the light colour read back shows that the switch repaints
  // an editor that was already dark.
  Run("theme Light\nscreenshot " + File + "\n");
  EXPECT_EQ(gfx::TImage::LoadPNG(File).Pixel(500, 300), vcl::ColorToARGB(vcl::clWindow));
}

TEST_F(ScenarioInput, FormsAreListedAndNamedWhenAScreenshotFindsNone) {
  Open("Unit1.pas", "begin\nend.\n");
  Run("print forms\n");
  const std::string Listed = Out.str();
  EXPECT_NE(Listed.find("form EditWindow_0 (TEditWindow)\n  Editor (TEditControl)\n"), std::string::npos) << Listed;
  EXPECT_NE(Listed.find("form IDEMainForm (TIDEMainForm)\n"), std::string::npos) << Listed;
  // Caught by hand because EXPECT_THROW would not give access to the message, which has to name
  // the forms that do exist.
  try {
    Run("screenshot NoSuchForm " + (FDir / "x.png").string() + "\n");
    FAIL() << "no such form";
  } catch (const host::EScenarioError& E) {
    const std::string Why = E.what();
    EXPECT_NE(Why.find("there is no form or frame named 'NoSuchForm' (forms: "), std::string::npos) << Why;
    EXPECT_NE(Why.find("EditWindow_0"), std::string::npos) << Why;
    EXPECT_NE(Why.find("IDEMainForm"), std::string::npos) << Why;
  }
}

TEST_F(ScenarioInput, TheScreenshotIsTheEditWindowAsPainted) {
  Open("Unit1.pas", "begin\nend.\n");
  const std::string File = (FDir / "shot.png").string();
  Run("screenshot " + File + "\n");
  const gfx::TImage Shot = gfx::TImage::LoadPNG(File);
  // The picture has the size of the client area, without the window's frame.
  EXPECT_EQ(Shot.Width(), Host->GetEditWindowForm()->GetClientWidth());
  EXPECT_EQ(Shot.Height(), Host->GetEditWindowForm()->GetClientHeight());
  EXPECT_EQ(Shot.Pixel(2, 2), vcl::ColorToARGB(vcl::clBtnFace)) << "the gutter";
  EXPECT_EQ(Shot.Pixel(500, 8), vcl::ColorToARGB(vcl::clWindow)) << "the code area";
  // Counts the pixels that differ from the background in the first five cells of row 1, the width
  // of "begin". A low threshold is enough to tell drawn text from an empty row without depending
  // on the exact glyphs.
  int Ink = 0;
  for (int X = host::EditorGutterWidth; X < host::EditorGutterWidth + 5 * host::EditorCellWidth; ++X)
    for (int Y = 0; Y < host::EditorCellHeight; ++Y) Ink += Shot.Pixel(X, Y) != vcl::ColorToARGB(vcl::clWindow);
  EXPECT_GT(Ink, 10) << "the text of line 1";
  // The folder does not exist, and the command reports that as a scenario error rather than
  // creating it.
  EXPECT_THROW(Run("screenshot " + (FDir / "no/such/dir/x.png").string() + "\n"), host::EScenarioError);
}

}  // namespace
