/*
 * Runs indoor positioning for one map project: the project text goes to the painter (FRuntimeMap),
 * one position calculator is built per map, and a beacon manager scans for the project's regions.
 * A timer thread then drives the position updates, while painting on a control is passed to the
 * painter. StartProcess and StopProcess carry the whole cycle; SetEnabled and Loaded start it and
 * the destructor ends it. The calculators are indexed like the project's maps, so the painter's
 * current map index selects the calculator in use. Values shared with other threads are read under
 * FStateLock, held as atomics or reached through the project store's Locked.
 */
#include "beacon/components/System.Beacon.Wardling.h"

#include <fstream>
#include <sstream>

#include "bluetooth/BluetoothLE.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling {

// No properties are published at this level, so a descendant decides which of them a form can
// store.
OV_DEFINE_CLASS(TCustomBeaconMapWardling, "System.Beacon.Wardling") {}

OV_DEFINE_CLASS(TBeaconMapWardling, "System.Beacon.Wardling") {
  // The default of 0 has to agree with the false set in the constructor, because component
  // streaming leaves out a property that holds its default.
  B.Property("Enabled", &TBeaconMapWardling::GetEnabled, &TBeaconMapWardling::SetEnabled).Default(0);
  B.Property("XMLMap", &TBeaconMapWardling::GetXMLMAp, &TBeaconMapWardling::SetXMLMap);
  B.Property("PaintControl", &TBeaconMapWardling::GetPaintControl, &TBeaconMapWardling::SetPaintControl);
  B.Property("ParticleFilterOptions", &TBeaconMapWardling::GetParticleFilterOptions,
             &TBeaconMapWardling::SetParticleFilterOptions);
  B.Property("BeaconManagerOptions", &TBeaconMapWardling::GetBeaconManagerOptions,
             &TBeaconMapWardling::SetBeaconManagerOptions);
  B.Property("MapOptions", &TBeaconMapWardling::GetMapOptions, &TBeaconMapWardling::SetMapOptions).Default(0);
  B.Property("WardlingOptions", &TBeaconMapWardling::GetWardlingOptions, &TBeaconMapWardling::SetWardlingOptions);
  // The events are bound straight to their fields, so assigning one runs no setter and starts
  // nothing.
  B.Property("OnBeaconEnter", &TBeaconMapWardling::OnBeaconEnter, &TBeaconMapWardling::OnBeaconEnter);
  B.Property("OnBeaconExit", &TBeaconMapWardling::OnBeaconExit, &TBeaconMapWardling::OnBeaconExit);
  B.Property("OnBeaconProximity", &TBeaconMapWardling::OnBeaconProximity, &TBeaconMapWardling::OnBeaconProximity);
  B.Property("OnBeaconEddyURL", &TBeaconMapWardling::OnBeaconEddyURL, &TBeaconMapWardling::OnBeaconEddyURL);
  B.Property("OnBeaconEddyTLM", &TBeaconMapWardling::OnBeaconEddyTLM, &TBeaconMapWardling::OnBeaconEddyTLM);
  B.Property("OnZoneEnter", &TBeaconMapWardling::OnZoneEnter, &TBeaconMapWardling::OnZoneEnter);
  B.Property("OnZoneExit", &TBeaconMapWardling::OnZoneExit, &TBeaconMapWardling::OnZoneExit);
  B.Property("OnCalcPosition", &TBeaconMapWardling::OnCalcPosition, &TBeaconMapWardling::OnCalcPosition);
  B.Property("OnPaint", &TBeaconMapWardling::OnPaint, &TBeaconMapWardling::OnPaint);
  B.Property("OnPositionEstimated", &TBeaconMapWardling::OnPositionEstimated,
             &TBeaconMapWardling::OnPositionEstimated);
  B.Property("OnBeforeMapChange", &TBeaconMapWardling::OnBeforeMapChange, &TBeaconMapWardling::OnBeforeMapChange);
  B.Property("OnArrivedToPOI", &TBeaconMapWardling::OnArrivedToPOI, &TBeaconMapWardling::OnArrivedToPOI);
}

// --- the update timer ---------------------------------------------------------------------------------

TCustomBeaconMapWardling::TBeaconWardlingTimer::TBeaconWardlingTimer() : rtl::TThread(false) {}

