/*
 * Keeps a Windows-style registry as a key tree in memory, with or without a file behind it, and
 * offers it through Reg-style functions and the TRegistry class built on them. A call that works
 * on keys makes a TCall, which takes the process's and the file's locks and refreshes the tree,
 * and then resolves its handle to a node. A change is made in the tree first and then passed to
 * Commit, which undoes it when the file write fails. Store, open handles and last write error sit
 * in one shared state, and switching stores drops the open handles.
 */
#include "win/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "RegistryStore.h"

namespace win {

HKEY__ PredefinedKeys[2] = {};

namespace {

using regstore::SplitPath;
using regstore::TKeyNode;
using regstore::TRegValue;
using regstore::TRoots;

struct TStore {
  std::string FileName;  // empty: in memory only
  std::unique_ptr<regstore::TFileStore> File;
  TRoots Roots;
};

// Node shares ownership, so a deleted or replaced key stays in memory while a handle refers to it,
// and its Deleted mark can still be read.
struct TOpenKey {
  std::shared_ptr<TKeyNode> Node;
  REGSAM Access = 0;
  // Where the key is, to find it again when the tree is read afresh.
  int Root = 0;
  std::vector<std::string> Path;
};

struct TRegistryState {
  std::mutex Lock;
  std::unique_ptr<TStore> Store;  // nullptr: the default store, made at next use
  std::unordered_map<uintptr_t, TOpenKey> Handles;
  // Handles are plain numbers, 0x1000, 0x1004 and so on, not pointers. The counter is not reset
  // when the store changes, so a stale handle does not come to mean another key.
  uintptr_t NextHandle = 0x1000;
  std::optional<size_t> WriteFault;
  std::string LastWriteError;
};

// Never destroyed: worker threads may still read settings while the process exits.
TRegistryState& State() {
  static TRegistryState* S = new TRegistryState;
  return *S;
}

// ---------------------------------------------------------------------------------------------------
// Store access; every function below runs with State().Lock held.

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home && *Home) return Home;
  if (const passwd* Pw = getpwuid(getuid()); Pw && Pw->pw_dir) return Pw->pw_dir;
  return {};
}

// The first setting that yields a path wins: OV_REGISTRY_FILE, then XDG_CONFIG_HOME, then the home
// folder. With only HOME=/home/me set, the answer is /home/me/.config/orvane-host/registry.txt.
std::string ResolveDefaultFileName() {
  if (const char* File = std::getenv("OV_REGISTRY_FILE"); File && *File) return File;
  // Only an absolute XDG_CONFIG_HOME counts, as the base-directory convention says.
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg == '/')
    return std::string(Xdg) + "/orvane-host/registry.txt";
  const std::string Home = HomeFolder();
  // When a Reg call has to choose the store, this exception leaves through TCall's constructor, so
  // the call throws instead of returning an error code.
  if (Home.empty()) throw ERegistryException("No folder for the registry file: set OV_REGISTRY_FILE or HOME");
  return Home + "/.config/orvane-host/registry.txt";
}

std::unique_ptr<TStore> NewFileStore(const std::string& FileName) {
  auto Store = std::make_unique<TStore>();
  Store->FileName = FileName;
  Store->File = std::make_unique<regstore::TFileStore>(FileName);
  return Store;
}

TStore& CurrentStoreUnloaded() {
  auto& S = State();
  if (!S.Store) S.Store = NewFileStore(ResolveDefaultFileName());
  return *S.Store;
}

// Handles are dropped because they refer to nodes of the old store's tree. A null Store makes the
// next use choose the default file again.
void ReplaceStore(std::unique_ptr<TStore> Store) {
  auto& S = State();
  S.Handles.clear();
  S.Store = std::move(Store);
}

// After the tree was read afresh, open handles find their keys in it again (or are deleted).
void RemapHandles(TStore& Store) {
  for (auto& [Id, Open] : State().Handles) {
    TKeyNode* Node = Store.Roots.Node[Open.Root].get();
    for (const std::string& Name : Open.Path)
      if (Node) Node = Node->FindSubKey(Name);
    // The shared pointer is taken from the parent's map, or from Roots for a root; building a new
    // one from the raw Node would give it a second owner and destroy it twice.
    if (Node) {
      Open.Node = Node->Parent ? Node->Parent->SubKeys.at(Node->Name) : Store.Roots.Node[Open.Root];
    } else {
      // The handle still holds the node of the former tree; marking it makes Resolve answer
      // ERROR_KEY_DELETED.
      Open.Node->Deleted = true;
    }
  }
}

