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
  return vcl::StringToColor(ReadString(Key, Name));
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
