/*
 * Turns objects into XML text and back by walking their published properties through the shared
 * RTTI context. Writing goes from SerializeToXML to WriteObject and WriteValue, which call each
 * other for nested objects and arrays. Reading goes from UnserializeFromXMLString to the object
 * reader, which creates an instance and hands each child element to the property it names, then on
 * to the item or array reader. Both directions share a per-thread nesting counter. The text form
 * of each type is fixed by a branch in WriteValue and a matching branch in
 * UnserializeItemFromXMLNode, so the two must change together.
 */
#include "beacon/components/System.Beacon.Wardling.Serializer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/NetEncoding.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

namespace wardling {

// --- real numbers ---------------------------------------------------------------------------------------

std::string FormatStoredReal(double AValue) {
  // NaN and the infinities leave first, because their printed form has no digits and exponent for
  // the steps below to take apart.
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
  char Buffer[40];
  // 1234.5 prints as "1.23450000000000e+03"; dropping the point and the trailing zeros leaves the
  // digits "12345" and the exponent 3, from which the text is rebuilt.
  std::snprintf(Buffer, sizeof Buffer, "%.14e", AValue);
  const char* P = Buffer;
  std::string Out;
  if (*P == '-') {
    Out += '-';
    ++P;
  }
  std::string Digits;
  for (; *P && *P != 'e'; ++P)
    if (*P != '.') Digits += *P;
  const int Exponent = std::atoi(P + 1);
  while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
  // Zero has lost all its digits by now. Returning a literal also drops a sign already put in Out,
  // so negative zero is stored as "0".
  if (Digits.empty()) return "0";
  // Exponents from -5 to 14 are written plainly and the rest with an E: 1.5e20 gives "1.5E20",
  // while 0.00001 takes the next branch and gives "0." plus four zeros plus "1".
  if (Exponent >= 15 || Exponent < -5) {
    Out += Digits[0];
    if (Digits.size() > 1) Out += "." + Digits.substr(1);
    Out += "E" + std::to_string(Exponent);
  } else if (Exponent < 0) {
    Out += "0." + std::string(static_cast<size_t>(-Exponent - 1), '0') + Digits;
  } else {
    // For 1234.5 four digits stand before the point, giving "1234.5". For 1200 the digits are just
    // "12", so two zeros are put back and no point is written.
    const size_t IntDigits = static_cast<size_t>(Exponent) + 1;
    if (Digits.size() <= IntDigits) {
      Out += Digits + std::string(IntDigits - Digits.size(), '0');
    } else {
      Out += Digits.substr(0, IntDigits) + "." + Digits.substr(IntDigits);
    }
  }
  return Out;
}

// --- Base64 and text files ------------------------------------------------------------------------------

std::string EncodeToBase64(const std::string& AText) { return rtl::Base64().Encode(AText); }
std::string DecodeFromBase64(const std::string& AText) { return rtl::Base64().Decode(AText); }

void SaveStringToPath(const std::string& AText, const std::string& APath) {
  rtl::TStringList Lines;
  Lines.SetText(AText);
  Lines.SaveToFile(APath);
}

std::string LoadStringFromPath(const std::string& APath) {
  rtl::TStringList Lines;
  Lines.LoadFromFile(APath);
  return Lines.GetText();
}

namespace {

// Names match without regard to case. The same list is handed down to nested objects, so an
// excluded name is left out at every depth.
bool IsExcluded(const std::string& AName, const std::vector<std::string>& AnExclusionList) {
  for (const std::string& E : AnExclusionList)
    if (rtl::CompareText(E, AName) == 0) return true;
  return false;
}

// Counts the objects open on this thread's current read or write.
class TNesting {
public:
  // A constructor that throws gets no destructor call, so the count is taken back by hand before
  // the exception; otherwise the thread would stay one level too deep for good.
  TNesting() {
    if (++Depth() > MaxObjectNesting) {
      --Depth();
      throw rtl::Exception(SObjectNestingTooDeep);
    }
  }
  ~TNesting() { --Depth(); }
  // A copy would count down a second time for a single count up.
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

private:
  // One counter per thread, so parallel reads and writes do not use up each other's depth. A read
  // started during a write on the same thread adds to the same count.
  static int& Depth() {
    static thread_local int D = 0;
    return D;
  }
};

bool IsStringType(const rtl::TTypeInfo* T) {
  return T && (T->Kind == rtl::TTypeKind::tkUString || T->Kind == rtl::TTypeKind::tkLString ||
               T->Kind == rtl::TTypeKind::tkWString || T->Kind == rtl::TTypeKind::tkString);
}
bool IsIntegerType(const rtl::TTypeInfo* T) {
  return T && (T->Kind == rtl::TTypeKind::tkInteger || T->Kind == rtl::TTypeKind::tkInt64);
}

// --- writing --------------------------------------------------------------------------------------------

void WriteObject(std::string& Out, rtl::TObject* AnObject, const std::vector<std::string>& AnExclusionList);

// The object behind an object or interface value; nil for a nil reference.
rtl::TObject* ReferencedObject(const rtl::TValue& V) {
  if (V.IsObject()) return V.AsObject();
  rtl::IPtr<rtl::IInterface> I = V.AsInterface();
  if (!I) return nullptr;
  rtl::TObject* O = rtl::GetObjectOf(I);
  if (!O) throw rtl::Exception(SUnsuportedSerializedProp);
  return O;
}

bool IsReference(const rtl::TValue& V) {
  return V.Kind() == rtl::TTypeKind::tkClass || V.Kind() == rtl::TTypeKind::tkInterface;
}

// Writes one value, inside an element when it has a name. The order of the tests matters: colours
// must come before integers, or they would be stored as one decimal number, and bool before the
// general enumeration branch.
void WriteValue(std::string& Out, std::string AName, const rtl::TValue& V,
                const std::vector<std::string>& AnExclusionList) {
  if (!AName.empty() && IsExcluded(AName, AnExclusionList)) return;
  // An array needs a tag to carry its count, so a nested one is stored as an "array" element
  // inside its item. The exclusion test has already run and does not see this substitute name.
  if (V.IsArray() && AName.empty()) AName = "array";
  // Nil references are left out of arrays, so the count says what follows.
  std::vector<const rtl::TValue*> Elements;
  if (V.IsArray())
    for (size_t I = 0, N = V.GetArrayLength(); I < N; ++I) {
      const rtl::TValue& E = V.GetArrayElement(I);
      if (!IsReference(E) || ReferencedObject(E)) Elements.push_back(&E);
    }
  if (!AName.empty()) {
    Out += '<';
    Out += AName;
    if (V.IsArray()) Out += " count = \"" + std::to_string(Elements.size()) + "\"";
    Out += '>';
  }
  const rtl::TTypeInfo* T = V.TypeInfo();
  if (V.IsType<rtl::TPointF>()) {
    auto P = V.AsType<rtl::TPointF>();
    Out += FormatStoredReal(P.X) + "|" + FormatStoredReal(P.Y);
  } else if (T && T->SameType(rtl::TypeInfoAlphaColor())) {
    // Stored as red, green, blue, alpha, although alpha is the top byte: $FFAA1122 becomes
    // "170|17|34|255".
    auto C = static_cast<uint32_t>(V.AsOrdinal());
    Out += std::to_string((C >> 16) & 0xFF) + "|" + std::to_string((C >> 8) & 0xFF) + "|" + std::to_string(C & 0xFF) +
           "|" + std::to_string(C >> 24);
  } else if (V.IsType<TStringPair>()) {
    auto P = V.AsType<TStringPair>();
    // Base64 text contains no bar, so the only one is the separator, whatever the key and value
    // hold. The key "a" with the value "b" becomes ":YQ==|:Yg==".
    Out += ":" + EncodeToBase64(P.Key) + "|:" + EncodeToBase64(P.Value);
  } else if (V.IsType<TIntegerPair>()) {
    auto P = V.AsType<TIntegerPair>();
    Out += std::to_string(P.Key) + "|" + std::to_string(P.Value);
  } else if (V.IsType<rtl::TRectF>()) {
    auto R = V.AsType<rtl::TRectF>();
    Out += FormatStoredReal(R.Left) + "|" + FormatStoredReal(R.Top) + "|" + FormatStoredReal(R.Right) + "|" +
           FormatStoredReal(R.Bottom);
  } else if (V.IsType<bool>()) {
    Out += V.AsBoolean() ? "True" : "False";
  } else if (IsIntegerType(T)) {
    // Every integer in decimal: one beyond Integer written as a real number would lose digits and
    // not read back.
    Out += std::to_string(V.AsInt64());
  } else if (V.IsType<rtl::TGUID>()) {
    Out += V.AsType<rtl::TGUID>().ToString();
  } else if (V.Kind() == rtl::TTypeKind::tkFloat) {
    Out += FormatStoredReal(V.AsExtended());
  } else if (IsStringType(T)) {
    Out += EscapeXMLText(V.AsString());
  } else if (IsReference(V)) {
    // A nil reference in a named property leaves an empty element, which the reader passes over.
    if (rtl::TObject* O = ReferencedObject(V)) WriteObject(Out, O, AnExclusionList);
  } else if (V.IsArray()) {
    for (const rtl::TValue* E : Elements) {
      // An object brings its own element, so it gets no item wrapper; the array reader relies on
      // this and takes the child itself as the object.
      if (IsReference(*E)) {
        WriteValue(Out, "", *E, AnExclusionList);
      } else {
        Out += "<item>";
        WriteValue(Out, "", *E, AnExclusionList);
        Out += "</item>";
      }
    }
  } else if (V.Kind() == rtl::TTypeKind::tkEnumeration) {
    // Stored by name, so reordering the enumeration keeps old texts readable while renaming a
    // member does not.
    Out += T->GetEnumName(V.AsOrdinal());
  } else {
    throw rtl::Exception(SUnsuportedSerializedProp);
  }
  if (!AName.empty()) {
    Out += "</";
    Out += AName;
    Out += '>';
  }
}

// Both class names are stored because the reader tries the short one first and then the qualified
// one. Objects that refer to each other in a circle do not recurse forever: the nesting guard
// raises once the limit is passed.
void WriteObject(std::string& Out, rtl::TObject* AnObject, const std::vector<std::string>& AnExclusionList) {
  TNesting Nesting;
  rtl::TClass C = AnObject->ClassType();
  Out += "<object class = \"";
  Out += C->Name;
  Out += "\" qualified_class = \"";
  Out += C->QualifiedName();
  Out += "\">";
  // Published properties that can be read but not written are stored too; the reader skips them.
  for (const TRttiProperty& P : GetSharedRttiContext().GetProperties(C))
    if (P.Visibility == TMemberVisibility::mvPublished && P.IsReadable())
      WriteValue(Out, P.GetName(), P.GetValue(AnObject), AnExclusionList);
  Out += "</object>";
}

// --- reading --------------------------------------------------------------------------------------------

[[noreturn]] void BadText(const std::string& Text, const rtl::TTypeInfo* Type) {
  throw rtl::EConvertError("'" + Text + "' is not a valid " + Type->Name + " value");
}

// Splits at every bar and keeps empty parts: "1|" gives "1" and "", and an empty text gives one
// empty part. Too few parts raise, while extra ones are returned and left unused by the callers.
std::vector<std::string> SplitBar(const std::string& Text, size_t AtLeast, const rtl::TTypeInfo* Type) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    size_t Bar = Text.find('|', Start);
    Parts.push_back(Text.substr(Start, Bar == std::string::npos ? std::string::npos : Bar - Start));
    if (Bar == std::string::npos) break;
    Start = Bar + 1;
  }
  if (Parts.size() < AtLeast) BadText(Text, Type);
  return Parts;
}

