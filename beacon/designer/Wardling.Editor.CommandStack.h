#pragma once
// The map designer's undo and redo engine. Every change to a map is a command that can perform itself
// and hand out the command that reverts it; the stack keeps the history of performed commands and two
// grouping levels that nest to any depth:
//   - a block only queues its commands and performs them all when it is committed; it then becomes one
//     history entry. Undo and Redo inside an open block step over its entries; a transaction
//     committed into the block has already run, so stepping back over it undoes it and stepping
//     forward performs it again;
//   - a transaction performs each command at once; committing makes everything it did one history
//     entry, rolling back undoes it. While a transaction is open, Undo and Redo step through its own
//     commands and tell the handlers set on it.
#include <cstdint>
#include <string>

#include "rtl/InterfacedObject.h"
#include "rtl/Method.h"

namespace wardling::editor {

struct ICommand;
struct ICommandStack;

// Raised by an open transaction after a step back (IsUndo true) or a step forward (IsUndo false).
using TOnUndoEvent = rtl::TMethod<void(bool IsUndo)>;
// Accepted by ICommandStack::SetOnExecuted for callers that register one; the stack never raises it.
using TOnExecutedEvent = rtl::TMethod<void(const rtl::IPtr<ICommandStack>& AStack,
                                           const rtl::IPtr<ICommand>& ACommand, int32_t AtIndex)>;

// One undoable change. The stack asks for the undo command BEFORE it performs the command, so the undo
// may capture the state the command is about to change; nil means the change cannot be undone.
struct ICommand : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{9BC035BA-1C41-44E7-94F6-1994CA25E213}");
  virtual std::string GetDescription() = 0;
  virtual bool Perform() = 0;
  virtual rtl::IPtr<ICommand> GetUndoCommand() = 0;
};

// Every operation acts on the innermost open level: the history, or the last block or transaction
// begun. Booleans report success.
struct ICommandStack : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6412B4AF-1897-46F3-B98A-F8F30F96AF31}");
  virtual bool BeginTransaction(const std::string& AString) = 0;
  virtual bool BeginBlock(const std::string& AString) = 0;
  // Closes the innermost block or transaction and hands it, as one command, to the level below.
  virtual bool Commit() = 0;
  // Closes the innermost block or transaction, undoing whatever of it was already performed.
  virtual bool Rollback() = 0;
  virtual bool AddCommand(const rtl::IPtr<ICommand>& ACommand) = 0;
  // History only: performs and records the command after the current entry, keeping the redo tail.
  virtual bool InsertCommand(const rtl::IPtr<ICommand>& ACommand) = 0;
  // Removes nothing; always False.
  virtual bool RemoveCommand() = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  // History only: undoes or redoes until AnIndex (clamped to -1..count-1) is the current entry.
  virtual bool MoveToCommand(int32_t AnIndex) = 0;
  // History only: the current entry, -1 when nothing is done; 0 while a block or transaction is open.
  virtual int32_t GetCommandIndex() = 0;
  // History only: the number of entries; 0 while a block or transaction is open.
  virtual int32_t GetCommandCount() = 0;
  virtual void SetOnExecuted(const TOnExecutedEvent& AnEvent) = 0;
  // The handlers belong to the level open at the time of the call and go with it.
  virtual void SetOnUndo(const TOnUndoEvent& AnEvent) = 0;
  virtual void SetOnRedo(const TOnUndoEvent& AnEvent) = 0;
};

class TCommandStack : public rtl::TObject {
  OV_CLASS(TCommandStack, rtl::TObject)
public:
  // A new stack holding only the empty history.
  static rtl::IPtr<ICommandStack> Create();
};

}  // namespace wardling::editor
