// The editor options read from the host's registry keys (an in-memory registry) and reloaded by the
// host substitute's theme changes.
#include "Penmark/OvIDEThemesWrapper.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/HostTestSupport.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "win/Registry.h"

namespace penmark {
namespace {

using vcl::TColor;
using vcl::TFontStyle;
using vcl::TFontStyles;
using Item = TEditorDisplayItem;

// Each test writes text and integers under the host's keys, then looks at what the options
// singleton makes of them. The first call of EditorOptions() creates the options, reads the keys
// and registers for theme changes; after that the values stay fixed until Reload() or a theme
// change. Tests therefore either write before that first call or reload after writing.
// FinalizeOvIDEThemesWrapper() ends the singleton, so a later EditorOptions() reads everything
// afresh.
const std::string Base = "Software\\Maravex\\KVS\\22.0\\";
const std::string Options = "Editor\\Options";
std::string Highlight(const std::string& Element) { return "Editor\\Highlight\\" + Element; }

// The order matters: tests cast an index into this array straight to TEditorDisplayItem. Index 2,
// "Identifier", is read back as ecNormalText, 3 as ecKeyword and 6 as ecNumber, so moving a name
// breaks the expected colours.
const char* const Elements[] = {"Folded code", "Whitespace", "Identifier", "Reserved word",
                                "Comment",     "String",     "Number",     "Preprocessor"};

// Creates the key when it is missing. A failed ASSERT_TRUE returns from this helper only; the
// calling test carries on, with the failure recorded.
void PutString(const std::string& Key, const std::string& Name, const std::string& Value) {
  win::TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(Base + Key, true));
  Reg.WriteString(Name, Value);
}

void PutInteger(const std::string& Key, const std::string& Name, int32_t Value) {
  win::TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(Base + Key, true));
  Reg.WriteInteger(Name, Value);
}

// The key must exist already, but the value need not: the gutter and margin test deletes the same
// value several times in a row.
void DeleteValue(const std::string& Key, const std::string& Name) {
  win::TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(Base + Key, false));
  Reg.DeleteValue(Name);
}

// Element K's own foreground colour in the settings the fixture writes.
TColor OwnColor(size_t K) { return static_cast<TColor>(0x010101 * (K + 1)); }

// Gives each test a memory registry holding a complete, convertible set of settings, and ends the
// singleton afterwards so that no options carry over into the next test.
class EditorOptionsTest : public hosttest::HostTest {
protected:
  void SetUp() override {
    // Comes before the base set-up so that whatever runs from here on works on the memory
    // registry.
    win::UseMemoryRegistry();
    HostTest::SetUp();
    WriteSettings();
  }

  // A complete set of the host's editor settings; tests change what they look at.
  static void WriteSettings() {
    PutString(Options, "Editor Font", "Courier Prime");
    PutInteger(Options, "Font Size", 11);
    PutString(Options, "Visible Gutter", "True");
    PutInteger(Options, "Gutter Width", 40);
    PutString(Options, "Visible Right Margin", "True");
    PutInteger(Options, "Right Margin", 100);
    for (size_t K = 0; K < std::size(Elements); ++K) {
      PutString(Highlight(Elements[K]), "Default Foreground", "False");
      // Colours are stored as "$" and eight hex digits: Identifier, at index 2, gets "$00030303".
      // A different grey for each element shows at once when one is read from another's key.
      PutString(Highlight(Elements[K]), "Foreground Color New", "$" + Hex(OwnColor(K)));
    }
    PutString(Highlight("Whitespace"), "Background Color New", "clCream");
    // Set to "True" although a colour is written above, so that the reading test can show that the
    // background colour is used regardless of this flag.
    PutString(Highlight("Whitespace"), "Default Background", "True");
  }

  void TearDown() override {
    // Must run while the host still exists, because the options take their theme notifier back
    // from it.
    FinalizeOvIDEThemesWrapper();
    HostTest::TearDown();
    win::UseMemoryRegistry();
  }

  static std::string Hex(TColor C) {
    char Buf[16];
    snprintf(Buf, sizeof Buf, "%08X", static_cast<unsigned>(C));
    return Buf;
  }

  // Counts what is registered with the host substitute itself, so it works even while the theming
  // service is removed.
  int32_t ThemingNotifiers() { return Host->ThemingNotifiers().Count(); }
};