// The invariant format makes the stored decimal point independent of the user's regional settings.
float ReadSingle(const std::string& Text) { return static_cast<float>(rtl::StrToFloat(Text, rtl::TFormatSettings::Invariant())); }

std::string FirstChildText(const rtl::IPtr<rtl::IXMLNode>& ANode) {
  // An empty item stands for an empty value (an empty string in an array of strings).
  return ANode->HasChildNodes() ? ANode->GetChildNode(0)->GetText() : "";
}

// A registered scene class of that name; stored texts make nothing else without a creator.
rtl::TObject* CreateStoredObject(const std::string& AName) {
  if (AName.empty()) return nullptr;
  rtl::TClass C = GetSharedRttiContext().FindType(AName);
  // Nil is no error here: the caller goes on to the qualified name and then to the creators.
  if (!C || !C->InheritsFrom(TEntity::StaticClass())) return nullptr;
  return CreateInstanceOfClass(AName);
}

}  // namespace

// The text is built in a local string, so a property of an unsupported type raises and the caller
// gets no partial result.
std::string SerializeToXML(rtl::TObject* AnObject, const std::vector<std::string>& AnExclusionList) {
  if (!AnObject) throw rtl::EArgumentNilException("SerializeToXML needs an object");
  std::string Out;
  WriteObject(Out, AnObject, AnExclusionList);
  return Out;
}

