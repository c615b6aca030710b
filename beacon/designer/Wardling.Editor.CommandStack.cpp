#include "beacon/designer/Wardling.Editor.CommandStack.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "rtl/ClassBuilder.h"

namespace wardling::editor {

namespace {

constexpr const char* CommandStackUnit = "Wardling.Editor.CommandStack";

// One level of the stack: the history, an open block or an open transaction, or the undo list of a
// block or transaction. A closed level is itself a command for the level below.
struct IUndoRedoCommandStackCommand : ICommand {
  static constexpr rtl::TGUID IID = OV_GUID("{55CD239A-694C-4842-BEB4-FE09117F0EAB}");
  virtual bool AddCommand(const rtl::IPtr<ICommand>& ACommand) = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  // Reverts whatever of the level is already performed (a rollback, or a block stepping back over
  // it); False when an undo failed.
  virtual bool Discard() = 0;
  // Performs again what Discard reverted (a block stepping forward over it); False when one failed.
  virtual bool Reapply() = 0;
  virtual void SetOnUndo(const TOnUndoEvent& AnEvent) = 0;
  virtual void SetOnRedo(const TOnUndoEvent& AnEvent) = 0;
};

// The history; the only level that answers this interface.
struct ICommandStackCommand : IUndoRedoCommandStackCommand {
  static constexpr rtl::TGUID IID = OV_GUID("{C4806B98-48C5-489A-A9FC-56E3B5722380}");
  virtual bool MoveToCommand(int32_t AnIndex) = 0;
  virtual int32_t GetCommandIndex() = 0;
  virtual int32_t GetCommandCount() = 0;
  virtual bool InsertCommand(const rtl::IPtr<ICommand>& ACommand) = 0;
  virtual bool RemoveCommand() = 0;
};

// Performs ACommand; when it fails, by its result or by raising, AnUndo (taken before) reverts whatever
// it changed part-way, so a refused command leaves nothing behind.
bool PerformOrRevert(const rtl::IPtr<ICommand>& ACommand, const rtl::IPtr<ICommand>& AnUndo) {
  bool Done;
  try {
    Done = ACommand->Perform();
  } catch (...) {
    if (AnUndo) AnUndo->Perform();
    throw;
  }
  if (!Done && AnUndo) AnUndo->Perform();
  return Done;
}

struct TCommandPair {
  rtl::IPtr<ICommand> Redo;  // the command itself
  rtl::IPtr<ICommand> Undo;  // its undo command
};

class TBaseCommandStack : public rtl::TInterfacedObject {
  OV_CLASS(TBaseCommandStack, rtl::TInterfacedObject)
protected:
  int32_t FCount = 0;  // entries in force
  TOnUndoEvent FUndoEvent;
  TOnUndoEvent FRedoEvent;
};

// --- The history ---------------------------------------------------------------------------------

class TPairCommandStack : public TBaseCommandStack, public ICommandStackCommand {
  OV_CLASS(TPairCommandStack, TBaseCommandStack)
  OV_INTERFACES(TBaseCommandStack, ICommand, IUndoRedoCommandStackCommand, ICommandStackCommand)
public:
  explicit TPairCommandStack(std::string AText) : FText(std::move(AText)) {}

  std::string GetDescription() override { return FText; }
  bool Perform() override { return true; }
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

  bool AddCommand(const rtl::IPtr<ICommand>& ACommand) override { return PerformAndRecord(ACommand, true); }
  bool InsertCommand(const rtl::IPtr<ICommand>& ACommand) override {
    return PerformAndRecord(ACommand, false);
  }
  bool RemoveCommand() override { return false; }

  // A failed undo leaves the entry in force: its command is still applied, so a redo must not apply it
  // a second time.
  bool Undo() override {
    if (IsEmpty()) return false;
    if (!FArray[FIndex].Undo->Perform()) return false;
    --FIndex;
    return true;
  }

  // A failed redo still moves forward: the entry's undo restores the state from before the command.
  bool Redo() override {
    if (FIndex >= FCount - 1) return false;
    bool Done = FArray[FIndex + 1].Redo->Perform();
    ++FIndex;
    return Done;
  }

  // Stops at the first step that fails; True when every step succeeded.
  bool MoveToCommand(int32_t AnIndex) override {
    if (AnIndex > FIndex) {
      int32_t Target = std::min(AnIndex, FCount - 1);
      while (FIndex < Target)
        if (!Redo()) return false;
    } else {
      int32_t Target = std::max(AnIndex, -1);
      while (FIndex > Target)
        if (!Undo()) return false;
    }
    return true;
  }

  int32_t GetCommandIndex() override { return FIndex; }
  int32_t GetCommandCount() override { return FCount; }

