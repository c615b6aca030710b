#pragma once
// The host's services object (what VantrellIDEServices answers) and the services it hands out by
// interface query: general services (the IDE notifier), editor services, native services (main menu,
// image list), module services, environment options services, theming services, the debugger
// services (host/Debugger.h), and the about-box and splash-screen services (host/IDEResources.h).
//
// Each service is an object of its own that works on the running host; the services object answers a
// query for a service's interface with that object. A service can be removed (for tests): queries
// for it then answer nothing, while references already handed out keep working. Once the host has
// stopped, every service answers nil, 0 or -1 and does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/HostAPI.h"
#include "rtl/InterfacedObject.h"

namespace host {

class THost;

// The base of every service object: the host it works on, nil once the host has stopped.
class TService : public rtl::TInterfacedObject {
public:
  explicit TService(THost* AHost) : FHost(AHost) {}
  void Detach() { FHost = nullptr; }

protected:
  THost* FHost;
};

class TIDEServices : public rtl::TInterfacedObject {
  OV_CLASS(TIDEServices, rtl::TInterfacedObject)
public:
  explicit TIDEServices(THost* AHost);
  ~TIDEServices() override;

  // IInterface, TObject, then the services not removed.
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;

  // Whether the services object answers IID now.
  bool Offers(const rtl::TGUID& IID) const;
  // Makes queries for IID answer nothing, or answer the service again. False for an IID that names no
  // service of the host.
  bool RemoveService(const rtl::TGUID& IID);
  bool RestoreService(const rtl::TGUID& IID);
  // The IIDs of the services the host has, removed or not.
  std::vector<rtl::TGUID> ServiceIIDs() const;

  // The host stopped: every service goes quiet.
  void Detach();

private:
  struct TEntry {
    rtl::TGUID IID;
    rtl::IPtr<TService> Service;
    bool Removed = false;
  };
  void Add(const rtl::TGUID& IID, TService* Service);
  TEntry* Find(const rtl::TGUID& IID);
  const TEntry* Find(const rtl::TGUID& IID) const;

  std::vector<TEntry> FEntries;
};

}  // namespace host
