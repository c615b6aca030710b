/*
 * Pairs a type descriptor (FType) with a payload (FData), so that code can hand a value on without
 * knowing its C++ type. From derives both from the static type at compile time, while factories
 * such as FromOrdinal are given the descriptor at run time. AsType goes the other way, choosing a
 * reader by the target type. The payload alone does not identify the value, since ordinals and set
 * masks share the int64_t slot. TValueTraits tells both templates which types are interfaces,
 * arrays or sets; whatever matches no branch travels as a record in std::any.
 */
#pragma once
// TValue: a value together with its exact type (the class library's RTTI value), with the conversions
// the class library allows between kinds.
#include <any>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "rtl/Geometry.h"
#include "rtl/Set.h"
#include "rtl/TypeInfo.h"

// These specialise a template of namespace rtl, so they stand outside it, and they must come
// before anything asks for the type information of either record: the primary TTypeInfoOf has no
// definition to fall back on.
OV_RECORD_INFO(rtl::TPointF, "TPointF")
OV_RECORD_INFO(rtl::TRectF, "TRectF")

namespace rtl {

const TTypeInfo* SetTypeInfo(const TTypeInfo* Element);
template <class E>
struct TTypeInfoOf<TSet<E>> {
  static const TTypeInfo* Get() {
    // Built on the first call for this E and then reused, so later calls return the same
    // descriptor.
    static const TTypeInfo* Info = SetTypeInfo(TypeInfoOf<E>());
    return Info;
  }
};

class TValue {
public:
  TValue() = default;
  TValue(int32_t V) { *this = From(V); }
  TValue(uint32_t V) { *this = From(V); }
  TValue(int64_t V) { *this = From(V); }
  TValue(float V) { *this = From(V); }
  TValue(double V) { *this = From(V); }
  TValue(bool V) { *this = From(V); }
  // Without this overload a string literal would convert to bool, which C++ prefers to building a
  // std::string. V must not be null.
  TValue(const char* V) { *this = From(std::string(V)); }
  TValue(std::string V) { *this = From(std::move(V)); }
  TValue(const TPointF& V) { *this = From(V); }
  TValue(const TRectF& V) { *this = From(V); }
  TValue(const TGUID& V) { *this = From(V); }
  // A live object is typed by its run-time class; null has no class to ask, so it is typed as
  // TObject.
  TValue(TObject* V) { *this = FromObject(V, V ? V->ClassType() : TObject::StaticClass()); }

  // The value of a C++ type with that type's information.
  template <class T>
  static TValue From(const T& V);
  // For types that C++ cannot tell apart: From labels every uint32_t a Cardinal, so a colour needs
  // TypeInfoAlphaColor passed here.
  static TValue FromOrdinal(const TTypeInfo* Type, int64_t Ordinal);
  static TValue FromFloat(const TTypeInfo* Type, double V);
  static TValue FromObject(TObject* Obj, TClass DeclaredClass);
  static TValue FromInterface(const TTypeInfo* Type, IPtr<IInterface> Intf);
  static TValue FromArray(const TTypeInfo* ArrayType, std::vector<TValue> Items);
  static TValue FromSetBits(const TTypeInfo* SetType, uint64_t Bits);
  // Parses Text as a value of Type: integers (decimal or "$" hex), floats (invariant "."), enumeration
  // names, Boolean names, sets "[a,b]", strings as they are. Raises EConvertError on bad text.
  static TValue FromString(const TTypeInfo* Type, const std::string& Text);

  // Only the missing type makes a value empty; a null pointer stored by From still has its class
  // type and is not empty.
  bool IsEmpty() const { return FType == nullptr; }
  const TTypeInfo* TypeInfo() const { return FType; }
  TTypeKind Kind() const { return FType ? FType->Kind : TTypeKind::tkUnknown; }
  bool IsOrdinal() const { return FType && (FType->IsOrdinal()); }
  bool IsObject() const { return Kind() == TTypeKind::tkClass; }
  bool IsArray() const { return Kind() == TTypeKind::tkDynArray || Kind() == TTypeKind::tkArray; }
  template <class T>
  bool IsType() const;

  // Conversions; EInvalidCast when the kinds do not convert (or an ordinal is out of the target range).
  template <class T>
  T AsType() const;
  // Out keeps its old value on failure, because AsType throws before the assignment. Exceptions
  // other than EInvalidCast pass through.
  template <class T>
  bool TryAsType(T& Out) const {
    try {
      Out = AsType<T>();
      return true;
    } catch (const EInvalidCast&) {
      return false;
    }
  }
  int64_t AsOrdinal() const;  // integers, enumerations, Booleans, characters
  int64_t AsInt64() const;    // integer kinds only
  int32_t AsInteger() const;
  double AsExtended() const;  // floats and integers
  bool AsBoolean() const;
  std::string AsString() const;  // string kinds only
  TObject* AsObject() const;
  IPtr<IInterface> AsInterface() const;
  uint64_t AsSetBits() const;
  size_t GetArrayLength() const;
  const TValue& GetArrayElement(size_t Index) const;

  // Text of any value: numbers invariant and float exact, names for enumerations and sets, class name
  // for objects, "(empty)" for nothing.
  std::string ToString() const;

