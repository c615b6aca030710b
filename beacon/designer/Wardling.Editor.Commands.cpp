/*
 * Carries out the map designer's edits as undoable commands. The functions of the two stack
 * classes at the end check a request against the engine, build one command or a block of them, and
 * hand these to an ICommandStack, which asks a command for its undo and then performs it. Commands
 * hold object names and look the objects up when they run. Old state is captured partly in
 * constructors and partly in GetUndoCommand, so the undo must be requested while the map is still
 * unchanged. Some Perform methods return false for a missing target, others skip it and return
 * true.
 */
#include "beacon/designer/Wardling.Editor.Commands.h"

#include <algorithm>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {
constexpr const char* CommandsUnit = "Wardling.Editor.Commands";

rtl::IPtr<IDesigningObject> AsDesign(const rtl::IPtr<IEditionObject>& AnObject) {
  return rtl::Supports<IDesigningObject>(AnObject);
}

// Compares the objects behind the two interfaces, so two separate wrappers of one object count as
// the same. If either side is nil the answer is false, even when both are.
bool SameEditionObject(const rtl::IPtr<IEditionObject>& A, const rtl::IPtr<IEditionObject>& B) {
  return A && B && A->GetObject() == B->GetObject();
}

// Whether ANewName is borne by an object other than AnObject (a change of case only is a rename of the
// same object).
bool NameTakenByAnother(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IEditionObject>& AnObject,
                        const std::string& ANewName) {
  // Looking the new name up finds the object itself when the name stays the same, so that case is
  // told apart from a real collision. With objects A and B, renaming A to B is refused, while
  // renaming A to A passes.
  const rtl::IPtr<IEditionObject> Bearer = AnEditor->GetObject(ANewName);
  return Bearer && !SameEditionObject(Bearer, AnObject);
}

// SameText ignores case, so "name" and "NAME" are treated as the name property too and get the
// same collision check.
bool IsNameProperty(const std::string& APropertyName) { return rtl::SameText(APropertyName, "Name"); }

rtl::IPtr<INode> NodeOfObject(const rtl::IPtr<IDesigningObject>& AnObject) {
  return AnObject ? rtl::Supports<INode>(AnObject->GetEditingInterface()) : nullptr;
}

// With four points, indices 0 to 3 pass while -1 and 4 fail. A nil object fails before its point
// count is read.
bool IsControlPointIndex(const rtl::IPtr<IDesigningObject>& AnObject, int32_t AnIndex) {
  return AnObject && AnIndex >= 0 && AnIndex < AnObject->GetControlPointCount();
}

// Whether the point can take the name: it exists, and no other object bears the name (a path node
// is found by its name, so two of one name would make later steps reach the wrong one).
bool CanNameControlPoint(const rtl::IPtr<IDesignEngine>& ADesigner, const rtl::IPtr<IDesigningObject>& AnObject,
                         int32_t AnIndex, const std::string& ANewName) {
  // The order of the tests matters: the index is proved valid before the point's current name is
  // read with it below.
  if (!IsControlPointIndex(AnObject, AnIndex)) return false;
  const rtl::IPtr<IEditionObject> Bearer = ADesigner->GetObject(ANewName);
  if (!Bearer) return true;
  const std::string Current = AnObject->GetControlPointName(AnIndex);
  // The name is already borne, which is acceptable only when the bearer is this very point. The
  // point's node is found through its current name, so a point without a name cannot prove that
  // and is refused.
  return !Current.empty() && SameEditionObject(Bearer, ADesigner->GetObject(Current));
}

// Brings the selection to exactly Names, in that order: the common beginning stays, the rest is
// unselected and the rest of Names selected in order (names no object bears any more are left out).
void RestoreSelection(const rtl::IPtr<IEditionObjectSelection>& ASelection, const rtl::IPtr<IEditionEngine>& AnEditor,
                      const std::vector<std::string>& Names) {
  // A nil selection is a normal case: the undo of a removal that should leave the selection alone
  // passes nil here.
  if (!ASelection) return;
  const std::vector<std::string> Current = ASelection->GetSelection();
  // Counts the names that already stand in the right place. With A, B, C selected and A, C, B
  // wanted, Kept becomes 1: C and B are removed, then C and B are added, which gives the wanted
  // order without touching A.
  size_t Kept = 0;
  while (Kept < Current.size() && Kept < Names.size() && Current[Kept] == Names[Kept]) ++Kept;
  // Runs from the last name down to Kept. The decrement happens inside the test, so the unsigned
  // index stops correctly even when Kept is 0. Current was fetched before the loop, and its names
  // are looked up again because an object may no longer exist.
  for (size_t I = Current.size(); I-- > Kept;)
    if (const rtl::IPtr<IEditionObject> O = AnEditor->GetObject(Current[I])) ASelection->Remove(O);
  // The Contains test keeps a name that occurs twice in Names from being added a second time.
  for (size_t I = Kept; I < Names.size(); ++I)
    if (const rtl::IPtr<IEditionObject> O = AnEditor->GetObject(Names[I]))
      if (!ASelection->Contains(O)) ASelection->Add(O);
}
// The selected objects whose nodes are AnObject's node or lie below it, in selection order.
std::vector<rtl::IPtr<IEditionObject>> SelectedInSubtree(const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                         const rtl::IPtr<IEditionObject>& AnObject) {
  // Climbs from each selected node through its parents until it meets Top or runs out of parents.
  // AnObject itself is included if it is still selected. The matches are gathered in a separate
  // list, so the caller can remove them from the selection while it goes through the result.
  std::vector<rtl::IPtr<IEditionObject>> Result;
  const rtl::IPtr<INode> Top = ASelection && AnObject ? rtl::Supports<INode>(AnObject->GetEditingInterface()) : nullptr;
  if (!Top) return Result;
  for (const rtl::IPtr<IEditionObject>& S : ASelection->GetSelectionObjects())
    for (rtl::IPtr<INode> N = S ? rtl::Supports<INode>(S->GetEditingInterface()) : nullptr; N; N = N->GetParent())
      if (rtl::SameObject(N, Top)) {
        Result.push_back(S);
        break;
      }
  return Result;
}
}  // namespace

OV_DEFINE_CLASS(TEditorCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TDesignCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TAddObjectCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TRemoveObjectCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetPropertyCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetNameCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSelectObjectCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TBringToFrontCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetControlPointsCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetObjectBoundsCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TAddControlPointCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetControlPointNameCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TConnectControlPointsCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TDisplaceObjectsCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetObjectDisplacementCommand, CommandsUnit) {}
OV_DEFINE_CLASS(TSetObjectRotationCommand, CommandsUnit) {}

