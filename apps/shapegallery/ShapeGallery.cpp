// shapegallery: loads the shapes package the way an application does, then renders every shape class
// it registered with FMX, once with its defaults and once with a few properties changed (read from
// form-file text, as a form would be), into one PNG.
//
//   shapegallery [--package FILE] [--out FILE.png] (shapegallery --help)
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "fmx/Objects.h"

namespace {

using rtl::TRectF;

// A card is two cells side by side with a label strip below them: 2 * 170 = 340 wide and 130 + 22
// = 152 high. Gap lies between neighbouring cards and along the edges of the sheet. main derives
// the picture size and each position from these values, so changing one reflows the whole sheet.
constexpr float CellW = 170, CellH = 130, LabelH = 22, Gap = 12;
// Used in main as a divisor and a modulus, so it must stay above zero.
constexpr int CardsPerRow = 3;

// Non-default looks, as form-file text. A class without an entry gets a generic restyle.
const std::map<std::string, std::string>& Styles() {
  // Built on the first call and kept until the program ends, so iterators into it stay valid. A
  // key must equal the registered class name exactly, because a key that matches no class is
  // silently ignored and that class gets GenericStyle. Each value holds property lines only: main
  // adds the "object" header and the "end" line, so a value must finish with a line feed or "end"
  // would run into its last property. Colours are written alpha first, so $FFFF8C00 is opaque.
  static const std::map<std::string, std::string> S = {
      {"TSharvelLine",
       "  Size.Width = 140\n  Size.Height = 90\n  ShowArrows = Both\n  ArrowWidth = Wide\n  ArrowLength = 20\n"
       "  Fill.Color = $FFFF8C00\n  Stroke.Thickness = 3\n  Stroke.Color = $FF8B4500\n"},
      {"TSharvelArc",
       "  Size.Width = 140\n  Size.Height = 100\n  StartAngle = 180\n  CentralAngle = 240\n  Fill.Kind = Solid\n"
       "  Fill.Color = $FF9ACD32\n  Stroke.Thickness = 4\n  Stroke.Color = $FF2F4F2F\n"},
      {"TSharvelRectangle",
       "  Size.Width = 140\n  Size.Height = 90\n  XRadius = 22\n  YRadius = 22\n"
       "  Corners = [TopLeft, BottomRight]\n  Fill.Color = $FF1E90FF\n  Stroke.Color = $FF000080\n"
       "  Stroke.Thickness = 3\n"},
      {"TSharvelSquare",
       "  Size.Width = 140\n  Size.Height = 100\n  Fill.Kind = Gradient\n  Fill.Gradient.Color = $FFFFD700\n"
       "  Fill.Gradient.Color1 = $FFFF4500\n  Stroke.Thickness = 4\n  Stroke.Dash = Dash\n"},
      {"TSharvelCapsule",
       "  Size.Width = 140\n  Size.Height = 60\n  Corners = [TopLeft, BottomLeft]\n  Fill.Color = $FF2E8B57\n"
       "  Stroke.Thickness = 2\n  Stroke.Color = $FF0B3D20\n"},
      {"TSharvelEllipse",
       "  Size.Width = 140\n  Size.Height = 80\n  Fill.Kind = Gradient\n  Fill.Gradient.Style = Radial\n"
       "  Fill.Gradient.Color = $FFFFFFFF\n  Fill.Gradient.Color1 = $FF800080\n  Stroke.Thickness = 3\n"},
      {"TSharvelFrame",
       "  Size.Width = 140\n  Size.Height = 90\n  FrameSize.Units = Pixels\n  FrameSize.Pixels = 14\n"
       "  Fill.Color = $FFCD853F\n  Stroke.Thickness = 2\n  Stroke.Color = $FF5C3317\n"},
      {"TSharvelRing",
       "  Size.Width = 140\n  Size.Height = 90\n  Stretch = True\n  RingSize.ScaleFactor = 0.25\n"
       "  Fill.Color = $FF20B2AA\n  Stroke.Thickness = 2\n  Stroke.Color = $FF0B4F4B\n"},
      {"TSharvelSector",
       "  Size.Width = 140\n  Size.Height = 100\n  StartAngle = 200\n  CentralAngle = 220\n"
       "  UseRingSize = True\n  Fill.Color = $FFFFA500\n  Stroke.Thickness = 2\n  Stroke.Color = $FF8B4500\n"},
      {"TSharvelSectorRing",
       "  Size.Width = 140\n  Size.Height = 100\n  StartAngle = 300\n  CentralAngle = 90\n"
       "  RingSize.ScaleFactor = 0.3\n  Fill.Color = $FF6A5ACD\n  Stroke.Thickness = 2\n  Stroke.Color = $FF2A1F6B\n"},
      {"TSharvelNoRing",
       "  Size.Width = 140\n  Size.Height = 100\n  RingSize.ScaleFactor = 0.2\n  Fill.Color = $FFE0102E\n"
       "  Stroke.Kind = None\n"},
      {"TSharvelTriangle",
       "  Size.Width = 140\n  Size.Height = 90\n  TriangleType = RightAngle\n  RightAngleCorner = TopRight\n"
       "  Fill.Color = $FF3CB371\n  Stroke.Thickness = 4\n  Stroke.Color = $FF145A32\n"},
      {"TSharvelAlertTriangle",
       "  Size.Width = 140\n  Size.Height = 100\n  Direction = Right\n  Radius = 14\n  Fill.Color = $FFFFD700\n"
       "  Stroke.Thickness = 3\n  Stroke.Color = $FF000000\n"},
      {"TSharvelDiamond",
       "  Size.Width = 140\n  Size.Height = 100\n  Fill.Color = $FFDA70D6\n  Stroke.Thickness = 5\n"
       "  Stroke.Color = $FF4B0050\n"},
      {"TSharvelTrapezoid",
       "  Size.Width = 140\n  Size.Height = 80\n  AcuteAngle = 65\n  Fill.Color = $FF4682B4\n"
       "  Stroke.Thickness = 4\n  Stroke.Color = $FF102A43\n"},
      {"TSharvelParallelogram",
       "  Size.Width = 140\n  Size.Height = 80\n  SlantAngle = 70\n  SlantDirection = Left\n"
       "  Fill.Color = $FFF08080\n  Stroke.Thickness = 3\n  Stroke.Color = $FF7A1F1F\n"},
      {"TSharvelPentagon",
       "  Size.Width = 140\n  Size.Height = 100\n  Fill.Color = $FF20B2AA\n  Stroke.Thickness = 5\n"
       "  Stroke.Color = $FF0B4F4B\n"},
      {"TSharvelHexagon",
       "  Size.Width = 140\n  Size.Height = 90\n  Fill.Color = $FFFFB347\n  Stroke.Thickness = 2\n"
       "  Stroke.Color = $FF7A4A00\n"},
      {"TSharvelOctagon",
       "  Size.Width = 120\n  Size.Height = 100\n  Fill.Color = $FFC8102E\n  Stroke.Thickness = 4\n"
       "  Stroke.Color = $FFFFFFFF\n"},
      {"TSharvelArrow",
       "  Size.Width = 140\n  Size.Height = 100\n  Direction = Right\n  TailWidth.ScaleFactor = 0.4\n"
       "  Fill.Color = $FF4682B4\n  Stroke.Thickness = 3\n  Stroke.Color = $FF1B3A57\n"},
      {"TSharvelPointer",
       "  Size.Width = 120\n  Size.Height = 100\n  Direction = Left\n  PointerInset = 0.45\n"
       "  Fill.Color = $FFFF8C00\n  Stroke.Thickness = 2\n  Stroke.Color = $FF6B3A00\n"},
      {"TSharvelChevron",
       "  Size.Width = 120\n  Size.Height = 80\n  Angle = 90\n  Direction = Down\n"
       "  Fill.Color = $FF9370DB\n  Stroke.Thickness = 3\n  Stroke.Color = $FF3B2266\n"},
      {"TSharvelChevronArrow",
       "  Size.Width = 100\n  Size.Height = 120\n  Angle = 80\n  TailWidth = 0.3\n"
       "  Fill.Color = $FF3CB371\n  Stroke.Thickness = 2\n  Stroke.Color = $FF14532D\n"},
      {"TSharvelCheck",
       "  Size.Width = 140\n  Size.Height = 100\n  BarSize.ScaleFactor = 0.3\n  Fill.Color = $FF2E8B57\n"
       "  Stroke.Kind = None\n"},
      {"TSharvelX",
       "  Size.Width = 140\n  Size.Height = 100\n  BarSize.Units = Pixels\n  BarSize.Pixels = 14\n"
       "  Fill.Color = $FFE34234\n  Stroke.Thickness = 2\n  Stroke.Color = $FF6B0F0A\n"},
      {"TSharvelPlus",
       "  Size.Width = 140\n  Size.Height = 100\n  BarSize.ScaleFactor = 0.35\n  Fill.Color = $FF1E90FF\n"
       "  Stroke.Thickness = 3\n  Stroke.Color = $FF0A2A5A\n"},
      {"TSharvelMinus",
       "  Size.Width = 140\n  Size.Height = 100\n  BarSize.ScaleFactor = 0.15\n  Fill.Color = $FF708090\n"
       "  Stroke.Thickness = 2\n  Stroke.Color = $FF2F3A45\n"},
      {"TSharvelMarker",
       "  Size.Width = 100\n  Size.Height = 100\n  Direction = Down\n  HoleSize.ScaleFactor = 0.5\n"
       "  Fill.Color = $FFE0301E\n  Stroke.Thickness = 2\n  Stroke.Color = $FF6B1008\n"},
      {"TSharvelTag",
       "  Size.Width = 120\n  Size.Height = 80\n  Direction = Right\n  HoleSize.Units = Pixels\n"
       "  HoleSize.Pixels = 14\n  Fill.Color = $FFDAA520\n  Stroke.Thickness = 2\n  Stroke.Color = $FF6B4E0A\n"},
      {"TSharvelBanner",
       "  Size.Width = 140\n  Size.Height = 80\n  Angle = 90\n  Direction = Right\n  EndStyle = Chevron\n"
       "  Fill.Color = $FFDC143C\n  Stroke.Thickness = 2\n  Stroke.Color = $FF5C0A1A\n"},
      {"TSharvelStar",
       "  Size.Width = 120\n  Size.Height = 100\n  Points = 7\n  InnerRadiusScaleFactor = 1.1\n"
       "  Fill.Color = $FFFFD700\n  Stroke.Thickness = 4\n  Stroke.Color = $FF8B6B00\n"},
      {"TSharvelCallout",
       "  Size.Width = 140\n  Size.Height = 90\n  CalloutSide = Left\n  CalloutAlignment = Center\n  CalloutSize = 24\n"
       "  CornerRadius = 16\n  Fill.Color = $FFFFF8DC\n  Stroke.Color = $FF8B7355\n  Stroke.Thickness = 3\n"},
      {"TSharvelGear",
       "  Size.Width = 100\n  Size.Height = 100\n  Cogs = 14\n  CogSize.ScaleFactor = 0.18\n  HoleSize.ScaleFactor = 0.4\n"
       "  Fill.Color = $FFB0C4DE\n  Stroke.Color = $FF2F4F4F\n  Stroke.Thickness = 3\n"},
      {"TSharvelShield",
       "  Size.Width = 90\n  Size.Height = 110\n  ShieldStyle = Route\n  Fill.Color = $FF228B22\n"
       "  Stroke.Color = $FFFFFFFF\n  Stroke.Thickness = 4\n"},
      {"TSharvelCircle",
       "  Size.Width = 140\n  Size.Height = 100\n  Fill.Color = $FFDC143C\n  Opacity = 0.8\n"
       "  Stroke.Thickness = 8\n  Stroke.Color = $FF5A0A16\n"},
  };
  return S;
}

// Takes the place of a missing Styles entry, so it has the same form, property lines ending in a
// line feed. It sets only size, fill and stroke because it may be applied to a shape class of any
// kind.
const char* GenericStyle =
    "  Size.Width = 140\n  Size.Height = 100\n  Fill.Color = $FF1E90FF\n  Stroke.Thickness = 3\n"
    "  Stroke.Color = $FF000080\n";

// Resolves the running program's own link in /proc, so the answer depends neither on the current
// directory nor on how the program was started. When the link cannot be read, "." makes the
// default package path relative to the current directory.
std::string ExeDir() {
  char Buf[4096];
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  if (N <= 0) return ".";
  // readlink writes no terminating zero; the byte held back from the buffer size leaves room for
  // it.
  Buf[N] = 0;
  return std::filesystem::path(Buf).parent_path().string();
}

// Centres a control in a cell, shrinking it (keeping its proportions) when it does not fit.
void PlaceInCell(fmx::TControl* C, float X, float Y) {
  // The 16 taken off each side keeps a margin of at least 8 around a shrunk control, leaving 154
  // by 114. The lower bound of 1 avoids dividing by a zero width or height. A 100 by 120 control
  // gives min(1.54, 0.95) = 0.95 and becomes 95 by 114.
  float W = C->Width(), H = C->Height();
  const float Room = std::min((CellW - 16) / std::max(W, 1.0f), (CellH - 16) / std::max(H, 1.0f));
  // Only shrinks: a 140 by 90 control has a Room of 1.1 and keeps its size.
  if (Room < 1) {
    W *= Room;
    H *= Room;
  }
  // Half of the space left over goes on each side, so the 95 by 114 control lands at X + 37.5, Y +
  // 8.
  C->SetBounds(X + (CellW - W) / 2, Y + (CellH - H) / 2, W, H);
}

}  // namespace