  friend bool operator==(const TValue& A, const TValue& B);

private:
  int64_t CheckedOrdinal(int64_t Min, int64_t Max) const;
  TObject* ObjectAs(TClass C) const;
  // The caller takes over the counted reference; AsType hands it to T::Adopt.
  void* InterfaceAs(const TGUID& IID) const;  // counted
  const std::any& Record(const TTypeInfo* Type) const;

  // Not owned; the descriptor must outlive every value that points to it.
  const TTypeInfo* FType = nullptr;
  // Objects are held as plain pointers, so a TValue does not keep its object alive.
  std::variant<std::monostate, int64_t, double, std::string, std::any, IPtr<IInterface>, TObject*,
               std::vector<TValue>>
      FData;

  template <class T>
  friend struct TValueTraits;
};

// Left undefined on purpose: for an unlisted type the requires checks in From and AsType are
// simply false, and the next branch is tried.
template <class T>
struct TValueTraits;

template <class T>
TValue TValue::From(const T& V) {
  TValue R;
  R.FType = TypeInfoOf<T>();
  // Integers, enumerations and Booleans widen to int64_t and floats to double; FType remembers the
  // original width. A pointer is typed by its declared class T here, unlike in the TObject*
  // constructor, which asks the instance.
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T>)
    R.FData = static_cast<int64_t>(V);
  else if constexpr (std::is_floating_point_v<T>)
    R.FData = static_cast<double>(V);
  else if constexpr (std::is_same_v<T, std::string>)
    R.FData = V;
  else if constexpr (std::is_pointer_v<T>)
    R.FData = static_cast<TObject*>(V);
  else if constexpr (requires { typename TValueTraits<T>::IsInterface; })
    R.FData = IPtr<IInterface>(V ? static_cast<IInterface*>(V.Get()) : nullptr);
  else if constexpr (requires { typename TValueTraits<T>::IsArray; }) {
    std::vector<TValue> Items;
    Items.reserve(V.size());
    // Each item becomes a full TValue with its own type, so a vector holding 1 and 2 as int32_t
    // yields two Integer values, and nested vectors recurse.
    for (const auto& I : V) Items.push_back(From(I));
    R.FData = std::move(Items);
  } else if constexpr (requires { typename TValueTraits<T>::IsSet; })
    R.FData = static_cast<int64_t>(V.Bits());
  else
    R.FData = std::any(V);
  return R;
}

template <class I>
struct TValueTraits<IPtr<I>> {
  using IsInterface = void;
};
template <class T>
struct TValueTraits<std::vector<T>> {
  using IsArray = void;
};
template <class E>
struct TValueTraits<TSet<E>> {
  using IsSet = void;
};

template <class T>
bool TValue::IsType() const {
  // Kind and name must match exactly: an empty value matches nothing, and a class value does not
  // match an ancestor's type.
  return FType && FType->SameType(TypeInfoOf<T>());
}

template <class T>
T TValue::AsType() const {
  // The order matters, as bool is also an integral type and must be caught first. Integral targets
  // pass their own limits to CheckedOrdinal, for example 0 and 255 for uint8_t; uint64_t passes
  // INT64_MAX, because its real maximum would turn into -1 as an int64_t.
  if constexpr (std::is_same_v<T, TValue>)
    return *this;
  else if constexpr (std::is_same_v<T, bool>)
    return AsBoolean();
  else if constexpr (std::is_enum_v<T>) {
    // An ordinal means something only within its own enumeration, so a plain integer or another
    // enumeration is refused.
    if (!IsType<T>()) throw EInvalidCast("Invalid class typecast");
    return static_cast<T>(AsOrdinal());
  } else if constexpr (std::is_integral_v<T>)
    return static_cast<T>(CheckedOrdinal(static_cast<int64_t>(std::numeric_limits<T>::min()),
                                         std::is_same_v<T, uint64_t> ? INT64_MAX
                                                                     : static_cast<int64_t>(std::numeric_limits<T>::max())));
  else if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(AsExtended());
  else if constexpr (std::is_same_v<T, std::string>)
    return AsString();
  else if constexpr (std::is_pointer_v<T>)
    return static_cast<T>(ObjectAs(std::remove_pointer_t<T>::StaticClass()));
  else if constexpr (requires { typename TValueTraits<T>::IsInterface; })
    return T::Adopt(static_cast<typename std::remove_pointer_t<decltype(T().Get())>*>(
        InterfaceAs(std::remove_pointer_t<decltype(T().Get())>::IID)));
  else if constexpr (requires { typename TValueTraits<T>::IsArray; }) {
    T Out;
    // Items are converted one by one to the target's element type, so the first one that does not
    // convert ends the whole call with its exception.
    for (size_t I = 0, N = GetArrayLength(); I < N; ++I)
      Out.push_back(GetArrayElement(I).template AsType<typename T::value_type>());
    return Out;
  } else if constexpr (requires { typename TValueTraits<T>::IsSet; }) {
    // A mask says nothing about which element type it belongs to, so the set types must match
    // before the bits are reused.
    if (!IsType<T>()) throw EInvalidCast("Invalid class typecast");
    return T::FromBits(AsSetBits());
  } else
    return std::any_cast<T>(Record(TypeInfoOf<T>()));
}

}  // namespace rtl
