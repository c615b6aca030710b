#pragma once
// Every change of a map as an undoable command of the command stack, and the two facades through
// which the rest of the editor changes a map.
//
// Commands name their objects and look them up in the engine each time they run, so a command stays
// valid when the object behind a name is destroyed and re-created by an undo. The stack asks for the
// undo command before it performs a command, and runs that undo when the command fails or raises
// (also inside a block being committed), so every undo here reverts a partial or refused change
// without touching anything the command did not change.
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "beacon/designer/Wardling.Editor.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Value.h"

namespace wardling::editor {

inline constexpr const char* SInvalidOperation = "Invalid operation";
inline constexpr const char* SNotImplemented = "Not implemented";
inline constexpr const char* SInvalidCommand = "Invalid command";

class TEditorCommand : public rtl::TInterfacedObject, public ICommand {
  OV_CLASS(TEditorCommand, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ICommand)
public:
  explicit TEditorCommand(const rtl::IPtr<IEditionEngine>& AnEditor) : FEditor(AnEditor) {}
  // "Unknown" unless overridden.
  std::string GetDescription() override;

protected:
  rtl::IPtr<IEditionEngine> FEditor;
};

class TDesignCommand : public TEditorCommand {
  OV_CLASS(TDesignCommand, TEditorCommand)
public:
  explicit TDesignCommand(const rtl::IPtr<IDesignEngine>& ADesigner);

protected:
  // The object of that name as a design object; nil when there is none or it is not one.
  rtl::IPtr<IDesigningObject> Design(const std::string& AName);
  rtl::IPtr<IDesignEngine> FDesigner;
};

// Adds an object by class name or from its serialized form. An object of that name must not exist:
// the undo removes the object by name, so a duplicate name is refused.
class TAddObjectCommand : public TEditorCommand {
  OV_CLASS(TAddObjectCommand, TEditorCommand)
public:
  class TUndo;
  TAddObjectCommand(const std::string& AName, const std::string& AClass, const std::string& AParent,
                    const rtl::IPtr<IEditionEngine>& AnEditor);
  static rtl::IPtr<TAddObjectCommand> CreateFromXML(const std::string& AName, const std::string& AnXML,
                                                    const std::string& AParent, const rtl::IPtr<IEditionEngine>& AnEditor);
  bool Perform() override;
  // Nil while an object of the name exists (the stack then refuses the command).
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FName, FParent, FClass, FXML;
};

class TAddObjectCommand::TUndo : public TEditorCommand {
public:
  TUndo(const std::string& AnObjectName, const rtl::IPtr<IEditionEngine>& AnEditor);
  // The object of the name detaches its node; False when there is none.
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  std::string FName;
};

// Unselects an object, and the objects selected below it, and detaches its node; its undo re-creates
// it from a snapshot.
class TRemoveObjectCommand : public TEditorCommand {
  OV_CLASS(TRemoveObjectCommand, TEditorCommand)
public:
  class TUndo;
  // Without RestoresSelection its undo leaves the selection alone: a command run before it in the
  // same block brings the whole selection back once, after every object of the block is back.
  TRemoveObjectCommand(const std::string& ObjectName, const rtl::IPtr<IEditionObjectSelection>& ASelection,
                       const rtl::IPtr<IEditionEngine>& AnEditor, bool RestoresSelection = true);
  bool Perform() override;
  // The snapshot; raises "Invalid operation" when no object has the name.
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FObjectName;
  rtl::IPtr<IEditionObjectSelection> FSelection;
  bool FRestoresSelection;
};

// The snapshot of a removed object: its serialized form, parent, child index and selection (its own and
// that of the objects below it), and for a path node its position and the connections of its path.
class TRemoveObjectCommand::TUndo : public TEditorCommand {
public:
  TUndo(const std::string& ObjectName, const rtl::IPtr<IEditionObjectSelection>& ASelection,
        const rtl::IPtr<IEditionEngine>& AnEditor, bool RestoresSelection);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  std::string FName, FXML, FParent;
  // The whole selection before the removal, in its order.
  std::vector<std::string> FReselect;
  int32_t FChildIndex = -1;
  // The whole connection list of the path a path node belongs to, in its order.
  std::vector<TIntegerPair> FConnections;
  bool FHasConnections = false;
  rtl::IPtr<IEditionObjectSelection> FSelection;
  rtl::TPointF FPosition;
  bool FIsPathNode = false;
};

// Writes a property of the object's node through type information.
class TSetPropertyCommand : public TEditorCommand {
  OV_CLASS(TSetPropertyCommand, TEditorCommand)
public:
  TSetPropertyCommand(const std::string& AName, const std::string& AProperty, const rtl::TValue& AValue,
                      const rtl::IPtr<IEditionEngine>& AnEditor);
  // False when the object, its type information or the property is missing, and for a name another
  // object bears.
  bool Perform() override;
  // The property's current value, written to the object under the name it has after this command;
  // nil in the cases Perform refuses.
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FObjectName, FPropertyName;
  rtl::TValue FValue;
};

class TSetNameCommand : public TEditorCommand {
  OV_CLASS(TSetNameCommand, TEditorCommand)
public:
  TSetNameCommand(const std::string& AName, const std::string& ANewName, const rtl::IPtr<IEditionEngine>& AnEditor);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  rtl::IPtr<TSetPropertyCommand> FProperty;
};

class TSelectObjectCommand : public TEditorCommand {
  OV_CLASS(TSelectObjectCommand, TEditorCommand)
public:
  TSelectObjectCommand(const rtl::IPtr<IEditionObjectSelection>& ASelection, const std::vector<std::string>& AObject,
                       bool IsSelected, const rtl::IPtr<IEditionEngine>& AnEditor);
  static rtl::IPtr<TSelectObjectCommand> CreateUndo(const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                    const std::vector<std::string>& AObject,
                                                    const std::vector<bool>& AnOldSelection,
                                                    const rtl::IPtr<IEditionEngine>& AnEditor);
  std::string GetDescription() override;
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::vector<bool> States();
  std::vector<std::string> FNames;
  std::vector<bool> FOldSelection;
  // For an undo, the whole selection to bring back, in its order.
  std::vector<std::string> FWholeSelection;
  bool FRestoresWhole = false;
  bool FNewSelection = false, FIsUndo = false;
  rtl::IPtr<IEditionObjectSelection> FSelection;
};

class TBringToFrontCommand : public TEditorCommand {
  OV_CLASS(TBringToFrontCommand, TEditorCommand)
public:
  class TUndo;
  TBringToFrontCommand(const std::vector<std::string>& Objects, const rtl::IPtr<IEditionEngine>& AnEditor);
  bool Perform() override { return true; }
  // Raises "Not implemented".
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::vector<std::string> FObjects;
};

class TBringToFrontCommand::TUndo : public TEditorCommand {
public:
  TUndo(const std::vector<std::string>& Objects, const rtl::IPtr<IEditionEngine>& AnEditor);
  // Raises "Not implemented".
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  std::vector<std::string> FObjects;
};

// A snapshot of control points; its undo restores the same state (see the block protocol of the
// live tools).
class TSetControlPointsCommand : public TDesignCommand {
  OV_CLASS(TSetControlPointsCommand, TDesignCommand)
public:
  // The object's current points at Indices.
  TSetControlPointsCommand(const std::string& AName, const std::vector<int32_t>& Indices,
                           const rtl::IPtr<IDesignEngine>& ADesigner);
  // The given points; indices 0 .. count-1 when Indices is empty.
  TSetControlPointsCommand(const std::string& AName, const std::vector<int32_t>& Indices,
                           const std::vector<rtl::TPointF>& Values, const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FName;
  std::vector<int32_t> FIndices;
  std::vector<rtl::TPointF> FControlPoints;
};

// Sets an object's rectangle. With AdquireControlPoints it captures the object's points and rectangle
// as they are; they move to its undo command, which restores them.
class TSetObjectBoundsCommand : public TDesignCommand {
  OV_CLASS(TSetObjectBoundsCommand, TDesignCommand)
public:
  TSetObjectBoundsCommand(const std::string& AName, const rtl::TRectF& ARect, bool AdquireControlPoints,
                          const rtl::IPtr<IDesignEngine>& ADesigner);
  // The held points when there are any, else the rectangle.
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FName;
  rtl::TRectF FRect;
  std::vector<rtl::TPointF> FControlPoints;
  rtl::TRectF FRestoreRect;
  bool FHasRestoreRect = false;
};

class TAddControlPointCommand : public TDesignCommand {
  OV_CLASS(TAddControlPointCommand, TDesignCommand)
public:
  class TUndo;
  TAddControlPointCommand(const std::string& AnObjectName, const rtl::TPointF& APoint,
                          const rtl::IPtr<IDesignEngine>& ADesigner);
  // A redo brings back the node its undo took away (same name and id), so later steps that name the
  // node still find it.
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

