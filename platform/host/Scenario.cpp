#include "host/Scenario.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "ScenarioCommands.h"
#include "host/IDEForms.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "ScenarioCommands.h"

namespace host {

void ScenarioFail(const std::string& Why) { throw EScenarioError(Why); }

int32_t ScenarioIntArg(const std::string& S, const char* What) {
  int32_t V = 0;
  if (!rtl::TryStrToInt(S, V)) ScenarioFail(std::string(What) + " must be a number: '" + S + "'");
  return V;
}

std::string ScenarioUnescape(std::string_view S) {
  std::string R;
  for (size_t K = 0; K < S.size(); ++K) {
    if (S[K] != '\\' || K + 1 >= S.size()) {
      R += S[K];
      continue;
    }
    switch (S[++K]) {
      case 'n': R += '\n'; break;
      case 't': R += '\t'; break;
      case '\\': R += '\\'; break;
      default: ScenarioFail(std::string("unknown escape \\") + S[K]);
    }
  }
  return R;
}

namespace {

// The tables of other areas, consulted after this file's own commands.
// The form commands come before the editor's: their 'screenshot' also takes the editor's one-argument form.
TScenarioCommandTable (*const CommandTables[])() = {FormScenarioCommands,     InputScenarioCommands,
                                                    DebugScenarioCommands,    ResourceScenarioCommands,
                                                    DesignScenarioCommands,   BreakpointScenarioCommands,
                                                    ControlScenarioCommands};

const char* BaseHelp() {
  return R"(Scenario files hold one command per line. Blank lines and lines starting with '#' are
skipped. Arguments are separated by blanks; one holding blanks is written in double quotes (\" and \\
inside). For 'type' the rest of the line after one blank is the text, with the escapes \n (line
break), \t (tab) and \\; for 'menu' and 'popup' the rest of the line is the menu path. Files
are named as on the command line; a command without a file works on the file in front. After
each command the main loop runs once (timers, messages, paints).

  load <library>            load a plug-in library through its wizard entry INITWIZARD0001
  open <file>               open a file in the editor; it comes to front
  new <file>                a new, empty file that is not on disk yet (saving writes it)
  close [<file>]            close a file
  show <file>               bring an open file to front
  goto <line> <col>         put the cursor there and move the view to it
  type <text>               type at the cursor
  delete <count>            delete characters from the cursor on (a line break counts as one)
  insert <line> <text>      insert whole lines before a line (line count + 1: after the last);
                            the text after one blank, with the escapes of 'type' (\n: more lines)
  delete-lines <line> [<n>] delete n whole lines (1 when not given) from a line on
  fold <first> <last>       fold lines: the first stays shown, the others are hidden
  unfold <line>             open the fold that holds a line
  scroll <row> [<col>]      make row the top row (and col the left column) of the view in front
  save [<file>]             save a file
  rename <file> <new name>  rename the module of an open file (the file on disk stays)
  menu <path>               click a main-menu item; path: names or captions (without '&')
                            joined by '/', e.g. ViewsMenu/ViewDebugItem/ViewThreadsItem or
                            View/Debug Windows/Threads
  popup <path>              open the editor's local menu and click an item of it
                            (e.g. DebugAction/ecSetNextStatement)
  theme [<name>]            the IDE theme changes (to the theme of that name, e.g. Dark); the code
                            editor paints in the theme's colours (Dark: dark ones, others: light)
  wait <ms>                 run the main loop for that many milliseconds
  print <what>              write to the output:
        wizards             the registered wizards: ID, name, state, library
        modules             the open files
        view                the view in front: file, rows, columns, cursor (and its folds)
        text [<file>]       a file's text in the editor
        menu [<path>]       the main menu (or an item's sub-menu) as a tree of names and captions
                            (a path with blanks in quotes)
        popup               the editor's local menu as it opens
        notifiers           how many notifiers are registered with the services, modules and views
        options-pages       the options pages shown so far
        next-statement      where the debugged process would go on
)";
}

}  // namespace

const char* ScenarioHelp() {
  // Built once and kept for the life of the process (nothing to destroy at exit).
  static const std::string* Help = [] {
    auto* Text = new std::string(BaseHelp());
    for (auto Table : CommandTables) *Text += Table().Help;
    *Text += "A failing command stops the scenario with a message naming the file and line.";
    return Text;
  }();
  return Help->c_str();
}

namespace {

using namespace scenario;



TArgs SplitArgs(std::string_view S) {
  TArgs Args;
  size_t K = 0;
  while (K < S.size()) {
    while (K < S.size() && (S[K] == ' ' || S[K] == '\t')) ++K;
    if (K >= S.size()) break;
    std::string Arg;
    if (S[K] == '"') {
      ++K;
      bool Closed = false;
      while (K < S.size()) {
        if (S[K] == '\\' && K + 1 < S.size() && (S[K + 1] == '"' || S[K + 1] == '\\')) {
          Arg += S[K + 1];
          K += 2;
        } else if (S[K] == '"') {
          Closed = true;
          ++K;
          break;
        } else {
          Arg += S[K++];
        }
      }
      if (!Closed) Fail("unterminated quote");
    } else {
      while (K < S.size() && S[K] != ' ' && S[K] != '\t') Arg += S[K++];
    }
    Args.push_back(std::move(Arg));
  }
  return Args;
}



TModule* ModuleArg(TContext& C, const TArgs& A, size_t Index) {
  if (A.size() > Index) {
    TModule* M = C.Host.FindModule(A[Index]);
    if (!M) Fail("file not open: " + A[Index]);
    return M;
  }
  TModule* M = C.Host.GetTopModule();
  if (!M) Fail("no file is open");
  return M;
}

TEditView* TopView(TContext& C) {
  TEditView* V = C.Host.GetTopView();
  if (!V) Fail("no file is open");
  return V;
}

// A menu path is the rest of the line, so that captions with blanks need no quotes.
std::string PathArg(const std::string& Rest, const char* Usage) {
  const std::string Path = rtl::Trim(Rest);
  if (Path.empty()) Fail(std::string("usage: ") + Usage);
  return Path;
}

}  // namespace

namespace scenario {

vcl::TMenuItem* ChildByNameOrCaption(vcl::TMenuItem* Parent, const std::string& Key) {
  for (int K = 0; K < Parent->Count(); ++K)
    if (Parent->Items(K)->GetName() == Key) return Parent->Items(K);
  for (int K = 0; K < Parent->Count(); ++K)
    if (rtl::SameText(vcl::StripHotkey(Parent->Items(K)->GetCaption()), Key)) return Parent->Items(K);
  return nullptr;
}

vcl::TMenuItem* ItemByPath(vcl::TMenuItem* Root, const std::string& Path) {
  vcl::TMenuItem* Item = Root;
  for (const std::string& Key : rtl::SplitString(Path, "/")) {
    Item = ChildByNameOrCaption(Item, Key);
    if (!Item) Fail("no menu item '" + Key + "' in '" + Path + "'");
  }
  return Item;
}

void ClickItem(vcl::TMenuItem* Item, const std::string& Path) {
  Item->InitiateAction();
  for (vcl::TMenuItem* I = Item; I && I->GetParent(); I = I->GetParent())
    if (!I->GetEnabled() || !I->GetVisible()) Fail("menu item '" + Path + "' cannot be chosen: '" + I->GetName() + "' is " + (I->GetEnabled() ? "hidden" : "disabled"));
  Item->Click();
}

}  // namespace scenario

namespace {

void PrintTree(std::ostream& Out, vcl::TMenuItem* Parent, int Depth, bool UpdateActions) {
  if (UpdateActions) Parent->InitiateActions();
  for (int K = 0; K < Parent->Count(); ++K) {
    vcl::TMenuItem* I = Parent->Items(K);
    Out << std::string(static_cast<size_t>(Depth) * 2, ' ') << (I->GetName().empty() ? "<unnamed>" : I->GetName())
        << " \"" << I->GetCaption() << '"';
    if (!I->GetEnabled()) Out << " (disabled)";
    if (!I->GetVisible()) Out << " (hidden)";
    Out << '\n';
    PrintTree(Out, I, Depth + 1, UpdateActions);
  }
}

vcl::TPopupMenu* OpenLocalMenu(TContext& C) {
  vcl::TPopupMenu* Menu = C.Host.GetEditWindowForm()->GetLocalMenu();
  Menu->SetPopupComponent(C.Host.GetEditWindowForm()->GetEditControl());
  Menu->Popup(0, 0);
  return Menu;
}

void Print(TContext& C, const TArgs& A) {
  const std::string& What = A[0];
  std::ostream& Out = C.Out;
  if (What == "wizards") {
    for (int32_t P = 0; P < C.Host.PluginCount(); ++P)
      for (const auto& W : C.Host.Plugins(P).Wizards) {
        const hostapi::TWizardState State = W->GetState();
        Out << "wizard " << W->GetIDString() << " \"" << W->GetName() << "\" "
            << (State.Contains(hostapi::TWizardStateItem::wsEnabled) ? "enabled" : "disabled")
            << (State.Contains(hostapi::TWizardStateItem::wsChecked) ? " checked" : "") << " from "
            << rtl::ExtractFileName(C.Host.Plugins(P).Path) << '\n';
      }
  } else if (What == "modules") {
    for (int32_t K = 0; K < C.Host.ModuleCount(); ++K) {
      TModule* M = C.Host.Modules(K);
      Out << "module " << M->GetFileName() << (M->Buffer() && M->Buffer()->GetModified() ? " (modified)" : "") << '\n';
    }
  } else if (What == "view") {
    TEditView* V = C.Host.GetTopView();
    if (!V) {
      Out << "view none\n";
      return;
    }
    const hostapi::THSAEditPos P = V->GetCursorPos();
    Out << "view " << V->Buffer()->GetFileName() << " top=" << V->GetTopRow() << " bottom=" << V->GetBottomRow()
        << " left=" << V->GetLeftColumn() << " right=" << V->GetRightColumn() << " cursor=" << P.Line << ':'
        << P.Col;
    if (!V->Folds().empty()) {
      Out << " folds=";
      for (size_t K = 0; K < V->Folds().size(); ++K)
        Out << (K ? "," : "") << V->Folds()[K].first << '-' << V->Folds()[K].second;
    }
    Out << '\n';
  } else if (What == "text") {
    const std::string& Text = ModuleArg(C, A, 1)->Buffer()->GetText();
    Out << Text;
    if (!Text.empty() && Text.back() != '\n') Out << '\n';
  } else if (What == "menu") {
    vcl::TMenuItem* Root = C.Host.GetMainMenu()->Items();
    PrintTree(Out, A.size() > 1 ? ItemByPath(Root, A[1]) : Root, 0, false);
  } else if (What == "popup") {
    PrintTree(Out, OpenLocalMenu(C)->Items(), 0, true);
  } else if (What == "notifiers") {
    int32_t Modules = 0, Views = 0;
    for (int32_t K = 0; K < C.Host.ModuleCount(); ++K) {
      TModule* M = C.Host.Modules(K);
      Modules += M->Notifiers().Count();
      for (int32_t V = 0; V < M->GetSourceEditor()->GetEditViewCount(); ++V)
        Views += M->GetSourceEditor()->Views(V)->Notifiers().Count();
    }
    Out << "notifiers ide=" << C.Host.IDENotifiers().Count() << " edit-services=" << C.Host.EditServicesNotifiers().Count()
        << " theming=" << C.Host.ThemingNotifiers().Count() << " modules=" << Modules << " views=" << Views << '\n';
  } else if (What == "options-pages") {
    for (const std::string& Page : C.Host.ShownOptionsPages()) Out << "options-page \"" << Page << "\"\n";
  } else if (What == "next-statement") {
    const TNextStatement& N = C.Host.GetNextStatement();
    if (N.Line == 0)
      Out << "next-statement none\n";
    else
      Out << "next-statement " << N.FileName << ':' << N.Line << '\n';
  } else {
    for (auto Table : CommandTables)
      if (Table().Print && Table().Print(C, A)) return;
    Fail("cannot print '" + What + "'");
  }
}

const TCommand Commands[] = {
    {"load", 1, 1, "load <library>", [](TContext& C, const TArgs& A, const std::string&) { C.Host.LoadPlugin(A[0]); }},
    {"open", 1, 1, "open <file>",
     [](TContext& C, const TArgs& A, const std::string&) {
       std::string Error;
       if (!C.Host.OpenModule(A[0], &Error)) Fail(Error);
     }},
    {"new", 1, 1, "new <file>",
     [](TContext& C, const TArgs& A, const std::string&) {
       std::string Error;
       if (!C.Host.NewModule(A[0], "", &Error)) Fail(Error);
     }},
    {"close", 0, 1, "close [<file>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       TModule* M = ModuleArg(C, A, 0);
       const std::string Name = M->GetFileName();
       if (!C.Host.CloseModule(M)) Fail("closing " + Name + " was cancelled");
     }},
    {"show", 1, 1, "show <file>", [](TContext& C, const TArgs& A, const std::string&) { C.Host.ShowModule(ModuleArg(C, A, 0)); }},
    {"goto", 2, 2, "goto <line> <col>",
     [](TContext& C, const TArgs& A, const std::string&) {
       TEditView* V = TopView(C);
       hostapi::THSAEditPos P;
       P.Line = IntArg(A[0], "line");
       P.Col = static_cast<int16_t>(std::clamp<int32_t>(IntArg(A[1], "column"), 1, INT16_MAX));
       V->SetCursorPos(P);
       V->MoveViewToCursor();
     }},
    {"type", -1, -1, "type <text>",
     [](TContext& C, const TArgs&, const std::string& Rest) {
       if (Rest.empty()) Fail("usage: type <text>");
       TopView(C)->InsertText(ScenarioUnescape(Rest));
     }},
    {"delete", 1, 1, "delete <count>",
     [](TContext& C, const TArgs& A, const std::string&) { TopView(C)->DeleteText(IntArg(A[0], "count")); }},
    {"insert", -1, -1, "insert <line> <text>",
     [](TContext& C, const TArgs&, const std::string& Rest) {
       const size_t Blank = Rest.find(' ');
       if (Rest.empty() || Blank == 0) Fail("usage: insert <line> <text>");
       const int32_t Line = IntArg(Rest.substr(0, Blank), "line");
       const std::string Text = Blank == std::string::npos ? std::string() : ScenarioUnescape(Rest.substr(Blank + 1));
       TEditView* V = TopView(C);
       if (!V->InsertLines(Line, Text))
         Fail("line " + std::to_string(Line) + " is outside 1 .. " + std::to_string(V->Buffer()->GetLineCount() + 1));
     }},
    {"delete-lines", 1, 2, "delete-lines <line> [<count>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       const int32_t Line = IntArg(A[0], "line");
       const int32_t Count = A.size() > 1 ? IntArg(A[1], "count") : 1;
       if (!TopView(C)->DeleteLines(Line, Count)) Fail("no lines to delete at line " + A[0]);
     }},
    {"fold", 2, 2, "fold <first> <last>",
     [](TContext& C, const TArgs& A, const std::string&) {
       if (!TopView(C)->Fold(IntArg(A[0], "line"), IntArg(A[1], "line")))
         Fail("cannot fold lines " + A[0] + " to " + A[1]);
     }},
    {"unfold", 1, 1, "unfold <line>",
     [](TContext& C, const TArgs& A, const std::string&) {
       if (!TopView(C)->Unfold(IntArg(A[0], "line"))) Fail("no fold holds line " + A[0]);
     }},
    {"scroll", 1, 2, "scroll <row> [<col>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       TEditView* V = TopView(C);
       V->SetTopRow(IntArg(A[0], "row"));
       if (A.size() > 1) V->SetLeftColumn(IntArg(A[1], "column"));
     }},
    {"save", 0, 1, "save [<file>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       std::string Error;
       if (!C.Host.SaveModule(ModuleArg(C, A, 0), &Error)) Fail(Error);
     }},
    {"rename", 2, 2, "rename <file> <new name>",
     [](TContext& C, const TArgs& A, const std::string&) {
       std::string Error;
       if (!C.Host.RenameModule(ModuleArg(C, A, 0), A[1], &Error)) Fail(Error);
     }},
    {"menu", -1, -1, "menu <path>",
     [](TContext& C, const TArgs&, const std::string& Rest) {
       const std::string Path = PathArg(Rest, "menu <path>");
       ClickItem(ItemByPath(C.Host.GetMainMenu()->Items(), Path), Path);
     }},
    {"popup", -1, -1, "popup <path>",
     [](TContext& C, const TArgs&, const std::string& Rest) {
       const std::string Path = PathArg(Rest, "popup <path>");
       ClickItem(ItemByPath(OpenLocalMenu(C)->Items(), Path), Path);
     }},
    {"theme", 0, 1, "theme [<name>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       if (A.empty())
         C.Host.ChangeTheme();
       else
         C.Host.SetActiveTheme(A[0]);
     }},
    {"wait", 1, 1, "wait <ms>",
     [](TContext&, const TArgs& A, const std::string&) {
       const int32_t Ms = IntArg(A[0], "time");
       if (Ms < 0) Fail("time must not be negative");
       vcl::Application->RunUntil([] { return false; }, static_cast<uint32_t>(Ms));
     }},
    {"print", 1, 2, "print <what> [<argument>]", [](TContext& C, const TArgs& A, const std::string&) { Print(C, A); }},
};

