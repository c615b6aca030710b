#pragma once
// What the IDE shows of its plug-ins and keeps for them to read: the about box's plug-in entries, the
// splash screen's plug-in lines and the splash form itself, and the environment options data module
// with the gutter images of the code editor.
//
// The about box and the splash screen keep copies of the images they are given. The splash form is a
// form captioned "SplashScreen", shown while the host runs (the host has no display, so "shown" means
// it is there for plug-ins to find and paint); its client area is SplashColor. The data module is
// named "EnvironmentOptions" and holds the image list "LargeGutterImages" of GutterImageCount images of
// GutterImageSize pixels: image n is a filled disc of GutterImageColor(n) on a transparent ground.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {
class TDataModule;
class TForm;
class TImageList;
}  // namespace vcl

namespace host {

class THost;
class TService;

inline constexpr vcl::TColor SplashColor = 0x00402A1E;  // a dark blue
inline constexpr int32_t SplashWidth = 480;
inline constexpr int32_t SplashHeight = 270;
inline constexpr int32_t GutterImageCount = 9;
inline constexpr int32_t GutterImageSize = 16;
vcl::TColor GutterImageColor(int32_t Index);

struct TAboutBoxEntry {
  std::string Title;
  std::string Description;
  std::unique_ptr<vcl::TBitmap> Image;  // nil when none was given
  bool Removed = false;
};

struct TSplashEntry {
  std::string Caption;
  std::unique_ptr<vcl::TBitmap> Image;
};

class TIDEResources {
public:
  explicit TIDEResources(THost* AHost);
  ~TIDEResources();
  TIDEResources(const TIDEResources&) = delete;
  TIDEResources& operator=(const TIDEResources&) = delete;

  // About-box entries in the order they were added; indexes are never reused.
  int32_t AddAboutEntry(const std::string& Title, const std::string& Description, vcl::TBitmap* Image);
  bool RemoveAboutEntry(int32_t Index);  // false for an unknown or removed entry
  const std::vector<TAboutBoxEntry>& AboutEntries() const { return FAbout; }
  int32_t LiveAboutEntryCount() const;

  void AddSplashEntry(const std::string& Caption, vcl::TBitmap* Image);
  const std::vector<TSplashEntry>& SplashEntries() const { return FSplash; }

  vcl::TForm* GetSplashForm() const { return FSplashForm; }
  // Takes the splash form away (as the IDE does once it has started) or brings it back.
  void SetSplashFormShown(bool Value);
  vcl::TDataModule* GetEnvironmentOptions() const { return FEnvironmentOptions; }
  vcl::TImageList* GetLargeGutterImages() const { return FLargeGutterImages; }

private:
  THost* FHost;
  std::vector<TAboutBoxEntry> FAbout;
  std::vector<TSplashEntry> FSplash;
  vcl::TForm* FSplashForm = nullptr;
  vcl::TDataModule* FEnvironmentOptions = nullptr;
  vcl::TImageList* FLargeGutterImages = nullptr;
};

// The services objects of the about box and the splash screen.
TService* CreateAboutBoxServices(THost* Host);
TService* CreateSplashScreenServices(THost* Host);

}  // namespace host
