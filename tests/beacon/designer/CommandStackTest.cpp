#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "rtl/Exceptions.h"

namespace wardling::editor {
namespace {

// The edited "map": a text that commands append letters to. Every perform and every undo is traced, and
// every command and undo object counts itself alive, so order, repetition and leaks all show.
struct TDoc {
  std::string Text;
  std::vector<std::string> Trace;
  int Alive = 0;

  std::string TraceText() const {
    std::string S;
    for (const std::string& T : Trace) S += (S.empty() ? "" : " ") + T;
    return S;
  }
};

// Reverts letter L: removes it from the end of the text. On any other text it refuses, so an undo run
// out of order or twice fails visibly.
class TTestUndo : public rtl::TInterfacedObject, public ICommand {
  OV_INTERFACES(rtl::TInterfacedObject, ICommand)
public:
  TTestUndo(TDoc& ADoc, char ALetter, bool AFails) : FDoc(ADoc), FLetter(ALetter), FFails(AFails) { ++FDoc.Alive; }
  ~TTestUndo() override { --FDoc.Alive; }
  std::string GetDescription() override { return std::string("undo ") + FLetter; }
  bool Perform() override {
    FDoc.Trace.push_back(std::string("-") + FLetter);
    if (FFails || FDoc.Text.empty() || FDoc.Text.back() != FLetter) return false;
    FDoc.Text.pop_back();
    return true;
  }
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  TDoc& FDoc;
  char FLetter;
  bool FFails;
};

// Appends letter L. Mode: ' ' plain, '*' appends then reports failure, '#' appends then raises,
// '-' has no undo, '~' its undo fails, '$' raises when asked for its undo.
class TTestCommand : public rtl::TInterfacedObject, public ICommand {
  OV_INTERFACES(rtl::TInterfacedObject, ICommand)
public:
  TTestCommand(TDoc& ADoc, char ALetter, char AMode) : FDoc(ADoc), FLetter(ALetter), FMode(AMode) { ++FDoc.Alive; }
  ~TTestCommand() override { --FDoc.Alive; }
  std::string GetDescription() override { return std::string(1, FLetter); }
  bool Perform() override {
    FDoc.Trace.push_back(std::string("+") + FLetter);
    FDoc.Text += FLetter;
    if (FMode == '#') throw rtl::Exception("cannot");
    return FMode != '*';
  }
  rtl::IPtr<ICommand> GetUndoCommand() override {
    if (FMode == '$') throw rtl::EInvalidOperation("Invalid operation");
    if (FMode == '-') return nullptr;
    return rtl::New<TTestUndo>(FDoc, FLetter, FMode == '~');
  }

private:
  TDoc& FDoc;
  char FLetter;
  char FMode;
};

class TEventSink : public rtl::TObject {
public:
  explicit TEventSink(TDoc& ADoc) : FDoc(ADoc) {}
  void Undone(bool IsUndo) { FDoc.Trace.push_back(IsUndo ? "U1" : "U0"); }
  void Redone(bool IsUndo) { FDoc.Trace.push_back(IsUndo ? "R1" : "R0"); }

private:
  TDoc& FDoc;
};

// Runs a script of space-separated steps on the stack and returns the steps whose result differed.
//   A..Z[mode]  AddCommand (modes as TTestCommand)    >X  InsertCommand
//   u  Undo    r  Redo    m<n>  MoveToCommand(n)    [  BeginBlock    (  BeginTransaction
//   c  Commit  x  Rollback    d  RemoveCommand    e  undo and redo handlers on the current level
// Every step must report True, unless it is prefixed with '!' (must report False). A step that raises
// adds "raised" to the trace.
std::string RunScript(ICommandStack& Stack, TDoc& Doc, TEventSink& Sink, const std::string& Script) {
  std::istringstream In(Script);
  std::string Step, Wrong;
  while (In >> Step) {
    bool Expected = Step[0] != '!';
    std::string Op = Expected ? Step : Step.substr(1);
    auto MakeCommand = [&](size_t At) {
      char Mode = Op.size() > At + 1 ? Op[At + 1] : ' ';
      return rtl::New<TTestCommand>(Doc, Op[At], Mode);
    };
    bool Result = true;
    try {
      switch (Op[0]) {
        case 'u': Result = Stack.Undo(); break;
        case 'r': Result = Stack.Redo(); break;
        case 'm': Result = Stack.MoveToCommand(std::stoi(Op.substr(1))); break;
        case '[': Result = Stack.BeginBlock("block"); break;
        case '(': Result = Stack.BeginTransaction("transaction"); break;
        case 'c': Result = Stack.Commit(); break;
        case 'x': Result = Stack.Rollback(); break;
        case 'd': Result = Stack.RemoveCommand(); break;
        case '>': Result = Stack.InsertCommand(MakeCommand(1)); break;
        case 'e':
          Stack.SetOnUndo(rtl::MakeMethod(&Sink, &TEventSink::Undone));
          Stack.SetOnRedo(rtl::MakeMethod(&Sink, &TEventSink::Redone));
          break;
        default: Result = Stack.AddCommand(MakeCommand(0)); break;
      }
    } catch (const rtl::Exception&) {
      Doc.Trace.push_back("raised");
      continue;
    }
    if (Result != Expected) Wrong += Step + " ";
  }
  return Wrong;
}

struct TCase {
  const char* Name;
  const char* Script;
  const char* Text;   // the document afterwards
  const char* Trace;  // performs (+), undos (-), handler calls (U1 undo, R0 redo), raised errors
  int32_t Count;      // GetCommandCount afterwards
  int32_t Index;      // GetCommandIndex afterwards
};

const TCase Cases[] = {
    // History.
    {"new stack", "!u !r m5 !d", "", "", 0, -1},
    {"add, undo, redo", "A B u u r r !r", "AB", "+A +B -B -A +A +B", 2, 1},
    {"adding after undos drops the redo tail", "A B C u u D !r", "AD", "+A +B +C -C -B +D", 2, 1},
    {"insert keeps the redo tail behind the new entry", "A B u u >X r r !r", "XAB", "+A +B -B -A +X +A +B", 3, 2},
    {"insert in the middle", "A B u >X r", "AXB", "+A +B -B +X +B", 3, 2},
    {"insert that grows the history", "A B C D E u u >X r r !r", "ABCXDE", "+A +B +C +D +E -E -D +X +D +E", 6, 5},
    {"move to a command, clamped both ways", "A B C m0 m99 m-7", "", "+A +B +C -C -B +B +C -C -B -A", 3, -1},
    {"a command without undo is refused unperformed", "!A- !>B-", "", "", 0, -1},
    {"a failing add is reverted and not recorded", "A !B* !>C*", "A", "+A +B -B +C -C", 1, 0},
    {"a raising add is reverted and not recorded", "A B#", "A", "+A +B -B raised", 1, 0},
    {"a failed undo leaves the command in force", "A~ !u !r", "A", "+A -A", 1, 0},
    {"move stops at a failed undo", "A~ B !m-1", "A", "+A +B -B -A", 2, 0},
    {"handlers on the history are never raised", "e A u r", "A", "+A -A +A", 1, 0},

    // Blocks.
    {"an open block performs nothing", "A [ B C", "A", "+A", 0, 0},
    {"a block runs each command once, in order, at commit", "[ B C c", "BC", "+B +C", 1, 0},
    {"undoing a block reverts in reverse, redo performs again", "[ B C c u r", "BC", "+B +C -C -B +B +C", 1, 0},
    {"an empty block is an entry that does nothing", "[ c u r", "", "", 1, 0},
    {"a rolled back block performs nothing", "A [ B x", "A", "+A", 1, 0},
    {"undo drops a queued command, redo restores it", "[ !r B C u u r c", "B", "+B", 1, 0},
    {"undo and redo limits inside a block", "[ !u B !r c", "B", "+B", 1, 0},
    {"a queued command added after undo drops the tail", "[ B C u D !r c", "BD", "+B +D", 1, 0},
    {"a failing command rolls the block back", "A [ B C* D !c", "A", "+A +B +C -C -B", 1, 0},
    {"a raising command rolls the block back", "[ B C# D c", "", "+B +C -C -B raised", 0, -1},
    {"an undo that raises rolls the block back", "[ B C$ D c", "", "+B -B raised", 0, -1},
    {"a command without undo runs in a block and is skipped on undo", "[ B- C c u", "B", "+B +C -C", 1, -1},
    {"history operations are refused while a block is open", "A [ !>X !m-1 !d", "A", "+A", 0, 0},

    // Transactions.
    {"a transaction performs at once", "A ( B C", "ABC", "+A +B +C", 0, 0},
    {"undo and redo inside a transaction raise the handlers", "( e B C u r u", "B", "+B +C -C U1 +C R0 -C U1", 0, 0},
    {"a committed transaction keeps what was in force", "( B C D u c u r", "BC", "+B +C +D -D -C -B +B +C", 1, 0},
    {"rollback undoes the transaction in reverse", "A ( B C x", "A", "+A +B +C -C -B", 1, 0},
    {"rollback after undo reverts only what is in force", "( B C u x", "", "+B +C -C -B", 0, -1},
    {"a transaction refuses failing and undo-less commands", "( B !C* !D- c", "B", "+B +C -C", 1, 0},
    {"a command added after undo drops the tail", "( B C D u u E !r c u", "", "+B +C +D -D -C +E -E -B", 1, -1},
    {"undo and redo limits inside a transaction", "( !u !r c", "", "", 1, 0},
    {"a failed undo in a transaction keeps the step and tells nobody", "( e B~ !u !r c", "B", "+B -B", 1, 0},
    {"history operations are refused while a transaction is open", "A ( !>X !m-1", "A", "+A", 0, 0},
    {"handlers go with their transaction", "( e B c u r ( C u", "B", "+B -B +B +C -C", 0, 0},

    // Nesting.
    {"a block inside a transaction runs at its own commit", "( B [ C D c E c u", "", "+B +C +D +E -E -D -C -B", 1, -1},
    {"a transaction steps over a nested block as one", "( e B [ C D c u r c", "BCD", "+B +C +D -D -C U1 +C +D R0", 1, 0},
    {"a transaction inside a transaction", "( e B ( C D u c E u r c u r", "BCE",
     "+B +C +D -D +E -E U1 +E R0 -E -C -B +B +C +E", 1, 0},
    {"a block inside a block", "[ B [ C D c E c u", "", "+B +C +D +E -E -D -C -B", 1, -1},
    {"a failing nested block fails the outer block", "[ B [ C* c D !c", "", "+B +C -C -B", 0, -1},
    {"rolling back a block undoes a transaction committed into it", "A [ B ( C D c x", "A", "+A +C +D -D -C", 1, 0},
    {"deep nesting", "( [ ( [ B c C c c c u r", "BC", "+B +C -C -B +B +C", 1, 0},

    // Stepping over a transaction that already ran inside a block: what is stepped back over is undone,
    // so no later commit, rollback or add can leave it applied out of reach of the history.
    {"undo in a block undoes a transaction committed into it", "[ ( A c u c u", "", "+A -A", 1, -1},
    {"redo in a block performs the transaction again", "[ ( A c u r c u r", "A", "+A -A +A -A +A", 1, 0},
    {"rollback after undo in a block leaves nothing applied", "[ ( A c u x", "", "+A -A", 0, -1},
    {"an add after undo in a block replaces the transaction", "[ ( A c u B c u", "", "+A -A +B -B", 1, -1},
    {"undo in a block reaches a transaction in a nested block", "[ [ ( A c c u r u c", "", "+A -A +A -A", 1, 0},
    {"a failed undo of a transaction in a block keeps it", "[ ( A~ c !u c !u", "A", "+A -A -A", 1, 0},
};

void PrintTo(const TCase& C, std::ostream* Os) { *Os << '"' << C.Script << '"'; }

class CommandStackScript : public testing::TestWithParam<TCase> {};

TEST_P(CommandStackScript, Runs) {
  const TCase& C = GetParam();
  TDoc Doc;
  TEventSink Sink(Doc);
  {
    rtl::IPtr<ICommandStack> Stack = TCommandStack::Create();
    std::string Wrong = RunScript(*Stack, Doc, Sink, C.Script);
    EXPECT_EQ(Wrong, "") << "steps with the wrong result";
    EXPECT_EQ(Doc.Text, C.Text);
    EXPECT_EQ(Doc.TraceText(), C.Trace);
    EXPECT_EQ(Stack->GetCommandCount(), C.Count);
    EXPECT_EQ(Stack->GetCommandIndex(), C.Index);
  }
  EXPECT_EQ(Doc.Alive, 0) << "commands still held after the stack is gone";
}

INSTANTIATE_TEST_SUITE_P(, CommandStackScript, testing::ValuesIn(Cases), [](const auto& Info) {
  std::string N;
  for (const char* P = Info.param.Name; *P; ++P) N += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
  return N;
});

// The dropped redo tail is released at once, not when the stack goes.
TEST(CommandStack, DroppedTailIsReleased) {
  TDoc Doc;
  TEventSink Sink(Doc);
  rtl::IPtr<ICommandStack> Stack = TCommandStack::Create();
  EXPECT_EQ(RunScript(*Stack, Doc, Sink, "A B C u u"), "");
  EXPECT_EQ(Doc.Alive, 6);  // three commands and their undos
  EXPECT_EQ(RunScript(*Stack, Doc, Sink, "D"), "");
  EXPECT_EQ(Doc.Alive, 4);
}

}  // namespace
}  // namespace wardling::editor