  // The history is never rolled back, nor part of a block.
  bool Discard() override { return true; }
  bool Reapply() override { return true; }
  void SetOnUndo(const TOnUndoEvent& AnEvent) override { FUndoEvent = AnEvent; }
  void SetOnRedo(const TOnUndoEvent& AnEvent) override { FRedoEvent = AnEvent; }

private:
  bool IsEmpty() const { return FIndex < 0; }

  bool PerformAndRecord(const rtl::IPtr<ICommand>& ACommand, bool RemoveTailCommand) {
    rtl::IPtr<ICommand> UndoCommand = ACommand->GetUndoCommand();
    if (!UndoCommand) return false;
    if (!PerformOrRevert(ACommand, UndoCommand)) return false;
    InternalAddCommand(ACommand, UndoCommand, RemoveTailCommand);
    return true;
  }

  void InternalAddCommand(const rtl::IPtr<ICommand>& ARedo, const rtl::IPtr<ICommand>& AnUndo,
                          bool RemoveTailCommand) {
    if (RemoveTailCommand) {
      for (int32_t I = FIndex + 1; I < FCount; ++I) FArray[I] = TCommandPair();
      FCount = FIndex + 1;
    }
    ++FCount;
    // Grow by half again, keeping one spare element, so adding stays amortised constant time.
    if (static_cast<int32_t>(FArray.size()) <= FCount)
      FArray.resize(static_cast<size_t>((FCount + 1) * 3 / 2));
    if (!RemoveTailCommand)
      for (int32_t I = FCount - 1; I > FIndex + 1; --I) FArray[I] = std::move(FArray[I - 1]);
    ++FIndex;
    FArray[FIndex] = TCommandPair{ARedo, AnUndo};
  }

  std::string FText;
  std::vector<TCommandPair> FArray;  // its size is the capacity
  int32_t FIndex = -1;               // the last performed entry
};

OV_DEFINE_CLASS(TBaseCommandStack, CommandStackUnit) {}
OV_DEFINE_CLASS(TPairCommandStack, CommandStackUnit) {}

// --- Lists of commands: blocks, transactions and their undo lists ---------------------------------

class TSingleStack : public TBaseCommandStack, public IUndoRedoCommandStackCommand {
  OV_CLASS(TSingleStack, TBaseCommandStack)
  OV_INTERFACES(TBaseCommandStack, ICommand, IUndoRedoCommandStackCommand)
public:
  // Appends after the entries in force. Entries stepped back over are dropped first: they were made
  // for a state that the new command has now replaced.
  bool AddCommand(const rtl::IPtr<ICommand>& ACommand) override {
    FArray.resize(static_cast<size_t>(FCount));
    FArray.push_back(ACommand);
    ++FCount;
    return true;
  }
  bool Undo() override {
    if (FCount == 0) return false;
    --FCount;
    return true;
  }
  bool Redo() override {
    if (FCount >= static_cast<int32_t>(FArray.size())) return false;
    ++FCount;
    return true;
  }

  void SetOnUndo(const TOnUndoEvent& AnEvent) override { FUndoEvent = AnEvent; }
  void SetOnRedo(const TOnUndoEvent& AnEvent) override { FRedoEvent = AnEvent; }

protected:
  // Performs the entries in force in order, all of them; False when any failed.
  bool PerformAll() {
    bool Done = true;
    for (int32_t I = 0; I < FCount; ++I)
      if (!FArray[I]->Perform()) Done = false;
    return Done;
  }

  std::vector<rtl::IPtr<ICommand>> FArray;  // entries from FCount on can be stepped forward again
};

class TSingleStackWithName : public TSingleStack {
  OV_CLASS(TSingleStackWithName, TSingleStack)
public:
  explicit TSingleStackWithName(std::string AText) : FText(std::move(AText)) {}
  std::string GetDescription() override { return FText; }

protected:
  std::string FText;
};

// The undo commands of a block or a transaction; performing it reverts them all, last first.
class TUndoStack : public TSingleStack {
  OV_CLASS(TUndoStack, TSingleStack)
public:
  explicit TUndoStack(bool PerformUndo) : FPerformUndo(PerformUndo) {}

  std::string GetDescription() override { return std::string(); }
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

  // Every undo command in force, last to first, empty slots skipped; all run even when one fails.
  bool Perform() override {
    bool Done = true;
    for (int32_t I = FCount - 1; I >= 0; --I)
      if (FArray[I] && !FArray[I]->Perform()) Done = false;
    return Done;
  }

  // With PerformUndo the stepped-over undo command is run, and the step is only taken when it
  // succeeds.
  bool Undo() override {
    if (!FPerformUndo) return TSingleStack::Undo();
    if (FCount == 0) return false;
    const rtl::IPtr<ICommand>& Last = FArray[FCount - 1];
    if (Last && !Last->Perform()) return false;
    --FCount;
    return true;
  }

