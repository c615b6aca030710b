#pragma once
// CPU measurement of the debugged process and its threads: the samples' types, the listener of new
// samples, and the workers that take one sample of one process or thread handle.
#include <cstdint>

#include "rtl/Interface.h"
#include "win/Threads.h"

namespace loomwatch {

// An item's kernel and user time in a sampling interval, as shares of the whole system's kernel plus
// user time in that interval (0..1; the system's time includes idle time, so these are shares of all
// processors).
struct TProcessCPUMeasurement {
  float FKernel = 0;
  float FUser = 0;
  static TProcessCPUMeasurement Create(float Kernel, float User) { return {Kernel, User}; }
};

// GetProcessTimes or GetThreadTimes.
using TGetItemTimes = win::BOOL (*)(win::HANDLE, win::FILETIME*, win::FILETIME*, win::FILETIME*, win::FILETIME*);

enum class TOvCPUMeasureStatus { csUnknown, csOk, csNotMeasureable, csNoHandle, csNoProcess };

struct ICPUListener : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{DA8729C0-CD0F-4FAF-90F0-70E45594A0F6}");
  // New samples exist for that handle (0 for listeners registered for all handles).
  virtual void NewMeasurementNotification(uintptr_t ItemHandle) = 0;
  virtual void MeasuringChanged(bool NewMeasuring) = 0;
};

// Samples one process or thread handle: each MeasureNow gives its times since the last one as shares
// of the system's. The concrete workers take their first reading when they are made; assertion
// failure "Assertion failure" when the handle is 0 or that reading fails. A worker is used by one
// thread at a time.
class TOvCPUMeasureWorkerAbstract {
public:
  virtual ~TOvCPUMeasureWorkerAbstract() = default;
  TOvCPUMeasureWorkerAbstract(const TOvCPUMeasureWorkerAbstract&) = delete;
  TOvCPUMeasureWorkerAbstract& operator=(const TOvCPUMeasureWorkerAbstract&) = delete;

  win::HANDLE GetItemHandle() const { return FItemHandle; }
  bool GetInitialized() const { return FInitialized; }
  // One sample; (0, 0) when a reading fails (the last values stay) or no system time passed.
  TProcessCPUMeasurement MeasureNow();

protected:
  explicit TOvCPUMeasureWorkerAbstract(win::HANDLE ItemHandle) : FItemHandle(ItemHandle) {}
  virtual TGetItemTimes GetItemTimesMethod() const = 0;
  // The first reading; assertion failure when the handle is 0, there is no times function, the
  // worker is initialized already, or a reading fails.
  void Initialize();

private:
  bool ReadTimes(uint64_t& SysKernel, uint64_t& SysUser, uint64_t& ItemKernel, uint64_t& ItemUser) const;

  win::HANDLE FItemHandle;
  uint64_t FLastSysKernel = 0, FLastSysUser = 0, FLastItemKernel = 0, FLastItemUser = 0;
  bool FInitialized = false;
};

class TOvProcessCPUMeasureWorker final : public TOvCPUMeasureWorkerAbstract {
public:
  explicit TOvProcessCPUMeasureWorker(win::HANDLE ProcessHandle);

protected:
  TGetItemTimes GetItemTimesMethod() const override { return &win::GetProcessTimes; }
};

class TOvThreadCPUMeasureWorker final : public TOvCPUMeasureWorkerAbstract {
public:
  explicit TOvThreadCPUMeasureWorker(win::HANDLE ThreadHandle);

protected:
  TGetItemTimes GetItemTimesMethod() const override { return &win::GetThreadTimes; }
};

}  // namespace loomwatch
