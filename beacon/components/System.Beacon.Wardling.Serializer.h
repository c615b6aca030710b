#pragma once
// Object XML: a tree of scene objects as text and back, by their published properties. It is the
// stored form of a project, so every detail of the text binds writer and reader:
//
//   <object class = "TMap" qualified_class = "System.Beacon.Wardling.Scene.Beacons.TMap">
//     <Name>m</Name><Children count = "1"><object ...>...</object></Children>...</object>
//
// (written without line breaks or indentation). Each published property is one element, the class's
// own properties first, then each parent's. Array elements are bare object elements, or
// "<item>" + value + "</item>", a nested array being an "array" element inside its item.
//
// Values: TPointF "X|Y", TAlphaColor "R|G|B|A" (bytes in decimal), TPair<string,string>
// ":" + Base64(Key) + "|:" + Base64(Value), TPair<Integer,Integer> "K|V", TRectF "L|T|R|B", Boolean
// "True"/"False", integers in decimal, TGUID "{...}" upper case, floats as real numbers
// (FormatStoredReal), strings as escaped character data, enumerations by identifier.
//
// Reading creates only classes that are registered and are scene entities (the stored classes), or
// that a creator passed by the caller makes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.XML.h"
#include "rtl/Exceptions.h"
#include "rtl/Value.h"
#include "rtl/XMLDoc.h"

namespace wardling {

inline constexpr char SerializerResourceUnit[] = "System.Beacon.Wardling.Serializer";
OV_WARDLING_RESOURCESTRING(SerializerResourceUnit, SUnsuportedSerializedProp, "Unsupported serializing property");
OV_WARDLING_RESOURCESTRING(SerializerResourceUnit, SPropertyTypeIsInvalid, "Property type is invalid");
OV_WARDLING_RESOURCESTRING(SerializerResourceUnit, SObjectNestingTooDeep, "Object nesting is too deep");
OV_WARDLING_RESOURCESTRING(SerializerResourceUnit, SUnknownStoredClass, "No class can be made for the stored object");

// Objects nest at most this deep in a text written or read; deeper texts raise
// SObjectNestingTooDeep (a real project nests a few levels).
inline constexpr int MaxObjectNesting = 256;
static_assert(MaxFormatXMLDepth >= 3 * MaxObjectNesting + 2, "FormatXML must indent every text the reader accepts");

// Called once with the new object after all its properties are assigned.
using TLoadedResource = std::function<void(rtl::TObject* AnObject)>;
// Makes an object for a unit-qualified class name that the registry does not create, or nil; may hand
// out a TLoadedResource. A counted object comes back with a count of 0.
using TCreator = std::function<rtl::TObject*(const std::string& AQualifiedClassName, TLoadedResource& AResource)>;

// The object element of AnObject (not nil) and of everything reachable through its published
// properties. Properties named in AnExclusionList (ASCII case ignored) are left out at every depth.
// A nil reference is written as an empty property element, and left out of an array. A value of a
// kind the format has no text for raises SUnsuportedSerializedProp.
std::string SerializeToXML(rtl::TObject* AnObject, const std::vector<std::string>& AnExclusionList = {});

// Builds the object of the root element "object": AnInterface holds the counted reference that keeps
// it alive. True with no object when the root element has another name. Text that is not well-formed
// raises rtl::EDOMParseError; a value that cannot be read, an unknown declared type, a failing
// setter or a list element of a class that cannot be made (rtl::EClassNotFound: SUnknownStoredClass
// and the class's name) raises and nothing is kept (both outputs stay nil). A root element of such a
// class gives False.
bool UnserializeFromXMLString(rtl::TObject*& AnObject, rtl::IPtr<rtl::IInterface>& AnInterface,
                              const std::string& AXML, const std::vector<TCreator>& ACreators = {});

class TUnserializer {
public:
  TUnserializer() = delete;

  // Reads one object element; False when no class can be made for it.
  static bool UnserializeObjectFromXMLNode(rtl::TObject*& AnObject, rtl::IPtr<rtl::IInterface>& AnInterface,
                                           const rtl::IPtr<rtl::IXMLNode>& ANode,
                                           const std::vector<TCreator>& ACreator);
  // Assigns one property from its element: nothing unless the property can be read and written and
  // the element has content (or, for an array, a count). Always False.
  static bool AssignPropertyFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode, rtl::TObject* AnObject,
                                        const TRttiProperty& AProperty, const std::vector<TCreator>& ACreator);
  // The value of a property or item element of the declared type; SPropertyTypeIsInvalid for a type
  // the format cannot read. An enumeration identifier that names no value gives the empty value (the
  // property keeps its value; an array element gets the first value).
  static rtl::TValue UnserializeItemFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode, const rtl::TTypeInfo* AType,
                                                const std::vector<TCreator>& ACreator);
  // The array of a property element; ARefValue supplies the array type. A "count" beyond the element's
  // children raises rtl::EListError before anything is read.
  static rtl::TValue UnserializeArrayFromXMLNode(const rtl::IPtr<rtl::IXMLNode>& ANode, const rtl::TValue& ARefValue,
                                                 const std::vector<TCreator>& ACreator);
};

// Base64 over the text's UTF-8 bytes, in lines of 76 characters broken by CR LF; decoding ignores
// line breaks and raises rtl::EEncodingError on text that is not Base64.
std::string EncodeToBase64(const std::string& AText);
std::string DecodeFromBase64(const std::string& AText);

// The text as lines in a UTF-8 file, each ended by a line break.
void SaveStringToPath(const std::string& AText, const std::string& APath);
// Such a file's lines (a byte-order mark selects the encoding), each followed by a line break.
std::string LoadStringFromPath(const std::string& APath);

// A real number as stored: the value (a Single widened) with 15 significant digits, "." as decimal
// point, no grouping, trailing zeros dropped; exponent notation ("1.5E-7", "1E20") when the magnitude
// is below 0.00001 or the value has more than 15 integer digits. NAN, INF and -INF for the rest.
std::string FormatStoredReal(double AValue);

}  // namespace wardling
