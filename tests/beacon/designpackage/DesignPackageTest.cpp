/*
 * Loads the design package, takes an engine from its exported factory and uses that engine to
 * create a map and a zone. A recorder hooked to the engine's creation event collects class names
 * as objects are made. The engine and everything it handed out are released before the package is
 * unloaded, after which the module and its registered classes must be gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Object.h"
#include "tests/beacon/support/PackageLoading.h"
#include "win/Modules.h"
namespace wardling::editor {
namespace {

constexpr const char* PackageFile = "dclwardling.bpl";
constexpr const char* MapClass = "System.Beacon.Wardling.Scene.Beacons.TMap";
constexpr const char* ZoneClass = "System.Beacon.Wardling.Scene.Beacons.TZone";

struct TCreated {
  std::vector<std::string> Names;
  void Created(const rtl::IPtr<IEditionObject>& O) { Names.push_back(O->GetEditingObject()->ClassName()); }
};

// A map with a zone made and named only through the engine the package hands out.
TEST(DesignPackage, TheEngineFromTheLoadedPackageRegistersItsNodes) {
  // Without this check, a class registered beforehand would let the lookup after loading pass
  // without the package's help.
  ASSERT_EQ(rtl::GetClass(MapClass), nullptr);
  win::HMODULE Module = wardling::test::LoadPackage(PackageFile);
  ASSERT_NE(Module, nullptr) << win::GetLastLoaderMessage();
  using TFactory = void (*)(IDesignEngine**);
  // The cast is unchecked, so TFactory must match the signature of the exported function.
  const auto Factory = reinterpret_cast<TFactory>(win::GetProcAddress(Module, "CreateDesigningEngine"));
  ASSERT_NE(Factory, nullptr);
  EXPECT_NE(rtl::GetClass(MapClass), nullptr);
  {
    IDesignEngine* Raw = nullptr;
    Factory(&Raw);
    const rtl::IPtr<IDesignEngine> Engine = rtl::IPtr<IDesignEngine>::Adopt(Raw);
    ASSERT_TRUE(Engine);
    TCreated C;
    Engine->SetOnCreate(rtl::MakeMethod(&C, &TCreated::Created));
    const rtl::IPtr<IEditionObject> Map = Engine->CreateObject(MapClass);
    ASSERT_TRUE(Map);
    Map->SetName("Floor");
    const rtl::IPtr<IEditionObject> Zone = Engine->CreateObjectIsolated(ZoneClass);
    ASSERT_TRUE(Zone);
    // Named and placed through the scene, the zone registers itself.
    ASSERT_TRUE(Engine->CreateObjectForNativeInterface("Hall", "Floor", Zone->GetEditingInterface()));
    EXPECT_EQ(Engine->GetObject("Hall")->GetParentName(), "Floor");
    EXPECT_EQ(Engine->GetObjectCount(), 2);
    // The zone is announced twice but counted once: three names here against an object count of
    // two.
    EXPECT_EQ(C.Names, (std::vector<std::string>{"TMap", "TZone", "TZone"}));
    EXPECT_FALSE(Engine->CreateObject("System.Beacon.Wardling.Scene.Beacons.TBeaconsProperties"));
    // C is declared after Engine and so destroyed before it; unhooking keeps the engine from
    // calling a dead recorder.
    Engine->SetOnCreate({});
    Engine->Clear(true);
  }
  // The block above has ended, so no interface pointer is left to call into unloaded code.
  ASSERT_TRUE(win::FreeLibrary(Module));
  EXPECT_EQ(win::GetModuleHandleW(PackageFile), nullptr) << "the package stayed loaded";
  EXPECT_EQ(rtl::GetClass(MapClass), nullptr);
}

}  // namespace
}  // namespace wardling::editor
