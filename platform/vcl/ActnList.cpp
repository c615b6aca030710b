/*
 * Connects actions with the controls and menu items that show them. An action keeps its links in
 * FClients, and each link points back through FAction; a changed property is stored, pushed to the
 * links and then announced by Change. Execution and updating offer the action to its list, then to
 * Application, and fall back on its own handler. Handlers can add, remove or free objects during
 * these steps, so loops over links or actions mostly work on a copy and check membership again
 * before each call.
 */
#include "vcl/ActnList.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/InterfacedObject.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace vcl {

OV_DEFINE_CLASS(TBasicActionLink, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TActionLink, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TBasicAction, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TContainedAction, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TCustomAction, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TAction, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TCustomActionList, "Vcl.ActnList") {}
OV_DEFINE_CLASS(TActionList, "Vcl.ActnList") {}

// ---------------------------------------------------------------------------------------------------
// TBasicActionLink

TBasicActionLink::~TBasicActionLink() {
  // Without this the action would keep a pointer to a destroyed link.
  if (FAction) FAction->UnRegisterChanges(this);
}

// Keeps both sides in step: the link leaves the old action's client list before it enters the new
// one.
void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction) FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(rtl::TComponent* AComponent) {
  if (!FAction) return false;
  // The action may be freed by its own OnExecute, and this link (or its client) with it: the reset
  // afterwards asks a weak reference, never the link.
  struct TReset {
    rtl::TWeak<TBasicAction> Action;
    ~TReset() {
      // Runs when the function is left, by return or by exception, and does nothing when the
      // action is gone.
      if (TBasicAction* A = Action.Get()) A->SetActionComponent(nullptr);
    }
  } Reset{FAction};
  TBasicAction* Action = FAction;
  // Set before Execute so that the handler can ask which component triggered the action.
  Action->SetActionComponent(AComponent);
  return Action->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

// ---------------------------------------------------------------------------------------------------
// TBasicAction

TBasicAction::TBasicAction(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// Each SetAction(nullptr) calls back into UnRegisterChanges, which shortens FClients, and so the
// loop ends.
TBasicAction::~TBasicAction() {
  // The clients stay; they lose their action.
  while (!FClients.empty()) FClients.back()->SetAction(nullptr);
}

// The result tells whether a handler was there to run, not what it achieved.
bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

// The free notification lets Notification clear the pointer if the component is destroyed while it
// is set.
void TBasicAction::SetActionComponent(rtl::TComponent* Value) {
  if (FActionComponent == Value) return;
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
  FActionComponent = Value;
  if (FActionComponent) FActionComponent->FreeNotification(this);
}

void TBasicAction::RegisterChanges(TBasicActionLink* Link) {
  // A link is entered once, so Change does not reach it twice.
  if (std::find(FClients.begin(), FClients.end(), Link) == FClients.end()) FClients.push_back(Link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Link) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Link), FClients.end());
}

void TBasicAction::Change() {
  if (OnChange) OnChange(this);
  // A link's Change may unregister or destroy other links. The copy keeps the iteration valid, and
  // the search in FClients skips links that have left meanwhile.
  std::vector<TBasicActionLink*> Links = FClients;
  for (TBasicActionLink* L : Links)
    if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->Change();
}

void TBasicAction::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TContainedAction

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// The first stage that reports the action as handled ends the search, so OnExecute runs only if
// neither the list nor Application took it.
bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (Application && Application->ExecuteAction(this)) return true;
  return inherited::Execute();
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (Application && Application->UpdateAction(this)) return true;
  return inherited::Update();
}

// The pointer here and the entry in the list's FActions change together. TCustomActionList's
// destructor relies on this: freeing an action takes it out of the list.
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (Value == FActionList) return;
  if (FActionList) {
    auto& A = FActionList->FActions;
    A.erase(std::remove(A.begin(), A.end(), this), A.end());
    FActionList->RemoveFreeNotification(this);
    // A list being destroyed stays silent while its actions leave it.
    if (FActionList->OnChange && !FActionList->IsDestroying()) FActionList->OnChange(FActionList);
  }
  FActionList = Value;
  if (FActionList) {
    FActionList->FActions.push_back(this);
    FActionList->FreeNotification(this);
    if (FActionList->OnChange) FActionList->OnChange(FActionList);
  }
}

int TContainedAction::GetIndex() const { return FActionList ? FActionList->IndexOf(this) : -1; }

// Value is the final position. In a list A, B, C, moving A to 2 first leaves B, C and then inserts
// at 2, giving B, C, A; a Value of 99 is clamped to 2. The upper bound is at least 0, because this
// action is in the list.
void TContainedAction::SetIndex(int Value) {
  if (!FActionList) return;
  auto& A = FActionList->FActions;
  int Cur = GetIndex();
  Value = std::clamp(Value, 0, static_cast<int>(A.size()) - 1);
  if (Cur == Value) return;
  A.erase(A.begin() + Cur);
  A.insert(A.begin() + Value, this);
}

// ---------------------------------------------------------------------------------------------------
// TCustomAction

template <class F>
void TCustomAction::ForEachLink(F&& Fn) {
  // Links that are not TActionLink have no property setters to call, so they are passed over here
  // and are reached by Change alone.
  std::vector<TBasicActionLink*> Links = FClients;
  for (TBasicActionLink* L : Links) {
    if (std::find(FClients.begin(), FClients.end(), L) == FClients.end()) continue;
    if (auto* AL = dynamic_cast<TActionLink*>(L)) Fn(AL);
  }
}

