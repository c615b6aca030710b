/*
 * Provides position and bounds values that report real changes, the tree of parents and children,
 * trigger evaluation and a locked class registry. A parent frees its children when it is
 * destroyed. AddObject and RemoveObject keep the child list and the parent pointer in step, and
 * carry open update brackets over to a child that joins or leaves. Triggers are text conditions
 * tested against an object's properties by name.
 */
#include "fmx/Types.h"

#include <algorithm>
#include <mutex>

#include "fmx/Ani.h"
#include "fmx/Effects.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace fmx {

// --- TPosition -------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TPosition, "FMX.Types") {
  B.Property("X", &TPosition::GetX, &TPosition::SetX).Stored(&TPosition::StoreX);
  B.Property("Y", &TPosition::GetY, &TPosition::SetY).Stored(&TPosition::StoreY);
}

void TPosition::Assign(rtl::TPersistent* Source) {
  if (auto* P = dynamic_cast<TPosition*>(Source)) {
    SetPoint(P->GetPoint());
    return;
  }
  rtl::TPersistent::Assign(Source);
}

void TPosition::SetX(float V) {
  if (FX == V) return;
  FX = V;
  Changed();
}

void TPosition::SetY(float V) {
  if (FY == V) return;
  FY = V;
  Changed();
}

// Sets both coordinates before notifying, so a move in X and Y causes one notice and the handler
// does not see a half-changed point.
void TPosition::SetPoint(const TPointF& P) {
  if (FX == P.X && FY == P.Y) return;
  FX = P.X;
  FY = P.Y;
  Changed();
}

// Exact comparisons: a value near but not at the default must survive a round trip.
bool TPosition::StoreX() const { return FX != FDefaultValue.X; }
bool TPosition::StoreY() const { return FY != FDefaultValue.Y; }

void TPosition::Changed() {
  if (OnChange) OnChange(this);
}

// --- TBounds ---------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TBounds, "FMX.Types") {
  B.Property("Left", &TBounds::GetLeft, &TBounds::SetLeft).Stored(&TBounds::StoreLeft);
  B.Property("Top", &TBounds::GetTop, &TBounds::SetTop).Stored(&TBounds::StoreTop);
  B.Property("Right", &TBounds::GetRight, &TBounds::SetRight).Stored(&TBounds::StoreRight);
  B.Property("Bottom", &TBounds::GetBottom, &TBounds::SetBottom).Stored(&TBounds::StoreBottom);
}

void TBounds::Assign(rtl::TPersistent* Source) {
  if (auto* P = dynamic_cast<TBounds*>(Source)) {
    SetRect(P->Rect());
    return;
  }
  rtl::TPersistent::Assign(Source);
}

// Side refers to one edge inside FRect, so the four setters can share the comparison and the
// notice.
void TBounds::SetSide(float& Side, float V) {
  if (Side == V) return;
  Side = V;
  if (OnChange) OnChange(this);
}

void TBounds::SetRect(const TRectF& R) {
  if (FRect == R) return;
  FRect = R;
  if (OnChange) OnChange(this);
}

// Treats the four values as distances inwards: 5 on each side turns 0, 0, 100, 50 into 5, 5, 95,
// 45.
TRectF TBounds::PaddingRect(const TRectF& R) const {
  return {R.Left + FRect.Left, R.Top + FRect.Top, R.Right - FRect.Right, R.Bottom - FRect.Bottom};
}

bool TBounds::StoreLeft() const { return FRect.Left != FDefaultValue.Left; }
bool TBounds::StoreTop() const { return FRect.Top != FDefaultValue.Top; }
bool TBounds::StoreRight() const { return FRect.Right != FDefaultValue.Right; }
bool TBounds::StoreBottom() const { return FRect.Bottom != FDefaultValue.Bottom; }

// --- TFmxObject ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TFmxObject, "FMX.Types") {}

TFmxObject::~TFmxObject() {
  // The list is looked at afresh on each round, as freeing a child may change it. The child is
  // unlinked before Free, so its own destructor does not call back into this list.
  while (!FChildren.empty()) {
    TFmxObject* C = FChildren.back();
    FChildren.pop_back();
    C->FParent = nullptr;
    C->Free();
  }
  if (FParent) FParent->RemoveObject(this);
}

void TFmxObject::SetParent(TFmxObject* AParent) {
  if (AParent == FParent) return;
  if (AParent)
    AParent->AddObject(this);
  else
    FParent->RemoveObject(this);
}

void TFmxObject::AddObject(TFmxObject* AObject) {
  if (!AObject || AObject == this || AObject->FParent == this) return;
  // Walks up from this object; meeting AObject on the way would close a loop in the tree. The test
  // precedes any change, so a refused call leaves both trees as they were.
  for (TFmxObject* P = this; P; P = P->FParent)
    if (P == AObject) throw rtl::EInvalidOperation("Cannot make an object a child of its own child");
  // Leaving the old parent first keeps an object out of two child lists, and settles that parent's
  // update brackets before the new ones are taken.
  if (AObject->FParent) AObject->FParent->RemoveObject(AObject);
  DoAddObject(AObject);
}

void TFmxObject::DoAddObject(TFmxObject* AObject) {
  FChildren.push_back(AObject);
  AObject->FParent = this;
  // A child joining inside an update bracket takes the brackets open on its new parent, so the
  // parent's EndUpdate calls balance.
  for (int I = 0; I < FUpdating; ++I) AObject->BeginUpdate();
  AObject->ParentChanged();
  ChildrenChanged();
}

