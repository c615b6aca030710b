#include <gtest/gtest.h>

#include <string>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Object.h"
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

INSTANTIATE_TEST_SUITE_P(Builds, RuntimePackage, ::testing::Values("wardlingrtl.bpl", "libbplwardlingrtl.so"));

}  // namespace
}  // namespace wardling
