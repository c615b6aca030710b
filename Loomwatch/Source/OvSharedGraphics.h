#pragma once
// Graphics shared by the debugger's windows: putting anti-aliased pictures into image collections and
// virtual image lists, and the flat background of a thread cell.
#include <string>

#include "gr32/GR32.h"
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"
#include "vcl/ImageCollection.h"

namespace loomwatch {

// Adds Bitmap, with its alpha, as the one source of a collection item named Name, lets the collection
// tell its lists, and answers the item's index. (The collection keeps one item per name: a name it
// has already gets the picture as a further source of that item.)
int AddBitmapToImageCollection(vcl::TImageCollection* Collection, const gr32::TBitmap32& Bitmap, const std::string& Name);
// Appends the collection item CollectionIndex to the virtual image list and answers its list index.
int LastImageIndex(vcl::TVirtualImageList* VirtualImageList, int CollectionIndex);
// Fills Rect flat in the theme's clHighlight when Focused, else clBtnFace.
void PaintThemedCellBackground(vcl::TCanvas* Canvas, const rtl::TRect& Rect, bool Focused);

}  // namespace loomwatch
