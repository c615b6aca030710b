#pragma once
// The text form of component trees ("form files"):
//
//   object Form1: TForm
//     ClientWidth = 320
//     object Shape1: TSharvelRectangle
//       Position.X = 10
//       Fill.Color = $FFFF0000
//       Corners = [TopLeft, BottomRight]
//     end
//   end
//
// The writer walks the published properties in declaration order, ancestors first. A property is
// written when it is readable and writable and its stored rule says so, and, where it declares a
// default (ordinals and sets), when its value differs from it; nothing is dropped for merely being
// zero or empty. Persistent sub-objects are written as "Prop.Sub = ..." lines, children of an FMX
// object (or the owned components of another root) as nested objects. Floats are written locale-
// independently with the shortest text that reads back to the same value.
//
// The reader creates each object through its class's factory (so the construction hook runs), puts it
// in the loading and reading state, sets every property through its writer, links nested FMX objects
// to their parent, resolves references to named components, and when the whole tree is read clears
// the reading state and calls Loaded on every object, root first.
#include <string>

#include "rtl/Classes.h"

namespace fmx {

// How deep objects may nest in a form file, the root being level 1. Far more than any form needs; a
// deeper text would exhaust the stack while it is read and, indented, grow quadratically when written.
inline constexpr int MaxFormDepth = 256;

// Raises rtl::EWriteError for a tree nested deeper than MaxFormDepth, which could not be read back.
std::string ComponentToText(rtl::TComponent* Root);

// Creates the tree described by Text; Owner (may be nullptr) owns the root, the root owns the rest.
// Raises rtl::EReadError (or EClassNotFound for an unknown or unregistered class) and frees what it
// made when the text is wrong, nests deeper than MaxFormDepth, or a value is refused by its property
// (a form larger than an image may be, say).
rtl::TComponent* TextToComponent(const std::string& Text, rtl::TComponent* Owner = nullptr);

// Reads Text into an existing Root, whose class must be the one the text names.
void ReadComponentText(rtl::TComponent* Root, const std::string& Text);

}  // namespace fmx
