#pragma once
// Name-based access to objects for the scene, the object store and the designer: the properties of an
// object as IProperty accessors, reading and writing a property by name, enumeration names, creating an
// object from its unit-qualified class name, and sorting and filtering of property lists for display.
//
// Everything rests on one run-time type context. It lists, per class, the published properties of the
// class's type information and the public (not published) properties that a class describes next to
// them with TPublicProperties, own class first, then each parent up to the root.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Interceptor.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace wardling {

// The invocation error of a Create that cannot be called without arguments.
OV_EXCEPTION_CLASS(EInvocationError, rtl::Exception);

enum class TMemberVisibility : uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };

// A property as the type context lists it.
struct TRttiProperty {
  const rtl::TPropInfo* Info = nullptr;
  TMemberVisibility Visibility = TMemberVisibility::mvPublished;

  const std::string& GetName() const { return Info->Name; }
  const rtl::TTypeInfo* GetPropertyType() const { return Info->PropType; }
  bool IsReadable() const { return Info->IsReadable(); }
  bool IsWritable() const { return Info->IsWritable(); }
  rtl::TValue GetValue(rtl::TObject* Instance) const { return Info->GetValue(Instance); }
  void SetValue(rtl::TObject* Instance, const rtl::TValue& AValue) const { Info->SetValue(Instance, AValue); }
};

class TRttiContext {
public:
  // Own properties first (published, then public, each in declaration order), then those of each
  // parent; a name redeclared in a descendant hides the ancestor's.
  std::vector<TRttiProperty> GetProperties(rtl::TClass AClass);
  // By name, ignoring ASCII case, any visibility.
  std::optional<TRttiProperty> GetProperty(rtl::TClass AClass, const std::string& AName);
  // A registered class by its unit-qualified name (ASCII case ignored); a bare class name is not found.
  rtl::TClass FindType(const std::string& AQualifiedName);

private:
  std::mutex FLock;
  std::map<rtl::TClass, std::vector<TRttiProperty>> FCache;
};

// The unit's shared context, from first use to the unit's finalization.
TRttiContext& GetSharedRttiContext();
void FinalizeSystemBeaconWardlingRttiUtils();

// Adds a public property of the class with that unit-qualified name; the unit owns the description
// until its finalization.
void AddPublicProperty(const std::string& AQualifiedClassName, rtl::TPropInfo* AProperty);

// Describes public properties in the body of OV_DEFINE_CLASS, with the same getters and setters that
// B.Property takes:
//   TPublicProperties<TNode> P("System.Beacon.Wardling.Scene.Classes.TNode");
//   P.Property("Parent", &TNode::GetParent, &TNode::SetParent);
template <class T>
class TPublicProperties {
public:
  explicit TPublicProperties(std::string AQualifiedClassName)
      : FClassName(std::move(AQualifiedClassName)), FBuilder(&FScratch) {}

  template <class G, class S>
  void Property(const char* AName, G Getter, S Setter) {
    FBuilder.Property(AName, Getter, Setter);
    Publish();
  }
  template <class G>
  void ReadOnly(const char* AName, G Getter) {
    FBuilder.ReadOnly(AName, Getter);
    Publish();
  }

private:
  void Publish() {
    rtl::TPropInfo* P = FScratch.OwnProperties.back();
    P->Owner = nullptr;  // set to the class when the context first lists it
    AddPublicProperty(FClassName, P);
  }
  std::string FClassName;
  rtl::TMetaClass FScratch;
  rtl::TClassBuilder<T> FBuilder;
};

struct IProperty : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{42DB1DD4-A57A-4AE3-A61F-B3AA2D92F4BB}");
  // Writes the property on its object; nothing without a property.
  virtual void SetValue(const rtl::TValue& AValue) = 0;
  // Reads it; the integer 0 without a property.
  virtual rtl::TValue GetValue() = 0;
  virtual std::string GetName() = 0;
  // Whether the declared type is exactly the string type.
  virtual bool IsString() = 0;
  virtual const rtl::TTypeInfo* GetType() = 0;
  virtual bool IsPublished() = 0;
};

class TProperty : public rtl::TInterfacedObject, public IProperty {
  OV_CLASS(TProperty, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IProperty)
public:
  // Looks the property up by name in the object's class; none when missing.
  TProperty(const std::string& AName, rtl::TObject* AnObject);
  TProperty(std::optional<TRttiProperty> AProperty, rtl::TObject* AnObject);