  // What the undo took away with the point: its node's name and stored form.
  struct TTakenNode {
    std::string Name, XML;
    bool Taken = false;
  };

private:
  std::string FObject;
  rtl::TPointF FPoint;
  int32_t FIndex;
  std::shared_ptr<TTakenNode> FTaken = std::make_shared<TTakenNode>();
};

class TAddControlPointCommand::TUndo : public TDesignCommand {
public:
  TUndo(const std::string& AnObjectName, int32_t AnIndex, const std::shared_ptr<TTakenNode>& ATaken,
        const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  std::string FObject;
  int32_t FIndex;
  std::shared_ptr<TTakenNode> FTaken;
};

// Raises "Invalid command", at creation and when performed, when the owner is not a design object.
class TSetControlPointNameCommand : public TDesignCommand {
  OV_CLASS(TSetControlPointNameCommand, TDesignCommand)
public:
  TSetControlPointNameCommand(const std::string& AnOwner, int32_t AnIndex, const std::string& ANewName,
                              const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FOwner, FOldName, FNewName;
  int32_t FIndex;
};

class TConnectControlPointsCommand : public TDesignCommand {
  OV_CLASS(TConnectControlPointsCommand, TDesignCommand)
public:
  class TUndo;
  TConnectControlPointsCommand(const std::string& AnObjectName, int32_t FromPoint, int32_t ToPoint, bool Connect,
                               bool UseDirection, const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FObject;
  int32_t FFromPoint, FToPoint;
  bool FConnect, FUseDirection;
};

// Reverts a connection or a disconnection; a disconnection's undo puts back exactly the connections
// that were there (a disconnection may remove nothing, or both directions).
class TConnectControlPointsCommand::TUndo : public TDesignCommand {
public:
  TUndo(const std::string& AnObjectName, int32_t FromPoint, int32_t ToPoint, bool Connect, bool UseDirection,
        const std::vector<TIntegerPair>& ARemoved, const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  friend class TConnectControlPointsCommand;
  std::string FObject;
  int32_t FFromPoint, FToPoint;
  bool FConnect, FUseDirection;
  std::vector<TIntegerPair> FRemoved;
  std::vector<TIntegerPair> FWhole;  // the shape's list before a disconnection, in its order
  bool FHasWhole = false;
};

// Where a node is, in the form its kind keeps it: its own displacement, or for a shape whose points
// carry its place its points; a group that only shifts its children keeps where each of its children
// is, by name (a shift back by the opposite amount would leave rounding behind). Restoring puts the
// values back exactly.
struct TPlacement {
  enum class TKind { None, Displacement, Points, Children } Kind = TKind::None;
  rtl::TPointF Displacement;
  std::vector<rtl::TPointF> Points;
  // Parallel: each child's name and placement (a vector of the type being defined is allowed, a pair
  // of it is not).
  std::vector<std::string> ChildNames;
  std::vector<TPlacement> Children;
  static TPlacement Capture(const rtl::IPtr<INode>& ANode);
  void Restore(const rtl::IPtr<INode>& ANode) const;
};

class TDisplaceObjectsCommand : public TDesignCommand {
  OV_CLASS(TDisplaceObjectsCommand, TDesignCommand)
public:
  class TUndo;
  TDisplaceObjectsCommand(const std::vector<std::string>& Objects, const rtl::TPointF& ADisplacement,
                          const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::vector<std::string> FObjects;
  rtl::TPointF FDisplacement;
};

class TDisplaceObjectsCommand::TUndo : public TDesignCommand {
public:
  // Captures where each object is now, and puts each back there exactly.
  TUndo(const std::vector<std::string>& Objects, const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override { return nullptr; }

private:
  std::vector<std::string> FObjects;
  std::vector<TPlacement> FPositions;
};

class TSetObjectDisplacementCommand : public TDesignCommand {
  OV_CLASS(TSetObjectDisplacementCommand, TDesignCommand)
public:
  TSetObjectDisplacementCommand(const std::string& AnObject, const rtl::TPointF& ADisplacement,
                                bool NeedRestorePosition, const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FObject;
  rtl::TPointF FDisplacement, FRestorePosition;
};

class TSetObjectRotationCommand : public TDesignCommand {
  OV_CLASS(TSetObjectRotationCommand, TDesignCommand)
public:
  TSetObjectRotationCommand(const std::string& AnObject, float ARotation, bool NeedRestorePosition,
                            const rtl::IPtr<IDesignEngine>& ADesigner);
  bool Perform() override;
  rtl::IPtr<ICommand> GetUndoCommand() override;

private:
  std::string FObject;
  float FRotation, FRestoreRotation = 0;
};

// --- facades ----------------------------------------------------------------------------------------

// Class methods only. Each checks its arguments against the engine, builds the command or commands and
// hands them to the stack; the result is what the stack reports.
class TEditorCommandStack {
public:
  using TEngine = rtl::IPtr<IEditionEngine>;
  using TSelection = rtl::IPtr<IEditionObjectSelection>;
  using TStack = rtl::IPtr<ICommandStack>;
  TEditorCommandStack() = delete;