// One registry call: the process's lock, then the file's (shared to read, exclusive to change), with
// the tree brought up to what the files hold. Released when the call ends.
class TCall {
public:
  // The mutex is not recursive, so nothing that locks it again, such as another Reg call, may run
  // while a TCall exists. A memory store needs no more than the mutex.
  explicit TCall(bool Write) : FGuard(State().Lock), FStore(CurrentStoreUnloaded()) {
    if (!FStore.File) return;
    bool Reloaded = false;
    FStore.File->Begin(Write, FStore.Roots, Reloaded);
    if (Reloaded) RemapHandles(FStore);
  }
  ~TCall() {
    if (FStore.File) FStore.File->End();
  }
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;
  TStore& Store() { return FStore; }

private:
  // Must stay declared before FStore: members are initialised in this order, and
  // CurrentStoreUnloaded needs the lock already held. It is also released last, after End.
  std::lock_guard<std::mutex> FGuard;
  TStore& FStore;
};

// The write fault a test asked for goes to the next file write.
void PassOnWriteFault(TStore& Store) {
  auto& S = State();
  if (S.WriteFault) {
    Store.File->SetWriteFault(*S.WriteFault);
    S.WriteFault.reset();
  }
}

// Records a change made in the tree; on failure runs Undo so the tree matches the files again.
LONG Commit(TStore& Store, const std::string& Record, const std::function<void()>& Undo) {
  // Callers change the tree first and then come here, so Undo has to restore exactly what they
  // changed. It runs while the locks are still held.
  if (!Store.File) return ERROR_SUCCESS;
  auto& S = State();
  PassOnWriteFault(Store);
  std::string Error;
  if (Store.File->Append(Record, Store.Roots, Error)) return ERROR_SUCCESS;
  S.LastWriteError = "Registry file '" + Store.FileName + "' was not changed: " + Error;
  Undo();
  return ERROR_REGISTRY_IO_FAILED;
}

int RootIndex(HKEY Key) {
  if (Key == HKEY_CURRENT_USER) return 0;
  if (Key == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

// Finds the node behind a handle and checks that the handle has the Needed rights.
LONG Resolve(TStore& Store, HKEY Key, REGSAM Needed, TKeyNode*& Node) {
  // Predefined keys are not kept in Handles and pass without a rights check.
  if (const int Root = RootIndex(Key); Root >= 0) {
    Node = Store.Roots.Node[Root].get();
    return ERROR_SUCCESS;
  }
  auto& Handles = State().Handles;
  auto It = Handles.find(reinterpret_cast<uintptr_t>(Key));
  if (It == Handles.end()) return ERROR_INVALID_HANDLE;
  if (It->second.Node->Deleted) return ERROR_KEY_DELETED;
  // Every bit of Needed must be present, so Needed 0 asks only for a valid handle whose key is not
  // deleted.
  if ((It->second.Access & Needed) != Needed) return ERROR_ACCESS_DENIED;
  Node = It->second.Node.get();
  return ERROR_SUCCESS;
}

HKEY NewHandle(TStore& Store, TKeyNode* Node, REGSAM Access) {
  auto& S = State();
  const uintptr_t Id = S.NextHandle;
  S.NextHandle += 4;
  const int Root = regstore::RootOf(Node, Store.Roots);
  std::shared_ptr<TKeyNode> Shared = Node->Parent ? Node->Parent->SubKeys.at(Node->Name) : Store.Roots.Node[Root];
  S.Handles.emplace(Id, TOpenKey{std::move(Shared), Access, Root, regstore::PathOf(Node)});
  return reinterpret_cast<HKEY>(Id);
}

TKeyNode* Walk(TKeyNode* Node, const std::vector<std::string>& Parts) {
  for (const auto& P : Parts) {
    Node = Node->FindSubKey(P);
    if (!Node) return nullptr;
  }
  return Node;
}

// Strings are stored without their ending zero, so it is added for callers that want raw bytes:
// "abc" comes out as 4 bytes.
std::string ValueBytes(const TRegValue& V) {
  if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) return V.Data + '\0';
  return V.Data;
}

// Value points into the tree and holds good only while the caller's TCall lives.
LONG FindValue(TStore& Store, HKEY Key, const std::string& Name, const TRegValue*& Value) {
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, KEY_QUERY_VALUE, Node); R != ERROR_SUCCESS) return R;
  Value = Node->FindValue(Name);
  return Value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace

