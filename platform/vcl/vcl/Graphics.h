#pragma once
// Colours, pens, brushes, fonts, canvases and bitmaps.
//
// A canvas draws through the raster core (gfx) into an image it is pointed at: a bitmap's own pixels,
// or, while a control paints, its window's pixels (the origin then places the control in that image
// and the clip rectangle limits drawing to what is being painted). Drawing follows the platform's
// rules: rectangles exclude their right and bottom edges, a line excludes its end point, shapes are
// not antialiased, text is. A canvas that is not pointed at an image raises EInvalidOperation
// "Canvas does not allow drawing".
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "rtl/Set.h"

namespace gfx {
class TImage;
}

namespace win {
struct HINSTANCE__;
struct HDC__;
}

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

// Further system colours (the platform's numbering).
inline constexpr TColor clInactiveCaption = static_cast<TColor>(0xFF000003);
inline constexpr TColor clActiveBorder = static_cast<TColor>(0xFF00000A);
inline constexpr TColor clInactiveBorder = static_cast<TColor>(0xFF00000B);
inline constexpr TColor clAppWorkSpace = static_cast<TColor>(0xFF00000C);
inline constexpr TColor clInactiveCaptionText = static_cast<TColor>(0xFF000013);
inline constexpr TColor cl3DDkShadow = static_cast<TColor>(0xFF000015);
inline constexpr TColor cl3DLight = static_cast<TColor>(0xFF000016);
inline constexpr TColor clHotLight = static_cast<TColor>(0xFF00001A);
inline constexpr TColor clGradientActiveCaption = static_cast<TColor>(0xFF00001B);
inline constexpr TColor clGradientInactiveCaption = static_cast<TColor>(0xFF00001C);
inline constexpr TColor clMenuHighlight = static_cast<TColor>(0xFF00001D);
inline constexpr TColor clMenuBar = static_cast<TColor>(0xFF00001E);
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// The plain colour of Color: system colours take the system's (light) scheme, plain colours and the
// markers clNone and clDefault are answered unchanged.
TColor ColorToRGB(TColor Color);
// The system colour number nn (0 .. 30) as a plain colour; black for numbers outside.
TColor GetSysColor(int Index);
// Colour text as the class library reads it: a colour name ("clRed", any case), else a number as
// StrToInt reads it ("$00FF8000", "255"); anything else, the empty text too, raises EConvertError.
TColor StringToColor(const std::string& S);
// The colour's name when it has one, else "$00BBGGRR".
std::string ColorToString(TColor Color);
inline constexpr uint8_t GetRValue(TColor C) { return static_cast<uint8_t>(C & 0xFF); }
inline constexpr uint8_t GetGValue(TColor C) { return static_cast<uint8_t>((C >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(TColor C) { return static_cast<uint8_t>((C >> 16) & 0xFF); }
inline constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TColor>(R | (G << 8) | (B << 16));
}
// The raster core's opaque $FFRRGGBB of a colour (system colours resolved).
uint32_t ColorToARGB(TColor Color);

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle>;

// A font keeps its height in pixels at its pixels per inch (96 unless set): a negative height is the
// character height (the em), a positive one the cell height (em plus internal leading). Size is the
// height in points at that resolution, as the platform converts them (MulDiv, rounding halves away).
class TFont : public rtl::TPersistent {
  OV_CLASS(TFont, rtl::TPersistent)
public:
  // Copies name, height, resolution, colour and style from another font.
  void Assign(rtl::TPersistent* Source) override;

  const std::string& GetName() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int32_t GetSize() const;  // points
  void SetSize(int32_t Value);
  int32_t GetHeight() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  // Changing the resolution keeps the height in pixels (so Size reads differently).
  int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value > 0 ? Value : 96; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }

private:
  std::string FName = "Tahoma";
  int32_t FHeight = -11;  // 8 points at 96 pixels per inch
  int32_t FPixelsPerInch = 96;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

class TPen : public rtl::TPersistent {
  OV_CLASS(TPen, rtl::TPersistent)
public:
  void Assign(rtl::TPersistent* Source) override;
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int32_t GetWidth() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value < 1 ? 1 : Value; }
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }

private:
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
};