const TCommand* FindCommand(const std::string& Name) {
  for (const TCommand& C : Commands)
    if (Name == C.Name) return &C;
  for (auto Table : CommandTables) {
    const TScenarioCommandTable T = Table();
    for (size_t K = 0; K < T.Count; ++K)
      if (Name == T.Commands[K].Name) return &T.Commands[K];
  }
  return nullptr;
}

}  // namespace

TScenarioLine ParseScenarioLine(const std::string& Line) {
  TScenarioLine Parsed;
  size_t Start = 0;
  while (Start < Line.size() && (Line[Start] == ' ' || Line[Start] == '\t')) ++Start;
  if (Start == Line.size() || Line[Start] == '#') return Parsed;
  size_t End = Start;
  while (End < Line.size() && Line[End] != ' ' && Line[End] != '\t') ++End;
  Parsed.Command = Line.substr(Start, End - Start);
  Parsed.Rest = End < Line.size() ? Line.substr(End + 1) : std::string();

  const TCommand* Command = FindCommand(Parsed.Command);
  if (!Command) Fail("unknown command '" + Parsed.Command + "'");
  if (Command->MaxArgs >= 0) {
    Parsed.Args = SplitArgs(Parsed.Rest);
    const auto Count = static_cast<int>(Parsed.Args.size());
    if (Count < Command->MinArgs || Count > Command->MaxArgs) Fail(std::string("usage: ") + Command->Usage);
  }
  return Parsed;
}