// -----------------------------------------------------------------------------------------------------
// Reg-style calls

LONG RegOpenKeyExW(HKEY Key, const std::string& SubKey, DWORD Options, REGSAM Access, HKEY* Result) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = nullptr;
  TCall Call(false);
  TKeyNode* Node;
  if (const LONG R = Resolve(Call.Store(), Key, 0, Node); R != ERROR_SUCCESS) return R;
  TKeyNode* Target = Walk(Node, SplitPath(SubKey));
  if (!Target) return ERROR_FILE_NOT_FOUND;
  *Result = NewHandle(Call.Store(), Target, Access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY Key, const std::string& SubKey, HKEY* Result, DWORD* Disposition, REGSAM Access) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = nullptr;
  TCall Call(true);
  TStore& Store = Call.Store();
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, 0, Node); R != ERROR_SUCCESS) return R;
  const std::vector<std::string> Parts = SplitPath(SubKey);
  size_t I = 0;
  for (; I < Parts.size(); ++I) {
    TKeyNode* Child = Node->FindSubKey(Parts[I]);
    if (!Child) break;
    Node = Child;
  }
  if (I < Parts.size()) {
    // Checked exists only to receive the result; Node has already moved down to the deepest
    // existing key. The right is asked only when a key must be made, so opening an existing one
    // does without it.
    TKeyNode* Checked;
    if (const LONG R = Resolve(Store, Key, KEY_CREATE_SUB_KEY, Checked); R != ERROR_SUCCESS) return R;
    // Depth and names are all checked before the first AddSubKey, so a refusal leaves no half-made
    // path.
    if (Node->Depth() + (Parts.size() - I) > regstore::MaxKeyDepth) return ERROR_INVALID_PARAMETER;
    for (size_t J = I; J < Parts.size(); ++J)
      if (!regstore::KeyNameFits(Parts[J])) return ERROR_INVALID_PARAMETER;
    // Remembers where the topmost new key hangs: erasing that key removes the whole new chain. In
    // the A\B\C case that is B under A, while the record is made for C.
    TKeyNode* FirstParent = Node;
    const std::string FirstName = Parts[I];
    for (; I < Parts.size(); ++I) Node = Node->AddSubKey(Parts[I]);
    if (const LONG R = Commit(Store, regstore::KeyRecord(*Node, Store.Roots), [&] { FirstParent->SubKeys.erase(FirstName); });
        R != ERROR_SUCCESS)
      return R;
    if (Disposition) *Disposition = REG_CREATED_NEW_KEY;
  } else if (Disposition) {
    *Disposition = REG_OPENED_EXISTING_KEY;
  }
  *Result = NewHandle(Store, Node, Access);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY Key) {
  // Needs only the mutex, not a TCall, because no key is read. Closing a handle twice gives
  // ERROR_INVALID_HANDLE, and closing a predefined key does nothing.
  std::lock_guard Guard(State().Lock);
  if (RootIndex(Key) >= 0) return ERROR_SUCCESS;
  return State().Handles.erase(reinterpret_cast<uintptr_t>(Key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, std::vector<uint8_t>* Data) {
  TCall Call(false);
  const TRegValue* Value;
  if (const LONG R = FindValue(Call.Store(), Key, Name, Value); R != ERROR_SUCCESS) return R;
  if (Type) *Type = Value->Type;
  if (Data) {
    const std::string Bytes = ValueBytes(*Value);
    Data->assign(Bytes.begin(), Bytes.end());
  }
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, void* Data, DWORD* DataSize) {
  if (Data && !DataSize) return ERROR_INVALID_PARAMETER;
  TCall Call(false);
  const TRegValue* Value;
  if (const LONG R = FindValue(Call.Store(), Key, Name, Value); R != ERROR_SUCCESS) return R;
  if (Type) *Type = Value->Type;
  const std::string Bytes = ValueBytes(*Value);
  const auto Size = static_cast<DWORD>(Bytes.size());
  if (Data) {
    // Type and the needed size are still reported when the buffer is too small, but no byte is
    // copied: "abc" with room for 3 bytes gives size 4 and ERROR_MORE_DATA. Null Data with
    // DataSize just asks for the size.
    if (*DataSize < Size) {
      *DataSize = Size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(Data, Bytes.data(), Size);
  }
  if (DataSize) *DataSize = Size;
  return ERROR_SUCCESS;
}

LONG RegQueryStringValue(HKEY Key, const std::string& Name, std::string& Value) {
  TCall Call(false);
  const TRegValue* V;
  if (const LONG R = FindValue(Call.Store(), Key, Name, V); R != ERROR_SUCCESS) return R;
  // Both string types are accepted, and a REG_EXPAND_SZ text is handed over as stored, with no
  // variables replaced. No ending zero is added here.
  if (V->Type != REG_SZ && V->Type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  Value = V->Data;
  return ERROR_SUCCESS;
}

LONG RegQueryDWordValue(HKEY Key, const std::string& Name, DWORD& Value) {
  TCall Call(false);
  const TRegValue* V;
  if (const LONG R = FindValue(Call.Store(), Key, Name, V); R != ERROR_SUCCESS) return R;
  if (V->Type != REG_DWORD) return ERROR_UNSUPPORTED_TYPE;
  Value = regstore::DWordOf(V->Data);
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY Key, const std::string& Name, DWORD Type, const void* Data, DWORD DataSize) {
  if (!Data && DataSize > 0) return ERROR_INVALID_PARAMETER;
  if (Type == REG_DWORD && DataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  std::string Bytes = Data ? std::string(static_cast<const char*>(Data), DataSize) : std::string();
  // Cuts at the first zero byte: "ab\0cd" is stored as "ab", and text without a zero is kept
  // whole. ValueBytes adds the ending zero again.
  if (Type == REG_SZ || Type == REG_EXPAND_SZ) Bytes = Bytes.substr(0, Bytes.find('\0'));

  TCall Call(true);
  TStore& Store = Call.Store();
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, KEY_SET_VALUE, Node); R != ERROR_SUCCESS) return R;
  if (TRegValue* Existing = Node->FindValue(Name)) {
    // Copied before the overwrite; the undo finds the value by name again and puts the old type
    // and data back.
    TRegValue Old = *Existing;
    Existing->Type = Type;
    Existing->Data = std::move(Bytes);
    return Commit(Store, regstore::SetValueRecord(*Node, Store.Roots, *Existing), [&] { *Node->FindValue(Name) = Old; });
  }
  Node->AddValue(TRegValue{Name, Type, std::move(Bytes)});
  return Commit(Store, regstore::SetValueRecord(*Node, Store.Roots, Node->Values().back()),
                [&] { Node->RemoveValue(Node->Values().size() - 1); });
}

LONG RegDeleteValueW(HKEY Key, const std::string& Name) {
  TCall Call(true);
  TStore& Store = Call.Store();
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, KEY_SET_VALUE, Node); R != ERROR_SUCCESS) return R;
  TRegValue* V = Node->FindValue(Name);
  if (!V) return ERROR_FILE_NOT_FOUND;
  // The index lets the undo put the value back in its old place, keeping the order
  // RegEnumValueNames reports.
  const size_t Index = Node->IndexOf(V);
  TRegValue Old = *V;
  Node->RemoveValue(Index);
  return Commit(Store, regstore::DeleteValueRecord(*Node, Store.Roots, Old.Name),
                [&] { Node->InsertValue(Index, Old); });
}

LONG RegDeleteKeyW(HKEY Key, const std::string& SubKey) {
  TCall Call(true);
  TStore& Store = Call.Store();
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, 0, Node); R != ERROR_SUCCESS) return R;
  TKeyNode* Target = Walk(Node, SplitPath(SubKey));
  if (!Target) return ERROR_FILE_NOT_FOUND;
  // Roots have no parent and cannot be deleted. A key with subkeys is refused too;
  // TRegistry::DeleteKey empties it first.
  if (!Target->Parent || !Target->SubKeys.empty()) return ERROR_ACCESS_DENIED;
  // Built while Target is still in the tree, because root and path are taken from its place there.
  const std::string Record = regstore::DeleteKeyRecord(regstore::RootOf(Target, Store.Roots), regstore::PathOf(Target));
  TKeyNode* Parent = Target->Parent;
  auto It = Parent->SubKeys.find(Target->Name);
  // Keeps the node alive past the erase, for the Deleted mark that open handles see and for the
  // undo that puts it back.
  std::shared_ptr<TKeyNode> Keep = It->second;
  Parent->SubKeys.erase(It);
  Keep->Deleted = true;
  return Commit(Store, Record, [&] {
    Keep->Deleted = false;
    Parent->SubKeys.emplace(Keep->Name, Keep);
  });
}

