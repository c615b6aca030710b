#pragma once
// Colours, font styles, fonts and canvases. Drawing on a canvas arrives with the raster core; for
// now a canvas carries its font, which is what painters set before they draw.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "rtl/Set.h"

namespace vcl {

// 0x00BBGGRR for a plain colour; 0xFF0000nn for system colour nn; clNone and clDefault are markers.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000);
inline constexpr TColor clBackground = static_cast<TColor>(0xFF000001);
inline constexpr TColor clActiveCaption = static_cast<TColor>(0xFF000002);
inline constexpr TColor clMenu = static_cast<TColor>(0xFF000004);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowFrame = static_cast<TColor>(0xFF000006);
inline constexpr TColor clMenuText = static_cast<TColor>(0xFF000007);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clCaptionText = static_cast<TColor>(0xFF000009);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);
inline constexpr TColor clInfoText = static_cast<TColor>(0xFF000017);
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);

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
  // The rectangle painting is limited to (for a control's canvas during Paint: the region being
  // painted, in the control's client coordinates).
  rtl::TRect GetClipRect() const { return FClipRect; }
  void SetClipRect(const rtl::TRect& Value) { FClipRect = Value; }

private:
  TFont* FFont;
  rtl::TRect FClipRect;
};

// A raster image in memory: Width x Height pixels of plain colours, black when made or grown.
// Painting on it through a canvas arrives with the drawing layer; pixels are read and written here.
class TBitmap : public rtl::TPersistent {
  OV_CLASS(TBitmap, rtl::TPersistent)
public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;

  // Copies size, pixels and transparency from another bitmap; nullptr empties this one.
  void Assign(rtl::TPersistent* Source) override;

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  // Keeps the pixels that stay inside; sizes below 0 count as 0.
  void SetSize(int AWidth, int AHeight);
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // clNone outside the bitmap; writes outside are ignored.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Value);
  void Fill(TColor Value);

  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  TColor GetTransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value) { FTransparentColor = Value; }

  TCanvas* GetCanvas() const { return FCanvas; }

private:
  int FWidth = 0, FHeight = 0;
  std::vector<TColor> FPixels;
  bool FTransparent = false;
  TColor FTransparentColor = clDefault;
  TCanvas* FCanvas;
};

}  // namespace vcl
