/*
 * Stands in for a real canvas by writing calls down as text instead of drawing, so that tests can
 * check what was drawn, in which order and with which values. Drawing and state calls format their
 * arguments with the Text helpers and pass one line to Record, while the setters also keep the
 * latest value in a field. Calls that are refused, such as those with a null or foreign bitmap or
 * polygon, leave no line at all. The layer keeps a call list of its own, and the bitmap reads just
 * enough of a PNG file to know its size.
 */
#include "beacon/support/RecordingCanvas.h"

#include <cstdio>
#include <fstream>

#include "rtl/SysUtils.h"

namespace wardling::test {

// --- TRecordingBitmap --------------------------------------------------------------------------------

bool TRecordingBitmap::LoadFromFile(const std::string& AFileName, const std::string&) {
  std::ifstream In(AFileName, std::ios::binary);
  unsigned char Header[24] = {};
  // A missing file or one shorter than 24 bytes fails here. These bytes cover the signature, the
  // start of the first chunk, and the width and height; the pixels are never decoded.
  if (!In.read(reinterpret_cast<char*>(Header), sizeof Header)) return false;
  static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int I = 0; I < 8; ++I)
    if (Header[I] != Signature[I]) return false;
  if (Header[12] != 'I' || Header[13] != 'H' || Header[14] != 'D' || Header[15] != 'R') return false;
  // PNG stores numbers with the highest byte first: bytes 0, 0, 1, 44 give 256 + 44 = 300.
  // Widening to unsigned before the shift avoids signed overflow when the top byte is 128 or more.
  auto BigEndian = [&](int At) {
    return static_cast<int32_t>((uint32_t{Header[At]} << 24) | (uint32_t{Header[At + 1]} << 16) |
                                (uint32_t{Header[At + 2]} << 8) | uint32_t{Header[At + 3]});
  };
  // The fields are set only after all checks have passed, so a failed load leaves the previous
  // size and file name unchanged.
  FWidth = BigEndian(16);
  FHeight = BigEndian(20);
  FFileName = AFileName;
  return true;
}

// Streams are always refused, without being read.
bool TRecordingBitmap::LoadFromStream(rtl::TStream*, const std::string&) { return false; }

rtl::TRectF TRecordingBitmap::GetLocalRect() {
  return rtl::TRectF(0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight));
}

// --- TRecordingLayer ---------------------------------------------------------------------------------

void TRecordingLayer::Resized() { FCalls.push_back("Resized"); }
// The new size is only noted in the list; nothing is resized.
void TRecordingLayer::Resize(int32_t AWidth, int32_t AHeight) {
  FCalls.push_back("Resize " + rtl::IntToStr(AWidth) + " " + rtl::IntToStr(AHeight));
}
void TRecordingLayer::CopyToView(uintptr_t AViewHandle) {
  FCalls.push_back("CopyToView " + rtl::IntToStr(static_cast<unsigned long long>(AViewHandle)));
}
// The handle is stored as well as listed, unlike the view handle below, which is only listed.
void TRecordingLayer::UpdateCanvasHandle(uintptr_t AHandle) {
  FHandle = AHandle;
  FCalls.push_back("UpdateCanvasHandle " + rtl::IntToStr(static_cast<unsigned long long>(AHandle)));
}
// The object is left out of the line, as its address would differ from run to run.
void TRecordingLayer::UpdateCanvasObject(rtl::TObject*) { FCalls.push_back("UpdateCanvasObject"); }
void TRecordingLayer::UpdateViewHandle(uintptr_t AHandle) {
  FCalls.push_back("UpdateViewHandle " + rtl::IntToStr(static_cast<unsigned long long>(AHandle)));
}

// --- TRecordingCanvas --------------------------------------------------------------------------------

