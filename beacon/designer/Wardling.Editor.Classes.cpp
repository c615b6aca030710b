/*
 * Keeps the designer's registry of edited objects, the wrappers that stand for them, the current
 * selection, property access to one object and a stack of running actions. The registry holds its
 * objects in registration order and backs that list with lookup tables by identity, lower-cased
 * name and id, which are brought up to date lazily. A wrapper takes itself out of its editor when
 * it is destroyed, and a destroyed editor drops its back pointers in the wrappers, so either side
 * may go first. The selection keeps objects and their visual nodes in two parallel lists that must
 * change together.
 */
#include "beacon/designer/Wardling.Editor.Classes.h"

#include <algorithm>
#include <utility>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {
constexpr const char* ClassesUnit = "Wardling.Editor.Classes";

// One object may be reached through different interface pointers, so unequal pointers are compared
// again by the class instance behind them.
bool SameIdentity(IEditionObject* A, IEditionObject* B) {
  if (A == B) return true;
  if (!A || !B) return false;
  return rtl::GetObjectOf(A) == rtl::GetObjectOf(B);
}

// The key under which SameIdentity would find the object.
const void* IdentityKey(IEditionObject* A) {
  if (rtl::TObject* O = rtl::GetObjectOf(A)) return O;
  return A;
}

// Several objects can share a name or id, so only the pair with this identity goes and the others
// under the key stay. Returning straight after the erase matters, since the iterator is no longer
// valid. A pair that is absent is ignored, which lets callers erase before the first mapping
// exists.
template <class M, class K>
void EraseMapping(M& AMap, const K& AKey, const void* AnIdentity) {
  const auto [First, Last] = AMap.equal_range(AKey);
  for (auto It = First; It != Last; ++It)
    if (It->second == AnIdentity) {
      AMap.erase(It);
      return;
    }
}
}  // namespace

OV_DEFINE_CLASS(TEditorImplementation, ClassesUnit) {}
OV_DEFINE_CLASS(TEditor, ClassesUnit) {}
OV_DEFINE_CLASS(TEditionObject, ClassesUnit) {}
OV_DEFINE_CLASS(TEditionSelection, ClassesUnit) {}
OV_DEFINE_CLASS(TObjectInspector, ClassesUnit) {}
OV_DEFINE_CLASS(TActionStack, ClassesUnit) {}

// --- TEditorImplementation --------------------------------------------------------------------------

template <class P>
int32_t TEditorImplementation::IndexWhere(P Pred) {
  // Bounded by FObjectCount and not by the list size, because removal leaves an emptied slot at
  // the end. The lowest matching position wins.
  for (int32_t I = 0; I < FObjectCount; ++I)
    if (IEditionObject* O = FObjectList[static_cast<size_t>(I)].Raw(); O && Pred(O)) return I;
  return -1;
}

// Call once per registration: a second call for the same object would count it twice in
// FUnreportedIds. The entry must exist before Rekey runs, which does nothing for an object without
// one.
void TEditorImplementation::IndexObject(IEditionObject* AnObject, int32_t APosition) {
  TIndexEntry& E = FEntries[IdentityKey(AnObject)];
  E.Position = APosition;
  E.IdReported = IdChangesReported(AnObject);
  if (!E.IdReported) ++FUnreportedIds;
  Rekey(AnObject);
}

// Works from the name and id stored in the entry and does not ask the object, whose current values
// may differ from the keys it was filed under or may no longer be readable.
void TEditorImplementation::UnindexObject(IEditionObject* AnObject) {
  const void* Key = IdentityKey(AnObject);
  const auto It = FEntries.find(Key);
  if (It == FEntries.end()) return;
  EraseMapping(FByName, It->second.NameKey, Key);
  EraseMapping(FById, It->second.Id, Key);
  if (!It->second.IdReported) --FUnreportedIds;
  FEntries.erase(It);
}

// Moves an object from the keys it was last filed under to its current ones. The old mappings go
// first, while the entry still holds the old keys. Both values are read before either is inserted,
// so the object ends up in both indexes or in neither.
void TEditorImplementation::Rekey(IEditionObject* AnObject) {
  const void* Key = IdentityKey(AnObject);
  const auto It = FEntries.find(Key);
  if (It == FEntries.end()) return;
  TIndexEntry& E = It->second;
  EraseMapping(FByName, E.NameKey, Key);
  EraseMapping(FById, E.Id, Key);
  // An object without its node cannot answer; it stays out of the name and id indexes, and the
  // walk on a miss raises for it as before.
  try {
    E.NameKey = rtl::AnsiLowerCase(AnObject->GetName());
    E.Id = AnObject->GetId();
  } catch (const rtl::Exception&) {
    return;
  }
  FByName.emplace(E.NameKey, Key);
  FById.emplace(E.Id, Key);
}