  // An undo list is never a level of its own.
  bool Discard() override { return true; }
  bool Reapply() override { return true; }

  // A block's undo list keeps a slot for a command that has no undo.
  void Append(const rtl::IPtr<ICommand>& AnUndo) { TSingleStack::AddCommand(AnUndo); }

private:
  bool FPerformUndo;
};

// Queues its commands; the commit performs them.
class TRedoBlock : public TSingleStackWithName {
  OV_CLASS(TRedoBlock, TSingleStackWithName)
public:
  using TSingleStackWithName::TSingleStackWithName;

  // Called by the level below on commit: performs the queued commands in order and returns their undo
  // list. The first failure stops it and reverts what was done, the failing command's partial change
  // included; the result is then nil.
  rtl::IPtr<ICommand> GetUndoCommand() override {
    FArray.resize(static_cast<size_t>(FCount));
    rtl::IPtr<TUndoStack> UndoList = rtl::New<TUndoStack>(false);
    FPerformedOnGetUndo = true;
    FGetUndoSucceeded = false;
    try {
      for (const rtl::IPtr<ICommand>& Command : FArray) {
        rtl::IPtr<ICommand> UndoCommand = Command->GetUndoCommand();
        if (!PerformOrRevert(Command, UndoCommand)) {
          UndoList->Perform();
          return nullptr;
        }
        UndoList->Append(UndoCommand);
      }
    } catch (...) {
      UndoList->Perform();
      throw;
    }
    FGetUndoSucceeded = true;
    return UndoList;
  }

  // Right after GetUndoCommand it only reports how that went, so every command runs once and a failed
  // block nested in another fails that one too. Later (a redo) it performs every command again.
  bool Perform() override {
    if (FPerformedOnGetUndo) {
      FPerformedOnGetUndo = false;
      return FGetUndoSucceeded;
    }
    return PerformAll();
  }

  // Queued commands have not run, but a transaction committed into the block (directly or through a
  // nested block) ran at once. Stepping back over it undoes it, so the document always matches the
  // entries in force; a failed undo keeps the entry in force.
  bool Undo() override {
    if (FCount == 0) return false;
    if (auto Level = rtl::Supports<IUndoRedoCommandStackCommand>(FArray[FCount - 1]))
      if (!Level->Discard()) return false;
    --FCount;
    return true;
  }

  // Stepping forward over a transaction performs it again; like a redo in the history, the step is
  // taken even when that fails.
  bool Redo() override {
    if (FCount >= static_cast<int32_t>(FArray.size())) return false;
    auto Level = rtl::Supports<IUndoRedoCommandStackCommand>(FArray[FCount]);
    ++FCount;
    return !Level || Level->Reapply();
  }

  // Only what ran is undone: the transactions in force, last first.
  bool Discard() override {
    bool Done = true;
    for (int32_t I = FCount - 1; I >= 0; --I)
      if (auto Level = rtl::Supports<IUndoRedoCommandStackCommand>(FArray[I]))
        if (!Level->Discard()) Done = false;
    return Done;
  }

  bool Reapply() override {
    bool Done = true;
    for (int32_t I = 0; I < FCount; ++I)
      if (auto Level = rtl::Supports<IUndoRedoCommandStackCommand>(FArray[I]))
        if (!Level->Reapply()) Done = false;
    return Done;
  }

private:
  bool FPerformedOnGetUndo = false;
  bool FGetUndoSucceeded = false;
};

// Performs each command at once and records its undo; Undo and Redo step through its own commands.
class TRedoTransaction : public TSingleStackWithName {
  OV_CLASS(TRedoTransaction, TSingleStackWithName)
public:
  explicit TRedoTransaction(std::string AText)
      : TSingleStackWithName(std::move(AText)), FUndo(rtl::New<TUndoStack>(true)) {}

  bool AddCommand(const rtl::IPtr<ICommand>& ACommand) override {
    rtl::IPtr<ICommand> UndoCommand = ACommand->GetUndoCommand();
    if (!UndoCommand) return false;
    if (!PerformOrRevert(ACommand, UndoCommand)) return false;
    TSingleStack::AddCommand(ACommand);
    FUndo->AddCommand(UndoCommand);
    return true;
  }

  // The handler hears of a step only when one was taken.
  bool Undo() override {
    if (FCount == 0) return false;
    if (!FUndo->Undo()) return false;
    --FCount;
    if (FUndoEvent) FUndoEvent(true);
    return true;
  }

  bool Redo() override {
    if (FCount >= static_cast<int32_t>(FArray.size())) return false;
    bool Done = FArray[FCount]->Perform();
    ++FCount;
    FUndo->Redo();
    if (FRedoEvent) FRedoEvent(false);
    return Done;
  }