TCustomBeaconMapWardling::TBeaconWardlingTimer::~TBeaconWardlingTimer() = default;

// The handler is written by the controlling thread and read by the timer thread, hence the lock.
// Setting an empty handler turns later rounds into idle ones without ending the thread.
void TCustomBeaconMapWardling::TBeaconWardlingTimer::SetOnIntervalPassed(rtl::TNotifyEvent AValue) {
  std::lock_guard Guard(FLock);
  FOnIntervalPassed = AValue;
}

rtl::TNotifyEvent TCustomBeaconMapWardling::TBeaconWardlingTimer::GetOnIntervalPassed() {
  std::lock_guard Guard(FLock);
  return FOnIntervalPassed;
}

// Taking FLock before the notify closes a gap: Execute tests Terminated() with the lock held and
// releases it only inside the wait, so this wake-up cannot fall between the test and the wait.
void TCustomBeaconMapWardling::TBeaconWardlingTimer::TerminatedSet() {
  std::lock_guard Guard(FLock);
  FWake.notify_all();
}

void TCustomBeaconMapWardling::TBeaconWardlingTimer::Execute() {
  // The sleep follows the process clock (a manual clock in tests wakes it through its listener) and
  // ends early when the thread is terminated.
  const rtl::TClockListenerID Listener = rtl::AddClockListener([this] {
    // The listener runs on whichever thread moves the clock, and it captures this, so it must be
    // removed before the timer object goes away.
    std::lock_guard Guard(FLock);
    FWake.notify_all();
  });
  // Removal sits in a destructor so that it also happens when a handler's exception leaves Execute
  // through the rethrow below.
  struct TRemove {
    rtl::TClockListenerID ID;
    ~TRemove() { rtl::RemoveClockListener(ID); }
  } Remove{Listener};
  while (!Terminated()) {
    // The interval is read once per round, so a change takes effect from the next round. A
    // negative interval counts as 0. At tick 1000 with an interval of 500, Due is 1500.
    const uint64_t Due = rtl::GetTickCount64() + static_cast<uint64_t>(std::max(FUpdateInterval.load(), 0));
    {
      std::unique_lock Guard(FLock);
      while (!Terminated() && rtl::GetTickCount64() < Due) {
        const uint64_t Left = Due - rtl::GetTickCount64();
        // Waiting in slices of at most 50 ms makes the loop look at the clock and the termination
        // flag again even without a notification: with 120 ms left it waits up to 50, with 30 left
        // up to 30. Should the clock pass Due between the two reads, the unsigned difference wraps
        // to a huge number and the cap still limits the wait to 50 ms.
        FWake.wait_for(Guard, std::chrono::milliseconds(std::min<uint64_t>(Left, 50)));
      }
    }
    if (Terminated()) break;
    // A copy is taken and the lock released before the call, so a slow handler does not block
    // SetOnIntervalPassed or TerminatedSet.
    const rtl::TNotifyEvent Handler = GetOnIntervalPassed();
    // The handler can be empty at both ends of the thread's life: the thread runs before
    // StartProcess has set it, and StopProcess clears it before terminating.
    if (!Handler) continue;
    try {
      Handler(this);
    } catch (...) {
      // The error ends the thread (no further ticks); the application hears of it as well.
      if (rtl::ApplicationHandleException) {
        // The exception is carried over as an exception_ptr and rethrown on the main thread, so
        // that ApplicationHandleException runs inside an active catch block there and can inspect
        // the current exception.
        const std::exception_ptr Error = std::current_exception();
        rtl::TThread::Synchronize(nullptr, [Error] {
          try {
            std::rethrow_exception(Error);
          } catch (...) {
            rtl::ApplicationHandleException(nullptr);
          }
        });
      }
      throw;
    }
  }
}

// --- construction and destruction --------------------------------------------------------------------