int32_t TEditorImplementation::PositionOf(IEditionObject* AnObject) {
  const auto It = FEntries.find(IdentityKey(AnObject));
  if (It == FEntries.end()) return -1;
  // Must come before the read below: it may rewrite the very entry that was just found.
  RenumberPositions();
  return It->second.Position;
}

// Positions below FPositionsValidBelow are exact, those from there on may be too high. With five
// objects, removing index 1 sets the mark to 1, and the next lookup rewrites positions 1 to 3 and
// moves the mark to 4. Several removals in a row thus cost one pass.
void TEditorImplementation::RenumberPositions() {
  // Removals shift the entries after them: renumber from the first shifted one.
  for (int32_t I = FPositionsValidBelow; I < FObjectCount; ++I)
    if (IEditionObject* O = FObjectList[static_cast<size_t>(I)].Raw()) FEntries[IdentityKey(O)].Position = I;
  FPositionsValidBelow = FObjectCount;
}

// Resets the lookup tables only; the callers empty FObjectList and FObjectCount themselves, and
// the two must agree again before the next lookup.
void TEditorImplementation::ClearIndexes() {
  FEntries.clear();
  FByName.clear();
  FById.clear();
  FPositionsValidBelow = 0;
  FUnreportedIds = 0;
}

template <class M, class K>
void TEditorImplementation::RekeyIndexedUnder(M& AMap, const K& AKey) {
  // Collected first, because Rekey erases from and inserts into the map being walked. All objects
  // under the old key are refiled, since the caller does not say which one changed; those that did
  // not change return to the same key.
  std::vector<IEditionObject*> Moved;
  RenumberPositions();
  const auto [First, Last] = AMap.equal_range(AKey);
  for (auto It = First; It != Last; ++It)
    if (IEditionObject* O = FObjectList[static_cast<size_t>(FEntries[It->second].Position)].Raw()) Moved.push_back(O);
  for (IEditionObject* O : Moved) Rekey(O);
}

void TEditorImplementation::IdChanged(const rtl::TGUID& AnOldId) { RekeyIndexedUnder(FById, AnOldId); }

void TEditorImplementation::NameChanged(const std::string& AnOldName) {
  // Keys in FByName are lower case, so the old name has to be folded the same way to be found.
  RekeyIndexedUnder(FByName, rtl::AnsiLowerCase(AnOldName));
}

// The registry is emptied before the objects are told, so one that calls back finds no
// registrations. The copied entries are what the loop walks, as the list itself is already
// cleared.
void TEditorImplementation::BeforeDestruction() {
  std::vector<TObjectReference> Entries(FObjectList.begin(), FObjectList.begin() + FObjectCount);
  ClearIndexes();
  FObjectCount = 0;
  FObjectList.clear();
  for (const TObjectReference& E : Entries)
    if (IEditionObject* O = E.Raw()) O->SetEditor(nullptr);
  rtl::TInterfacedObject::BeforeDestruction();
}

std::vector<std::string> TEditorImplementation::GetAllObjectNames() {
  std::vector<std::string> Names;
  for (int32_t I = 0; I < FObjectCount; ++I) Names.push_back(FObjectList[static_cast<size_t>(I)].Raw()->GetName());
  return Names;
}

std::vector<rtl::IPtr<IEditionObject>> TEditorImplementation::GetAllObjects() {
  std::vector<rtl::IPtr<IEditionObject>> Objects;
  for (int32_t I = 0; I < FObjectCount; ++I) Objects.push_back(FObjectList[static_cast<size_t>(I)].GetReference());
  return Objects;
}

