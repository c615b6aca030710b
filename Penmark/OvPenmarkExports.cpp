/*
 * Gives plug-ins their C entry points to the notifier, painter and options services and to the
 * attribution text. Each service export fetches a pointer from its accessor and passes it to
 * StoreCounted, which replaces the reference in the caller's variable. That variable must start as
 * null or a valid reference, since its old value is released. PenmarkExports is a separate table,
 * so a renamed export must be changed there too.
 */
#include "Penmark/OvPenmarkExports.h"

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "Shared/OvModuleUtils.h"
#include "win/Modules.h"

namespace penmark {

const TPenmarkExport PenmarkExports[] = {
    {"GetEditorPainterNoCreate", 4},
    {"GetEditorNotifierNoCreate", 5},
    {"GetAttribution", 6},
    {"GetEditorOptions", 7},
    {"GetEditorPainter", 8},
    {"GetEditorNotifier", 9},
};
const int32_t PenmarkExportCount = static_cast<int32_t>(std::size(PenmarkExports));

namespace {

// Stores Value into the caller's variable as a counted reference, releasing what it held.
template <class I>
void StoreCounted(I** Out, I* Value) {
  if (!Out) return;
  // Counting the new value first matters when the variable already holds the same object: a count
  // of 1 goes to 2 and back to 1, not through 0.
  if (Value) Value->AddRef();
  I* Old = *Out;
  *Out = Value;
  // The variable already holds the new value, so code run by this release cannot find the old
  // pointer there.
  if (Old) Old->Release();
}

// The credits name what this deliverable links: the run-time libraries under its platform layer.
constexpr const char* Credits[] = {
    "cairo, the cairo authors, LGPL 2.1 or MPL 1.1, https://www.cairographics.org",
    "pugixml, the pugixml authors, MIT, https://pugixml.org",
    "libzip, the libzip authors, BSD 3-Clause, https://libzip.org",
    "{fmt}, the {fmt} contributors, MIT, https://fmt.dev",
    "FreeType, the FreeType Project, FreeType License or GPL 2.0, https://freetype.org",
    "Fontconfig, the Fontconfig authors, MIT, https://www.freedesktop.org/wiki/Software/fontconfig/",
    "zlib, the zlib authors, zlib License, https://zlib.net",
};

}  // namespace

std::string AttributionText() {
  int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
  win::HMODULE Self = nullptr;
  // Searches by an address inside this code, so a module carrying its own copy reports its own
  // version. The flag leaves the load count unchanged, so no matching free is needed.
  if (win::GetModuleHandleExFromAddressW(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                         reinterpret_cast<const void*>(&AttributionText), &Self))
    GetFileVersionNumbers(ModuleFileName(Self), Major, Minor, Release, Build);
  std::string Text = "Orvane Penmark editor library " + std::to_string(Major) + "." + std::to_string(Minor) + "." +
                     std::to_string(Release) + "." + std::to_string(Build);
  Text += "\rCopyright \xC2\xA9 Orvane. All rights reserved.";
  for (const char* Credit : Credits) {
    Text += "\r\xE2\x97\xA6 ";  // U+25E6 and a blank
    Text += Credit;
  }
  return Text;
}

}  // namespace penmark

// The accessor runs before StoreCounted tests Out, so even a null Out creates the service.
void GetEditorNotifier(penmark::IOvEditorNotifier** Out) {
  penmark::StoreCounted<penmark::IOvEditorNotifier>(Out, penmark::EditorNotifier());
}

void GetEditorNotifierNoCreate(penmark::IOvEditorNotifier** Out) {
  penmark::StoreCounted<penmark::IOvEditorNotifier>(Out, penmark::EditorNotifierNoCreate());
}

void GetEditorPainter(penmark::IOvEditorPainter** Out) {
  penmark::StoreCounted<penmark::IOvEditorPainter>(Out, penmark::EditorPainter());
}

void GetEditorPainterNoCreate(penmark::IOvEditorPainter** Out) {
  penmark::StoreCounted<penmark::IOvEditorPainter>(Out, penmark::EditorPainterNoCreate());
}

void GetEditorOptions(penmark::IOvEditorOptions** Out) {
  penmark::StoreCounted<penmark::IOvEditorOptions>(Out, penmark::EditorOptions());
}

void GetAttribution(std::string& Out) { Out = penmark::AttributionText(); }