TCustomBeaconMapWardling::TCustomBeaconMapWardling(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  FEnabled = false;
  FParticleFilterOptions = new TParticleFilterOptions();
  FParticleFilterOptions->OnChange = rtl::MakeMethod(this, &TCustomBeaconMapWardling::ParticleFilterOptionsChanged);
  FBeaconManagerOptions = new TBeaconManagerOptions();
  FWardlingOptions = new TWardlingOptions();
  // The change handler passes the options on to FRuntimeMap, which does not exist yet, so nothing
  // may change these options until the painter has been created below.
  FWardlingOptions->OnChange = rtl::MakeMethod(this, &TCustomBeaconMapWardling::WardlingOptionsChanged);
  FLastCalculatedPosition = rtl::TPointF();
  // -1 lies outside the 0 to 100 that SetZoneEnteringError accepts, so it marks a value that has
  // not been set.
  FZoneEnteringError = -1;
  // The painter class is a replaceable class reference. The default is installed only when none
  // has been chosen, so a painter class set earlier is respected.
  if (!TBeaconWardlingRuntimeMap::FCurrentPainterClass) InitializeSystemBeaconWardlingRuntimePaint();
  FRuntimeMap = TBeaconWardlingRuntimeMap::FCurrentPainterClass();
  // The painter has its options from the start, so a project set in code (no Loaded) finds them.
  FRuntimeMap->SetWardlingOptions(FWardlingOptions);
  FLastPoint = rtl::TPointF();
  FChangeMapAttempts = 0;
  FLastNearestMap = 0;
}

TCustomBeaconMapWardling::~TCustomBeaconMapWardling() {
  // This must come first: it ends the timer and the scan, which call back into this object, and it
  // still needs the painter (for the map index), the calculators and the manager that are released
  // below.
  StopProcess();
  FreeCalculators();
  UnhookPaintControl(FControl);
  delete FParticleFilterOptions;
  delete FBeaconManagerOptions;
  delete FWardlingOptions;
  FWardlingOptions = nullptr;
  if (FRuntimeMap) FRuntimeMap->Free();
  FRuntimeMap = nullptr;
  if (FBeaconManager) FBeaconManager->Free();
  FBeaconManager = nullptr;
}

void TCustomBeaconMapWardling::FreeCalculators() {
  for (TPositionCalculator*& C : FPositionCalculator) {
    // A slot can be null when building the calculators was cut short by an exception, since the
    // slots are filled one at a time.
    if (C) C->Free();  // waits for its worker, serving the main thread's queue
    C = nullptr;
  }
  FPositionCalculator.clear();
  FCalculatorsProject.clear();
}

// --- stored text --------------------------------------------------------------------------------------

bool TCustomBeaconMapWardling::LoadProjectFromXML(const std::string& APath) {
  // A file that is absent or cannot be opened gives false and leaves the stored text untouched. On
  // success only FXMLMap changes here; the painter receives the text in Loaded or StartProcess.
  if (!rtl::FileExists(APath)) return false;
  std::ifstream In(APath, std::ios::binary);
  if (!In) return false;
  std::ostringstream Text;
  Text << In.rdbuf();
  FXMLMap = Text.str();
  return true;
}

void TCustomBeaconMapWardling::SaveProjectToXML(const std::string& APath) {
  // Truncation discards an existing file's content at once, so a write that fails later does not
  // bring the old project back.
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  if (!Out) throw rtl::EFCreateError("Cannot create file \"" + APath + "\"");
  Out << FXMLMap;
  // The explicit flush brings buffered write errors to light here; the stream's destructor would
  // swallow them.
  if (!Out.flush()) throw rtl::EWriteError("Cannot write file \"" + APath + "\"");
}

std::string TCustomBeaconMapWardling::GetXMLMAp() const {
  // In the designer the property reads as a short placeholder, and the full text is returned only
  // while the form is being written, so that the project itself is stored.
  if (Designing() && !ComponentState().Contains(rtl::TComponentStateItem::csWriting))
    return FXMLMap.empty() ? "<Empty>" : "<Project>";
  return FXMLMap;
}

void TCustomBeaconMapWardling::SetXMLMap(const std::string& Value) {
  // An edit in the designer is ignored, otherwise the placeholder from the getter could be written
  // back over the project. Values read from the form still pass, because Loading() is true then.
  if (Designing() && !Loading()) return;
  FXMLMap = Value;
  // During loading the text is just kept, and Loaded hands it over once the other properties have
  // been read. At run time it goes to the painter at once, while calculators and beacon regions
  // are set up by StartProcess.
  if (!Designing() && !Loading()) FRuntimeMap->SetXmlData(Value);
}

// --- properties ---------------------------------------------------------------------------------------