std::string TRecordingCanvas::Text(float V) { return rtl::FloatToStrInvariant(V); }
std::string TRecordingCanvas::Text(const rtl::TPointF& P) { return "(" + Text(P.X) + "," + Text(P.Y) + ")"; }
std::string TRecordingCanvas::Text(const rtl::TRectF& R) {
  return "(" + Text(R.Left) + "," + Text(R.Top) + "," + Text(R.Right) + "," + Text(R.Bottom) + ")";
}
// Writes the matrix row by row, with semicolons between the rows, including the third column and
// row.
std::string TRecordingCanvas::Text(const rtl::TMatrix& M) {
  return "[" + Text(M.m11) + " " + Text(M.m12) + " " + Text(M.m13) + "; " + Text(M.m21) + " " + Text(M.m22) + " " +
         Text(M.m23) + "; " + Text(M.m31) + " " + Text(M.m32) + " " + Text(M.m33) + "]";
}
// Eight upper-case digits with leading zeros kept, so 0xFF becomes "$000000FF". With the
// terminator that takes 10 of the 16 bytes.
std::string TRecordingCanvas::ColorText(TAlphaColor C) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "$%08X", static_cast<unsigned>(C));
  return Buf;
}

// Guards the polygon calls: PointsText uses the pointer without a check, so this must be asked
// first.
bool TRecordingCanvas::IsOwnPolygon(const rtl::IPtr<IPolygon>& APolygon) {
  return APolygon && APolygon->GetCanvasType() == PolygonCanvasType;
}

std::string TRecordingCanvas::PointsText(const rtl::IPtr<IPolygon>& APolygon) {
  std::string S;
  // Each point brings its own leading space, so the result can follow the call name directly, and
  // a polygon without points adds nothing.
  for (int32_t I = 0, N = APolygon->GetPointCount(); I < N; ++I) S += " " + Text(APolygon->GetPointAt(I));
  return S;
}

// Returns the matching lines in the order they were recorded. The prefix "SetFill" finds both
// SetFillColor and SetFillBitmap, a line shorter than the prefix never matches, and an empty
// prefix returns everything.
std::vector<std::string> TRecordingCanvas::CallsStartingWith(const std::string& APrefix) const {
  std::vector<std::string> Out;
  for (const std::string& C : FCalls)
    if (C.compare(0, APrefix.size(), APrefix) == 0) Out.push_back(C);
  return Out;
}

void TRecordingCanvas::BeginScene(const rtl::IPtr<ILayer>& ALayer) {
  // A refused layer records nothing and keeps the current one, so a test can see the refusal by
  // the absence of a "BeginScene" line.
  if (!ALayer || ALayer->GetCanvasType() != FLayerType) return;
  FLayer = ALayer;
  Record("BeginScene");
}

// The line is written even when no scene is open, so unpaired calls show up in the record.
void TRecordingCanvas::EndScene() {
  FLayer = nullptr;
  Record("EndScene");
}

rtl::IPtr<IPolygon> TRecordingCanvas::CreatePolygon() { return rtl::NewAs<IPolygon, TRecordingPolygon>(); }

// Making a bitmap isn't recorded. An empty name gives an unloaded bitmap, and a file that can't be
// read as PNG gives null.
rtl::IPtr<IBitmap> TRecordingCanvas::CreateBitmap(const std::string& AFileName, const std::string& AnImageName) {
  rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TRecordingBitmap>();
  if (AFileName.empty()) return B;
  return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
}

// The matrix is recorded but not applied: later coordinates appear exactly as the caller passed
// them.
void TRecordingCanvas::SetMatrix(const rtl::TMatrix& AMatrix) {
  FMatrix = AMatrix;
  Record("SetMatrix " + Text(AMatrix));
}

void TRecordingCanvas::SetFillColor(TAlphaColor AColor, float AnOpacity) {
  FFillColor = AColor;
  // Fill and stroke opacity are kept apart here, so setting one leaves the other alone.
  FFillOpacity = AnOpacity;
  Record("SetFillColor " + ColorText(AColor) + " " + Text(AnOpacity));
}

void TRecordingCanvas::SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) {
  if (!ABitmap || ABitmap->GetCanvasType() != BitmapCanvasType) return;
  FFillOpacity = AnOpacity;
  // The bitmap is identified by its size alone, for instance "SetFillBitmap 300x200" and then the
  // opacity, so two bitmaps of equal size look the same in the record.
  Record("SetFillBitmap " + rtl::IntToStr(ABitmap->GetWidth()) + "x" + rtl::IntToStr(ABitmap->GetHeight()) + " " +
         Text(AnOpacity));
}

void TRecordingCanvas::SetStrokeColor(TAlphaColor AColor, float AnOpacity) {
  FStrokeColor = AColor;
  FStrokeOpacity = AnOpacity;
  Record("SetStrokeColor " + ColorText(AColor) + " " + Text(AnOpacity));
}

