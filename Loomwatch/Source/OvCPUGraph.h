#pragma once
// CPU charts. TOvSeriesChart is a small stacked area chart of the last N samples of a few series (each
// 0..1, stacked bottom up), rendered smoothed and antialiased into an off-screen 32-bit bitmap once per
// sample. With a sample rate it slides: the bitmap holds one spare step on the right where the newest
// sample lands, and is copied at an offset that grows by one step per sample interval, so the newest
// sample scrolls into view just as the next one arrives. The offset never passes that spare step, so a
// chart whose samples stop (a frozen thread) stands still instead of sliding off its picture.
//
// Geometry: width W, height H, N samples; the step s is W / (N - 1) without sliding, W / (N - 2) with
// (the visible width holds N - 2 steps, the spare step is the last). With N = 2 there is no step to
// spare: such a chart does not slide.
//
// TOvCPUUsageChart plots the kernel (series 0) and user (series 1) shares of one thread or process
// handle as the CPU measurer hands them out. The measurer's notifications arrive as queued main-thread
// calls holding a small counted listener; the chart detaches it when it stops listening or dies, so
// notifications still queued then do nothing, and no other queued call runs early.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "gr32/GR32.h"
#include "rtl/InterfacedObject.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace vcl {
class TTimer;
}

namespace loomwatch {

enum class TOvChartDrawing { cdFill, cdLine };

class TOvSeriesChart : public vcl::TGraphicControl {
  OV_CLASS(TOvSeriesChart, vcl::TGraphicControl)
public:
  using TSeries = std::vector<float>;  // N values, oldest first

  explicit TOvSeriesChart(rtl::TComponent* AOwner = nullptr);
  ~TOvSeriesChart() override;

  int GetNumSeries() const { return FNumSeries; }
  // Ignored for values <= 0 or the current one; new series start at 0 in black.
  void SetNumSeries(int Value);
  int GetDataPointsAcross() const { return FDataPointsAcross; }
  // Ignored below 2. Keeps the newest samples: shrinking drops the oldest, growing fills 0 (no break)
  // at the old end.
  void SetDataPointsAcross(int Value);
  bool GetSmooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  uint32_t GetSampleRate() const { return FSampleRate; }
  // Samples per second, 0 = still. Going to 0 adds one sample repeating the newest values, so the
  // curve ends flat where the data stopped.
  void SetSampleRate(uint32_t Value);
  const std::string& GetOverlayText() const { return FOverlayText; }
  void SetOverlayText(const std::string& Value);
  TOvChartDrawing GetDrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TOvChartDrawing Value);
  // Assertion failure for an index outside 0 .. NumSeries - 1.
  vcl::TColor GetSeriesColor(int Index) const;
  void SetSeriesColor(int Index, vcl::TColor Value);

  // Every sample and break back to 0 / none; the chart shows its background until the next sample.
  virtual void Clear();
  // A new newest sample, one value per series (assertion failure for another count).
  void Add(std::span<const float> Data);
  void Add(std::initializer_list<float> Data) { Add(std::span<const float>(Data.begin(), Data.size())); }
  // The data is interrupted after the newest sample.
  void AddBreak();
  // Renders the bitmap again at the next paint (after a colour or theme change).
  void RepaintInternalBitmap();

  const TSeries& Series(int Index) const;
  bool IsBreak(int Index) const { return FBreaks.at(static_cast<size_t>(Index)); }
  bool HasSamples() const { return FHasSample; }
  // The step between samples at the current size, and how far left the bitmap is drawn now.
  double Step() const;
  int SlideOffset() const;
  // The rendered picture (rendered now when it is invalid); empty before the first sample.
  const gr32::TBitmap32& RenderedBitmap();

protected:
  void Paint() override;

private:
  bool Slides() const { return FSampleRate != 0 && FDataPointsAcross > 2; }
  void ResizeArrays(int N);
  void RenderBitmap();
  void AnimTimer(rtl::TObject* Sender);
  void PaintOverlay(vcl::TCanvas* Canvas);

  int FNumSeries = 0;
  int FDataPointsAcross = 0;
  std::vector<TSeries> FSeries;
  std::vector<bool> FBreaks;
  std::vector<vcl::TColor> FSeriesColors;
  gr32::TBitmap32 FBitmap;
  bool FBitmapInvalid = true;
  bool FSmooth = true;
  uint32_t FSampleRate = 0;
  vcl::TTimer* FAnimTimer = nullptr;
  bool FHasSample = false;
  uint32_t FPointLastAddedTime = 0;
  std::string FOverlayText;
  TOvChartDrawing FDrawStyle = TOvChartDrawing::cdFill;
};

class TOvCPUUsageChart;

// What the measurer holds and its queued calls carry: forwards to the chart until detached.
class TCPUChartListener : public rtl::TInterfacedObject, public ICPUListener {
  OV_CLASS(TCPUChartListener, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ICPUListener)
public:
  explicit TCPUChartListener(TOvCPUUsageChart* AChart) : FChart(AChart) {}
  void Detach() { FChart = nullptr; }
  void NewMeasurementNotification(uintptr_t ItemHandle) override;
  void MeasuringChanged(bool NewMeasuring) override;

private:
  TOvCPUUsageChart* FChart;
};

class TOvCPUUsageChart : public TOvSeriesChart {
  OV_CLASS(TOvCPUUsageChart, TOvSeriesChart)
public:
  explicit TOvCPUUsageChart(rtl::TComponent* AOwner = nullptr);
  // Leaves the measurer when listening (a measurer already gone has nothing to leave).
  ~TOvCPUUsageChart() override;

  // Ignored for 0. Assertion failure (and ignored) while listening already, or without a measurer.
  // The chart starts empty and takes the handle's kept samples at the next notification.
  void ListenTo(uintptr_t ItemHandle);
  // Ignored for 0; assertion failure while not listening.
  void UnListenTo(uintptr_t ItemHandle);
  uintptr_t GetItemHandle() const { return FItemHandle; }
  uint64_t GetDataPointsSeen() const { return FDataPointsSeen; }
  void Clear() override;

  // From the measurer, on the main thread.
  void NewMeasurementNotification(uintptr_t ItemHandle);
  void MeasuringChanged(bool NewMeasuring);

private:
  void StopListening();

  uintptr_t FItemHandle = 0;
  uint64_t FDataPointsSeen = 0;
  rtl::IPtr<TCPUChartListener> FListener;
};

// The chart as the thread and process frames show it: client-aligned on Parent, smooth, no scrolling
// until measured, two series (kernel, user) in the given colours over the window colour.
void SetUpFrameCPUChart(TOvCPUUsageChart* Chart, vcl::TWinControl* Parent, vcl::TColor KernelColor, vcl::TColor UserColor);

}  // namespace loomwatch
