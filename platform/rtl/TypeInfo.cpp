/*
 * Builds the descriptions of types that the rest of the runtime compares and prints, and finds
 * published methods and properties by name. Descriptions come from NewType, and the getters for
 * built-in types keep theirs in a function-local static, so repeated calls give the same pointer.
 * Lookups start at the given class and climb through Parent, so the nearest declaration wins.
 * Reads and writes by name resolve the property first and then go through its Getter, or through
 * the interceptor and then its Setter.
 */
#include "rtl/TypeInfo.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "rtl/Interceptor.h"
#include "rtl/SysUtils.h"
#include "rtl/Value.h"

namespace rtl {

namespace {
bool SameAsciiText(const std::string& A, const std::string& B) { return CompareText(A, B) == 0; }

// Type descriptions live for the whole process, also those a package made before it was unloaded; the
// list holds them as the process's own, so that a leak check tells them from memory that was lost.
TTypeInfo* NewType(TTypeKind Kind, std::string Name) {
  // Guards the list alone. The description is filled in after the lock is released, which works
  // because no other thread has its pointer yet.
  static std::mutex Lock;
  static std::vector<TTypeInfo*>* All = new std::vector<TTypeInfo*>;
  auto* T = new TTypeInfo;
  {
    std::lock_guard<std::mutex> G(Lock);
    All->push_back(T);
  }
  T->Kind = Kind;
  T->Name = std::move(Name);
  return T;
}

const TTypeInfo* Ordinal(const char* Name, TOrdType Ord, int64_t Min, int64_t Max,
                         TTypeKind Kind = TTypeKind::tkInteger) {
  TTypeInfo* T = NewType(Kind, Name);
  T->OrdType = Ord;
  T->MinValue = Min;
  T->MaxValue = Max;
  return T;
}
}  // namespace

std::string TTypeInfo::GetEnumName(int64_t Ordinal) const {
  // An ordinal outside the names gives an empty string: with two names, 0 and 1 are answered and 2
  // or -1 is not.
  if (Ordinal < 0 || Ordinal >= static_cast<int64_t>(EnumNames.size())) return "";
  return EnumNames[static_cast<size_t>(Ordinal)];
}

// Declared names are tried before aliases, both ignoring case, so an alias spelled like a declared
// name is never reached. An alias's ordinal is returned as it was registered, and -1 means not
// found.
int64_t TTypeInfo::GetEnumValue(const std::string& Name) const {
  for (size_t I = 0; I < EnumNames.size(); ++I)
    if (SameAsciiText(EnumNames[I], Name)) return static_cast<int64_t>(I);
  for (const auto& [Alias, Ordinal] : EnumAliases)
    if (SameAsciiText(Alias, Name)) return Ordinal;
  return -1;
}

const TTypeInfo* MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names) {
  TTypeInfo* T = NewType(TTypeKind::tkEnumeration, Name);
  for (const char* N : Names) T->EnumNames.emplace_back(N);
  // 256 names use ordinals 0 to 255, which still fit a byte; a 257th needs a word.
  T->OrdType = T->EnumNames.size() <= 256 ? TOrdType::otUByte : TOrdType::otUWord;
  T->MinValue = 0;
  // An empty list of names gives -1 here, below MinValue, so the range holds no value.
  T->MaxValue = static_cast<int64_t>(T->EnumNames.size()) - 1;
  return T;
}

const TTypeInfo* MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names,
                                  std::initializer_list<std::pair<const char*, int64_t>> Aliases) {
  // The cast is allowed because NewType created the object non-const, and no caller has received
  // the pointer yet.
  auto* T = const_cast<TTypeInfo*>(MakeEnumTypeInfo(Name, Names));
  for (const auto& [Alias, Ordinal] : Aliases) T->EnumAliases.emplace_back(Alias, Ordinal);
  T->RefuseUnknownNames = true;
  return T;
}

// The static is initialised once, on the first call, even when threads race for it. Static
// initialisers elsewhere can therefore call a getter without depending on the order of translation
// units.
#define OV_ORDINAL_INFO(Getter, Name, Ord, CppType)                                              \
  const TTypeInfo* Getter() {                                                                    \
    static const TTypeInfo* T = Ordinal(Name, Ord, std::numeric_limits<CppType>::min(),         \
                                        static_cast<int64_t>(std::numeric_limits<CppType>::max())); \
    return T;                                                                                    \
  }
