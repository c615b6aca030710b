// The shapes' cost over the raster core, and form files of many shapes.
//
//   paint/<class>/<size>                 a shape of the class, size x size pixels with its defaults,
//                                        painted into a bitmap through the FMX canvas (Painting, Paint,
//                                        FillPath and DrawPath, or the plain shapes' primitives)
//   baseline_cairo_fill/<class>/<size>   the same outline filled and stroked by Cairo directly, on a
//                                        surface of the same size: the raster core with nothing above it
//   form_write/1000, form_read/1000      a form holding 1,000 shapes (every class in turn, each moved,
//                                        sized and restyled) written to form-file text and read back
//   baseline_join_lines/1000             the same text assembled from its lines (what any writer does)
//   baseline_scan_lines/1000             the same text split into lines and every number in it parsed
//                                        (what any reader does)
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <charconv>
#include <string>
#include <vector>

#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "shapes/Sharvel.Shapes.h"

namespace {

using rtl::TPointF;
using rtl::TRectF;

std::vector<rtl::TClass> ShapeClasses() {
  sharvel::InitializeSharvelShapes();
  std::vector<rtl::TClass> R;
  for (rtl::TClass C : fmx::RegisteredFmxClasses())
    if (C->InheritsFrom(sharvel::TSharvelShape::StaticClass()) && C->Factory) R.push_back(C);
  return R;
}

sharvel::TSharvelShape* NewShape(rtl::TClass C, float Size) {
  auto* S = static_cast<sharvel::TSharvelShape*>(C->Create());
  S->SetSize(Size, Size);
  return S;
}

// The outline a shape paints: its path, or for the plain shapes the figure their primitives draw.
void Outline(sharvel::TSharvelShape* S, fmx::TPathData& P) {
  if (auto* PS = dynamic_cast<sharvel::TSharvelPathShape*>(S)) {
    P.Assign(const_cast<fmx::TPathData*>(&PS->PathData()));
    return;
  }
  const TRectF R = S->GetShapeRect();
  const std::string& N = S->ClassName();
  if (N == "TSharvelLine") {
    auto* L = static_cast<sharvel::TSharvelLine*>(S);
    P.MoveTo(L->StartPoint());
    P.LineTo(L->EndPoint());
  } else if (N == "TSharvelArc") {
    const TPointF C(S->Width() / 2, S->Height() / 2);
    P.MoveTo(C);
    P.AddArc(C, {R.Width() / 2, R.Height() / 2}, 270, 90);
    P.ClosePath();
  } else if (N == "TSharvelEllipse" || N == "TSharvelCircle") {
    P.AddEllipse(R);
    P.ClosePath();
  } else {
    const float Radius = N == "TSharvelCapsule" ? R.Height() / 2 : 0;
    P.AddRectangle(R, Radius, Radius, fmx::AllCorners);
  }
}

void AppendPath(cairo_t* C, const fmx::TPathData& P) {
  cairo_new_path(C);
  const auto& L = P.PointList();
  for (size_t I = 0; I < L.size(); ++I) {
    const TPointF Q = L[I].Point;
    switch (L[I].Kind) {
      case fmx::TPathPointKind::MoveTo: cairo_move_to(C, Q.X, Q.Y); break;
      case fmx::TPathPointKind::LineTo: cairo_line_to(C, Q.X, Q.Y); break;
      case fmx::TPathPointKind::CurveTo:
        cairo_curve_to(C, Q.X, Q.Y, L[I + 1].Point.X, L[I + 1].Point.Y, L[I + 2].Point.X, L[I + 2].Point.Y);
        I += 2;
        break;
      case fmx::TPathPointKind::Close: cairo_close_path(C); break;
    }
  }
}

void Paint(benchmark::State& State, rtl::TClass K, int Size) {
  sharvel::TSharvelShape* S = NewShape(K, static_cast<float>(Size));
  fmx::TBitmap Bitmap(Size, Size);
  fmx::TCanvas* Canvas = Bitmap.Canvas();
  const TRectF Rect(0, 0, static_cast<float>(Size), static_cast<float>(Size));
  for (auto _ : State) {
    S->PaintTo(Canvas, Rect);
    benchmark::ClobberMemory();
  }
  S->Free();
}

void CairoFill(benchmark::State& State, rtl::TClass K, int Size) {
  sharvel::TSharvelShape* S = NewShape(K, static_cast<float>(Size));
  fmx::TPathData P;
  Outline(S, P);
  // The line is never filled, nor is a default arc (its fill is off): their outlines are only stroked.
  const bool Filled = S->ClassName() != "TSharvelLine" && S->GetFill()->GetKind() != fmx::TBrushKind::None;
  const double Width = S->GetStroke()->GetThickness();
  S->Free();
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size, Size);
  cairo_t* C = cairo_create(Surface);
  cairo_set_fill_rule(C, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : State) {
    AppendPath(C, P);
    if (Filled) {
      cairo_set_source_rgba(C, 0.88, 0.88, 0.88, 1);
      cairo_fill_preserve(C);
    }
    cairo_set_source_rgba(C, 0, 0, 0, 1);
    cairo_set_line_width(C, Width);
    cairo_stroke(C);
    cairo_surface_flush(Surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(C);
  cairo_surface_destroy(Surface);
}

// A form of N shapes, every class in turn, each placed, sized and restyled.
fmx::TForm* ManyShapes(int N) {
  const std::vector<rtl::TClass> Classes = ShapeClasses();
  auto* F = rtl::Create<fmx::TForm>();
  F->SetName("Form1");
  for (int I = 0; I < N; ++I) {
    auto* S = static_cast<sharvel::TSharvelShape*>(Classes[I % Classes.size()]->Create());
    F->InsertComponent(S);
    S->SetName("Shape" + std::to_string(I + 1));
    F->AddObject(S);
    S->SetBounds(static_cast<float>(I % 40) * 16.5f, static_cast<float>(I / 40) * 12.25f, 60 + I % 7, 40 + I % 5);
    S->GetFill()->SetColor(0xFF000000u | static_cast<uint32_t>(I * 2654435761u >> 8));
    S->GetStroke()->SetThickness(1 + I % 4);
    S->SetOpacity(0.5f + (I % 3) * 0.25f);
  }
  return F;
}

std::vector<std::string> Lines(const std::string& T) {
  std::vector<std::string> L;
  size_t B = 0;
  for (size_t E; (E = T.find('\n', B)) != std::string::npos; B = E + 1) L.push_back(T.substr(B, E - B));
  return L;
}

void FormWrite(benchmark::State& State) {
  fmx::TForm* F = ManyShapes(static_cast<int>(State.range(0)));
  size_t Bytes = 0;
  for (auto _ : State) {
    const std::string T = fmx::ComponentToText(F);
    Bytes = T.size();
    benchmark::DoNotOptimize(T.data());
  }
  State.counters["bytes"] = static_cast<double>(Bytes);
  F->Free();
}

void FormRead(benchmark::State& State) {
  fmx::TForm* F = ManyShapes(static_cast<int>(State.range(0)));
  const std::string T = fmx::ComponentToText(F);
  F->Free();
  for (auto _ : State) {
    rtl::TComponent* R = fmx::TextToComponent(T);
    benchmark::DoNotOptimize(R);
    R->Free();
  }
}

void JoinLines(benchmark::State& State) {
  fmx::TForm* F = ManyShapes(static_cast<int>(State.range(0)));
  const std::vector<std::string> L = Lines(fmx::ComponentToText(F));
  F->Free();
  for (auto _ : State) {
    std::string T;
    for (const std::string& Line : L) T += Line + "\n";
    benchmark::DoNotOptimize(T.data());
  }
}

void ScanLines(benchmark::State& State) {
  fmx::TForm* F = ManyShapes(static_cast<int>(State.range(0)));
  const std::string T = fmx::ComponentToText(F);
  F->Free();
  for (auto _ : State) {
    double Sum = 0;
    for (const std::string& Line : Lines(T)) {
      const size_t Eq = Line.find(" = ");
      if (Eq == std::string::npos) continue;
      float V = 0;
      const char* B = Line.data() + Eq + 3;
      if (std::from_chars(B, Line.data() + Line.size(), V).ec == std::errc()) Sum += V;
    }
    benchmark::DoNotOptimize(Sum);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (rtl::TClass K : ShapeClasses())
    for (int Size : {100, 1000}) {
      const std::string Tail = K->Name + "/" + std::to_string(Size);
      benchmark::RegisterBenchmark(("paint/" + Tail).c_str(), Paint, K, Size)->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("baseline_cairo_fill/" + Tail).c_str(), CairoFill, K, Size)
          ->Unit(benchmark::kMicrosecond);
    }
  benchmark::RegisterBenchmark("form_write", FormWrite)->Arg(1000)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("baseline_join_lines", JoinLines)->Arg(1000)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("form_read", FormRead)->Arg(1000)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("baseline_scan_lines", ScanLines)->Arg(1000)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
