#pragma once
// A stored project for the map component's tests, made as the designer stores it (a bundle whose
// string "project" holds the scene's object XML): three maps side by side, 100 units apart.
//   "Ground" (0..40 x 0..20, metres): path g0 (2,10) - g1 (20,10) - g2 (38,10); beacons G1 (2,2),
//     G2 (38,2) and G3 (20,18), identifier Uuid, major 1, minors 1 to 3; zones "West" (0..20), "Middle" (15..25),
//     "East" (20..40), all across the map's height.
//   "First" (100..140): beacon F1 (120,10), major 2, minor 1; no path.
//   "Second" (200..240): path s0 (202,10) - s1 (238,10); beacon S1 (220,10), major 3, minor 1.
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

#include "rtl/Guid.h"

namespace wardling::test {

inline constexpr rtl::TGUID MapProjectUuid = OV_GUID("{5A1D0C3B-2E4F-4A6B-8C7D-9E0F1A2B3C4D}");

// A path on AMap through APoints (joined in order), its nodes named Prefix0, Prefix1, ...
void AddPath(const rtl::IPtr<TMap>& AMap, const std::vector<rtl::TPointF>& APoints, const std::string& Prefix);

// The bundle text (needs the scene, shape and map classes initialized).
std::string MakeMapProjectText();

}  // namespace wardling::test