OV_ORDINAL_INFO(TypeInfoShortInt, "ShortInt", TOrdType::otSByte, int8_t)
OV_ORDINAL_INFO(TypeInfoByte, "Byte", TOrdType::otUByte, uint8_t)
OV_ORDINAL_INFO(TypeInfoSmallInt, "SmallInt", TOrdType::otSWord, int16_t)
OV_ORDINAL_INFO(TypeInfoWord, "Word", TOrdType::otUWord, uint16_t)
OV_ORDINAL_INFO(TypeInfoInteger, "Integer", TOrdType::otSLong, int32_t)
OV_ORDINAL_INFO(TypeInfoCardinal, "Cardinal", TOrdType::otULong, uint32_t)
#undef OV_ORDINAL_INFO

const TTypeInfo* TypeInfoAlphaColor() {
  // Has the same range as Cardinal but a name and a description of its own, so a property can be
  // declared with it through TypeAs.
  static const TTypeInfo* T = Ordinal("TAlphaColor", TOrdType::otULong, 0, UINT32_MAX);
  return T;
}

const TTypeInfo* TypeInfoInt64() {
  static const TTypeInfo* T = Ordinal("Int64", TOrdType::otSLong, INT64_MIN, INT64_MAX, TTypeKind::tkInt64);
  return T;
}
const TTypeInfo* TypeInfoUInt64() {
  // Ordinal takes its bounds as int64_t, so the upper one is INT64_MAX, and ParseInteger refuses
  // text above it.
  static const TTypeInfo* T = Ordinal("UInt64", TOrdType::otULong, 0, INT64_MAX, TTypeKind::tkInt64);
  return T;
}
const TTypeInfo* TypeInfoSingle() {
  static const TTypeInfo* T = [] {
    TTypeInfo* I = NewType(TTypeKind::tkFloat, "Single");
    I->FloatType = TFloatType::ftSingle;
    return I;
  }();
  return T;
}
const TTypeInfo* TypeInfoDouble() {
  static const TTypeInfo* T = [] {
    TTypeInfo* I = NewType(TTypeKind::tkFloat, "Double");
    I->FloatType = TFloatType::ftDouble;
    return I;
  }();
  return T;
}
const TTypeInfo* TypeInfoBoolean() {
  // The order of the names sets the ordinals: False is 0 and True is 1.
  static const TTypeInfo* T = MakeEnumTypeInfo("Boolean", {"False", "True"});
  return T;
}
const TTypeInfo* TypeInfoString() {
  static const TTypeInfo* T = NewType(TTypeKind::tkUString, "string");
  return T;
}
const TTypeInfo* TypeInfoGUID() {
  static const TTypeInfo* T = NewType(TTypeKind::tkRecord, "TGUID");
  return T;
}

// Classes are matched by metaclass pointer, not by name. C must not be null, because its Name is
// read when no description exists yet.
const TTypeInfo* ClassTypeInfo(TClass C) {
  // One description per class, made on first use.
  static std::mutex Lock;
  static std::vector<TTypeInfo*>* Known = new std::vector<TTypeInfo*>;
  // Held over both the search and the insertion; otherwise two threads could each miss the class
  // and make two descriptions of it. NewType takes its own lock inside this one.
  std::lock_guard<std::mutex> G(Lock);
  for (TTypeInfo* T : *Known)
    if (T->ClassType == C) return T;
  TTypeInfo* T = NewType(TTypeKind::tkClass, C->Name);
  T->ClassType = C;
  Known->push_back(T);
  return T;
}

namespace detail {
namespace {
// Kept per thread, so a thread sees just the classes it is defining itself and not one half
// described by another thread.
thread_local std::vector<std::pair<const std::type_info*, TClass>> GBeingDefined;
}
// Compares type_info objects by value, since their addresses may differ between shared libraries
// for the same type. On nullptr, DefineClass falls back to the parent's StaticClass.
TClass ClassBeingDefined(const std::type_info& Type) {
  for (auto& [T, C] : GBeingDefined)
    if (*T == Type) return C;
  return nullptr;
}
void KeepMetaClass(TClass C) {
  // Metaclasses live for the whole process, also those of a package that was unloaded (loaded again,
  // it defines its classes anew). This list holds them as the process's own, so that a leak check
  // tells them from memory that was lost.
  static std::mutex Lock;
  static std::vector<TClass>* All = new std::vector<TClass>;
  std::lock_guard<std::mutex> G(Lock);
  All->push_back(C);
}
// A class adds an entry and nullptr removes the first one for Type. DefineClass makes the two
// calls as a pair around Describe, also when Describe throws, so no stale entry stays behind.
void NoteClassBeingDefined(const std::type_info& Type, TClass C) {
  if (C) {
    GBeingDefined.emplace_back(&Type, C);
    return;
  }
  for (auto It = GBeingDefined.begin(); It != GBeingDefined.end(); ++It)
    if (*It->first == Type) {
      // Erasing invalidates the iterator, so the loop must end here.
      GBeingDefined.erase(It);
      return;
    }
}
}  // namespace detail

