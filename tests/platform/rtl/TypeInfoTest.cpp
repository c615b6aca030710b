/*
 * Checks the run-time type information: properties declared through a builder, values that carry
 * their exact type, and a registry that creates objects by class name. Two small classes and an
 * enumeration supply the data. Their accessors are described once in the class definitions, and
 * the tests then reach them by name, through TValue or as text. The registry is shared by the
 * whole process, so the test that registers a class also removes it.
 */
#include <gtest/gtest.h>

#include "rtl/ClassBuilder.h"
#include "rtl/Classes.h"
#include "rtl/Value.h"

namespace typeinfo_test {
enum class TColorMode { cmNone, cmSolid, cmGradient };
}
// Stands outside the namespace and names the enumeration in full. The labels follow the order of
// the enumerators, since they are matched to the values 0, 1 and 2 when values are turned into
// text and back.
OV_ENUM_INFO(typeinfo_test::TColorMode, "TColorMode", "cmNone", "cmSolid", "cmGradient")

namespace typeinfo_test {
using namespace rtl;

// Has some properties behind getters and setters and others as bare fields, so both ways of
// binding are covered. The initial values matter: Width and Mode start at the defaults declared
// for them below.
class TShapeProps : public TPersistent {
  OV_CLASS(TShapeProps, TPersistent)
public:
  int32_t GetWidth() const { return FWidth; }
  void SetWidth(int32_t V) { FWidth = V; }
  float GetOpacity() const { return FOpacity; }
  void SetOpacity(float V) { FOpacity = V; }
  TColorMode FMode = TColorMode::cmSolid;
  std::string FCaption;
  TSet<TColorMode> FModes;
  // Decides whether Caption counts as stored: an empty caption does not.
  bool IsCaptionStored() const { return !FCaption.empty(); }

private:
  int32_t FWidth = 10;
  float FOpacity = 1;
};

class TLabelProps : public TShapeProps {
  OV_CLASS(TLabelProps, TShapeProps)
public:
  bool FWordWrap = false;
  TLabelProps* FBuddy = nullptr;  // a property typed as its own class
};

OV_DEFINE_CLASS(TShapeProps, "Test.Shapes") {
  B.Property("Width", &TShapeProps::GetWidth, &TShapeProps::SetWidth).Default(10);
  B.Property("Opacity", &TShapeProps::GetOpacity, &TShapeProps::SetOpacity);
  // The default is given as an ordinal; 1 is cmSolid, the value FMode starts with. Passing the
  // same member pointer twice makes the field serve for both reading and writing.
  B.Property("Mode", &TShapeProps::FMode, &TShapeProps::FMode).Default(1);
  B.Property("Caption", &TShapeProps::FCaption, &TShapeProps::FCaption).Stored(&TShapeProps::IsCaptionStored);
  B.Property("Modes", &TShapeProps::FModes, &TShapeProps::FModes);
}
OV_DEFINE_CLASS(TLabelProps, "Test.Shapes") {
  B.Property("WordWrap", &TLabelProps::FWordWrap, &TLabelProps::FWordWrap).Default(0);
  B.Property("Buddy", &TLabelProps::FBuddy, &TLabelProps::FBuddy);
}

TEST(TypeInfo, PropertiesOwnClassFirstInDeclarationOrder) {
  std::vector<std::string> Names;
  for (const TPropInfo* P : GetPropList(TLabelProps::StaticClass())) Names.push_back(P->Name);
  // The two properties of the derived class come first, then the five inherited ones, each group
  // in the order of its B.Property calls. Reordering those calls changes this list.
  EXPECT_EQ(Names, (std::vector<std::string>{"WordWrap", "Buddy", "Width", "Opacity", "Mode", "Caption", "Modes"}));
  // The class refers to itself here, so its type information must be usable for a property of its
  // own type.
  EXPECT_EQ(GetPropInfo(TLabelProps::StaticClass(), "Buddy")->PropType->ClassType, TLabelProps::StaticClass());
  EXPECT_EQ(TLabelProps::StaticClass()->Parent, TShapeProps::StaticClass());
  EXPECT_EQ(TLabelProps::StaticClass()->QualifiedName(), "Test.Shapes.TLabelProps");
}

TEST(TypeInfo, PropertiesByNameIgnoringCaseWithStoredAndDefault) {
  TLabelProps* L = Create<TLabelProps>();
  SetPropValue(L, "WIDTH", TValue(int32_t(42)));
  EXPECT_EQ(L->GetWidth(), 42);
  // The enumeration goes in as a typed value and comes back as its label, with the property name
  // matched regardless of case.
  SetPropValue(L, "mode", TValue::From(TColorMode::cmGradient));
  EXPECT_EQ(GetPropValue(L, "Mode").ToString(), "cmGradient");
  // The descriptor belongs to the class, so the object is passed to IsStored and the answer
  // follows the current caption.
  const TPropInfo* Caption = GetPropInfo(L, "caption");
  ASSERT_NE(Caption, nullptr);
  EXPECT_FALSE(Caption->IsStored(L));
  L->FCaption = "x";
  EXPECT_TRUE(Caption->IsStored(L));
  EXPECT_EQ(GetPropInfo(L, "Width")->Default, 10);
  EXPECT_THROW(GetPropValue(L, "Height"), EPropertyError);
  // A value of the wrong kind is refused rather than reinterpreted.
  EXPECT_THROW(SetPropValue(L, "Width", TValue("12")), EInvalidCast);
  // Set text may have spaces after the comma; writing it back gives the form without them.
  SetPropValue(L, "Modes", TValue::FromString(GetPropInfo(L, "Modes")->PropType, "[cmNone, cmGradient]"));
  EXPECT_TRUE(L->FModes.Contains(TColorMode::cmGradient));
  EXPECT_FALSE(L->FModes.Contains(TColorMode::cmSolid));
  EXPECT_EQ(GetPropValue(L, "Modes").ToString(), "[cmNone,cmGradient]");
  L->Free();
}

TEST(TypeInfo, ValueKeepsExactType) {
  // Kind is coarser than the type name: Integer and Cardinal share tkInteger, Single and Double
  // share tkFloat, and Boolean counts as an enumeration.
  struct Case {
    TValue V;
    const char* TypeName;
    TTypeKind Kind;
  };
  Case Cases[] = {
      {TValue(int32_t(-3)), "Integer", TTypeKind::tkInteger},
      {TValue(uint32_t(3)), "Cardinal", TTypeKind::tkInteger},
      {TValue(int64_t(1) << 40), "Int64", TTypeKind::tkInt64},
      {TValue(1.5f), "Single", TTypeKind::tkFloat},
      {TValue(1.5), "Double", TTypeKind::tkFloat},
      {TValue(true), "Boolean", TTypeKind::tkEnumeration},
      {TValue("text"), "string", TTypeKind::tkUString},
      {TValue(TPointF{1, 2}), "TPointF", TTypeKind::tkRecord},
      {TValue(TRectF{1, 2, 3, 4}), "TRectF", TTypeKind::tkRecord},
      {TValue(TGUID::Parse("{3671B074-2664-4907-8FAB-CD6C28D7D533}")), "TGUID", TTypeKind::tkRecord},
      {TValue::From(TColorMode::cmSolid), "TColorMode", TTypeKind::tkEnumeration},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.TypeName);
    EXPECT_EQ(C.V.TypeInfo()->Name, C.TypeName);
    EXPECT_EQ(C.V.Kind(), C.Kind);
  }
  // Conversions the class library allows, and those it refuses.
  EXPECT_EQ(TValue(int32_t(7)).AsType<double>(), 7.0);
  // Widening an integer is allowed, and narrowing depends on the value: 300 is refused for
  // uint8_t, whose largest value is 255. A fraction doesn't turn into an integer, and integers
  // don't mix with Boolean or enumerations in the directions tried here.
  EXPECT_EQ(TValue(int32_t(7)).AsType<int64_t>(), 7);
  EXPECT_THROW(TValue(int32_t(300)).AsType<uint8_t>(), EInvalidCast);
  EXPECT_THROW(TValue(1.5).AsType<int32_t>(), EInvalidCast);
  EXPECT_THROW(TValue(true).AsType<int32_t>(), EInvalidCast);
  EXPECT_THROW(TValue(int32_t(1)).AsType<TColorMode>(), EInvalidCast);
  EXPECT_EQ(TValue(TPointF{1, 2}).AsType<TPointF>().Y, 2.0f);
  EXPECT_THROW(TValue(TPointF{1, 2}).AsType<TRectF>(), EInvalidCast);
  EXPECT_EQ(TValue(1.5f).AsType<float>(), 1.5f);
  std::vector<int32_t> Items{1, 2, 3};
  TValue Arr = TValue::From(Items);
  // A vector becomes one array value that knows its length and gives back equal contents.
  EXPECT_EQ(Arr.GetArrayLength(), 3u);
  EXPECT_EQ(Arr.AsType<std::vector<int32_t>>(), Items);
}