TEST_F(EditorOptionsTest, ReadsTheHostsKeys) {
  // Flags are text: "True", "true" and "1" all count as set. Bold, Italic and Underline are absent
  // from the fixture's settings, so only the styles written here can appear.
  PutString(Highlight("Identifier"), "Bold", "True");
  PutString(Highlight("Identifier"), "Underline", "1");
  PutString(Highlight("Identifier"), "Italic", "False");
  PutString(Highlight("Comment"), "Italic", "true");
  PutString(Highlight("String"), "Default Foreground", "True");

  TEditorOptions* O = EditorOptions();
  EXPECT_EQ(O->GetGutterVisible(), true);
  EXPECT_EQ(O->GetGutterWidth(), 40);
  EXPECT_EQ(O->GetRightMarginVisible(), true);
  EXPECT_EQ(O->GetRightMarginChars(), 100);

  for (size_t K = 0; K < std::size(Elements); ++K) {
    const Item Kind = static_cast<Item>(K);
    TColor Expected = OwnColor(K);
    if (Kind == Item::ecBackground) Expected = 0xF0FBFF;  // Whitespace's background, default or not
    if (Kind == Item::ecString) Expected = OwnColor(1);   // Whitespace's foreground
    EXPECT_EQ(O->GetColor(Kind), Expected) << Elements[K];
  }
  EXPECT_EQ(O->GetFontStyles(Item::ecNormalText), TFontStyles({TFontStyle::fsBold, TFontStyle::fsUnderline}));
  // The set is a bit mask in the order bold, italic, underline: 1 + 4 = 5.
  EXPECT_EQ(O->GetFontStyles(Item::ecNormalText).Bits(), 5u);
  EXPECT_EQ(O->GetFontStyles(Item::ecComment), TFontStyles({TFontStyle::fsItalic}));
  EXPECT_EQ(O->GetFontStyles(Item::ecKeyword), TFontStyles());

  vcl::TFont* Font = rtl::Create<vcl::TFont>();
  O->GetEditorFont(Font);
  EXPECT_EQ(Font->GetName(), "Courier Prime");
  EXPECT_EQ(Font->GetSize(), 11);
  // The editor font takes its colour and style from normal text, that is from Identifier, and only
  // its name and size from the options key.
  EXPECT_EQ(Font->GetColor(), OwnColor(2));
  EXPECT_EQ(Font->GetStyle(), TFontStyles({TFontStyle::fsBold, TFontStyle::fsUnderline}));
  Font->Free();
  EXPECT_THROW(O->GetEditorFont(nullptr), rtl::EAssertionFailed);

  // Handed out through the contract, without counting.
  rtl::IInterface* Intf = static_cast<IOvEditorOptions2*>(O);
  rtl::IPtr<IOvEditorOptions> V1 = rtl::Supports<IOvEditorOptions>(Intf);
  rtl::IPtr<IOvEditorOptions2> V2 = rtl::Supports<IOvEditorOptions2>(Intf);
  ASSERT_TRUE(V1 && V2);
  EXPECT_EQ(V2->GetGutterWidth(), 40);
  // The count stays at -1 although V1 and V2 still hold references, so releasing an interface
  // never destroys the options; only finalizing does.
  EXPECT_EQ(Intf->Release(), -1);
}