// With DeleteNatives the objects are only detached: neither RemovedFromEditor nor FOnRemove is
// called. Otherwise the registry is emptied first, and both calls then run for each object against
// an editor that already reports none.
void TEditorImplementation::Clear(bool DeleteNatives) {
  std::vector<TObjectReference> Copies(FObjectList.begin(), FObjectList.begin() + FObjectCount);
  // Keep every object alive for the walk, also the weakly registered ones.
  std::vector<rtl::IPtr<IEditionObject>> Held;
  for (const TObjectReference& E : Copies) Held.push_back(E.GetReference());
  if (DeleteNatives) {
    for (const rtl::IPtr<IEditionObject>& O : Held) O->Detach();
    FObjectList.clear();
    FObjectCount = 0;
    ClearIndexes();
    return;
  }
  FObjectList.clear();
  FObjectCount = 0;
  ClearIndexes();
  const rtl::IPtr<IEditionEngine> Me = AsEditor();
  for (size_t I = 0; I < Held.size(); ++I) {
    Held[I]->RemovedFromEditor(Me);
    Copies[I].Invalidate();
    if (FOnRemove) FOnRemove(Held[I], Me);
  }
}

std::vector<std::string> TEditorImplementation::FilterNames(const std::vector<std::string>& Names) {
  std::vector<std::string> Result;
  for (const std::string& N : Names)
    if (ContainsObject(N)) Result.push_back(N);
  return Result;
}

// Returns false for null or for an object already registered under the same identity. RetainObject
// decides whether the registry owns a reference or merely points at the object.
bool TEditorImplementation::AddObject(const rtl::IPtr<IEditionObject>& AnObject, bool RetainObject) {
  if (!AnObject || ContainsObject(AnObject)) return false;
  // A slot left over from an earlier removal is reused; the list grows only when all slots are
  // taken.
  if (FObjectList.size() == static_cast<size_t>(FObjectCount)) FObjectList.emplace_back();
  TObjectReference& Entry = FObjectList[static_cast<size_t>(FObjectCount)];
  if (RetainObject)
    Entry.StrongReference = AnObject;
  else
    Entry.WeakReference = AnObject.Get();
  IndexObject(AnObject.Get(), FObjectCount);
  // The mark advances only if all earlier positions are exact. With the mark at 2 and four
  // objects, a fifth gets its correct position 4, but the mark stays at 2 because 2 and 3 still
  // need renumbering.
  if (FPositionsValidBelow == FObjectCount) ++FPositionsValidBelow;
  ++FObjectCount;
  // Last, so that the object can already be found in the editor when it is notified.
  AnObject->AddedToEditor(AsEditor());
  return true;
}

// An unknown name gives index -1, which GetObjectAt turns into null.
rtl::IPtr<IEditionObject> TEditorImplementation::GetObject(const std::string& AName) {
  return GetObjectAt(GetIndexOfObject(AName));
}

rtl::IPtr<IEditionObject> TEditorImplementation::GetObject(const rtl::TGUID& AnId) {
  return GetObjectAt(GetIndexOfObject(AnId));
}

rtl::IPtr<IEditionObject> TEditorImplementation::GetObjectAt(int32_t AnIndex) {
  if (AnIndex < 0 || AnIndex >= FObjectCount) return nullptr;
  return FObjectList[static_cast<size_t>(AnIndex)].GetReference();
}

int32_t TEditorImplementation::GetIndexOfObject(const rtl::IPtr<IEditionObject>& AnObject) {
  if (!AnObject) return -1;
  // Identity does not change while registered: the index is exact, except for objects of no class.
  if (rtl::GetObjectOf(AnObject.Get())) return PositionOf(AnObject.Get());
  return IndexWhere([&](IEditionObject* O) { return SameIdentity(O, AnObject.Get()); });
}

// Index hits are checked against the live object, since a name or id may have changed without
// notice. Among several matches the lowest position wins, as in a plain walk: "Form" at 1 and
// "form" at 4 share the key "form", and the result is 1. A miss falls back to walking the whole
// list unless MissIsFinal.
template <class M, class K, class P>
int32_t TEditorImplementation::IndexedLookup(M& AMap, const K& AKey, bool MissIsFinal, P Matches) {
  RenumberPositions();
  int32_t Best = -1;
  std::vector<IEditionObject*> Stale;
  const auto [First, Last] = AMap.equal_range(AKey);
  for (auto It = First; It != Last; ++It) {
    const auto E = FEntries.find(It->second);
    if (E == FEntries.end()) continue;
    const int32_t At = E->second.Position;
    IEditionObject* O = At < FObjectCount ? FObjectList[static_cast<size_t>(At)].Raw() : nullptr;
    if (!O) continue;
    if (Matches(O)) {
      if (Best < 0 || At < Best) Best = At;
    } else {
      Stale.push_back(O);
    }
  }
  // Done after the loop, as refiling alters the map that the iterators point into.
  for (IEditionObject* O : Stale) Rekey(O);
  if (Best >= 0 || MissIsFinal) return Best;
  // Not indexed under the key: the name or id changed on the node since it was read.
  const int32_t Found = IndexWhere(Matches);
  // Refiled under its current key, so the next lookup is answered from the index.
  if (Found >= 0) Rekey(FObjectList[static_cast<size_t>(Found)].Raw());
  return Found;
}

