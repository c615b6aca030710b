// The scene demo as scripts/demo runs it: both pictures are written, the walkway's control points
// carry their markers in each, and only the GDI+ picture has the labels' text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "gfx/Image.h"

namespace {

// The marker colour and the walkway's control points as the demo places them (4 pixels a unit).
constexpr gfx::TColor Marker = 0xFFC00060;
constexpr struct {
  int X, Y;
} ControlPoints[] = {{50, 60}, {145, 58}, {148, 88}, {110, 90}, {95, 72}, {55, 80}};

bool Near(gfx::TColor A, gfx::TColor B) {
  for (int Shift = 0; Shift < 32; Shift += 8)
    if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) > 8) return false;
  return true;
}

// Pixels dark enough to be text, in the label "Lobby"'s box.
int DarkPixelsInLobbyLabel(const gfx::TImage& AImage) {
  int Dark = 0;
  for (int Y = 44; Y < 70; ++Y)
    for (int X = 48; X < 140; ++X)
      if ((AImage.Pixel(X, Y) & 0xFF) < 0x50 && ((AImage.Pixel(X, Y) >> 8) & 0xFF) < 0x50) ++Dark;
  return Dark;
}

TEST(SceneDemo, PaintsBothPicturesWithTheWalkwaysControlPoints) {
  const std::filesystem::path Out =
      std::filesystem::temp_directory_path() / ("ov-scenedemo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Out);
  const std::string Command = std::string(OV_SCENEDEMO) + " --out-dir " + Out.string() + " > /dev/null";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  for (const char* Name : {"scene-fmx.png", "scene-gdip.png"}) {
    const gfx::TImage Picture = gfx::TImage::LoadPNG((Out / Name).string());
    ASSERT_EQ(Picture.Width(), 640) << Name;
    ASSERT_EQ(Picture.Height(), 400) << Name;
    for (const auto& P : ControlPoints)
      EXPECT_TRUE(Near(Picture.Pixel(P.X * 4, P.Y * 4), Marker))
          << Name << ": no marker at (" << P.X << ", " << P.Y << "): " << std::hex << Picture.Pixel(P.X * 4, P.Y * 4);
  }
  EXPECT_GT(DarkPixelsInLobbyLabel(gfx::TImage::LoadPNG((Out / "scene-gdip.png").string())), 20) << "labels";
  EXPECT_EQ(DarkPixelsInLobbyLabel(gfx::TImage::LoadPNG((Out / "scene-fmx.png").string())), 0) << "no text on FMX";
  std::filesystem::remove_all(Out);
}

TEST(SceneDemo, RefusesAnUnknownArgument) {
  EXPECT_NE(std::system((std::string(OV_SCENEDEMO) + " --bogus 2> /dev/null").c_str()), 0);
}

}  // namespace
