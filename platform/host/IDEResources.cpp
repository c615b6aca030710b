/*
 * Holds what the host shows on behalf of plug-ins, together with a splash form and an image list
 * of coloured discs. The two service classes at the end forward plug-in calls to the TIDEResources
 * of their THost. Without a host or resources, adding an about entry gives -1 and the other calls
 * do nothing. Pictures are copied on the way in, so an entry does not depend on the caller's
 * bitmap afterwards. About entries are known to callers by their position, so removing one marks
 * it and leaves the others where they are.
 */
#include "host/IDEResources.h"

#include "host/Host.h"
#include "host/Services.h"
#include "hostapi/HostDebugger.h"
#include "vcl/DataModule.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace host {

using namespace hostapi;

vcl::TColor GutterImageColor(int32_t Index) {
  // The position in this table is the image index: 0 gives clRed and 2 gives clGreen. Reordering
  // it recolours the images built in the constructor.
  static constexpr vcl::TColor Colors[GutterImageCount] = {vcl::clRed,  vcl::clMaroon, vcl::clGreen,
                                                           vcl::clGray, vcl::clOlive,  vcl::clSilver,
                                                           vcl::clNavy, vcl::clPurple, vcl::clTeal};
  return Index >= 0 && Index < GutterImageCount ? Colors[Index] : vcl::clNone;
}

namespace {

std::unique_ptr<vcl::TBitmap> CopyOf(vcl::TBitmap* Image) {
  if (!Image) return nullptr;
  auto Copy = std::make_unique<vcl::TBitmap>();
  Copy->Assign(Image);
  return Copy;
}

// A disc of Color on a ground of the mask colour.
void PaintDisc(vcl::TBitmap* B, vcl::TColor Color, vcl::TColor Ground) {
  B->Fill(Ground);
  // C is the middle of the pixel grid and falls between two pixels when the size is even. Were the
  // size 16, C would be 7.5 and R 6.5, so row 7 would be painted from column 2 to 13.
  const double C = (GutterImageSize - 1) / 2.0, R = GutterImageSize / 2.0 - 1.5;
  for (int Y = 0; Y < GutterImageSize; ++Y)
    for (int X = 0; X < GutterImageSize; ++X)
      if ((X - C) * (X - C) + (Y - C) * (Y - C) <= R * R) B->SetPixel(X, Y, Color);
}

}  // namespace

TIDEResources::TIDEResources(THost* AHost) : FHost(AHost) {
  SetSplashFormShown(true);
  FEnvironmentOptions = rtl::Create<vcl::TDataModule>(nullptr);
  FEnvironmentOptions->SetName("EnvironmentOptions");
  // The data module owns the list, so freeing the module frees the list too.
  FLargeGutterImages = rtl::Create<vcl::TImageList>(FEnvironmentOptions);
  FLargeGutterImages->SetName("LargeGutterImages");
  FLargeGutterImages->SetSize(GutterImageSize, GutterImageSize);
  constexpr vcl::TColor Ground = vcl::clFuchsia;
  vcl::TBitmap Image(GutterImageSize, GutterImageSize);
  for (int32_t K = 0; K < GutterImageCount; ++K) {
    // One bitmap serves for all discs, because PaintDisc refills the ground first. No disc may
    // have the ground colour, or the mask would hide it.
    PaintDisc(&Image, GutterImageColor(K), Ground);
    FLargeGutterImages->AddMasked(&Image, Ground);
  }
}

TIDEResources::~TIDEResources() {
  SetSplashFormShown(false);
  rtl::FreeAndNil(FEnvironmentOptions);
  // The list went with its owner above; only the stale pointer is left to clear.
  FLargeGutterImages = nullptr;
}

void TIDEResources::SetSplashFormShown(bool Value) {
  // The form pointer is itself the shown state, so asking for the current state again changes
  // nothing.
  if (Value == (FSplashForm != nullptr)) return;
  if (!Value) {
    rtl::FreeAndNil(FSplashForm);
    return;
  }
  FSplashForm = rtl::Create<vcl::TForm>(nullptr);
  FSplashForm->SetName("SplashScreenForm");
  FSplashForm->SetCaption("SplashScreen");
  FSplashForm->SetColor(SplashColor);
  FSplashForm->SetClientWidth(SplashWidth);
  FSplashForm->SetClientHeight(SplashHeight);
  FSplashForm->Show();
}

int32_t TIDEResources::AddAboutEntry(const std::string& Title, const std::string& Description, vcl::TBitmap* Image) {
  TAboutBoxEntry E;
  E.Title = Title;
  E.Description = Description;
  E.Image = CopyOf(Image);
  FAbout.push_back(std::move(E));
  return static_cast<int32_t>(FAbout.size() - 1);
}

bool TIDEResources::RemoveAboutEntry(int32_t Index) {
  // The range is tested before the element is read. A second removal of the same entry returns
  // false.
  if (Index < 0 || Index >= static_cast<int32_t>(FAbout.size()) || FAbout[static_cast<size_t>(Index)].Removed) return false;
  TAboutBoxEntry& E = FAbout[static_cast<size_t>(Index)];
  E.Removed = true;
  // Only the picture is released; the slot stays. With entries 0, 1 and 2, removing 1 leaves two
  // live ones, and the next entry added gets index 3.
  E.Image.reset();
  return true;
}

int32_t TIDEResources::LiveAboutEntryCount() const {
  int32_t N = 0;
  for (const auto& E : FAbout)
    if (!E.Removed) ++N;
  return N;
}

void TIDEResources::AddSplashEntry(const std::string& Caption, vcl::TBitmap* Image) {
  FSplash.push_back({Caption, CopyOf(Image)});
}

namespace {

class TAboutBoxServices : public TService, public IHSAAboutBoxServices {
  OV_INTERFACES(TService, IHSAAboutBoxServices)
public:
  using TService::TService;
  int32_t AddPluginInfo(const std::string& Title, const std::string& Description, vcl::TBitmap* Image, bool,
                        const std::string&, const std::string&) override {
    return FHost && FHost->GetResources() ? FHost->GetResources()->AddAboutEntry(Title, Description, Image) : -1;
  }
  void RemovePluginInfo(int32_t Index) override {
    if (FHost && FHost->GetResources()) FHost->GetResources()->RemoveAboutEntry(Index);
  }
};

class TSplashScreenServices : public TService, public IHSASplashScreenServices {
  OV_INTERFACES(TService, IHSASplashScreenServices)
public:
  using TService::TService;
  void AddPluginBitmap(const std::string& Caption, vcl::TBitmap* Image, bool, const std::string&,
                       const std::string&) override {
    if (FHost && FHost->GetResources()) FHost->GetResources()->AddSplashEntry(Caption, Image);
  }
};

}  // namespace

TService* CreateAboutBoxServices(THost* Host) { return rtl::Create<TAboutBoxServices>(Host); }
TService* CreateSplashScreenServices(THost* Host) { return rtl::Create<TSplashScreenServices>(Host); }

}  // namespace host