LONG RegEnumKeyNames(HKEY Key, std::vector<std::string>& Names) {
  Names.clear();
  TCall Call(false);
  TKeyNode* Node;
  if (const LONG R = Resolve(Call.Store(), Key, KEY_ENUMERATE_SUB_KEYS, Node); R != ERROR_SUCCESS) return R;
  for (const auto& [Name, Child] : Node->SubKeys) Names.push_back(Child->Name);
  return ERROR_SUCCESS;
}

LONG RegEnumValueNames(HKEY Key, std::vector<std::string>& Names) {
  Names.clear();
  TCall Call(false);
  TKeyNode* Node;
  if (const LONG R = Resolve(Call.Store(), Key, KEY_QUERY_VALUE, Node); R != ERROR_SUCCESS) return R;
  for (const auto& V : Node->Values()) Names.push_back(V.Name);
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY Key, DWORD* SubKeyCount, DWORD* ValueCount) {
  TCall Call(false);
  TKeyNode* Node;
  if (const LONG R = Resolve(Call.Store(), Key, KEY_QUERY_VALUE, Node); R != ERROR_SUCCESS) return R;
  if (SubKeyCount) *SubKeyCount = static_cast<DWORD>(Node->SubKeys.size());
  if (ValueCount) *ValueCount = static_cast<DWORD>(Node->Values().size());
  return ERROR_SUCCESS;
}

