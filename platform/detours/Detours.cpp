#include "detours/Detours.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rtl/Exceptions.h"

namespace detours::detail {
namespace {

// One interception in a slot's chain: the routine it put in, and its trampoline (a pool cell whose
// target is the routine below it in the chain).
struct THook {
  void* Routine = nullptr;
  TTrampolinePool* Pool = nullptr;
  size_t Cell = 0;

  void* Trampoline() const { return Pool->Codes[Cell]; }
  std::atomic<void*>& Target() const { return Pool->Targets[Cell]; }
};

struct TSlot {
  TSlotAccess Access;
  void* Original = nullptr;  // the host's own routine
  std::vector<THook> Chain;  // oldest (innermost) first
};

struct TMethodKey {
  rtl::TGUID IID;
  std::string Name;  // lower-cased
  friend bool operator<(const TMethodKey& A, const TMethodKey& B) {
    if (A.IID == B.IID) return A.Name < B.Name;
    return A.IID < B.IID;
  }
};

struct TRegistry {
  std::mutex Lock;
  std::map<void*, std::unique_ptr<TSlot>> Slots;  // by the slot variable's address
  std::map<const void*, TSlot*> ByAddress;
  std::map<TMethodKey, TSlot*> ByMethod;
};

// Lives as long as the process: slots may be unregistered from unload routines that run late.
TRegistry& Registry() {
  static TRegistry* R = new TRegistry;
  return *R;
}

std::string LowerAscii(const std::string& S) {
  std::string R = S;
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

bool SameType(const char* A, const char* B) { return A && B && std::strcmp(A, B) == 0; }

// The slot record for Access, made on its first registration. Called under the lock.
TSlot& SlotFor(TRegistry& R, const TSlotAccess& Access) {
  if (!Access.Slot || !Access.Read || !Access.Write) throw rtl::EArgumentException("No slot to register");
  auto It = R.Slots.find(Access.Slot);
  if (It != R.Slots.end()) {
    if (!SameType(It->second->Access.TypeName, Access.TypeName))
      throw rtl::EArgumentException("Slot registered again with another routine type");
    return *It->second;
  }
  void* Original = Access.Read(Access.Slot);
  if (!Original) throw rtl::EArgumentException("The slot holds no routine");
  auto S = std::make_unique<TSlot>();
  S->Access = Access;
  S->Original = Original;
  TSlot& Ref = *S;
  R.Slots.emplace(Access.Slot, std::move(S));
  return Ref;
}

// Adds an interception on top of Slot's chain. Called under the lock.
void* Push(TSlot& Slot, void* NewRoutine, TTrampolinePool& Pool) {
  if (!NewRoutine || !SameType(Slot.Access.TypeName, Pool.TypeName)) return nullptr;
  size_t Cell = Pool.Size;
  for (size_t I = 0; I < Pool.Size; ++I)
    if (!Pool.InUse[I]) {
      Cell = I;
      break;
    }
  if (Cell == Pool.Size) return nullptr;
  Pool.InUse[Cell] = true;
  THook H{NewRoutine, &Pool, Cell};
  H.Target().store(Slot.Access.Read(Slot.Access.Slot), std::memory_order_release);
  Slot.Chain.push_back(H);
  Slot.Access.Write(Slot.Access.Slot, NewRoutine);
  return H.Trampoline();
}

// Gives a trampoline back to its pool. Its target stays as it was, so an interceptor that is still
// inside its own routine when it removes itself can finish through it.
void Release(const THook& H) { H.Pool->InUse[H.Cell] = false; }

}  // namespace

void RegisterRoutineSlot(const void* ExportedAddress, const TSlotAccess& Access) {
  if (!ExportedAddress) throw rtl::EArgumentException("No exported address to register a slot under");
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  auto It = R.ByAddress.find(ExportedAddress);
  if (It != R.ByAddress.end() && It->second->Access.Slot != Access.Slot)
    throw rtl::EArgumentException("The exported address is registered for another slot");
  R.ByAddress[ExportedAddress] = &SlotFor(R, Access);
}

void RegisterMethodSlot(const rtl::TGUID& IID, const std::string& MethodName, const TSlotAccess& Access) {
  if (MethodName.empty()) throw rtl::EArgumentException("No method name to register a slot under");
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  TMethodKey Key{IID, LowerAscii(MethodName)};
  auto It = R.ByMethod.find(Key);
  if (It != R.ByMethod.end() && It->second->Access.Slot != Access.Slot)
    throw rtl::EArgumentException("The method " + MethodName + " of " + IID.ToString() +
                                  " is registered for another slot");
  R.ByMethod[Key] = &SlotFor(R, Access);
}

void UnregisterSlot(void* Slot) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  auto It = R.Slots.find(Slot);
  if (It == R.Slots.end()) return;
  TSlot* S = It->second.get();
  for (auto A = R.ByAddress.begin(); A != R.ByAddress.end();)
    A = A->second == S ? R.ByAddress.erase(A) : std::next(A);
  for (auto M = R.ByMethod.begin(); M != R.ByMethod.end();)
    M = M->second == S ? R.ByMethod.erase(M) : std::next(M);
  for (const THook& H : S->Chain) Release(H);
  S->Access.Write(S->Access.Slot, S->Original);
  R.Slots.erase(It);
}

void* InterceptCreate(const void* TargetAddress, void* NewRoutine, TTrampolinePool& Pool) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  auto It = R.ByAddress.find(TargetAddress);
  if (It == R.ByAddress.end()) return nullptr;
  return Push(*It->second, NewRoutine, Pool);
}

void* InterceptCreate(const rtl::TGUID& IID, const std::string& MethodName, void* NewRoutine,
                      TTrampolinePool& Pool) {
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  auto It = R.ByMethod.find(TMethodKey{IID, LowerAscii(MethodName)});
  if (It == R.ByMethod.end()) return nullptr;
  return Push(*It->second, NewRoutine, Pool);
}

bool InterceptRemove(const void* Trampoline) {
  if (!Trampoline) return false;
  TRegistry& R = Registry();
  std::lock_guard<std::mutex> G(R.Lock);
  for (auto& Entry : R.Slots) {
    TSlot& S = *Entry.second;
    for (size_t I = 0; I < S.Chain.size(); ++I) {
      const THook H = S.Chain[I];
      if (H.Trampoline() != Trampoline) continue;
      void* Below = H.Target().load(std::memory_order_acquire);
      if (I + 1 < S.Chain.size())
        S.Chain[I + 1].Target().store(Below, std::memory_order_release);  // the hook above skips it
      else
        S.Access.Write(S.Access.Slot, Below);  // it was the newest: the slot calls what was below
      Release(H);
      S.Chain.erase(S.Chain.begin() + static_cast<std::ptrdiff_t>(I));
      return true;
    }
  }
  return false;
}

}  // namespace detours::detail
