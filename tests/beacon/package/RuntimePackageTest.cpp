#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Object.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"
#include "tests/beacon/support/PackageLoading.h"
#include "win/Modules.h"
namespace wardling {
namespace {

using test::LoadPackage;
constexpr const char* ClassesUnit = "System.Beacon.Wardling.Scene.Classes.";

// An object of the loaded package, created by its qualified class name, as its interface I.
template <class I>
rtl::IPtr<I> CreateByName(const std::string& AClassName) {
  rtl::TObject* O = rtl::CreateObjectByName(ClassesUnit + AClassName);
  void* P = nullptr;
  if (!O->GetInterface(I::IID, &P)) {
    // Not counted yet, so freeing is this caller's part.
    O->Free();
    return nullptr;
  }
  return rtl::IPtr<I>::Adopt(static_cast<I*>(P));
}

class RuntimePackage : public ::testing::TestWithParam<const char*> {};

TEST_P(RuntimePackage, ClassesLiveFromLoadToUnload) {
  const std::string File = GetParam();
  ASSERT_EQ(rtl::GetClass(std::string(ClassesUnit) + "TScene"), nullptr);
  win::HMODULE Module = LoadPackage(File);
  ASSERT_NE(Module, nullptr) << File;
  for (const char* Name : {"TLayer", "TScene", "TCamera", "TViewport"})
    EXPECT_NE(rtl::GetClass(std::string(ClassesUnit) + Name), nullptr) << Name;
  // The map component, as a form names it.
  EXPECT_NE(rtl::GetClass("System.Beacon.Wardling.TBeaconMapWardling"), nullptr);

  {
    // A small picture built only through the package's classes and interfaces.
    const rtl::IPtr<IScene> Scene = CreateByName<IScene>("TScene");
    const rtl::IPtr<ICamera> Camera = CreateByName<ICamera>("TCamera");
    const rtl::IPtr<IShape> Layer = CreateByName<IShape>("TLayer");
    ASSERT_TRUE(Scene && Camera && Layer);
    EXPECT_EQ(Scene->GetName(), "Scene");
    Scene->AddChild(rtl::IPtr<INode>(Layer.Get()));
    EXPECT_EQ(Layer->GetScene()->GetObject(), Scene->GetObject());
    Camera->SetFrustum({0, 0, 100, 50});
    Scene->GetViewport()->SetScreenSize(200, 100);
    Scene->SetCamera(Camera);
    const rtl::TPointF P = Scene->GlobalSpaceToViewportSpace(nullptr, {50, 25});
    EXPECT_FLOAT_EQ(P.X, 100);
    EXPECT_FLOAT_EQ(P.Y, 50);
    EXPECT_FALSE(CreateByName<IScene>("TViewport"));  // a viewport is no scene
  }

  ASSERT_TRUE(win::FreeLibrary(Module));
  EXPECT_EQ(win::GetModuleHandleW(File), nullptr) << "the package stayed loaded";
  EXPECT_EQ(rtl::GetClass(std::string(ClassesUnit) + "TScene"), nullptr);
  EXPECT_EQ(rtl::GetClass("System.Beacon.Wardling.TBeaconMapWardling"), nullptr);
}

// The canvas factories by name: the FMX canvas in both builds, the GDI+ canvas in the Windows build only.
TEST(RuntimePackageCanvases, TheGDIPCanvasIsOnlyInTheWindowsPackage) {
  using TFactory = void (*)(ICanvas**);
  for (const bool Windows : {true, false}) {
    const std::string File = Windows ? "wardlingrtl.bpl" : "libbplwardlingrtl.so";
    win::HMODULE Module = LoadPackage(File);
    ASSERT_NE(Module, nullptr) << File;
    auto Fmx = reinterpret_cast<TFactory>(win::GetProcAddress(Module, "CreateFMXCanvas"));
    auto Gdip = reinterpret_cast<TFactory>(win::GetProcAddress(Module, "CreateGDIPCanvas"));
    ASSERT_NE(Fmx, nullptr) << File;
    EXPECT_EQ(Gdip != nullptr, Windows) << File;
    for (TFactory Factory : {Fmx, Gdip}) {
      if (!Factory) continue;
      ICanvas* Raw = nullptr;
      Factory(&Raw);
      const rtl::IPtr<ICanvas> Canvas = rtl::IPtr<ICanvas>::Adopt(Raw);
      ASSERT_TRUE(Canvas) << File;
      const rtl::IPtr<IPolygon> P = Canvas->CreatePolygon();
      P->AddPoint({1, 2});
      EXPECT_EQ(P->GetCanvasType(), PolygonCanvasType);
      EXPECT_EQ(P->GetPointAt(0), rtl::TPointF(1, 2));
    }
    ASSERT_TRUE(win::FreeLibrary(Module));
  }
}

// The message a loaded package's zones component gives for a refused manufacturer id, set by name as a
// form file or the property pane sets it.
std::string RefusedManufacturerMessage() {
  rtl::TObject* Zones = rtl::CreateObjectByName("System.Beacon.Wardling.TBeaconZonesWardling");
  std::string Message = "no error";
  try {
    rtl::SetPropValue(Zones, "BaseManufacturerID", rtl::TValue(std::string("xyz")));
  } catch (const rtl::Exception& E) {
    Message = E.Message();
  }
  Zones->Free();
  return Message;
}

// The user's language as the environment gives it, for one package load.
struct TLanguageScope {
  explicit TLanguageScope(const char* ALang, const char* AMessages = nullptr) {
    for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* V = std::getenv(Name);
      Saved.emplace_back(Name, V ? std::optional<std::string>(V) : std::nullopt);
      unsetenv(Name);
    }
    if (ALang) setenv("LANG", ALang, 1);
    if (AMessages) setenv("LC_MESSAGES", AMessages, 1);
  }
  ~TLanguageScope() {
    for (const auto& [Name, V] : Saved)
      if (V)
        setenv(Name, V->c_str(), 1);
      else
        unsetenv(Name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

// The macOS package picks its resource module from the user's language when it loads; the Windows
// package has none. Each module is loaded by a run of its own.
TEST(RuntimePackageMessages, TranslatedFromTheResourceModuleOfTheUsersLanguage) {
  const std::string English = "Manufacturer ID should be -1 or a four digits hex value";
  const struct {
    const char* Lang;
    const char* Messages;
    std::string Expected;
  } Cases[] = {
      {"fr_FR.UTF-8", nullptr, "L'identifiant du fabricant doit être -1 ou une valeur hexadécimale de quatre chiffres"},
      {"fr_CA.UTF-8", nullptr, "L'identifiant du fabricant doit être -1 ou une valeur hexadécimale de quatre chiffres"},
      {"fr_FR.UTF-8", "ja_JP.UTF-8", "メーカー ID は -1 または 4 桁の 16 進数で指定してください"},
      {"C", nullptr, English},
      {"de_DE.UTF-8", nullptr, English},
      {"../../etc/passwd", nullptr, English},
      {nullptr, nullptr, English},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Lang ? Case.Lang : "(none)") + " / " + (Case.Messages ? Case.Messages : "-"));
    TLanguageScope Language(Case.Lang, Case.Messages);
    win::HMODULE Module = LoadPackage("libbplwardlingrtl.so");
    ASSERT_NE(Module, nullptr);
    EXPECT_EQ(RefusedManufacturerMessage(), Case.Expected);
    ASSERT_TRUE(win::FreeLibrary(Module));
  }
  TLanguageScope French("fr_FR.UTF-8");
  win::HMODULE Windows = LoadPackage("wardlingrtl.bpl");
  ASSERT_NE(Windows, nullptr);
  EXPECT_EQ(RefusedManufacturerMessage(), English);
  ASSERT_TRUE(win::FreeLibrary(Windows));
}

INSTANTIATE_TEST_SUITE_P(Builds, RuntimePackage, ::testing::Values("wardlingrtl.bpl", "libbplwardlingrtl.so"));

}  // namespace
}  // namespace wardling
