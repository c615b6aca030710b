// The string helpers and the string list: case mapping, number conversion, Format, file names, text
// splitting, sorted lists, name/value lines, files with and without byte-order marks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

using namespace rtl;

namespace {

// Runs Fn and returns the message of the E it throws, or a fixed text if nothing is thrown, so a
// missing exception shows up as a readable mismatch. Exceptions of other types pass through.
template <class E, class F>
std::string MessageOf(F&& Fn) {
  try {
    Fn();
  } catch (const E& Ex) {
    return Ex.Message();
  }
  return "<no exception>";
}

// Restores the process-wide format settings however a test ends.
struct TSettingsScope {
  // Copied when the scope is created, so the scope has to be declared before the first change of
  // the settings.
  TFormatSettings Saved = FormatSettings();
  ~TSettingsScope() { SetFormatSettings(Saved); }
};

}  // namespace

// --- case ------------------------------------------------------------------------------------------

TEST(SysUtilsCase, UnicodeHelpersMapNonAsciiLettersAsciiHelpersDoNot) {
  // The last letter of the Greek word becomes the ordinary small sigma, not the form used at the
  // end of words: its position plays no part.
  EXPECT_EQ(AnsiLowerCase("ÄÖÜ Straße ΣΑΣ"), "äöü straße σασ");
  EXPECT_EQ(AnsiUpperCase("äöü é"), "ÄÖÜ É");
  EXPECT_TRUE(SameText("ÄÖÜ", "äöü"));
  EXPECT_TRUE(AnsiSameText("Ελληνικά", "ΕΛΛΗΝΙΚΆ"));
  EXPECT_FALSE(SameText("äöü", "äöu"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_EQ(AnsiCompareText("äpfel", "ÄPFEL"), 0);
  EXPECT_LT(AnsiCompareText("a", "B"), 0);
  // By bytes "Z" (90) would come before "a" (97); ignoring case puts "apple" first.
  EXPECT_GT(AnsiCompareText("Zebra", "apple"), 0);

  // Only A to Z are mapped here; the two bytes of the umlaut pass through unchanged.
  EXPECT_EQ(LowerCase("ÄBC"), "Äbc");
  EXPECT_EQ(UpperCase("äbc"), "äBC");
  EXPECT_NE(CompareText("Ä", "ä"), 0);
  EXPECT_EQ(CompareText("HeLLo", "hello"), 0);
  EXPECT_LT(CompareStr("B", "a"), 0);  // ordinal, upper case first
  EXPECT_FALSE(SameStr("a", "A"));
}

TEST(SysUtilsCase, InvalidUtf8IsKeptAndOnlyMatchesItself) {
  const std::string Bad = "A\xFF\xC3";  // a stray byte and a truncated sequence
  EXPECT_EQ(AnsiLowerCase(Bad), "a\xFF\xC3");
  EXPECT_TRUE(SameText(Bad, "a\xFF\xC3"));
  EXPECT_FALSE(SameText("a\xFF", "a\xFE"));
  EXPECT_FALSE(SameText("a\xFF", "a\xEF\xBF\xBD"));  // not the same as a real U+FFFD
}

TEST(SysUtilsCase, StartsEndsContainsIgnoreCaseWhereTheirNamesSay) {
  EXPECT_TRUE(StartsText("ÄB", "äbc"));
  EXPECT_FALSE(StartsStr("ÄB", "äbc"));
  EXPECT_TRUE(EndsText(".PAS", "Unit1.pas"));
  // The ending comes first in the call and is longer here than the text, so it cannot match.
  EXPECT_FALSE(EndsText("long.pas", "s"));
  EXPECT_TRUE(EndsStr(".pas", "Unit1.pas"));
  EXPECT_TRUE(ContainsText("Grüße aus Köln", "KÖLN"));
  EXPECT_FALSE(ContainsText("abc", "abd"));
  EXPECT_TRUE(StartsText("", "x"));
}

// --- strings ---------------------------------------------------------------------------------------

TEST(SysUtilsStrings, StringReplaceAndPos) {
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", 0), "a+b-c");
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c");
  EXPECT_EQ(StringReplace("Ärger ärger", "ÄRGER", "x", rfReplaceAll | rfIgnoreCase), "x x");
  // Matches are taken from the left and do not overlap: the first two letters become "b" and the
  // third stays.
  EXPECT_EQ(StringReplace("aaa", "aa", "b", rfReplaceAll), "ba");
  // An empty pattern matches nowhere, so the text comes back as it was.
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
  // A case-insensitive replacement copies the text between matches unchanged, multi-byte included.
  EXPECT_EQ(StringReplace("Öl und ÖL", "öl", "Fett", rfReplaceAll | rfIgnoreCase), "Fett und Fett");

  // Positions count from 1, which leaves 0 free to mean "not found"; an empty search text is not
  // found either.
  EXPECT_EQ(Pos("lo", "hello"), 4u);
  EXPECT_EQ(Pos("x", "hello"), 0u);
  EXPECT_EQ(Pos("", "hello"), 0u);
  // The start position is included in the search: the second "l" stands at 4 and is found from 4,
  // but no longer from 5.
  EXPECT_EQ(Pos("l", "hello", 4), 4u);
  EXPECT_EQ(Pos("l", "hello", 5), 0u);
}

TEST(SysUtilsStrings, TrimQuoteSplit) {
  // Control characters are trimmed like blanks, so the \x01 goes together with the space before
  // it.
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim(" ä "), "ä");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  // Reading stops at the closing quote and the doubled quote inside becomes one; the rest of the
  // text is dropped.
  EXPECT_EQ(AnsiDequotedStr("'it''s' rest", '\''), "it's");
  // Each character of the second argument separates on its own, and two in a row enclose an empty
  // item.
  EXPECT_EQ(SplitString("a,b;;c", ",;"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitString("a,", ","), (std::vector<std::string>{"a", ""}));
  // An empty text has no items at all, whereas "a," has two.
  EXPECT_TRUE(SplitString("", ",").empty());
  // The arrow takes three bytes in UTF-8. Splitting at each of these bytes would put two empty
  // items between x and y.
  EXPECT_EQ(SplitString("x→y", "→"), (std::vector<std::string>{"x", "y"}));
}

TEST(SysUtilsStrings, Utf8AndUtf16ConversionReplacesInvalidInput) {
  // One, two, three and four bytes long, these characters still count as one each.
  EXPECT_EQ(Utf8Length("aä€😀"), 4u);
  // The literal is in two pieces because the b would otherwise be read as a further digit of the
  // hex escape.
  EXPECT_EQ(Utf8Length("a\xFF" "b"), 3u);
  // U+1F600 lies above 0xFFFF and needs two units: less 0x10000 it is 0xF600, whose upper bits
  // give 0xD83D and whose lower ten bits give 0xDE00.
  EXPECT_EQ(Utf8ToUtf16("aä😀"), (std::u16string{u'a', u'ä', 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(u"aä😀"), "aä😀");
  EXPECT_EQ(Utf8ToUtf16("a\xFF\xC0\xAF" "b"), (std::u16string{u'a', 0xFFFD, 0xFFFD, 0xFFFD, u'b'}));  // overlong '/'
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), (std::u16string(3, 0xFFFD)));  // an encoded surrogate
  // Half a surrogate pair, whether the first half at the end or the second half at the start,
  // becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', 0xD800}), "x\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, u'y'}), "\xEF\xBF\xBDy");
}

// --- integers and Booleans -----------------------------------------------------------------------

TEST(SysUtilsNumbers, StrToIntAcceptsDecimalAndHexOnly) {
  struct TCase {
    const char* Text;
    int32_t Value;
  } Good[] = {{"0", 0},           {"42", 42},         {"-12", -12},          {"+7", 7},
              {"$1F", 31},        {"0x1f", 31},       {"0X1F", 31},          {"-$10", -16},
              {"$FFFFFFFF", -1},  {"$80000000", INT32_MIN}, {"2147483647", INT32_MAX},
              {"-2147483648", INT32_MIN}, {"007", 7}};
  // Hex digits fill the 32 bits as they stand, so $FFFFFFFF reads as -1 and $80000000 as the
  // lowest value. Decimal text has to fit the signed range instead: 2147483648 is among the
  // refused texts below.
  for (const TCase& C : Good) EXPECT_EQ(StrToInt(C.Text), C.Value) << C.Text;

  // Blanks are not trimmed, a prefix or sign needs digits after it, and the last entry is a digit
  // outside ASCII.
  const char* Bad[] = {"", " 1", "1 ", "2147483648", "-2147483649", "$100000000", "$", "0x", "1.5",
                       "12a", "+", "--1", "$G", "1e3", "٣"};
  for (const char* S : Bad) {
    // No text here stands for 99, so a failed conversion that wrote to V would be noticed.
    int32_t V = 99;
    EXPECT_FALSE(TryStrToInt(S, V)) << S;
    EXPECT_EQ(V, 99) << S;
    EXPECT_EQ(StrToIntDef(S, -5), -5) << S;
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt(""); }), "'' is not a valid integer value");
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt("12a"); }), "'12a' is not a valid integer value");

  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(SysUtilsNumbers, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(int64_t{INT64_MIN}), "-9223372036854775808");
  // Too large for a signed 32-bit number; read as one it would come out negative.
  EXPECT_EQ(IntToStr(4000000000u), "4000000000");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is only a minimum: -1 has eight hex digits in 32 bits and sixteen in 64,
  // and none are cut off.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0xABCDEFu, 0), "ABCDEF");
}

