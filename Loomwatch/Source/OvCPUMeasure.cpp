#include "Loomwatch/Source/OvCPUMeasure.h"

#include "rtl/Exceptions.h"

namespace loomwatch {

bool TOvCPUMeasureWorkerAbstract::ReadTimes(uint64_t& SysKernel, uint64_t& SysUser, uint64_t& ItemKernel,
                                            uint64_t& ItemUser) const {
  const TGetItemTimes Times = GetItemTimesMethod();
  win::FILETIME Idle, SysK, SysU, Creation, Exit, K, U;
  if (!Times || !win::GetSystemTimes(&Idle, &SysK, &SysU) || !Times(FItemHandle, &Creation, &Exit, &K, &U))
    return false;
  SysKernel = win::FileTimeToUInt64(SysK);
  SysUser = win::FileTimeToUInt64(SysU);
  ItemKernel = win::FileTimeToUInt64(K);
  ItemUser = win::FileTimeToUInt64(U);
  return true;
}

void TOvCPUMeasureWorkerAbstract::Initialize() {
  OV_ASSERT(FItemHandle != nullptr);
  OV_ASSERT(GetItemTimesMethod() != nullptr);
  OV_ASSERT(!FInitialized);
  FInitialized = ReadTimes(FLastSysKernel, FLastSysUser, FLastItemKernel, FLastItemUser);
  OV_ASSERT(FInitialized);
}

TProcessCPUMeasurement TOvCPUMeasureWorkerAbstract::MeasureNow() {
  TProcessCPUMeasurement Result;
  OV_ASSERT(FInitialized);
  uint64_t SysK, SysU, ItemK, ItemU;
  if (!ReadTimes(SysK, SysU, ItemK, ItemU)) return Result;
  // Unsigned differences: a counter never goes back, so these are the interval's times.
  const uint64_t Total = (SysK - FLastSysKernel) + (SysU - FLastSysUser);
  if (Total != 0) {
    Result.FKernel = static_cast<float>(static_cast<double>(ItemK - FLastItemKernel) / static_cast<double>(Total));
    Result.FUser = static_cast<float>(static_cast<double>(ItemU - FLastItemUser) / static_cast<double>(Total));
  }
  FLastSysKernel = SysK;
  FLastSysUser = SysU;
  FLastItemKernel = ItemK;
  FLastItemUser = ItemU;
  return Result;
}

TOvProcessCPUMeasureWorker::TOvProcessCPUMeasureWorker(win::HANDLE ProcessHandle)
    : TOvCPUMeasureWorkerAbstract(ProcessHandle) {
  Initialize();  // here, where the times function is this class's
}

TOvThreadCPUMeasureWorker::TOvThreadCPUMeasureWorker(win::HANDLE ThreadHandle)
    : TOvCPUMeasureWorkerAbstract(ThreadHandle) {
  Initialize();
}

}  // namespace loomwatch
