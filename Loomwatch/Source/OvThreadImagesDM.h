#pragma once
// The pictures every window, frame and menu of the debugger draws its command and window images
// from: one image collection, its items in a fixed order (windows' virtual image lists refer to them
// by index and name). The pictures are drawn antialiased at each source size when the module is made.
// One global instance, made by the unit's initialization and freed by its finalization.
#include <string>

#include "vcl/DataModule.h"
#include "vcl/ImageCollection.h"

namespace loomwatch {

class TThreadImagesDataModule : public vcl::TDataModule {
  OV_CLASS(TThreadImagesDataModule, vcl::TDataModule)
public:
  explicit TThreadImagesDataModule(rtl::TComponent* AOwner = nullptr);
  vcl::TImageCollection* ImageCollection;
};

// The names of the collection's items, in their order.
inline constexpr const char* ThreadImageNames[] = {
    "main\\Threads",           "main\\Process",         "main\\Process2",
    "misc\\pin2",              "misc\\pinned",          "control\\pause",
    "control\\run only thread", "control\\run other threads", "control\\run until return",
    "control\\run",            "control\\step into",    "control\\step over",
    "control\\terminate",      "settings_white",        "settings_black",
    "call stack"};

// Nil outside the unit's lifetime.
TThreadImagesDataModule* ThreadImagesDataModule();
// Assertion failure when the module exists already (initialize) or does not (finalize).
void InitializeOvThreadImagesDM();
void FinalizeOvThreadImagesDM();

}  // namespace loomwatch