// Runs all 36 pairs of gutter and margin cases to show that neither setting affects the other.
// When shown, a missing, zero or negative value becomes 32 for the gutter and 80 for the margin;
// when hidden, the result is 0 even if 70 is stored.
TEST_F(EditorOptionsTest, GutterAndRightMarginTakeTheirDefaultsOnlyWhenShown) {
  struct TCase {
    const char* Visible;
    const int32_t* Value;  // nullptr: the value is missing
    int32_t Expected;
  };
  // Static objects, because the cases keep pointers to them in order to tell a stored zero from a
  // missing value.
  static const int32_t Zero = 0, Minus5 = -5, Seventy = 70;
  const TCase Gutter[] = {{"True", &Zero, 32},   {"True", &Minus5, 32}, {"True", nullptr, 32},
                          {"True", &Seventy, 70}, {"False", &Seventy, 0}, {"False", nullptr, 0}};
  const TCase Margin[] = {{"True", &Zero, 80},   {"True", &Minus5, 80}, {"True", nullptr, 80},
                          {"True", &Seventy, 70}, {"False", &Seventy, 0}, {"False", nullptr, 0}};
  TEditorOptions* O = EditorOptions();
  for (const TCase& G : Gutter)
    for (const TCase& M : Margin) {
      PutString(Options, "Visible Gutter", G.Visible);
      PutString(Options, "Visible Right Margin", M.Visible);
      if (G.Value) PutInteger(Options, "Gutter Width", *G.Value); else DeleteValue(Options, "Gutter Width");
      if (M.Value) PutInteger(Options, "Right Margin", *M.Value); else DeleteValue(Options, "Right Margin");
      // The options were created before these writes and would otherwise still report the previous
      // pair.
      O->Reload();
      SCOPED_TRACE(std::string("gutter ") + G.Visible + " " + (G.Value ? std::to_string(*G.Value) : "missing") +
                   ", margin " + M.Visible + " " + (M.Value ? std::to_string(*M.Value) : "missing"));
      EXPECT_EQ(O->GetGutterVisible(), std::string(G.Visible) == "True");
      EXPECT_EQ(O->GetGutterWidth(), G.Expected);
      EXPECT_EQ(O->GetRightMarginVisible(), std::string(M.Visible) == "True");
      EXPECT_EQ(O->GetRightMarginChars(), M.Expected);
    }
}

// Missing font and style values are tolerated, unlike a missing visibility or "Default Foreground"
// flag, which makes the creation fail.
TEST_F(EditorOptionsTest, MissingFontAndStyleValuesGiveEmptyDefaults) {
  DeleteValue(Options, "Editor Font");
  DeleteValue(Options, "Font Size");
  TEditorOptions* O = EditorOptions();
  vcl::TFont* Font = rtl::Create<vcl::TFont>();
  O->GetEditorFont(Font);
  EXPECT_EQ(Font->GetName(), "");
  EXPECT_EQ(Font->GetSize(), 0);
  Font->Free();
  for (size_t K = 0; K < std::size(Elements); ++K)
    EXPECT_EQ(O->GetFontStyles(static_cast<Item>(K)), TFontStyles()) << Elements[K];
}

// Names match in any letter case. "$FF000005" stays the symbolic system colour clWindow and is not
// resolved to the RGB value it currently stands for.
TEST_F(EditorOptionsTest, ColourTextIsAVclColourNameOrANumber) {
  const struct {
    const char* Text;
    TColor Expected;
  } Cases[] = {{"clRed", vcl::clRed},         {"CLWINDOWTEXT", vcl::clWindowText}, {"clNone", vcl::clNone},
               {"$00FF8000", 0x00FF8000},     {"255", 255},                        {"$FF000005", vcl::clWindow},
               {"clMoneyGreen", 0xC0DCC0}};
  TEditorOptions* O = EditorOptions();
  for (const auto& C : Cases) {
    PutString(Highlight("Number"), "Foreground Color New", C.Text);
    O->Reload();
    EXPECT_EQ(O->GetColor(Item::ecNumber), C.Expected) << C.Text;
  }
}

TEST_F(EditorOptionsTest, AValueThatDoesNotConvertFailsTheCreationAndLeavesNothingBehind) {
  const struct {
    std::string Key, Name;
    const char* Text;  // nullptr: the value is missing
  } Cases[] = {{Options, "Visible Gutter", "yes"},
               {Options, "Visible Right Margin", nullptr},
               {Highlight("Comment"), "Foreground Color New", "clNotAColour"},
               {Highlight("Whitespace"), "Background Color New", ""},
               {Highlight("String"), "Default Foreground", nullptr},
               {Highlight("Preprocessor"), "Bold", "maybe"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Key + " " + C.Name);
    win::UseMemoryRegistry();
    // Restores the full settings, so each case has exactly one bad value.
    WriteSettings();
    if (C.Text) PutString(C.Key, C.Name, C.Text); else DeleteValue(C.Key, C.Name);
    EXPECT_THROW(EditorOptions(), rtl::EConvertError);
    // Looks the singleton up without creating it; EditorOptions() here would only repeat the
    // failing creation.
    EXPECT_EQ(EditorOptionsNoCreate(), nullptr);
    EXPECT_EQ(ThemingNotifiers(), 0);
  }
  // Nothing stayed counted: with the registry fixed the options come up.
  PutString(Highlight("Preprocessor"), "Bold", "True");
  EXPECT_EQ(EditorOptions()->GetFontStyles(Item::ecCompilerDefine), TFontStyles({TFontStyle::fsBold}));
}

