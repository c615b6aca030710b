#pragma once
// Run-time type information: type descriptions and published properties. Classes describe their
// properties in declaration order (rtl/ClassBuilder.h); lookups by name ignore ASCII case.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "rtl/Guid.h"
#include "rtl/Method.h"
#include "rtl/Object.h"

namespace rtl {

class TValue;

enum class TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

enum class TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
  TTypeKind Kind = TTypeKind::tkUnknown;
  std::string Name;
  TOrdType OrdType = TOrdType::otSLong;    // tkInteger, tkEnumeration
  TFloatType FloatType = TFloatType::ftDouble;
  int64_t MinValue = 0, MaxValue = 0;      // ordinal range
  std::vector<std::string> EnumNames;      // tkEnumeration: names by ordinal
  // tkEnumeration: further names read as an ordinal (older stored names); never written.
  std::vector<std::pair<std::string, int64_t>> EnumAliases;
  // tkEnumeration: a stored name that is neither a name nor an alias is an error for readers, not
  // a value to skip (set for types whose stored names changed).
  bool RefuseUnknownNames = false;
  const TTypeInfo* ElementType = nullptr;  // tkSet, tkDynArray
  TClass ClassType = nullptr;              // tkClass
  TGUID Guid;                              // tkInterface

  bool IsOrdinal() const {
    return Kind == TTypeKind::tkInteger || Kind == TTypeKind::tkInt64 || Kind == TTypeKind::tkEnumeration ||
           Kind == TTypeKind::tkChar || Kind == TTypeKind::tkWChar;
  }
  // Enumeration name of an ordinal, "" when out of range.
  std::string GetEnumName(int64_t Ordinal) const;
  // Ordinal of an enumeration name (or alias) ignoring ASCII case, -1 when unknown.
  int64_t GetEnumValue(const std::string& Name) const;
  // Types from different modules are distinct objects; they are the same type when kind and name match.
  bool SameType(const TTypeInfo* Other) const {
    return Other && (Other == this || (Other->Kind == Kind && Other->Name == Name));
  }
};

// A published property.
struct TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  TClass Owner = nullptr;                                 // the class that declares it
  std::function<TValue(TObject*)> Getter;                  // empty: write-only
  std::function<void(TObject*, const TValue&)> Setter;     // empty: read-only
  std::function<bool(TObject*)> StoredProc;                // empty: StoredConst
  bool StoredConst = true;
  std::optional<int64_t> Default;                          // ordinal and set properties only

  bool IsReadable() const { return bool(Getter); }
  bool IsWritable() const { return bool(Setter); }
  bool IsStored(TObject* Instance) const { return StoredProc ? StoredProc(Instance) : StoredConst; }
  TValue GetValue(TObject* Instance) const;
  void SetValue(TObject* Instance, const TValue& V) const;
};

// A published method: a member function that form files name as an event handler ("OnClick =
// Button1Click"). Bind makes the handler for an instance; Is tells whether a handler is this method of
// that instance.
struct TMethodInfo {
  std::string Name;
  const TTypeInfo* Type = nullptr;  // the event type (tkMethod) the method fits
  TClass Owner = nullptr;
  std::function<TValue(TObject*)> Bind;
  std::function<bool(TObject*, const TValue&)> Is;
};

// The published method of that name (ASCII case ignored) of C or an ancestor; nullptr when none.
const TMethodInfo* FindMethod(TClass C, const std::string& Name);
// The name of the published method of Instance's class that Handler is bound to ("" when none).
std::string MethodName(TObject* Instance, const TValue& Handler);

// Own properties first, in declaration order, then those of each parent; a property redeclared in a
// descendant hides its ancestor's.
std::vector<const TPropInfo*> GetPropList(TClass C);
const TPropInfo* GetPropInfo(TClass C, const std::string& Name);
const TPropInfo* GetPropInfo(const TObject* Instance, const std::string& Name);
bool IsPublishedProp(const TObject* Instance, const std::string& Name);
// By name; EPropertyError "Property <name> does not exist" when missing or not readable/writable.
TValue GetPropValue(TObject* Instance, const std::string& Name);
void SetPropValue(TObject* Instance, const std::string& Name, const TValue& V);

// --- type information of C++ types ------------------------------------------------------------------

const TTypeInfo* MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names);
// With aliases; such a type refuses unknown names (RefuseUnknownNames).
const TTypeInfo* MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names,
                                  std::initializer_list<std::pair<const char*, int64_t>> Aliases);

template <class T>
struct TTypeInfoOf;  // specialised below and by OV_ENUM_INFO, OV_RECORD_INFO

