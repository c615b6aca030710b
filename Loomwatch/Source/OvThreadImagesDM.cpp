/*
 * Draws the thread window's pictures in code and stores them by name in an image collection owned
 * by a data module. The constructor walks the list from Pictures, makes a bitmap for each size
 * wanted and lets the picture's function paint it through a TPen, which turns unit coordinates
 * into pixels. A picture and its name are matched by position alone, so the list and
 * ThreadImageNames have to keep the same order. The single module exists between the initialize
 * and finalize calls, which have to be paired.
 */
#include "Loomwatch/Source/OvThreadImagesDM.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Loomwatch/Source/OvSharedGraphics.h"
#include "gr32/GR32.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace loomwatch {

OV_DEFINE_CLASS(TThreadImagesDataModule, "OvThreadImagesDM") {}

namespace {

TThreadImagesDataModule* GThreadImagesDataModule = nullptr;

constexpr gr32::TColor32 Ink = gr32::Color32(0x3C, 0x3C, 0x3C), Go = gr32::Color32(0x2E, 0x9E, 0x3E),
                         Stop = gr32::Color32(0xD0, 0x3A, 0x2E), Blue = gr32::Color32(0x2A, 0x6C, 0xC8),
                         Amber = gr32::Color32(0xE8, 0xA0, 0x20), White = gr32::clWhite32;

// A picture drawn in unit coordinates (0..1 both ways) onto a square bitmap of any size.
class TPen {
public:
  // The scale comes from the width alone, so the bitmap has to be square. The pen keeps a
  // reference to it and must not outlive it.
  explicit TPen(gr32::TBitmap32& B) : FB(B), FS(static_cast<float>(B.Width())) {}
  void Fill(std::initializer_list<gr32::TFloatPoint> Unit, gr32::TColor32 C) { gr32::PolygonFS(FB, Scaled(Unit), C); }
  void Rect(float L, float T, float R, float B, gr32::TColor32 C) { Fill({{L, T}, {R, T}, {R, B}, {L, B}}, C); }
  void Disc(float CX, float CY, float R, gr32::TColor32 C) {
    gr32::PolygonFS(FB, gr32::Ellipse(CX * FS, CY * FS, R * FS, R * FS, 48), C);
  }
  // The round ends reach half the width beyond the end points: a line starting at 0.12 with width
  // 0.09 begins at about 0.075. Shapes near the border need that margin.
  void Line(std::initializer_list<gr32::TFloatPoint> Unit, float Width, gr32::TColor32 C) {
    gr32::PolylineFS(FB, Scaled(Unit), C, false, Width * FS, gr32::TJoinStyle::jsRound, gr32::TEndStyle::esRound);
  }
  void Ring(float CX, float CY, float R, float Width, gr32::TColor32 C) {
    gr32::PolylineFS(FB, gr32::Ellipse(CX * FS, CY * FS, R * FS, R * FS, 48), C, true, Width * FS);
  }

private:
  // On a 16 pixel bitmap the point (0.22, 0.15) becomes (3.52, 2.4). Fractions are kept, so a
  // shape has the same proportions at every size.
  gr32::TArrayOfFloatPoint Scaled(std::initializer_list<gr32::TFloatPoint> Unit) const {
    gr32::TArrayOfFloatPoint P;
    for (const gr32::TFloatPoint& U : Unit) P.push_back({U.X * FS, U.Y * FS});
    return P;
  }
  gr32::TBitmap32& FB;
  float FS;
};

void Play(TPen& P, gr32::TColor32 C) { P.Fill({{0.22f, 0.15f}, {0.85f, 0.5f}, {0.22f, 0.85f}}, C); }

// Eight teeth stand 45 degrees apart, each a rectangle turned about the centre, with W as half its
// width. For K = 0 it spans 0.75 to 0.95 across and 0.41 to 0.59 down. The ring, stroked around
// radius 0.25, covers about 0.18 to 0.32, so it overlaps the feet of the teeth and leaves the
// middle unpainted.
void Gear(TPen& P, gr32::TColor32 C) {
  for (int K = 0; K < 8; ++K) {
    const float A = static_cast<float>(K) * 3.14159265f / 4, Ca = std::cos(A), Sa = std::sin(A);
    const float W = 0.09f, R0 = 0.25f, R1 = 0.45f;
    P.Fill({{0.5f + Ca * R0 - Sa * W, 0.5f + Sa * R0 + Ca * W}, {0.5f + Ca * R1 - Sa * W, 0.5f + Sa * R1 + Ca * W},
            {0.5f + Ca * R1 + Sa * W, 0.5f + Sa * R1 - Ca * W}, {0.5f + Ca * R0 + Sa * W, 0.5f + Sa * R0 - Ca * W}},
           C);
  }
  P.Ring(0.5f, 0.5f, 0.25f, 0.14f, C);
}

void Pin(TPen& P, gr32::TColor32 Head, bool Pinned) {
  if (Pinned) {
    // The needle is drawn before the head, which then covers its upper end; the other branch does
    // the same with a tilted pin.
    P.Line({{0.5f, 0.45f}, {0.5f, 0.92f}}, 0.07f, Ink);
    P.Rect(0.3f, 0.38f, 0.7f, 0.48f, Head);
    P.Rect(0.38f, 0.1f, 0.62f, 0.4f, Head);
  } else {
    P.Line({{0.45f, 0.55f}, {0.1f, 0.9f}}, 0.07f, Ink);
    P.Fill({{0.3f, 0.45f}, {0.55f, 0.7f}, {0.9f, 0.35f}, {0.65f, 0.1f}}, Head);
  }
}

using TDraw = std::function<void(TPen&)>;
struct TPicture {
  std::vector<int> Sizes;
  TDraw Draw;
};

// The order of the entries decides their names, so a new picture needs its name at the same
// position in ThreadImageNames. Within a picture, later shapes paint over earlier ones.
std::vector<TPicture> Pictures() {
  return {
      {{16, 24, 32, 48, 64, 256, 1024},
       [](TPen& P) {
         for (int K = 0; K < 3; ++K) {
           const float Y = 0.25f + 0.25f * static_cast<float>(K);
           P.Line({{0.12f, Y}, {0.35f, Y - 0.08f}, {0.6f, Y + 0.06f}, {0.88f, Y}}, 0.09f,
                  K == 0 ? Blue : K == 1 ? Go : Amber);
         }
       }},
      {{536}, [](TPen& P) { P.Rect(0.12f, 0.18f, 0.88f, 0.82f, Blue); P.Rect(0.18f, 0.32f, 0.82f, 0.76f, White); }},
      {{536},
       [](TPen& P) {
         P.Rect(0.12f, 0.18f, 0.88f, 0.82f, Ink);
         // The white area leaves a frame of 0.06 at the sides and bottom and a thicker band of
         // 0.14 at the top.
         P.Rect(0.18f, 0.32f, 0.82f, 0.76f, White);
         P.Line({{0.25f, 0.65f}, {0.4f, 0.45f}, {0.55f, 0.6f}, {0.75f, 0.4f}}, 0.05f, Go);
       }},
      {{256}, [](TPen& P) { Pin(P, Stop, false); }},
      {{256}, [](TPen& P) { Pin(P, Stop, true); }},
      {{256}, [](TPen& P) { P.Rect(0.22f, 0.15f, 0.42f, 0.85f, Blue); P.Rect(0.58f, 0.15f, 0.78f, 0.85f, Blue); }},
      {{256}, [](TPen& P) { Play(P, Go); P.Disc(0.8f, 0.8f, 0.14f, Blue); }},
      {{256}, [](TPen& P) { Play(P, Go); P.Disc(0.72f, 0.82f, 0.1f, Ink); P.Disc(0.9f, 0.82f, 0.1f, Ink); }},
      {{256},
       [](TPen& P) {
         Play(P, Go);
         P.Line({{0.9f, 0.2f}, {0.9f, 0.8f}, {0.65f, 0.8f}}, 0.08f, Ink);
       }},
      {{256}, [](TPen& P) { Play(P, Go); }},
      {{256},
       [](TPen& P) {
         P.Line({{0.5f, 0.1f}, {0.5f, 0.6f}}, 0.09f, Blue);
         // The arrowhead starts at 0.5, above the end of the stem at 0.6, so the two join without
         // a gap.
         P.Fill({{0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.72f}}, Blue);
         P.Disc(0.5f, 0.86f, 0.1f, Ink);
       }},
      {{256},
       [](TPen& P) {
         P.Line({{0.15f, 0.6f}, {0.3f, 0.25f}, {0.7f, 0.25f}, {0.82f, 0.5f}}, 0.08f, Blue);
         P.Fill({{0.7f, 0.48f}, {0.95f, 0.48f}, {0.82f, 0.68f}}, Blue);
         P.Disc(0.5f, 0.82f, 0.1f, Ink);
       }},
      {{256}, [](TPen& P) { P.Rect(0.2f, 0.2f, 0.8f, 0.8f, Stop); }},
      {{16, 64}, [](TPen& P) { Gear(P, White); }},
      {{16, 64}, [](TPen& P) { Gear(P, Ink); }},
      {{256},
       [](TPen& P) {
         for (int K = 0; K < 4; ++K) {
           // The bars start at 0.12, 0.32, 0.52 and 0.72. With a height of 0.14 they leave gaps of
           // 0.06, and each begins 0.05 further right than the one before.
           const float T = 0.12f + 0.2f * static_cast<float>(K);
           P.Rect(0.15f + 0.05f * static_cast<float>(K), T, 0.85f, T + 0.14f, K == 0 ? Blue : Ink);
         }
       }},
  };
}

}  // namespace

