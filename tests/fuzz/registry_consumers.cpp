// Registry values as their consumers read them: any registry file is loaded through the file store,
// then the editor options (theme colours, styles, font, gutter, margin) and the debugger's settings
// read what it holds, of whatever type and size. The settings keep their ranges, and what they save
// they read back the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "support/FuzzSupport.h"
#include "vcl/Graphics.h"
#include "win/Registry.h"

namespace {

namespace fs = std::filesystem;

fs::path File;

// Every value, so two settings compare.
std::string Values(const loomwatch::TDebuggerSettings& S) {
  return std::to_string(S.GetModernPaintBreakpoints()) + std::to_string(S.GetBreakpointsMouseIntegration()) +
         std::to_string(S.GetCallStackTagsInEditor()) + std::to_string(S.GetHighlightExecutionPointLine()) +
         std::to_string(S.GetReplaceBreakpointMenu()) + std::to_string(S.GetCallStackNavigateToTopSourceEntry()) +
         std::to_string(S.GetCallStackMergeEntriesWithoutSource()) + " " + std::to_string(S.GetThreadColorFirst()) +
         " " + std::to_string(S.GetThreadColorIncrement()) + " " +
         std::to_string(static_cast<int>(S.GetFeatureLevel()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string Templ = ovfuzz::MakeScratchFolder("ov-fuzz-registry");
  File = fs::path(Templ) / "registry.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::error_code Ec;
  fs::remove(File.string() + ".journal", Ec);
  {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    const std::string_view Text = ovfuzz::Bytes(Data, Size);
    Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  }
  win::UseFileRegistry(File.string());

  try {
    auto* Options = rtl::Create<penmark::TEditorOptions>();
    for (int K = 0; K <= static_cast<int>(penmark::TEditorDisplayItem::ecCompilerDefine); ++K) {
      Options->GetColor(static_cast<penmark::TEditorDisplayItem>(K));
      Options->GetFontStyles(static_cast<penmark::TEditorDisplayItem>(K));
    }
    Options->GetGutterVisible();
    Options->GetGutterWidth();
    Options->GetRightMarginVisible();
    Options->GetRightMarginChars();
    vcl::TFont* Font = rtl::Create<vcl::TFont>();
    Options->GetEditorFont(Font);
    Font->Free();
    Options->Free();
  } catch (const rtl::Exception&) {
    // a registry file that cannot be read
  }

  loomwatch::TDebuggerSettings Settings;
  Settings.LoadFromRegistry();
  OV_FUZZ_CHECK(Settings.GetThreadColorFirst() >= 0 && Settings.GetThreadColorFirst() <= 100);
  OV_FUZZ_CHECK(Settings.GetThreadColorIncrement() >= 0 && Settings.GetThreadColorIncrement() <= 100);
  const int Level = static_cast<int>(Settings.GetFeatureLevel());
  OV_FUZZ_CHECK(Level >= 0 && Level <= 2);
  try {
    Settings.SaveToRegistry();
  } catch (const rtl::Exception&) {
    return 0;  // the file is refused for writing too
  }
  loomwatch::TDebuggerSettings Again;
  Again.LoadFromRegistry();
  OV_FUZZ_CHECK(Values(Again) == Values(Settings));
  return 0;
}