// Reads the object elements directly under the node that opening the text yields; with several,
// the last one decides the outputs and the result. A node without an object element gives true
// with a nil object, so callers need to test the object as well.
bool UnserializeFromXMLString(rtl::TObject*& AnObject, rtl::IPtr<rtl::IInterface>& AnInterface,
                              const std::string& AXML, const std::vector<TCreator>& ACreators) {
  AnObject = nullptr;
  AnInterface = nullptr;
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  OpenXMLFromString(AXML, Doc, Node);
  if (!Node) return false;
  bool Result = true;
  // Results are gathered in locals and handed over at the end, so an exception while reading
  // leaves both outputs nil.
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  for (int32_t I = 0, N = Node->GetChildCount(); I < N; ++I) {
    rtl::IPtr<rtl::IXMLNode> Child = Node->GetChildNode(I);
    if (Child->GetNodeType() == rtl::TNodeType::ntElement && rtl::CompareText(Child->GetNodeName(), "object") == 0)
      Result = TUnserializer::UnserializeObjectFromXMLNode(Object, Intf, Child, ACreators);
  }
  AnObject = Object;
  AnInterface = Intf;
  return Result;
}

// Creates the object by short name, then qualified name, then by each creator in turn until one
// succeeds, and fills its properties in document order. When nothing can make it, the result is
// false and both outputs stay nil.
bool TUnserializer::UnserializeObjectFromXMLNode(rtl::TObject*& AnObject, rtl::IPtr<rtl::IInterface>& AnInterface,
                                                 const rtl::IPtr<rtl::IXMLNode>& ANode,
                                                 const std::vector<TCreator>& ACreator) {
  AnObject = nullptr;
  AnInterface = nullptr;
  TNesting Nesting;
  const std::string QualifiedName = ANode->GetAttribute("qualified_class");
  rtl::TObject* Object = CreateStoredObject(ANode->GetAttribute("class"));
  if (!Object) Object = CreateStoredObject(QualifiedName);
  TLoadedResource Loaded;
  for (size_t I = 0; !Object && I < ACreator.size(); ++I) {
    // Cleared before each attempt, so a callback set by a creator that made nothing is not run on
    // another creator's object.
    Loaded = nullptr;
    if (ACreator[I]) Object = ACreator[I](QualifiedName, Loaded);
  }
  if (!Object) return false;
  // The reference keeps the object alive while it is read and releases it when reading fails; an
  // object without counting is freed by the guard instead.
  rtl::IPtr<rtl::IInterface> Intf;
  void* P = nullptr;
  // GetInterface has already counted this reference; adopting it takes that count over instead of
  // adding a second one that would never be released.
  if (Object->GetInterface(rtl::IInterface::IID, &P)) Intf = rtl::IPtr<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(P));
  std::unique_ptr<rtl::TObject, rtl::TObjectFree> Uncounted(Intf ? nullptr : Object);
  // Properties are looked up on the class actually created, which may differ from the stored name
  // when a creator made the object.
  rtl::TClass C = Object->ClassType();
  for (int32_t I = 0, N = ANode->GetChildCount(); I < N; ++I) {
    rtl::IPtr<rtl::IXMLNode> Child = ANode->GetChildNode(I);
    if (Child->GetNodeType() != rtl::TNodeType::ntElement) continue;
    // An element that matches no property is skipped, so a text with properties unknown to the
    // class still loads.
    if (std::optional<TRttiProperty> Prop = GetSharedRttiContext().GetProperty(C, Child->GetNodeName()))
      AssignPropertyFromXMLNode(Child, Object, *Prop, ACreator);
  }
  // Runs once all properties are set and while the guards still hold the object, so an exception
  // from the callback frees it too.
  if (Loaded) Loaded(Object);
  // From here an object without counting belongs to the caller. A counted one lives through
  // AnInterface, and AnObject is then only a borrowed pointer.
  Uncounted.release();
  AnObject = Object;
  AnInterface = Intf;
  return true;
}

