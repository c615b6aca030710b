#pragma once
// Private to the gfx library: the hand-over of our own types to cairo.
#include <cairo.h>

#include "gfx/Path.h"

namespace gfx {
class TImage;
// Replaces the context's path with Path: a path with a coordinate that is not finite becomes no path,
// points far off the device are clamped into the range cairo can hold.
void AppendToCairo(cairo_t* C, const TPath& Path);
cairo_surface_t* SurfaceOf(const TImage& Image);
}  // namespace gfx