void TFmxObject::RemoveObject(TFmxObject* AObject) {
  if (!AObject || AObject->FParent != this) return;
  DoRemoveObject(AObject);
}

void TFmxObject::DoRemoveObject(TFmxObject* AObject) {
  FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), AObject), FChildren.end());
  AObject->FParent = nullptr;
  // It leaves the brackets of this parent: the parent's EndUpdate will no longer reach it.
  if (!AObject->IsDestroying())
    for (int I = 0; I < FUpdating; ++I) AObject->EndUpdate();
  // An object under destruction gets no further calls, and neither does a parent that is itself
  // being destroyed.
  if (!AObject->IsDestroying()) AObject->ParentChanged();
  if (!IsDestroying()) ChildrenChanged();
}

TFmxObject* TFmxObject::Children(int Index) const {
  if (Index < 0 || Index >= ChildrenCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FChildren[static_cast<size_t>(Index)];
}

// Brackets nest by counting, and each one is passed down the whole subtree.
void TFmxObject::BeginUpdate() {
  ++FUpdating;
  for (TFmxObject* C : FChildren) C->BeginUpdate();
}

void TFmxObject::EndUpdate() {
  if (FUpdating == 0) return;  // unbalanced: nothing is open
  // Children are closed first, so their DoEndUpdate has run by the time this object's count
  // reaches zero.
  for (TFmxObject* C : FChildren) C->EndUpdate();
  if (--FUpdating == 0) DoEndUpdate();
}

void TFmxObject::SetReading(bool Value) {
  if (Value)
    FComponentState.Include(rtl::TComponentStateItem::csReading);
  else
    FComponentState.Exclude(rtl::TComponentStateItem::csReading);
}

void TFmxObject::StartTriggerAnimation(TFmxObject* AInstance, const std::string& ATrigger) {
  // A copy: an animation may change the tree while it starts.
  std::vector<TFmxObject*> Items = FChildren;
  for (TFmxObject* C : Items)
    if (auto* A = dynamic_cast<TAnimation*>(C)) A->StartTrigger(AInstance, ATrigger);
}

void TFmxObject::ApplyTriggerEffect(TFmxObject* AInstance, const std::string& ATrigger) {
  // Copied so that an effect may change the child list during the loop.
  std::vector<TFmxObject*> Items = FChildren;
  for (TFmxObject* C : Items)
    if (auto* E = dynamic_cast<TEffect*>(C)) E->ApplyTrigger(AInstance, ATrigger);
}

namespace {
std::string Trim(const std::string& S) {
  size_t B = S.find_first_not_of(" \t"), E = S.find_last_not_of(" \t");
  return B == std::string::npos ? std::string() : S.substr(B, E - B + 1);
}
}  // namespace

// Returns true when all conditions hold. "A=1;B" asks for A to read as 1 and B as true, ignoring
// case. A property that is absent or unreadable makes the result false. Mentions tells whether
// Property is named in any condition, met or not, so the loop does not stop at the first failure.
bool EvaluateTrigger(rtl::TObject* Instance, const std::string& Trigger, const std::string& Property, bool& Mentions) {
  Mentions = false;
  if (!Instance || Trigger.empty()) return false;
  bool All = true;
  size_t Start = 0;
  // Start may equal the size after a trailing semicolon; the piece is then empty and is skipped.
  while (Start <= Trigger.size()) {
    size_t End = Trigger.find(';', Start);
    std::string Cond = Trim(Trigger.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (!Cond.empty()) {
      size_t Eq = Cond.find('=');
      std::string Name = Trim(Cond.substr(0, Eq));
      std::string Want = Eq == std::string::npos ? "true" : Trim(Cond.substr(Eq + 1));
      if (rtl::SameText(Name, Property)) Mentions = true;
      const rtl::TPropInfo* P = rtl::GetPropInfo(Instance, Name);
      if (!P || !P->IsReadable() || !rtl::SameText(P->GetValue(Instance).ToString(), Want)) All = false;
    }
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return All;
}

// --- class registration ----------------------------------------------------------------------------

namespace {
std::mutex& RegistryLock() {
  // Allocated once and not deleted, so the lock stays usable while other statics are destroyed at
  // exit.
  static std::mutex* M = new std::mutex;
  return *M;
}
std::vector<rtl::TClass>& FmxClasses() {
  static auto* V = new std::vector<rtl::TClass>;
  return *V;
}
}  // namespace

void RegisterFmxClasses(std::initializer_list<rtl::TClass> Classes) {
  std::lock_guard<std::mutex> G(RegistryLock());
  for (rtl::TClass C : Classes) {
    if (!C) continue;
    auto& L = FmxClasses();
    // A class already in the list is passed over, so repeated registration has no effect.
    if (std::find(L.begin(), L.end(), C) != L.end()) continue;
    rtl::RegisterClass(C);
    // Recorded after the runtime call, so a class whose registration throws is not listed.
    L.push_back(C);
  }
}

std::vector<rtl::TClass> RegisteredFmxClasses() {
  std::lock_guard<std::mutex> G(RegistryLock());
  // The copy is made under the lock, and the caller can walk it without holding one.
  return FmxClasses();
}

}  // namespace fmx
