/*
 * Implements the base object's lifetime, reference counting, monitors and class lookup. An
 * object's lock, condition and weak anchor sit in a TObjectExtra that Extra creates on first use
 * and the destructor deletes. Destruction runs through MarkDying, which turns the weak anchor dead
 * before the object's memory goes, so LockAnchor stops handing out references. Counted objects
 * reach Free from the Release that takes the count to 0. The registry finds metaclasses by name,
 * under its own lock, for creation by name.
 */
#include "rtl/Object.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "rtl/ClassBuilder.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Interceptor.h"
#include "rtl/Monitor.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace detail {
struct TObjectExtra {
  std::mutex AnchorLock;
  std::shared_ptr<TWeakAnchor> Anchor;
  std::recursive_mutex Lock;
  int Depth = 0;  // how often the holder entered; written only while holding Lock
  std::condition_variable_any Cond;
};

namespace {
// Every level of a monitor held by one thread, released and taken again as one lock, so that a wait
// gives the monitor up however often its holder entered it.
struct TAllLevels {
  TObjectExtra& E;
  int Levels;
  // Depth is cleared while the lock is still held. With Levels 3, the third unlock is the one that
  // lets other threads in, and lock later takes three again.
  void unlock() {
    E.Depth = 0;
    for (int I = 0; I < Levels; ++I) E.Lock.unlock();
  }
  void lock() {
    for (int I = 0; I < Levels; ++I) E.Lock.lock();
    E.Depth = Levels;
  }
};
}  // namespace

std::shared_ptr<TWeakAnchor> WeakAnchorOf(TObject* Obj) {
  if (!Obj) return nullptr;
  TObjectExtra& E = Obj->Extra();
  std::lock_guard<std::mutex> G(E.AnchorLock);
  if (!E.Anchor) {
    E.Anchor = std::make_shared<TWeakAnchor>();
    E.Anchor->Obj = Obj;
    // An anchor first asked for during destruction starts dead, as MarkDying may have run before
    // there was one to mark.
    if (Obj->IsDying()) E.Anchor->Alive = false;
  }
  return E.Anchor;
}

bool IsAnchorAlive(TWeakAnchor& A) {
  std::lock_guard<std::mutex> G(A.Lock);
  return A.Alive;
}

bool LockAnchor(TWeakAnchor& A) {
  std::lock_guard<std::mutex> G(A.Lock);
  if (!A.Alive) return false;
  // Being alive is not enough for a counted object: its count may have reached 0 already, which
  // TryAddRef refuses.
  if (auto* Counted = dynamic_cast<TInterfacedObject*>(A.Obj)) return Counted->TryAddRef();
  return true;  // not counted: alive is all there is to know
}
}  // namespace detail

namespace {
bool SameAscii(const std::string& A, const std::string& B) { return CompareText(A, B) == 0; }
}  // namespace

// TObject has no parent and no properties; it is defined by hand, and never freed, like every
// metaclass (deliverables' unload routines may still ask for it after exit handlers ran).
TClass TObject::StaticClass() {
  static const TMetaClass* M = new TMetaClass{"TObject", "System", nullptr, nullptr, {}, {}};
  return M;
}

TObject::~TObject() {
  // Covers objects deleted without Free. Handlers are dropped by address, so a later object at the
  // same place does not inherit them; FExtra goes last because MarkDying still uses it.
  MarkDying();
  ForgetInterceptedObject(this);
  delete FExtra.load();
}

bool TObject::ClassNameIs(const std::string& Name) const { return SameAscii(ClassName(), Name); }

void TObject::Free() {
  // Weak references must fail before BeforeDestruction runs, not after it.
  MarkDying();
  try {
    BeforeDestruction();
  } catch (...) {
    delete this;  // the object is gone either way; the error still reaches the caller
    throw;
  }
  delete this;
}

bool TObject::GetInterface(const TGUID& IID, void** Obj) {
  if (IID == IID_TObject) {
    *Obj = this;
    return true;
  }
  *Obj = nullptr;
  return false;
}

detail::TObjectExtra& TObject::Extra() {
  detail::TObjectExtra* E = FExtra.load(std::memory_order_acquire);
  if (E) return *E;
  auto* Fresh = new detail::TObjectExtra;
  // Threads may race to create the extra: the exchange lets one win, and a loser finds the
  // winner's pointer in E and deletes its own.
  if (FExtra.compare_exchange_strong(E, Fresh, std::memory_order_acq_rel)) return *Fresh;
  delete Fresh;
  return *E;
}

bool TObject::IsDying() const { return FDying.load(); }

void TObject::MarkDying() {
  // The flag goes first: WeakAnchorOf tests it under the same AnchorLock, so an anchor made after
  // this block starts dead.
  FDying = true;
  if (detail::TObjectExtra* E = FExtra.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> G(E->AnchorLock);
    if (E->Anchor) {
      std::lock_guard<std::mutex> L(E->Anchor->Lock);
      E->Anchor->Alive = false;
    }
  }
}

