// Scenario commands that give the class library's forms input as a user gives it: actions, focus,
// keys, typed text, mouse gestures on a control and clicks on tabs, and prints of what controls show
// (texts, trees, tabs). A modal form's lines are the 'modal' block of ScenarioForms.cpp.
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ScenarioCommands.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace host::scenario {

namespace {

// Runs the class library's message loop until the input just sent has been dealt with. The
// commands call it after each event, so that the next event or check meets the focus, tabs and
// texts the last one left behind.
void Handle() { vcl::Application->ProcessMessages(); }

// The shown forms, the last made first (a modal dialog before the form it was opened from).
std::vector<vcl::TCustomForm*> ShownForms() {
  std::vector<vcl::TCustomForm*> Forms;
  for (int I = vcl::Screen ? vcl::Screen->CustomFormCount() - 1 : -1; I >= 0; --I)
    if (vcl::Screen->CustomForms(I)->GetVisible()) Forms.push_back(vcl::Screen->CustomForms(I));
  return Forms;
}

// The first component below Owner (owned, at any depth) that Match accepts.
template <class F>
rtl::TComponent* FindOwnedComponent(rtl::TComponent* Owner, F&& Match) {
  // Depth first: a component is tested before what it owns, and everything below it before its
  // next sibling. With several matches, the earliest in this order wins.
  for (int I = 0; I < Owner->ComponentCount(); ++I) {
    rtl::TComponent* C = Owner->Components(I);
    if (Match(C)) return C;
    if (rtl::TComponent* Deeper = FindOwnedComponent(C, Match)) return Deeper;
  }
  return nullptr;
}

// The first showing label with that caption among the controls below Parent (the control tree: a
// label may be owned by something outside the form).
vcl::TCustomLabel* FindLabel(vcl::TWinControl* Parent, const std::string& Caption) {
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    vcl::TControl* C = Parent->Controls(I);
    // Hidden labels are passed over, so a label on a page that is not in front does not win over a
    // showing one. The caption is compared without its hotkey mark and regardless of case: "&Name"
    // is found as "name".
    if (auto* L = dynamic_cast<vcl::TCustomLabel*>(C);
        L && L->IsShowing() && rtl::SameText(vcl::StripHotkey(L->GetCaption()), Caption))
      return L;
    if (auto* W = dynamic_cast<vcl::TWinControl*>(C))
      if (vcl::TCustomLabel* Found = FindLabel(W, Caption)) return Found;
  }
  return nullptr;
}

// The field a label names: the first showing control that can take the focus after a showing label
// with that caption in the label's parent (in child order, wrapping around).
vcl::TWinControl* LabelledField(const std::string& Caption) {
  for (vcl::TCustomForm* F : ShownForms()) {
    // Only the first matching label of each form is tried. When no control beside it can take the
    // focus, the search goes on with the next form.
    vcl::TCustomLabel* Label = FindLabel(F, Caption);
    if (!Label) continue;
    vcl::TWinControl* Parent = Label->GetParent();
    int At = 0;
    while (At < Parent->ControlCount() && Parent->Controls(At) != Label) ++At;
    // K starts at 1 to begin just after the label. With four children and the label at index 2 the
    // order is 3, 0, 1, 2; the modulo brings the search back to the children before the label.
    for (int K = 1; K <= Parent->ControlCount(); ++K)
      if (auto* W = dynamic_cast<vcl::TWinControl*>(Parent->Controls((At + K) % Parent->ControlCount()));
          W && W->IsShowing() && W->CanFocus())
        return W;
  }
  Fail("no shown form has a field labelled '" + Caption + "'");
}

// A component of a shown form by its name, or, for a control, by its class name (the first one
// showing: the canvas of the tab in front, say), or "@caption": the field that label names.
rtl::TComponent* FindComponentOfForms(const std::string& Key) {
  // A lone "@" is not a label reference and is looked up as an ordinary name.
  if (Key.size() > 1 && Key[0] == '@') return LabelledField(Key.substr(1));
  const auto Matches = [&](rtl::TComponent* C) {
    // A name matches even while the component is hidden, and components that are no controls, such
    // as actions, can be found only this way. A class name counts only for a showing control. Both
    // tests are made on each component in turn, so an earlier class match wins over a later name
    // match in the same form.
    if (rtl::SameText(C->GetName(), Key)) return true;
    auto* Control = dynamic_cast<vcl::TControl*>(C);
    return Control && rtl::SameText(C->ClassName(), Key) && Control->IsShowing();
  };
  for (vcl::TCustomForm* F : ShownForms()) {
    if (Matches(F)) return F;
    if (rtl::TComponent* C = FindOwnedComponent(F, Matches)) return C;
  }
  Fail("no shown form has a component or showing control '" + Key + "'");
}

// Looks the key up first and checks the type afterwards: a first match of the wrong type ends in
// an error, and the search does not go on for a later one of type T. The result is never null;
// What is only the wording for the error.
template <class T>
T* FindOfForms(const std::string& Key, const char* What) {
  auto* Found = dynamic_cast<T*>(FindComponentOfForms(Key));
  if (!Found) Fail("'" + Key + "' is no " + What);
  return Found;
}

// For commands that focus a control or point at it. The lookup alone is not enough, since it also
// returns hidden controls when the key is their name.
vcl::TWinControl* ShowingWindow(const std::string& Key) {
  auto* W = FindOfForms<vcl::TWinControl>(Key, "windowed control");
  if (!W->IsShowing()) Fail("'" + Key + "' is not showing");
  return W;
}

// The form gets the focus before the control, so that keys sent afterwards go to that control in
// that form and not to the form that was active before.
void Focus(vcl::TWinControl* W) {
  if (vcl::TCustomForm* Form = vcl::GetParentForm(W)) Form->SetFocus();
  W->SetFocus();
  Handle();
}

// Reads A[At] and A[At + 1] without a bounds check; the caller must know that both are there.
rtl::TPoint PointArgs(const TArgs& A, size_t At) { return {IntArg(A[At], "x"), IntArg(A[At + 1], "y")}; }

// Walks the siblings in a loop and goes down one level by recursion, so a node's children are
// printed right below it, two spaces further in. A null Node prints nothing, which covers both an
// empty tree and a node without children.
void PrintTreeNodes(std::ostream& Out, vcl::TTreeNode* Node, int Depth) {
  for (; Node; Node = Node->GetNextSibling()) {
    Out << std::string(static_cast<size_t>(Depth) * 2, ' ') << Node->GetText() << (Node->GetSelected() ? " (selected)" : "")
        << '\n';
    PrintTreeNodes(Out, Node->GetCount() ? Node->GetItem(0) : nullptr, Depth + 1);
  }
}

// The two numbers bound the argument count, and the bodies index A relying on them. For 'mouse' 8
// is the longest form: control, drag, four coordinates, shift and ctrl. 'enter' has -1 for both
// and reads Rest, not A.
const TCommand Commands[] = {
    {"action", 1, 1, "action <name>",
     [](TContext&, const TArgs& A, const std::string&) {
       auto* Action = FindOfForms<vcl::TCustomAction>(A[0], "action");
       // Update comes before the check, so that the enabled state is the one that holds now and
       // not the one left by an earlier update.
       Action->Update();
       if (!Action->GetEnabled()) Fail("action '" + A[0] + "' is disabled");
       Action->Execute();
     }},
    {"focus", 1, 1, "focus <control>",
     [](TContext&, const TArgs& A, const std::string&) { Focus(ShowingWindow(A[0])); }},
    {"press", 1, 64, "press <key> [<key> ...]",
     [](TContext&, const TArgs& A, const std::string&) {
       // All names are parsed before a key is sent: "press Tab F99" fails on F99 without having
       // pressed Tab.
       std::vector<TKeyStroke> Keys;
       for (const std::string& Text : A) Keys.push_back(ParseKey(Text));
       for (const TKeyStroke& K : Keys) {
         win::SendKeyPress(K.VK, K.Shift, K.Ctrl, K.Alt);
         Handle();
       }
     }},
    {"enter", -1, -1, "enter <text>",
     [](TContext&, const TArgs&, const std::string& Rest) {
       TypeKeys(ScenarioUnescape(Rest));
     }},
    {"mouse", 4, 8, "mouse <control> <gesture> <x> <y> [<x2> <y2>] [shift] [ctrl]",
     [](TContext&, const TArgs& A, const std::string&) {
       vcl::TWinControl* W = ShowingWindow(A[0]);
       const std::string& Gesture = A[1];
       const win::HWND H = W->GetHandle();
       const rtl::TPoint P = PointArgs(A, 2);
       const bool TwoPoints = rtl::SameText(Gesture, "drag");
       // Index of the first argument after the coordinates, where the modifiers begin. A click
       // with a second point therefore fails, its x2 being read as an unknown modifier. The
       // minimum of 4 arguments does not cover a drag, hence the check of its own.
       const size_t Points = TwoPoints ? 6 : 4;
       if (A.size() < Points) Fail("usage: mouse <control> drag <x> <y> <x2> <y2> [shift] [ctrl]");
       // Modifiers are held down around the gesture, as the user holds them.
       std::vector<win::WORD> Held;
       for (size_t K = Points; K < A.size(); ++K) {
         if (rtl::SameText(A[K], "shift"))
           Held.push_back(win::VK_SHIFT);
         else if (rtl::SameText(A[K], "ctrl"))
           Held.push_back(win::VK_CONTROL);
         else
           Fail("unknown modifier '" + A[K] + "' (shift, ctrl)");
       }
       // Lets the keys go in its destructor, so they come up on each way out: the early returns
       // for move and click, the end of a drag, and a Fail for an unknown gesture or a bad
       // coordinate. Otherwise shift or ctrl would stay down for the lines that follow. The keys
       // are released in reverse order of pressing.
       struct TRelease {
         const std::vector<win::WORD>& Keys;
         ~TRelease() {
           for (auto K = Keys.rbegin(); K != Keys.rend(); ++K) win::SendKeyUp(*K);
           Handle();
         }
       };
       for (const win::WORD K : Held) win::SendKeyDown(K);
       const TRelease Release{Held};
       // Every gesture begins with a move to the point, so the control has seen the mouse there
       // before a button goes down. For 'move' this is all.
       win::SendMouseMove(H, P);
       Handle();
       if (rtl::SameText(Gesture, "move")) return;
       if (rtl::SameText(Gesture, "click") || rtl::SameText(Gesture, "right-click") || rtl::SameText(Gesture, "double-click")) {
         win::SendMouseClick(H, rtl::SameText(Gesture, "right-click") ? win::TMouseButtonId::Right : win::TMouseButtonId::Left, P,
                             rtl::SameText(Gesture, "double-click"));
         Handle();
         return;
       }
       if (!TwoPoints) Fail("unknown gesture '" + Gesture + "' (move, click, right-click, double-click, drag)");
       // Pressed, moved a few pixels at a time (a gesture the control sees as a drag), released.
       const rtl::TPoint To = PointArgs(A, 4);
       // The longer side decides the number of steps: from (10, 10) to (50, 22) gives 40 / 4 = 10
       // and 12 / 4 = 3, so 10 steps. The 1 keeps a drag of under four pixels from having no step
       // at all.
       DragMouse(H, P, To, std::max({std::abs(To.X - P.X) / 4, std::abs(To.Y - P.Y) / 4, 1}));
     }},
    {"wheel", 4, 4, "wheel <control> <x> <y> <notches>",
     [](TContext&, const TArgs& A, const std::string&) {
       vcl::TWinControl* W = ShowingWindow(A[0]);
       const rtl::TPoint P = PointArgs(A, 1);
       win::SendMouseMove(W->GetHandle(), P);
       Handle();
       // The wheel event takes its position in screen coordinates, unlike the move before it,
       // which takes a client point. One notch is 120 units, so 2 sends 240 and -1 sends -120.
       win::SendMouseWheel(W->GetHandle(), IntArg(A[3], "notches") * 120, W->ClientToScreen(P));
       Handle();
     }},
    {"tab", 2, 2, "tab <page control> <caption>",
     [](TContext&, const TArgs& A, const std::string&) {
       auto* Pages = FindOfForms<vcl::TPageControl>(A[0], "page control");
       // Counts only the pages whose tabs are visible, because TabRect is asked by position among
       // those. With pages A, B (hidden) and C, a click on C needs TabRect(1), though its page
       // index is 2.
       int Visible = 0;
       for (int I = 0; I < Pages->PageCount(); ++I) {
         vcl::TTabSheet* Sheet = Pages->Pages(I);
         if (!Sheet->GetTabVisible()) continue;
         if (rtl::SameText(vcl::StripHotkey(Sheet->GetCaption()), A[1])) {
           const rtl::TRect R = Pages->TabRect(Visible);
           // Clicks the middle of the tab as a user would, so the page control's own handling of
           // the click changes the page; the active page is not set directly.
           win::SendMouseClick(Pages->GetHandle(), win::TMouseButtonId::Left, rtl::TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
           Handle();
           return;
         }
         ++Visible;
       }
       Fail("'" + A[0] + "' has no tab '" + A[1] + "'");
     }},
};

bool Print(TContext& C, const TArgs& A) {
  const std::string& What = A[0];
  // The word is checked before the argument count, so that words of other tables, such as 'forms',
  // get false here and not an error about a missing control.
  if (!rtl::SameText(What, "control") && !rtl::SameText(What, "tree") && !rtl::SameText(What, "tabs")) return false;
  if (A.size() < 2) Fail("print " + What + " needs a control");
  if (rtl::SameText(What, "control")) {
    auto* Control = FindOfForms<vcl::TControl>(A[1], "control");
    C.Out << "control " << A[1] << " \"" << Control->GetText() << "\"\n";
  } else if (rtl::SameText(What, "tree")) {
    auto* Tree = FindOfForms<vcl::TCustomTreeView>(A[1], "tree view");
    PrintTreeNodes(C.Out, Tree->GetItems()->GetFirstNode(), 0);
  } else {
    auto* Pages = FindOfForms<vcl::TPageControl>(A[1], "page control");
    // Lists hidden pages too and leaves the hotkey mark in the captions, whereas 'tab' skips
    // hidden pages and compares without the mark.
    for (int I = 0; I < Pages->PageCount(); ++I)
      C.Out << "tab \"" << Pages->Pages(I)->GetCaption() << '"' << (Pages->Pages(I) == Pages->GetActivePage() ? " (active)" : "")
            << '\n';
  }
  return true;
}

}  // namespace

}  // namespace host::scenario

