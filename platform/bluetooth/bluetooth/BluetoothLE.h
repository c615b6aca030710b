#pragma once
// The Bluetooth LE manager of the platform: one per process, made on first use, handing out the
// machine's current LE adapter. The adapter is brought up by the first request for it; a machine
// without one (SetAdapterPresent(false), for tests) answers none. Beacon scanning needs the adapter up.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "rtl/Object.h"

namespace bluetooth {

enum class TBluetoothAdapterState { Off, On };

class TBluetoothLEAdapter : public rtl::TObject {
  OV_CLASS(TBluetoothLEAdapter, rtl::TObject)
public:
  TBluetoothLEAdapter() = default;
  std::string GetAdapterName() const { return "LE adapter"; }
  TBluetoothAdapterState GetState() const { return TBluetoothAdapterState::On; }
};

class TBluetoothLEManager : public rtl::TObject {
  OV_CLASS(TBluetoothLEManager, rtl::TObject)
public:
  // The process's manager, made on first use; freed at unload.
  static TBluetoothLEManager* Current();

  TBluetoothLEManager() = default;
  ~TBluetoothLEManager() override;

  // Whether the current adapter has been brought up (the availability query).
  bool HasCurrentLEAdapter() const;
  // Brings the current adapter up on the first request; none on a machine without one.
  TBluetoothLEAdapter* GetCurrentLEAdapter();
  // How many times the adapter was requested (lets callers and tests see that it was asked for).
  int32_t AdapterRequests() const { return FRequests.load(); }

  // Tests: whether the machine has an adapter at all; switching it off also drops the current one.
  void SetAdapterPresent(bool AValue);

private:
  mutable std::mutex FLock;
  bool FPresent = true;
  std::unique_ptr<TBluetoothLEAdapter> FAdapter;
  std::atomic<int32_t> FRequests{0};
};

}  // namespace bluetooth