class TBrush : public rtl::TPersistent {
  OV_CLASS(TBrush, rtl::TPersistent)
public:
  void Assign(rtl::TPersistent* Source) override;
  TColor GetColor() const { return FColor; }
  // A colour other than clNone makes the brush solid again, as on the platform.
  void SetColor(TColor Value);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { FStyle = Value; }

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

class TBitmap;

class TCanvas : public rtl::TPersistent {
  OV_CLASS(TCanvas, rtl::TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  // The canvas owns its font, pen and brush; the setters copy the attributes of Value.
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* GetPen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* GetBrush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  // The rectangle painting is limited to, in canvas coordinates (for a control's canvas during Paint:
  // the region being painted, in the control's client coordinates). An empty rectangle means no limit
  // beyond the image.
  rtl::TRect GetClipRect() const { return FClipRect; }
  void SetClipRect(const rtl::TRect& Value) { FClipRect = Value; }

  // --- where the canvas draws ---
  // Points the canvas at Image (nil: nowhere); canvas point (0, 0) is Origin in the image.
  void SetTarget(gfx::TImage* Image, const rtl::TPoint& Origin = {});
  gfx::TImage* GetTarget() const { return FTarget; }
  rtl::TPoint GetOrigin() const { return FOrigin; }
  bool HandleAllocated() const { return FTarget != nullptr; }
  // A device context on the canvas's pixels (win/Gdi.h), for code that draws through GDI calls: its
  // viewport origin is the canvas's origin and its clip box the canvas's clip, so what it draws lands
  // where the canvas would draw it. The context lives until the canvas is pointed elsewhere or dies;
  // EInvalidOperation "Canvas does not allow drawing" when the canvas draws nowhere.
  win::HDC__* GetHandle();

  // --- drawing ---
  void FillRect(const rtl::TRect& Rect);
  // A one-pixel frame in the brush colour.
  void FrameRect(const rtl::TRect& Rect);
  // Outlined with the pen, filled with the brush (unless bsClear).
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void Rectangle(const rtl::TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  // A rectangle with rounded corners (ellipses of X3 x Y3 in the corners), outlined and filled like
  // Rectangle.
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
  void RoundRect(const rtl::TRect& Rect, int32_t CX, int32_t CY) {
    RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, CX, CY);
  }
  // The ellipse inscribed in the rectangle, outlined and filled like Rectangle.
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void Ellipse(const rtl::TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void MoveTo(int32_t X, int32_t Y) { FPenPos = rtl::TPoint(X, Y); }
  // A line from the pen position to (X, Y), without its end point; the pen position moves there.
  void LineTo(int32_t X, int32_t Y);
  rtl::TPoint GetPenPos() const { return FPenPos; }
  void SetPenPos(const rtl::TPoint& Value) { FPenPos = Value; }
  // A closed figure, filled with the brush (alternate rule) and outlined with the pen.
  void Polygon(const std::vector<rtl::TPoint>& Points);
  // Lines through the points (the last point excluded, as with LineTo).
  void Polyline(const std::vector<rtl::TPoint>& Points);
  // Text with its top-left corner at (X, Y) in the font's colour; the cell behind it is filled with
  // the brush unless the brush is bsClear. The pen position moves to the text's end.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  // TextOut clipped to Rect (the brush fills all of Rect first unless bsClear).
  void TextRect(const rtl::TRect& Rect, int32_t X, int32_t Y, const std::string& Text);
  rtl::TSize TextExtent(const std::string& Text);
  int32_t TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int32_t TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  // The bitmap's pixels with its top-left at (X, Y); a transparent bitmap leaves its transparent
  // colour out.
  void Draw(int32_t X, int32_t Y, TBitmap* Graphic);
  // The bitmap scaled into Rect.
  void StretchDraw(const rtl::TRect& Rect, TBitmap* Graphic);
  // Copies Source's pixels under SourceRect into Dest of this canvas.
  void CopyRect(const rtl::TRect& Dest, TCanvas* Source, const rtl::TRect& SourceRect);
  // The pixel at a canvas point: clNone outside the image; writes outside are ignored.
  TColor GetPixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, TColor Value);

private:
  // The target, or EInvalidOperation.
  gfx::TImage& Target() const;
  // The clip in image coordinates (the image's bounds when no clip rectangle is set).
  rtl::TRect ImageClip() const;

  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  rtl::TRect FClipRect;
  void FreeHandle();

  gfx::TImage* FTarget = nullptr;
  rtl::TPoint FOrigin;
  rtl::TPoint FPenPos;
  win::HDC__* FHandle = nullptr;
};

// A raster image in memory: Width x Height pixels of plain colours, black when made or grown. Its
// canvas draws on its pixels. A pixel set to clNone has no colour (it reads back as clNone).
class TBitmap : public rtl::TPersistent {
  OV_CLASS(TBitmap, rtl::TPersistent)
public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;

  // Copies size, pixels and transparency from another bitmap; nullptr empties this one.
  void Assign(rtl::TPersistent* Source) override;

  int GetWidth() const;
  int GetHeight() const;
  void SetWidth(int Value) { SetSize(Value, GetHeight()); }
  void SetHeight(int Value) { SetSize(GetWidth(), Value); }
  // Keeps the pixels that stay inside; sizes below 0 count as 0.
  void SetSize(int AWidth, int AHeight);
  bool Empty() const { return GetWidth() == 0 || GetHeight() == 0; }

  // clNone outside the bitmap; writes outside are ignored. System colours are stored resolved.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Value);
  void Fill(TColor Value);

  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  TColor GetTransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value) { FTransparentColor = Value; }

  TCanvas* GetCanvas() const { return FCanvas; }
  // The pixels as the raster core holds them ($AARRGGBB); for saving and for other canvases.
  const gfx::TImage& GetImage() const { return *FImage; }
  gfx::TImage& GetImage() { return *FImage; }
  // Writes the bitmap as a PNG file; EInOutError when it cannot.
  void SaveToPNG(const std::string& FileName) const;
  // Takes size and pixels from the bitmap resource ResName of the module Instance (win/Resources.h);
  // rtl::EResNotFound "Resource <name> not found" when it has none, EInOutError for a damaged one.
  void LoadFromResourceName(win::HINSTANCE__* Instance, const std::string& ResName);

private:
  gfx::TImage* FImage;
  bool FTransparent = false;
  TColor FTransparentColor = clDefault;
  TCanvas* FCanvas;
};

}  // namespace vcl