  static std::vector<std::string> FilterContainingObjects(const TEngine& AnEditor, const std::vector<std::string>& Names);
  static bool AddObject(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                        const std::string& AName, const std::string& AClass, const std::string& AParent);
  static bool AddObjectFromXML(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                               const std::string& AName, const std::string& AnXML, const std::string& AParent);
  static bool ChangeName(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                         const std::string& AnObjectName, const std::string& ANewName);
  // One block of removals. An object listed twice, or below another listed object that is removed, is
  // removed once with its ancestor; objects whose class is exactly one of AvoidClassDestruction stay.
  static bool RemoveObjects(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                            const std::vector<std::string>& Names, const std::vector<rtl::TClass>& AvoidClassDestruction);
  static bool SetProperty(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                          const std::string& AnObjectName, const std::string& APorperty, const rtl::TValue& AValue);
  static bool SetObjectSelection(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack,
                                 const std::vector<std::string>& Objects, bool IsSelected);
  static bool Unselect(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack);
  static bool SetExclusiveObjectSelection(const TEngine& AnEditor, const TSelection& ASelection,
                                          const TStack& ACommandStack, const std::vector<std::string>& Objects);
  static bool InvertSelection(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack);
};

class TDesignerCommandStack : public TEditorCommandStack {
public:
  using TDesigner = rtl::IPtr<IDesignEngine>;
  TDesignerCommandStack() = delete;