// Commit has already appended each change, so this does not save pending data; it has Compact
// rewrite the file from the whole tree. Key is only checked for validity.
LONG RegFlushKey(HKEY Key) {
  TCall Call(true);
  TStore& Store = Call.Store();
  TKeyNode* Node;
  if (const LONG R = Resolve(Store, Key, 0, Node); R != ERROR_SUCCESS) return R;
  if (!Store.File) return ERROR_SUCCESS;
  PassOnWriteFault(Store);
  std::string Error;
  if (Store.File->Compact(Store.Roots, Error)) return ERROR_SUCCESS;
  State().LastWriteError = "Registry file '" + Store.FileName + "' was not rewritten: " + Error;
  return ERROR_REGISTRY_IO_FAILED;
}

std::string RegErrorMessage(LONG Code) {
  switch (Code) {
    case ERROR_SUCCESS: return "The operation succeeded.";
    case ERROR_FILE_NOT_FOUND: return "The key or value does not exist.";
    case ERROR_ACCESS_DENIED: return "Access denied.";
    case ERROR_INVALID_HANDLE: return "The key handle is not valid.";
    case ERROR_INVALID_PARAMETER: return "A parameter is not valid.";
    case ERROR_MORE_DATA: return "The buffer is too small for the data.";
    case ERROR_REGISTRY_IO_FAILED: return "The registry could not write its file; the change was not made.";
    case ERROR_KEY_DELETED: return "The key has been deleted.";
    case ERROR_UNSUPPORTED_TYPE: return "The value has another type.";
    default: return "Registry error " + std::to_string(Code) + ".";
  }
}

// The text stays until the next failed write or a reset; a later success does not clear it.
std::string RegGetLastWriteError() {
  std::lock_guard Guard(State().Lock);
  return State().LastWriteError;
}

// -----------------------------------------------------------------------------------------------------
// Choosing the store

std::string DefaultRegistryFileName() { return ResolveDefaultFileName(); }

std::string RegistryFileName() {
  std::lock_guard Guard(State().Lock);
  return CurrentStoreUnloaded().FileName;
}

void UseMemoryRegistry() {
  std::lock_guard Guard(State().Lock);
  ReplaceStore(std::make_unique<TStore>());
}

void UseFileRegistry(const std::string& FileName) {
  if (FileName.empty()) throw ERegistryException("UseFileRegistry needs a file name");
  std::lock_guard Guard(State().Lock);
  ReplaceStore(NewFileStore(FileName));
}

void ResetRegistryForTesting() {
  std::lock_guard Guard(State().Lock);
  ReplaceStore(nullptr);
  State().WriteFault.reset();
  State().LastWriteError.clear();
}

// Kept until a write to a file store picks it up; with a memory store, Commit returns before that.
void SetWriteFaultForTesting(size_t AfterBytes) {
  std::lock_guard Guard(State().Lock);
  State().WriteFault = AfterBytes;
}

