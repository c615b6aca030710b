// Writing and reading a stored project of 10,000 objects (object XML inside a bundle), next to the
// XML parser underneath parsing and writing the same text alone (baseline_pugixml_*).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "rtl/ClassBuilder.h"

namespace benchstore {

// A node with the properties of a typical shape.
class TShapeLike : public wardling::TNode {
  OV_CLASS(TShapeLike, wardling::TNode)
  OV_INTERFACES(wardling::TNode, wardling::INode)
public:
  // The fields are public because the class registration below binds them by member pointer and
  // MakeProject assigns some of them directly. MakeProject leaves colours, stroke thickness,
  // bitmap path, fill flag, scaling and opacity at these initial values.
  uint32_t FFillColor = 0xFFAA1122;
  uint32_t FStrokeColor = 0xFF000000;
  float FStrokeThickness = 1;
  std::string FBitmapPath;
  rtl::TRectF FRect{0, 0, 10, 10};
  bool FEnableFill = true;
  rtl::TPointF FScaling{1, 1};
  rtl::TPointF FDisplacement;
  float FRotation = 0;
  float FOpacity = 0.5f;
};

// Each property names the same field twice, once for reading and once for writing, so no accessor
// function runs on either path. The two colours are plain uint32_t fields, so TypeAs gives them
// the alpha colour type explicitly.
OV_DEFINE_CLASS(TShapeLike, "Bench.Store") {
  B.Property("FillColor", &TShapeLike::FFillColor, &TShapeLike::FFillColor).TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeColor", &TShapeLike::FStrokeColor, &TShapeLike::FStrokeColor).TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeThickness", &TShapeLike::FStrokeThickness, &TShapeLike::FStrokeThickness);
  B.Property("BitmapPath", &TShapeLike::FBitmapPath, &TShapeLike::FBitmapPath);
  B.Property("Rect", &TShapeLike::FRect, &TShapeLike::FRect);
  B.Property("EnableFill", &TShapeLike::FEnableFill, &TShapeLike::FEnableFill);
  B.Property("Scaling", &TShapeLike::FScaling, &TShapeLike::FScaling);
  B.Property("Displacement", &TShapeLike::FDisplacement, &TShapeLike::FDisplacement);
  B.Property("Rotation", &TShapeLike::FRotation, &TShapeLike::FRotation);
  B.Property("Opacity", &TShapeLike::FOpacity, &TShapeLike::FOpacity);
}

}  // namespace benchstore

namespace {

using benchstore::TShapeLike;

// 1 root, 100 groups of 99 shapes: 10,000 objects.
rtl::IPtr<TShapeLike> MakeProject() {
  // Registration comes first because the fixture's later members serialize the project as soon as
  // this function returns.
  rtl::RegisterClass(TShapeLike::StaticClass());
  rtl::IPtr<TShapeLike> Root = rtl::New<TShapeLike>();
  Root->SetName("scene");
  for (int G = 0; G < 100; ++G) {
    rtl::IPtr<TShapeLike> Group = rtl::New<TShapeLike>();
    Group->SetName("group" + std::to_string(G));
    for (int S = 0; S < 99; ++S) {
      rtl::IPtr<TShapeLike> Shape = rtl::New<TShapeLike>();
      Shape->SetName("shape" + std::to_string(G) + "_" + std::to_string(S));
      // The values vary by position and are often fractional, so number formatting and parsing get
      // real work. For G = 2 and S = 3 the rectangle is (4.5, 4.5, 14.6, 11.8) and the
      // displacement is about (1, 0.2857).
      Shape->FRect = rtl::TRectF(S * 1.5f, G * 2.25f, S * 1.5f + 10.1f, G * 2.25f + 7.3f);
      Shape->FDisplacement = rtl::TPointF(S / 3.0f, G / 7.0f);
      Shape->FRotation = S * 0.1f;
      Group->AddChild(rtl::IPtr<wardling::INode>(Shape.Get()));
    }
    Root->AddChild(rtl::IPtr<wardling::INode>(Group.Get()));
  }
  return Root;
}

// Members initialize in declaration order, and each depends on the one before: the tree, then its
// XML, then a bundle holding that XML. Reordering them would read an unconstructed member.
struct TFixture {
  rtl::IPtr<TShapeLike> Project = MakeProject();
  std::string ObjectXml = wardling::SerializeToXML(Project.Get());
  std::string BundleXml = [this] {
    rtl::IPtr<wardling::IBundle> B = wardling::CreateBundleForCanvas(nullptr);
    B->AddString("project", ObjectXml, false);
    return B->SerializeToXML();
  }();
};

TFixture& Fixture() {
  // Built on the first call and kept until the process ends, so all benchmarks here share one
  // project. Each calls this before its timing loop, which keeps the construction out of the
  // measured time.
  static TFixture* F = new TFixture;
  return *F;
}

// Call it after the timing loop, when the iteration count is final. The object count is a literal
// that must match MakeProject: 1 + 100 + 100 * 99 = 10000.
void SetBytes(benchmark::State& State, const std::string& Text) {
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Text.size()));
  State.counters["objects"] = 10000;
  State.counters["text_bytes"] = static_cast<double>(Text.size());
}