  void SetValue(const rtl::TValue& AValue) override;
  rtl::TValue GetValue() override;
  std::string GetName() override;
  bool IsString() override;
  const rtl::TTypeInfo* GetType() override;
  bool IsPublished() override;

private:
  rtl::TObject* FObject;  // not owned
  std::optional<TRttiProperty> FProperty;
};

// The object arguments must not be nil.
std::vector<rtl::IPtr<IProperty>> GetProperties(rtl::TObject* AnObject);
std::vector<std::string> GetPropertiesNames(rtl::TObject* AnObject);
bool HasProperty(rtl::TObject* AnObject, const std::string& AName);
bool DoesObjectContainProperty(rtl::TObject* AnObject, const std::string& AName);
// The value when the property exists and can be read, else the empty value.
rtl::TValue GetObjectPropertyValue(rtl::TObject* AnObject, const std::string& AName);
// Writes when the property exists and can be written; otherwise nothing.
void SetObjectPropertyValue(rtl::TObject* AnObject, const std::string& AName, const rtl::TValue& AValue);

// The identifier of an enumeration value; the value in decimal for other ordinal types.
std::string EnumeratedToString(const rtl::TTypeInfo* ATypeInfo, int64_t AValue);
std::string EnumToString(const rtl::TValue& AValue);
// The identifiers of the values 0 .. highest of an enumeration, in order; empty for other types.
std::vector<std::string> GetEnumeratedValues(const rtl::TTypeInfo* ATypeInfo);

// A new object of the class with that unit-qualified name, or nil when the class is not registered.
// A counted object comes back with a count of 0: wrap it in a reference at once. A class that cannot
// be created without arguments raises EInvocationError.
// Watches an object's property setters: after each setter call reached through type information
// (readable properties only), PropertyChanged gets the property's value before the call and the value
// passed, whether or not it changed anything. Several interceptors can watch one object; each hears
// of every call. The watched object must outlive its interceptor.
class TObjectInterceptor : public rtl::TInterfacedObject {
  OV_CLASS(TObjectInterceptor, rtl::TInterfacedObject)
public:
  TObjectInterceptor(rtl::TObject* AnObject, bool UseInterceptor);
  ~TObjectInterceptor() override;
  virtual void PropertyChanged(const std::string& APropertyName, const rtl::TValue& AnOldValue,
                               const rtl::TValue& ANewValue) {}

protected:
  rtl::TObject* FObject;

private:
  rtl::TInterceptionToken FToken = 0;  // 0 when not intercepting
  std::vector<std::pair<rtl::TValue, rtl::TValue>> FStack;  // setter calls in progress: old, passed
};

// The interface from the object's own interface table, without taking a reference; false for nil and
// for interfaces the class does not list.
bool TransparentSupports(rtl::TObject* AnObject, const rtl::TGUID& IID, void** Intf);

rtl::TObject* CreateInstanceOfClass(const std::string& AQualifiedClassName);

template <class T>
void SwapArrays(std::vector<T>& A, std::vector<T>& B) {
  A.swap(B);
}

// Sorting and filtering of property lists for display.
class TRttiUtils {
public:
  // By name, locale-aware and ignoring case.
  struct TPropertyComparer {
    int32_t Compare(const rtl::IPtr<IProperty>& Left, const rtl::IPtr<IProperty>& Right) const;
    bool operator()(const rtl::IPtr<IProperty>& Left, const rtl::IPtr<IProperty>& Right) const {
      return Compare(Left, Right) < 0;
    }
  };

  TRttiUtils() = delete;

  // The properties whose names contain APattern, ignoring case, in their order.
  static std::vector<rtl::IPtr<IProperty>> Filter(const std::vector<rtl::IPtr<IProperty>>& APropertyArray,
                                                  const std::string& APattern);
  // Sorts by name (not stable).
  static void Sort(std::vector<rtl::IPtr<IProperty>>& APropertyArray);
  // Sorts by name, then moves the properties named in PriorityProperties (ASCII case ignored) to the
  // front in the order of that list; names that no property has leave no entry.
  static void Sort(const std::vector<std::string>& PriorityProperties,
                   std::vector<rtl::IPtr<IProperty>>& APropertyArray);
};

}  // namespace wardling
