// The radio world's parameter file: any text is read or refused with ERadioWorldError, and a world
// built from what was read walks its device and receives the same advertisements whether its time is
// taken in one piece or cut into steps.
#include <cmath>

#include "bluetooth/RadioWorld.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  bluetooth::TRadioWorldConfig Config;
  try {
    Config = bluetooth::ParseRadioWorld(std::string(ovfuzz::Bytes(Data, Size)));
  } catch (const rtl::Exception&) {
    return 0;
  }
  bluetooth::TRadioWorld World(Config);
  // A small network for a random walk on the configured map.
  World.SetPaths(Config.WalkMap, {{0, 0}, {10, 0}, {10, 10}, {30, 10}}, {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {5, 1}});
  std::vector<bluetooth::TAdvertisement> Whole, Cut;
  World.Receive(0, 3000, Whole);
  for (uint64_t T = 0; T < 3000; T += 250) World.Receive(T, T + 250, Cut);
  OV_FUZZ_CHECK(Whole.size() == Cut.size());
  for (size_t I = 0; I < Whole.size(); ++I) {
    OV_FUZZ_CHECK(Whole[I].TimeMs == Cut[I].TimeMs && Whole[I].Rssi == Cut[I].Rssi);
    OV_FUZZ_CHECK(Whole[I].Rssi >= Config.Sensitivity);
    OV_FUZZ_CHECK(I == 0 || Whole[I - 1].TimeMs <= Whole[I].TimeMs);
  }
  for (uint64_t T = 0; T <= 600000; T += 60000) {
    const rtl::TPointF P = World.DevicePosition(T);
    OV_FUZZ_CHECK(std::isfinite(P.X) && std::isfinite(P.Y));
  }
  return 0;
}