void TCustomBeaconMapWardling::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // While the form loads only the flag is stored, because the project and the options may not have
  // been read yet; Loaded acts on it afterwards.
  if (Designing() || Loading()) return;
  if (Value)
    StartProcess();
  else
    StopProcess();
}

void TCustomBeaconMapWardling::HookPaintControl(fmx::TControl* AControl) {
  if (!AControl) return;
  // This replaces whatever paint handler the control had; the component's own OnPaint is the place
  // for additional drawing. The repaint makes the map appear without waiting for the next
  // invalidation.
  AControl->OnPaint = rtl::MakeMethod(this, &TCustomBeaconMapWardling::ControlPaint);
  AControl->Repaint();
}

void TCustomBeaconMapWardling::UnhookPaintControl(fmx::TControl* AControl) {
  // Only our own handler is taken away; one the application put there instead stays.
  if (AControl && AControl->OnPaint == rtl::MakeMethod(this, &TCustomBeaconMapWardling::ControlPaint))
    AControl->OnPaint = fmx::TOnPaintEvent();
}

void TCustomBeaconMapWardling::SetPaintControl(fmx::TControl* Value) {
  if (Value == FControl) return;
  if (FControl) {
    // The old control is released before FControl changes, so it neither keeps painting through
    // this component nor reports its destruction to it.
    UnhookPaintControl(FControl);
    FControl->RemoveFreeNotification(this);
  }
  FControl = Value;
  // The component does not own the control. This request makes the control announce its
  // destruction, upon which Notification drops the pointer here and in the painter.
  if (FControl) FControl->FreeNotification(this);
  FRuntimeMap->SetControl(FControl);
  // Loaded hooks a control read with the form; one set at run time is hooked here.
  if (!Designing() && !Loading()) HookPaintControl(FControl);
}

void TCustomBeaconMapWardling::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  rtl::TComponent::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && FControl && AComponent == FControl) {
    UnhookPaintControl(FControl);
    FControl = nullptr;
    FRuntimeMap->SetControl(nullptr);
  }
}

void TCustomBeaconMapWardling::SetParticleFilterOptions(TParticleFilterOptions* Value) {
  // The component keeps its own options object and takes over the contents through Assign, so the
  // caller retains ownership of Value. Null changes nothing.
  if (Value) FParticleFilterOptions->Assign(Value);
}

void TCustomBeaconMapWardling::SetBeaconManagerOptions(TBeaconManagerOptions* Value) {
  // A running manager is not touched here; ConfigureBeaconManager applies these settings at the
  // next start.
  if (Value) FBeaconManagerOptions->Assign(Value);
}

void TCustomBeaconMapWardling::SetWardlingOptions(TWardlingOptions* Value) {
  if (Value) FWardlingOptions->Assign(Value);
  if (!Loading() && !Designing()) FRuntimeMap->SetWardlingOptions(FWardlingOptions);
}

void TCustomBeaconMapWardling::SetMapOptions(TWardlingMapOptions Value) {
  if (Value == FMapOptions.load()) return;
  FMapOptions.store(Value);
  if (!Loading() && !Designing()) FRuntimeMap->SetMapOptions(Value);
}

void TCustomBeaconMapWardling::SetZoneEnteringError(int32_t AValue) {
  // Both ends are allowed: 0 and 100 pass, -1 and 101 raise the error and leave the former value
  // in place.
  if (AValue < 0 || AValue > 100) throw rtl::EComponentError(SZoneEnteringError);
  FZoneEnteringError = AValue;
}

bluetooth::TBeaconList TCustomBeaconMapWardling::GetDetectedBeacons() {
  // The list is returned by value under the lock, so the caller can go through it after the lock
  // has been released.
  std::lock_guard Guard(FStateLock);
  return FCurrentBeaconList;
}

rtl::TPointF TCustomBeaconMapWardling::GetLastRawPosition() {
  std::lock_guard Guard(FStateLock);
  return FLastPoint;
}

rtl::TPointF TCustomBeaconMapWardling::GetLastPathPosition() {
  std::lock_guard Guard(FStateLock);
  return FLastPathPoint;
}

TPositionCalculator* TCustomBeaconMapWardling::CurrentCalculator() {
  const int32_t Index = GetMapIndex();
  // No calculator is returned when no map is current or before the first start, when the vector is
  // still empty, so callers must test for null. The pointer stays owned by the component and ends
  // with FreeCalculators.
  if (Index < 0 || static_cast<std::size_t>(Index) >= FPositionCalculator.size()) return nullptr;
  return FPositionCalculator[static_cast<std::size_t>(Index)];
}

