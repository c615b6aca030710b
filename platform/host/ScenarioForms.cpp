// Scenario commands about the class library's windows: pictures of forms and frames, and the answers
// the scripted user gives to dialogs.
#include <ostream>
#include <string>
#include <vector>

#include "ScenarioCommands.h"
#include "rtl/SysUtils.h"
#include "vcl/ControlPicture.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace host::scenario {

namespace {

// The runner's user: installed at the first 'dialog' line, for the rest of the process.
vcl::TScriptedResponder* Responder = nullptr;

vcl::TScriptedResponder& TheResponder() {
  if (!Responder) Responder = new vcl::TScriptedResponder;
  // Installed again when somebody took it out (a test between scenarios).
  if (vcl::GetDialogResponder() != Responder) vcl::SetDialogResponder(Responder);
  return *Responder;
}

vcl::TModalResult ParseAnswer(const std::string& S) {
  struct TName {
    const char* Name;
    vcl::TModalResult Result;
  };
  static constexpr TName Names[] = {{"ok", vcl::mrOk},         {"cancel", vcl::mrCancel}, {"yes", vcl::mrYes},
                                    {"no", vcl::mrNo},         {"abort", vcl::mrAbort},   {"retry", vcl::mrRetry},
                                    {"ignore", vcl::mrIgnore}, {"close", vcl::mrClose},   {"all", vcl::mrAll}};
  for (const TName& N : Names)
    if (rtl::SameText(S, N.Name)) return N.Result;
  Fail("unknown answer '" + S + "' (ok, cancel, yes, no, abort, retry, ignore, close, all)");
}

const TCommand* EditorScreenshot() {
  const TScenarioCommandTable T = InputScenarioCommands();
  for (size_t I = 0; I < T.Count; ++I)
    if (std::string(T.Commands[I].Name) == "screenshot") return &T.Commands[I];
  return nullptr;
}

// The forms of the screen by name, in the screen's order (unnamed ones cannot be asked for).
std::vector<vcl::TCustomForm*> NamedForms() {
  std::vector<vcl::TCustomForm*> Forms;
  if (!vcl::Screen) return Forms;
  for (int I = 0; I < vcl::Screen->CustomFormCount(); ++I)
    if (!vcl::Screen->CustomForms(I)->GetName().empty()) Forms.push_back(vcl::Screen->CustomForms(I));
  return Forms;
}

// The named windowed components Owner owns, deepest last, one line each, indented by depth.
void PrintOwnedWindows(std::ostream& Out, rtl::TComponent* Owner, int Depth) {
  for (int I = 0; I < Owner->ComponentCount(); ++I) {
    rtl::TComponent* C = Owner->Components(I);
    if (auto* W = dynamic_cast<vcl::TWinControl*>(C); W && !W->GetName().empty())
      Out << std::string(static_cast<size_t>(Depth) * 2, ' ') << W->GetName() << " (" << W->ClassName() << ")\n";
    PrintOwnedWindows(Out, C, Depth + 1);
  }
}

const TCommand Commands[] = {
    // One name for both pictures: with a form name it is this one, with a file alone the editor's.
    {"screenshot", 1, 2, "screenshot [<form name>] <file.png>",
     [](TContext& C, const TArgs& A, const std::string& Rest) {
       if (A.size() == 1) {
         const TCommand* Editor = EditorScreenshot();
         if (!Editor) Fail("there is no edit window");
         Editor->Run(C, A, Rest);
         return;
       }
       vcl::Application->ProcessMessages();
       vcl::TWinControl* Window = vcl::FindNamedWindow(A[0]);
       if (!Window) {
         std::string Names;
         for (vcl::TCustomForm* F : NamedForms()) Names += (Names.empty() ? "" : ", ") + F->GetName();
         Fail("there is no form or frame named '" + A[0] + "' (forms: " + (Names.empty() ? "none" : Names) +
              "; 'print forms' lists their frames and panels too)");
       }
       try {
         vcl::PaintToPNG(Window, A[1]);
       } catch (const std::exception& E) {
         Fail(E.what());
       }
     }},
    {"modal", 1, 1, "modal <form> ... end",
     [](TContext& C, const TArgs& A, const std::string&) {
       // Copies: the lines run later, when the form shows (inside the line that shows it).
       THost* Host = &C.Host;
       std::ostream* Out = &C.Out;
       const TScenarioBlock Block = *C.Block;
       TheResponder().ExpectForm(A[0], [Host, Out, Block](vcl::TCustomForm*) {
         ScenarioRunBlock(*Host, *Out, Block);
         // What the lines leave is the user's close: the form's own close handling decides.
         return vcl::mrNone;
       });
     },
     true},
    {"dialog", 3, 4, "dialog <message|input|form|open|save> <match> <answer> [<value>]",
     [](TContext&, const TArgs& A, const std::string&) {
       vcl::TScriptedResponder& R = TheResponder();
       const vcl::TModalResult Answer = ParseAnswer(A[2]);
       const std::string Value = A.size() > 3 ? A[3] : std::string();
       const std::string& Kind = A[0];
       if (rtl::SameText(Kind, "message"))
         R.ExpectMessage(A[1], Answer);
       else if (rtl::SameText(Kind, "input"))
         R.ExpectInput(A[1], Value, Answer == vcl::mrOk);
       else if (rtl::SameText(Kind, "open"))
         R.ExpectFile(vcl::TDialogKind::dkOpenFile, A[1], Value, Answer == vcl::mrOk);
       else if (rtl::SameText(Kind, "save"))
         R.ExpectFile(vcl::TDialogKind::dkSaveFile, A[1], Value, Answer == vcl::mrOk);
       else if (rtl::SameText(Kind, "form"))
         R.ExpectForm(A[1], [Answer](vcl::TCustomForm*) { return Answer; });
       else
         Fail("unknown dialog kind '" + Kind + "'");
     }},
};

bool Print(TContext& C, const TArgs& A) {
  if (rtl::SameText(A[0], "forms")) {
    for (vcl::TCustomForm* F : NamedForms()) {
      C.Out << "form " << F->GetName() << " (" << F->ClassName() << ")\n";
      PrintOwnedWindows(C.Out, F, 1);
    }
    return true;
  }
  if (!rtl::SameText(A[0], "dialogs")) return false;
  if (Responder) {
    for (const std::string& S : Responder->Seen()) C.Out << "answered " << S << "\n";
    for (const std::string& S : Responder->Pending()) C.Out << "expected " << S << "\n";
  }
  return true;
}

}  // namespace

}  // namespace host::scenario

namespace host {

TScenarioCommandTable FormScenarioCommands() {
  return {scenario::Commands, std::size(scenario::Commands),
          R"(  screenshot <form name> <file.png>
                            save a form, or a frame or panel a form owns, found by its name, as a
                            PNG file (with the file alone: the edit window)
  dialog <kind> <match> <answer> [<value>]
                            the next dialog is of the kind (message, input, form, open, save) and
                            shows <match> in its caption or text (a form: its name or class); the
                            user answers ok, cancel, yes, no, abort, retry, ignore, close or all,
                            entering <value> (input text, file name); a dialog nobody expected
                            fails the line that opened it
  modal <form>              with the lines up to 'end': the next modal form shown whose name or
    ...                     class is <form> runs those lines while it is shown (inside the line
  end                       that shows it); then the form is closed as by its close button and
                            its own close handling decides (a question it asks then is answered
                            by a 'dialog' line among them); blocks nest
  print dialogs             the dialogs answered so far and the answers still waiting
  print forms               the forms that 'screenshot' finds by name, each with the named frames,
                            panels and other windowed controls it owns (indented), name and class
)",
          scenario::Print};
}

}  // namespace host