TEST(TypeInfo, ValueFromTextTable) {
  struct Case {
    const TTypeInfo* Type;
    const char* Text;
    const char* Back;  // nullptr: the text is refused
  };
  // The refused numbers lie just past a limit: 2147483648 is one above the largest int32_t and 256
  // one above the largest uint8_t. A leading $ marks hexadecimal, so $1F is 16 + 15 = 31. Float
  // 0.1 has to print as 0.1, without the extra digits a widening to double would show.
  Case Cases[] = {
      {TypeInfoOf<int32_t>(), "-12", "-12"},       {TypeInfoOf<int32_t>(), "$1F", "31"},
      {TypeInfoOf<int32_t>(), "2147483648", nullptr}, {TypeInfoOf<uint8_t>(), "256", nullptr},
      {TypeInfoOf<int32_t>(), "12a", nullptr},     {TypeInfoOf<double>(), "0.1", "0.1"},
      {TypeInfoOf<float>(), "0.1", "0.1"},         {TypeInfoOf<double>(), "1,5", nullptr},
      {TypeInfoOf<bool>(), "true", "True"},        {TypeInfoOf<TColorMode>(), "CMSOLID", "cmSolid"},
      {TypeInfoOf<TColorMode>(), "cmDotted", nullptr},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Type->Name) + " " + C.Text);
    if (C.Back)
      EXPECT_EQ(TValue::FromString(C.Type, C.Text).ToString(), C.Back);
    else
      EXPECT_THROW(TValue::FromString(C.Type, C.Text), EConvertError);
  }
}

TEST(TypeInfo, RegistryCreatesOnlyRegisteredClasses) {
  // Defining a class doesn't register it, so lookup finds nothing yet. This holds only as long as
  // no other test in the process leaves the class registered.
  EXPECT_EQ(GetClass("Test.Shapes.TLabelProps"), nullptr);
  EXPECT_THROW(CreateObjectByName("TLabelProps"), EClassNotFound);
  RegisterClass(TLabelProps::StaticClass());
  // Once registered, the class is found by its qualified name in any case, and by its bare name as
  // well.
  EXPECT_EQ(GetClass("test.shapes.tlabelprops"), TLabelProps::StaticClass());
  TObject* O = CreateObjectByName("TLabelProps");
  EXPECT_EQ(O->ClassName(), "TLabelProps");
  EXPECT_TRUE(O->InheritsFrom(TPersistent::StaticClass()));
  O->Free();
  // Undoes the registration so that the test can be repeated in the same process.
  UnRegisterClass(TLabelProps::StaticClass());
  EXPECT_EQ(GetClass("TLabelProps"), nullptr);
}

}  // namespace typeinfo_test