void WriteObjectXml(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) benchmark::DoNotOptimize(wardling::SerializeToXML(F.Project.Get()));
  SetBytes(State, F.ObjectXml);
}

void ReadObjectXml(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    rtl::TObject* Object = nullptr;
    // Declared inside the loop, so the reference is dropped at the end of each pass and releasing
    // the objects read counts towards the time.
    rtl::IPtr<rtl::IInterface> Intf;
    wardling::UnserializeFromXMLString(Object, Intf, F.ObjectXml, {});
    benchmark::DoNotOptimize(Object);
  }
  SetBytes(State, F.ObjectXml);
}

// The whole store: object XML into the bundle's "project" entry, and the bundle text.
void WriteProject(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    rtl::IPtr<wardling::IBundle> B = wardling::CreateBundleForCanvas(nullptr);
    B->AddString("project", wardling::SerializeToXML(F.Project.Get()), false);
    benchmark::DoNotOptimize(B->SerializeToXML());
  }
  SetBytes(State, F.BundleXml);
}

// Undoes WriteProject in two stages: the bundle text is parsed first, then the string stored under
// "project" is parsed into objects. The byte rate is based on the bundle text, not on the object
// XML inside it.
void ReadProject(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    rtl::IPtr<wardling::IBundle> B = wardling::CreateBundleForCanvas(nullptr);
    B->UnserializeFromXML(F.BundleXml);
    rtl::TObject* Object = nullptr;
    rtl::IPtr<rtl::IInterface> Intf;
    wardling::UnserializeFromXMLString(Object, Intf, B->GetStringForKey("project"), {});
    benchmark::DoNotOptimize(Object);
  }
  SetBytes(State, F.BundleXml);
}

void baseline_pugixml_parse(benchmark::State& State) {
  TFixture& F = Fixture();
  for (auto _ : State) {
    pugi::xml_document Doc;
    // load_buffer parses a private copy, so the shared text stays intact for the next pass; that
    // copy is part of the time.
    benchmark::DoNotOptimize(Doc.load_buffer(F.ObjectXml.data(), F.ObjectXml.size()));
  }
  SetBytes(State, F.ObjectXml);
}

struct TStringWriter : pugi::xml_writer {
  std::string Out;
  // pugixml may deliver the output in several chunks, so each call appends.
  void write(const void* Data, size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

void baseline_pugixml_write(benchmark::State& State) {
  TFixture& F = Fixture();
  pugi::xml_document Doc;
  // Parsed once outside the loop, so only the writing is timed.
  Doc.load_buffer(F.ObjectXml.data(), F.ObjectXml.size());
  for (auto _ : State) {
    TStringWriter W;
    Doc.save(W, "", pugi::format_raw | pugi::format_no_declaration);
    benchmark::DoNotOptimize(W.Out);
  }
  SetBytes(State, F.ObjectXml);
}

}  // namespace

BENCHMARK(WriteObjectXml)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_pugixml_write)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadObjectXml)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_pugixml_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteProject)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadProject)->Unit(benchmark::kMillisecond);
