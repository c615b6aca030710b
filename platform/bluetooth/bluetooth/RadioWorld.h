#pragma once
// The simulated radio world behind the beacon manager: beacons placed in a map's coordinates, each
// advertising at a fixed interval with its transmit power, and a device that walks a scripted route or
// a random walk along a map's paths. What the device's antenna receives follows a log-distance
// path-loss model with Gaussian noise per advertisement, shadowing that varies smoothly with the
// device's place, a per-beacon offset of the real transmit power and drop-outs; beacons can be
// switched off for a while (outages).
//
// Everything random is a pure function of the seed and of what it is drawn for (a beacon's n-th
// advertisement, the walk's n-th turn), so a run is the same however finely time is cut into steps,
// and the world's noise never touches the process's global random generator.
//
// Times are milliseconds of the world, counted from the moment it was started (Start takes a reading
// of the rtl clock as that moment), so the world runs in manual time in tests and in real time in demos.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bluetooth/Beacons.h"
#include "rtl/Exceptions.h"
#include "rtl/Geometry.h"

namespace bluetooth {

// A parameter file that cannot be read; the message names the line.
OV_EXCEPTION_CLASS(ERadioWorldError, rtl::Exception);

// One simulated beacon.
struct TSimBeacon {
  std::string Name;
  TKindofBeacon Kind = TKindofBeacon::iBeacons;
  rtl::TGUID GUID;
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t ManufacturerId = 0;
  TEddystoneUID EddyUID;
  std::string EddyURL;          // Eddystone only: sent as a URL frame when set
  rtl::TPointF Position;        // scene units of its map (the map's global space)
  int32_t Map = 0;              // the device hears only beacons of the map it is on
  int32_t TxPower = -59;        // dBm received at one metre
  // Switched off from the first to the second time (world ms, the end excluded).
  std::vector<std::pair<uint64_t, uint64_t>> Outages;
};

// A point of a scripted route; the device stays there PauseMs before it walks on.
struct TWaypoint {
  rtl::TPointF Position;
  uint32_t PauseMs = 0;
};

enum class TWalkKind { Still, Route, RandomWalk };

// The world's parameters, as the parameter file gives them (see ParseRadioWorld for the format).
struct TRadioWorldConfig {
  uint64_t Seed = 1;
  double PathLossExponent = 2.0;     // n of the log-distance model
  double NoiseDeviation = 4.0;       // dB, standard deviation of the received strength
  double DropOut = 0.1;              // share of advertisements lost
  // Shadowing: a loss (dB, this deviation) that depends on where the device stands, one field per
  // beacon, smooth over about ShadowingDistance metres; 0 for none.
  double ShadowingDeviation = 0;
  double ShadowingDistance = 3;
  // The beacons' real transmit power differs from the one they state (the one a receiver's distance
  // model takes) by a fixed offset per beacon, of this deviation (dB).
  double TxPowerSpread = 0;
  uint32_t AdvertisingInterval = 100;  // ms between two advertisements of one beacon
  int32_t Sensitivity = -100;        // dBm; weaker advertisements are not received
  double MetresPerUnit = 1.0;        // metres in one scene unit
  double Speed = 1.0;                // walking speed, metres per second
  int32_t TxPower = -59;             // transmit power of beacons that do not give their own
  TWalkKind Walk = TWalkKind::Still;
  int32_t WalkMap = 0;               // the map the device walks on
  bool RouteLoops = false;           // a route starts again from its first point when it ends
  std::vector<TWaypoint> Route;
  std::vector<TSimBeacon> Beacons;
  // Outages named by beacon, for beacons added after reading (a project's): name, from, to.
  struct TNamedOutage {
    std::string Beacon;
    uint64_t From = 0, To = 0;
  };
  std::vector<TNamedOutage> Outages;
};

// Reads the parameter file's text. Lines are "keyword value..." ("#" starts a comment); keywords:
//   seed N | path-loss-exponent X | noise-deviation DB | drop-out SHARE (0..1) |
//   shadowing-deviation DB | shadowing-distance M | tx-power-spread DB |
//   advertising-interval MS | sensitivity DBM | metres-per-unit X | speed M_PER_S | tx-power DBM |
//   walk still|route|random [map N] | route-loops yes|no | waypoint X Y [PAUSE_MS] |
//   beacon NAME X Y [kind=iBeacon|AltBeacon|Eddystone|iBeaconAltBeacon] [uuid={...}] [major=N]
//                   [minor=N] [manufacturer=N] [namespace=HEX20] [instance=HEX12] [url=TEXT]
//                   [tx=DBM] [map=N] |
//   outage NAME FROM_MS TO_MS
// Raises ERadioWorldError "line N: ..." for an unknown keyword, a missing or malformed value, a value
// out of range or a duplicate beacon name.
TRadioWorldConfig ParseRadioWorld(const std::string& AText);
// Reads the file; ERadioWorldError naming the file also when there is none, it is a folder or it
// cannot be read.
TRadioWorldConfig LoadRadioWorld(const std::string& AFileName);

// One advertisement that reached the device's antenna.
struct TAdvertisement {
  int32_t Beacon = 0;       // index into the world's beacons
  uint64_t TimeMs = 0;      // world time
  uint64_t Index = 0;       // the beacon's n-th advertisement since the world started
  int32_t Rssi = 0;         // dBm
};

class TRadioWorld {
public:
  explicit TRadioWorld(TRadioWorldConfig AConfig);

