#pragma once
// Classes for the object XML tests: one property of every stored kind, and classes the reader must
// refuse or cannot read.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling::storetest {

enum class TUnits : uint8_t { Centimeters, Meters, Inches };

// Counts its live instances, so the tests see what a failed read leaves behind.
class TProbe : public TNode {
  OV_CLASS(TProbe, TNode)
  OV_INTERFACES(TNode, INode)
public:
  TProbe() { ++Live(); }
  ~TProbe() override { --Live(); }
  static int& Live();

  float GetLimited() const { return FLimited; }
  // Refuses negative values, as the stored classes' validating setters do.
  void SetLimited(float V);
  int32_t GetReadOnlyValue() const { return 5; }

  rtl::TPointF FPoint;
  TAlphaColor FColor = 0;
  int32_t FPlain = 0;
  TStringPair FNames;
  TIntegerPair FLink;
  rtl::TRectF FRect;
  bool FFlag = false;
  int32_t FCount = 9;
  rtl::TGUID FGuid;
  float FRatio = 1;
  std::string FText = "preset";
  TUnits FUnits = TUnits::Centimeters;
  std::vector<int32_t> FItems{4};
  std::vector<std::vector<int32_t>> FGrid;
  std::vector<std::string> FWords;
  uint8_t FSmall = 0;

private:
  float FLimited = 0;
};

class TLeaf : public TNode {
  OV_CLASS(TLeaf, TNode)
  OV_INTERFACES(TNode, INode)
};

// Nil references, an interface-array element and an unsupported record.
class TOddities : public TNode {
  OV_CLASS(TOddities, TNode)
  OV_INTERFACES(TNode, INode)
public:
  rtl::IPtr<INode> FSingle;
  std::vector<rtl::IPtr<INode>> FOthers;
  int64_t FBig = 0;
};

class TCornered : public TNode {
  OV_CLASS(TCornered, TNode)
  OV_INTERFACES(TNode, INode)
public:
  TCorners FCorners;
};

// A stored class that is not a node: it cannot stand in a list of nodes.
class TPlainEntity : public TEntity {
  OV_CLASS(TPlainEntity, TEntity)
};

// Registered for creation by name, but not a stored class.
class TNotStored : public rtl::TInterfacedObject {
  OV_CLASS(TNotStored, rtl::TInterfacedObject)
public:
  TNotStored() { ++Made(); }
  static int& Made();
};

// Registers every class above.
void RegisterStoreClasses();

}  // namespace wardling::storetest

OV_ENUM_INFO(wardling::storetest::TUnits, "TUnits", "Centimeters", "Meters", "Inches")