// Fallback text for commands that do not supply a description of their own.
std::string TEditorCommand::GetDescription() { return "Unknown"; }

// The same engine is stored twice: the base class gets it as the general edition interface, and
// FDesigner keeps the designer interface that gives access to points and placement.
TDesignCommand::TDesignCommand(const rtl::IPtr<IDesignEngine>& ADesigner)
    : TEditorCommand(rtl::IPtr<IEditionEngine>(ADesigner)), FDesigner(ADesigner) {}

// Looks the object up afresh at each call. A command must not hold on to the object instead:
// undoing a removal creates a new one from XML under the same name, and a kept reference would
// still mean the old one.
rtl::IPtr<IDesigningObject> TDesignCommand::Design(const std::string& AName) {
  return AsDesign(FDesigner->GetObject(AName));
}

// --- adding and removing ----------------------------------------------------------------------------

TAddObjectCommand::TAddObjectCommand(const std::string& AName, const std::string& AClass, const std::string& AParent,
                                     const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FName(AName), FParent(AParent), FClass(AClass) {}

// The class name stays unset, because Perform creates from the XML whenever there is some and
// reads the class only otherwise.
rtl::IPtr<TAddObjectCommand> TAddObjectCommand::CreateFromXML(const std::string& AName, const std::string& AnXML,
                                                              const std::string& AParent,
                                                              const rtl::IPtr<IEditionEngine>& AnEditor) {
  rtl::IPtr<TAddObjectCommand> C = rtl::New<TAddObjectCommand>(AName, std::string(), AParent, AnEditor);
  C->FXML = AnXML;
  return C;
}

bool TAddObjectCommand::Perform() {
  // The name is tested again here even if the caller tested it before: a command queued in a block
  // runs later, and an earlier command of that block may have taken the name.
  if (FEditor->ContainsObject(FName)) return false;
  if (!FXML.empty()) {
    if (!FEditor->CreateObjectFromXML(FName, FXML, FParent)) return false;
  } else {
    // Node lives only to the end of this branch, so the reference held here is released before the
    // final test of whether the object really exists.
    const rtl::IPtr<rtl::IInterface> Node = CreateInterfacedInstance(FClass);
    if (!Node || !FEditor->CreateObjectForNativeInterface(FName, FParent, Node)) return false;
  }
  // Asked once the creation let go of the node: one that found no parent is held by nothing and has
  // died again, and an add recorded for it could never be undone.
  return FEditor->ContainsObject(FName);
}

// Works because the stack asks before performing. If the name is already borne now, Perform is
// going to refuse, and an undo handed out anyway would detach the object that was there before.
rtl::IPtr<ICommand> TAddObjectCommand::GetUndoCommand() {
  if (FEditor->ContainsObject(FName)) return nullptr;
  return rtl::New<TUndo>(FName, FEditor);
}

TAddObjectCommand::TUndo::TUndo(const std::string& AnObjectName, const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FName(AnObjectName) {}

bool TAddObjectCommand::TUndo::Perform() {
  // The object is found by name, so later renames must have been undone before this runs. Stepping
  // back through the history in order ensures that.
  const rtl::IPtr<IEditionObject> Object = FEditor->GetObject(FName);
  if (!Object) return false;
  Object->Detach();
  return true;
}

TRemoveObjectCommand::TRemoveObjectCommand(const std::string& ObjectName,
                                           const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                           const rtl::IPtr<IEditionEngine>& AnEditor, bool RestoresSelection)
    : TEditorCommand(AnEditor), FObjectName(ObjectName), FSelection(ASelection), FRestoresSelection(RestoresSelection) {}

// Takes the object out of the selection, then whatever is selected below it, and detaches it last.
// Without a selection only the detaching is done. A name that leads to no object returns false and
// changes nothing.
bool TRemoveObjectCommand::Perform() {
  const rtl::IPtr<IEditionObject> Object = FEditor->GetObject(FObjectName);
  if (!Object) return false;
  if (FSelection) {
    FSelection->Remove(Object);
    // Objects selected below it go with their nodes: they leave the selection first.
    for (const rtl::IPtr<IEditionObject>& Below : SelectedInSubtree(FSelection, Object)) FSelection->Remove(Below);
  }
  Object->Detach();
  return true;
}

// The undo serializes the object in its constructor, so it has to be built while the object is
// still in the map. For a name that leads to no object the constructor throws instead of returning
// an undo that could not work.
rtl::IPtr<ICommand> TRemoveObjectCommand::GetUndoCommand() {
  return rtl::New<TUndo>(FObjectName, FSelection, FEditor, FRestoresSelection);
}

// Passing RestoresSelection as false stores a nil selection, which turns off both the capture
// below and the restoring in Perform. RemoveObjects uses this, as its block brings the selection
// back once for all its removals.
TRemoveObjectCommand::TUndo::TUndo(const std::string& ObjectName, const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                   const rtl::IPtr<IEditionEngine>& AnEditor, bool RestoresSelection)
    : TEditorCommand(AnEditor), FName(ObjectName), FSelection(RestoresSelection ? ASelection : nullptr) {
  const rtl::IPtr<IEditionObject> Object = FEditor->GetObject(ObjectName);
  if (!Object || !Object->GetEditingObject()) throw rtl::Exception(SInvalidOperation);
  // The XML holds the node's own state. Where it belongs is kept beside it: the parent's name here
  // and the position among its siblings below, since creation from XML takes the parent as a
  // separate argument.
  FXML = SerializeToXML(Object->GetEditingObject(), {"RefCount", "Parent"});
  FParent = Object->GetParentName();
  // The whole selection in its order: putting back only the removed objects would append them.
  if (FSelection) FReselect = FSelection->GetSelection();
  FChildIndex = Object->GetChildIndex();
  const rtl::IPtr<IDesigningObject> Design = AsDesign(Object);
  // A negative point index means the object is not a node of a path. The rest of the constructor
  // concerns path nodes only, so the flags stay unset and Perform skips those steps.
  if (!Design || Design->GetControlPointIndex() < 0) return;
  FIsPathNode = true;
  // A path node's position is recorded separately and set again explicitly after the node has been
  // created from its XML.
  FPosition = Design->GetDisplacement();
  // The path's whole list, not only the point's connections: put back whole, it keeps its order (and
  // the stored text its bytes); appending the point's connections would move them to the end.
  if (const rtl::IPtr<IEditionObject> Parent = Object->GetParent())
    if (const auto Path = rtl::Supports<IConnectedControlPointsShape>(Parent->GetEditingInterface())) {
      FConnections = Path->GetConnections();
      FHasConnections = true;
    }
}

// The steps depend on their order. The object must exist first, then return to its place among its
// siblings, and then the connections are set: they are pairs of point indices and mean the same
// points only when the points stand in their old order. The selection comes last, because
// RestoreSelection leaves out names that lead to no object.
bool TRemoveObjectCommand::TUndo::Perform() {
  // The removal did not take place (it failed part-way): the object is still there; only its
  // selection may have gone.
  if (FEditor->ContainsObject(FName)) {
    // Counts as success, since the map already is in the state this undo should bring about.
    RestoreSelection(FSelection, FEditor, FReselect);
    return true;
  }
  const rtl::IPtr<IEditionObject> Object = FEditor->CreateObjectFromXML(FName, FXML, FParent);
  if (!Object) return false;
  // A negative index means no place was recorded, and the object stays where its creation put it.
  if (FChildIndex >= 0) Object->SetChildIndex(FChildIndex);
  if (FHasConnections)
    if (const rtl::IPtr<IEditionObject> Parent = Object->GetParent())
      if (const auto Path = rtl::Supports<IConnectedControlPointsShape>(Parent->GetEditingInterface()))
        Path->SetConnections(FConnections);
  if (FIsPathNode)
    if (const rtl::IPtr<IDesigningObject> Design = AsDesign(Object))
      if (Design->GetControlPointIndex() >= 0) Design->SetDisplacement(FPosition);
  RestoreSelection(FSelection, FEditor, FReselect);
  return true;
}

// --- properties and names ---------------------------------------------------------------------------

TSetPropertyCommand::TSetPropertyCommand(const std::string& AName, const std::string& AProperty,
                                         const rtl::TValue& AValue, const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FObjectName(AName), FPropertyName(AProperty), FValue(AValue) {}

namespace {
// The object and its node when the node has the property, else nil.
rtl::IPtr<IEditionObject> PropertyTarget(const rtl::IPtr<IEditionEngine>& AnEditor, const std::string& AName,
                                         const std::string& AProperty, const rtl::TValue& AValue) {
  // Perform and GetUndoCommand both go through this lookup, so they agree on whether the change is
  // possible: when one returns false on the same map, the other returns nil.
  const rtl::IPtr<IEditionObject> Object = AnEditor->GetObject(AName);
  if (!Object || !Object->GetEditingObject()) return nullptr;
  if (!DoesObjectContainProperty(Object->GetEditingObject(), AProperty)) return nullptr;
  // Two objects of one name would make every later command by that name reach the wrong one.
  if (IsNameProperty(AProperty) && AValue.IsType<std::string>() &&
      NameTakenByAnother(AnEditor, Object, AValue.AsString()))
    return nullptr;
  // Only the object is returned; callers get the node from it through GetEditingObject, which has
  // been tested for nil above.
  return Object;
}
}  // namespace

bool TSetPropertyCommand::Perform() {
  const rtl::IPtr<IEditionObject> Object = PropertyTarget(FEditor, FObjectName, FPropertyName, FValue);
  if (!Object) return false;
  SetObjectPropertyValue(Object->GetEditingObject(), FPropertyName, FValue);
  return true;
}

// Reads the current value before Perform replaces it and wraps it in another command of this
// class. Renaming A to B gives the undo "on B, set Name to A", because by the time it runs the
// object can be found only as B. For other properties the target name stays the same.
rtl::IPtr<ICommand> TSetPropertyCommand::GetUndoCommand() {
  const rtl::IPtr<IEditionObject> Object = PropertyTarget(FEditor, FObjectName, FPropertyName, FValue);
  if (!Object) return nullptr;
  const rtl::TValue Current = GetObjectPropertyValue(Object->GetEditingObject(), FPropertyName);
  // After a rename the object answers to its new name.
  const std::string Target =
      IsNameProperty(FPropertyName) && FValue.IsType<std::string>() ? FValue.AsString() : FObjectName;
  return rtl::New<TSetPropertyCommand>(Target, FPropertyName, Current, FEditor);
}

// A rename is a property change on "Name". Delegating to that command brings along its collision
// check and its undo, which addresses the object by the new name.
TSetNameCommand::TSetNameCommand(const std::string& AName, const std::string& ANewName,
                                 const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FProperty(rtl::New<TSetPropertyCommand>(AName, "Name", rtl::TValue(ANewName), AnEditor)) {}

bool TSetNameCommand::Perform() { return FProperty->Perform(); }

rtl::IPtr<ICommand> TSetNameCommand::GetUndoCommand() { return FProperty->GetUndoCommand(); }

// --- selection --------------------------------------------------------------------------------------

TSelectObjectCommand::TSelectObjectCommand(const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                           const std::vector<std::string>& AObject, bool IsSelected,
                                           const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FNames(AObject), FNewSelection(IsSelected), FSelection(ASelection) {}

// The false passed as the new selection state has no effect: with FIsUndo set, the description and
// Perform read the old states instead.
rtl::IPtr<TSelectObjectCommand> TSelectObjectCommand::CreateUndo(const rtl::IPtr<IEditionObjectSelection>& ASelection,
                                                                 const std::vector<std::string>& AObject,
                                                                 const std::vector<bool>& AnOldSelection,
                                                                 const rtl::IPtr<IEditionEngine>& AnEditor) {
  rtl::IPtr<TSelectObjectCommand> C = rtl::New<TSelectObjectCommand>(ASelection, AObject, false, AnEditor);
  C->FOldSelection = AnOldSelection;
  C->FIsUndo = true;
  return C;
}

// Gives one flag per entry of FNames, in the same order, because Perform and the undo match the
// two lists by position. An object that is missing or not a designing object gets false, so no
// entry is dropped and the positions stay aligned.
std::vector<bool> TSelectObjectCommand::States() {
  std::vector<bool> S;
  for (const std::string& N : FNames) {
    const rtl::IPtr<IEditionObject> O = FEditor->GetObject(N);
    S.push_back(AsDesign(O) && FSelection && FSelection->Contains(O));
  }
  return S;
}

std::string TSelectObjectCommand::GetDescription() {
  // An undo that brings back at least one selected object is described as a selection, one that
  // brings back none as an unselection. With old states true and false for A and B the text begins
  // with "Select ", although B was not selected.
  const bool Selecting = FIsUndo ? std::find(FOldSelection.begin(), FOldSelection.end(), true) != FOldSelection.end()
                                 : FNewSelection;
  return (Selecting ? "Select " : "Unselect ") + GetStringList(FNames);
}

// Without a selection there is nothing to change, and this counts as success. An undo that carries
// the whole selection restores it and ignores the separate names; otherwise the names are handled
// one at a time.
bool TSelectObjectCommand::Perform() {
  if (!FSelection) return true;
  if (FIsUndo && FRestoresWhole) {
    RestoreSelection(FSelection, FEditor, FWholeSelection);
    return true;
  }
  for (size_t I = 0; I < FNames.size(); ++I) {
    const rtl::IPtr<IEditionObject> O = FEditor->GetObject(FNames[I]);
    // Missing objects and those that are not designing objects are passed over, in line with
    // States, which records them as unselected.
    if (!AsDesign(O)) continue;
    // The undo takes the state recorded at the same position. A name beyond the end of that list
    // is treated as unselected, so lists of different length do not read out of range.
    const bool Select = FIsUndo ? (I < FOldSelection.size() && FOldSelection[I]) : FNewSelection;
    if (Select)
      FSelection->Add(O);
    else
      FSelection->Remove(O);
  }
  return true;
}

// The states as the command finds them when it runs, not when it was made: in a block every command
// is made before the first one runs, and the unselection queued before a selection changes its states.
// The undo brings back the whole selection in its order: re-adding the unselected objects would put
// them at its end.
rtl::IPtr<ICommand> TSelectObjectCommand::GetUndoCommand() {
  // The separate states still matter when the whole selection is captured: GetDescription derives
  // its wording from them, while Perform uses the whole list.
  const rtl::IPtr<TSelectObjectCommand> Undo = CreateUndo(FSelection, FNames, States(), FEditor);
  if (FSelection) {
    Undo->FWholeSelection = FSelection->GetSelection();
    Undo->FRestoresWhole = true;
  }
  return Undo;
}

TBringToFrontCommand::TBringToFrontCommand(const std::vector<std::string>& Objects,
                                           const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FObjects(Objects) {}

rtl::IPtr<ICommand> TBringToFrontCommand::GetUndoCommand() { throw rtl::Exception(SNotImplemented); }

TBringToFrontCommand::TUndo::TUndo(const std::vector<std::string>& Objects, const rtl::IPtr<IEditionEngine>& AnEditor)
    : TEditorCommand(AnEditor), FObjects(Objects) {}

bool TBringToFrontCommand::TUndo::Perform() { throw rtl::Exception(SNotImplemented); }

// --- control points and bounds ----------------------------------------------------------------------

TSetControlPointsCommand::TSetControlPointsCommand(const std::string& AName, const std::vector<int32_t>& Indices,
                                                   const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FName(AName), FIndices(Indices) {
  // Records the points as they are when the command is made. For a missing object a default point
  // is stored for each index, which keeps both lists the same length.
  const rtl::IPtr<IDesigningObject> O = Design(AName);
  for (int32_t I : FIndices) FControlPoints.push_back(O ? O->GetControlPoint(I) : rtl::TPointF());
}

TSetControlPointsCommand::TSetControlPointsCommand(const std::string& AName, const std::vector<int32_t>& Indices,
                                                   const std::vector<rtl::TPointF>& Values,
                                                   const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FName(AName), FIndices(Indices), FControlPoints(Values) {
  // Without indices the values apply from the first point on: three values get the indices 0, 1
  // and 2.
  if (FIndices.empty())
    for (size_t I = 0; I < Values.size(); ++I) FIndices.push_back(static_cast<int32_t>(I));
}

bool TSetControlPointsCommand::Perform() {
  // Stops at the end of the shorter list, so an index without a value, or a value without an
  // index, is ignored. A missing object is skipped and still reported as success.
  if (const rtl::IPtr<IDesigningObject> O = Design(FName))
    for (size_t I = 0; I < FIndices.size() && I < FControlPoints.size(); ++I) O->SetControlPoint(FIndices[I], FControlPoints[I]);
  return true;
}

rtl::IPtr<ICommand> TSetControlPointsCommand::GetUndoCommand() {
  return rtl::New<TSetControlPointsCommand>(FName, FIndices, FControlPoints, FDesigner);
}

TSetObjectBoundsCommand::TSetObjectBoundsCommand(const std::string& AName, const rtl::TRectF& ARect,
                                                 bool AdquireControlPoints, const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FName(AName), FRect(ARect) {
  // Only the command that changes the bounds captures the old state. The undo is built with this
  // flag false and receives that state from GetUndoCommand.
  if (!AdquireControlPoints) return;
  if (const rtl::IPtr<IDesigningObject> O = Design(AName)) {
    FControlPoints = O->GetControlPoints();
    FRestoreRect = O->GetRect();
    FHasRestoreRect = true;
  }
}

// Points take precedence over the rectangle. GetUndoCommand must therefore run before this: until
// it has moved the captured points out, a command holding them would set the old points again
// instead of applying FRect. An object without points has nothing to move out and gets its
// rectangle either way.
bool TSetObjectBoundsCommand::Perform() {
  if (const rtl::IPtr<IDesigningObject> O = Design(FName)) {
    if (!FControlPoints.empty())
      O->SetControlPoints(FControlPoints);
    else
      O->SetRect(FRect);
  }
  return true;
}

rtl::IPtr<ICommand> TSetObjectBoundsCommand::GetUndoCommand() {
  // The undo takes the captured state; this command keeps only the rectangle it sets.
  rtl::IPtr<TSetObjectBoundsCommand> Undo =
      rtl::New<TSetObjectBoundsCommand>(FName, FHasRestoreRect ? FRestoreRect : FRect, false, FDesigner);
  // Moves the points over to the undo; the clear after it guarantees an empty list here, as a
  // moved-from vector need not be empty. A second call would thus hand out an undo with the
  // rectangle alone.
  Undo->FControlPoints = std::move(FControlPoints);
  FControlPoints.clear();
  return Undo;
}

TAddControlPointCommand::TAddControlPointCommand(const std::string& AnObjectName, const rtl::TPointF& APoint,
                                                 const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObject(AnObjectName), FPoint(APoint) {
  const rtl::IPtr<IDesigningObject> O = Design(AnObjectName);
  // The count before the add is the index the new point will have: with three points it is 3. A
  // missing object gives -1, which the undo refuses.
  FIndex = O ? O->GetControlPointCount() : -1;
}

// Distinguishes a first run from a redo through the record shared with the undo. A first run adds
// a fresh point. After an undo that stored the node, the same node is created again from its XML,
// so it keeps its name and its other stored state. The exchange clears the flag in the same step,
// so one stored node is used for one redo.
bool TAddControlPointCommand::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  if (!std::exchange(FTaken->Taken, false)) return O->AddControlPoint(FPoint);
  // The node added back takes its point's place in the path; the point then moves to where it was.
  FDesigner->CreateObjectFromXML(FTaken->Name, FTaken->XML, FObject);
  // Confirms that the node came back as the last point. With FIndex 3 the path must now have four
  // points and point 3 must bear the stored name; otherwise the point at that index could be
  // another one, and moving it would be wrong.
  if (O->GetControlPointCount() != FIndex + 1 || O->GetControlPointName(FIndex) != FTaken->Name) return false;
  O->SetControlPoint(FIndex, FPoint);
  return true;
}

rtl::IPtr<ICommand> TAddControlPointCommand::GetUndoCommand() {
  // FTaken is passed as a shared pointer, not as a copy: what the undo stores there when it
  // removes the point is what this command's next Perform reads.
  return rtl::New<TUndo>(FObject, FIndex, FTaken, FDesigner);
}

TAddControlPointCommand::TUndo::TUndo(const std::string& AnObjectName, int32_t AnIndex,
                                      const std::shared_ptr<TTakenNode>& ATaken,
                                      const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObject(AnObjectName), FIndex(AnIndex), FTaken(ATaken) {}

// With FIndex 3 the path must have exactly four points; after a failed add it has three, and the
// undo returns false. The separate test for a negative index is needed because -1 would otherwise
// match a path with no points, as -1 + 1 is 0.
bool TAddControlPointCommand::TUndo::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  // Only the added point, the last one: a failed add left no point to take away.
  if (FIndex < 0 || O->GetControlPointCount() != FIndex + 1) return false;
  // Cleared first, so that a record from an earlier undo is not used again. If no node can be
  // stored this time, the redo falls back to adding a plain point.
  FTaken->Taken = false;
  // The point's node goes with it; its stored form lets the redo bring back that same node.
  if (const auto Shape = rtl::Supports<IConnectedControlPointsShape>(O->GetEditingInterface()))
    if (const rtl::IPtr<IPathNode> Node = Shape->GetControlPointNode(FIndex))
      if (rtl::TObject* Stored = rtl::GetObjectOf(rtl::IPtr<INode>(static_cast<INode*>(Node.Get())))) {
        FTaken->Name = Node->GetName();
        FTaken->XML = SerializeToXML(Stored, {"RefCount", "Parent"});
        FTaken->Taken = true;
      }
  // Comes after the serialization, since the node leaves the path together with its point.
  O->RemoveControlPoint(FIndex);
  return true;
}

TSetControlPointNameCommand::TSetControlPointNameCommand(const std::string& AnOwner, int32_t AnIndex,
                                                         const std::string& ANewName,
                                                         const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FOwner(AnOwner), FNewName(ANewName), FIndex(AnIndex) {
  // The old name is read now and serves the undo later. An unknown owner throws here, so a command
  // without a target is not created at all.
  const rtl::IPtr<IDesigningObject> O = Design(AnOwner);
  if (!O) throw rtl::Exception(SInvalidCommand);
  FOldName = O->GetControlPointName(AnIndex);
}

bool TSetControlPointNameCommand::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FOwner);
  if (!O) throw rtl::Exception(SInvalidCommand);
  // SetControlPointName made the same check when it built the command, but in a block the name can
  // be taken between then and now. A collision returns false, whereas a vanished owner throws.
  if (!CanNameControlPoint(FDesigner, O, FIndex, FNewName)) return false;
  O->SetControlPointName(FIndex, FNewName);
  return true;
}

rtl::IPtr<ICommand> TSetControlPointNameCommand::GetUndoCommand() {
  return rtl::New<TSetControlPointNameCommand>(FOwner, FIndex, FOldName, FDesigner);
}

TConnectControlPointsCommand::TConnectControlPointsCommand(const std::string& AnObjectName, int32_t FromPoint,
                                                           int32_t ToPoint, bool Connect, bool UseDirection,
                                                           const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner),
      FObject(AnObjectName),
      FFromPoint(FromPoint),
      FToPoint(ToPoint),
      FConnect(Connect),
      FUseDirection(UseDirection) {}

bool TConnectControlPointsCommand::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  // Connecting needs both points to exist at the moment the command runs. Disconnecting goes ahead
  // without this test.
  if (FConnect && !(IsControlPointIndex(O, FFromPoint) && IsControlPointIndex(O, FToPoint))) return false;
  if (FConnect)
    O->ConnectControlPoints(FFromPoint, FToPoint);
  else
    O->RemoveControlPointsConnection(FFromPoint, FToPoint, FUseDirection);
  return true;
}

// For a disconnection, collects the pairs about to be removed, and so must run before Perform.
// With connections 1-2, 2-1 and 1-3 on point 1, disconnecting 1 from 2 collects 1-2 alone if the
// direction counts, and both 1-2 and 2-1 if it does not.
rtl::IPtr<ICommand> TConnectControlPointsCommand::GetUndoCommand() {
  std::vector<TIntegerPair> Removed;
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (O && !FConnect)
    for (const TIntegerPair& C : O->GetControlPointConnections(FFromPoint))
      if ((C.Key == FFromPoint && C.Value == FToPoint) || (!FUseDirection && C.Key == FToPoint && C.Value == FFromPoint))
        Removed.push_back(C);
  const rtl::IPtr<TUndo> Undo = rtl::New<TUndo>(FObject, FFromPoint, FToPoint, FConnect, FUseDirection, Removed, FDesigner);
  // A disconnection's undo puts the shape's whole list back, so the connections keep their order.
  if (O && !FConnect)
    if (const auto Shape = rtl::Supports<IConnectedControlPointsShape>(O->GetEditingInterface())) {
      Undo->FWhole = Shape->GetConnections();
      Undo->FHasWhole = true;
    }
  return Undo;
}

TConnectControlPointsCommand::TUndo::TUndo(const std::string& AnObjectName, int32_t FromPoint, int32_t ToPoint,
                                           bool Connect, bool UseDirection, const std::vector<TIntegerPair>& ARemoved,
                                           const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner),
      FObject(AnObjectName),
      FFromPoint(FromPoint),
      FToPoint(ToPoint),
      FConnect(Connect),
      FUseDirection(UseDirection),
      FRemoved(ARemoved) {}

// Undoing a connection removes it with the direction respected. Undoing a disconnection prefers
// the complete list captured beforehand; a shape that could not supply one gets the removed pairs
// added back, which does not promise their old order.
bool TConnectControlPointsCommand::TUndo::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  if (FConnect) {
    O->RemoveControlPointsConnection(FFromPoint, FToPoint, true);
  } else if (const auto Shape = rtl::Supports<IConnectedControlPointsShape>(O->GetEditingInterface());
             Shape && FHasWhole) {
    Shape->SetConnections(FWhole);
  } else {
    O->AddControlPointConnections(FRemoved);
  }
  return true;
}

// --- placement --------------------------------------------------------------------------------------

TPlacement TPlacement::Capture(const rtl::IPtr<INode>& ANode) {
  // Records what actually determines the node's place: its own displacement if it has one,
  // otherwise its points, otherwise the places of its children, captured recursively. Exact values
  // are kept rather than a distance to move back. A node that is not a shape returns with nothing
  // recorded.
  TPlacement P;
  const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(ANode);
  if (!Shape) return P;
  const rtl::IPtr<IControlPointsShape> Points = rtl::Supports<IControlPointsShape>(ANode);
  if (Shape->ContainsDisplacement()) {
    P.Kind = TKind::Displacement;
    P.Displacement = Shape->GetDisplacement();
  } else if (Points && Points->GetControlPointCount() > 0) {
    P.Kind = TKind::Points;
    P.Points = Points->GetControlPoints();
  } else {
    P.Kind = TKind::Children;
    // Children without a name are left out because Restore finds them again by name. ChildNames
    // and Children grow together, so equal positions belong to the same child.
    for (const rtl::IPtr<INode>& Child : ANode->GetChildren())
      if (!Child->GetName().empty()) {
        P.ChildNames.push_back(Child->GetName());
        P.Children.push_back(Capture(Child));
      }
  }
  return P;
}

// Puts back the kind of place that Capture recorded. Children are matched by name, not by
// position, so a changed order does no harm; a recorded child that is gone is skipped, and one
// added since is left where it is.
void TPlacement::Restore(const rtl::IPtr<INode>& ANode) const {
  const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(ANode);
  if (!Shape) return;
  switch (Kind) {
    case TKind::None: break;
    case TKind::Displacement: Shape->SetDisplacement(Displacement); break;
    case TKind::Points:
      if (const rtl::IPtr<IControlPointsShape> P = rtl::Supports<IControlPointsShape>(ANode)) P->SetControlPoints(Points);
      break;
    case TKind::Children: {
      const std::vector<rtl::IPtr<INode>> Now = ANode->GetChildren();
      // Goes through the children from last to first, the same direction in which the undo of a
      // displacement goes through its objects. The first current child with a matching name is
      // taken.
      for (size_t I = Children.size(); I-- > 0;)
        for (const rtl::IPtr<INode>& Child : Now)
          if (Child->GetName() == ChildNames[I]) {
            Children[I].Restore(Child);
            break;
          }
      break;
    }
  }
}

TDisplaceObjectsCommand::TDisplaceObjectsCommand(const std::vector<std::string>& Objects,
                                                 const rtl::TPointF& ADisplacement,
                                                 const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObjects(Objects), FDisplacement(ADisplacement) {}

bool TDisplaceObjectsCommand::Perform() {
  // The displacement is relative to where each object is at that moment: one at (10, 20) moved by
  // (5, -3) ends at (15, 17). Names that lead to no designing object are skipped.
  for (const std::string& N : FObjects)
    if (const rtl::IPtr<IDesigningObject> O = Design(N)) O->SetDisplacement(O->GetDisplacement() + FDisplacement);
  return true;
}

// The places are captured in the undo's constructor, so it must be created before the objects
// move.
rtl::IPtr<ICommand> TDisplaceObjectsCommand::GetUndoCommand() {
  return rtl::New<TUndo>(FObjects, FDesigner);
}

TDisplaceObjectsCommand::TUndo::TUndo(const std::vector<std::string>& Objects, const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObjects(Objects) {
  // One placement is stored per name, also for an object that cannot be found, so FPositions and
  // FObjects can be read with the same index.
  for (const std::string& N : FObjects) FPositions.push_back(TPlacement::Capture(NodeOfObject(Design(N))));
}

// In reverse order, so an object listed after its group comes back to where it was before either moved.
bool TDisplaceObjectsCommand::TUndo::Perform() {
  for (size_t I = FObjects.size(); I-- > 0;) FPositions[I].Restore(NodeOfObject(Design(FObjects[I])));
  return true;
}

TSetObjectDisplacementCommand::TSetObjectDisplacementCommand(const std::string& AnObject,
                                                             const rtl::TPointF& ADisplacement,
                                                             bool NeedRestorePosition,
                                                             const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObject(AnObject), FDisplacement(ADisplacement) {
  // Set for the command itself and not for its undo, which already receives the old displacement
  // as the value to set.
  if (NeedRestorePosition)
    if (const rtl::IPtr<IDesigningObject> O = Design(AnObject)) FRestorePosition = O->GetDisplacement();
}

bool TSetObjectDisplacementCommand::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  O->SetDisplacement(FDisplacement);
  return true;
}

// Chooses the undo by how the shape stores its place. With a displacement of its own, setting the
// old value again is exact. Otherwise the undo for displaced objects is used with a list of one
// name, and it captures the points or children at this moment, before Perform shifts them.
rtl::IPtr<ICommand> TSetObjectDisplacementCommand::GetUndoCommand() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (O && O->ContainsDisplacement())
    return rtl::New<TSetObjectDisplacementCommand>(FObject, FRestorePosition, false, FDesigner);
  // Setting the displacement of a shape whose points carry its place shifts the points, and that of a
  // group shifts its children: their exact places come back, a shift back would leave rounding behind.
  return rtl::New<TDisplaceObjectsCommand::TUndo>(std::vector<std::string>{FObject}, FDesigner);
}

TSetObjectRotationCommand::TSetObjectRotationCommand(const std::string& AnObject, float ARotation,
                                                     bool NeedRestorePosition, const rtl::IPtr<IDesignEngine>& ADesigner)
    : TDesignCommand(ADesigner), FObject(AnObject), FRotation(ARotation) {
  // The old angle is read when the command is made and becomes the value that the undo sets.
  if (NeedRestorePosition)
    if (const rtl::IPtr<IDesigningObject> O = Design(AnObject)) FRestoreRotation = O->GetRotationAngle();
}

bool TSetObjectRotationCommand::Perform() {
  const rtl::IPtr<IDesigningObject> O = Design(FObject);
  if (!O) return false;
  O->SetRotationAngle(FRotation);
  return true;
}

rtl::IPtr<ICommand> TSetObjectRotationCommand::GetUndoCommand() {
  return rtl::New<TSetObjectRotationCommand>(FObject, FRestoreRotation, false, FDesigner);
}

// --- TEditorCommandStack ----------------------------------------------------------------------------

std::vector<std::string> TEditorCommandStack::FilterContainingObjects(const TEngine& AnEditor,
                                                                      const std::vector<std::string>& Names) {
  // Keeps the order of the names and also repeated ones, so callers get back their own list
  // without the unknown names.
  std::vector<std::string> Result;
  for (const std::string& N : Names)
    if (AnEditor->ContainsObject(N)) Result.push_back(N);
  return Result;
}

bool TEditorCommandStack::AddObject(const TEngine& AnEditor, const TSelection&, const TStack& ACommandStack,
                                    const std::string& AName, const std::string& AClass, const std::string& AParent) {
  // Refuses early, so that no command is queued for a name already in use. Inside an open block
  // this sees the map without the queued commands, which is why Perform tests the name again.
  if (AnEditor->ContainsObject(AName)) return false;
  return ACommandStack->AddCommand(rtl::New<TAddObjectCommand>(AName, AClass, AParent, AnEditor));
}

bool TEditorCommandStack::AddObjectFromXML(const TEngine& AnEditor, const TSelection&, const TStack& ACommandStack,
                                           const std::string& AName, const std::string& AnXML,
                                           const std::string& AParent) {
  // No check is made here; a name already in use is found when the command is asked for its undo
  // and when it runs.
  return ACommandStack->AddCommand(TAddObjectCommand::CreateFromXML(AName, AnXML, AParent, AnEditor));
}

bool TEditorCommandStack::ChangeName(const TEngine& AnEditor, const TSelection&, const TStack& ACommandStack,
                                     const std::string& AnObjectName, const std::string& ANewName) {
  // Whether the object exists and the new name is free is decided in PropertyTarget when the
  // command runs.
  return ACommandStack->AddCommand(rtl::New<TSetNameCommand>(AnObjectName, ANewName, AnEditor));
}

bool TEditorCommandStack::RemoveObjects(const TEngine& AnEditor, const TSelection& ASelection,
                                        const TStack& ACommandStack, const std::vector<std::string>& Names,
                                        const std::vector<rtl::TClass>& AvoidClassDestruction) {
  const std::vector<std::string> Found = AnEditor->FilterNames(Names);
  if (Found.empty()) return false;
  // Compares the exact class of the node, so an object of a derived class is not spared by listing
  // its base class. The object is used without a nil test, so each filtered name has to lead to
  // one.
  const auto Avoided = [&](const rtl::IPtr<IEditionObject>& O) {
    rtl::TObject* Node = O->GetEditingObject();
    return Node && std::find(AvoidClassDestruction.begin(), AvoidClassDestruction.end(), Node->ClassType()) !=
                       AvoidClassDestruction.end();
  };
  // Each object once; one below another listed object that goes, goes with that one (removing it
  // separately would either fail at the commit or re-create it twice on undo). An object that stays
  // takes nothing with it.
  std::vector<std::string> Listed;
  // Objects matches Listed position by position. Going holds just those that will be removed, so
  // that descendants are looked up for these and not for the spared ones.
  std::vector<rtl::IPtr<IEditionObject>> Objects, Going;
  for (const std::string& N : Found) {
    const rtl::IPtr<IEditionObject> O = AnEditor->GetObject(N);
    if (std::any_of(Objects.begin(), Objects.end(), [&](const auto& P) { return SameEditionObject(P, O); })) continue;
    Listed.push_back(N);
    Objects.push_back(O);
    if (!Avoided(O)) Going.push_back(O);
  }
  // Example: group G, its child C and a spared object S are listed, with S outside G. Going is G
  // and C, Below contains C, and Kept becomes G and S with the flags true and false. S appears in
  // the block's description but gets no removal command. A spared object below G would be dropped
  // from the list and go with G.
  const std::vector<rtl::IPtr<IEditionObject>> Below = AnEditor->GetDescendants(Going);
  std::vector<std::string> Kept;
  std::vector<bool> Removed;
  for (size_t I = 0; I < Objects.size(); ++I)
    if (std::none_of(Below.begin(), Below.end(), [&](const auto& D) { return SameEditionObject(D, Objects[I]); })) {
      Kept.push_back(Listed[I]);
      Removed.push_back(!Avoided(Objects[I]));
    }

  // The block makes the removals one history entry and delays them until Commit. The selection
  // command put in first has no names and so changes nothing when performed; its purpose is its
  // undo, which holds the whole selection as it was before the first removal.
  ACommandStack->BeginBlock(GetStringList(Kept));
  // Undone last, it brings the selection back once, as it was before the block: each removal's undo
  // restoring the whole selection made undoing N removals cost N whole selections.
  ACommandStack->AddCommand(rtl::New<TSelectObjectCommand>(ASelection, std::vector<std::string>{}, true, AnEditor));
  for (size_t I = 0; I < Kept.size(); ++I)
    if (Removed[I]) ACommandStack->AddCommand(rtl::New<TRemoveObjectCommand>(Kept[I], ASelection, AnEditor, false));
  return ACommandStack->Commit();
}

bool TEditorCommandStack::SetProperty(const TEngine& AnEditor, const TSelection&, const TStack& ACommandStack,
                                      const std::string& AnObjectName, const std::string& APorperty,
                                      const rtl::TValue& AValue) {
  // An empty value carries nothing to assign, so no command is made.
  if (AValue.IsEmpty()) return false;
  return ACommandStack->AddCommand(rtl::New<TSetPropertyCommand>(AnObjectName, APorperty, AValue, AnEditor));
}

bool TEditorCommandStack::SetObjectSelection(const TEngine& AnEditor, const TSelection& ASelection,
                                             const TStack& ACommandStack, const std::vector<std::string>& Objects,
                                             bool IsSelected) {
  const std::vector<std::string> Names = FilterContainingObjects(AnEditor, Objects);
  // With no known object there is nothing to select, which counts as success and adds no history
  // entry.
  if (Names.empty()) return true;
  return ACommandStack->AddCommand(rtl::New<TSelectObjectCommand>(ASelection, Names, IsSelected, AnEditor));
}

bool TEditorCommandStack::Unselect(const TEngine& AnEditor, const TSelection& ASelection, const TStack& ACommandStack) {
  // Takes the names from the selection as it is now. The selection is used directly here, so it
  // must not be nil.
  return SetObjectSelection(AnEditor, ASelection, ACommandStack, ASelection->GetSelection(), false);
}

bool TEditorCommandStack::SetExclusiveObjectSelection(const TEngine& AnEditor, const TSelection& ASelection,
                                                      const TStack& ACommandStack,
                                                      const std::vector<std::string>& Objects) {
  std::string Text = "Select ";
  for (size_t I = 0; I < Objects.size(); ++I) Text += (I ? "," : "") + Objects[I];
  // Both steps form one history entry. The commands run at Commit in the order queued: with A and
  // B selected and B and C requested, A and B are unselected first and then B and C added, so the
  // selection ends in the requested order. Swapping the steps would unselect B again.
  ACommandStack->BeginBlock(Text);
  Unselect(AnEditor, ASelection, ACommandStack);
  SetObjectSelection(AnEditor, ASelection, ACommandStack, Objects, true);
  ACommandStack->Commit();
  return true;
}

bool TEditorCommandStack::InvertSelection(const TEngine& AnEditor, const TSelection& ASelection,
                                          const TStack& ACommandStack) {
  // The list of unselected objects is worked out before the block is opened, while the old
  // selection is still in place.
  return SetExclusiveObjectSelection(AnEditor, ASelection, ACommandStack, ASelection->GetUnselection(AnEditor));
}

// --- TDesignerCommandStack --------------------------------------------------------------------------

bool TDesignerCommandStack::AddControlPoint(const TDesigner& ADesigner, const TSelection&, const TStack& ACommandStack,
                                            const std::string& AName, const rtl::TPointF& AControlPoint) {
  // The object must already be in the map. One whose creation is merely queued in an open block is
  // not found yet, and the request is refused.
  if (!ADesigner->ContainsObject(AName)) return false;
  return ACommandStack->AddCommand(rtl::New<TAddControlPointCommand>(AName, AControlPoint, ADesigner));
}

bool TDesignerCommandStack::ConnectControlPoints(const TDesigner& ADesigner, const TSelection&,
                                                 const TStack& ACommandStack, const std::string& AName,
                                                 int32_t FromPointIndex, int32_t ToPointIndex) {
  const rtl::IPtr<IDesigningObject> O = AsDesign(ADesigner->GetObject(AName));
  if (!IsControlPointIndex(O, FromPointIndex) || !IsControlPointIndex(O, ToPointIndex)) return false;
  // The last argument makes the test ignore direction: if 2-1 exists, connecting 1 to 2 is
  // refused, so the two points do not get a second connection the other way round.
  if (O->ContainsConnection(FromPointIndex, ToPointIndex, false)) return false;
  return ACommandStack->AddCommand(
      rtl::New<TConnectControlPointsCommand>(AName, FromPointIndex, ToPointIndex, true, true, ADesigner));
}

bool TDesignerCommandStack::DisconnectControlPoints(const TDesigner& ADesigner, const TSelection&,
                                                    const TStack& ACommandStack, const std::string& AName,
                                                    int32_t FromPointIndex, int32_t ToPointIndex, bool UseDirection) {
  const rtl::IPtr<IDesigningObject> O = AsDesign(ADesigner->GetObject(AName));
  if (!O || !O->ContainsConnection(FromPointIndex, ToPointIndex, false)) return false;
  return ACommandStack->AddCommand(
      rtl::New<TConnectControlPointsCommand>(AName, FromPointIndex, ToPointIndex, false, UseDirection, ADesigner));
}

bool TDesignerCommandStack::SetControlPointName(const TDesigner& ADesigner, const TSelection&,
                                                const TStack& ACommandStack, const std::string& AName, int32_t AnIndex,
                                                const std::string& ANewName) {
  // Refusing here also avoids the exception that the command's constructor throws for an unknown
  // object.
  if (!CanNameControlPoint(ADesigner, AsDesign(ADesigner->GetObject(AName)), AnIndex, ANewName)) return false;
  return ACommandStack->AddCommand(rtl::New<TSetControlPointNameCommand>(AName, AnIndex, ANewName, ADesigner));
}

bool TDesignerCommandStack::DisplaceObjects(const TDesigner& ADesigner, const TSelection&, const TStack& ACommandStack,
                                            const std::vector<std::string>& Objects, const rtl::TPointF& ADisplacement) {
  const std::vector<std::string> Names = FilterContainingObjects(ADesigner, Objects);
  // Unlike an empty selection request, moving no known object is reported as failure.
  if (Names.empty()) return false;
  return ACommandStack->AddCommand(rtl::New<TDisplaceObjectsCommand>(Names, ADisplacement, ADesigner));
}

bool TDesignerCommandStack::SetObjectBounds(const TDesigner& ADesigner, const TSelection&, const TStack& ACommandStack,
                                            const std::string& AName, const rtl::TRectF& ARect) {
  // The true makes the command capture the current points and rectangle at once, which its undo
  // needs.
  return ACommandStack->AddCommand(rtl::New<TSetObjectBoundsCommand>(AName, ARect, true, ADesigner));
}

bool TDesignerCommandStack::SetObjectDisplacement(const TDesigner& ADesigner, const TSelection&,
                                                  const TStack& ACommandStack, const std::string& AName,
                                                  const rtl::TPointF& ADisplacement) {
  // The true records the present displacement now, for the case in which the undo can simply set
  // it again.
  return ACommandStack->AddCommand(rtl::New<TSetObjectDisplacementCommand>(AName, ADisplacement, true, ADesigner));
}

bool TDesignerCommandStack::SetObjectRotation(const TDesigner& ADesigner, const TSelection&, const TStack& ACommandStack,
                                              const std::string& AName, float AValue) {
  return ACommandStack->AddCommand(rtl::New<TSetObjectRotationCommand>(AName, AValue, true, ADesigner));
}

bool TDesignerCommandStack::BringObjectsToFront(const TDesigner& ADesigner, const TSelection&,
                                                const TStack& ACommandStack, const std::vector<std::string>& Objects) {
  const std::vector<std::string> Names = FilterContainingObjects(ADesigner, Objects);
  if (Names.empty()) return false;
  return ACommandStack->AddCommand(rtl::New<TBringToFrontCommand>(Names, ADesigner));
}

bool TDesignerCommandStack::MoveObjectToFirst(const TDesigner&, const TSelection&, const TStack&, const std::string&) {
  return false;
}

bool TDesignerCommandStack::SetObjectParent(const TDesigner&, const TSelection&, const TStack&, const std::string&,
                                            const std::string&) {
  return false;
}

}  // namespace wardling::editor
