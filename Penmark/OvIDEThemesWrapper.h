#pragma once
// The IDE code editor's font, colours, gutter and right margin, read from the host's own registry keys
// (current user, "Software\Maravex\KVS\22.0\Editor\...") and read again whenever the host's theme
// changes. Only reads; the registry is never written.
//
// Boolean and colour values that are missing or malformed make Reload raise the conversion error
// (EConvertError); the values held before stay as they were. Integer values that are missing read as 0;
// a visible gutter then is 32 pixels wide and a visible right margin at 80 characters.
#include <array>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvRefcountedObjects.h"
#include "hostapi/HostAPI.h"
#include "vcl/Graphics.h"

namespace penmark {

class TEditorOptions;

// The options' notifier with the host's theming services: a changed theme reloads the options.
class TIDEThemeNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSNThemingServicesNotifier> {
  OV_CLASS(TIDEThemeNotifier, hostapi::TNotifierObject)
public:
  explicit TIDEThemeNotifier(TEditorOptions* AEditorOptions) : FEditorOptions(AEditorOptions) {}

  void ChangingTheme() override {}
  void ChangedTheme() override;

  // The options are going: a notification that still arrives does nothing.
  void Detach() { FEditorOptions = nullptr; }

  // Registers with the host's theming services; -1 when the host does not offer them.
  static int32_t AddNotifier(hostapi::IHSNThemingServicesNotifier* Notif);
  // Unregisters when the theming services are present and the index is not -1.
  static void RemoveNotifier(int32_t NotifIndex);

private:
  TEditorOptions* FEditorOptions;  // not counted: the options own the registration
};

class TEditorOptions : public TNonRefcountedObject, public IOvEditorOptions2 {
  OV_CLASS(TEditorOptions, TNonRefcountedObject)
  OV_INTERFACES(TNonRefcountedObject, IOvEditorOptions2, IOvEditorOptions)
public:
  static constexpr int32_t DefaultGutterWidth = 32;
  static constexpr int32_t DefaultRightMarginChars = 80;

  // A second instance is the assertion failure "Creating second instance of singleton TEditorColors".
  TEditorOptions();
  ~TEditorOptions() override;
  // Registers the theme notifier and reads the options; when that fails the object is freed again
  // (Create<T>), unregistered and uncounted.
  void AfterConstruction() override;

  // --- IOvEditorOptions ---
  void Reload() override;
  vcl::TColor GetColor(TEditorDisplayItem Kind) override;
  bool GetGutterVisible() override;
  int32_t GetGutterWidth() override;
  bool GetRightMarginVisible() override;
  int32_t GetRightMarginChars() override;
  // Font must exist ("Assertion failure" otherwise).
  void GetEditorFont(vcl::TFont* Font) override;
  // --- IOvEditorOptions2 ---
  vcl::TFontStyles GetFontStyles(TEditorDisplayItem Kind) override;

  // The registration index of the theme notifier; -1 when not registered.
  int32_t GetIDEThemeNotifierIndex() const { return FIDEThemeNotifierIndex; }

private:
  static constexpr size_t ItemCount = static_cast<size_t>(TEditorDisplayItem::ecCompilerDefine) + 1;

  std::array<vcl::TColor, ItemCount> FColors{};
  std::array<vcl::TFontStyles, ItemCount> FFontStyles{};
  std::string FFontName;
  int32_t FFontSize = 0;
  bool FGutterVisible = false;
  int32_t FGutterWidth = 0;
  bool FRightMarginVisible = false;
  int32_t FRightMarginChars = 0;
  int32_t FIDEThemeNotifierIndex = -1;
  // Many readers, one writer: getters may come from any thread, reloads from the IDE main thread.
  mutable std::shared_mutex FSync;
  // Held so that its back pointer can be cleared when the options go before the host drops it.
  rtl::IPtr<TIDEThemeNotifier> FThemeNotifier;
  bool FCounted = false;
};

// The options, created on the first call ("Error creating TEditorColors" when that yields none).
TEditorOptions* EditorOptions();
// The options, or nil; never creates them.
TEditorOptions* EditorOptionsNoCreate();

// Unit finalization: frees the options (exceptions while they go are swallowed).
void FinalizeOvIDEThemesWrapper();

}  // namespace penmark