// Update comes first so that the enabled state is current when it is tested. The check mark flips
// before the handler runs, so the handler sees the new state.
bool TCustomAction::Execute() {
  Update();
  if (!FEnabled) return false;
  if (FAutoCheck) SetChecked(!FChecked);
  return inherited::Execute();
}

bool TCustomAction::Update() {
  bool Handled = inherited::Update();
  // Applies only when the list, Application and OnUpdate all left the update unhandled. An action
  // without OnExecute is then disabled, and assigning one enables it again at the next Update.
  if (!Handled && FDisableIfNoHandler) SetEnabled(static_cast<bool>(OnExecute));
  return Handled;
}

// The other property setters follow this pattern. The field is stored before the links are told,
// so a client that writes the same value back stops at the equality test instead of looping.
void TCustomAction::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  ForEachLink([&](TActionLink* L) { L->SetCaption(Value); });
  Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  ForEachLink([&](TActionLink* L) { L->SetEnabled(Value); });
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  ForEachLink([&](TActionLink* L) { L->SetChecked(Value); });
  // Checking one action of a group above 0 unchecks the others with the same number in the same
  // list. The nested calls pass false and so go no further. An action outside any list has no
  // group partners.
  if (Value && FGroupIndex > 0 && GetActionList()) {
    TCustomActionList* List = GetActionList();
    for (int I = 0; I < List->ActionCount(); ++I) {
      auto* Other = dynamic_cast<TCustomAction*>(List->Actions(I));
      if (Other && Other != this && Other->FGroupIndex == FGroupIndex) Other->SetChecked(false);
    }
  }
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  ForEachLink([&](TActionLink* L) { L->SetVisible(Value); });
  Change();
}

void TCustomAction::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  ForEachLink([&](TActionLink* L) { L->SetImageIndex(Value); });
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (Value == FShortCut) return;
  FShortCut = Value;
  ForEachLink([&](TActionLink* L) { L->SetShortCut(Value); });
  Change();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (Value == FHint) return;
  FHint = Value;
  ForEachLink([&](TActionLink* L) { L->SetHint(Value); });
  Change();
}

void TCustomAction::SetAutoCheck(bool Value) {
  if (Value == FAutoCheck) return;
  FAutoCheck = Value;
  ForEachLink([&](TActionLink* L) { L->SetAutoCheck(Value); });
  Change();
}

void TCustomAction::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  ForEachLink([&](TActionLink* L) { L->SetGroupIndex(Value); });
  Change();
}

TCustomImageList* TCustomAction::GetImages() const {
  return GetActionList() ? GetActionList()->GetImages() : nullptr;
}

// Makes Update disable a TAction that nothing handles and that has no OnExecute.
TAction::TAction(rtl::TComponent* AOwner) : TCustomAction(AOwner) { FDisableIfNoHandler = true; }

// ---------------------------------------------------------------------------------------------------
// TCustomActionList

TCustomActionList::TCustomActionList(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// The list frees its actions. Each one removes itself from FActions in its destructor, which is
// what ends the loop.
TCustomActionList::~TCustomActionList() {
  SetImages(nullptr);
  while (!FActions.empty()) FActions.back()->Free();
}

TContainedAction* TCustomActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FActions[static_cast<size_t>(Index)];
}

int TCustomActionList::IndexOf(const TContainedAction* Action) const {
  auto It = std::find(FActions.begin(), FActions.end(), Action);
  return It == FActions.end() ? -1 : static_cast<int>(It - FActions.begin());
}

TContainedAction* TCustomActionList::FindAction(const std::string& AName) const {
  for (TContainedAction* A : FActions)
    if (rtl::SameText(A->GetName(), AName)) return A;
  return nullptr;
}

// Detaches the action without freeing it; an action of another list is left alone.
void TCustomActionList::RemoveAction(TContainedAction* Action) {
  if (Action && Action->GetActionList() == this) Action->SetActionList(nullptr);
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  // Starts as false, so a missing handler, or one that does not set it, lets the action go on to
  // the next stage.
  bool Handled = false;
  if (OnExecute) OnExecute(Action, Handled);
  return Handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool Handled = false;
  if (OnUpdate) OnUpdate(Action, Handled);
  return Handled;
}

void TCustomActionList::UpdateActions() {
  std::vector<TContainedAction*> List = FActions;
  for (TContainedAction* A : List)
    if (IndexOf(A) >= 0) A->Update();
}

bool TCustomActionList::IsShortCut(TShortCut Value) {
  // Otherwise 0 would match the first action whose shortcut is 0.
  if (Value == 0) return false;
  std::vector<TContainedAction*> List = FActions;
  for (TContainedAction* A : List) {
    auto* C = dynamic_cast<TCustomAction*>(A);
    if (!C || IndexOf(A) < 0 || C->GetShortCut() != Value) continue;
    // Brings the enabled state up to date first; a disabled action is skipped, so a later one with
    // the same shortcut can still run.
    C->Update();
    if (!C->GetEnabled()) continue;
    C->Execute();
    // Only one action runs for a key press, and the key counts as used whatever Execute returned.
    return true;
  }
  return false;
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
}

void TCustomActionList::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != rtl::TOperation::opRemove) return;
  // The image list is not owned here, so the pointer must go when the list is destroyed elsewhere.
  if (AComponent == FImages) FImages = nullptr;
}

}  // namespace vcl
