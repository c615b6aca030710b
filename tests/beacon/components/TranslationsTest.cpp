// The resource modules of the runtime package: each one translates every resource string of the
// package and nothing else, keeps the format's arguments, and its table, installed, is what the
// package's messages say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "rtl/Exceptions.h"
#include "win/Modules.h"
#include "win/Resources.h"

namespace wardling {
namespace {

std::unique_ptr<rtl::TResourceStringTable> ReadModule(const std::string& ALanguage) {
  const std::string File = win::GetProgramDirectory() + "/" + WardlingResourceModulePrefix + ALanguage;
  win::HMODULE M = win::LoadLibraryW(File);
  if (!M) return nullptr;
  win::HRSRC R = win::FindResourceW(M, WardlingResourceStringsName, win::RT_RCDATA);
  std::unique_ptr<rtl::TResourceStringTable> Table;
  if (R)
    Table = rtl::TResourceStringTable::Parse(
        {static_cast<const char*>(win::LockResource(win::LoadResource(M, R))), win::SizeofResource(M, R)});
  win::FreeLibrary(M);
  return Table;
}

// The format directives of a text, in order ("%d", "%s", "%1:s" counted by their type letter).
std::string Directives(const std::string& AText) {
  std::string Out;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    if (AText[I] != '%') continue;
    std::size_t J = I + 1;
    while (J < AText.size() && !std::isalpha(static_cast<unsigned char>(AText[J]))) ++J;
    if (J < AText.size()) Out += AText[J];
    I = J;
  }
  std::sort(Out.begin(), Out.end());
  return Out;
}

TEST(Translations, EachModuleTranslatesEveryMessageOfThePackage) {
  std::vector<std::string> Keys;
  for (const rtl::TResourceString* S : WardlingResourceStrings()) Keys.push_back(S->Key());
  std::sort(Keys.begin(), Keys.end());
  ASSERT_EQ(std::adjacent_find(Keys.begin(), Keys.end()), Keys.end()) << "a resource string listed twice";
  for (const char* Language : {"fr", "ja"}) {
    SCOPED_TRACE(Language);
    const auto Table = ReadModule(Language);
    ASSERT_TRUE(Table);
    EXPECT_EQ(Table->Keys(), Keys);
    for (const rtl::TResourceString* S : WardlingResourceStrings()) {
      const std::string* T = Table->Find(S->Key());
      if (!T) continue;
      EXPECT_NE(*T, S->Text) << S->Key();
      EXPECT_EQ(Directives(*T), Directives(S->Text)) << S->Key();
    }
  }
}

TEST(Translations, InstalledTheyAreWhatTheMessagesSay) {
  auto Message = [](auto&& AAction) {
    try {
      AAction();
    } catch (const rtl::Exception& E) {
      return E.Message();
    }
    return std::string("no error");
  };
  TBeaconZonesWardling Zones;
  TBeaconManagerOptions Options;
  WardlingRtlStrings.Install(ReadModule("ja"));
  EXPECT_EQ(Message([&] { Zones.SetBaseEddyNamespace("0"); }), "Eddystone の名前空間が無効です");
  EXPECT_EQ(Message([&] { Options.SetScanningTime(0); }), "スキャン時間は 0 より大きくしてください");
  // The Japanese order of the arguments is the other way round.
  EXPECT_EQ(rtl::Format(SInvalidIdTableEntry, "x", "/tmp/MapId.txt"), "/tmp/MapId.txt 内のエントリ ID \"x\" は無効です");
  WardlingRtlStrings.Install(ReadModule("fr"));
  EXPECT_EQ(rtl::Format(SNotValidMapIndex, 7), "7 n'est pas un indice de carte valide");
  WardlingRtlStrings.Uninstall();
  EXPECT_EQ(Message([&] { Options.SetScanningTime(0); }), "Scanning time should be greater than 0");
  // A table that is not one.
  EXPECT_THROW(rtl::TResourceStringTable::Parse("a=1\nno equals sign\n"), rtl::EConvertError);
  EXPECT_THROW(rtl::TResourceStringTable::Parse("a=1\na=2\n"), rtl::EConvertError);
}

}  // namespace
}  // namespace wardling
