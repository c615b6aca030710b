/*
 * Defines the property lists and instance counters of the classes that the object XML tests store
 * and read. Most properties bind a field directly for both directions, while Limited goes through
 * a setter that can throw. RegisterStoreClasses hands all six class objects to the runtime in one
 * call. The counters are shared by the whole process and are not reset here.
 */
#include "StoreClasses.h"

#include "rtl/ClassBuilder.h"

namespace wardling::storetest {

// Returned by reference so that the constructor and destructor can change it; being a local
// static, it is ready at the first call.
int& TProbe::Live() {
  static int N = 0;
  return N;
}

// Only the constructor touches this count, so an instance already destroyed still shows.
int& TNotStored::Made() {
  static int N = 0;
  return N;
}

void TProbe::SetLimited(float V) {
  // Thrown before the assignment, so a refused value leaves the old one in place. Zero is
  // accepted.
  if (V < 0) throw rtl::EComponentError("Limited must not be negative");
  FLimited = V;
}

OV_DEFINE_CLASS(TProbe, "Wardling.StoreTest") {
  B.Property("Point", &TProbe::FPoint, &TProbe::FPoint);
  // Names the colour type explicitly instead of leaving it to follow from the field.
  B.Property("Color", &TProbe::FColor, &TProbe::FColor).TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("Plain", &TProbe::FPlain, &TProbe::FPlain);
  B.Property("Names", &TProbe::FNames, &TProbe::FNames);
  B.Property("Link", &TProbe::FLink, &TProbe::FLink);
  B.Property("Rect", &TProbe::FRect, &TProbe::FRect);
  B.Property("Flag", &TProbe::FFlag, &TProbe::FFlag);
  B.Property("Count", &TProbe::FCount, &TProbe::FCount);
  B.Property("Guid", &TProbe::FGuid, &TProbe::FGuid);
  B.Property("Ratio", &TProbe::FRatio, &TProbe::FRatio);
  B.Property("Text", &TProbe::FText, &TProbe::FText);
  B.Property("Units", &TProbe::FUnits, &TProbe::FUnits);
  B.Property("Items", &TProbe::FItems, &TProbe::FItems);
  B.Property("Grid", &TProbe::FGrid, &TProbe::FGrid);
  B.Property("Words", &TProbe::FWords, &TProbe::FWords);
  B.Property("Small", &TProbe::FSmall, &TProbe::FSmall);
  B.Property("Limited", &TProbe::GetLimited, &TProbe::SetLimited);
  B.ReadOnly("ReadOnlyValue", &TProbe::GetReadOnlyValue);
}
OV_DEFINE_CLASS(TLeaf, "Wardling.StoreTest") {}
OV_DEFINE_CLASS(TOddities, "Wardling.StoreTest") {
  B.Property("Single", &TOddities::FSingle, &TOddities::FSingle);
  B.Property("Others", &TOddities::FOthers, &TOddities::FOthers);
  B.Property("Big", &TOddities::FBig, &TOddities::FBig);
}
OV_DEFINE_CLASS(TCornered, "Wardling.StoreTest") { B.Property("Corners", &TCornered::FCorners, &TCornered::FCorners); }
OV_DEFINE_CLASS(TPlainEntity, "Wardling.StoreTest") {}
OV_DEFINE_CLASS(TNotStored, "Wardling.StoreTest") {}

void RegisterStoreClasses() {
  rtl::RegisterClasses({TProbe::StaticClass(), TLeaf::StaticClass(), TOddities::StaticClass(),
                        TCornered::StaticClass(), TPlainEntity::StaticClass(), TNotStored::StaticClass()});
}

}  // namespace wardling::storetest