TEST(SysUtilsNumbers, StrToBoolAndBoolToStr) {
  struct TCase {
    const char* Text;
    bool Value;
  } Good[] = {{"True", true}, {"TRUE", true}, {"false", false}, {"0", false}, {"1", true},
              {"-1", true},   {"2", true},    {"0.0", false},   {"0.5", true}, {"$0", false}};
  // The words match in any case; other texts are read as numbers, fractions and hex included,
  // where zero is false and the rest is true. So "0.5" is true and "0.0" is false.
  for (const TCase& C : Good) EXPECT_EQ(StrToBool(C.Text), C.Value) << C.Text;
  for (const char* S : {"", "yes", "Tru", "True ", "1x"}) {
    bool B;
    EXPECT_FALSE(TryStrToBool(S, B)) << S;
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToBool("yes"); }), "'yes' is not a valid boolean value");
  // Without the second argument the result is a number, -1 for true, which StrToBool reads back as
  // true.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
}

// --- floating point -------------------------------------------------------------------------------

TEST(SysUtilsFloat, FloatToStrUsesGeneralFormatWith15Digits) {
  struct TCase {
    double Value;
    const char* Text;
  } Cases[] = {{0.1, "0.1"},
               {1.0 / 3.0, "0.333333333333333"},
               {2.0 / 3.0, "0.666666666666667"},
               {1e20, "1E20"},
               {1.5e-7, "1.5E-7"},
               {100, "100"},
               {0, "0"},
               {-0.0, "0"},
               {-2.5, "-2.5"},
               {123456.789, "123456.789"},
               {1e14, "100000000000000"},
               {1e15, "1E15"},
               {0.0001, "0.0001"},
               {2.384185791015625e-07, "2.38418579101563E-7"},  // an exact tie rounds away from zero
               {0.00001, "1E-5"},
               {-1.25e-300, "-1.25E-300"},
               {std::nan(""), "NAN"},
               {std::numeric_limits<double>::infinity(), "INF"},
               {-std::numeric_limits<double>::infinity(), "-INF"}};
  // At most 15 significant digits are kept. 1e14 has exactly 15 and is written out, while 1e15
  // would need 16 and takes an exponent. For small values the change comes between 0.0001 and
  // 0.00001. Negative zero loses its sign.
  for (const TCase& C : Cases) EXPECT_EQ(FloatToStr(C.Value), C.Text) << C.Text;
}

