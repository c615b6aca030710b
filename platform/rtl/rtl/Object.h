#pragma once
// The object model: TObject with its metaclass, creation through the factory and freeing with the
// construction and destruction hooks, and the registry of classes by name.
//
// The original platform dispatches virtual calls made in constructors and destructors to the most
// derived class; C++ does not. Work that must reach overrides goes into AfterConstruction() (run by
// Create<T>/New<T> after the constructor) and BeforeDestruction() (run by Free() and by the final
// Release before the destructor).
//
// A class declares its metaclass with OV_CLASS(TName, TParent) in its body and defines it in its source
// file with OV_DEFINE_CLASS(TName, "Unit.Name") { ...published properties, see rtl/ClassBuilder.h... }.
#include <atomic>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Guid.h"
#include "rtl/Interface.h"

namespace rtl {

class TObject;
struct TMetaClass;
struct TPropInfo;
struct TMethodInfo;
using TClass = const TMetaClass*;

namespace detail {
struct TObjectExtra;  // lazily allocated monitor and weak-reference anchor
}

// A class at run time: its names, parent, factory and own published properties in declaration order.
struct TMetaClass {
  std::string Name;      // "TNode"
  std::string UnitName;  // "System.Beacon.Wardling.Scene"
  TClass Parent = nullptr;
  TObject* (*Factory)() = nullptr;  // nullptr for abstract classes and classes needing arguments
  std::vector<TPropInfo*> OwnProperties;
  std::vector<TMethodInfo*> OwnMethods;  // published methods: the handlers form files name

  std::string QualifiedName() const { return UnitName.empty() ? Name : UnitName + "." + Name; }
  bool InheritsFrom(TClass Ancestor) const;
  // Creates an instance through the factory (constructor, then AfterConstruction); raises
  // EAbstractError when the class has none.
  TObject* Create() const;
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType()->Name; }
  const std::string& UnitName() const { return ClassType()->UnitName; }
  bool InheritsFrom(TClass C) const { return ClassType()->InheritsFrom(C); }
  bool ClassNameIs(const std::string& Name) const;

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Runs BeforeDestruction, then deletes. Objects made by Create<T> are freed this way (or by their
  // owner), never by plain delete.
  void Free();

  // Fills Obj with interface IID when the object implements it (counted), as the class's interface
  // table says; the special IID_TObject gives the object itself, uncounted.
  virtual bool GetInterface(const TGUID& IID, void** Obj);

  // Whether the object has started to die (weak references no longer reach it).
  bool IsDying() const;

  detail::TObjectExtra& Extra();  // for TMonitor and TWeak

protected:
  void MarkDying();

private:
  std::atomic<detail::TObjectExtra*> FExtra{nullptr};
  std::atomic<bool> FDying{false};
};

// The query key that answers the implementing TObject of an interface (uncounted).
inline constexpr TGUID IID_TObject = OV_GUID("{6F7E5D4C-0B1A-4E2F-9C8D-7A6B5C4D3E2F}");

// The object that implements P, or nullptr (not counted).
template <class J>
TObject* GetObjectOf(J* P) {
  void* Obj = nullptr;
  if (P && P->QueryInterface(IID_TObject, &Obj) == S_OK) return static_cast<TObject*>(Obj);
  return nullptr;
}
template <class J>
TObject* GetObjectOf(const IPtr<J>& P) {
  return GetObjectOf(P.Get());
}

// Creates T with the hooks of the original platform: the constructor, then AfterConstruction. A failing
// AfterConstruction frees the half-made object and passes the error on.
// A counted object's count is held at 1 meanwhile and is 0 on return (see TInterfacedObject).
template <class T, class... A>
T* Create(A&&... Args) {
  T* P = new T(std::forward<A>(Args)...);
  constexpr bool Counted = requires { P->BeginConstruction(); };
  if constexpr (Counted) P->BeginConstruction();
  try {
    P->AfterConstruction();
  } catch (...) {
    delete P;
    throw;
  }
  if constexpr (Counted) P->EndConstruction();
  return P;
}

template <class T>
void FreeAndNil(T*& P) {
  T* Q = P;
  P = nullptr;
  if (Q) Q->Free();
}

// Deleter for owning smart pointers of TObject descendants.
struct TObjectFree {
  void operator()(TObject* P) const {
    if (P) P->Free();
  }
};

// dynamic_cast with the class library's "as" failure.
template <class T, class U>
T* As(U* P) {
  if (!P) return nullptr;
  if (T* R = dynamic_cast<T*>(P)) return R;
  throw EInvalidCast("Invalid class typecast");
}

// The registry of classes that may be created by name. Only registered classes are found.
void RegisterClass(TClass C);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass C);
// By unit-qualified name ("Unit.TName") or plain name, ignoring ASCII case; nullptr when unknown.
TClass GetClass(const std::string& Name);
TClass FindClass(const std::string& Name);  // raises EClassNotFound "Class <name> not found"
TObject* CreateObjectByName(const std::string& Name);


}  // namespace rtl

// In a class body: declares the metaclass accessors.
#define OV_CLASS(Name, Parent)                                           \
public:                                                                  \
  using inherited = Parent;                                              \
  static ::rtl::TClass StaticClass();                                    \
  ::rtl::TClass ClassType() const override { return StaticClass(); }     \
                                                                         \
private:

// In the class's source file, inside the class's namespace, followed by the body of the property
// description (a builder named B, see rtl/ClassBuilder.h); an empty body describes no properties.
#define OV_DEFINE_CLASS(Name, Unit)                                                           \
  static void OvDescribe_##Name(::rtl::TClassBuilder<Name>& B);                               \
  ::rtl::TClass Name::StaticClass() {                                                         \
    static const ::rtl::TClass M = ::rtl::DefineClass<Name>(#Name, Unit, &OvDescribe_##Name); \
    return M;                                                                                 \
  }                                                                                           \
  static void OvDescribe_##Name([[maybe_unused]] ::rtl::TClassBuilder<Name>& B)
