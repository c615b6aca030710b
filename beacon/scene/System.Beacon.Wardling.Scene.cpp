/*
 * Builds and combines mode bit masks and runs the process-wide list through which node creation,
 * renames and id changes are announced. Connect files a handler under a mask and id, and the Emit
 * method for that kind calls the list with the same pair. The list is created by the first call
 * that needs it and lasts until finalization. A per-thread counter lets creation and rename
 * announcements be held back.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.h"

namespace wardling {

// --- TModeSet ----------------------------------------------------------------------------------------

TModeSet::TModeSet(std::initializer_list<TMode> AModes) {
  for (TMode M : AModes) Enable(M);
}

TModeSet::TModeSet(const std::vector<TMode>& AModes) {
  for (TMode M : AModes) Enable(M);
}

TModeSet::TModeSet(TModeSetSet AModes) {
  // A set of the enumeration has room for eight ordinals; each member among them is enabled.
  for (unsigned I = 0; I < 8; ++I)
    if (AModes.Bits() & (uint64_t{1} << I)) FMode |= uint32_t{1} << I;
}

TModeSet TModeSet::CreateWithArray(const std::vector<TMode>& AModes) { return TModeSet(AModes); }

// Complements the full 32-bit word. For {Edit} the inner set is 2, so the result is 0xFFFFFFFD:
// Visible and Active test true, Edit tests false.
TModeSet TModeSet::CreateWithNotArray(const std::vector<TMode>& AModes) {
  TModeSet S;
  S.FMode = ~TModeSet(AModes).FMode;
  return S;
}

rtl::TRectF ToLocalRect(const rtl::TRectF& R) { return rtl::TRectF(0, 0, R.Width(), R.Height()); }

// --- TSceneRegistry -------------------------------------------------------------------------------------

namespace {
TEventList* GRegistryEvents = nullptr;  // from first use to the unit's finalization
thread_local int GQuietDepth = 0;       // open quiet scopes of this thread
}  // namespace

// A counter instead of a flag lets scopes nest: two open scopes give 2, and closing the inner one
// leaves 1, still quiet. A scope must end on the thread that opened it, since each thread counts
// separately.
TSceneRegistry::TQuietScope::TQuietScope() { ++GQuietDepth; }
TSceneRegistry::TQuietScope::~TQuietScope() { --GQuietDepth; }

TEventList& TSceneRegistry::Events() {
  if (!GRegistryEvents) GRegistryEvents = new TEventList;
  return *GRegistryEvents;
}

void TSceneRegistry::Connect(const TCreatedObjectEvent& AnEvent) {
  Events().AddEvent(CreatedObjectMask, CreatedObjectId, AnEvent);
}

void TSceneRegistry::Disconnect(const TCreatedObjectEvent& AnEvent) {
  Events().RemoveEvent(CreatedObjectMask, CreatedObjectId, AnEvent);
}

void TSceneRegistry::Connect(const TNameChangeEvent& AnEvent) {
  Events().AddEvent(ChangedNameMask, ChangedNameId, AnEvent);
}

void TSceneRegistry::Disconnect(const TNameChangeEvent& AnEvent) {
  Events().RemoveEvent(ChangedNameMask, ChangedNameId, AnEvent);
}

void TSceneRegistry::Connect(const TIdChangeEvent& AnEvent) { Events().AddEvent(ChangedIdMask, ChangedIdId, AnEvent); }

void TSceneRegistry::Disconnect(const TIdChangeEvent& AnEvent) {
  Events().RemoveEvent(ChangedIdMask, ChangedIdId, AnEvent);
}

void TSceneRegistry::Disconnect(rtl::TObject* AnObject) { Events().RemoveEvent(AnObject); }

void TSceneRegistry::EmitCreatedObject(const rtl::IPtr<INode>& ANewNode) {
  if (GQuietDepth > 0) return;
  TEventCallOf<TCreatedObjectEvent>::Call(Events(), CreatedObjectMask, CreatedObjectId, ANewNode);
}

void TSceneRegistry::EmitChangedName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName,
                                     const std::string& ANewName) {
  if (GQuietDepth > 0) return;
  TEventCallOf<TNameChangeEvent>::Call(Events(), ChangedNameMask, ChangedNameId, ANode, AnOldName, ANewName);
}

void TSceneRegistry::EmitChangedId(const rtl::IPtr<INode>& ANode, const rtl::TGUID& AnOldId, const rtl::TGUID& ANewId) {
  TEventCallOf<TIdChangeEvent>::Call(Events(), ChangedIdMask, ChangedIdId, ANode, AnOldId, ANewId);
}

// Handlers still connected go with the list. Clearing the pointer makes a second call harmless,
// and a later Events call would start a new, empty list.
void FinalizeSystemBeaconWardlingScene() {
  delete GRegistryEvents;
  GRegistryEvents = nullptr;
}

}  // namespace wardling