int32_t TEditorImplementation::GetIndexOfObject(const std::string& AName) {
  // A miss is not final for names, so looking up an unknown name costs a full walk.
  return IndexedLookup(FByName, rtl::AnsiLowerCase(AName), false,
                       [&](IEditionObject* O) { return rtl::SameText(O->GetName(), AName); });
}

int32_t TEditorImplementation::GetIndexOfObject(const rtl::TGUID& AnId) {
  // A miss by id is final only while no registered object is counted as failing to report id
  // changes; a single one brings the walk back.
  return IndexedLookup(FById, AnId, FUnreportedIds == 0, [&](IEditionObject* O) { return O->GetId() == AnId; });
}

bool TEditorImplementation::RemoveObject(const std::string& AName, bool CallNotifications) {
  return RemoveObjectAtIndex(GetIndexOfObject(AName), CallNotifications);
}

bool TEditorImplementation::RemoveObject(const rtl::IPtr<IEditionObject>& AnObject, bool CallNotifications) {
  return RemoveObjectAtIndex(GetIndexOfObject(AnObject), CallNotifications);
}

// RemovedFromEditor is called in either case; CallNotifications governs FOnRemove alone. An index
// out of range, including the -1 of a failed search, returns false.
bool TEditorImplementation::RemoveObjectAtIndex(int32_t AnIndex, bool CallNotifications) {
  if (AnIndex < 0 || AnIndex >= FObjectCount) return false;
  // Held to the end, because emptying the slot may drop the registry's own reference while
  // FOnRemove still needs the object.
  const rtl::IPtr<IEditionObject> Object = FObjectList[static_cast<size_t>(AnIndex)].GetReference();
  const rtl::IPtr<IEditionEngine> Me = AsEditor();
  Object->RemovedFromEditor(Me);
  UnindexObject(Object.Get());
  // Everything from AnIndex on moves down by one, so the mark may only be lowered here, never
  // raised past an earlier removal.
  FPositionsValidBelow = std::min(FPositionsValidBelow, AnIndex);
  for (int32_t I = AnIndex; I + 1 < FObjectCount; ++I)
    FObjectList[static_cast<size_t>(I)] = std::move(FObjectList[static_cast<size_t>(I + 1)]);
  FObjectList[static_cast<size_t>(FObjectCount - 1)].Invalidate();
  --FObjectCount;
  if (CallNotifications && FOnRemove) FOnRemove(Object, Me);
  return true;
}

// An empty editor asks for index -1 and gets null.
rtl::IPtr<IEditionObject> TEditorImplementation::LastObject() { return GetObjectAt(FObjectCount - 1); }

// --- TEditionObject ---------------------------------------------------------------------------------

TEditionObject::TEditionObject(const rtl::IPtr<rtl::IInterface>& ANode, const rtl::IPtr<IEditionEngine>& AnEditor,
                               bool RetainObject)
    : FEditor(AnEditor), FRetainObject(RetainObject), FNode(ANode.Get()) {
  // FNode is a raw pointer, counted by hand: exactly one reference is owned while FRetainObject is
  // true, and none otherwise.
  if (FRetainObject && FNode) FNode->AddRef();
}

TEditionObject::~TEditionObject() { ReleaseNode(); }

// Leaves the editor with notifications on, unlike RemoveFromEditor, and does so before the node is
// released, so FOnRemove handlers run while the object still has it.
void TEditionObject::BeforeDestruction() {
  if (const rtl::IPtr<IEditionEngine> Editor = FEditor.Lock()) Editor->RemoveObject(AsEditionObject(), true);
  ReleaseNode();
  rtl::TInterfacedObject::BeforeDestruction();
}

void TEditionObject::RemoveFromEditor() {
  if (const rtl::IPtr<IEditionEngine> Editor = FEditor.Lock()) Editor->RemoveObject(AsEditionObject(), false);
}

// Takes or gives back the one counted reference only when the status really changes, so repeated
// calls with the same value do not unbalance the count.
void TEditionObject::SetRetainObject(bool AStatus) {
  if (AStatus == FRetainObject) return;
  FRetainObject = AStatus;
  if (!FNode) return;
  if (AStatus)
    FNode->AddRef();
  else
    FNode->Release();
}

