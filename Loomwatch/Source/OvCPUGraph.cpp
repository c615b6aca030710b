/*
 * Keeps a fixed window of samples per series and paints it as stacked curves from a cached bitmap.
 * Add shifts the window and notes the time; the picture is rendered at the next paint, and between
 * samples the timer repaints the same bitmap at a growing offset. The sample rate decides whether
 * the chart slides, and so the step, the bitmap's width and the timer. The CPU chart fills this
 * window from the measurer: a notification fetches the samples not yet seen, and a stop marks a
 * break. Its listener holds a plain pointer to the chart, so StopListening must run before the
 * chart goes.
 */
#include "Loomwatch/Source/OvCPUGraph.h"

#include <algorithm>
#include <cmath>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Cursors.h"

namespace loomwatch {

OV_DEFINE_CLASS(TOvSeriesChart, "OvCPUGraph") {}
OV_DEFINE_CLASS(TCPUChartListener, "OvCPUGraph") {}
OV_DEFINE_CLASS(TOvCPUUsageChart, "OvCPUGraph") {}

namespace {

constexpr uint32_t AnimIntervalMs = 50;
// Segments per smoothed sample step: enough for a curve a few dozen pixels wide to look round.
constexpr int BezierSegments = 8;

// Starts at K = 1 because P0 is already the last point in Out, put there by the segment before.
// The four weights sum to 1: halfway they are 1/8, 3/8, 3/8 and 1/8, and at T = 1 the result is P1
// itself.
void AppendCubic(gr32::TArrayOfFloatPoint& Out, gr32::TFloatPoint P0, gr32::TFloatPoint C0, gr32::TFloatPoint C1,
                 gr32::TFloatPoint P1) {
  for (int K = 1; K <= BezierSegments; ++K) {
    const float T = static_cast<float>(K) / BezierSegments, U = 1 - T;
    const float A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
    Out.push_back({A * P0.X + B * C0.X + C * C1.X + D * P1.X, A * P0.Y + B * C0.Y + C * C1.Y + D * P1.Y});
  }
}

// The points joined by cubic segments with horizontal tangents at every point (control points T / 2
// to either side).
gr32::TArrayOfFloatPoint SmoothPoints(const gr32::TArrayOfFloatPoint& Points, float T) {
  gr32::TArrayOfFloatPoint Out;
  if (Points.empty()) return Out;
  Out.reserve(Points.size() * BezierSegments + 1);
  Out.push_back(Points[0]);
  for (size_t I = 0; I + 1 < Points.size(); ++I) {
    const gr32::TFloatPoint P0 = Points[I], P1 = Points[I + 1];
    // Both control points lie at the height of their own end point, so the curve between two
    // samples stays between their values and a smoothed peak does not rise above the measured one.
    AppendCubic(Out, P0, {P0.X + T / 2, P0.Y}, {P1.X - T / 2, P1.Y}, P1);
  }
  return Out;
}

// Values are in 16.16 fixed point on the chart's raster; float points carry them to the rasterizer.
float ToFixedGrid(double V) { return static_cast<float>(gr32::FixedToFloat(gr32::Fixed(V))); }

}  // namespace

// --- series chart --------------------------------------------------------------------------------

TOvSeriesChart::TOvSeriesChart(rtl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  FControlStyle.Include(vcl::TControlStyleItem::csOpaque);
  // The timer has no owner, so the destructor has to delete it.
  FAnimTimer = new vcl::TTimer(nullptr);
  FAnimTimer->SetEnabled(false);
  FAnimTimer->SetInterval(AnimIntervalMs);
  FAnimTimer->SetOnTimer(rtl::MakeMethod(this, &TOvSeriesChart::AnimTimer));
  SetNumSeries(2);
  // Set after SetNumSeries, which pads the colours with black. The list must hold one entry per
  // series, because the index checks test against FNumSeries and not against the list's own size.
  FSeriesColors = {vcl::clRed, static_cast<vcl::TColor>(0x8000)};
  SetDataPointsAcross(20);
}

TOvSeriesChart::~TOvSeriesChart() {
  FSeries.clear();
  FBreaks.clear();
  FNumSeries = 0;
  FDataPointsAcross = 0;
  delete FAnimTimer;
}

void TOvSeriesChart::SetNumSeries(int Value) {
  if (Value <= 0 || Value == FNumSeries) return;
  FNumSeries = Value;
  FSeries.resize(static_cast<size_t>(Value));
  FSeriesColors.resize(static_cast<size_t>(Value), vcl::clBlack);
  // Series added by the resize are still empty; this fills them to the common length, which Add
  // and RenderBitmap index without checking.
  ResizeArrays(FDataPointsAcross);
}

void TOvSeriesChart::SetDataPointsAcross(int Value) {
  if (Value < 2) return;
  ResizeArrays(Value);
}

// Every array to N entries, keeping the newest at the end.
void TOvSeriesChart::ResizeArrays(int N) {
  FDataPointsAcross = N;
  const size_t Size = static_cast<size_t>(std::max(N, 0));
  // Works at the old end so that the newest sample stays last. Going from 5 to 3 entries drops the
  // first two; going from 3 to 5 puts two fill values in front.
  auto Keep = [Size](auto& Array, auto Fill) {
    if (Array.size() > Size) {
      Array.erase(Array.begin(), Array.begin() + static_cast<std::ptrdiff_t>(Array.size() - Size));
    } else if (Array.size() < Size) {
      Array.insert(Array.begin(), Size - Array.size(), Fill);
    }
  };
  for (TSeries& S : FSeries) Keep(S, 0.0f);
  Keep(FBreaks, false);
  FBitmapInvalid = true;
  Invalidate();
}

void TOvSeriesChart::SetSmooth(bool Value) {
  FSmooth = Value;
  FBitmapInvalid = true;
  Invalidate();
}

void TOvSeriesChart::SetSampleRate(uint32_t Value) {
  if (Value == FSampleRate) return;
  FSampleRate = Value;
  if (Value == 0) {
    FAnimTimer->SetEnabled(false);
    if (FHasSample) {
      std::vector<float> Last;
      for (const TSeries& S : FSeries) Last.push_back(S.empty() ? 0.0f : S.back());
      // FSampleRate is already 0 here, so Add stores the repeated sample without starting the
      // timer again.
      Add(Last);
    }
  }
  FBitmapInvalid = true;
  Invalidate();
}

void TOvSeriesChart::SetOverlayText(const std::string& Value) {
  if (Value == FOverlayText) return;
  FOverlayText = Value;
  Invalidate();
}

void TOvSeriesChart::SetDrawStyle(TOvChartDrawing Value) {
  FDrawStyle = Value;
  FBitmapInvalid = true;
  Invalidate();
}

vcl::TColor TOvSeriesChart::GetSeriesColor(int Index) const {
  OV_ASSERT(Index >= 0 && Index < FNumSeries);
  return FSeriesColors[static_cast<size_t>(Index)];
}

void TOvSeriesChart::SetSeriesColor(int Index, vcl::TColor Value) {
  OV_ASSERT(Index >= 0 && Index < FNumSeries);
  FSeriesColors[static_cast<size_t>(Index)] = Value;
  RepaintInternalBitmap();
}

const TOvSeriesChart::TSeries& TOvSeriesChart::Series(int Index) const {
  OV_ASSERT(Index >= 0 && Index < FNumSeries);
  return FSeries[static_cast<size_t>(Index)];
}

void TOvSeriesChart::Clear() {
  for (TSeries& S : FSeries) std::fill(S.begin(), S.end(), 0.0f);
  std::fill(FBreaks.begin(), FBreaks.end(), false);
  FHasSample = false;
  FPointLastAddedTime = 0;
  // The sample rate is kept, so the next Add starts the timer again by itself.
  FAnimTimer->SetEnabled(false);
  FBitmapInvalid = true;
  Invalidate();
}

void TOvSeriesChart::Add(std::span<const float> Data) {
  OV_ASSERT(Data.size() == static_cast<size_t>(FNumSeries));
  OV_ASSERT(FDataPointsAcross >= 2);
  for (size_t R = 0; R < FSeries.size(); ++R) {
    TSeries& S = FSeries[R];
    // Moves the oldest value to the end, where the next line overwrites it. This needs a non-empty
    // array, which the assertion on FDataPointsAcross stands for.
    std::rotate(S.begin(), S.begin() + 1, S.end());
    S.back() = std::clamp(Data[R], 0.0f, 1.0f);
  }
  // The break flags move with the samples, so a flag stays on the sample it was set for until that
  // sample leaves the window.
  std::rotate(FBreaks.begin(), FBreaks.begin() + 1, FBreaks.end());
  FBreaks.back() = false;
  FAnimTimer->SetEnabled(FSampleRate != 0);
  FBitmapInvalid = true;
  FHasSample = true;
  // The slide is timed from here, so a new sample sets the offset back to 0.
  FPointLastAddedTime = win::timeGetTime();
  Invalidate();
}

void TOvSeriesChart::AddBreak() {
  // The gap lies between this sample and the next one, so nothing of it is drawn until another
  // sample arrives.
  if (!FBreaks.empty()) FBreaks.back() = true;
  FBitmapInvalid = true;
  Invalidate();
}

void TOvSeriesChart::RepaintInternalBitmap() {
  FBitmapInvalid = true;
  Invalidate();
}

double TOvSeriesChart::Step() const {
  const double W = GetWidth();
  // With a width of 180 and 20 samples the step is 10 when sliding and about 9.47 when still.
  // Slides() demands more than 2 samples, which keeps the first divisor above 0.
  return Slides() ? W / (FDataPointsAcross - 2) : W / (FDataPointsAcross - 1);
}

int TOvSeriesChart::SlideOffset() const {
  if (!Slides() || !FHasSample) return 0;
  const double S = Step();
  // The unsigned 32-bit difference stays right when the millisecond counter wraps around to 0.
  const double Elapsed = static_cast<uint32_t>(win::timeGetTime() - FPointLastAddedTime);
  // With a step of 10 pixels at 4 samples a second, one sample lasts 250 ms, so 100 ms after a
  // sample the offset is 4 pixels.
  const double Offset = S * Elapsed / (1000.0 / FSampleRate);
  // Past one step there is nothing rendered: samples that stop leave the chart standing.
  return static_cast<int>(std::lround(std::min(Offset, std::round(S))));
}

const gr32::TBitmap32& TOvSeriesChart::RenderedBitmap() {
  // Rendering waits until the picture is needed, so several samples added in a row cost one
  // rendering.
  if (FHasSample && (FBitmapInvalid || FBitmap.Width() == 0)) RenderBitmap();
  return FBitmap;
}

void TOvSeriesChart::RenderBitmap() {
  const int W = GetWidth(), H = GetHeight();
  const int N = FDataPointsAcross;
  const double S = Step();
  // With a width of 180 and a step of 10 the bitmap is 190 wide. The newest of 20 samples lies at
  // 190, and at offset 0 the visible part ends at 180, where the second newest lies.
  const int BW = std::max(Slides() ? W + static_cast<int>(std::lround(S)) : W, 0);
  if (FBitmap.Width() != BW || FBitmap.Height() != H) FBitmap.SetSize(BW, std::max(H, 0));
  const gr32::TColor32 Back = gr32::Color32(vcl::ColorToRGB(GetColor()));
  FBitmap.Clear(Back);
  FBitmapInvalid = false;
  if (BW <= 0 || H <= 0 || N < 2 || FNumSeries <= 0) return;

  const float T = static_cast<float>(std::round(S));
  gr32::TArrayOfFloatPoint TopLine;
  std::vector<float> Sum(static_cast<size_t>(N));
  // Stacked sums of series 0..r at every sample, for the top series first (lower ones paint over it).
  for (int R = FNumSeries - 1; R >= 0; --R) {
    std::fill(Sum.begin(), Sum.end(), 0.0f);
    // With shares of 0.2 and 0.3 the first pass draws the top series at 0.5, and the second draws
    // the lower one at 0.2 over the bottom part of it.
    for (int Q = 0; Q <= R; ++Q)
      for (int I = 0; I < N; ++I) Sum[static_cast<size_t>(I)] += FSeries[static_cast<size_t>(Q)][static_cast<size_t>(I)];
    gr32::TArrayOfFloatPoint Points(static_cast<size_t>(N));
    // Y grows downwards: at a height of 100 a sum of 0.5 lies at 51, and a sum of 0 at 101, just
    // below the last row.
    for (int I = 0; I < N; ++I)
      Points[static_cast<size_t>(I)] = {ToFixedGrid(I * S), ToFixedGrid(H - Sum[static_cast<size_t>(I)] * H + 1)};
    // Kept before smoothing, while index K is still sample K; afterwards there are BezierSegments
    // points to a step. The break lines below look samples up by index.
    if (R == FNumSeries - 1) TopLine = Points;
    if (FSmooth) Points = SmoothPoints(Points, T);

    const gr32::TColor32 Color = gr32::Color32(vcl::ColorToRGB(FSeriesColors[static_cast<size_t>(R)]));
    if (FDrawStyle == TOvChartDrawing::cdFill) {
      gr32::TArrayOfFloatPoint Area = Points;
      Area.push_back({static_cast<float>(BW), static_cast<float>(H)});
      Area.push_back({0, static_cast<float>(H)});
      Area.push_back(Points.front());
      // The colour is mixed with the background beforehand instead of being drawn half
      // transparent, so a lower series replaces the area above it and the two colours do not
      // blend.
      const gr32::TColor32 Fill = gr32::CombineReg(Color, Back, 128);
      gr32::PolygonFS(FBitmap, Area, Fill);
      gr32::PolylineFS(FBitmap, Area, Fill, true);
    }
    gr32::PolylineFS(FBitmap, Points, Color, false);
  }

  const gr32::TColor32 LastColor = gr32::Color32(vcl::ColorToRGB(FSeriesColors.back()));
  // Runs after the series are drawn, because it paints over them. With a step of 10, a break at
  // sample 17 blanks columns 170 to 179 and draws an upright line at 170 and at 180, from the top
  // curve down. The newest sample has no right neighbour and is left out.
  for (int I = 0; I + 1 < N; ++I) {
    if (!FBreaks[static_cast<size_t>(I)]) continue;
    const int X0 = static_cast<int>(std::lround(I * S)), X1 = static_cast<int>(std::lround((I + 1) * S));
    for (int Y = 0; Y < H; ++Y)
      for (int X = X0; X < X1; ++X) FBitmap.SetPixel(X, Y, Back);
    for (int K : {I, I + 1}) {
      const gr32::TFloatPoint P = TopLine[static_cast<size_t>(K)];
      gr32::PolylineFS(FBitmap, {P, {P.X, static_cast<float>(H)}}, LastColor, false);
    }
  }
}

void TOvSeriesChart::AnimTimer(rtl::TObject*) {
  Invalidate();
  // Once the picture has slid its whole spare step there is nothing more to show until a sample comes.
  if (!Slides() || SlideOffset() >= static_cast<int>(std::lround(Step()))) FAnimTimer->SetEnabled(false);
}

void TOvSeriesChart::Paint() {
  vcl::TCanvas* Canvas = GetCanvas();
  const rtl::TRect Client = GetClientRect();
  if (!FHasSample) {
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->FillRect(Client);
  } else {
    // The negative position pushes the oldest part out at the left and brings the spare step in at
    // the right.
    RenderedBitmap().DrawTo(Canvas, -SlideOffset(), 0);
  }
  if (!FOverlayText.empty()) PaintOverlay(Canvas);
}

void TOvSeriesChart::PaintOverlay(vcl::TCanvas* Canvas) {
  Canvas->SetFont(vcl::Screen->GetMessageFont());
  const rtl::TSize Extent = Canvas->TextExtent(FOverlayText);
  if (Extent.cx == 0 || Extent.cy == 0) return;
  const rtl::TRect Client = GetClientRect();
  rtl::TRect Box(0, 0, Extent.cx, Extent.cy);
  Box.Offset((Client.Width() - Extent.cx) / 2, (Client.Height() - Extent.cy) / 2);
  // Taken before the box is enlarged, so that the padding surrounds the text. In a client area of
  // 200 by 100, text of 60 by 14 starts at (70, 43), and the box then runs from (62, 39) to (138,
  // 61).
  const rtl::TPoint TextAt(Box.Left, Box.Top);
  Box.Inflate(8, 4);
  // The stand-in's themes share the fixed system scheme: the theme's colours are the resolved ones.
  const vcl::TColor Face = vcl::ColorToRGB(vcl::clBtnFace);
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  Canvas->GetBrush()->SetColor(Face);
  Canvas->GetPen()->SetColor(Face);
  Canvas->RoundRect(Box, 8, 8);
  // With a clear brush TextOut draws the letters alone and leaves the rounded box behind them as
  // it is.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  Canvas->GetFont()->SetColor(vcl::ColorToRGB(vcl::clMenuText));
  Canvas->TextOut(TextAt.X, TextAt.Y, FOverlayText);
}

// --- CPU usage chart -----------------------------------------------------------------------------

void TCPUChartListener::NewMeasurementNotification(uintptr_t ItemHandle) {
  if (FChart) FChart->NewMeasurementNotification(ItemHandle);
}

void TCPUChartListener::MeasuringChanged(bool NewMeasuring) {
  if (FChart) FChart->MeasuringChanged(NewMeasuring);
}

TOvCPUUsageChart::TOvCPUUsageChart(rtl::TComponent* AOwner) : TOvSeriesChart(AOwner) {}

TOvCPUUsageChart::~TOvCPUUsageChart() {
  // No assertion here: a destructor that raises ends the program. Without a measurer there is
  // nothing to unregister from, and the listener is detached all the same.
  if (FItemHandle) StopListening();
}

void TOvCPUUsageChart::ListenTo(uintptr_t ItemHandle) {
  if (ItemHandle == 0) return;
  OV_ASSERT(FItemHandle == 0);
  OV_ASSERT(CPUMeasure() != nullptr);
  // A chart reused for another item starts over: its old samples and count belong to the old one.
  Clear();
  // Set before registering, because NewMeasurementNotification drops calls for a handle other than
  // this one.
  FItemHandle = ItemHandle;
  FListener = rtl::New<TCPUChartListener>(this);
  CPUMeasure()->RegisterListener(ItemHandle, FListener.Get());
}

void TOvCPUUsageChart::UnListenTo(uintptr_t ItemHandle) {
  if (ItemHandle == 0) return;
  OV_ASSERT(FItemHandle != 0);
  StopListening();
}

void TOvCPUUsageChart::StopListening() {
  // Unregistering needs the handle and the listener, so both are reset afterwards. At shutdown the
  // measurer may already be gone, and then the detaching below is all that is left to do.
  if (CPUMeasure()) CPUMeasure()->UnregisterListener(FItemHandle, FListener.Get());
  // Notifications queued before this carry the listener: detached, they reach nothing.
  FListener->Detach();
  FListener = nullptr;
  FItemHandle = 0;
}

void TOvCPUUsageChart::Clear() {
  FDataPointsSeen = 0;
  TOvSeriesChart::Clear();
}

void TOvCPUUsageChart::NewMeasurementNotification(uintptr_t ItemHandle) {
  TOvCPUMeasure* M = CPUMeasure();
  if (!M || ItemHandle != FItemHandle) return;
  // The rate is taken over before samples are added, so that Add starts the timer, and before the
  // interval test, so that an interval of 0 also stops the slide.
  if (M->GetMeasuring() && M->GetSampleRate() != GetSampleRate()) SetSampleRate(M->GetSampleRate());
  if (M->GetIntervalMs() == 0) return;
  TProcessCPUMeasurementArray Results;
  // The returned count is the starting point of the next call: with 40 seen and 43 counted, three
  // samples arrive and 43 is stored. A handle the measurer does not know gives 0, and the chart
  // begins again from the start.
  FDataPointsSeen = M->GetMeasurements(ItemHandle, FDataPointsSeen, Results);
  // Only the last N can show.
  const size_t From = Results.size() > static_cast<size_t>(GetDataPointsAcross())
                          ? Results.size() - static_cast<size_t>(GetDataPointsAcross())
                          : 0;
  for (size_t I = From; I < Results.size(); ++I) Add({Results[I].FKernel, Results[I].FUser});
}

void TOvCPUUsageChart::MeasuringChanged(bool NewMeasuring) {
  if (NewMeasuring) return;
  // The break has to come first. It marks the newest sample, and going to rate 0 then adds a
  // repeated one, which moves the mark one place left. With 20 samples the gap lies between 18 and
  // 19, and the repeated sample forms its right edge. Resuming needs no step here, since the next
  // notification sets the rate again.
  AddBreak();
  SetSampleRate(0);
}

void SetUpFrameCPUChart(TOvCPUUsageChart* Chart, vcl::TWinControl* Parent, vcl::TColor KernelColor, vcl::TColor UserColor) {
  Chart->SetParent(Parent);
  Chart->SetAlign(vcl::TAlign::alClient);
  Chart->SetSmooth(true);
  Chart->SetSampleRate(0);
  // Must precede the colours, because SetSeriesColor asserts that its index is below the number of
  // series.
  Chart->SetNumSeries(2);
  Chart->SetColor(vcl::clWindow);
  Chart->SetSeriesColor(0, KernelColor);
  Chart->SetSeriesColor(1, UserColor);
}

}  // namespace loomwatch
