/*
 * Keeps one process-wide manager that creates its Bluetooth LE adapter on first request.
 */
#include "bluetooth/BluetoothLE.h"

#include "rtl/ClassBuilder.h"

namespace bluetooth {

OV_DEFINE_CLASS(TBluetoothLEAdapter, "System.Bluetooth") {}
OV_DEFINE_CLASS(TBluetoothLEManager, "System.Bluetooth") {}

TBluetoothLEManager* TBluetoothLEManager::Current() {
  static const std::unique_ptr<TBluetoothLEManager> Manager(new TBluetoothLEManager());
  return Manager.get();
}

TBluetoothLEManager::~TBluetoothLEManager() = default;

bool TBluetoothLEManager::HasCurrentLEAdapter() const {
  std::lock_guard Guard(FLock);
  return FAdapter != nullptr;
}

// Returns null while no adapter is marked present. The manager keeps ownership.
TBluetoothLEAdapter* TBluetoothLEManager::GetCurrentLEAdapter() {
  ++FRequests;
  std::lock_guard Guard(FLock);
  if (!FAdapter && FPresent) FAdapter = std::make_unique<TBluetoothLEAdapter>();
  return FAdapter.get();
}

// Marking it absent destroys the adapter, so a pointer from GetCurrentLEAdapter must not be kept
// across this call.
void TBluetoothLEManager::SetAdapterPresent(bool AValue) {
  std::lock_guard Guard(FLock);
  FPresent = AValue;
  if (!AValue) FAdapter.reset();
}

}  // namespace bluetooth