// Clearing FNode first makes a second call harmless, which is needed because both
// BeforeDestruction and the destructor come here.
void TEditionObject::ReleaseNode() {
  rtl::IInterface* N = std::exchange(FNode, nullptr);
  if (N && FRetainObject) N->Release();
}

// --- TEditionSelection ------------------------------------------------------------------------------

TEditionSelection::TEditionSelection(const rtl::IPtr<IEditionEngine>& ADesigner) : FEditor(ADesigner) {}

std::vector<std::string> TEditionSelection::GetSelection() { return GetNames(FSelectionObjects); }

// Keeps the order and any repeats of the given names; matching ignores case.
std::vector<std::string> TEditionSelection::GetSelection(const std::vector<std::string>& Names) {
  std::vector<std::string> Result;
  for (const std::string& N : Names)
    if (Contains(N)) Result.push_back(N);
  return Result;
}

std::vector<std::string> TEditionSelection::GetUnselection(const rtl::IPtr<IEditionEngine>& AnEditor) {
  return GetNames(GetUnselectionObjects(AnEditor));
}

std::vector<rtl::IPtr<IEditionObject>> TEditionSelection::GetUnselectionObjects(const rtl::IPtr<IEditionEngine>& AnEditor) {
  std::vector<rtl::IPtr<IEditionObject>> Result;
  if (!AnEditor) return Result;
  for (const rtl::IPtr<IEditionObject>& O : AnEditor->GetAllObjects())
    if (!Contains(O)) Result.push_back(O);
  return Result;
}

std::vector<rtl::IPtr<rtl::IInterface>> TEditionSelection::GetUnselectionNodes(const rtl::IPtr<IEditionEngine>& AnEditor) {
  std::vector<rtl::IPtr<rtl::IInterface>> Result;
  for (const rtl::IPtr<IEditionObject>& O : GetUnselectionObjects(AnEditor)) Result.push_back(O->GetEditingInterface());
  return Result;
}

bool TEditionSelection::Contains(const std::string& AName) {
  for (const rtl::IPtr<IEditionObject>& O : FSelectionObjects)
    if (rtl::SameText(O->GetName(), AName)) return true;
  return false;
}

void TEditionSelection::Clear() {
  // Both lists are emptied before any node is released, so code run by the release sees an empty
  // selection. The change events are not raised here.
  const auto Objects = std::exchange(FSelectionObjects, {});
  const auto Nodes = std::exchange(FSelectionNodes, {});
  for (size_t I = 0; I < Objects.size(); ++I) ReleaseSelectionNode(Objects[I], Nodes[I]);
}

// Without a selection node the object is not selected and no event fires. Otherwise both lists
// grow together, between the two events.
void TEditionSelection::Add(const rtl::IPtr<IEditionObject>& AnObject) {
  const rtl::IPtr<rtl::IInterface> Node = CreateSelectionNode(AnObject);
  if (!Node) return;
  if (FSelectionWillChangeEvent) FSelectionWillChangeEvent(AnObject);
  FSelectionObjects.push_back(AnObject);
  FSelectionNodes.push_back(Node);
  if (FSelectionChangedEvent) FSelectionChangedEvent(AnObject);
}

void TEditionSelection::SetActiveVisualization(bool AStatus) {
  for (const rtl::IPtr<rtl::IInterface>& N : GetSelectionNodes()) SetVisualizationMode(N, AStatus);
}

int32_t TEditionSelection::GetObjectIdnex(const rtl::IPtr<IEditionObject>& AnObject) {
  if (!AnObject) return -1;
  for (size_t I = 0; I < FSelectionObjects.size(); ++I)
    if (SameIdentity(FSelectionObjects[I].Get(), AnObject.Get())) return static_cast<int32_t>(I);
  return -1;
}

// Compares the objects behind the interfaces, so a node passed through another of its interfaces
// is still found.
int32_t TEditionSelection::GetObjectIndexWithUnderlyingObject(const rtl::IPtr<rtl::IInterface>& ANode) {
  if (!ANode) return -1;
  for (size_t I = 0; I < FSelectionObjects.size(); ++I)
    if (rtl::SameObject(FSelectionObjects[I]->GetEditingInterface(), ANode)) return static_cast<int32_t>(I);
  return -1;
}

