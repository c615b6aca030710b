/*
 * Runs the run-time type helpers against live nodes and compares names, values and errors with
 * exact expectations. The property tests build wrappers or look values up by name, then confirm
 * through the node's own getters that a write reached the object. Later tests cover enumeration
 * names, creation from a registered class name, interface queries that leave the reference count
 * alone, and interceptors that hear setter calls. Each test makes its own objects; only the class
 * registry is shared state, so the test that fills it also empties it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNodes.h"
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"

namespace wardling {
namespace {

using test::TTestShapeNode;

// Keeps the order and the spelling of the input, so comparing the result checks sequence and
// letter case as well as membership.
std::vector<std::string> NamesOf(const std::vector<rtl::IPtr<IProperty>>& Props) {
  std::vector<std::string> Out;
  for (const auto& P : Props) Out.push_back(P->GetName());
  return Out;
}

// Wraps the properties in the order asked for, not in declaration order, which gives the sort
// tests a known unsorted start.
std::vector<rtl::IPtr<IProperty>> PropertiesNamed(rtl::TObject* AnObject, const std::vector<std::string>& Names) {
  std::vector<rtl::IPtr<IProperty>> Out;
  for (const std::string& N : Names) Out.push_back(rtl::NewAs<IProperty, TProperty>(N, AnObject));
  return Out;
}

TEST(RttiUtils, PropertiesOwnClassFirstWithPublicOnesMarked) {
  rtl::IPtr<TTestShapeNode> Shape = rtl::New<TTestShapeNode>();
  const std::vector<rtl::IPtr<IProperty>> Props = GetProperties(Shape.Get());
  // Vector equality checks order and count too, so a property added, removed or moved in the class
  // or its ancestors changes this list.
  EXPECT_EQ(NamesOf(Props),
            (std::vector<std::string>{"FillColor", "StrokeColor", "Rect", "Opacity", "Width", "Name", "Children",
                                      "LoadingChildren", "Parent", "Mode", "Id", "RefCount"}));
  EXPECT_EQ(GetPropertiesNames(Shape.Get()), NamesOf(Props));
  std::vector<std::string> Public;
  for (const auto& P : Props)
    if (!P->IsPublished()) Public.push_back(P->GetName());
  EXPECT_EQ(Public, (std::vector<std::string>{"Width", "LoadingChildren", "Parent", "Mode", "RefCount"}));

  // Lookup ignores case, but the wrapper reports the declared spelling: "name" comes back as
  // "Name".
  rtl::IPtr<IProperty> Name = rtl::NewAs<IProperty, TProperty>("name", Shape.Get());
  EXPECT_EQ(Name->GetName(), "Name");
  EXPECT_TRUE(Name->IsString());
  Name->SetValue(rtl::TValue("shape"));
  EXPECT_EQ(Shape->GetName(), "shape");
  EXPECT_EQ(Name->GetValue().AsString(), "shape");
  rtl::IPtr<IProperty> Opacity = rtl::NewAs<IProperty, TProperty>("Opacity", Shape.Get());
  EXPECT_FALSE(Opacity->IsString());

  // An unknown name still gives a usable wrapper: its name is empty, its value reads as 0, its
  // type is null and writing to it does nothing.
  rtl::IPtr<IProperty> Missing = rtl::NewAs<IProperty, TProperty>("Height", Shape.Get());
  EXPECT_EQ(Missing->GetName(), "");
  EXPECT_EQ(Missing->GetValue().AsInteger(), 0);
  EXPECT_EQ(Missing->GetType(), nullptr);
  EXPECT_NO_THROW(Missing->SetValue(rtl::TValue(1)));
}

TEST(RttiUtils, ValuesByNameAreReadAndWrittenWhenPossible) {
  rtl::IPtr<TTestShapeNode> Shape = rtl::New<TTestShapeNode>();
  SetObjectPropertyValue(Shape.Get(), "fillcolor", rtl::TValue(uint32_t{0xFF00FF00}));
  EXPECT_EQ(Shape->GetFillColor(), 0xFF00FF00u);
  EXPECT_EQ(GetObjectPropertyValue(Shape.Get(), "FILLCOLOR").AsType<uint32_t>(), 0xFF00FF00u);
  // Width is computed from the rectangle, 12 - 0 = 12, so setting the field is enough to change
  // what the property reads.
  Shape->FRect = rtl::TRectF(0, 0, 12, 3);
  EXPECT_EQ(GetObjectPropertyValue(Shape.Get(), "width").AsType<float>(), 12.0f);
  EXPECT_NO_THROW(SetObjectPropertyValue(Shape.Get(), "Width", rtl::TValue(1.0f)));  // read-only
  EXPECT_TRUE(GetObjectPropertyValue(Shape.Get(), "Height").IsEmpty());
  EXPECT_NO_THROW(SetObjectPropertyValue(Shape.Get(), "Height", rtl::TValue(1.0f)));
  EXPECT_TRUE(HasProperty(Shape.Get(), "strokecolor"));
  EXPECT_TRUE(DoesObjectContainProperty(Shape.Get(), "refcount"));
  EXPECT_FALSE(HasProperty(Shape.Get(), "Height"));
}

TEST(RttiUtils, SortAndFilterForDisplay) {
  rtl::IPtr<TTestShapeNode> Shape = rtl::New<TTestShapeNode>();
  std::vector<rtl::IPtr<IProperty>> Props = PropertiesNamed(Shape.Get(), {"Rect", "Id", "Name", "Opacity"});
  // Listed names come first in list order, ignoring case, and the rest follow alphabetically:
  // Name, Id, then Opacity before Rect. "Missing" matches nothing and adds no entry.
  TRttiUtils::Sort({"Name", "id", "Missing"}, Props);
  EXPECT_EQ(NamesOf(Props), (std::vector<std::string>{"Name", "Id", "Opacity", "Rect"}));

  Props = PropertiesNamed(Shape.Get(), {"StrokeColor", "opacity", "FillColor", "children"});
  TRttiUtils::Sort(Props);
  EXPECT_EQ(NamesOf(Props), (std::vector<std::string>{"Children", "FillColor", "Opacity", "StrokeColor"}));

  // The filter text matches inside a name without regard to case, and the survivors keep their
  // incoming order.
  EXPECT_EQ(NamesOf(TRttiUtils::Filter(GetProperties(Shape.Get()), "color")),
            (std::vector<std::string>{"FillColor", "StrokeColor"}));
}

TEST(RttiUtils, EnumerationNames) {
  EXPECT_EQ(GetEnumeratedValues(rtl::TypeInfoOf<TMode>()), (std::vector<std::string>{"Visible", "Edit", "Active"}));
  EXPECT_TRUE(GetEnumeratedValues(rtl::TypeInfoOf<int32_t>()).empty());
  EXPECT_EQ(EnumToString(rtl::TValue::From(TStrokePattern::Dash)), "Dash");
  // The ordinal counts from zero, so 1 picks the second name, "Edit". A type that is not an
  // enumeration falls back to the number as text.
  EXPECT_EQ(EnumeratedToString(rtl::TypeInfoOf<TMode>(), 1), "Edit");
  EXPECT_EQ(EnumeratedToString(rtl::TypeInfoOf<int32_t>(), -7), "-7");
}

TEST(RttiUtils, CreatesRegisteredClassesByQualifiedNameOnly) {
  rtl::RegisterClasses({TTestShapeNode::StaticClass(), test::TArgumentNode::StaticClass()});
  // A bare class name gives null even though the class is registered, and so does a qualified name
  // nobody registered.
  EXPECT_EQ(CreateInstanceOfClass("TTestShapeNode"), nullptr);
  EXPECT_EQ(CreateInstanceOfClass("Wardling.Tests.TUnknown"), nullptr);
  // The factory hands back a plain object pointer; the cast reaches the interfaced base, and the
  // resulting INode reference then keeps the object alive.
  rtl::IPtr<INode> Made = rtl::Supports<INode>(
      dynamic_cast<rtl::TInterfacedObject*>(CreateInstanceOfClass("Wardling.Tests.TTestShapeNode")));
  ASSERT_TRUE(Made);
  EXPECT_EQ(Made->GetObject()->ClassName(), "TTestShapeNode");
  // This class is registered and found, so failing to construct it raises an error instead of
  // returning null.
  EXPECT_THROW(CreateInstanceOfClass("Wardling.Tests.TArgumentNode"), EInvocationError);
  rtl::UnRegisterClass(TTestShapeNode::StaticClass());
  rtl::UnRegisterClass(test::TArgumentNode::StaticClass());
}

TEST(RttiUtils, TransparentSupportsLeavesTheCountAlone) {
  // Fresh from the factory the count is 0: a counted query and release would free the object.
  rtl::TObject* Fresh = rtl::Create<TTestShapeNode>();
  void* Intf = nullptr;
  ASSERT_TRUE(TransparentSupports(Fresh, INode::IID, &Intf));
  EXPECT_EQ(static_cast<rtl::TInterfacedObject*>(dynamic_cast<rtl::TInterfacedObject*>(Fresh))->RefCount(), 0);
  rtl::IPtr<INode> Held(static_cast<INode*>(Intf));  // the object is still there to be held
  EXPECT_EQ(Held->GetObject(), Fresh);
  // A failed query also clears the output pointer, which still held the INode address from the
  // first call. Held keeps the object alive meanwhile.
  EXPECT_FALSE(TransparentSupports(Fresh, IScene::IID, &Intf));
  EXPECT_EQ(Intf, nullptr);
  EXPECT_FALSE(TransparentSupports(nullptr, INode::IID, &Intf));
}

// Turns each notification into one line of text, so a test can compare the whole sequence of calls
// at once.
class TRecordingInterceptor : public TObjectInterceptor {
public:
  using TObjectInterceptor::TObjectInterceptor;
  void PropertyChanged(const std::string& AName, const rtl::TValue& AnOld, const rtl::TValue& ANew) override {
    Changes.push_back(AName + ": " + AnOld.ToString() + " -> " + ANew.ToString());
  }
  std::vector<std::string> Changes;
};

TEST(RttiUtils, InterceptorReportsSetterCallsWhileItLives) {
  rtl::IPtr<TTestShapeNode> Node = rtl::New<TTestShapeNode>();
  Node->SetName("a");
  {
    // Passing false creates the interceptor switched off, so the change from a to b leaves no
    // record. It is released at the end of the block, before the next one is attached.
    rtl::IPtr<TRecordingInterceptor> Off = rtl::New<TRecordingInterceptor>(Node.Get(), false);
    SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("b"));
    EXPECT_TRUE(Off->Changes.empty());
  }
  rtl::IPtr<TRecordingInterceptor> On = rtl::New<TRecordingInterceptor>(Node.Get(), true);
  SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("c"));
  SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("c"));  // reported even when nothing changes
  EXPECT_EQ(On->Changes, (std::vector<std::string>{"Name: b -> c", "Name: c -> c"}));
  EXPECT_EQ(Node->GetName(), "c");
  // Dropping the only reference ends the interception; the setter must go on working on the node
  // without it.
  On.Reset();
  SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("d"));
  EXPECT_EQ(Node->GetName(), "d");
}

// Two interceptors on one object each hear every call; releasing one leaves the other listening.
TEST(RttiUtils, InterceptorsOnOneObjectAreIndependent) {
  rtl::IPtr<TTestShapeNode> Node = rtl::New<TTestShapeNode>();
  Node->SetName("a");
  rtl::IPtr<TRecordingInterceptor> First = rtl::New<TRecordingInterceptor>(Node.Get(), true);
  rtl::IPtr<TRecordingInterceptor> Second = rtl::New<TRecordingInterceptor>(Node.Get(), true);
  SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("b"));
  // Both interceptors see the same old value, a, so neither one's report alters what the other is
  // told.
  EXPECT_EQ(First->Changes, (std::vector<std::string>{"Name: a -> b"}));
  EXPECT_EQ(Second->Changes, (std::vector<std::string>{"Name: a -> b"}));
  First.Reset();
  SetObjectPropertyValue(Node.Get(), "Name", rtl::TValue("c"));
  EXPECT_EQ(Second->Changes, (std::vector<std::string>{"Name: a -> b", "Name: b -> c"}));
  EXPECT_EQ(Node->GetName(), "c");
}

}  // namespace
}  // namespace wardling
