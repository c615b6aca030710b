/*
 * Gives components a tree of ownership in which an owner frees its children, keeps their names
 * unique and passes insert and remove notices down to them. Membership lives in two places that
 * must agree, the owner's list and the child's owner pointer, with a lazily built name index as a
 * third once the list is long. Components with no owner link can still watch each other through
 * mutual free notifications. Destruction marks the whole subtree first, then tells watchers, then
 * frees children, then leaves the owner.
 */
#include "rtl/Classes.h"

#include <algorithm>
#include <unordered_map>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace {
bool SameName(const std::string& A, const std::string& B) { return CompareText(A, B) == 0; }
// Component names are identifiers (ASCII): lower-cased, equal exactly when SameName.
std::string NameKey(const std::string& Name) { return LowerCase(Name); }
constexpr size_t NameIndexFrom = 32;
// Accepts "Edit1" and "_x", rejects "1Edit", "a.b" and the empty string. The empty test comes
// first because S[0] and begin() + 1 need a character.
bool IsValidIdent(const std::string& S) {
  auto Alpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
  if (S.empty() || !Alpha(S[0])) return false;
  return std::all_of(S.begin() + 1, S.end(), [&](char C) { return Alpha(C) || (C >= '0' && C <= '9'); });
}
}  // namespace

// --- TPersistent -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TPersistent, "System.Classes") {}

// The source gets to write itself into this object. If its AssignTo is the one below, control
// returns here through AssignError, which names both classes in the exception.
void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  std::string SourceName = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

// --- TComponent ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TComponent, "System.Classes") {
  B.Property("Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
  B.Property("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
}

// Maps lower-cased names to the owner's direct children. Unnamed components are left out, so any
// number of them can share an owner.
struct TComponent::TNameIndex {
  std::unordered_map<std::string, TComponent*> Map;
  void Add(TComponent* C) {
    if (!C->FName.empty()) Map.emplace(NameKey(C->FName), C);
  }
  void Forget(TComponent* C) {
    if (C->FName.empty()) return;
    const auto It = Map.find(NameKey(C->FName));
    // The pointer is compared too, so a component cannot drop an entry that belongs to another one
    // with the same key.
    if (It != Map.end() && It->second == C) Map.erase(It);
  }
};

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty here, so the duplicate check in InsertComponent cannot fail during
  // construction.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Plain delete skipped BeforeDestruction; watchers must still hear of it.
  if (!IsDestroying()) {
    Destroying();
    SendRemoveNotifications();
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  Destroying();
  SendRemoveNotifications();
}

HRESULT TComponent::QueryInterface(const TGUID& IID, void** Obj) {
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

bool TComponent::GetInterface(const TGUID& IID, void** Obj) {
  if (IID == IInterface::IID) {
    *Obj = static_cast<IInterface*>(this);
    return true;
  }
  return TPersistent::GetInterface(IID, Obj);
}

void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner && !NewName.empty()) {
    TComponent* Other = FOwner->FindComponent(NewName);
    // Finding itself is allowed, so a change of case alone, such as "button1" to "Button1",
    // succeeds.
    if (Other && Other != this) throw EComponentError("A component named " + NewName + " already exists");
  }
  if (FOwner && FOwner->FNameIndex) {
    // Forget looks the entry up by the current name, so it must run before FName changes, and Add
    // after.
    FOwner->FNameIndex->Forget(this);
    FName = NewName;
    FOwner->FNameIndex->Add(this);
  }
  FName = NewName;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::GetComponentIndex() const {
  if (!FOwner) return -1;
  auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}


// Case-insensitive search of direct children only. Below 32 components it scans the list; the
// first search at 32 or more builds the index, which then stays in use even if the list shrinks.
TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  if (!FNameIndex && FComponents.size() >= NameIndexFrom) {
    FNameIndex = std::make_unique<TNameIndex>();
    for (TComponent* C : FComponents) FNameIndex->Add(C);
  }
  if (FNameIndex) {
    const auto It = FNameIndex->Map.find(NameKey(AName));
    return It == FNameIndex->Map.end() ? nullptr : It->second;
  }
  for (TComponent* C : FComponents)
    if (SameName(C->FName, AName)) return C;
  return nullptr;
}

// The name check comes before the component leaves its old owner, so a clash throws with the
// ownership unchanged. The opInsert notice goes out once the component is in the list, so it
// receives the notice as well.
void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(TComponentStateItem::csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  // Sent while the component is still in the list and still has its owner, so handlers can look at
  // both.
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    // Detached before it is freed, so the child's destructor finds no owner and does not call back
    // into RemoveComponent. The loop rereads the list each time because freeing one child may
    // remove others.
    Remove(C);
    C->Free();
  }
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FNameIndex) FNameIndex->Add(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
  // Searched from the end: components are freed last first.
  const auto It = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
  // Turns the reverse iterator into a forward one for the same element: for the last of three, It
  // is rbegin() and the result points at index 2.
  if (It != FComponents.rend()) FComponents.erase(std::next(It).base());
  if (FNameIndex) FNameIndex->Forget(AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    FComponentState.Include(TComponentStateItem::csDesigning);
  else
    FComponentState.Exclude(TComponentStateItem::csDesigning);
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value, true);
}

void TComponent::Destroying() {
  // The flag is set before the children are visited, and this test makes repeated calls from an
  // owner and from the child's own destruction harmless.
  if (IsDestroying()) return;
  FComponentState.Include(TComponentStateItem::csDestroying);
  for (TComponent* C : FComponents) C->Destroying();
}

// The link is recorded on both sides, once each, so whichever component is destroyed first can
// tell the other and no stale pointer stays behind.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  FComponentState.Include(TComponentStateItem::csFreeNotification);
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& Theirs = AComponent->FFreeNotifies;
  if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end()) Theirs.push_back(this);
  AComponent->FComponentState.Include(TComponentStateItem::csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  if (FFreeNotifies.empty()) FComponentState.Exclude(TComponentStateItem::csFreeNotification);
}

void TComponent::SendRemoveNotifications() {
  while (!FFreeNotifies.empty()) {
    TComponent* Watcher = FFreeNotifies.back();
    // Both ends of the link are cut before the handler runs. The handler may then change the list
    // or free other watchers, as the loop starts again from the current end.
    FFreeNotifies.pop_back();
    Watcher->RemoveNotification(this);
    Watcher->Notification(this, TOperation::opRemove);
  }
  FComponentState.Exclude(TComponentStateItem::csFreeNotification);
}

// An opRemove drops the free notification links with the component before the notice goes on to
// the children, last to first. An override that doesn't call this version stops the notice from
// reaching its children.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  for (int I = ComponentCount() - 1; I >= 0; --I) {
    if (I >= ComponentCount()) continue;  // a handler may have freed some
    FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
  }
}

void TComponent::Loaded() { FComponentState.Exclude(TComponentStateItem::csLoading); }

void TComponent::SetLoading(bool Value) {
  if (Value)
    FComponentState.Include(TComponentStateItem::csLoading);
  else
    FComponentState.Exclude(TComponentStateItem::csLoading);
}

TMethod<void(TObject* Sender)> ApplicationHandleException;
TMethod<void(const Exception& E)> ApplicationShowException;

}  // namespace rtl