namespace {

bool IsBlockEnd(const std::string& Line) { return rtl::Trim(Line) == "end"; }

void RunParsed(THost& Host, std::ostream& Out, const TScenarioLine& Parsed, const TScenarioBlock* Block) {
  const TCommand* Command = FindCommand(Parsed.Command);
  if (Command->TakesBlock && !Block) Fail("'" + Parsed.Command + "' takes a block of lines ended by 'end'");
  TContext Context{Host, Out, Block};
  Command->Run(Context, Parsed.Args, Parsed.Rest);
  Out.flush();
  vcl::Application->ProcessMessages();
}

using TNumberedLine = std::pair<int, std::string>;

// Runs the lines Next gives, each as it comes; a command that takes a block gets the lines up to its
// "end" (read before it runs).
template <class TNext>
void RunLines(THost& Host, std::ostream& Out, const std::string& Source, TNext&& Next) {
  TNumberedLine Current;
  while (Next(Current)) {
    const int Number = Current.first;
    try {
      if (IsBlockEnd(Current.second)) Fail("'end' without a block");
      const TScenarioLine Parsed = ParseScenarioLine(Current.second);
      if (Parsed.Command.empty()) continue;
      if (!FindCommand(Parsed.Command)->TakesBlock) {
        RunParsed(Host, Out, Parsed, nullptr);
        continue;
      }
      TScenarioBlock Block{Source, {}};
      int Depth = 1;
      TNumberedLine Inner;
      while (Next(Inner)) {
        if (IsBlockEnd(Inner.second)) {
          if (--Depth == 0) break;
          Block.Lines.push_back(Inner);
          continue;
        }
        TScenarioLine InnerParsed;
        try {
          InnerParsed = ParseScenarioLine(Inner.second);
        } catch (const EScenarioError& E) {
          throw EScenarioError(Source + ":" + std::to_string(Inner.first) + ": " + E.Message());
        }
        if (!InnerParsed.Command.empty() && FindCommand(InnerParsed.Command)->TakesBlock) ++Depth;
        Block.Lines.push_back(Inner);
      }
      if (Depth != 0) Fail("the block of '" + Parsed.Command + "' has no 'end'");
      RunParsed(Host, Out, Parsed, &Block);
    } catch (const EScenarioError& E) {
      // A line inside a block already names its place.
      if (E.Message().rfind(Source + ":", 0) == 0) throw;
      throw EScenarioError(Source + ":" + std::to_string(Number) + ": " + E.Message());
    } catch (const std::exception& E) {
      throw EScenarioError(Source + ":" + std::to_string(Number) + ": " + E.what());
    }
  }
}

}  // namespace

void ScenarioRunBlock(THost& Host, std::ostream& Out, const TScenarioBlock& Block) {
  size_t K = 0;
  RunLines(Host, Out, Block.Source, [&](TNumberedLine& L) { return K < Block.Lines.size() && (L = Block.Lines[K++], true); });
}

void TScenario::RunLine(const std::string& Line) {
  const TScenarioLine Parsed = ParseScenarioLine(Line);
  if (Parsed.Command.empty()) return;
  RunParsed(FHost, FOut, Parsed, nullptr);
}

void TScenario::Run(std::istream& In, const std::string& SourceName) {
  int LineNumber = 0;
  RunLines(FHost, FOut, SourceName, [&](TNumberedLine& L) {
    if (!std::getline(In, L.second)) return false;
    L.first = ++LineNumber;
    if (!L.second.empty() && L.second.back() == '\r') L.second.pop_back();
    return true;
  });
}

}  // namespace host