namespace host {

// The result points at the static Commands array, so it stays valid for the whole run. A new
// command needs its entry there and its lines in this help text.
TScenarioCommandTable ControlScenarioCommands() {
  return {scenario::Commands, std::size(scenario::Commands),
          R"(  action <name>             run an action of a shown form (an AutoCheck one flips its check)
  focus <control>           give a control of a shown form the focus (by name, by class: the
                            first showing one, the forms made last first, or @<label caption>:
                            the field after that label)
  press <key> [<key> ...]   press keys (names as for 'key') for the control with the focus; the
                            form sees them first when it previews keys, shortcuts run actions
  enter <text>              type the rest of the line into the control with the focus (escapes of
                            'type'; \n presses Return)
  mouse <control> <gesture> <x> <y> [<x2> <y2>] [shift] [ctrl]
                            the mouse on a control at client point (x, y): move, click,
                            right-click, double-click, or drag to (x2, y2) with the left button,
                            moving four pixels at a time; shift and ctrl are held meanwhile
  wheel <control> <x> <y> <notches>
                            turn the wheel over a control (positive: away from the user)
  tab <page control> <caption>
                            click the tab of the page with that caption
  print control <control>   a control's text (an edit's text, a label's caption)
  print tree <tree view>    a tree view's nodes, indented by level, the selected one marked
  print tabs <page control> a page control's pages, the active one marked
)",
          scenario::Print};
}

}  // namespace host