bool TUnserializer::AssignPropertyFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode, rtl::TObject* AnObject,
                                              const TRttiProperty& AProperty, const std::vector<TCreator>& ACreator) {
  // Reading is needed as well as writing, because the current value decides between the array and
  // the item reader and gives the array its type.
  if (!AProperty.IsWritable() || !AProperty.IsReadable()) return false;
  rtl::TValue Current = AProperty.GetValue(AnObject);
  // An empty array has a count and nothing else; it must read back empty, not as the constructed list.
  if (!ANode->HasChildNodes() && !(Current.IsArray() && ANode->HasAttribute("count"))) return false;
  rtl::TValue Value = Current.IsArray() ? UnserializeArrayFromXMLNode(ANode, Current, ACreator)
                                        : UnserializeItemFromXMLNode(ANode, AProperty.GetPropertyType(), ACreator);
  // An empty value, as from an unknown enumeration name, leaves the property as the constructor
  // set it.
  if (!Value.IsEmpty()) AProperty.SetValue(AnObject, Value);
  return false;
}

// Converts an element's text by the declared type. Exact types are tested before the general
// ordinal branch, so colours, integers and booleans are read in their own stored form.
rtl::TValue TUnserializer::UnserializeItemFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode, const rtl::TTypeInfo* AType,
                                                      const std::vector<TCreator>& ACreator) {
  const std::string Text = FirstChildText(ANode);
  if (!AType) throw rtl::Exception(SPropertyTypeIsInvalid);
  if (AType->SameType(rtl::TypeInfoOf<rtl::TPointF>())) {
    auto Parts = SplitBar(Text, 2, AType);
    return rtl::TValue(rtl::TPointF(ReadSingle(Parts[0]), ReadSingle(Parts[1])));
  }
  if (AType->SameType(rtl::TypeInfoAlphaColor())) {
    auto Parts = SplitBar(Text, 4, AType);
    auto Byte = [](const std::string& S) { return static_cast<uint32_t>(rtl::StrToInt(S)) & 0xFF; };
    // Puts "170|17|34|255" back together as $FFAA1122. Each part is cut to its low byte, so 256
    // would read as 0.
    uint32_t C = (Byte(Parts[3]) << 24) | (Byte(Parts[0]) << 16) | (Byte(Parts[1]) << 8) | Byte(Parts[2]);
    return rtl::TValue::FromOrdinal(AType, C);
  }
  if (AType->SameType(rtl::TypeInfoGUID())) return rtl::TValue(rtl::TGUID::FromString(rtl::Trim(Text)));
  if (AType->SameType(rtl::TypeInfoInteger())) return rtl::TValue(rtl::StrToInt(Text));
  if (AType->SameType(rtl::TypeInfoSingle())) return rtl::TValue(ReadSingle(Text));
  if (AType->SameType(rtl::TypeInfoBoolean())) return rtl::TValue(rtl::StrToBool(Text));
  if (AType->SameType(rtl::TypeInfoString())) return rtl::TValue(Text);
  if (AType->SameType(rtl::TypeInfoOf<rtl::TRectF>())) {
    auto Parts = SplitBar(Text, 4, AType);
    return rtl::TValue(rtl::TRectF(ReadSingle(Parts[0]), ReadSingle(Parts[1]), ReadSingle(Parts[2]), ReadSingle(Parts[3])));
  }
  if (AType->IsOrdinal()) {
    if (AType->Kind == rtl::TTypeKind::tkEnumeration) {
      int64_t V = AType->GetEnumValue(Text);
      // Types that refuse unknown names raise; for the others an empty value is returned, and the
      // caller decides what takes its place.
      if (V < 0 && AType->RefuseUnknownNames)
        throw rtl::EReadError("\"" + Text + "\" is not a valid " + AType->Name + " value");
      return V < 0 ? rtl::TValue() : rtl::TValue::FromOrdinal(AType, V);
    }
    return rtl::TValue::FromString(AType, Text);
  }
  if (AType->SameType(rtl::TypeInfoOf<TIntegerPair>())) {
    auto Parts = SplitBar(Text, 2, AType);
    return rtl::TValue::From(TIntegerPair{rtl::StrToInt(Parts[0]), rtl::StrToInt(Parts[1])});
  }
  if (AType->SameType(rtl::TypeInfoOf<TStringPair>())) {
    auto Parts = SplitBar(Text, 2, AType);
    // Strips at most one leading colon from each half, so halves stored without it are read as
    // well.
    for (std::string& S : Parts)
      if (!S.empty() && S[0] == ':') S.erase(0, 1);
    return rtl::TValue::From(TStringPair{DecodeFromBase64(Parts[0]), DecodeFromBase64(Parts[1])});
  }
  throw rtl::Exception(SPropertyTypeIsInvalid);
}