// Runs in a fixed order: options, package, class list, form, screenshot, labels, file. Errors go
// to stderr with exit code 1, and the picture's path is printed only after the file has been
// saved.
int main(int argc, char** argv) {
  const ovapp::TProgram Program{
      "shapegallery",
      "[options]",
      "Loads the shapes package as an application does and paints every shape class it registered,\n"
      "once with its defaults and once restyled, into one PNG; prints the picture's file name.",
      {{"--package <file>", "the shapes package to load (default: libbplSharvelShapesFmx.so beside the program)"},
       {"--out <file.png>", "the picture to write (default: shapegallery.png)"}},
      ""};
  // The defaults are set before parsing because the callback below overwrites them in place.
  std::string Package = ExeDir() + "/libbplSharvelShapesFmx.so";
  std::string Out = "shapegallery.png";
  // A value in Exit means the program is to end now with that code; an empty one means carry on.
  if (const std::optional<int> Exit =
          ovapp::ParseCommandLine(Program, argc, argv, [&](const std::string& Name, const std::string& Value) {
            if (Name == "--package")
              Package = Value;
            else if (Name == "--out")
              Out = Value;
            else
              return "unexpected argument '" + Value + "'";
            // An empty text accepts the argument and any other text is the complaint. The explicit
            // std::string is needed because the returns of a lambda must agree on one type, and a
            // bare "" would not match the concatenation above.
            return std::string();
          }))
    return *Exit;

  // Loading the package registers its classes.
  if (!dlopen(Package.c_str(), RTLD_NOW)) {
    // RTLD_NOW resolves the package's symbols while loading, so an unresolved one is reported here
    // and not in the middle of painting. The handle is not kept and the library is never closed,
    // since the classes used below live in it.
    std::fprintf(stderr, "shapegallery: cannot load %s: %s\n", Package.c_str(), dlerror());
    return 1;
  }
  // Keeps registry order, which becomes the order of the cards. Registered classes that are not
  // shapes are dropped, and so are those without a Factory, because the loop below calls Create on
  // each class kept.
  std::vector<rtl::TClass> Classes;
  for (rtl::TClass C : fmx::RegisteredFmxClasses())
    if (C->InheritsFrom(fmx::TShape::StaticClass()) && C->Factory) Classes.push_back(C);
  // A library can load well and still register no shapes; without this test the result would be a
  // picture holding nothing but its title.
  if (Classes.empty()) {
    std::fprintf(stderr, "shapegallery: %s registered no shape classes\n", Package.c_str());
    return 1;
  }

  // Rounds up so that a partly filled last row is counted: 7 classes give (7 + 2) / 3 = 3 rows,
  // and 6 give 8 / 3 = 2.
  const int Rows = (static_cast<int>(Classes.size()) + CardsPerRow - 1) / CardsPerRow;
  const float CardW = 2 * CellW, CardH = CellH + LabelH;
  // Three cards and four gaps: 3 * 340 + 4 * 12 = 1068.
  const int Width = static_cast<int>(CardsPerRow * CardW + (CardsPerRow + 1) * Gap);
  const int TitleH = 40;
  // With 3 rows this is 40 + 3 * 152 + 4 * 12 = 544.
  const int Height = static_cast<int>(TitleH + Rows * CardH + (Rows + 1) * Gap);

  try {
    // The client area is exactly the size of the sheet, so the coordinates that place the shapes
    // also serve for the labels drawn later on the screenshot.
    fmx::TForm* Form = rtl::Create<fmx::TForm>();
    Form->SetClientWidth(Width);
    Form->SetClientHeight(Height);
    Form->SetFill(0xFFF4F4F0);
    // Collected while the shapes are laid out but drawn after the screenshot, so the text lies
    // over the rendered form.
    std::vector<std::pair<std::string, rtl::TRectF>> Labels;
    for (size_t I = 0; I < Classes.size(); ++I) {
      // The remainder gives the column and the integer quotient the row. Card 4 is in column 1 of
      // row 1, so X = 12 + 352 = 364 and Y = 52 + 164 = 216.
      const float X = Gap + (I % CardsPerRow) * (CardW + Gap);
      const float Y = TitleH + Gap + (I / CardsPerRow) * (CardH + Gap);
      rtl::TClass K = Classes[I];

      // The class filter let through only TShape descendants, which is what the cast to a control
      // relies on. InsertComponent makes the form the owner, while AddObject makes the shape its
      // visual child so that it gets painted; both are needed.
      auto* Plain = dynamic_cast<fmx::TControl*>(K->Create());
      Form->InsertComponent(Plain);
      Form->AddObject(Plain);
      PlaceInCell(Plain, X, Y);

      auto It = Styles().find(K->Name);
      // For index 4 and TSharvelLine the text starts with "object Styled4: TSharvelLine". The
      // index keeps component names distinct within the form.
      const std::string Text =
          "object Styled" + std::to_string(I) + ": " + K->Name + "\n" + (It != Styles().end() ? It->second : GenericStyle) + "end\n";
      // Only the class name in the text identifies the class here, so this path also exercises
      // lookup by name, unlike the direct Create above.
      auto* Styled = dynamic_cast<fmx::TControl*>(fmx::TextToComponent(Text, Form));
      Form->AddObject(Styled);
      // Placed after the text has been read, because the fit is worked out from the size set
      // there.
      PlaceInCell(Styled, X + CellW, Y);

      // The class name spans the strip under both cells, while the two captions take the top 14
      // units of their own cells and may overlap a tall shape.
      Labels.push_back({K->Name, TRectF(X, Y + CellH, X + CardW, Y + CardH)});
      Labels.push_back({"default", TRectF(X, Y, X + CellW, Y + 14)});
      Labels.push_back({"styled", TRectF(X + CellW, Y, X + CardW, Y + 14)});
    }

    // Taken once all the shapes are in place. Shot is a reference, so it is drawn on and saved
    // before the form is freed.
    fmx::TBitmap& Shot = Form->Screenshot();
    fmx::TCanvas* C = Shot.Canvas();
    C->BeginScene();
    C->Fill()->SetColor(0xFF202020);
    C->Font()->SetSize(20);
    C->Font()->SetStyle({fmx::TFontStyle::fsBold});
    C->FillText(TRectF(Gap, 0, Width - Gap, TitleH), "Sharvel shapes: " + std::to_string(Classes.size()) + " classes",
                false, 1, fmx::TTextAlign::Leading);
    for (const auto& [Text, R] : Labels) {
      // The caption text itself tells the two kinds of label apart, so a new caption has to be
      // added here or it will be drawn as a class name. Font and colour persist on the canvas, so
      // they are set again for each label.
      const bool Name = Text != "default" && Text != "styled";
      C->Font()->SetStyle(Name ? fmx::TFontStyles{fmx::TFontStyle::fsBold} : fmx::TFontStyles{});
      C->Font()->SetSize(Name ? 13 : 10);
      C->Fill()->SetColor(Name ? 0xFF202020 : 0xFF808080);
      C->FillText(R, Text, false, 1);
    }
    // The scene is closed before saving so that the drawing is complete in the bitmap.
    C->EndScene();
    Shot.SaveToFile(Out);
    Form->Free();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "shapegallery: %s\n", E.what());
    return 1;
  }
  // Made absolute so that the printed name can be used from another directory.
  std::printf("%s\n", std::filesystem::absolute(Out).string().c_str());
  return 0;
}
