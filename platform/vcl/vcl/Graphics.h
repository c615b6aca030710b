#pragma once
// Colours, font styles, fonts and canvases. Drawing on a canvas arrives with the raster core; for
// now a canvas carries its font, which is what painters set before they draw.
#include <cstdint>
#include <string>

#include "rtl/Classes.h"
#include "rtl/Set.h"

namespace vcl {

// 0x00BBGGRR for a plain colour; 0xFF0000nn for system colour nn; clNone and clDefault are markers.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle>;

class TFont : public rtl::TPersistent {
  OV_CLASS(TFont, rtl::TPersistent)
public:
  // Copies name, size, colour and style from another font.
  void Assign(rtl::TPersistent* Source) override;

  const std::string& GetName() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t GetSize() const { return FSize; }  // points
  void SetSize(int32_t Value) { FSize = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }

private:
  std::string FName = "Tahoma";
  int32_t FSize = 8;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
};

class TCanvas : public rtl::TPersistent {
  OV_CLASS(TCanvas, rtl::TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  // The canvas owns its font; SetFont copies the attributes of Value into it.
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

private:
  TFont* FFont;
};

}  // namespace vcl