// Name and unit are compared too, so two metaclass objects describing one class count as the same.
// Ancestor must not be null.
bool TMetaClass::InheritsFrom(TClass Ancestor) const {
  for (TClass C = this; C; C = C->Parent)
    if (C == Ancestor || (C->Name == Ancestor->Name && C->UnitName == Ancestor->UnitName)) return true;
  return false;
}

TObject* TMetaClass::Create() const {
  if (!Factory) throw EAbstractError("Cannot create an instance of class " + Name);
  return Factory();
}

// --- TInterfacedObject -------------------------------------------------------------------------

OV_DEFINE_CLASS(TInterfacedObject, "System") {}

HRESULT TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

int32_t TInterfacedObject::AddRef() {
  // References taken and dropped while the object is being destroyed leave the count alone, so
  // they cannot start a second Free.
  if (FDestroying.load()) return 1;
  return FRefCount.fetch_add(1) + 1;
}

bool TInterfacedObject::TryAddRef() {
  if (FDestroying.load()) return false;
  int32_t N = FRefCount.load();
  // A count of 0 is never raised; a failed exchange reloads N, so the test runs again on the
  // current count.
  while (N > 0)
    if (FRefCount.compare_exchange_weak(N, N + 1)) return true;
  return false;
}

int32_t TInterfacedObject::Release() {
  if (FDestroying.load()) return 1;
  int32_t N = FRefCount.fetch_sub(1) - 1;
  if (N == 0) {
    FDestroying = true;
    Free();
  }
  return N;
}

bool TInterfacedObject::GetInterface(const TGUID& IID, void** Obj) {
  if (IID == IInterface::IID) {
    *Obj = static_cast<IInterface*>(this);
    AddRef();
    return true;
  }
  return TObject::GetInterface(IID, Obj);
}

bool GetInterfaceUncounted(TObject* Obj, const TGUID& IID, void** Out) {
  *Out = nullptr;
  if (!Obj || IID == IID_TObject || !Obj->GetInterface(IID, Out)) return false;
  // Release would not do here: GetInterface takes an object without references from 0 to 1, and
  // Release back to 0 would free it.
  if (auto* Counted = dynamic_cast<TInterfacedObject*>(Obj)) Counted->DropReferenceUncounted();
  return true;
}

// --- TMonitor ------------------------------------------------------------------------------------

void TMonitor::Enter(TObject* Obj) {
  auto& E = Obj->Extra();
  E.Lock.lock();
  ++E.Depth;
}

bool TMonitor::TryEnter(TObject* Obj) {
  auto& E = Obj->Extra();
  if (!E.Lock.try_lock()) return false;
  ++E.Depth;
  return true;
}

void TMonitor::Exit(TObject* Obj) {
  auto& E = Obj->Extra();
  --E.Depth;
  E.Lock.unlock();
}

// The caller's entries are given up together and taken back before the return, also after a
// timeout. A true result may be a spurious wake-up, so callers test their condition again.
bool TMonitor::Wait(TObject* Obj, uint32_t Timeout) {
  auto& E = Obj->Extra();
  detail::TAllLevels All{E, E.Depth};  // the caller holds the monitor
  if (Timeout == INFINITE_TIMEOUT) {
    E.Cond.wait(All);
    return true;
  }
  return E.Cond.wait_for(All, std::chrono::milliseconds(Timeout)) == std::cv_status::no_timeout;
}

void TMonitor::Pulse(TObject* Obj) { Obj->Extra().Cond.notify_one(); }
void TMonitor::PulseAll(TObject* Obj) { Obj->Extra().Cond.notify_all(); }

// --- the class registry --------------------------------------------------------------------------

namespace {
struct TClassRegistry {
  std::mutex Lock;
  std::vector<TClass> Classes;
};
TClassRegistry& Registry() {
  static TClassRegistry* R = new TClassRegistry;  // never freed: classes may be looked up during unload
  return *R;
}
}  // namespace

void RegisterClass(TClass C) {
  auto& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  // A class is held once however often it is registered, so one UnRegisterClass removes it.
  if (std::find(R.Classes.begin(), R.Classes.end(), C) == R.Classes.end()) R.Classes.push_back(C);
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterClass(C);
}

void UnRegisterClass(TClass C) {
  auto& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  R.Classes.erase(std::remove(R.Classes.begin(), R.Classes.end(), C), R.Classes.end());
}

TClass GetClass(const std::string& Name) {
  auto& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  // Qualified names are tried over the whole list first; a plain name shared by several classes
  // gives the one registered earliest.
  for (TClass C : R.Classes)
    if (SameAscii(C->QualifiedName(), Name)) return C;
  for (TClass C : R.Classes)
    if (SameAscii(C->Name, Name)) return C;
  return nullptr;
}

TClass FindClass(const std::string& Name) {
  if (TClass C = GetClass(Name)) return C;
  throw EClassNotFound("Class " + Name + " not found");
}

TObject* CreateObjectByName(const std::string& Name) { return FindClass(Name)->Create(); }

}  // namespace rtl
