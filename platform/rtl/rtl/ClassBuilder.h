#pragma once
// Describing a class's published properties, used in the body of OV_DEFINE_CLASS:
//
//   OV_DEFINE_CLASS(TShape, "Unit.Name") {
//     B.Property("Width", &TShape::GetWidth, &TShape::SetWidth).Default(10);
//     B.Property("Caption", &TShape::FCaption, &TShape::SetCaption).Stored(&TShape::IsCaptionStored);
//     B.ReadOnly("Count", &TShape::GetCount);
//     B.Property("FillColor", &TShape::GetFillColor, &TShape::SetFillColor).TypeAs(rtl::TypeInfoAlphaColor());
//   }
//
// A getter is a const member function or a data member; a setter a member function taking the value or
// a data member. The value type comes from the getter.
#include <functional>
#include <type_traits>

#include "rtl/Object.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace rtl {

class TPropBuilder {
public:
  explicit TPropBuilder(TPropInfo* P) : FProp(P) {}
  TPropBuilder& Default(int64_t V) {
    FProp->Default = V;
    return *this;
  }
  TPropBuilder& NoDefault() {
    FProp->Default.reset();
    return *this;
  }
  TPropBuilder& Stored(bool V) {
    FProp->StoredProc = nullptr;
    FProp->StoredConst = V;
    return *this;
  }
  template <class T>
  TPropBuilder& Stored(bool (T::*Pred)() const) {
    FProp->StoredProc = [Pred](TObject* O) { return (static_cast<T*>(O)->*Pred)(); };
    return *this;
  }
  TPropBuilder& Stored(std::function<bool(TObject*)> Pred) {
    FProp->StoredProc = std::move(Pred);
    return *this;
  }
  // Declares the property with a named ordinal type that shares its C++ type with others (a
  // TAlphaColor is a uint32_t): values read are of that type, values written may be any integer.
  TPropBuilder& TypeAs(const TTypeInfo* Type) {
    FProp->PropType = Type;
    if (FProp->Getter)
      FProp->Getter = [Get = std::move(FProp->Getter), Type](TObject* O) {
        return TValue::FromOrdinal(Type, Get(O).AsOrdinal());
      };
    return *this;
  }

private:
  TPropInfo* FProp;
};

template <class T>
class TClassBuilder {
public:
  explicit TClassBuilder(TMetaClass* M) : FMeta(M) {}

  template <class G, class S>
  TPropBuilder Property(const char* Name, G Getter, S Setter) {
    using V = std::decay_t<std::invoke_result_t<G, T*>>;
    TPropInfo* P = Add(Name, TypeInfoOf<V>());
    P->Getter = MakeGetter<V>(Getter);
    P->Setter = [Setter](TObject* O, const TValue& X) {
      T* Self = dynamic_cast<T*>(O);
      if constexpr (std::is_member_object_pointer_v<S>)
        Self->*Setter = X.AsType<V>();
      else
        std::invoke(Setter, Self, X.AsType<V>());
    };
    return TPropBuilder(P);
  }

  template <class G>
  TPropBuilder ReadOnly(const char* Name, G Getter) {
    using V = std::decay_t<std::invoke_result_t<G, T*>>;
    TPropInfo* P = Add(Name, TypeInfoOf<V>());
    P->Getter = MakeGetter<V>(Getter);
    return TPropBuilder(P);
  }

  // A published method, which form files may name as the handler of an event of its signature.
  template <class M>
  void Method(const char* Name, M Member) {
    using E = TMethod<typename detail::TMemberSig<M>::Sig>;
    auto* I = new TMethodInfo;  // lives as long as the metaclass
    I->Name = Name;
    I->Type = TypeInfoOf<E>();
    I->Owner = FMeta;
    I->Bind = [Member](TObject* O) { return TValue::From(E::template Make<T>(dynamic_cast<T*>(O), Member)); };
    I->Is = [Member](TObject* O, const TValue& V) {
      E H;
      return V.TryAsType(H) && H == E::template Make<T>(dynamic_cast<T*>(O), Member);
    };
    FMeta->OwnMethods.push_back(I);
  }

  // Replaces the default factory (for classes whose constructor takes arguments).
  void Factory(TObject* (*F)()) { FMeta->Factory = F; }

private:
  template <class V, class G>
  static std::function<TValue(TObject*)> MakeGetter(G Getter) {
    return [Getter](TObject* O) {
      T* Self = dynamic_cast<T*>(O);
      return TValue::From<V>(std::invoke(Getter, Self));
    };
  }
  TPropInfo* Add(const char* Name, const TTypeInfo* Type) {
    auto* P = new TPropInfo;  // lives as long as the metaclass, i.e. the process
    P->Name = Name;
    P->PropType = Type;
    P->Owner = FMeta;
    FMeta->OwnProperties.push_back(P);
    return P;
  }
  TMetaClass* FMeta;
};

template <class T>
TClass DefineClass(const char* Name, const char* Unit, void (*Describe)(TClassBuilder<T>&)) {
  auto* M = new TMetaClass;  // metaclasses live for the whole process
  detail::KeepMetaClass(M);
  M->Name = Name;
  M->UnitName = Unit;
  // A parent that is itself still describing its properties (it publishes a property of this class)
  // is found among the classes being defined.
  TClass Parent = detail::ClassBeingDefined(typeid(typename T::inherited));
  M->Parent = Parent ? Parent : T::inherited::StaticClass();
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    M->Factory = []() -> TObject* { return Create<T>(); };
  TClassBuilder<T> B(M);
  detail::NoteClassBeingDefined(typeid(T), M);
  try {
    Describe(B);
  } catch (...) {
    detail::NoteClassBeingDefined(typeid(T), nullptr);
    throw;
  }
  detail::NoteClassBeingDefined(typeid(T), nullptr);
  return M;
}

}  // namespace rtl