TThreadImagesDataModule::TThreadImagesDataModule(rtl::TComponent* AOwner) : vcl::TDataModule(AOwner) {
  SetName("ThreadImagesDataModule");
  // The module is the collection's owner, so the collection is freed along with it.
  ImageCollection = rtl::Create<vcl::TImageCollection>(this);
  ImageCollection->SetName("ImageCollection");
  const std::vector<TPicture> All = Pictures();
  for (size_t I = 0; I < All.size(); ++I) {
    // Each size is drawn afresh instead of being scaled from a larger one, and all sizes of a
    // picture go in under the same name. The first picture thus adds seven bitmaps to one entry.
    for (int Size : All[I].Sizes) {
      gr32::TBitmap32 B(Size, Size);
      TPen P(B);
      All[I].Draw(P);
      AddBitmapToImageCollection(ImageCollection, B, ThreadImageNames[I]);
    }
  }
}

TThreadImagesDataModule* ThreadImagesDataModule() { return GThreadImagesDataModule; }

void InitializeOvThreadImagesDM() {
  OV_ASSERT(GThreadImagesDataModule == nullptr);
  // Without an owner nothing else frees the module, so FinalizeOvThreadImagesDM has to do it.
  GThreadImagesDataModule = rtl::Create<TThreadImagesDataModule>(nullptr);
}

void FinalizeOvThreadImagesDM() {
  OV_ASSERT(GThreadImagesDataModule != nullptr);
  GThreadImagesDataModule->Free();
  GThreadImagesDataModule = nullptr;
}

}  // namespace loomwatch