double TCustomBeaconMapWardling::GetMotionAverage() {
  TPositionCalculator* C = CurrentCalculator();
  return C ? C->GetMotionAverage() : 0;
}

int32_t TCustomBeaconMapWardling::GetMapIndex() const {
  return FRuntimeMap->GetProjectStore().Locked([](const TWardlingProject& P) { return P.CurrentMapIndex; });
}

TMeasureUnits TCustomBeaconMapWardling::GetMeasureUnits() {
  const int32_t Index = GetMapIndex();
  const TWardlingProject P = GetProjectInformation();
  // The index and the project are read in two separate steps, so the index is checked against this
  // very copy. Without a usable map the unit falls back to centimetres, which ManualCalibration
  // leaves unscaled.
  if (Index < 0 || static_cast<std::size_t>(Index) >= P.Maps.size()) return TMeasureUnits::Centimeters;
  auto Map = rtl::Supports<IMap>(P.Maps[static_cast<std::size_t>(Index)].Map);
  return Map ? Map->GetMeasureUnits() : TMeasureUnits::Centimeters;
}

void TCustomBeaconMapWardling::ManualCalibration(const rtl::TPointF& ACPoint) {
  TPositionCalculator* C = CurrentCalculator();
  if (!C) return;
  rtl::TPointF P = ACPoint;
  // The point arrives in the map's own unit and the calculator gets centimetres: 2.5 m becomes
  // 250, and 10 inches become 25.4. Without a current calculator the call has no effect.
  switch (GetMeasureUnits()) {
    case TMeasureUnits::Meters:
      P = P * 100.0f;
      break;
    case TMeasureUnits::Inches:
      P = P * 2.54f;
      break;
    case TMeasureUnits::Centimeters:
      break;
  }
  C->ManualCalibration(P);
}

bool TCustomBeaconMapWardling::RouteToPoi(int32_t AIndex, const rtl::TPointF& AFrom) {
  bool Found = false;
  // The route is drawn on the maps (scene objects of the main thread) and kept in the painter's record.
  rtl::TThread::Synchronize(nullptr, [&] {
    // The range test and the routing share one lock, so the list of points cannot change between
    // them. Capturing by reference works because Synchronize returns only after the lambda has
    // run.
    Found = FRuntimeMap->GetProjectStore().Locked([&](TWardlingProject& P) {
      if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= P.PoiList.PoiList.size()) return false;
      return P.RouteTo(AIndex, AFrom);
    });
  });
  // A failed request leaves the previously remembered target and the showing flag as they were.
  if (Found) {
    FLastNodeRouteTo.store(AIndex);
    FShowingRoute.store(true);
  }
  return Found;
}

// The last path position is scaled by 0.01 before it serves as the starting point, so (250, 100)
// is passed on as (2.5, 1).
bool TCustomBeaconMapWardling::ShowPathToNodeIndex(int32_t AIndex) { return RouteToPoi(AIndex, GetLastPathPosition() * 0.01f); }

void TCustomBeaconMapWardling::ClearRoute() {
  rtl::TThread::Synchronize(nullptr, [&] { FRuntimeMap->GetProjectStore().Locked([](TWardlingProject& P) { P.ClearRoute(); }); });
  // Only the flag is reset; FLastNodeRouteTo keeps the index of the last target.
  FShowingRoute.store(false);
}

void TCustomBeaconMapWardling::ControlPaint(rtl::TObject* Sender, fmx::TCanvas* Canvas, const rtl::TRectF& ARect) {
  // The painter draws first, so the application's handler draws on top of the map.
  FRuntimeMap->ControlPaint(Sender, Canvas, ARect);
  if (OnPaint) OnPaint(Sender, Canvas, ARect);
}

// --- options ------------------------------------------------------------------------------------------

void TCustomBeaconMapWardling::ParticleFilterOptionsChanged(rtl::TObject*) {
  for (TPositionCalculator* C : FPositionCalculator) {
    if (!C) continue;
    // SPC is set in the beacon manager options but reaches the calculators through the filter
    // options, so it is copied over before they are applied.
    FParticleFilterOptions->SPC = FBeaconManagerOptions->GetSPC();
    C->ApplyOptions(*FParticleFilterOptions);
  }
}