TEST(SysUtilsFloat, StrToFloatFollowsTheDecimalSeparatorOfTheSettings) {
  TSettingsScope Restore;
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);

  TFormatSettings Comma = TFormatSettings::Invariant();
  Comma.DecimalSeparator = ',';
  Comma.ThousandSeparator = '.';
  SetFormatSettings(Comma);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  // The dot is the thousand separator now, yet it is refused and not skipped; otherwise "1.5"
  // would read as 15.
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat("1.5"); }), "'1.5' is not a valid floating point value");
  EXPECT_EQ(FloatToStr(2.25), "2,25");
  EXPECT_EQ(Format("%.1f", 0.25), "0,3");  // the decimal part rounds; the separator follows the settings
  // The invariant helpers do not follow the settings.
  EXPECT_EQ(FloatToStrInvariant(2.25), "2.25");
  EXPECT_DOUBLE_EQ(StrToFloatInvariant("2.25"), 2.25);

  SetFormatSettings(TFormatSettings::Invariant());
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_EQ(FloatToStr(2.25), "2.25");
}

TEST(SysUtilsFloat, StrToFloatGrammar) {
  struct TCase {
    const char* Text;
    double Value;
  } Good[] = {{" 1.5 ", 1.5}, {"-.5", -0.5}, {"+2.", 2}, {"1E3", 1000}, {"2.5e-3", 0.0025},
              {"1e-400", 0}, {"007", 7}};
  // Unlike integers, floating point texts may have blanks around them. Digits may be missing on
  // one side of the separator, and a value too small to represent becomes 0 instead of an error.
  for (const TCase& C : Good) EXPECT_DOUBLE_EQ(StrToFloat(C.Text), C.Value) << C.Text;
  EXPECT_TRUE(std::isinf(StrToFloat("-INF")) && StrToFloat("-inf") < 0);
  EXPECT_TRUE(std::isnan(StrToFloat("NaN")));
  // A separator or an exponent without digits is refused, and so is 1e400: overflow is an error
  // and does not turn into infinity.
  for (const char* S : {"", ".", "1e", "e5", "1e+", "abc", "1.5x", "1e400", "1 000", "0x10", "--1"}) {
    double D = 7;
    EXPECT_FALSE(TryStrToFloat(S, D)) << S;
    EXPECT_EQ(D, 7) << S;
  }
  EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(SysUtilsFloat, FloatToStrExactReadsBackBitExact) {
  // Includes the smallest positive double, 5e-324, and the largest finite one, where lost digits
  // or a rounded end of the range would show.
  const double Values[] = {0.1, 1.0 / 3.0, 1e20, -1.5e-7, 5e-324, 1.7976931348623157e308, 123456789.125};
  for (double V : Values) {
    std::string S = FloatToStrExact(V);
    EXPECT_EQ(S.find(','), std::string::npos);
    // Compared with EXPECT_EQ because EXPECT_DOUBLE_EQ tolerates small differences, and here not a
    // single bit may change.
    EXPECT_EQ(StrToFloatInvariant(S), V) << S;
  }
  EXPECT_EQ(FloatToStrExact(0.1), "0.1");
  // A float keeps its own short form: widened to double first, it would print as 0.100000001490116
  // and more.
  EXPECT_EQ(FloatToStrExact(0.1f), "0.1");
  EXPECT_EQ(static_cast<float>(StrToFloatInvariant(FloatToStrExact(1.0f / 3.0f))), 1.0f / 3.0f);
}

// --- Format -----------------------------------------------------------------------------------------

TEST(SysUtilsFormat, Specifiers) {
  const std::string Name = "Frame";
  // Got is computed while the table is built, so a Format call that raises ends the test before
  // any comparison. Precision depends on the specifier: at least so many digits for %d and %x,
  // decimals for %f, significant digits for %e and at most so many characters for %s.
  struct TCase {
    std::string Got;
    const char* Want;
  } Cases[] = {
      {Format("%d_%d", 1234, 5678), "1234_5678"},
      {Format("%s%.2d", Name, 1), "Frame01"},
      {Format("[%5d|%-5d|%05d]", 42, 42, -42), "[   42|42   |-0042]"},
      {Format("%x %.4x %X", 255, 255, 3054), "FF 00FF BEE"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%u", -1), "4294967295"},
      {Format("%d", int64_t{-5000000000}), "-5000000000"},
      {Format("%f", -1.0), "-1.00"},
      {Format("%.2f|%.0f|%8.3f|%.2f", 3.14159, 2.5, 1.0, 0.125), "3.14|3|   1.000|0.13"},  // half away from zero
      {Format("%.2f|%.1f", -0.004, 0.96), "0.00|1.0"},
      {Format("%g %g", 0.1, 1e20), "0.1 1E20"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%.3e", -0.00012345), "-1.23E-004"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("100%% %s", "sure"), "100% sure"},
      {Format("%*d|%-*s|", 4, 7, 3, "a"), "   7|a  |"},
      {Format("%1:s %0:s %s", "a", "b"), "b a b"},
      {Format("%.3s|%4s|", "äöüß", "ä"), "äöü|   ä|"},
      {Format("%s=%s", 'c', std::string_view("v")), "c=v"},
      {Format("%ld %zu", 3L, std::size_t{4}), "3 4"},
      {Format("no args"), "no args"},
  };
  // Width and precision of %s count characters, not bytes, so a two-byte letter at width 4 gets
  // three blanks. An index such as %1:s picks an argument and a plain %s goes on after it: 1, 0,
  // then 1 again gives "b a b".
  for (const TCase& C : Cases) EXPECT_EQ(C.Got, C.Want);
  // Two hex digits for each byte of a pointer, so 16 zeros where pointers have 8 bytes.
  EXPECT_EQ(Format("%p", static_cast<void*>(nullptr)), std::string(2 * sizeof(void*), '0'));
}

TEST(SysUtilsFormat, MismatchedOrMissingArgumentsRaise) {
  EXPECT_EQ(MessageOf<EConvertError>([] { Format("%d", "text"); }),
            "Format '%d' invalid or incompatible with argument");
  // Here the message quotes the whole format text, while an unsuitable argument is reported with
  // its own specifier.
  EXPECT_EQ(MessageOf<EConvertError>([] { Format("%s %s", "one"); }), "No argument for format '%s %s'");
  // An integer is not converted for %f, nor a floating point number for %s; the kind of argument
  // has to fit.
  EXPECT_THROW(Format("%f", 1), EConvertError);
  EXPECT_THROW(Format("%s", 1.5), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
  EXPECT_THROW(Format("%", 1), EConvertError);
}

// --- file names -------------------------------------------------------------------------------------

TEST(SysUtilsFiles, FileNameParts) {
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileName("c.txt"), "c.txt");
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.txt"), "");
  EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
  // The delimiter is dropped from a directory, except for the root, where nothing would be left.
  EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
  EXPECT_EQ(ExtractFileExt("/a/b/c.tar.gz"), ".gz");
  // The dot belongs to the directory, not to the file, so there is no extension; the next line
  // therefore appends one instead of cutting the path at "/a".
  EXPECT_EQ(ExtractFileExt("/a.d/readme"), "");
  EXPECT_EQ(ChangeFileExt("/a.d/readme", ".txt"), "/a.d/readme.txt");
  EXPECT_EQ(ChangeFileExt("x/unit.pas", ".dfm"), "x/unit.dfm");
  EXPECT_EQ(ChangeFileExt("unit.pas", ""), "unit");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  // Positions count from 1: the slashes of "/a/" stand at 1 and 3. A position past the end is
  // answered with false.
  EXPECT_TRUE(IsPathDelimiter("/a/", 3));
  EXPECT_FALSE(IsPathDelimiter("/a/", 2));
  EXPECT_FALSE(IsPathDelimiter("/a/", 9));
  // Going up cancels the directory before it and a single dot disappears; a relative name is
  // completed with the current directory.
  EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
  EXPECT_EQ(ExpandFileName("/a/b/.."), "/a");
  EXPECT_EQ(ExpandFileName("x"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "x");
}

// --- string lists ---------------------------------------------------------------------------------

namespace {

// Gives each test a fresh directory of its own and removes it afterwards with everything in it, so
// files of one test cannot reach another.
class TTempDir : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Tmpl = (std::filesystem::temp_directory_path() / "ovstrings-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so Tmpl has to be writable and
    // must end in them. The directory name is valid only after this call.
    ASSERT_NE(mkdtemp(Tmpl.data()), nullptr);
    FDir = Tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Path(const char* Name) const { return FDir + "/" + Name; }
  void WriteBytes(const std::string& P, const std::string& Bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anyone reads it. Binary mode leaves line breaks alone.
    std::ofstream(P, std::ios::binary) << Bytes;
  }
  std::string ReadBytes(const std::string& P) const {
    std::ifstream In(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  std::string FDir;
};

// A handler object for the list's change events.
struct TChangeLog : TObject {
  std::string Log;
  // One character for each event, so the log shows order and number at once: "<>" is one complete
  // change.
  void Changing(TObject*) { Log += '<'; }
  void Change(TObject*) { Log += '>'; }
};

// An object that reports its destruction.
struct TTracked : TObject {
  explicit TTracked(int& Freed) : FFreed(Freed) {}
  ~TTracked() override { ++FFreed; }
  // A reference to a counter of the test, which must be declared before the objects and lists that
  // use it.
  int& FFreed;
};

}  // namespace

TEST(StringList, TextSplitsAtCrLfAndCrlfAndATrailingBreakAddsNoLine) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Lines;
  } Cases[] = {{"", {}},
               {"a", {"a"}},
               {"a\n", {"a"}},
               {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
               {"a\n\n", {"a", ""}},
               {"\n", {""}},
               {"a\r\n\r\nb\r\n", {"a", "", "b"}},
               {"a\n\rb", {"a", "", "b"}}};
  TStringList L;
  // The same list serves all cases, so each text also has to replace the lines before it. CR
  // followed by LF is one break, LF followed by CR is two, hence the empty line in the last case.
  for (const TCase& C : Cases) {
    L.SetText(C.Text);
    EXPECT_EQ(L.ToStringArray(), C.Lines) << C.Text;
  }
  L.SetText("x\r\ny");
  // GetText ends every line with the list's own break, the last one included, whatever breaks were
  // read.
  EXPECT_EQ(L.GetText(), "x\ny\n");
  L.SetLineBreak("\r\n");
  EXPECT_EQ(L.GetText(), "x\r\ny\r\n");
  L.SetLineBreak("|");
  // With a custom break only that text separates lines, so the LF stays inside the second one.
  L.SetText("a|b\nc|");
  EXPECT_EQ(L.ToStringArray(), (std::vector<std::string>{"a", "b\nc"}));
}

TEST(StringList, SetTextOnASortedListSortsAndDropsDuplicatesAndStringRefReadsInPlace) {
  // The arguments are the handling of duplicates, sorted, and case sensitive. "B" is dropped as a
  // duplicate of the earlier "b", whose spelling stays.
  TStringList Sorted(TDuplicates::dupIgnore, true, false);
  Sorted.SetText("b\na\nB\nc");
  EXPECT_EQ(Sorted.ToStringArray(), (std::vector<std::string>{"a", "b", "c"}));
  const std::string_view First = Sorted.StringRef(0);
  // Compares addresses, not text: two equal copies would have different ones.
  EXPECT_EQ(First.data(), Sorted.StringRef(0).data()) << "the line itself, not a copy";
  EXPECT_THROW(Sorted.StringRef(3), EListError);
  EXPECT_THROW(Sorted.StringRef(-1), EListError);
}

// Lines of a set text and lines added one by one live side by side (under the sanitizers a line
// freed twice, or kept after it is gone, shows here).
TEST(StringList, LinesOfASetTextMixWithLinesPutOneByOne) {
  int Freed = 0;
  // True makes the list the owner of its objects, so it frees the one attached to "gamma" below.
  TStringList L(true);
  L.SetText("alpha\n\nbeta\ngamma\n");
  L.SetObjects(3, new TTracked(Freed));
  L.Put(0, "ALPHA");
  L.Insert(1, "inserted");
  L.Delete(2);  // the empty line of the text
  L.Exchange(0, 2);
  L.Move(3, 0);
  // After the deletion the lines are ALPHA, inserted, beta, gamma. The exchange gives beta,
  // inserted, ALPHA, gamma, and the move brings gamma and its object to the front.
  EXPECT_EQ(L.GetCommaText(), "gamma,beta,inserted,ALPHA");
  EXPECT_NE(L.Objects(0), nullptr);
  L.Sort();
  EXPECT_EQ(L.GetCommaText(), "ALPHA,beta,gamma,inserted");
  EXPECT_EQ(L.StringRef(2), "gamma");
  // A text taken from the list's own line, whose bytes the new text replaces.
  L.SetText(L.StringRef(2).substr(1));
  EXPECT_EQ(L.GetCommaText(), "amma");
  // Replacing the text also freed the object that had followed "gamma" through the moves and the
  // sort.
  EXPECT_EQ(Freed, 1);
  L.SetSorted(true);
  // The same overlap of source and target, now on the path of a sorted list.
  L.SetText(L.StringRef(0));
  EXPECT_EQ(L.GetCommaText(), "amma");
  L.SetSorted(false);
  // Deleting from the end keeps the remaining indexes valid.
  for (int I = L.Count() - 1; I >= 0; --I) L.Delete(I);
  L.Add("after");
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList L;
  L.Add("a");
  EXPECT_EQ(MessageOf<EListError>([&] { L.Strings(1); }), "List index out of bounds (1)");
  EXPECT_EQ(MessageOf<EListError>([&] { L.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_THROW(L.Insert(2, "x"), EListError);
  L.Insert(1, "b");  // inserting at Count appends
  EXPECT_EQ(L.GetCommaText(), "a,b");
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
  TStringList L;
  L.SetSorted(true);
  for (const char* S : {"pear", "Apple", "fig", "apple"}) L.Add(S);
  EXPECT_EQ(L.GetCommaText(), "Apple,fig,pear");  // case-insensitive: "apple" is a duplicate, ignored
  // An ignored duplicate returns the index of the line already there.
  EXPECT_EQ(L.Add("APPLE"), 0);
  EXPECT_EQ(L.IndexOf("PEAR"), 2);
  EXPECT_EQ(L.IndexOf("kiwi"), -1);
  int I;
  EXPECT_FALSE(L.Find("grape", I));
  EXPECT_EQ(I, 2);
  // In a sorted list the order decides the position, so a caller may neither choose one nor
  // overwrite a line.
  EXPECT_EQ(MessageOf<EListError>([&] { L.Insert(0, "x"); }), "Operation not allowed on sorted list");
  EXPECT_THROW(L.SetStrings(0, "x"), EListError);

  L.SetDuplicates(TDuplicates::dupError);
  EXPECT_EQ(MessageOf<EListError>([&] { L.Add("FIG"); }), "String list does not allow duplicates");
  EXPECT_EQ(L.Count(), 3);

  L.SetDuplicates(TDuplicates::dupAccept);
  L.Add("fig");
  EXPECT_EQ(L.GetCommaText(), "Apple,fig,fig,pear");

  TStringList C(TDuplicates::dupIgnore, true, true);
  for (const char* S : {"b", "B", "a", "b"}) C.Add(S);
  EXPECT_EQ(C.GetCommaText(), "B,a,b");
  // Without regard to case, B and b are now equal, but both stay: the switch sorts again and drops
  // nothing. B was ahead of b and remains so.
  C.SetCaseSensitive(false);  // re-sorted with the new comparison
  EXPECT_EQ(C.GetText(), "a\nB\nb\n");
}

TEST(StringList, SortAndCustomSort) {
  TStringList L;
  L.SetCommaText("b,C,a,c");
  L.Sort();
  EXPECT_EQ(L.GetCommaText(), "a,b,C,c");  // stable: C stays before c
  // Puts longer lines first, then reverses the ordinal order. All lines here have one character,
  // so the length part is 0, and capital C, the lowest by bytes, comes last.
  L.CustomSort([](TStringList& List, int A, int B) {
    return static_cast<int>(List.Strings(B).size()) - static_cast<int>(List.Strings(A).size()) +
           CompareStr(List.Strings(B), List.Strings(A));
  });
  EXPECT_EQ(L.GetCommaText(), "c,b,a,C");
}

TEST(StringList, NamesAndValues) {
  TStringList L;
  L.SetText("Width=10\nheight=20\nplain\nEmpty=\nPath=a=b");
  EXPECT_EQ(L.Names(0), "Width");
  EXPECT_EQ(L.Names(2), "");
  EXPECT_EQ(L.Values("WIDTH"), "10");
  // Only the first separator splits the line; further ones belong to the value.
  EXPECT_EQ(L.Values("Path"), "a=b");
  EXPECT_EQ(L.Values("plain"), "");
  EXPECT_EQ(L.ValueFromIndex(2), "");
  EXPECT_EQ(L.IndexOfName("Empty"), 3);
  EXPECT_EQ(L.IndexOfName("missing"), -1);

  // The name is found in any case, but the whole line is rewritten, so it takes on the spelling
  // given here.
  L.SetValues("Height", "30");
  EXPECT_EQ(L.Strings(1), "Height=30");
  // An unknown name adds a line at the end, at index 5 after the five loaded ones.
  L.SetValues("Depth", "5");
  EXPECT_EQ(L.Strings(5), "Depth=5");
  L.SetValues("Width", "");  // an empty value removes the line
  EXPECT_EQ(L.IndexOfName("Width"), -1);
  // With the Width line gone, Height has moved up to index 0.
  L.SetValueFromIndex(0, "40");
  EXPECT_EQ(L.Strings(0), "Height=40");

  L.SetNameValueSeparator(':');
  L.SetText("key:value");
  EXPECT_EQ(L.Values("key"), "value");
}

TEST(StringList, DelimitedAndCommaText) {
  TStringList L;
  L.AddStrings({"plain", "with space", "quote\"d", "a,b", ""});
  // Items with blanks, quotes or commas are quoted and inner quotes doubled. The last comma stands
  // for the empty fifth item, which the way back has to restore.
  EXPECT_EQ(L.GetCommaText(), "plain,\"with space\",\"quote\"\"d\",\"a,b\",");
  TStringList Back;
  Back.SetCommaText(L.GetCommaText());
  EXPECT_TRUE(Back.Equals(L));

  // In strict mode only the delimiter separates and blanks belong to the items; otherwise blanks
  // separate too and vanish around delimiters. Quotes protect what they enclose, text right after
  // a closing quote starts a new item, and an unclosed quote runs to the end.
  struct TCase {
    const char* Text;
    bool Strict;
    std::vector<std::string> Items;
  } Cases[] = {{"a b;c", false, {"a", "b", "c"}},
               {"  a ;  b  ", false, {"a", "b"}},
               {"a b;c", true, {"a b", "c"}},
               {"\"x;y\";z", true, {"x;y", "z"}},
               {";a;", true, {"", "a", ""}},
               {"\"\"", false, {""}},
               {"\"ab\"cd;e", true, {"ab", "cd", "e"}},
               {"\"unclosed", false, {"unclosed"}}};
  L.SetDelimiter(';');
  for (const TCase& C : Cases) {
    L.SetStrictDelimiter(C.Strict);
    L.SetDelimitedText(C.Text);
    EXPECT_EQ(L.ToStringArray(), C.Items) << C.Text;
  }
  L.SetStrictDelimiter(true);
  L.AddStrings({"x y"});
  L.SetText("a b\nc;d\n");
  // In strict mode a blank does not separate, so "a b" needs no quotes, whereas the item with the
  // delimiter does.
  EXPECT_EQ(L.GetDelimitedText(), "a b;\"c;d\"");
  L.SetText("\n");
  EXPECT_EQ(L.GetDelimitedText(), "\"\"");  // one empty line, told apart from an empty list
}

TEST(StringList, ChangeEventsFireOnlyOutsideUpdates) {
  TChangeLog Log;
  TStringList L;
  // Log is declared before L and so destroyed after it, which keeps these handlers valid for the
  // whole life of the list.
  L.SetOnChanging(MakeMethod(&Log, &TChangeLog::Changing));
  L.SetOnChange(MakeMethod(&Log, &TChangeLog::Change));
  L.Add("a");
  L.SetStrings(0, "b");
  EXPECT_EQ(Log.Log, "<><>");
  Log.Log.clear();
  L.BeginUpdate();
  L.BeginUpdate();
  L.Add("c");
  L.Delete(0);
  L.EndUpdate();
  // The outermost BeginUpdate announced the change. The edits inside and the inner EndUpdate stay
  // silent until the last EndUpdate reports the end.
  EXPECT_EQ(Log.Log, "<");
  L.EndUpdate();
  EXPECT_EQ(Log.Log, "<>");
  Log.Log.clear();
  L.SetText("x\ny\nz");
  EXPECT_EQ(Log.Log, "<>");
  Log.Log.clear();
  L.Clear();
  L.Clear();  // nothing to clear, nothing to tell
  EXPECT_EQ(Log.Log, "<>");
}

TEST(StringList, OwnedObjectsAreFreedByDeleteAndClearButNotByMove) {
  int Freed = 0;
  {
    TStringList L(true);
    L.AddObject("a", new TTracked(Freed));
    L.AddObject("b", new TTracked(Freed));
    L.AddObject("c", new TTracked(Freed));
    L.Add("d");
    TObject* B = L.Objects(1);
    // The target index counts after the line is taken out: from a, c, d the line goes to position
    // 3, the end.
    L.Move(1, 3);
    EXPECT_EQ(L.GetCommaText(), "a,c,d,b");
    EXPECT_EQ(L.Objects(3), B);
    EXPECT_EQ(Freed, 0);
    L.Exchange(0, 3);
    EXPECT_EQ(L.Objects(0), B);
    L.Delete(0);
    EXPECT_EQ(Freed, 1);
  }
  // The destructor of the list freed the two objects still in it.
  EXPECT_EQ(Freed, 3);

  // Kept lives on the stack, so a list that freed it would do lasting harm. Its own destructor
  // counts only after the last check.
  TTracked Kept(Freed);
  TStringList NotOwning;
  NotOwning.AddObject("k", &Kept);
  NotOwning.Clear();
  EXPECT_EQ(Freed, 3);
}

TEST(StringList, AssignCopiesAnExactListAndIsRegistered) {
  TStringList Src;
  Src.SetText("b\na\nb");
  Src.SetDelimiter(';');
  TStringList Dst(TDuplicates::dupIgnore, true, false);  // sorted: must not reorder or drop lines
  Dst.Add("old");
  Dst.Assign(&Src);
  EXPECT_EQ(Dst.ToStringArray(), (std::vector<std::string>{"b", "a", "b"}));
  // The sorted flag comes over from the source together with the lines; otherwise the copied order
  // could not stand.
  EXPECT_FALSE(Dst.GetSorted());
  EXPECT_EQ(Dst.GetDelimiter(), ';');
  // Assigning a list to itself must not clear the lines before they are read.
  Dst.Assign(&Dst);
  EXPECT_EQ(Dst.Count(), 3);

  TPersistent Other;
  EXPECT_EQ(MessageOf<EConvertError>([&] { Dst.Assign(&Other); }), "Cannot assign a TPersistent to a TStringList");

  EXPECT_EQ(Dst.ClassName(), "TStringList");
  EXPECT_TRUE(Dst.InheritsFrom(TStrings::StaticClass()));
  EXPECT_TRUE(Dst.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_EQ(TStrings::StaticClass()->Factory, nullptr);  // abstract
  TObject* Made = TStringList::StaticClass()->Create();
  EXPECT_NE(dynamic_cast<TStringList*>(Made), nullptr);
  Made->Free();
}

using StringListFiles = TTempDir;

TEST_F(StringListFiles, LoadDetectsTheByteOrderMark) {
  // The UTF-16 samples give their length because std::string would otherwise stop at the first
  // zero byte of the literal.
  struct TCase {
    const char* Name;
    std::string Bytes;
    TTextEncoding Encoding;
    bool BOM;
  } Cases[] = {
      {"utf8.txt", "K\xC3\xB6ln\r\nZ\xC3\xBCrich\n", TTextEncoding::teUTF8, false},
      {"utf8bom.txt", "\xEF\xBB\xBFK\xC3\xB6ln\nZ\xC3\xBCrich", TTextEncoding::teUTF8, true},
      {"utf16le.txt", std::string("\xFF\xFEK\0\xF6\0l\0n\0\n\0Z\0\xFC\0r\0i\0c\0h\0", 24), TTextEncoding::teUTF16LE, true},
      {"utf16be.txt", std::string("\xFE\xFF\0K\0\xF6\0l\0n\0\r\0\n\0Z\0\xFC\0r\0i\0c\0h", 26), TTextEncoding::teUTF16BE, true},
  };
  for (const TCase& C : Cases) {
    WriteBytes(Path(C.Name), C.Bytes);
    TStringList L;
    L.LoadFromFile(Path(C.Name));
    // Different encodings and breaks, with or without a last break, all give the same two UTF-8
    // lines.
    EXPECT_EQ(L.ToStringArray(), (std::vector<std::string>{"Köln", "Zürich"})) << C.Name;
    EXPECT_EQ(L.GetEncoding(), C.Encoding) << C.Name;
    EXPECT_EQ(L.GetWriteBOM(), C.BOM) << C.Name;
  }
  // A UTF-16 surrogate pair and an odd last byte.
  WriteBytes(Path("pair.txt"), std::string("\xFF\xFE\x3D\xD8\x00\xDEx", 7));
  TStringList L;
  L.LoadFromFile(Path("pair.txt"));
  // The two units join into one character. The single byte left over is half a unit and becomes
  // U+FFFD.
  EXPECT_EQ(L.GetText(), "😀\xEF\xBF\xBD\n");
}

TEST_F(StringListFiles, SaveWritesUtf8AndKeepsABomThatWasLoaded) {
  TStringList L;
  L.SetText("eins\nzwei ä");
  L.SaveToFile(Path("plain.txt"));
  EXPECT_EQ(ReadBytes(Path("plain.txt")), "eins\nzwei ä\n");

  WriteBytes(Path("bom.txt"), "\xEF\xBB\xBFone\ntwo\n");
  TStringList B;
  B.LoadFromFile(Path("bom.txt"));
  B.Add("three");
  B.SaveToFile(Path("bom.txt"));
  EXPECT_EQ(ReadBytes(Path("bom.txt")), "\xEF\xBB\xBFone\ntwo\nthree\n");

  WriteBytes(Path("le.txt"), std::string("\xFF\xFEo\0k\0", 6));
  TStringList U;
  U.LoadFromFile(Path("le.txt"));
  U.SaveToFile(Path("le.txt"));
  // The UTF-16 file is written back as UTF-8. That it had a mark is remembered, so the new file
  // starts with the UTF-8 mark.
  EXPECT_EQ(ReadBytes(Path("le.txt")), "\xEF\xBB\xBFok\n");

  TStringList Back;
  Back.LoadFromFile(Path("plain.txt"));
  // The saved file ends with a break that the set text lacked, but this adds no line on reading.
  EXPECT_TRUE(Back.Equals(L));
}

TEST_F(StringListFiles, MissingOrUnwritableFilesRaiseWithTheReason) {
  TStringList L;
  L.Add("keep");
  const std::string Missing = Path("missing.txt");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { L.LoadFromFile(Missing); }),
            "Cannot open file \"" + Missing + "\". No such file or directory");
  EXPECT_EQ(L.GetText(), "keep\n");  // a failed load keeps the lines
  EXPECT_EQ(MessageOf<EFOpenError>([&] { L.LoadFromFile(FDir); }),
            "Cannot open file \"" + FDir + "\". Is a directory");
  const std::string NoDir = Path("no/such.txt");
  // Saving does not create missing directories, so the error comes from the absent parent.
  EXPECT_EQ(MessageOf<EFCreateError>([&] { L.SaveToFile(NoDir); }),
            "Cannot create file \"" + NoDir + "\". No such file or directory");
}

TEST_F(StringListFiles, FileHelpers) {
  const std::string Deep = Path("x/y/z");
  // Creates all three levels at once and accepts a delimiter at the end.
  EXPECT_TRUE(ForceDirectories(Deep + "/"));
  EXPECT_TRUE(DirectoryExists(Deep));
  EXPECT_FALSE(FileExists(Deep));
  const std::string F = Deep + "/f.txt";
  WriteBytes(F, "1");
  EXPECT_TRUE(FileExists(F));
  EXPECT_FALSE(DirectoryExists(F));
  EXPECT_TRUE(RenameFile(F, F + ".bak"));
  EXPECT_FALSE(FileExists(F));
  EXPECT_TRUE(DeleteFile(F + ".bak"));
  // Deleting a file that is already gone answers false and raises nothing.
  EXPECT_FALSE(DeleteFile(F + ".bak"));
  EXPECT_FALSE(ForceDirectories(""));
}
