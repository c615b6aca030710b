// The radio world's parameter file (format in RadioWorld.h).
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "bluetooth/RadioWorld.h"

namespace bluetooth {

namespace {

// One line of the file, already split into words, with the checked conversions that ReadLine and
// ReadBeacon draw on. The word list must not be empty, because the error messages quote FWords[0];
// ParseRadioWorld skips blank lines before building a reader.
class TLineReader {
public:
  TLineReader(int32_t ALine, std::vector<std::string> AWords) : FLine(ALine), FWords(std::move(AWords)) {}

  // Throws, so callers may rely on control not coming back: the value-returning functions that end
  // in a call to it need no return after it.
  [[noreturn]] void Fail(const std::string& AWhat) const {
    throw ERadioWorldError("line " + std::to_string(FLine) + ": " + AWhat);
  }
  size_t Count() const { return FWords.size(); }
  const std::string& Word(size_t I) const {
    if (I >= FWords.size()) Fail("'" + FWords[0] + "' needs more values");
    return FWords[I];
  }
  // Both bounds count the keyword itself, so a setting with one value expects 2.
  void ExpectCount(size_t AMin, size_t AMax) const {
    if (FWords.size() < AMin) Fail("'" + FWords[0] + "' needs more values");
    if (FWords.size() > AMax) Fail("too many values for '" + FWords[0] + "'");
  }

