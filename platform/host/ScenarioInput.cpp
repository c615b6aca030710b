// Scenario commands that give the code editor input as a user gives it, and take its picture.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "ScenarioCommands.h"
#include "host/IDEForms.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

namespace host::scenario {

// Sends to whatever has the focus at each moment, so the caller sets the focus first. An empty
// text sends nothing.
void TypeKeys(const std::string& Text) {
  // One character at a time, as typed: a line break is the Return key.
  for (size_t P = 0; P < Text.size();) {
    // Text is UTF-8: bytes of the form 10xxxxxx continue a character and are kept with its first
    // byte. A two-byte "é" goes out as one piece, not as two broken halves. Next is at least P +
    // 1, so the loop always advances.
    size_t Next = P + 1;
    while (Next < Text.size() && (static_cast<unsigned char>(Text[Next]) & 0xC0) == 0x80) ++Next;
    if (Text[P] == '\n')
      win::SendKeyPress(win::VK_RETURN);
    else
      win::SendText(Text.substr(P, Next - P));
    vcl::Application->ProcessMessages();
    P = Next;
  }
}

// Sends no move to From before the press; both callers do that themselves. An exception during the
// drag leaves the button without its release.
void DragMouse(win::HWND Window, rtl::TPoint From, rtl::TPoint To, int Steps) {
  win::SendMouseButton(Window, win::TMouseButtonId::Left, true, From);
  vcl::Application->ProcessMessages();
  for (int K = 1; K <= Steps; ++K) {
    // Multiplies before dividing, so rounding does not add up and the last step lands exactly on
    // To. For 10 pixels in 4 steps the offsets are 2, 5, 7 and 10.
    win::SendMouseMove(Window, rtl::TPoint(From.X + (To.X - From.X) * K / Steps, From.Y + (To.Y - From.Y) * K / Steps));
    vcl::Application->ProcessMessages();
  }
  win::SendMouseButton(Window, win::TMouseButtonId::Left, false, To);
  vcl::Application->ProcessMessages();
}

namespace {

struct TKeyName {
  const char* Name;
  win::WORD VK;
};

// ParseKey compares these names regardless of case. Return and Enter are two names for the same
// key.
constexpr TKeyName KeyNames[] = {
    {"Up", win::VK_UP},         {"Down", win::VK_DOWN},     {"Left", win::VK_LEFT},     {"Right", win::VK_RIGHT},
    {"PageUp", win::VK_PRIOR},  {"PageDown", win::VK_NEXT}, {"Home", win::VK_HOME},     {"End", win::VK_END},
    {"Return", win::VK_RETURN}, {"Enter", win::VK_RETURN},  {"Tab", win::VK_TAB},       {"Escape", win::VK_ESCAPE},
    {"Back", win::VK_BACK},     {"Delete", win::VK_DELETE}, {"Insert", win::VK_INSERT}, {"Space", win::VK_SPACE},
};

}  // namespace

// The parts before the last "+" are modifiers and the last one is the key: "Ctrl+Shift+End" gives
// VK_END with Ctrl and Shift set. A VK of 0 means not found yet, so each later kind of name is
// tried only when those before it failed: table names, then a single letter or digit, then F1 to
// F12.
TKeyStroke ParseKey(const std::string& Text) {
  TKeyStroke K;
  std::vector<std::string> Parts = rtl::SplitString(Text, "+");
  // A text that ends in "+" has an empty last part, so "Ctrl+" is refused here.
  if (Parts.empty() || Parts.back().empty()) Fail("no key in '" + Text + "'");
  for (size_t P = 0; P + 1 < Parts.size(); ++P) {
    if (rtl::SameText(Parts[P], "Shift"))
      K.Shift = true;
    else if (rtl::SameText(Parts[P], "Ctrl"))
      K.Ctrl = true;
    else if (rtl::SameText(Parts[P], "Alt"))
      K.Alt = true;
    else
      Fail("unknown modifier '" + Parts[P] + "' in '" + Text + "'");
  }
  const std::string& Name = Parts.back();
  for (const TKeyName& N : KeyNames)
    if (rtl::SameText(Name, N.Name)) K.VK = N.VK;
  // The key codes of letters and digits are their uppercase ASCII codes, so "z" and "Z" are the
  // same key. No Shift is implied: a capital needs "Shift+z".
  if (!K.VK && Name.size() == 1 && std::isalnum(static_cast<unsigned char>(Name[0])))
    K.VK = static_cast<win::WORD>(std::toupper(static_cast<unsigned char>(Name[0])));
  int32_t F = 0;
  // At least two characters are needed, so a lone "F" remains the letter. "F5" gives VK_F1 + 4;
  // "F13" is out of range and ends as an unknown key.
  if (!K.VK && Name.size() >= 2 && (Name[0] == 'F' || Name[0] == 'f') && rtl::TryStrToInt(Name.substr(1), F) && F >= 1 &&
      F <= 12)
    K.VK = static_cast<win::WORD>(win::VK_F1 + F - 1);
  if (!K.VK) Fail("unknown key '" + Name + "'");
  return K;
}

namespace {

// Never returns null: the editor it gives has a view, which the callers use without checking.
TEditControl* CodeEditor(TContext& C) {
  TEditControl* E = C.Host.GetEditWindowForm() ? C.Host.GetEditWindowForm()->GetEditControl() : nullptr;
  if (!E || !E->GetEditView()) Fail("no file is open");
  return E;
}

// The middle of the character cell of a line and column of the view in front; column 0 is the gutter.
rtl::TPoint CellPoint(TContext& C, int32_t Line, int32_t Column) {
  TEditControl* E = CodeEditor(C);
  TEditView* V = E->GetEditView();
  // The row counts from the top of the visible part, so the same line gives another point after
  // scrolling. A line outside the view is an error; nothing is scrolled to reach it.
  const int32_t Row = V->ScreenRowOf(Line);
  if (Line < 1 || Row < 0 || Row >= V->GetRowCount()) Fail("line " + std::to_string(Line) + " is not on screen");
  if (Column < 0) Fail("column must not be negative");
  if (Column == 0) return rtl::TPoint(EditorGutterWidth / 2, Row * EditorCellHeight + EditorCellHeight / 2);
  // The position holds its column in 16 bits. Without the limit a column of 70000 would wrap to
  // 4464 and could point at a wrong cell; it becomes 32767 instead.
  const hostapi::THSAEditPos Pos{static_cast<int16_t>(std::min<int32_t>(Column, INT16_MAX)), Line};
  const rtl::TPoint Corner = E->PointFromEdPos(Pos);  // lower left of the cell
  if (Corner.X < EditorGutterWidth || Corner.X >= E->GetClientWidth())
    Fail("column " + std::to_string(Column) + " is not on screen");
  // From the lower left corner the middle is half a cell to the right and half a cell up. With
  // cells of 8 by 16, a corner at (40, 48) gives (44, 40).
  return rtl::TPoint(Corner.X + EditorCellWidth / 2, Corner.Y - EditorCellHeight / 2);
}

// Every input event is handled before the next is given: listeners read the cursor as it is then.
void Handle() { vcl::Application->ProcessMessages(); }

// The bodies check their arguments before they send input, so a line with a bad key name, option
// or cell fails without having touched the editor.
const TCommand Commands[] = {
    {"key", 1, 64, "key <key> [<key> ...]",
     [](TContext& C, const TArgs& A, const std::string&) {
       std::vector<TKeyStroke> Keys;
       for (const std::string& Text : A) Keys.push_back(ParseKey(Text));
       TEditControl* E = CodeEditor(C);
       // Unlike 'press', which leaves the focus where it is, this brings it to the code editor,
       // the form first and then the control in it.
       if (vcl::TCustomForm* Form = vcl::GetParentForm(E)) Form->SetFocus();
       E->SetFocus();
       Handle();
       for (const TKeyStroke& K : Keys) {
         win::SendKeyPress(K.VK, K.Shift, K.Ctrl, K.Alt);
         Handle();
       }
     }},
    {"typekeys", -1, -1, "typekeys <text>",
     [](TContext& C, const TArgs&, const std::string& Rest) {
       // Checked before the escapes are resolved, so only a line without any text is refused.
       if (Rest.empty()) Fail("usage: typekeys <text>");
       const std::string Text = ScenarioUnescape(Rest);
       TEditControl* E = CodeEditor(C);
       if (vcl::TCustomForm* Form = vcl::GetParentForm(E)) Form->SetFocus();
       E->SetFocus();
       Handle();
       TypeKeys(Text);
     }},
    {"click", 2, 4, "click <line> <col> [right] [double]",
     [](TContext& C, const TArgs& A, const std::string&) {
       bool Right = false, Double = false;
       // The options may come in either order and together, but must be in lower case, unlike the
       // modifiers of 'mouse'.
       for (size_t K = 2; K < A.size(); ++K) {
         if (A[K] == "right")
           Right = true;
         else if (A[K] == "double")
           Double = true;
         else
           Fail("usage: click <line> <col> [right] [double]");
       }
       const rtl::TPoint P = CellPoint(C, IntArg(A[0], "line"), IntArg(A[1], "column"));
       const win::HWND W = CodeEditor(C)->GetHandle();
       win::SendMouseMove(W, P);
       Handle();
       // The cursor stays on the cell: the messages may be handled together.
       win::SendMouseClick(W, Right ? win::TMouseButtonId::Right : win::TMouseButtonId::Left, P, Double);
       Handle();
     }},
    {"drag", 4, 4, "drag <line> <col> <line> <col>",
     [](TContext& C, const TArgs& A, const std::string&) {
       // Both cells are turned into points before the button goes down. An end that is off screen
       // fails with nothing pressed, and scrolling during the drag does not change where it ends.
       const rtl::TPoint From = CellPoint(C, IntArg(A[0], "line"), IntArg(A[1], "column"));
       const rtl::TPoint To = CellPoint(C, IntArg(A[2], "line"), IntArg(A[3], "column"));
       const win::HWND W = CodeEditor(C)->GetHandle();
       win::SendMouseMove(W, From);
       Handle();
       // One step for each cell along the longer side: 7 columns and 3 rows make 7 steps. A drag
       // within one cell still makes one step.
       DragMouse(W, From, To, std::max({std::abs(To.X - From.X) / EditorCellWidth, std::abs(To.Y - From.Y) / EditorCellHeight, 1}));
     }},
    {"screenshot", 1, 1, "screenshot <file.png>",
     [](TContext& C, const TArgs& A, const std::string&) {
       vcl::TCustomForm* Window = C.Host.GetEditWindowForm();
       if (!Window) Fail("there is no edit window");
       // Lets pending messages finish first, so that the size read next and the picture show what
       // the earlier lines did.
       Handle();
       auto* Shot = rtl::Create<vcl::TBitmap>(Window->GetClientWidth(), Window->GetClientHeight());
       try {
         Window->PaintTo(Shot->GetCanvas(), 0, 0);
         Shot->SaveToPNG(A[0]);
       } catch (const std::exception& E) {
         // Freed before Fail, which does not return; the Free after the block is for the case
         // without an error.
         Shot->Free();
         Fail(E.what());
       }
       Shot->Free();
     }},
};

}  // namespace

std::span<const TCommand> InputCommands() { return Commands; }

const char* InputCommandsHelp() {
  return R"(  key <key> [<key> ...]     press keys in the code editor (it takes the focus first): Up, Down,
                            Left, Right, PageUp, PageDown, Home, End, Return, Tab, Escape, Back,
                            Delete, Insert, Space, F1 .. F12, a letter or a digit; Shift+, Ctrl+ and
                            Alt+ in front add modifiers (Ctrl+Shift+End); the editor moves its
                            cursor on the cursor keys, Home, End, PageUp and PageDown, types
                            letters, digits, Space and Tab, breaks the line on Return and deletes
                            on Back and Delete, as the IDE's editor does
  typekeys <text>           type the rest of the line into the code editor one character at a
                            time, as the keyboard does (escapes of 'type'; \n presses Return)
  click <line> <col> [right] [double]
                            click the middle of the character cell of a line and column of the
                            view in front (column 0: the gutter beside the line); a left click
                            puts the editor's cursor there (in the gutter: at the line's start)
  drag <line> <col> <line> <col>
                            press the left button on the first cell, move to the second one cell
                            at a time, release there
  screenshot <file.png>     save the edit window, with everything painted into its code editor,
                            as a PNG file
)";
}

}  // namespace host::scenario

namespace host {

// The null stands where the other tables give their Print function: this one adds no 'print'
// words. The 'screenshot' of the forms' table looks up the entry of that name here and runs it
// when it gets a file alone, so the name must stay the same in both.
TScenarioCommandTable InputScenarioCommands() {
  const auto Commands = scenario::InputCommands();
  return {Commands.data(), Commands.size(), scenario::InputCommandsHelp(), nullptr};
}

}  // namespace host