// ARefValue supplies only the array type; its elements are not used. The count attribute decides
// how many children are read, and children beyond it are ignored.
rtl::TValue TUnserializer::UnserializeArrayFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode,
                                                       const rtl::TValue& ARefValue,
                                                       const std::vector<TCreator>& ACreator) {
  const rtl::TTypeInfo* ArrayType = ARefValue.TypeInfo();
  const rtl::TTypeInfo* Element = ArrayType ? ArrayType->ElementType : nullptr;
  if (!Element) throw rtl::Exception(SPropertyTypeIsInvalid);
  const int32_t Count = rtl::StrToInt(ANode->GetAttribute("count"));
  // Checked before anything is made, so a count that the text does not hold costs nothing.
  if (Count < 0 || Count > ANode->GetChildCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Count) + ")");
  std::vector<rtl::TValue> Items;
  Items.reserve(static_cast<size_t>(Count));
  // Every object read stays referenced here until the array is built.
  std::vector<rtl::IPtr<rtl::IInterface>> Held;
  for (int32_t I = 0; I < Count; ++I) {
    rtl::IPtr<rtl::IXMLNode> Child = ANode->GetChildNode(I);
    if (Element->Kind == rtl::TTypeKind::tkInterface || Element->Kind == rtl::TTypeKind::tkClass) {
      rtl::TObject* Object = nullptr;
      rtl::IPtr<rtl::IInterface> Intf;
      // The result is not needed: an object that cannot be created stays nil in the array, so
      // later elements keep their positions.
      UnserializeObjectFromXMLNode(Object, Intf, Child, ACreator);
      Held.push_back(Intf);
      if (Element->Kind == rtl::TTypeKind::tkInterface) {
        void* Probe = nullptr;
        // Checks that the object supports the element's interface before it enters a typed array.
        // The probe takes no reference, so there is nothing to release.
        if (Object && !rtl::GetInterfaceUncounted(Object, Element->Guid, &Probe))
          throw rtl::EInvalidCast("Invalid class typecast");
        Items.push_back(rtl::TValue::FromInterface(Element, Intf));
      } else {
        if (Object && !Object->InheritsFrom(Element->ClassType)) throw rtl::EInvalidCast("Invalid class typecast");
        Items.push_back(rtl::TValue::FromObject(Object, Element->ClassType));
      }
    } else if (Element->Kind == rtl::TTypeKind::tkDynArray || Element->Kind == rtl::TTypeKind::tkArray) {
      // The item's first child is the nested array element written by WriteValue; the empty array
      // passed along only carries the inner type.
      Items.push_back(UnserializeArrayFromXMLNode(Child->GetChildNode(0), rtl::TValue::FromArray(Element, {}), ACreator));
    } else {
      rtl::TValue V = UnserializeItemFromXMLNode(Child, Element, ACreator);
      // An element with no usable value, such as an unknown enumeration name, becomes ordinal 0
      // instead of being dropped, which keeps the array at its stored length.
      Items.push_back(V.IsEmpty() ? rtl::TValue::FromOrdinal(Element, 0) : V);
    }
  }
  return rtl::TValue::FromArray(ArrayType, std::move(Items));
}

}  // namespace wardling
