#include "hostapi/HostAPI.h"

#include <atomic>

#include "rtl/ClassBuilder.h"

namespace hostapi {

OV_DEFINE_CLASS(TNotifierObject, "HostAPI") {}

namespace {
// One services object per process; a plain atomic pointer, so nothing runs at process exit.
std::atomic<rtl::IInterface*> GServices{nullptr};
}  // namespace

rtl::IInterface* VantrellIDEServices() { return GServices.load(std::memory_order_acquire); }

void SetVantrellIDEServices(rtl::IInterface* Services) {
  if (Services) Services->AddRef();
  rtl::IInterface* Old = GServices.exchange(Services, std::memory_order_acq_rel);
  if (Old) Old->Release();
}

}  // namespace hostapi