  const TRadioWorldConfig& Config() const { return FConfig; }
  // Adds a beacon (given a transmit power of 0 it takes the configured one) and binds the named
  // outages to it; returns its index.
  int32_t AddBeacon(TSimBeacon ABeacon);
  int32_t BeaconCount() const;
  TSimBeacon Beacon(int32_t AIndex) const;
  // Switches a beacon off from AFromMs to AToMs (world time).
  void AddOutage(int32_t ABeacon, uint64_t AFromMs, uint64_t AToMs);

  // The paths of a map for the random walk: points in scene units and the edges between them.
  void SetPaths(int32_t AMap, std::vector<rtl::TPointF> APoints, std::vector<std::pair<int32_t, int32_t>> AEdges);
  // Replaces the walk; the device starts again at its beginning at world time 0.
  void SetRoute(int32_t AMap, std::vector<TWaypoint> ARoute, bool ALoops);
  void SetRandomWalk(int32_t AMap);

  // Pins world time 0 to a reading of the rtl clock; WorldTime converts later readings.
  void Start(uint64_t AClockMs);
  uint64_t WorldTime(uint64_t AClockMs) const;

  // The truth: where the device is, on which map.
  rtl::TPointF DevicePosition(uint64_t AWorldMs);
  int32_t DeviceMap() const;
  bool BeaconAlive(int32_t ABeacon, uint64_t AWorldMs) const;
  // The received strength that the model gives without noise at a distance in metres.
  double ModelRssi(int32_t ATxPower, double AMetres) const;
  // The shadowing loss (dB) of a beacon's signal at a place (scene units of its map), and the offset
  // of its real transmit power; both fixed by the seed.
  double Shadowing(int32_t ABeacon, const rtl::TPointF& AAt) const;
  double TxPowerOffset(int32_t ABeacon) const;

  // Every advertisement sent in (AFromMs, AToMs] of world time that reaches the antenna, in time order
  // (ties by beacon index).
  void Receive(uint64_t AFromMs, uint64_t AToMs, std::vector<TAdvertisement>& AOut);

private:
  struct TLeg {
    rtl::TPointF From, To;
    uint64_t Start = 0, End = 0;  // world ms; a pause has From == To
  };
  void ResetWalk();
  void ExtendWalk(uint64_t AUntilMs);
  rtl::TPointF PositionLocked(uint64_t AWorldMs);
  uint64_t Phase(int32_t ABeacon) const;

  const TRadioWorldConfig FConfig;
  mutable std::mutex FLock;
  std::vector<TSimBeacon> FBeacons;
  TWalkKind FWalk;
  int32_t FWalkMap;
  std::vector<TWaypoint> FRoute;
  bool FRouteLoops;
  struct TPaths {
    std::vector<rtl::TPointF> Points;
    std::vector<std::vector<int32_t>> Neighbours;
  };
  std::vector<std::pair<int32_t, TPaths>> FPaths;
  std::vector<TLeg> FLegs;
  uint64_t FTurns = 0;           // random-walk turns drawn so far
  int32_t FWalkNode = -1, FWalkPrevious = -1;
  size_t FRouteNext = 0;
  uint64_t FOrigin = 0;
};

// The world the beacon managers of this process scan (none: they hear nothing). Managers take the
// installed world when they start scanning and keep it while they scan.
void SetRadioWorld(std::shared_ptr<TRadioWorld> AWorld);
std::shared_ptr<TRadioWorld> GetRadioWorld();

}  // namespace bluetooth
