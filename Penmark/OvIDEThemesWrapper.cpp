#include "Penmark/OvIDEThemesWrapper.h"

#include <iostream>
#include <mutex>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "win/Registry.h"

namespace penmark {

OV_DEFINE_CLASS(TIDEThemeNotifier, "OvIDEThemesWrapper") {}
OV_DEFINE_CLASS(TEditorOptions, "OvIDEThemesWrapper") {}

namespace {

TEditorOptions* GEditorOptions = nullptr;
int GInstanceCount = 0;

const std::string BaseKey = "Software\\Maravex\\KVS\\22.0\\";
const std::string OptionsKey = "Editor\\Options";
const std::string HighlightKey = "Editor\\Highlight\\";
const std::string WhitespaceElement = "Whitespace";

// The host's highlight element of each display item, in the order of TEditorDisplayItem.
const char* const ElementNames[] = {"Folded code", "Whitespace", "Identifier", "Reserved word",
                                    "Comment",     "String",     "Number",     "Preprocessor"};

struct TColorIdent {
  const char* Name;
  vcl::TColor Value;
};

// The colour names the VCL accepts in colour text.
constexpr TColorIdent ColorIdents[] = {
    {"clBlack", vcl::clBlack},
    {"clMaroon", vcl::clMaroon},
    {"clGreen", vcl::clGreen},
    {"clOlive", vcl::clOlive},
    {"clNavy", vcl::clNavy},
    {"clPurple", vcl::clPurple},
    {"clTeal", vcl::clTeal},
    {"clGray", vcl::clGray},
    {"clSilver", vcl::clSilver},
    {"clRed", vcl::clRed},
    {"clLime", vcl::clLime},
    {"clYellow", vcl::clYellow},
    {"clBlue", vcl::clBlue},
    {"clFuchsia", vcl::clFuchsia},
    {"clAqua", vcl::clAqua},
    {"clWhite", vcl::clWhite},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clActiveBorder", static_cast<vcl::TColor>(0xFF00000A)},
    {"clActiveCaption", vcl::clActiveCaption},
    {"clAppWorkSpace", static_cast<vcl::TColor>(0xFF00000C)},
    {"clBackground", vcl::clBackground},
    {"clBtnFace", vcl::clBtnFace},
    {"clBtnHighlight", vcl::clBtnHighlight},
    {"clBtnShadow", vcl::clBtnShadow},
    {"clBtnText", vcl::clBtnText},
    {"clCaptionText", vcl::clCaptionText},
    {"clDefault", vcl::clDefault},
    {"clGradientActiveCaption", static_cast<vcl::TColor>(0xFF00001B)},
    {"clGradientInactiveCaption", static_cast<vcl::TColor>(0xFF00001C)},
    {"clGrayText", vcl::clGrayText},
    {"clHighlight", vcl::clHighlight},
    {"clHighlightText", vcl::clHighlightText},
    {"clHotLight", static_cast<vcl::TColor>(0xFF00001A)},
    {"clInactiveBorder", static_cast<vcl::TColor>(0xFF00000B)},
    {"clInactiveCaption", static_cast<vcl::TColor>(0xFF000003)},
    {"clInactiveCaptionText", static_cast<vcl::TColor>(0xFF000013)},
    {"clInfoBk", vcl::clInfoBk},
    {"clInfoText", vcl::clInfoText},
    {"clMenu", vcl::clMenu},
    {"clMenuBar", static_cast<vcl::TColor>(0xFF00001E)},
    {"clMenuHighlight", static_cast<vcl::TColor>(0xFF00001D)},
    {"clMenuText", vcl::clMenuText},
    {"clNone", vcl::clNone},
    {"clScrollBar", vcl::clScrollBar},
    {"cl3DDkShadow", static_cast<vcl::TColor>(0xFF000015)},
    {"cl3DLight", static_cast<vcl::TColor>(0xFF000016)},
    {"clWindow", vcl::clWindow},
    {"clWindowFrame", vcl::clWindowFrame},
    {"clWindowText", vcl::clWindowText},
};

// The VCL's colour text: a colour name (any case), else a number as StrToInt reads it ("$00FF8000",
// "255"); anything else, the empty text too, raises EConvertError.
vcl::TColor StringToColor(const std::string& S) {
  for (const TColorIdent& C : ColorIdents)
    if (rtl::SameText(S, C.Name)) return C.Value;
  return static_cast<vcl::TColor>(rtl::StrToInt(S));
}

// There is no display: a message box goes to standard error, as the application's error reports do.
void ShowMessageBox(const std::string& Text, const std::string& Caption) {
  std::cerr << Caption << ": " << Text << '\n';
}

// The value of the host's key (below the base key) in the current user hive; "" when the key or the
// value is missing. The key is never created.
std::string ReadString(const std::string& Key, const std::string& Name) {
  win::TRegistry Reg(win::KEY_READ);
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  const std::string Path = BaseKey + Key;
  if (!Reg.KeyExists(Path)) return {};
  if (!Reg.OpenKeyReadOnly(Path)) {
    ShowMessageBox(Reg.GetLastErrorMsg(), rtl::IntToStr(Reg.GetLastError()));
    return {};
  }
  return Reg.ValueExists(Name) ? Reg.ReadString(Name) : std::string();
}

// As ReadString, for integer values: 0 when the key or the value is missing.
int32_t ReadInteger(const std::string& Key, const std::string& Name) {
  win::TRegistry Reg(win::KEY_READ);
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  if (!Reg.OpenKeyReadOnly(BaseKey + Key)) return 0;
  return Reg.ValueExists(Name) ? Reg.ReadInteger(Name) : 0;
}

bool ReadBool(const std::string& Key, const std::string& Name) { return rtl::StrToBool(ReadString(Key, Name)); }

vcl::TColor ReadColor(const std::string& Key, const std::string& Name) {
  return StringToColor(ReadString(Key, Name));
}

// The element's styles; none when its key is missing. Each style counts only when its value exists
// and is true.
vcl::TFontStyles ReadStyles(const std::string& Key) {
  win::TRegistry Reg(win::KEY_READ);
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  vcl::TFontStyles Styles;
  if (!Reg.OpenKeyReadOnly(BaseKey + Key)) return Styles;
  auto IsSet = [&Reg](const char* Name) { return Reg.ValueExists(Name) && rtl::StrToBool(Reg.ReadString(Name)); };
  if (IsSet("Bold")) Styles.Include(vcl::TFontStyle::fsBold);
  if (IsSet("Italic")) Styles.Include(vcl::TFontStyle::fsItalic);
  if (IsSet("Underline")) Styles.Include(vcl::TFontStyle::fsUnderline);
  return Styles;
}

size_t Slot(TEditorDisplayItem Kind) { return static_cast<size_t>(Kind); }

}  // namespace

// --- TIDEThemeNotifier ------------------------------------------------------------------------------

void TIDEThemeNotifier::ChangedTheme() {
  if (FEditorOptions) FEditorOptions->Reload();
}

int32_t TIDEThemeNotifier::AddNotifier(hostapi::IHSNThemingServicesNotifier* Notif) {
  rtl::IPtr<hostapi::IHSNThemingServices> Services =
      rtl::Supports<hostapi::IHSNThemingServices>(hostapi::VantrellIDEServices());
  return Services ? Services->AddNotifier(Notif) : -1;
}

void TIDEThemeNotifier::RemoveNotifier(int32_t NotifIndex) {
  if (NotifIndex == -1) return;
  rtl::IPtr<hostapi::IHSNThemingServices> Services =
      rtl::Supports<hostapi::IHSNThemingServices>(hostapi::VantrellIDEServices());
  if (Services) Services->RemoveNotifier(NotifIndex);
}

// --- TEditorOptions ---------------------------------------------------------------------------------

TEditorOptions::TEditorOptions() {
  OV_ASSERT(GInstanceCount == 0, "Creating second instance of singleton TEditorColors");
  ++GInstanceCount;
  FCounted = true;
}

void TEditorOptions::AfterConstruction() {
  TNonRefcountedObject::AfterConstruction();
  FThemeNotifier = rtl::New<TIDEThemeNotifier>(this);
  FIDEThemeNotifierIndex = TIDEThemeNotifier::AddNotifier(FThemeNotifier.Get());
  Reload();
}

TEditorOptions::~TEditorOptions() {
  if (FThemeNotifier) FThemeNotifier->Detach();
  TIDEThemeNotifier::RemoveNotifier(FIDEThemeNotifierIndex);
  FIDEThemeNotifierIndex = -1;
  FThemeNotifier.Reset();
  if (FCounted) --GInstanceCount;
  if (GEditorOptions == this) GEditorOptions = nullptr;
}

void TEditorOptions::Reload() {
  // Everything is read first and stored at the end, so a value that does not convert leaves the
  // options as they were instead of half reloaded.
  const std::string FontName = ReadString(OptionsKey, "Editor Font");
  const int32_t FontSize = ReadInteger(OptionsKey, "Font Size");

  const bool GutterVisible = ReadBool(OptionsKey, "Visible Gutter");
  int32_t GutterWidth = 0;
  if (GutterVisible) {
    GutterWidth = ReadInteger(OptionsKey, "Gutter Width");
    if (GutterWidth <= 0) GutterWidth = DefaultGutterWidth;
  }

  const bool RightMarginVisible = ReadBool(OptionsKey, "Visible Right Margin");
  int32_t RightMarginChars = 0;
  if (RightMarginVisible) {
    RightMarginChars = ReadInteger(OptionsKey, "Right Margin");
    if (RightMarginChars <= 0) RightMarginChars = DefaultRightMarginChars;
  }

  std::array<vcl::TColor, ItemCount> Colors{};
  std::array<vcl::TFontStyles, ItemCount> FontStyles{};
  const std::string WhitespaceKey = HighlightKey + WhitespaceElement;
  for (size_t K = 0; K < ItemCount; ++K) {
    const std::string ElementKey = HighlightKey + ElementNames[K];
    if (static_cast<TEditorDisplayItem>(K) == TEditorDisplayItem::ecBackground) {
      // The background is the Whitespace element's own, default or not.
      Colors[K] = ReadColor(WhitespaceKey, "Background Color New");
    } else {
      const std::string ColorKey = ReadBool(ElementKey, "Default Foreground") ? WhitespaceKey : ElementKey;
      Colors[K] = ReadColor(ColorKey, "Foreground Color New");
    }
    FontStyles[K] = ReadStyles(ElementKey);
  }

  std::unique_lock Lock(FSync);
  FFontName = FontName;
  FFontSize = FontSize;
  FGutterVisible = GutterVisible;
  FGutterWidth = GutterWidth;
  FRightMarginVisible = RightMarginVisible;
  FRightMarginChars = RightMarginChars;
  FColors = Colors;
  FFontStyles = FontStyles;
}

vcl::TColor TEditorOptions::GetColor(TEditorDisplayItem Kind) {
  std::shared_lock Lock(FSync);
  return FColors.at(Slot(Kind));
}

vcl::TFontStyles TEditorOptions::GetFontStyles(TEditorDisplayItem Kind) {
  std::shared_lock Lock(FSync);
  return FFontStyles.at(Slot(Kind));
}

bool TEditorOptions::GetGutterVisible() {
  std::shared_lock Lock(FSync);
  return FGutterVisible;
}

int32_t TEditorOptions::GetGutterWidth() {
  std::shared_lock Lock(FSync);
  return FGutterWidth;
}

bool TEditorOptions::GetRightMarginVisible() {
  std::shared_lock Lock(FSync);
  return FRightMarginVisible;
}

int32_t TEditorOptions::GetRightMarginChars() {
  std::shared_lock Lock(FSync);
  return FRightMarginChars;
}

void TEditorOptions::GetEditorFont(vcl::TFont* Font) {
  OV_ASSERT(Font);
  // One read lock for the whole font: taking it again inside could wait behind a pending reload.
  std::shared_lock Lock(FSync);
  Font->SetName(FFontName);
  Font->SetSize(FFontSize);
  Font->SetColor(FColors[Slot(TEditorDisplayItem::ecNormalText)]);
  Font->SetStyle(FFontStyles[Slot(TEditorDisplayItem::ecNormalText)]);
}

// --- the singleton ----------------------------------------------------------------------------------

TEditorOptions* EditorOptions() {
  if (!GEditorOptions) GEditorOptions = rtl::Create<TEditorOptions>();
  OV_ASSERT(GEditorOptions, "Error creating TEditorColors");
  return GEditorOptions;
}

TEditorOptions* EditorOptionsNoCreate() { return GEditorOptions; }

void FinalizeOvIDEThemesWrapper() {
  TEditorOptions* Options = GEditorOptions;
  if (!Options) return;
  try {
    Options->Free();
  } catch (const std::exception&) {
  }
  GEditorOptions = nullptr;
}

}  // namespace penmark
