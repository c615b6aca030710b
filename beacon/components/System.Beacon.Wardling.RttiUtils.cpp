/*
 * Looks up, reads, writes and watches object properties by name at run time. A context walks a
 * class and its ancestors once, merges their published properties with the public ones registered
 * in a global table, and caches the list per class. TProperty and the free functions go through
 * one shared context, so they see the same properties in the same order. The interceptor works
 * apart from that, hooking the setters of one object. Finalization deletes the context and the
 * registered descriptions.
 */
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"

#include <algorithm>

#include "rtl/SysUtils.h"

namespace wardling {

namespace {

// Lock guards the map's contents, while GPublicPropertiesLock guards only the pointer to the
// table.
struct TPublicPropertyTable {
  std::mutex Lock;
  std::map<std::string, std::vector<rtl::TPropInfo*>> ByClass;  // key: qualified name, ASCII lower case
};

// From first use to the unit's finalization (when the package that holds the unit is unloaded, its
// classes go too); it owns the property descriptions.
std::mutex GPublicPropertiesLock;
TPublicPropertyTable* GPublicProperties = nullptr;

TPublicPropertyTable& PublicProperties() {
  std::lock_guard<std::mutex> G(GPublicPropertiesLock);
  if (!GPublicProperties) GPublicProperties = [] {
    auto* T = new TPublicPropertyTable;
    // The reference count of every counted object is public; designers hide it by name.
    rtl::TMetaClass Scratch;
    // The builder needs a metaclass to write into, so a temporary one receives the description,
    // which is then moved to the table under the real class name.
    rtl::TClassBuilder<rtl::TInterfacedObject> B(&Scratch);
    B.ReadOnly("RefCount", &rtl::TInterfacedObject::RefCount);
    // Scratch dies when this lambda returns, so the description must not keep it as owner.
    // TRttiContext::GetProperties fills in the real class at the first lookup.
    Scratch.OwnProperties.back()->Owner = nullptr;
    T->ByClass[rtl::LowerCase(rtl::TInterfacedObject::StaticClass()->QualifiedName())].push_back(
        Scratch.OwnProperties.back());
    return T;
  }();
  return *GPublicProperties;
}

// Returns only what was registered for this very class; the walk over ancestors is the caller's.
// The result is a copy, so it can be iterated after the lock is released.
std::vector<rtl::TPropInfo*> PublicPropertiesOf(rtl::TClass AClass) {
  TPublicPropertyTable& T = PublicProperties();
  std::lock_guard<std::mutex> G(T.Lock);
  auto It = T.ByClass.find(rtl::LowerCase(AClass->QualifiedName()));
  return It == T.ByClass.end() ? std::vector<rtl::TPropInfo*>{} : It->second;
}

TRttiContext* GSharedContext = nullptr;

}  // namespace

// The table takes ownership and finalization deletes the description, so it must come from new and
// be registered only once. Register before the class or a descendant is first looked up: a list
// already cached by a context does not pick up later additions.
void AddPublicProperty(const std::string& AQualifiedClassName, rtl::TPropInfo* AProperty) {
  TPublicPropertyTable& T = PublicProperties();
  std::lock_guard<std::mutex> G(T.Lock);
  T.ByClass[rtl::LowerCase(AQualifiedClassName)].push_back(AProperty);
}

// --- TRttiContext ----------------------------------------------------------------------------------------

std::vector<TRttiProperty> TRttiContext::GetProperties(rtl::TClass AClass) {
  if (!AClass) return {};
  std::lock_guard<std::mutex> G(FLock);
  auto It = FCache.find(AClass);
  if (It != FCache.end()) return It->second;

  std::vector<TRttiProperty> List;
  // Names compare without regard to case. As the walk starts at the most derived class, a property
  // redeclared there hides the ancestor's, and within one class a published property hides a
  // public one of the same name.
  auto Hidden = [&](const std::string& Name) {
    return std::any_of(List.begin(), List.end(),
                       [&](const TRttiProperty& P) { return rtl::CompareText(P.GetName(), Name) == 0; });
  };
  for (rtl::TClass C = AClass; C; C = C->Parent) {
    for (const rtl::TPropInfo* P : C->OwnProperties)
      if (!Hidden(P->Name)) List.push_back({P, TMemberVisibility::mvPublished});
    for (rtl::TPropInfo* P : PublicPropertiesOf(C)) {
      // Registered descriptions may arrive without an owner; the class they were found under
      // becomes it.
      if (!P->Owner) P->Owner = C;
      if (!Hidden(P->Name)) List.push_back({P, TMemberVisibility::mvPublic});
    }
  }
  FCache.emplace(AClass, List);
  return List;
}

std::optional<TRttiProperty> TRttiContext::GetProperty(rtl::TClass AClass, const std::string& AName) {
  for (const TRttiProperty& P : GetProperties(AClass))
    if (rtl::CompareText(P.GetName(), AName) == 0) return P;
  return std::nullopt;
}

rtl::TClass TRttiContext::FindType(const std::string& AQualifiedName) {
  rtl::TClass C = rtl::GetClass(AQualifiedName);
  // The class found must also carry the full qualified name asked for, apart from case; otherwise
  // the answer is nullptr.
  if (!C || rtl::CompareText(C->QualifiedName(), AQualifiedName) != 0) return nullptr;
  return C;
}

TRttiContext& GetSharedRttiContext() {
  if (!GSharedContext) GSharedContext = new TRttiContext;
  return *GSharedContext;
}

void FinalizeSystemBeaconWardlingRttiUtils() {
  // The context goes first, because its cached lists point at the descriptions deleted below.
  delete GSharedContext;
  GSharedContext = nullptr;
  std::lock_guard<std::mutex> G(GPublicPropertiesLock);
  if (GPublicProperties)
    for (auto& [Class, Properties] : GPublicProperties->ByClass)
      for (rtl::TPropInfo* P : Properties) delete P;
  delete GPublicProperties;
  GPublicProperties = nullptr;
}

// --- TProperty -------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TProperty, "System.Beacon.Wardling.RttiUtils") {}

// AnObject must not be null, since its class is asked for here. An unknown name leaves FProperty
// empty, and the methods below then give neutral answers instead of failing.
TProperty::TProperty(const std::string& AName, rtl::TObject* AnObject)
    : FObject(AnObject), FProperty(GetSharedRttiContext().GetProperty(AnObject->ClassType(), AName)) {}

TProperty::TProperty(std::optional<TRttiProperty> AProperty, rtl::TObject* AnObject)
    : FObject(AnObject), FProperty(std::move(AProperty)) {}

void TProperty::SetValue(const rtl::TValue& AValue) {
  if (FProperty) FProperty->SetValue(FObject, AValue);
}

rtl::TValue TProperty::GetValue() {
  // A missing property reads as integer 0 here, whereas GetObjectPropertyValue returns an empty
  // value.
  if (!FProperty) return rtl::TValue(int32_t{0});
  return FProperty->GetValue(FObject);
}

std::string TProperty::GetName() { return FProperty ? FProperty->GetName() : std::string(); }

bool TProperty::IsString() {
  return FProperty && FProperty->GetPropertyType() &&
         FProperty->GetPropertyType()->SameType(rtl::TypeInfoOf<std::string>());
}

const rtl::TTypeInfo* TProperty::GetType() { return FProperty ? FProperty->GetPropertyType() : nullptr; }

bool TProperty::IsPublished() { return FProperty && FProperty->Visibility == TMemberVisibility::mvPublished; }

// --- functions -------------------------------------------------------------------------------------------

std::vector<rtl::IPtr<IProperty>> GetProperties(rtl::TObject* AnObject) {
  std::vector<rtl::IPtr<IProperty>> Out;
  for (const TRttiProperty& P : GetSharedRttiContext().GetProperties(AnObject->ClassType()))
    Out.push_back(rtl::NewAs<IProperty, TProperty>(P, AnObject));
  return Out;
}

std::vector<std::string> GetPropertiesNames(rtl::TObject* AnObject) {
  std::vector<std::string> Out;
  for (const TRttiProperty& P : GetSharedRttiContext().GetProperties(AnObject->ClassType())) Out.push_back(P.GetName());
  return Out;
}

bool HasProperty(rtl::TObject* AnObject, const std::string& AName) {
  return GetSharedRttiContext().GetProperty(AnObject->ClassType(), AName).has_value();
}

bool DoesObjectContainProperty(rtl::TObject* AnObject, const std::string& AName) {
  return HasProperty(AnObject, AName);
}

rtl::TValue GetObjectPropertyValue(rtl::TObject* AnObject, const std::string& AName) {
  std::optional<TRttiProperty> P = GetSharedRttiContext().GetProperty(AnObject->ClassType(), AName);
  if (!P || !P->IsReadable()) return rtl::TValue();
  return P->GetValue(AnObject);
}

void SetObjectPropertyValue(rtl::TObject* AnObject, const std::string& AName, const rtl::TValue& AValue) {
  std::optional<TRttiProperty> P = GetSharedRttiContext().GetProperty(AnObject->ClassType(), AName);
  // A missing or read-only property is skipped silently.
  if (P && P->IsWritable()) P->SetValue(AnObject, AValue);
}

std::string EnumeratedToString(const rtl::TTypeInfo* ATypeInfo, int64_t AValue) {
  if (ATypeInfo && ATypeInfo->Kind == rtl::TTypeKind::tkEnumeration) {
    std::string Name = ATypeInfo->GetEnumName(AValue);
    if (!Name.empty()) return Name;
  }
  // Reached for a null or non-enumeration type and for a value without a name: 7 then becomes "7".
  return rtl::IntToStr(static_cast<long long>(AValue));
}

std::string EnumToString(const rtl::TValue& AValue) {
  return EnumeratedToString(AValue.TypeInfo(), AValue.AsOrdinal());
}

std::vector<std::string> GetEnumeratedValues(const rtl::TTypeInfo* ATypeInfo) {
  std::vector<std::string> Out;
  if (!ATypeInfo || ATypeInfo->Kind != rtl::TTypeKind::tkEnumeration) return Out;
  // MaxValue is inclusive, so a MaxValue of 2 gives three names, each at the index of its ordinal.
  for (int64_t I = 0; I <= ATypeInfo->MaxValue; ++I) Out.push_back(ATypeInfo->GetEnumName(I));
  return Out;
}

rtl::TObject* CreateInstanceOfClass(const std::string& AQualifiedClassName) {
  rtl::TClass C = GetSharedRttiContext().FindType(AQualifiedClassName);
  if (!C) return nullptr;
  // An unknown class gives nullptr, but a known class that has no factory raises.
  if (!C->Factory) throw EInvocationError("Parameter count mismatch");
  return C->Create();
}

// --- TRttiUtils ------------------------------------------------------------------------------------------

int32_t TRttiUtils::TPropertyComparer::Compare(const rtl::IPtr<IProperty>& Left,
                                               const rtl::IPtr<IProperty>& Right) const {
  return rtl::AnsiCompareText(Left->GetName(), Right->GetName());
}

std::vector<rtl::IPtr<IProperty>> TRttiUtils::Filter(const std::vector<rtl::IPtr<IProperty>>& APropertyArray,
                                                     const std::string& APattern) {
  std::vector<rtl::IPtr<IProperty>> Out;
  for (const auto& P : APropertyArray)
    if (rtl::ContainsText(P->GetName(), APattern)) Out.push_back(P);
  return Out;
}

void TRttiUtils::Sort(std::vector<rtl::IPtr<IProperty>>& APropertyArray) {
  std::sort(APropertyArray.begin(), APropertyArray.end(), TPropertyComparer());
}

void TRttiUtils::Sort(const std::vector<std::string>& PriorityProperties,
                      std::vector<rtl::IPtr<IProperty>>& APropertyArray) {
  Sort(APropertyArray);
  // One slot per priority name, filled from the sorted list. With priorities Name, Width and
  // properties Height, Name, Align, the sort gives Align, Height, Name; Name takes slot 0, Width's
  // slot stays empty and is dropped, and the result is Name, Align, Height. A second property
  // matching a filled slot goes to Rest.
  std::vector<rtl::IPtr<IProperty>> Priority(PriorityProperties.size());
  std::vector<rtl::IPtr<IProperty>> Rest;
  for (const auto& P : APropertyArray) {
    const std::string Name = P->GetName();
    auto It = std::find_if(PriorityProperties.begin(), PriorityProperties.end(),
                           [&](const std::string& N) { return rtl::CompareText(N, Name) == 0; });
    if (It != PriorityProperties.end() && !Priority[static_cast<size_t>(It - PriorityProperties.begin())])
      Priority[static_cast<size_t>(It - PriorityProperties.begin())] = P;
    else
      Rest.push_back(P);
  }
  APropertyArray.clear();
  for (auto& P : Priority)
    if (P) APropertyArray.push_back(P);
  for (auto& P : Rest) APropertyArray.push_back(P);
}

OV_DEFINE_CLASS(TObjectInterceptor, "System.Beacon.Wardling.RttiUtils") {}

TObjectInterceptor::TObjectInterceptor(rtl::TObject* AnObject, bool UseInterceptor) : FObject(AnObject) {
  if (!UseInterceptor || !AnObject) return;
  FToken = rtl::InterceptSetters(AnObject, [this](rtl::TObject* Instance, const rtl::TPropInfo& Prop,
                                                  const rtl::TValue& Arg, const std::function<void()>& Proceed) {
    // Without a readable old value there is nothing to compare, so the setter runs and no change
    // is reported.
    if (!Prop.IsReadable()) {
      Proceed();
      return;
    }
    // The old value must be read before the setter runs. A stack is used because a setter may set
    // further properties of the same object; those nested calls push and pop above this entry.
    FStack.emplace_back(Prop.GetValue(Instance), Arg);
    try {
      Proceed();
    } catch (...) {
      // A failed setter drops its own entry, keeping the stack matched for outer calls, and
      // reports no change.
      FStack.pop_back();
      throw;
    }
    // The pair is copied and popped before the notification, so PropertyChanged may itself set
    // properties. Passed is the value handed to the setter, which can differ from what the
    // property holds afterwards.
    auto [Old, Passed] = FStack.back();
    FStack.pop_back();
    PropertyChanged(Prop.Name, Old, Passed);
  });
}

TObjectInterceptor::~TObjectInterceptor() {
  // The hook captures this, so it must be removed before the interceptor is gone. A token of 0
  // means none was installed.
  if (FToken != 0) rtl::StopInterceptingSetters(FObject, FToken);
}

bool TransparentSupports(rtl::TObject* AnObject, const rtl::TGUID& IID, void** Intf) {
  return rtl::GetInterfaceUncounted(AnObject, IID, Intf);
}

}  // namespace wardling
