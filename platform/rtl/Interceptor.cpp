#include "rtl/Interceptor.h"

#include <atomic>
#include <map>
#include <mutex>

namespace rtl {

namespace {
struct TInterceptions {
  std::mutex Lock;
  std::map<TObject*, TSetterHandler> Handlers;
  std::atomic<size_t> Count{0};  // lets every ordinary setter skip the lock
};
TInterceptions& Interceptions() {
  static TInterceptions* I = new TInterceptions;  // outlives every intercepted object
  return *I;
}
}  // namespace

void InterceptSetters(TObject* Instance, TSetterHandler Handler) {
  auto& I = Interceptions();
  std::lock_guard<std::mutex> G(I.Lock);
  I.Handlers[Instance] = std::move(Handler);
  I.Count = I.Handlers.size();
}

void StopInterceptingSetters(TObject* Instance) {
  auto& I = Interceptions();
  std::lock_guard<std::mutex> G(I.Lock);
  I.Handlers.erase(Instance);
  I.Count = I.Handlers.size();
}

void ForgetInterceptedObject(TObject* Instance) {
  if (Interceptions().Count.load() != 0) StopInterceptingSetters(Instance);
}

namespace detail {
bool RunInterceptedSetter(TObject* Instance, const TPropInfo& Prop, const TValue& Arg) {
  auto& I = Interceptions();
  if (I.Count.load() == 0) return false;
  TSetterHandler Handler;
  {
    std::lock_guard<std::mutex> G(I.Lock);
    auto It = I.Handlers.find(Instance);
    if (It == I.Handlers.end()) return false;
    Handler = It->second;  // a copy: the handler may stop the interception while it runs
  }
  Handler(Instance, Prop, Arg, [&] { Prop.Setter(Instance, Arg); });
  return true;
}
}  // namespace detail

}  // namespace rtl