void TCustomBeaconMapWardling::WardlingOptionsChanged(rtl::TObject*) { FRuntimeMap->SetWardlingOptions(FWardlingOptions); }

// --- life cycle ---------------------------------------------------------------------------------------

void TCustomBeaconMapWardling::Loaded() {
  rtl::TComponent::Loaded();
  if (Designing()) return;
  if (!FXMLMap.empty()) {
    // The options go in before the project text, so the painter has them when it takes the
    // project. With no stored text this block is skipped, and an enabled component then starts
    // only if the painter already holds maps.
    FRuntimeMap->SetWardlingOptions(FWardlingOptions);
    FRuntimeMap->SetXmlData(FXMLMap);
    HookPaintControl(FControl);
    FRuntimeMap->SetMapOptions(FMapOptions.load());
  }
  if (FEnabled) StartProcess();
}

void TCustomBeaconMapWardling::StartProcess() {
  // Both preconditions are checked before anything is stopped or built, so a failed check leaves a
  // running process as it was. Either stored text or a project already in the painter satisfies
  // the first.
  if (FXMLMap.empty() && FRuntimeMap->GetProjectInformation().Maps.empty())
    throw rtl::EComponentError(SNoWardlingMapInfo);
  bluetooth::TBluetoothLEManager* LE = bluetooth::TBluetoothLEManager::Current();
  // The adapter is requested only when the manager does not already have a current one.
  if (!LE->HasCurrentLEAdapter() && !LE->GetCurrentLEAdapter()) throw rtl::EComponentError(SNoLEAdapter);
  // Stopping comes before the text is parsed again, because unregistering takes its regions from
  // the project the painter holds at that moment.
  StopProcess();
  FRuntimeMap->SetXmlData(FXMLMap);
  // The order matters from here: calculators and regions are derived from the parsed project,
  // regions need a configured manager, and the timer comes last so that its ticks find the
  // calculators in place.
  CreateParticlesFilter();
  ConfigureBeaconManager();
  RegisterBeaconRegions();
  FBeaconManager->StartScan();
  if (!FWardlingTimer) {
    FWardlingTimer = rtl::Create<TBeaconWardlingTimer>();
    FWardlingTimer->SetOnIntervalPassed(rtl::MakeMethod(this, &TCustomBeaconMapWardling::UpdateBeaconsPositionCalculator));
  }
  FWardlingTimer->SetUpdateInterval(FParticleFilterOptions->GetUpdateInterval());
}

void TCustomBeaconMapWardling::StopProcess() {
  if (FWardlingTimer) {
    // Clearing the handler first makes rounds that have not fetched it yet idle; a tick already
    // running is waited for in Free.
    FWardlingTimer->SetOnIntervalPassed(rtl::TNotifyEvent());
    FWardlingTimer->Terminate();
    TBeaconWardlingTimer* Timer = FWardlingTimer;
    // The field is cleared before the wait because the main thread's queue is served during it:
    // queued code that calls StopProcess again then finds no timer and cannot free it twice.
    FWardlingTimer = nullptr;
    Timer->Free();  // waits for the running tick, serving the main thread's queue
  }
  if (TPositionCalculator* C = CurrentCalculator()) C->SetOnEstimatingPosition(TEstimatedPositionEvent());
  if (FBeaconManager) {
    // Scanning ends before the regions are withdrawn. The manager itself is kept for the next
    // start.
    FBeaconManager->StopScan();
    UnregisterBeaconRegions();
  }
}

