// The stored project readers: a bundle text, and the object XML of its "project" entry (or the input
// itself when it is no bundle). Whatever reads must write back a text that reads and writes the same
// again; whatever does not read must raise the readers' errors and nothing else.
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"
#include "support/FuzzSupport.h"

namespace fuzzstore {

enum class TKind : uint8_t { First, Second, Third };

// A stored class with one property of every kind the format knows.
class TAllKinds : public wardling::TNode {
  OV_CLASS(TAllKinds, wardling::TNode)
  OV_INTERFACES(wardling::TNode, wardling::INode)
public:
  rtl::TPointF FPoint;
  uint32_t FColor = 0;
  wardling::TStringPair FNames;
  wardling::TIntegerPair FLink;
  rtl::TRectF FRect;
  bool FFlag = false;
  int32_t FCount = 0;
  rtl::TGUID FGuid;
  float FRatio = 0;
  std::string FText;
  TKind FKind = TKind::First;
  uint8_t FSmall = 0;
  int64_t FBig = 0;
  std::vector<int32_t> FItems;
  std::vector<std::vector<std::string>> FTable;
  std::vector<wardling::TStringPair> FPairs;
};

}  // namespace fuzzstore

OV_ENUM_INFO(fuzzstore::TKind, "TKind", "First", "Second", "Third")

namespace fuzzstore {
OV_DEFINE_CLASS(TAllKinds, "Fuzz.Store") {
  B.Property("Point", &TAllKinds::FPoint, &TAllKinds::FPoint);
  B.Property("Color", &TAllKinds::FColor, &TAllKinds::FColor).TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("Names", &TAllKinds::FNames, &TAllKinds::FNames);
  B.Property("Link", &TAllKinds::FLink, &TAllKinds::FLink);
  B.Property("Rect", &TAllKinds::FRect, &TAllKinds::FRect);
  B.Property("Flag", &TAllKinds::FFlag, &TAllKinds::FFlag);
  B.Property("Count", &TAllKinds::FCount, &TAllKinds::FCount);
  B.Property("Guid", &TAllKinds::FGuid, &TAllKinds::FGuid);
  B.Property("Ratio", &TAllKinds::FRatio, &TAllKinds::FRatio);
  B.Property("Text", &TAllKinds::FText, &TAllKinds::FText);
  B.Property("Kind", &TAllKinds::FKind, &TAllKinds::FKind);
  B.Property("Small", &TAllKinds::FSmall, &TAllKinds::FSmall);
  B.Property("Big", &TAllKinds::FBig, &TAllKinds::FBig);
  B.Property("Items", &TAllKinds::FItems, &TAllKinds::FItems);
  B.Property("Table", &TAllKinds::FTable, &TAllKinds::FTable);
  B.Property("Pairs", &TAllKinds::FPairs, &TAllKinds::FPairs);
}
}  // namespace fuzzstore

namespace {

// The object XML written for what the text builds, or "" when it builds no object.
// With Loader, classes are created as a project reader creates them (the default class loader).
std::string ReadAndWrite(const std::string& Text, bool Loader) {
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  std::vector<wardling::TCreator> Creators;
  if (Loader) Creators.push_back(wardling::GetDefaultClassLoader());
  wardling::UnserializeFromXMLString(Object, Intf, Text, Creators);
  return Object ? wardling::SerializeToXML(Object) : "";
}

void CheckProject(const std::string& Text) {
  for (bool Loader : {false, true}) {
    std::string First;
    try {
      First = ReadAndWrite(Text, Loader);
    } catch (const rtl::Exception&) {
      continue;
    }
    if (First.empty()) continue;
    OV_FUZZ_CHECK(ReadAndWrite(First, Loader) == First);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rtl::RegisterClasses({fuzzstore::TAllKinds::StaticClass(), wardling::TNode::StaticClass()});
  // The scene classes and shapes, as a stored project holds them.
  wardling::InitializeSystemBeaconWardlingSceneEvents();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  rtl::IPtr<wardling::IBundle> Bundle = wardling::CreateBundleForCanvas(nullptr);
  Bundle->AddString("kept", "value", false);
  const std::string Before = Bundle->SerializeToXML();
  bool Read = false;
  try {
    Read = Bundle->UnserializeFromXML(Input);
  } catch (const rtl::Exception&) {
    OV_FUZZ_CHECK(Bundle->SerializeToXML() == Before);  // a failed read changes nothing
  }
  if (Read) {
    const std::string Text = Bundle->SerializeToXML();
    rtl::IPtr<wardling::IBundle> Again = wardling::CreateBundleForCanvas(nullptr);
    OV_FUZZ_CHECK(Again->UnserializeFromXML(Text));
    OV_FUZZ_CHECK(Again->SerializeToXML() == Text);
  }
  CheckProject(Read && Bundle->ContainsFileWithPath("project") ? Bundle->GetStringForKey("project") : Input);
  return 0;
}
