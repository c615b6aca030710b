/*
 * Draws paths, text and images into a TImage through a cairo context, translating the library's
 * paints, strokes and fonts into cairo's settings. Each fill, stroke or text call sets up its own
 * path or position, source and style before it paints, so a paint or dash pattern from an earlier
 * call has no influence. Transform, clip and antialiasing do persist between calls, and Save and
 * Restore bracket them. The painter keeps a pointer to its target, which must stay alive as long
 * as the painter is in use.
 */
#include "gfx/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>

#include "CairoBridge.h"

namespace gfx {

namespace {
// Read once when a painter is constructed; a later change leaves existing painters as they are.
std::atomic<bool> GDefaultAntialias{true};

cairo_t* Cr(void* C) { return static_cast<cairo_t*>(C); }

// NaN gives 0: a comparison with NaN is false, so it must fail the lower test, not pass both.
double Clamp01(double V) { return !(V >= 0) ? 0 : (V > 1 ? 1 : V); }

void SetColor(cairo_t* C, TColor Col, double Opacity) {
  cairo_set_source_rgba(C, RedOf(Col) / 255.0, GreenOf(Col) / 255.0, BlueOf(Col) / 255.0,
                        AlphaOf(Col) / 255.0 * Clamp01(Opacity));
}

cairo_matrix_t ToCairo(const TAffine& M) {
  cairo_matrix_t R;
  // cairo takes the matrix column by column: xx, yx, xy, yy. Swapping the middle two would turn
  // rotations the other way.
  cairo_matrix_init(&R, M.XX, M.YX, M.XY, M.YY, M.X0, M.Y0);
  return R;
}
}  // namespace

TPaint TPaint::Linear(double X0, double Y0, double X1, double Y1, std::vector<TGradientStop> Stops) {
  TPaint P;
  P.Kind = TKind::Linear;
  P.X0 = X0;
  P.Y0 = Y0;
  P.X1 = X1;
  P.Y1 = Y1;
  P.Stops = std::move(Stops);
  return P;
}

TPaint TPaint::Radial(double CX, double CY, double Radius, std::vector<TGradientStop> Stops) {
  TPaint P;
  P.Kind = TKind::Radial;
  P.X0 = CX;
  P.Y0 = CY;
  P.Radius = Radius;
  P.Stops = std::move(Stops);
  return P;
}

TPaint TPaint::Image(const TImage& Source, const TAffine& ImageToUser, TExtend Extend) {
  TPaint P;
  P.Kind = TKind::Image;
  // Only the address is kept, so the image must live until the paint has been used.
  P.Source = &Source;
  P.ImageToUser = ImageToUser;
  P.Extend = Extend;
  return P;
}

void SetDefaultAntialias(bool On) { GDefaultAntialias = On; }
bool DefaultAntialias() { return GDefaultAntialias; }

TPainter::TPainter(TImage& Target) : FTarget(&Target), FAntialias(GDefaultAntialias) {
  // An empty image still gets a context (on a 1 x 1 scratch surface) so callers need no special case;
  // nothing drawn there is kept.
  cairo_surface_t* S = SurfaceOf(Target);
  if (S) {
    FContext = cairo_create(S);
  } else {
    cairo_surface_t* Scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    FContext = cairo_create(Scratch);
    cairo_surface_destroy(Scratch);  // the context keeps its own reference
  }
  SetAntialias(FAntialias);
}

TPainter::~TPainter() {
  // Pending drawing must reach the surface before code reads the image's bytes directly.
  cairo_surface_flush(cairo_get_target(Cr(FContext)));
  cairo_destroy(Cr(FContext));
}

void TPainter::SetAntialias(bool On) {
  FAntialias = On;
  cairo_set_antialias(Cr(FContext), On ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void TPainter::Save() {
  cairo_save(Cr(FContext));
  // cairo_save covers cairo's own setting, but ApplyPaint and ApplyFont consult FAntialias, so
  // that is stacked alongside.
  FSavedAntialias.push_back(FAntialias);
}

void TPainter::Restore() {
  // The stack also counts the saves: a cairo_restore without a matching save would leave the
  // context in an error state.
  if (FSavedAntialias.empty()) return;  // unbalanced: nothing to restore
  cairo_restore(Cr(FContext));
  FAntialias = FSavedAntialias.back();
  FSavedAntialias.pop_back();
  SetAntialias(FAntialias);
}

void TPainter::SetTransform(const TAffine& M) {
  cairo_matrix_t CM = ToCairo(M);
  // A singular matrix would put the context into an error state for good; draw nothing instead.
  if (cairo_matrix_invert(&CM) != CAIRO_STATUS_SUCCESS) {
    cairo_matrix_t Z;
    // Invertible, yet so small that a shape 1000 units wide shrinks to a millionth of a pixel.
    // Transform() then returns this matrix, not the one passed in.
    cairo_matrix_init(&Z, 1e-9, 0, 0, 1e-9, M.X0, M.Y0);
    cairo_set_matrix(Cr(FContext), &Z);
    return;
  }
  // The inversion test overwrote CM, so it is built again.
  CM = ToCairo(M);
  cairo_set_matrix(Cr(FContext), &CM);
}

TAffine TPainter::Transform() const {
  cairo_matrix_t M;
  cairo_get_matrix(Cr(FContext), &M);
  return {M.xx, M.yx, M.xy, M.yy, M.x0, M.y0};
}

// The rectangle is taken under the current transform and intersected with the clip already set, so
// repeated calls can only narrow the area until ResetClip or Restore.
void TPainter::ClipRect(double X, double Y, double W, double H) {
  cairo_new_path(Cr(FContext));
  cairo_rectangle(Cr(FContext), X, Y, W, H);
  cairo_clip(Cr(FContext));
}

void TPainter::ResetClip() { cairo_reset_clip(Cr(FContext)); }

// Goes to the image itself, so the whole target is cleared whatever the clip and transform are.
void TPainter::Clear(TColor C) { FTarget->Clear(C); }

// Sets the context's source and leaves its current path alone, which lets Fill and Stroke set
// their path first.
void TPainter::ApplyPaint(const TPaint& Paint, double Opacity) {
  cairo_t* C = Cr(FContext);
  if (Paint.Kind == TPaint::TKind::Image) {
    cairo_surface_t* S = Paint.Source ? SurfaceOf(*Paint.Source) : nullptr;
    // cairo wants the map from user space to image pixels, the inverse of ImageToUser. For an
    // image doubled in size and placed at x = 10, user x = 14 samples pixel (14 - 10) / 2 = 2.
    cairo_matrix_t M = ToCairo(Paint.ImageToUser);
    // An empty image or a placement without an inverse covers nothing.
    if (!S || cairo_matrix_invert(&M) != CAIRO_STATUS_SUCCESS) {
      // A fully transparent source lets the caller finish its fill or stroke without a visible
      // result.
      SetColor(C, 0, 0);
      return;
    }
    cairo_surface_flush(S);
    cairo_pattern_t* P = cairo_pattern_create_for_surface(S);
    cairo_pattern_set_matrix(P, &M);  // maps user space to the image's pixels
    cairo_pattern_set_extend(P, Paint.Extend == TExtend::Repeat ? CAIRO_EXTEND_REPEAT
                                : Paint.Extend == TExtend::Pad  ? CAIRO_EXTEND_PAD
                                                                : CAIRO_EXTEND_NONE);
    // Nearest always wins; otherwise, with antialiasing off, only Smooth keeps the filtered
    // sampling.
    cairo_pattern_set_filter(P, Paint.Nearest || (!FAntialias && !Paint.Smooth) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    if (Clamp01(Opacity) < 1) {
      // The opacity scales the image's alpha: paint through a group.
      cairo_push_group(C);
      cairo_set_source(C, P);
      cairo_paint_with_alpha(C, Clamp01(Opacity));
      cairo_pattern_destroy(P);
      // The first pattern has been released, and P now holds the faded group, so the code below
      // serves both cases.
      P = cairo_pop_group(C);
    }
    cairo_set_source(C, P);
    // The context took its own reference in cairo_set_source; this drops ours.
    cairo_pattern_destroy(P);
    return;
  }
  // A gradient without stops paints transparent, not in Color.
  if (Paint.Kind == TPaint::TKind::Solid || Paint.Stops.empty()) {
    SetColor(C, Paint.Kind == TPaint::TKind::Solid ? Paint.Color : 0, Opacity);
    return;
  }
  // The radial gradient runs between two circles with one centre, so offset 0 lies at the centre
  // and offset 1 at Radius.
  cairo_pattern_t* P = Paint.Kind == TPaint::TKind::Linear
                           ? cairo_pattern_create_linear(Paint.X0, Paint.Y0, Paint.X1, Paint.Y1)
                           : cairo_pattern_create_radial(Paint.X0, Paint.Y0, 0, Paint.X0, Paint.Y0, Paint.Radius);
  // The opacity goes into each stop's alpha: alpha 128 at opacity 0.5 becomes about 0.25.
  for (const TGradientStop& S : Paint.Stops)
    cairo_pattern_add_color_stop_rgba(P, Clamp01(S.Offset), RedOf(S.Color) / 255.0, GreenOf(S.Color) / 255.0,
                                      BlueOf(S.Color) / 255.0, AlphaOf(S.Color) / 255.0 * Clamp01(Opacity));
  cairo_set_source(C, P);
  cairo_pattern_destroy(P);
}

void TPainter::Fill(const TPath& Path, const TPaint& Paint, TFillRule Rule, double Opacity) {
  // A NaN opacity passes this test but is clamped to 0 later, so it draws nothing visible either.
  if (Path.IsEmpty() || Opacity <= 0) return;
  cairo_t* C = Cr(FContext);
  AppendToCairo(C, Path);
  cairo_set_fill_rule(C, Rule == TFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  ApplyPaint(Paint, Opacity);
  cairo_fill(C);
}

void TPainter::Stroke(const TPath& Path, const TStrokeStyle& Style, const TPaint& Paint, double Opacity) {
  // Written as a negated comparison so that a NaN width is refused too.
  if (Path.IsEmpty() || Opacity <= 0 || !(Style.Width > 0)) return;
  cairo_t* C = Cr(FContext);
  AppendToCairo(C, Path);
  // The width is in user units and follows the transform: width 3 under a scale of 2 covers 6
  // pixels.
  cairo_set_line_width(C, Style.Width);
  cairo_set_line_cap(C, Style.Cap == TLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                        : Style.Cap == TLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(C, Style.Join == TLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                         : Style.Join == TLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
  // A miter is never shorter than the line is wide, so limits below 1 are raised to 1.
  cairo_set_miter_limit(C, std::max(1.0, Style.MiterLimit));
  // cairo refuses dash arrays with a negative length or all zeros; such a pattern draws solid.
  bool DashOk = !Style.Dashes.empty() &&
                std::all_of(Style.Dashes.begin(), Style.Dashes.end(), [](double D) { return D >= 0; }) &&
                std::any_of(Style.Dashes.begin(), Style.Dashes.end(), [](double D) { return D > 0; });
  // {4, 2} is dashed, while {0, 0} and {-1, 3} fall back to a solid line.
  if (DashOk)
    cairo_set_dash(C, Style.Dashes.data(), static_cast<int>(Style.Dashes.size()), Style.DashOffset);
  else
    cairo_set_dash(C, nullptr, 0, 0);
  ApplyPaint(Paint, Opacity);
  cairo_stroke(C);
  cairo_set_dash(C, nullptr, 0, 0);
}

void TPainter::ApplyFont(const TFont& Font) {
  cairo_t* C = Cr(FContext);
  // The toy font API resolves the family through fontconfig among the installed fonts.
  cairo_select_font_face(C, Font.Family.c_str(), Font.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         Font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // A size of 0, below 0 or NaN becomes 1, which keeps the font matrix invertible.
  cairo_set_font_size(C, Font.Size > 0 ? Font.Size : 1);
  cairo_font_options_t* O = cairo_font_options_create();
  // Text ignores cairo_set_antialias and takes its mode from the font options, so FAntialias has
  // to be passed on here.
  cairo_font_options_set_antialias(O, FAntialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Without metric hinting, advances are not rounded to whole pixels, and measured widths grow
  // evenly with the size.
  cairo_font_options_set_hint_metrics(O, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(C, O);
  cairo_font_options_destroy(O);
}

void TPainter::DrawText(double X, double Y, const std::string& Text, const TFont& Font, const TPaint& Paint,
                        double Opacity) {
  if (Text.empty() || Opacity <= 0) return;
  cairo_t* C = Cr(FContext);
  ApplyFont(Font);
  ApplyPaint(Paint, Opacity);
  cairo_new_path(C);
  // Y is the baseline, not the top of the text; a caller placing text by its top adds the ascent
  // from MeasureText.
  cairo_move_to(C, X, Y);
  cairo_show_text(C, Text.c_str());
}

// Uses the same font setup as DrawText, so the two agree. The width is the advance, trailing
// spaces included; empty text has width 0 but still reports the font's ascent and descent.
TTextExtents TPainter::MeasureText(const std::string& Text, const TFont& Font) {
  cairo_t* C = Cr(FContext);
  ApplyFont(Font);
  cairo_font_extents_t FE;
  cairo_font_extents(C, &FE);
  cairo_text_extents_t TE;
  cairo_text_extents(C, Text.c_str(), &TE);
  return {TE.x_advance, FE.ascent, FE.descent};
}

void TPainter::DrawImage(const TImage& Source, double X, double Y, double Opacity) {
  cairo_surface_t* S = SurfaceOf(Source);
  if (!S || Opacity <= 0) return;
  cairo_t* C = Cr(FContext);
  cairo_surface_flush(S);
  // One image pixel covers one user unit from (X, Y), so the transform scales the image. Outside
  // its edges the source is transparent, so painting the whole clip area changes nothing there.
  cairo_set_source_surface(C, S, X, Y);
  cairo_paint_with_alpha(C, Clamp01(Opacity));
}

}  // namespace gfx
