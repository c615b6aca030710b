#pragma once
// The editor library's entry points: the exports plug-ins bind by name, and the attribution text.
//
// Each export takes the address of the caller's variable: what the variable held is released and the
// result stored as a counted reference (nil for none). The creating exports make their service on the
// first call and hand out the same object afterwards; the NoCreate ones only read it, so a plug-in can
// unsubscribe during its own shutdown without bringing a service back.
//
// ELF has no export ordinals: the exports are found by name only. Their ordinals stay part of the
// contract and are kept in PenmarkExports.
#include <cstdint>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"

#define OV_PENMARK_EXPORT extern "C" __attribute__((visibility("default")))

namespace penmark {

struct TPenmarkExport {
  const char* Name;
  int32_t Ordinal;
};

// Every export the library offers, with its ordinal.
extern const TPenmarkExport PenmarkExports[];
extern const int32_t PenmarkExportCount;

// The attribution text, built afresh: nine lines separated by carriage returns (no line feeds) -
// the library and its version (0.0.0.0 without a version record), the maker's notice of rights, then
// one credit line per open-source library the deliverable links, each starting with U+25E6 and a blank.
std::string AttributionText();

}  // namespace penmark

OV_PENMARK_EXPORT void GetEditorNotifier(penmark::IOvEditorNotifier** Out);
OV_PENMARK_EXPORT void GetEditorNotifierNoCreate(penmark::IOvEditorNotifier** Out);
OV_PENMARK_EXPORT void GetEditorPainter(penmark::IOvEditorPainter** Out);
OV_PENMARK_EXPORT void GetEditorPainterNoCreate(penmark::IOvEditorPainter** Out);
OV_PENMARK_EXPORT void GetEditorOptions(penmark::IOvEditorOptions** Out);
OV_PENMARK_EXPORT void GetAttribution(std::string& Out);
