#include "rtl/Interceptor.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace rtl {

namespace {
using THandlerRef = std::shared_ptr<const TSetterHandler>;
using THandlerList = std::vector<std::pair<TInterceptionToken, THandlerRef>>;  // registration order

struct TInterceptions {
  std::mutex Lock;
  std::map<TObject*, THandlerList> Handlers;
  TInterceptionToken LastToken = 0;
  std::atomic<size_t> Count{0};  // intercepted objects; lets every ordinary setter skip the lock
};
TInterceptions& Interceptions() {
  static TInterceptions* I = new TInterceptions;  // outlives every intercepted object
  return *I;
}

// Handler Index of the list, then (through Proceed) the ones registered before it, then the setter.
void RunChain(const THandlerList& List, size_t Index, TObject* Instance, const TPropInfo& Prop, const TValue& Arg) {
  if (Index == 0) {
    Prop.Setter(Instance, Arg);
    return;
  }
  (*List[Index - 1].second)(Instance, Prop, Arg, [&] { RunChain(List, Index - 1, Instance, Prop, Arg); });
}
}  // namespace

TInterceptionToken InterceptSetters(TObject* Instance, TSetterHandler Handler) {
  auto& I = Interceptions();
  std::lock_guard<std::mutex> G(I.Lock);
  const TInterceptionToken Token = ++I.LastToken;
  I.Handlers[Instance].emplace_back(Token, std::make_shared<const TSetterHandler>(std::move(Handler)));
  I.Count = I.Handlers.size();
  return Token;
}

void StopInterceptingSetters(TObject* Instance, TInterceptionToken Token) {
  auto& I = Interceptions();
  std::lock_guard<std::mutex> G(I.Lock);
  auto It = I.Handlers.find(Instance);
  if (It == I.Handlers.end()) return;
  THandlerList& List = It->second;
  for (auto H = List.begin(); H != List.end(); ++H)
    if (H->first == Token) {
      List.erase(H);
      break;
    }
  if (List.empty()) I.Handlers.erase(It);
  I.Count = I.Handlers.size();
}

void ForgetInterceptedObject(TObject* Instance) {
  auto& I = Interceptions();
  if (I.Count.load() == 0) return;
  std::lock_guard<std::mutex> G(I.Lock);
  I.Handlers.erase(Instance);
  I.Count = I.Handlers.size();
}

namespace detail {
bool RunInterceptedSetter(TObject* Instance, const TPropInfo& Prop, const TValue& Arg) {
  auto& I = Interceptions();
  if (I.Count.load() == 0) return false;
  THandlerList List;
  {
    std::lock_guard<std::mutex> G(I.Lock);
    auto It = I.Handlers.find(Instance);
    if (It == I.Handlers.end()) return false;
    List = It->second;  // a copy: a handler may stop an interception while it runs
  }
  RunChain(List, List.size(), Instance, Prop, Arg);
  return true;
}
}  // namespace detail

}  // namespace rtl