// -----------------------------------------------------------------------------------------------------
// TRegistry

namespace {

bool IsRelative(const std::string& Key) { return Key.empty() || Key[0] != '\\'; }

// Rebuilds the path from its names, so "A\B" and "C" give "A\B\C". Two empty parts give an empty
// path, which DeleteKey takes as the root.
std::string JoinPath(const std::string& Base, const std::string& Sub) {
  std::string Path;
  for (const std::string* Part : {&Base, &Sub})
    for (const auto& Name : SplitPath(*Part)) {
      if (!Path.empty()) Path += '\\';
      Path += Name;
    }
  return Path;
}

std::string Quoted(const std::string& Name) { return "'" + Name + "'"; }

}  // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(REGSAM AAccess) : FRootKey(HKEY_CURRENT_USER), FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

// The open key lies under the old root, so it is closed; setting the same root again keeps it
// open.
void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  FRootKey = Value;
  CloseKey();
}

std::string TRegistry::GetLastErrorMsg() const {
  std::string Text = RegErrorMessage(FLastError);
  if (FLastError == ERROR_REGISTRY_IO_FAILED) {
    const std::string Detail = RegGetLastWriteError();
    if (!Detail.empty()) Text += " " + Detail;
  }
  return Text;
}

LONG TRegistry::Check(LONG Result) {
  FLastError = Result;
  return Result;
}

HKEY TRegistry::GetBaseKey(bool Relative) const { return (FCurrentKey && Relative) ? FCurrentKey : FRootKey; }

HKEY TRegistry::GetKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Result = nullptr;
  Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, FAccess, &Result));
  return Result;
}

// Takes over Value, which CloseKey releases later. Path must not refer to FCurrentPath, as
// CloseKey clears that before Path is copied.
void TRegistry::ChangeKey(HKEY Value, const std::string& Path) {
  CloseKey();
  FCurrentKey = Value;
  FCurrentPath = Path;
}

void TRegistry::CloseKey() {
  if (FCurrentKey) {
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
  }
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  LONG R;
  if (!CanCreate || SplitPath(S).empty()) {
    R = Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, FAccess, &Temp));
  } else {
    DWORD Disposition = 0;
    R = Check(RegCreateKeyExW(GetBaseKey(Relative), S, &Temp, &Disposition, FAccess));
  }
  if (R != ERROR_SUCCESS) return false;
  // The path is joined before ChangeKey clears the old one. With Software\A open, "B" gives
  // Software\A\B, while "\B" gives B. A failed open never gets here, so the former key stays
  // current.
  ChangeKey(Temp, JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S));
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  if (Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, KEY_READ, &Temp)) != ERROR_SUCCESS) return false;
  // Later opens through this object use read rights as well; a failed open leaves FAccess as it
  // was.
  FAccess = KEY_READ;
  ChangeKey(Temp, JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S));
  return true;
}

// Leaves the current key as it is: the new handle is closed at once. A key that exists already
// counts as success.
bool TRegistry::CreateKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  if (Check(RegCreateKeyExW(GetBaseKey(Relative), S, &Temp, nullptr, FAccess)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to create key " + Key);
  RegCloseKey(Temp);
  return true;
}

namespace {

// Works from the bottom up because RegDeleteKeyW refuses a key that has subkeys. Names are
// gathered first, so deleting does not disturb the list. A child that remains makes the last
// delete in DeleteKey fail.
void DeleteSubKeys(HKEY Key) {
  std::vector<std::string> Names;
  RegEnumKeyNames(Key, Names);
  for (const auto& Name : Names) {
    HKEY Sub = nullptr;
    if (RegOpenKeyExW(Key, Name, 0, KEY_ALL_ACCESS, &Sub) == ERROR_SUCCESS) {
      DeleteSubKeys(Sub);
      RegCloseKey(Sub);
    }
    RegDeleteKeyW(Key, Name);
  }
}

}  // namespace

bool TRegistry::DeleteKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  const HKEY Base = GetBaseKey(Relative);
  // A root cannot be deleted; trying would first empty the whole hive.
  if (JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S).empty()) {
    Check(ERROR_ACCESS_DENIED);
    return false;
  }
  HKEY Target = nullptr;
  if (RegOpenKeyExW(Base, S, 0, KEY_ALL_ACCESS, &Target) == ERROR_SUCCESS) {
    DeleteSubKeys(Target);
    RegCloseKey(Target);
  }
  return Check(RegDeleteKeyW(Base, S)) == ERROR_SUCCESS;
}

