#pragma once
// The run-time map painter: turns a stored project text (a bundle whose string "project" holds the
// scene's object XML) into a live scene, paints it on an FMX control through the FMX canvas, keeps the
// two position markers (raw estimate and estimate on the paths) and answers the project record. The
// map component sees it only through TBeaconWardlingRuntimeMap; the one implementation is private to
// the unit and published through FCurrentPainterClass.
//
// The painter and its scene belong to the main thread. Its project record lives in a
// TWardlingProjectStore (GetProjectStore), the one record that other threads reach, under its lock.
#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.ProjectStore.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "fmx/Controls.h"
#include "rtl/Object.h"

namespace wardling {

inline constexpr char RuntimePaintResourceUnit[] = "System.Beacon.Wardling.RuntimePaint";
OV_WARDLING_RESOURCESTRING(RuntimePaintResourceUnit, SControlNotSet, "Control property has not been set");
OV_WARDLING_RESOURCESTRING(RuntimePaintResourceUnit, SNilCanvas, "Cannot paint to a nil canvas");
OV_WARDLING_RESOURCESTRING(RuntimePaintResourceUnit, SNoMapInfo, "There is no map information loaded");
OV_WARDLING_RESOURCESTRING(RuntimePaintResourceUnit, SInvalidAngle, "Angle should be between -180 and 180 degrees");
// SNotValidMapIndex ("%d is not a valid map index") is the project record's.

class TBeaconWardlingRuntimeMap;
// "class of TBeaconWardlingRuntimeMap": the parameterless constructor of an implementation.
using TBeaconWardlingRuntimeMapClass = TBeaconWardlingRuntimeMap* (*)();

class TBeaconWardlingRuntimeMap : public rtl::TObject {
  OV_CLASS(TBeaconWardlingRuntimeMap, rtl::TObject)
public:
  TBeaconWardlingRuntimeMap() = default;

  virtual rtl::TPointF GetPathPosition() = 0;
  virtual void SetPathPosition(const rtl::TPointF& Value) = 0;
  virtual rtl::TPointF GetRawPosition() = 0;
  virtual void SetRawPosition(const rtl::TPointF& Value) = 0;
  virtual std::string GetXmlData() = 0;
  virtual void SetXmlData(const std::string& Value) = 0;
  virtual TWardlingMapOptions GetMapOptions() = 0;
  virtual void SetMapOptions(TWardlingMapOptions Value) = 0;
  virtual TWardlingOptions* GetWardlingOptions() = 0;
  virtual void SetWardlingOptions(TWardlingOptions* Value) = 0;
  virtual fmx::TControl* GetControl() = 0;
  virtual void SetControl(fmx::TControl* Value) = 0;
  virtual void SetRotation(int32_t Angle) = 0;  // degrees
  virtual void SetMapIndex(int32_t AValue) = 0;
  virtual void ControlPaint(rtl::TObject* Sender, fmx::TCanvas* Canvas, const rtl::TRectF& ARect) = 0;
  virtual void ChangeBeaconColor(const rtl::IPtr<IDesignBeacon>& ABeacon, TAlphaColor NewColor) = 0;
  virtual void HighLightZone(const rtl::IPtr<IDesignZone>& AZone) = 0;
  virtual void HighLightZones(const std::vector<rtl::IPtr<IDesignZone>>& AZones) = 0;
  // A snapshot of the project record (built on first use after a load).
  virtual TWardlingProject GetProjectInformation() = 0;
  // The record itself, for changes in place (bindings, routes, the current map) under its lock. The
  // record is built by GetProjectInformation; until then the store is empty.
  virtual TWardlingProjectStore& GetProjectStore() = 0;

  // The implementation the map component creates; set when the unit initializes.
  static TBeaconWardlingRuntimeMapClass FCurrentPainterClass;
};

void InitializeSystemBeaconWardlingRuntimePaint();
void FinalizeSystemBeaconWardlingRuntimePaint();

}  // namespace wardling