TEST_F(EditorOptionsTest, AThemeChangeReloadsAndAFailedReloadKeepsTheValues) {
  TEditorOptions* O = EditorOptions();
  // An index of -1 would mean that the options are not registered with the host.
  ASSERT_NE(O->GetIDEThemeNotifierIndex(), -1);
  EXPECT_EQ(ThemingNotifiers(), 1);

  PutString(Highlight("Reserved word"), "Foreground Color New", "clNavy");
  PutInteger(Options, "Gutter Width", 55);
  EXPECT_EQ(O->GetColor(Item::ecKeyword), OwnColor(3));  // not before the theme changes
  Host->ChangeTheme();
  EXPECT_EQ(O->GetColor(Item::ecKeyword), vcl::clNavy);
  EXPECT_EQ(O->GetGutterWidth(), 55);

  // A bad value on the next change: the host reports the error, the options stay whole.
  vcl::Application->ClearShownExceptions();
  // 60 is a valid width, yet it must not arrive: the bad colour written next fails the same
  // reload, and new values are taken over all together or not at all. The width stays 55 and the
  // Number colour 0x070707.
  PutInteger(Options, "Gutter Width", 60);
  PutString(Highlight("Number"), "Foreground Color New", "");
  Host->ChangeTheme();
  // The error does not leave ChangeTheme(); it ends up in the application's list of shown
  // exceptions, cleared above so that the count is exact.
  EXPECT_EQ(vcl::Application->ShownExceptions().size(), 1u);
  EXPECT_EQ(O->GetGutterWidth(), 55);
  EXPECT_EQ(O->GetColor(Item::ecNumber), OwnColor(6));
}

TEST_F(EditorOptionsTest, TheThemeNotifierGoesWithTheOptions) {
  EditorOptions();
  EXPECT_EQ(ThemingNotifiers(), 1);
  FinalizeOvIDEThemesWrapper();
  EXPECT_EQ(EditorOptionsNoCreate(), nullptr);
  EXPECT_EQ(ThemingNotifiers(), 0);
  Host->ChangeTheme();

  // Without theming services the options work, unregistered.
  ASSERT_TRUE(Host->RemoveService(hostapi::IHSNThemingServices::IID));
  // Creates new options after the finalizing above; with no service to register with, the index
  // stays -1 and the creation still succeeds.
  EXPECT_EQ(EditorOptions()->GetIDEThemeNotifierIndex(), -1);
  EXPECT_EQ(EditorOptions()->GetGutterWidth(), 40);
  FinalizeOvIDEThemesWrapper();

  // Options that go while the host cannot be reached to unregister are never called afterwards.
  ASSERT_TRUE(Host->RestoreService(hostapi::IHSNThemingServices::IID));
  EditorOptions();
  // Removed after the registration, so finalizing cannot unregister and the host keeps one
  // notifier whose options are gone. The theme change below then reaches that leftover notifier.
  ASSERT_TRUE(Host->RemoveService(hostapi::IHSNThemingServices::IID));
  FinalizeOvIDEThemesWrapper();
  EXPECT_EQ(ThemingNotifiers(), 1);
  vcl::Application->ClearShownExceptions();
  Host->ChangeTheme();
  EXPECT_TRUE(vcl::Application->ShownExceptions().empty());
}

TEST_F(EditorOptionsTest, ASecondInstanceIsRefused) {
  EditorOptions();
  try {
    rtl::Create<TEditorOptions>();
    FAIL() << "a second instance was made";
  } catch (const rtl::EAssertionFailed& E) {
    // Tests for a prefix: rfind with position 0 can match only at the start, so the message may
    // carry more text behind it.
    EXPECT_EQ(std::string(E.Message()).rfind("Creating second instance of singleton TEditorColors", 0), 0u);
  }
  // The refused instance neither adds a registration nor removes that of the first.
  EXPECT_EQ(ThemingNotifiers(), 1);
}

}  // namespace
}  // namespace penmark