  // Bounds are inclusive. The End test makes the whole word count: "1.5m" stops at the m and is
  // refused. from_chars also accepts "inf" and "nan", which the isfinite test turns away.
  double Real(const std::string& AText, double AMin, double AMax) const {
    double V = 0;
    const auto [End, Err] = std::from_chars(AText.data(), AText.data() + AText.size(), V);
    if (Err != std::errc() || End != AText.data() + AText.size() || !std::isfinite(V))
      Fail("'" + AText + "' is not a number");
    if (V < AMin || V > AMax) Fail(AText + " is out of range");
    return V;
  }
  // A number too large for 64 bits sets Err and is reported as not a whole number, as is "5.0",
  // where parsing stops at the point. Callers pass bounds that fit the narrower type they cast to.
  int64_t Integer(const std::string& AText, int64_t AMin, int64_t AMax) const {
    int64_t V = 0;
    const auto [End, Err] = std::from_chars(AText.data(), AText.data() + AText.size(), V);
    if (Err != std::errc() || End != AText.data() + AText.size()) Fail("'" + AText + "' is not a whole number");
    if (V < AMin || V > AMax) Fail(AText + " is out of range");
    return V;
  }
  bool YesNo(const std::string& AText) const {
    if (AText == "yes") return true;
    if (AText == "no") return false;
    Fail("'" + AText + "' is neither yes nor no");
  }

private:
  int32_t FLine;
  std::vector<std::string> FWords;
};

// Below 2^24 (16,777,216), so whole units survive the cast to float exactly.
constexpr double Far = 1e7;  // coordinates beyond this many scene units are taken for a mistake
// 366 days in milliseconds, 31,622,400,000, despite the name; the LL keeps the product in 64 bits.
constexpr int64_t DayMs = 366LL * 24 * 3600 * 1000;

// Matches the file's own spellings exactly, letter case included; they differ from the
// enumerators' names.
TKindofBeacon KindFrom(const TLineReader& R, const std::string& AText) {
  static const std::pair<const char*, TKindofBeacon> Kinds[] = {{"iBeacon", TKindofBeacon::iBeacons},
                                                               {"AltBeacon", TKindofBeacon::AltBeacons},
                                                               {"Eddystone", TKindofBeacon::Eddystones},
                                                               {"iBeaconAltBeacon", TKindofBeacon::iBAltBeacons}};
  for (const auto& [Name, Kind] : Kinds)
    if (AText == Name) return Kind;
  R.Fail("unknown kind of beacon '" + AText + "'");
}

// What a file is read into, with the names of its beacons so far (a world may have many thousands).
struct TReading {
  TRadioWorldConfig Config;
  std::unordered_set<std::string> BeaconNames;
};

// Reads "beacon name x y" followed by key=value settings in any order; a key given twice keeps its
// last value. B joins the configuration once the whole line has passed.
void ReadBeacon(const TLineReader& R, TReading& Reading) {
  TRadioWorldConfig& C = Reading.Config;
  // The keyword, name and two coordinates make 4; the ten known keys bring the limit to 14. A new
  // key needs a higher limit.
  R.ExpectCount(4, 14);
  TSimBeacon B;
  B.Name = R.Word(1);
  // insert reports a name already present through second, which spares a search through the
  // beacons read so far.
  if (!Reading.BeaconNames.insert(B.Name).second) R.Fail("beacon '" + B.Name + "' is defined twice");
  B.Position = {static_cast<float>(R.Real(R.Word(2), -Far, Far)), static_cast<float>(R.Real(R.Word(3), -Far, Far))};
  // Zero can mark "not given" because tx= accepts just -127 to -1; ParseRadioWorld fills it in
  // after the last line.
  B.TxPower = 0;  // the configured default unless given
  for (size_t I = 4; I < R.Count(); ++I) {
    const std::string& W = R.Word(I);
    // Splits at the first '=', so a value may hold more of them: "url=a?b=c" gives the key "url"
    // and the value "a?b=c".
    const size_t Eq = W.find('=');
    if (Eq == std::string::npos) R.Fail("'" + W + "' is not key=value");
    const std::string Key = W.substr(0, Eq), Value = W.substr(Eq + 1);
    if (Key == "kind")
      B.Kind = KindFrom(R, Value);
    else if (Key == "uuid") {
      // Turns the GUID parser's exception into an error that carries the line number.
      try {
        B.GUID = rtl::TGUID::FromString(Value);
      } catch (const rtl::Exception&) {
        R.Fail("'" + Value + "' is not a UUID");
      }
    } else if (Key == "major")
      B.Major = static_cast<uint16_t>(R.Integer(Value, 0, 65535));
    else if (Key == "minor")
      B.Minor = static_cast<uint16_t>(R.Integer(Value, 0, 65535));
    else if (Key == "manufacturer")
      B.ManufacturerId = static_cast<uint16_t>(R.Integer(Value, 0, 65535));
    else if (Key == "namespace") {
      // Refused unless the text is exactly 20 hexadecimal digits; an instance needs 12.
      if (!B.EddyUID.SetNamespace(Value)) R.Fail("'" + Value + "' is not an Eddystone namespace");
    } else if (Key == "instance") {
      if (!B.EddyUID.SetInstance(Value)) R.Fail("'" + Value + "' is not an Eddystone instance");
    } else if (Key == "url")
      B.EddyURL = Value;
    else if (Key == "tx")
      B.TxPower = static_cast<int32_t>(R.Integer(Value, -127, -1));
    else if (Key == "map")
      B.Map = static_cast<int32_t>(R.Integer(Value, 0, 1 << 20));
    else
      R.Fail("unknown beacon setting '" + Key + "'");
  }
  C.Beacons.push_back(std::move(B));
}

// Dispatches on the first word. A repeated plain setting overwrites the earlier one, while
// waypoint, beacon and outage lines add to their lists in file order.
void ReadLine(const TLineReader& R, TReading& Reading) {
  TRadioWorldConfig& C = Reading.Config;
  const std::string& Key = R.Word(0);
  // Called inside the chosen branch, so the two-word check applies just to settings with a single
  // value.
  auto One = [&] {
    R.ExpectCount(2, 2);
    return R.Word(1);
  };
  if (Key == "seed")
    C.Seed = static_cast<uint64_t>(R.Integer(One(), 0, std::numeric_limits<int64_t>::max()));
  else if (Key == "path-loss-exponent")
    C.PathLossExponent = R.Real(One(), 0.5, 10);
  else if (Key == "noise-deviation")
    C.NoiseDeviation = R.Real(One(), 0, 50);
  else if (Key == "drop-out")
    C.DropOut = R.Real(One(), 0, 1);
  else if (Key == "shadowing-deviation")
    C.ShadowingDeviation = R.Real(One(), 0, 50);
  else if (Key == "shadowing-distance")
    C.ShadowingDistance = R.Real(One(), 0.01, 1000);
  else if (Key == "tx-power-spread")
    C.TxPowerSpread = R.Real(One(), 0, 50);
  else if (Key == "advertising-interval")
    C.AdvertisingInterval = static_cast<uint32_t>(R.Integer(One(), 10, 10000));
  else if (Key == "sensitivity")
    C.Sensitivity = static_cast<int32_t>(R.Integer(One(), -200, 0));
  else if (Key == "metres-per-unit")
    C.MetresPerUnit = R.Real(One(), 1e-6, 1e6);
  else if (Key == "speed")
    C.Speed = R.Real(One(), 0.01, 100);
  else if (Key == "tx-power")
    C.TxPower = static_cast<int32_t>(R.Integer(One(), -127, -1));
  else if (Key == "walk") {
    // Allows "walk random" or "walk random map 3". Three words, as in "walk random map", pass here
    // but fail at Word(3).
    R.ExpectCount(2, 4);
    const std::string& Kind = R.Word(1);
    if (Kind == "still")
      C.Walk = TWalkKind::Still;
    else if (Kind == "route")
      C.Walk = TWalkKind::Route;
    else if (Kind == "random")
      C.Walk = TWalkKind::RandomWalk;
    else
      R.Fail("unknown walk '" + Kind + "'");
    if (R.Count() > 2) {
      if (R.Word(2) != "map") R.Fail("expected 'map' after the walk");
      C.WalkMap = static_cast<int32_t>(R.Integer(R.Word(3), 0, 1 << 20));
    }
  } else if (Key == "route-loops")
    C.RouteLoops = R.YesNo(One());
  else if (Key == "waypoint") {
    R.ExpectCount(3, 4);
    TWaypoint W;
    W.Position = {static_cast<float>(R.Real(R.Word(1), -Far, Far)), static_cast<float>(R.Real(R.Word(2), -Far, Far))};
    if (R.Count() > 3) W.PauseMs = static_cast<uint32_t>(R.Integer(R.Word(3), 0, DayMs));
    C.Route.push_back(W);
  } else if (Key == "beacon")
    ReadBeacon(R, Reading);
  else if (Key == "outage") {
    R.ExpectCount(4, 4);
    TRadioWorldConfig::TNamedOutage O;
    O.Beacon = R.Word(1);
    O.From = static_cast<uint64_t>(R.Integer(R.Word(2), 0, DayMs));
    O.To = static_cast<uint64_t>(R.Integer(R.Word(3), 0, DayMs));
    // Equal times are refused too, so an outage has a length of at least 1 ms.
    if (O.To <= O.From) R.Fail("an outage must end after it starts");
    C.Outages.push_back(O);
  } else
    R.Fail("unknown setting '" + Key + "'");
}

}  // namespace

// Cuts comments, splits each line into words and hands it to ReadLine, which fills one shared
// TReading. The first error throws, so no partly read configuration is returned.
TRadioWorldConfig ParseRadioWorld(const std::string& AText) {
  TReading Reading;
  TRadioWorldConfig& C = Reading.Config;
  std::istringstream In(AText);
  std::string Line;
  int32_t Number = 0;
  while (std::getline(In, Line)) {
    // Counted before blank and comment lines are skipped, so error messages match the line numbers
    // in an editor.
    ++Number;
    // A '#' starts a comment even inside a word, so a beacon's url cannot contain one.
    if (const size_t Hash = Line.find('#'); Hash != std::string::npos) Line.resize(Hash);
    std::vector<std::string> Words;
    std::istringstream W(Line);
    // Splits at whitespace, so names cannot contain spaces, and the carriage return of a Windows
    // line ending disappears.
    for (std::string Word; W >> Word;) Words.push_back(Word);
    if (!Words.empty()) ReadLine(TLineReader(Number, std::move(Words)), Reading);
  }
  // Outages bind to beacons when they are added to a world, so a name may also be a project's beacon.
  for (auto& B : C.Beacons)
    if (B.TxPower == 0) B.TxPower = C.TxPower;
  // C is a reference into Reading, so without the move the whole configuration would be copied.
  return std::move(C);
}

TRadioWorldConfig LoadRadioWorld(const std::string& AFileName) {
  // A folder opens as a stream that reads nothing, which would make an empty world.
  std::error_code Error;
  // The error_code form reports failure without throwing a filesystem exception.
  const std::filesystem::file_status Status = std::filesystem::status(AFileName, Error);
  if (!Error && std::filesystem::is_directory(Status))
    throw ERadioWorldError("'" + AFileName + "' is a folder, not a radio world file");
  std::ifstream File(AFileName, std::ios::binary);
  if (!File) {
    if (Error || !std::filesystem::exists(Status)) throw ERadioWorldError("there is no radio world file '" + AFileName + "'");
    throw ERadioWorldError("cannot read the radio world file '" + AFileName + "': " + std::strerror(errno));
  }
  std::ostringstream Text;
  // An empty file sets the fail bit on Text, not on File, and goes on as empty text, which parses
  // to the default configuration.
  Text << File.rdbuf();
  if (File.bad()) throw ERadioWorldError("cannot read the radio world file '" + AFileName + "'");
  return ParseRadioWorld(Text.str());
}

}  // namespace bluetooth