template <class T>
const TTypeInfo* TypeInfoOf() {
  return TTypeInfoOf<T>::Get();
}

#define OV_BUILTIN_TYPE_INFO(CppType, Getter)          \
  const TTypeInfo* Getter();                           \
  template <>                                          \
  struct TTypeInfoOf<CppType> {                        \
    static const TTypeInfo* Get() { return Getter(); } \
  };
OV_BUILTIN_TYPE_INFO(int8_t, TypeInfoShortInt)
OV_BUILTIN_TYPE_INFO(uint8_t, TypeInfoByte)
OV_BUILTIN_TYPE_INFO(int16_t, TypeInfoSmallInt)
OV_BUILTIN_TYPE_INFO(uint16_t, TypeInfoWord)
OV_BUILTIN_TYPE_INFO(int32_t, TypeInfoInteger)
OV_BUILTIN_TYPE_INFO(uint32_t, TypeInfoCardinal)
OV_BUILTIN_TYPE_INFO(int64_t, TypeInfoInt64)
OV_BUILTIN_TYPE_INFO(uint64_t, TypeInfoUInt64)
OV_BUILTIN_TYPE_INFO(float, TypeInfoSingle)
OV_BUILTIN_TYPE_INFO(double, TypeInfoDouble)
OV_BUILTIN_TYPE_INFO(bool, TypeInfoBoolean)
OV_BUILTIN_TYPE_INFO(std::string, TypeInfoString)
OV_BUILTIN_TYPE_INFO(TGUID, TypeInfoGUID)
#undef OV_BUILTIN_TYPE_INFO

// The 32-bit ARGB colour: a Cardinal to C++, but a type of its own to type information, so that
// readers and writers can tell a colour property from a number (see TPropBuilder::TypeAs).
const TTypeInfo* TypeInfoAlphaColor();

// Object references: T* where T is a TObject descendant.
const TTypeInfo* ClassTypeInfo(TClass C);
namespace detail {
// While a class describes its own properties, its metaclass is not published yet: a property typed as
// the class itself finds it here instead of recursing into StaticClass.
TClass ClassBeingDefined(const std::type_info& Type);
void NoteClassBeingDefined(const std::type_info& Type, TClass C);
void KeepMetaClass(TClass C);
}  // namespace detail
template <class T>
struct TTypeInfoOf<T*> {
  static const TTypeInfo* Get() {
    TClass C = detail::ClassBeingDefined(typeid(T));
    return ClassTypeInfo(C ? C : T::StaticClass());
  }
};

// Interface references.
const TTypeInfo* InterfaceTypeInfo(const char* Name, const TGUID& IID);
template <class I>
struct TTypeInfoOf<IPtr<I>> {
  static const TTypeInfo* Get() {
    static const TTypeInfo* Info = InterfaceTypeInfo(typeid(I).name(), I::IID);
    return Info;
  }
};

// Dynamic arrays.
const TTypeInfo* ArrayTypeInfo(const TTypeInfo* Element);
template <class T>
struct TTypeInfoOf<std::vector<T>> {
  static const TTypeInfo* Get() {
    static const TTypeInfo* Info = ArrayTypeInfo(TypeInfoOf<T>());
    return Info;
  }
};

const TTypeInfo* RecordTypeInfo(const char* Name);

// Event types ("procedure of object"): one type per signature.
const TTypeInfo* MethodTypeInfo(const char* Name);
template <class Sig>
struct TTypeInfoOf<TMethod<Sig>> {
  static const TTypeInfo* Get() {
    static const TTypeInfo* Info = MethodTypeInfo(typeid(Sig).name());
    return Info;
  }
};

}  // namespace rtl

// At namespace scope after an enumeration (outside any namespace, with the qualified type): its type
// name and member names in order, for type information and streaming.
#define OV_ENUM_INFO(EnumType, TypeName, ...)                                           \
  template <>                                                                           \
  struct rtl::TTypeInfoOf<EnumType> {                                                   \
    static const ::rtl::TTypeInfo* Get() {                                              \
      static const ::rtl::TTypeInfo* Info = ::rtl::MakeEnumTypeInfo(TypeName, {__VA_ARGS__}); \
      return Info;                                                                      \
    }                                                                                   \
  };

// At namespace scope (outside any namespace): a record type (plain struct) that TValue may carry.
#define OV_RECORD_INFO(RecordType, TypeName)                            \
  template <>                                                           \
  struct rtl::TTypeInfoOf<RecordType> {                                 \
    static const ::rtl::TTypeInfo* Get() {                              \
      static const ::rtl::TTypeInfo* Info = ::rtl::RecordTypeInfo(TypeName); \
      return Info;                                                      \
    }                                                                   \
  };