  bool Discard() override { return FUndo->Perform(); }
  // The commands in force, again; the commit that follows finds them applied, as at the first commit.
  bool Reapply() override { return PerformAll(); }

  rtl::IPtr<ICommand> GetUndoCommand() override { return FUndo; }

  // Its commands already ran when they were added, so the commit's Perform has nothing to do; a later
  // one (a redo) performs the commands that were in force at the commit.
  bool Perform() override {
    if (FIsTheFirstPerform) {
      FIsTheFirstPerform = false;
      return true;
    }
    return PerformAll();
  }

private:
  rtl::IPtr<IUndoRedoCommandStackCommand> FUndo;
  bool FIsTheFirstPerform = true;
};

OV_DEFINE_CLASS(TSingleStack, CommandStackUnit) {}
OV_DEFINE_CLASS(TSingleStackWithName, CommandStackUnit) {}
OV_DEFINE_CLASS(TUndoStack, CommandStackUnit) {}
OV_DEFINE_CLASS(TRedoBlock, CommandStackUnit) {}
OV_DEFINE_CLASS(TRedoTransaction, CommandStackUnit) {}

// --- The stack -------------------------------------------------------------------------------------

class TCommandStackImplementation : public rtl::TInterfacedObject, public ICommandStack {
  OV_CLASS(TCommandStackImplementation, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ICommandStack)
public:
  TCommandStackImplementation() { FStackList.push_back(rtl::New<TPairCommandStack>(std::string())); }

  bool BeginTransaction(const std::string& AString) override {
    FStackList.push_back(rtl::New<TRedoTransaction>(AString));
    return true;
  }
  bool BeginBlock(const std::string& AString) override {
    FStackList.push_back(rtl::New<TRedoBlock>(AString));
    return true;
  }

  // With nothing open there is nothing to close; the history itself stays.
  bool Commit() override {
    if (FStackList.size() < 2) return false;
    rtl::IPtr<IUndoRedoCommandStackCommand> Level = PopLevel();
    return Current()->AddCommand(Level);
  }
  bool Rollback() override {
    if (FStackList.size() < 2) return false;
    PopLevel()->Discard();
    return true;
  }

  bool AddCommand(const rtl::IPtr<ICommand>& ACommand) override {
    return ACommand && Current()->AddCommand(ACommand);
  }
  bool InsertCommand(const rtl::IPtr<ICommand>& ACommand) override {
    rtl::IPtr<ICommandStackCommand> History = CurrentHistory();
    return ACommand && History && History->InsertCommand(ACommand);
  }
  bool RemoveCommand() override {
    rtl::IPtr<ICommandStackCommand> History = CurrentHistory();
    return History && History->RemoveCommand();
  }
  bool Undo() override { return Current()->Undo(); }
  bool Redo() override { return Current()->Redo(); }
  bool MoveToCommand(int32_t AnIndex) override {
    rtl::IPtr<ICommandStackCommand> History = CurrentHistory();
    return History && History->MoveToCommand(AnIndex);
  }
  int32_t GetCommandIndex() override {
    rtl::IPtr<ICommandStackCommand> History = CurrentHistory();
    return History ? History->GetCommandIndex() : 0;
  }
  int32_t GetCommandCount() override {
    rtl::IPtr<ICommandStackCommand> History = CurrentHistory();
    return History ? History->GetCommandCount() : 0;
  }

  void SetOnExecuted(const TOnExecutedEvent&) override {}
  void SetOnUndo(const TOnUndoEvent& AnEvent) override { Current()->SetOnUndo(AnEvent); }
  void SetOnRedo(const TOnUndoEvent& AnEvent) override { Current()->SetOnRedo(AnEvent); }

private:
  const rtl::IPtr<IUndoRedoCommandStackCommand>& Current() const { return FStackList.back(); }
  // The history when it is the current level, otherwise nil.
  rtl::IPtr<ICommandStackCommand> CurrentHistory() const {
    return rtl::Supports<ICommandStackCommand>(Current());
  }
  rtl::IPtr<IUndoRedoCommandStackCommand> PopLevel() {
    rtl::IPtr<IUndoRedoCommandStackCommand> Level = std::move(FStackList.back());
    FStackList.pop_back();
    return Level;
  }

  std::vector<rtl::IPtr<IUndoRedoCommandStackCommand>> FStackList;  // bottom first; [0] is the history
};

OV_DEFINE_CLASS(TCommandStackImplementation, CommandStackUnit) {}

}  // namespace

OV_DEFINE_CLASS(TCommandStack, CommandStackUnit) {}

rtl::IPtr<ICommandStack> TCommandStack::Create() { return rtl::New<TCommandStackImplementation>(); }

}  // namespace wardling::editor