  static bool AddControlPoint(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                              const std::string& AName, const rtl::TPointF& AControlPoint);
  static bool ConnectControlPoints(const TDesigner& ADesigner, const TSelection& ASelection,
                                   const TStack& ACommandStack, const std::string& AName, int32_t FromPointIndex,
                                   int32_t ToPointIndex);
  static bool DisconnectControlPoints(const TDesigner& ADesigner, const TSelection& ASelection,
                                      const TStack& ACommandStack, const std::string& AName, int32_t FromPointIndex,
                                      int32_t ToPointIndex, bool UseDirection);
  static bool SetControlPointName(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                                  const std::string& AName, int32_t AnIndex, const std::string& ANewName);
  static bool DisplaceObjects(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                              const std::vector<std::string>& Objects, const rtl::TPointF& ADisplacement);
  static bool SetObjectBounds(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                              const std::string& AName, const rtl::TRectF& ARect);
  static bool SetObjectDisplacement(const TDesigner& ADesigner, const TSelection& ASelection,
                                    const TStack& ACommandStack, const std::string& AName,
                                    const rtl::TPointF& ADisplacement);
  static bool SetObjectRotation(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                                const std::string& AName, float AValue);
  // Raises "Not implemented" (nothing is recorded).
  static bool BringObjectsToFront(const TDesigner& ADesigner, const TSelection& ASelection,
                                  const TStack& ACommandStack, const std::vector<std::string>& Objects);
  // Not available: nothing happens, False.
  static bool MoveObjectToFirst(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                                const std::string& AName);
  static bool SetObjectParent(const TDesigner& ADesigner, const TSelection& ASelection, const TStack& ACommandStack,
                              const std::string& AName, const std::string& ANewParent);
};

}  // namespace wardling::editor