// Follows the same rule as the bitmap fill: a refused bitmap changes neither the opacity nor the
// record.
void TRecordingCanvas::SetStrokeBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) {
  if (!ABitmap || ABitmap->GetCanvasType() != BitmapCanvasType) return;
  FStrokeOpacity = AnOpacity;
  Record("SetStrokeBitmap " + rtl::IntToStr(ABitmap->GetWidth()) + "x" + rtl::IntToStr(ABitmap->GetHeight()) + " " +
         Text(AnOpacity));
}

void TRecordingCanvas::SetStrokeWidth(float AWidth, bool AFlag) {
  FStrokeWidth = AWidth;
  Record("SetStrokeWidth " + Text(AWidth) + (AFlag ? " true" : " false"));
}

void TRecordingCanvas::SetStrokePattern(TStrokePattern APattern) {
  FStrokePattern = APattern;
  // Indexed by the numeric value of the pattern, so the names must stay in the order of
  // TStrokePattern, and a new pattern needs a name here or the lookup runs past the end.
  static constexpr const char* Names[] = {"Solid", "Dots", "Dash"};
  Record(std::string("SetStrokePattern ") + Names[static_cast<int>(APattern)]);
}

// Both flags give "BeginPath stroke fill", and with neither the line is just "BeginPath".
void TRecordingCanvas::BeginPath(bool AStroke, bool AFill) {
  Record(std::string("BeginPath") + (AStroke ? " stroke" : "") + (AFill ? " fill" : ""));
}
void TRecordingCanvas::MoveTo(const rtl::TPointF& APoint) { Record("MoveTo " + Text(APoint)); }
void TRecordingCanvas::LineTo(const rtl::TPointF& APoint) { Record("LineTo " + Text(APoint)); }
void TRecordingCanvas::CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2,
                                     const rtl::TPointF& AnEnd) {
  Record("CubicBezierTo " + Text(AControl1) + " " + Text(AControl2) + " " + Text(AnEnd));
}
void TRecordingCanvas::CloseContour() { Record("CloseContour"); }
void TRecordingCanvas::EndPath() { Record("EndPath"); }
void TRecordingCanvas::Clear(TAlphaColor AColor) { Record("Clear " + ColorText(AColor)); }
// The quotes make empty text and spaces at either end visible. Quotes inside the text are not
// escaped.
void TRecordingCanvas::DrawText(const std::string& AText, const rtl::TPointF& APosition) {
  Record("DrawText \"" + AText + "\" " + Text(APosition));
}
void TRecordingCanvas::DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) {
  Record("DrawLine " + Text(AFirst) + " " + Text(ASecond));
}
void TRecordingCanvas::DrawRectangle(const rtl::TRectF& ARect) { Record("DrawRectangle " + Text(ARect)); }
void TRecordingCanvas::DrawEllipse(const rtl::TRectF& ARect) { Record("DrawEllipse " + Text(ARect)); }
// The points are written out at the time of the call, so later changes to the polygon don't alter
// the line.
void TRecordingCanvas::DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (IsOwnPolygon(APolygon)) Record("DrawPolygon" + PointsText(APolygon));
}
void TRecordingCanvas::StrokeRectangle(const rtl::TRectF& ARect) { Record("StrokeRectangle " + Text(ARect)); }
void TRecordingCanvas::StrokePolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (IsOwnPolygon(APolygon)) Record("StrokePolygon" + PointsText(APolygon));
}
void TRecordingCanvas::StrokeEllipse(const rtl::TRectF& ARect) { Record("StrokeEllipse " + Text(ARect)); }
void TRecordingCanvas::FillEllipse(const rtl::TRectF& ARect) { Record("FillEllipse " + Text(ARect)); }
void TRecordingCanvas::FillRect(const rtl::TRectF& ARect) { Record("FillRect " + Text(ARect)); }

rtl::TRectF TRecordingCanvas::MeasureString(const std::string& AText) {
  // Every character counts as 8 wide and every text as 16 high, so results don't depend on
  // installed fonts. Characters are counted rather than bytes: "añb" takes 4 bytes in UTF-8 but
  // measures 3 * 8 = 24. Empty text has width 0 and still height 16.
  return rtl::TRectF(0, 0, 8.0f * static_cast<float>(rtl::Utf8Length(AText)), 16);
}

}  // namespace wardling::test