// Makes a new description on each call, unlike ClassTypeInfo, so two calls with equal arguments
// return different pointers.
const TTypeInfo* InterfaceTypeInfo(const char* Name, const TGUID& IID) {
  TTypeInfo* T = NewType(TTypeKind::tkInterface, Name);
  T->Guid = IID;
  return T;
}

const TTypeInfo* ArrayTypeInfo(const TTypeInfo* Element) {
  // Element must not be null. For Integer the name becomes "TArray<Integer>".
  TTypeInfo* T = NewType(TTypeKind::tkDynArray, "TArray<" + Element->Name + ">");
  T->ElementType = Element;
  return T;
}

const TTypeInfo* SetTypeInfo(const TTypeInfo* Element) {
  TTypeInfo* T = NewType(TTypeKind::tkSet, "set of " + Element->Name);
  T->ElementType = Element;
  return T;
}

const TTypeInfo* RecordTypeInfo(const char* Name) { return NewType(TTypeKind::tkRecord, Name); }

const TTypeInfo* MethodTypeInfo(const char* Name) { return NewType(TTypeKind::tkMethod, Name); }

// A method declared again in a descendant hides the parent's, because the descendant's list is
// searched first. A null class gives nullptr.
const TMethodInfo* FindMethod(TClass C, const std::string& Name) {
  for (; C; C = C->Parent)
    for (const TMethodInfo* M : C->OwnMethods)
      if (CompareText(M->Name, Name) == 0) return M;
  return nullptr;
}

// The reverse of FindMethod: the type is compared first, then Is checks that the handler is this
// method bound to this very Instance. The same method bound to another object does not match, and
// the result is then empty.
std::string MethodName(TObject* Instance, const TValue& Handler) {
  if (!Instance) return {};
  for (TClass C = Instance->ClassType(); C; C = C->Parent)
    for (const TMethodInfo* M : C->OwnMethods)
      if (M->Type->SameType(Handler.TypeInfo()) && M->Is(Instance, Handler)) return M->Name;
  return {};
}

// --- properties -------------------------------------------------------------------------------------

TValue TPropInfo::GetValue(TObject* Instance) const {
  if (!Getter) throw EPropertyError("Property " + Name + " is write-only");
  return Getter(Instance);
}

void TPropInfo::SetValue(TObject* Instance, const TValue& V) const {
  // Checked before the interceptor runs, so a property without a setter throws even when its
  // writes are intercepted.
  if (!Setter) throw EPropertyError("Property " + Name + " is read-only");
  // The setter is called from here only when RunInterceptedSetter returns false.
  if (!detail::RunInterceptedSetter(Instance, *this, V)) Setter(Instance, V);
}

std::vector<const TPropInfo*> GetPropList(TClass C) {
  std::vector<const TPropInfo*> Out;
  // Descendants come first, and a parent's property is skipped when its name is already listed. If
  // both declare Width, only the descendant's entry appears, the same one GetPropInfo finds.
  for (; C; C = C->Parent)
    for (const TPropInfo* P : C->OwnProperties)
      if (std::none_of(Out.begin(), Out.end(), [&](const TPropInfo* Q) { return SameAsciiText(Q->Name, P->Name); }))
        Out.push_back(P);
  return Out;
}

const TPropInfo* GetPropInfo(TClass C, const std::string& Name) {
  for (; C; C = C->Parent)
    for (const TPropInfo* P : C->OwnProperties)
      if (SameAsciiText(P->Name, Name)) return P;
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const std::string& Name) {
  return Instance ? GetPropInfo(Instance->ClassType(), Name) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, const std::string& Name) {
  return GetPropInfo(Instance, Name) != nullptr;
}

namespace {
// A null Instance ends in the same "does not exist" error as an unknown name, because GetPropInfo
// returns nullptr for both. Getters and setters reached through here thus get a real object.
const TPropInfo& RequireProp(TObject* Instance, const std::string& Name) {
  const TPropInfo* P = GetPropInfo(Instance, Name);
  if (!P) throw EPropertyError("Property " + Name + " does not exist");
  return *P;
}
}  // namespace

TValue GetPropValue(TObject* Instance, const std::string& Name) {
  return RequireProp(Instance, Name).GetValue(Instance);
}

void SetPropValue(TObject* Instance, const std::string& Name, const TValue& V) {
  RequireProp(Instance, Name).SetValue(Instance, V);
}

}  // namespace rtl