// GetKey opens with FAccess, so that is swapped for this one call and put back on both ways out;
// an exception can come from choosing the default file.
bool TRegistry::KeyExists(const std::string& Key) {
  const REGSAM Old = FAccess;
  FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
  HKEY Temp = nullptr;
  try {
    Temp = GetKey(Key);
  } catch (...) {
    FAccess = Old;
    throw;
  }
  FAccess = Old;
  if (Temp) RegCloseKey(Temp);
  return Temp != nullptr;
}

// With no key open FCurrentKey is null, which matches no handle entry, so the answer is false with
// ERROR_INVALID_HANDLE in FLastError.
bool TRegistry::HasSubKeys() {
  DWORD Count = 0;
  return Check(RegQueryInfoKeyW(FCurrentKey, &Count, nullptr)) == ERROR_SUCCESS && Count > 0;
}

void TRegistry::GetKeyNames(std::vector<std::string>& Strings) { Check(RegEnumKeyNames(FCurrentKey, Strings)); }

void TRegistry::GetValueNames(std::vector<std::string>& Strings) {
  Check(RegEnumValueNames(FCurrentKey, Strings));
}

bool TRegistry::ValueExists(const std::string& Name) {
  return Check(RegQueryValueExW(FCurrentKey, Name, nullptr, nullptr, nullptr)) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& Name) {
  return Check(RegDeleteValueW(FCurrentKey, Name)) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& ValueName) {
  DWORD Type = REG_NONE;
  if (Check(RegQueryValueExW(FCurrentKey, ValueName, &Type, nullptr, nullptr)) != ERROR_SUCCESS)
    return TRegDataType::rdUnknown;
  switch (Type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
  }
}

// Counts the ending zero of strings, so "abc" gives 4; -1 means the query failed.
int TRegistry::GetDataSize(const std::string& ValueName) {
  DWORD Size = 0;
  if (Check(RegQueryValueExW(FCurrentKey, ValueName, nullptr, nullptr, &Size)) != ERROR_SUCCESS) return -1;
  return static_cast<int>(Size);
}

// The Write methods all end here, so a failed write is an exception and not a result code.
void TRegistry::PutData(const std::string& Name, DWORD Type, const void* Data, DWORD Size) {
  if (Check(RegSetValueExW(FCurrentKey, Name, Type, Data, Size)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for " + Quoted(Name) + ": " + GetLastErrorMsg());
}

// A missing value gives an empty string, told from a stored empty one by FLastError; a value that
// is no string throws.
std::string TRegistry::ReadString(const std::string& Name) {
  std::string Value;
  const LONG R = Check(RegQueryStringValue(FCurrentKey, Name, Value));
  if (R == ERROR_UNSUPPORTED_TYPE) throw ERegistryException("Invalid data type for " + Quoted(Name));
  return R == ERROR_SUCCESS ? Value : std::string();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  PutData(Name, REG_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  PutData(Name, REG_EXPAND_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

// Unlike in ReadString, a missing value throws here too, with the same text as a wrong type.
int32_t TRegistry::ReadInteger(const std::string& Name) {
  DWORD Value = 0;
  if (Check(RegQueryDWordValue(FCurrentKey, Name, Value)) != ERROR_SUCCESS)
    throw ERegistryException("Invalid data type for " + Quoted(Name));
  return static_cast<int32_t>(Value);
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
  const auto Bits = static_cast<DWORD>(Value);
  PutData(Name, REG_DWORD, &Bits, sizeof Bits);
}

bool TRegistry::ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
  DWORD Type = REG_NONE;
  std::vector<uint8_t> Data;
  const LONG R = Check(RegQueryValueExW(FCurrentKey, Name, &Type, &Data));
  // The sizes are compared as signed 64-bit numbers, so a negative BufSize throws even for empty
  // data, as 0 > -1. Nothing is copied before this check.
  if (R != ERROR_SUCCESS || Type != REG_BINARY || static_cast<int64_t>(Data.size()) > BufSize)
    throw ERegistryException("Invalid data type for " + Quoted(Name));
  if (!Data.empty()) std::memcpy(Buffer, Data.data(), Data.size());
  return static_cast<int>(Data.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
  PutData(Name, REG_BINARY, Buffer, BufSize < 0 ? 0 : static_cast<DWORD>(BufSize));
}

}  // namespace win