void TCustomBeaconMapWardling::CreateParticlesFilter() {
  if (!TPositionCalculator::FPositionCalculatorClass) throw rtl::EComponentError(SNoPositionCalculatorClass);
  // Kept while the project stays; a new project (other maps, rectangles, paths) gets new ones.
  if (!FPositionCalculator.empty() && FCalculatorsProject == FXMLMap) return;
  FreeCalculators();
  const TWardlingProject P = GetProjectInformation();
  FPositionCalculator.assign(P.Maps.size(), nullptr);
  for (std::size_t I = 0; I < P.Maps.size(); ++I) {
    // Each calculator works within the rectangle and the path segments of its own map.
    const rtl::TRectF Rect = P.Maps[I].Map->GetGlobalRect();
    FParticleFilterOptions->SPC = FBeaconManagerOptions->GetSPC();
    const TPathSegments Paths = P.GetPathSegmentsForMap(static_cast<int32_t>(I));
    TPositionCalculator* C = TPositionCalculator::FPositionCalculatorClass(*FParticleFilterOptions, Rect, Paths);
    C->SetOnEstimatingPosition(rtl::MakeMethod(this, &TCustomBeaconMapWardling::OnEstimatePosition));
    FPositionCalculator[I] = C;
  }
  // This is recorded only after every calculator has been built. If a constructor throws, the
  // field stays empty and a later start with stored text builds them anew instead of keeping a
  // partial set.
  FCalculatorsProject = FXMLMap;
}

void TCustomBeaconMapWardling::ConfigureBeaconManager() {
  const bluetooth::TBeaconScanMode Mode = FBeaconManagerOptions->GetMode();
  // The scan mode is chosen when the manager is obtained, so a different mode takes a new manager;
  // with the same mode the existing one is reused and only reconfigured.
  if (FBeaconManager && FBeaconManager->GetScanMode() != Mode) {
    FBeaconManager->Free();
    FBeaconManager = nullptr;
  }
  if (!FBeaconManager) FBeaconManager = bluetooth::TBeaconManager::GetBeaconManager(Mode);
  bluetooth::TBeaconManager* M = FBeaconManager;
  M->SetOnBeaconEnter(rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconEnterEvent));
  M->SetOnBeaconExit(rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconExitEvent));
  M->SetOnBeaconProximity(rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconProximityChangeEvent));
  M->SetOnBeaconEddystoneURL(rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconEddystoneURLEvent));
  M->SetOnBeaconEddystoneTLM(rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconEddystoneTLMEvent));
  // An empty handler is assigned when the option is off, which also removes one left on a reused
  // manager by an earlier start.
  M->SetOnCalcDistance(FParticleFilterOptions->GetOwnsCalcDistance()
                           ? rtl::MakeMethod(this, &TCustomBeaconMapWardling::BeaconCalcDistancesEvent)
                           : bluetooth::TBeaconCalcDistanceEvent());
  M->SetBeaconDeathTime(FBeaconManagerOptions->GetBeaconDeathTime());
  M->SetScanningTime(FBeaconManagerOptions->GetScanningTime());
  M->SetScanningSleepingTime(FBeaconManagerOptions->GetScanningSleepingTime());
  M->SetSPC(FBeaconManagerOptions->GetSPC());
  M->SetCalcMode(FBeaconManagerOptions->GetCalcMode());
  M->SetBeaconDeathTime(FBeaconManagerOptions->GetBeaconDeathTime());
}

void TCustomBeaconMapWardling::RegisterBeaconRegions() {
  const TWardlingProject P = GetProjectInformation();
  // The kinds are gathered in a pass of their own, so the manager knows all the project's beacon
  // kinds before its first region is registered. Kinds are only added, so those already set on a
  // reused manager remain.
  for (const auto& R : P.RegionsToMonitorize) {
    bluetooth::TKindofBeacons Kinds = FBeaconManager->GetKindofBeacons();
    Kinds.Include(R.KindofBeacon);
    FBeaconManager->SetKindofBeacons(Kinds);
  }
  for (const auto& R : P.RegionsToMonitorize) FBeaconManager->RegisterBeacons(R);
}

void TCustomBeaconMapWardling::UnregisterBeaconRegions() {
  // The regions come from the painter's current project, not from a record of what was registered.
  // The beacon kinds included at registration are left in place.
  const TWardlingProject P = GetProjectInformation();
  for (const auto& R : P.RegionsToMonitorize) FBeaconManager->UnRegisterBeacons(R);
}

// The component is creatable by name (form files name it) while the unit is initialized.
void InitializeSystemBeaconWardling() {
  // The painter unit is initialized before the class can be created by name, since the constructor
  // needs a painter class.
  InitializeSystemBeaconWardlingRuntimePaint();
  rtl::RegisterClass(TBeaconMapWardling::StaticClass());
}

// This only stops creation by name; existing components are not affected.
void FinalizeSystemBeaconWardling() { rtl::UnRegisterClass(TBeaconMapWardling::StaticClass()); }

}  // namespace wardling