void TEditionSelection::RemoveAtIndex(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FSelectionObjects.size()) return;
  // Copies, not references into the lists: the handler called next may erase the entries.
  const rtl::IPtr<IEditionObject> Object = FSelectionObjects[static_cast<size_t>(Index)];
  const rtl::IPtr<rtl::IInterface> Node = FSelectionNodes[static_cast<size_t>(Index)];
  if (FSelectionWillChangeEvent) FSelectionWillChangeEvent(Object);
  ReleaseSelectionNode(Object, Node);
  // The handler or the release may have changed the selection: find the entry again.
  const int32_t At = GetObjectIdnex(Object);
  if (At >= 0) {
    FSelectionObjects.erase(FSelectionObjects.begin() + At);
    FSelectionNodes.erase(FSelectionNodes.begin() + At);
  }
  // Raised even when the entry was already gone, so each will-change call that returns normally is
  // followed by a changed call once the release is done.
  if (FSelectionChangedEvent) FSelectionChangedEvent(Object);
}

rtl::IPtr<IEditionObject> TEditionSelection::GetSelectionObjectAt(int32_t AnIndex) {
  if (AnIndex < 0 || static_cast<size_t>(AnIndex) >= FSelectionObjects.size()) return nullptr;
  return FSelectionObjects[static_cast<size_t>(AnIndex)];
}

// --- TObjectInspector -------------------------------------------------------------------------------

TObjectInspector::TObjectInspector(const rtl::IPtr<IEditionObject>& AnObject, bool UseInterceptor)
    : TObjectInterceptor(AnObject->GetEditingObject(), UseInterceptor),
      FEditionObject(AnObject),
      FNativeInterface(AnObject->GetEditingInterface()) {}

void TObjectInspector::PropertyChanged(const std::string& APropertyName, const rtl::TValue& AnOldValue,
                                       const rtl::TValue& ANewValue) {
  if (FOnPropertyChanged) FOnPropertyChanged(GetEditingObject(), APropertyName, AnOldValue, ANewValue);
}

// Does nothing when there is no live object; GetProperty then returns an empty value and
// ContainsProperty false.
void TObjectInspector::SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (rtl::TObject* O = LiveObject()) SetObjectPropertyValue(O, APropertyName, AValue);
}

rtl::TValue TObjectInspector::GetProperty(const std::string& APropertyName) {
  rtl::TObject* O = LiveObject();
  return O ? GetObjectPropertyValue(O, APropertyName) : rtl::TValue();
}

bool TObjectInspector::ContainsProperty(const std::string& APropertyName) {
  rtl::TObject* O = LiveObject();
  return O && DoesObjectContainProperty(O, APropertyName);
}

rtl::IPtr<rtl::IInterface> TObjectInspector::GetNativeInterface() { return FNativeInterface.Lock(); }

// --- TActionStack -----------------------------------------------------------------------------------

void TActionStack::FinishActions() {
  // Closing an action may push or pop: work on the actions as they were.
  const auto Actions = std::exchange(FActionStack, {});
  // Newest first, so nested actions close before those they were started in.
  for (auto It = Actions.rbegin(); It != Actions.rend(); ++It) (*It)->ForceCloseAction();
}

bool TActionStack::TryFinishCurrentAction() {
  if (FActionStack.empty()) return false;
  const rtl::IPtr<IEditionAction> Action = FActionStack.back();
  const bool Closed = Action->TryCloseAction();
  // Closing may already have popped the action. With A below B, if B removes itself the top is now
  // A, and an unconditional pop would lose A as well.
  if (Closed && !FActionStack.empty() && rtl::SameObject(FActionStack.back(), Action)) FActionStack.pop_back();
  return Closed;
}

rtl::IPtr<IEditionAction> TActionStack::GetCurrentAction() {
  return FActionStack.empty() ? nullptr : FActionStack.back();
}

void TActionStack::PopAction() {
  if (!FActionStack.empty()) FActionStack.pop_back();
}

// Returns null if no instance is created or if its class is not reference counted; in the latter
// case the instance is freed here, as nobody else holds it. Otherwise the returned pointer is its
// only handle.
rtl::IPtr<rtl::IInterface> CreateInterfacedInstance(const std::string& AQualifiedClassName) {
  rtl::TObject* Instance = CreateInstanceOfClass(AQualifiedClassName);
  if (!Instance) return nullptr;
  auto* Counted = dynamic_cast<rtl::TInterfacedObject*>(Instance);
  if (!Counted) {
    Instance->Free();
    return nullptr;
  }
  return rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(Counted));
}

}  // namespace wardling::editor
