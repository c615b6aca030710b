// Scenario commands about what plug-ins gave the IDE to show: their about-box entries and splash-screen
// lines, printed, and their pictures saved as PNG files.
#include <ostream>

#include "ScenarioCommands.h"
#include "host/Host.h"
#include "host/IDEResources.h"
#include "rtl/SysUtils.h"

namespace host::scenario {

namespace {

TIDEResources& Resources(TContext& C) {
  // The resources may be absent. The dereference below relies on Fail throwing and not returning.
  TIDEResources* R = C.Host.GetResources();
  if (!R) Fail("the host shows no about box or splash screen");
  return *R;
}

std::string SizeOf(const vcl::TBitmap* Image) {
  return Image ? std::to_string(Image->GetWidth()) + "x" + std::to_string(Image->GetHeight()) : std::string("none");
}

void Save(const vcl::TBitmap* Image, const std::string& What, const std::string& File) {
  if (!Image) Fail(What + " has no picture");
  try {
    Image->SaveToPNG(File);
  } catch (const std::exception& E) {
    // Turns a failure to write the file into a scenario error, the same kind a missing picture
    // gives.
    Fail(E.what());
  }
}

// Both commands require exactly two arguments. The counts are checked when the line is parsed, so
// the handlers can use A[0] and A[1] without testing the size.
const TCommand Commands[] = {
    {"save-splash", 2, 2, "save-splash <caption> <file.png>",
     [](TContext& C, const TArgs& A, const std::string&) {
       // The caption must match exactly, including case. The first match decides: if it has no
       // picture the command fails, even when a later line with the same caption has one.
       for (const TSplashEntry& E : Resources(C).SplashEntries())
         if (E.Caption == A[0]) return Save(E.Image.get(), "the splash line '" + A[0] + "'", A[1]);
       Fail("no splash line '" + A[0] + "'");
     }},
    {"save-about", 2, 2, "save-about <title> <file.png>",
     [](TContext& C, const TArgs& A, const std::string&) {
       // Here the beginning of the title is enough and case is ignored, so "my tool" finds "My
       // Tool 2.0". Removed entries are passed over, since their pictures are gone.
       for (const TAboutBoxEntry& E : Resources(C).AboutEntries())
         if (!E.Removed && rtl::StartsText(A[0], E.Title)) return Save(E.Image.get(), "the about entry '" + E.Title + "'", A[1]);
       Fail("no about entry whose title begins with '" + A[0] + "'");
     }},
};

// Returns false for a subject it does not know, which lets the caller try the next table. A[0]
// must exist; the print command demands at least one argument.
bool Print(TContext& C, const TArgs& A) {
  if (rtl::SameText(A[0], "about")) {
    // A description without a line break is printed whole, because find_first_of then gives npos
    // and substr takes everything.
    for (const TAboutBoxEntry& E : Resources(C).AboutEntries()) {
      if (E.Removed) continue;
      // The description's first line: it names the product, the rest is prose.
      const std::string First = E.Description.substr(0, E.Description.find_first_of("\r\n"));
      C.Out << "about \"" << E.Title << "\" \"" << First << "\" image=" << SizeOf(E.Image.get()) << '\n';
    }
    return true;
  }
  if (rtl::SameText(A[0], "splash")) {
    for (const TSplashEntry& E : Resources(C).SplashEntries())
      C.Out << "splash \"" << E.Caption << "\" image=" << SizeOf(E.Image.get()) << '\n';
    return true;
  }
  return false;
}

}  // namespace

}  // namespace host::scenario

namespace host {

TScenarioCommandTable ResourceScenarioCommands() {
  // The table is passed by pointer and must outlive the result, which the static array does. The
  // count follows the array, but the help text below has to be kept in step by hand.
  return {scenario::Commands, std::size(scenario::Commands),
          R"(  save-splash <caption> <file.png>
                            save the picture of a plug-in's splash-screen line as a PNG file
  save-about <title> <file.png>
                            the same for the about-box entry whose title begins with <title>
  print about               each about-box entry: title, first line of its text, picture size
  print splash              each splash-screen line: caption, picture size
)",
          scenario::Print};
}

}  // namespace host
