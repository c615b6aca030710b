/*
 * Keeps a registry tree of keys and values in memory and persists it as a text file with an
 * append-only journal beside it. Begin opens and locks the journal and brings the caller's tree up
 * to date, by replaying new journal lines or by a full reload. Append then adds one record made by
 * the record functions, and End drops the lock. When the journal outgrows the fold point, Compact
 * writes the whole tree to a temporary file, renames it over the main file and restarts the
 * journal. Append and Compact rely on an earlier Begin for writing.
 */
#include "RegistryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace win::regstore {

// ---------------------------------------------------------------------------------------------------
// Names

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// Orders names with ASCII letters folded to lower case; other bytes compare as unsigned values, so
// UTF-8 bytes sort after ASCII whatever the signedness of char. When one name is a prefix of the
// other the shorter comes first: "ab" against "ABC" ties for two characters, then 2 < 3 decides.
bool TCaseLess::operator()(const std::string& A, const std::string& B) const {
  const size_t N = std::min(A.size(), B.size());
  for (size_t I = 0; I < N; ++I) {
    const auto X = static_cast<unsigned char>(AsciiLower(A[I]));
    const auto Y = static_cast<unsigned char>(AsciiLower(B[I]));
    if (X != Y) return X < Y;
  }
  return A.size() < B.size();
}

// A name never has more characters than bytes, so counting is needed only when the byte length
// exceeds the limit. A two-byte character such as C3 A9 counts once, because A9 & C0 is 80 and is
// skipped.
bool KeyNameFits(std::string_view Name) {
  // Characters, not bytes: the bytes after the first of a UTF-8 sequence are not counted.
  if (Name.size() <= MaxKeyNameLength) return true;
  size_t Count = 0;
  for (const char C : Name)
    if ((static_cast<unsigned char>(C) & 0xC0) != 0x80 && ++Count > MaxKeyNameLength) return false;
  return true;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes make no difference. For A,
// two backslashes and B, the parts end at 1, 2 and 4; the middle one is empty and skipped, and
// Start becomes 5, past the size of 4, which ends the loop.
std::vector<std::string> SplitPath(std::string_view Path) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  while (Start <= Path.size()) {
    size_t End = Path.find('\\', Start);
    if (End == std::string_view::npos) End = Path.size();
    if (End > Start) Parts.emplace_back(Path.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

// ---------------------------------------------------------------------------------------------------
// The tree

namespace {
std::string AsciiLowerText(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiLower(C);
  return R;
}
}  // namespace

// FIndex maps the lower-cased name to a position in FValues. The pointer refers into FValues, so
// use it only until a value is next added, inserted or removed.
TRegValue* TKeyNode::FindValue(const std::string& ValueName) {
  auto It = FIndex.find(AsciiLowerText(ValueName));
  return It == FIndex.end() ? nullptr : &FValues[It->second];
}

// Expects that no value has this name in any ASCII case, which the parsers here check with
// FindValue first. With a duplicate, the index would point at the new entry and the old one would
// stay in the list, out of reach by name. The name is read before V is moved from.
void TKeyNode::AddValue(TRegValue V) {
  FIndex[AsciiLowerText(V.Name)] = FValues.size();
  FValues.push_back(std::move(V));
}

// Values at and after Index move up by one, so their positions are rewritten; the same pass
// registers the new value. Inserting at 1 into three values turns positions 1 and 2 into 2 and 3.
void TKeyNode::InsertValue(size_t Index, TRegValue V) {
  FValues.insert(FValues.begin() + static_cast<std::ptrdiff_t>(Index), std::move(V));
  Reindex(Index);
}

// The index entry has to go first, while the element still holds the name it is filed under. Later
// values then move down by one and are reindexed.
void TKeyNode::RemoveValue(size_t Index) {
  FIndex.erase(AsciiLowerText(FValues[Index].Name));
  FValues.erase(FValues.begin() + static_cast<std::ptrdiff_t>(Index));
  Reindex(Index);
}

// Overwrites positions but drops no entries, so the name of a removed value must already be gone
// from FIndex.
void TKeyNode::Reindex(size_t From) {
  for (size_t I = From; I < FValues.size(); ++I) FIndex[AsciiLowerText(FValues[I].Name)] = I;
}

TKeyNode* TKeyNode::FindSubKey(const std::string& KeyName) const {
  auto It = SubKeys.find(KeyName);
  return It == SubKeys.end() ? nullptr : It->second.get();
}

// Expects that FindSubKey found nothing for this name. emplace leaves an existing entry alone, and
// the new node would then be destroyed while its raw pointer is still returned. Ownership lies
// with SubKeys; Parent is a plain back pointer.
TKeyNode* TKeyNode::AddSubKey(const std::string& KeyName) {
  auto Node = std::make_shared<TKeyNode>();
  Node->Name = KeyName;
  Node->Parent = this;
  TKeyNode* Raw = Node.get();
  SubKeys.emplace(KeyName, std::move(Node));
  return Raw;
}

// Counts the ancestors: a root has depth 0 and a key directly below it has depth 1.
size_t TKeyNode::Depth() const {
  size_t D = 0;
  for (const TKeyNode* P = Parent; P; P = P->Parent) ++D;
  return D;
}

const char* const RootNames[RootCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

TRoots::TRoots() {
  for (int I = 0; I < RootCount; ++I) {
    Node[I] = std::make_shared<TKeyNode>();
    Node[I]->Name = RootNames[I];
  }
}

// Copies the bytes in the machine's own order, the inverse of BytesOfDWord. Data must hold at
// least sizeof(DWORD) bytes, as nothing is checked here.
DWORD DWordOf(const std::string& Data) {
  DWORD V = 0;
  std::memcpy(&V, Data.data(), sizeof V);
  return V;
}

std::string BytesOfDWord(DWORD V) { return std::string(reinterpret_cast<const char*>(&V), sizeof V); }

// Climbs to the topmost node and compares it by identity, not by name, so a node from another
// TRoots gives -1. The record functions use the result directly as an index into RootNames and
// therefore need a node that belongs to Roots.
int RootOf(const TKeyNode* Node, const TRoots& Roots) {
  while (Node->Parent) Node = Node->Parent;
  for (int I = 0; I < RootCount; ++I)
    if (Roots.Node[I].get() == Node) return I;
  return -1;
}

// Names are gathered from the key upwards and then reversed. The root's own name is left out: key
// B in key A gives A, B, and a root gives an empty path.
std::vector<std::string> PathOf(const TKeyNode* Node) {
  std::vector<std::string> Path;
  for (; Node->Parent; Node = Node->Parent) Path.push_back(Node->Name);
  std::reverse(Path.begin(), Path.end());
  return Path;
}

// Nodes are held by shared pointers and can outlive their removal from SubKeys. Removing the top
// key leaves the links below it untouched, so the flag is set on the whole subtree.
void MarkDeleted(TKeyNode& Node) {
  Node.Deleted = true;
  for (auto& [Name, Child] : Node.SubKeys) MarkDeleted(*Child);
}

// ---------------------------------------------------------------------------------------------------
// The text format

namespace {

constexpr const char* Header = "ov-registry";
constexpr int FormatVersion = 1;

const char HexDigits[] = "0123456789abcdef";

// Escaping line breaks keeps each entry on one line, which the line-based readers depend on. Other
// control bytes become \x and two digits, 0x1f giving \x1f, while bytes from 0x80 up are written
// as they are so that UTF-8 text stays readable. Tokenize undoes each of these escapes.
void AppendQuoted(std::string& Out, std::string_view Text) {
  Out += '"';
  for (const char Ch : Text) {
    const auto C = static_cast<unsigned char>(Ch);
    switch (C) {
      case '\\': Out += "\\\\"; break;
      case '"': Out += "\\\""; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (C < 0x20 || C == 0x7f) {
          Out += "\\x";
          Out += HexDigits[C >> 4];
          Out += HexDigits[C & 15];
        } else {
          Out += Ch;
        }
    }
  }
  Out += '"';
}

void AppendHex(std::string& Out, std::string_view Bytes) {
  Out += '"';
  for (const char Ch : Bytes) {
    const auto C = static_cast<unsigned char>(Ch);
    Out += HexDigits[C >> 4];
    Out += HexDigits[C & 15];
  }
  Out += '"';
}

// A null result makes AppendValue write the type as a number. ParseValue uses the same answer to
// refuse a number for a type that has a word, so each type has one spelling.
const char* TypeWord(DWORD Type) {
  switch (Type) {
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_DWORD: return "dword";
    case REG_BINARY: return "binary";
    default: return nullptr;
  }
}

void AppendKeyPath(std::string& Out, const char* Root, const std::vector<std::string>& Path) {
  Out += Root;
  for (const std::string& Name : Path) {
    Out += ' ';
    AppendQuoted(Out, Name);
  }
}

// <type> "Name" <data>
void AppendValue(std::string& Out, const TRegValue& V) {
  if (const char* Word = TypeWord(V.Type)) Out += Word;
  else Out += std::to_string(V.Type);
  Out += ' ';
  AppendQuoted(Out, V.Name);
  Out += ' ';
  if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) AppendQuoted(Out, V.Data);
  else if (V.Type == REG_DWORD) Out += std::to_string(DWordOf(V.Data));
  else AppendHex(Out, V.Data);
}

// A root gets a "key" line only when it has values, since the roots exist anyway; any other key
// gets one even when empty, or it would be lost on reading. Values must come before the subkeys
// because the parser attaches a value to the latest key line. Path serves as a stack shared by the
// recursion, so each push is matched by a pop.
void WriteKey(std::string& Out, const TKeyNode& Node, const char* Root, std::vector<std::string>& Path) {
  if (!Path.empty() || !Node.Values().empty()) {
    Out += "key ";
    AppendKeyPath(Out, Root, Path);
    Out += '\n';
    for (const auto& V : Node.Values()) {
      Out += "  value ";
      AppendValue(Out, V);
      Out += '\n';
    }
  }
  for (const auto& [Name, Child] : Node.SubKeys) {
    Path.push_back(Child->Name);
    WriteKey(Out, *Child, Root, Path);
    Path.pop_back();
  }
}

struct TParseError {
  std::string Reason;
};

// Quoted is kept because it carries meaning: names are quoted while entry words, roots and types
// are not, so a key named "dword" is not mistaken for a type.
struct TToken {
  bool Quoted = false;
  std::string Text;
};

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Splits a line at blanks and resolves escapes within quoted text. An empty or blank line gives no
// tokens, and a pair of quotes with nothing between them gives a token with empty text.
std::vector<TToken> Tokenize(std::string_view Line) {
  std::vector<TToken> Tokens;
  size_t I = 0;
  auto IsBlank = [](char C) { return C == ' ' || C == '\t'; };
  while (true) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    if (I >= Line.size()) break;
    TToken Tok;
    if (Line[I] == '"') {
      Tok.Quoted = true;
      ++I;
      bool Closed = false;
      while (I < Line.size()) {
        const char C = Line[I++];
        if (C == '"') {
          Closed = true;
          break;
        }
        if (C != '\\') {
          Tok.Text += C;
          continue;
        }
        // A backslash as the last character leaves Closed false, so the line is reported as
        // unterminated.
        if (I >= Line.size()) break;
        const char E = Line[I++];
        switch (E) {
          case '\\': Tok.Text += '\\'; break;
          case '"': Tok.Text += '"'; break;
          case 'n': Tok.Text += '\n'; break;
          case 'r': Tok.Text += '\r'; break;
          case 't': Tok.Text += '\t'; break;
          case 'x': {
            // Each digit is bounds-checked on its own, so a line that ends right after \x or after
            // one digit is refused and not read past its end.
            const int Hi = I < Line.size() ? HexValue(Line[I]) : -1;
            const int Lo = I + 1 < Line.size() ? HexValue(Line[I + 1]) : -1;
            if (Hi < 0 || Lo < 0) throw TParseError{"\\x must be followed by two hex digits"};
            Tok.Text += static_cast<char>(Hi * 16 + Lo);
            I += 2;
            break;
          }
          default: throw TParseError{std::string("unknown escape '\\") + E + "'"};
        }
      }
      if (!Closed) throw TParseError{"unterminated quoted text"};
      if (I < Line.size() && !IsBlank(Line[I])) throw TParseError{"a space must follow quoted text"};
    } else {
      while (I < Line.size() && !IsBlank(Line[I])) {
        if (Line[I] == '"') throw TParseError{"unexpected quote inside a word"};
        Tok.Text += Line[I++];
      }
    }
    Tokens.push_back(std::move(Tok));
  }
  return Tokens;
}

// Accepts plain digits only, without sign or blanks. Max is tested after each digit, so with the
// 32-bit limit used here V stays far below the point where 64 bits would wrap. For 4294967296 the
// tenth digit makes 429496729 * 10 + 6, one above the limit, and the answer is nullopt. Leading
// zeros count towards the 20 digits.
std::optional<uint64_t> ParseDecimal(const std::string& Text, uint64_t Max) {
  if (Text.empty() || Text.size() > 20) return std::nullopt;
  uint64_t V = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return std::nullopt;
    V = V * 10 + static_cast<uint64_t>(C - '0');
    if (V > Max) return std::nullopt;
  }
  return V;
}

// Both letter cases are accepted, and empty quoted text stands for zero bytes. The even length
// checked first is what makes reading I + 1 valid in the loop: "0aFF" becomes the bytes 0A and FF.
std::string ParseHex(const TToken& Tok) {
  if (!Tok.Quoted) throw TParseError{"hex bytes must be quoted"};
  if (Tok.Text.size() % 2 != 0) throw TParseError{"odd number of hex digits"};
  std::string Bytes;
  for (size_t I = 0; I < Tok.Text.size(); I += 2) {
    const int Hi = HexValue(Tok.Text[I]), Lo = HexValue(Tok.Text[I + 1]);
    if (Hi < 0 || Lo < 0) throw TParseError{"invalid hex digit"};
    Bytes += static_cast<char>(Hi * 16 + Lo);
  }
  return Bytes;
}

// Walks (and with Create makes) the key named by the tokens from First on: a root word, then quoted
// names; stops at the first unquoted token after the root and answers its index in End.
TKeyNode* ParseKeyPath(const std::vector<TToken>& Tokens, size_t First, TRoots& Roots, bool Create, size_t& End) {
  // The root word has to match one of RootNames exactly, including its case, and must not be
  // quoted. Syntax errors are thrown even where the key itself is missing.
  if (Tokens.size() <= First || Tokens[First].Quoted) throw TParseError{"a root name must follow"};
  TKeyNode* Node = nullptr;
  for (int I = 0; I < RootCount; ++I)
    if (Tokens[First].Text == RootNames[I]) Node = Roots.Node[I].get();
  if (!Node) throw TParseError{"unknown root '" + Tokens[First].Text + "'"};
  size_t I = First + 1;
  for (; I < Tokens.size() && Tokens[I].Quoted; ++I) {
    const TToken& Part = Tokens[I];
    if (Part.Text.empty()) throw TParseError{"empty key name"};
    if (Part.Text.find('\\') != std::string::npos) throw TParseError{"key name contains a backslash"};
    if (!KeyNameFits(Part.Text))
      throw TParseError{"key name longer than " + std::to_string(MaxKeyNameLength) + " characters"};
    // The root sits at First, so I - First is the level of the key being read: the first name
    // after the root is level 1.
    if (I - First > MaxKeyDepth) throw TParseError{"keys nest deeper than " + std::to_string(MaxKeyDepth) + " levels"};
    if (!Node) continue;  // the key does not exist (and is not to be made): only the syntax is checked
    TKeyNode* Child = Node->FindSubKey(Part.Text);
    // Without Create a missing key turns Node into null and it stays null for the rest of the
    // path. With Create the result is never null, which the "key" and "set" entries depend on.
    Node = Child ? Child : Create ? Node->AddSubKey(Part.Text) : nullptr;
  }
  End = I;
  return Node;
}

// <type> "Name" <data> at Tokens[First..First+2].
TRegValue ParseValue(const std::vector<TToken>& Tokens, size_t First) {
  // Requiring exactly three tokens from First on makes the accesses below valid and also refuses
  // anything trailing after the data.
  if (Tokens.size() != First + 3) throw TParseError{"a value needs a type, a name and data"};
  if (Tokens[First].Quoted) throw TParseError{"the value type must not be quoted"};
  if (!Tokens[First + 1].Quoted) throw TParseError{"the value name must be quoted"};
  TRegValue V;
  V.Name = Tokens[First + 1].Text;
  const std::string& TypeText = Tokens[First].Text;
  const TToken& Data = Tokens[First + 2];
  if (TypeText == "sz" || TypeText == "expand_sz") {
    V.Type = TypeText == "sz" ? REG_SZ : REG_EXPAND_SZ;
    if (!Data.Quoted) throw TParseError{"string data must be quoted"};
    // A NUL can get here through the escape \x00, so the check has to look at the decoded text.
    if (Data.Text.find('\0') != std::string::npos) throw TParseError{"string data contains a NUL character"};
    V.Data = Data.Text;
  } else if (TypeText == "dword") {
    V.Type = REG_DWORD;
    // A quoted number counts as no number and ends in the same error as one out of range.
    const auto N = Data.Quoted ? std::nullopt : ParseDecimal(Data.Text, 0xFFFFFFFFull);
    if (!N) throw TParseError{"dword data must be a number from 0 to 4294967295"};
    V.Data = BytesOfDWord(static_cast<DWORD>(*N));
  } else if (TypeText == "binary") {
    V.Type = REG_BINARY;
    V.Data = ParseHex(Data);
  } else if (const auto N = ParseDecimal(TypeText, 0xFFFFFFFFull)) {
    V.Type = static_cast<DWORD>(*N);
    // Numbers are meant for types without a word; their data is hex, as for binary.
    if (TypeWord(V.Type)) throw TParseError{"type " + TypeText + " must be written as '" + TypeWord(V.Type) + "'"};
    V.Data = ParseHex(Data);
  } else {
    throw TParseError{"unknown value type '" + TypeText + "'"};
  }
  return V;
}

void ParseMainLine(std::string_view Line, bool First, TRoots& Roots, TKeyNode*& Current) {
  const std::vector<TToken> Tokens = Tokenize(Line);
  // The header must be checked before the test for an empty line, so that a blank first line is an
  // error and not skipped.
  if (First) {
    if (Tokens.size() != 2 || Tokens[0].Quoted || Tokens[0].Text != Header)
      throw TParseError{std::string("missing header '") + Header + " " + std::to_string(FormatVersion) + "'"};
    if (Tokens[1].Quoted || Tokens[1].Text != std::to_string(FormatVersion))
      throw TParseError{"unsupported format version '" + Tokens[1].Text + "' (this program reads version " +
                        std::to_string(FormatVersion) + ")"};
    return;
  }
  if (Tokens.empty()) return;
  const TToken& Kind = Tokens[0];
  if (Kind.Quoted) throw TParseError{"an entry must start with 'key' or 'value'"};
  if (Kind.Text == "key") {
    if (Tokens.size() < 2 || Tokens[1].Quoted) throw TParseError{"'key' must be followed by a root name"};
    size_t End = 0;
    // Current lives in the caller and carries the key from one line to the values that follow. A
    // key that is named a second time is found again and simply continues.
    Current = ParseKeyPath(Tokens, 1, Roots, true, End);
    if (End != Tokens.size()) throw TParseError{"key names must be quoted"};
    return;
  }
  if (Kind.Text != "value") throw TParseError{"unknown entry '" + Kind.Text + "'"};
  if (!Current) throw TParseError{"value before any key"};
  TRegValue V = ParseValue(Tokens, 1);
  // Names that differ only in ASCII case count as duplicates here, because FindValue ignores it.
  // The journal's "set" replaces the old data in the same situation.
  if (Current->FindValue(V.Name)) throw TParseError{"duplicate value '" + V.Name + "'"};
  Current->AddValue(std::move(V));
}

constexpr const char* JournalHeader = "ov-registry-journal";

// One journal line applied to the tree. Each line sets a state (a key there or gone, a value with
// its data or gone), so applying lines again over a tree that has them already changes nothing.
void ApplyJournalLine(std::string_view Line, TRoots& Roots) {
  const std::vector<TToken> Tokens = Tokenize(Line);
  if (Tokens.empty()) return;
  const TToken& Kind = Tokens[0];
  if (Kind.Quoted) throw TParseError{"an entry must start with a word"};
  size_t End = 0;
  if (Kind.Text == "key") {
    ParseKeyPath(Tokens, 1, Roots, true, End);
    if (End != Tokens.size()) throw TParseError{"key names must be quoted"};
  } else if (Kind.Text == "delete-key") {
    TKeyNode* Node = ParseKeyPath(Tokens, 1, Roots, false, End);
    if (End != Tokens.size()) throw TParseError{"key names must be quoted"};
    // A key that is already gone is no error, which replaying needs, and a root is left in place
    // because it has no parent to be removed from.
    if (!Node || !Node->Parent) return;
    auto It = Node->Parent->SubKeys.find(Node->Name);
    // SubKeys may hold the last reference, so this one keeps the node alive across the erase until
    // its subtree has been marked.
    std::shared_ptr<TKeyNode> Keep = It->second;
    Node->Parent->SubKeys.erase(It);
    MarkDeleted(*Keep);
  } else if (Kind.Text == "set") {
    TKeyNode* Node = ParseKeyPath(Tokens, 1, Roots, true, End);
    // The unquoted type word ends the key path, so End is where the value begins. In set
    // HKEY_CURRENT_USER "A" dword "N" 5 the path stops at token 3, and the 6 tokens match the 3 +
    // 3 that ParseValue demands.
    TRegValue V = ParseValue(Tokens, End);
    // An existing value keeps its position and the spelling of its name; only type and data are
    // replaced.
    if (TRegValue* Old = Node->FindValue(V.Name)) {
      Old->Type = V.Type;
      Old->Data = std::move(V.Data);
    } else {
      Node->AddValue(std::move(V));
    }
  } else if (Kind.Text == "delete-value") {
    if (Tokens.size() < 3 || !Tokens[1].Quoted) throw TParseError{"'delete-value' needs a quoted name and a key"};
    TKeyNode* Node = ParseKeyPath(Tokens, 2, Roots, false, End);
    if (End != Tokens.size()) throw TParseError{"key names must be quoted"};
    if (!Node) return;
    if (const TRegValue* V = Node->FindValue(Tokens[1].Text)) Node->RemoveValue(Node->IndexOf(V));
  } else {
    throw TParseError{"unknown entry '" + Kind.Text + "'"};
  }
}

std::string PathRecord(const char* Word, int Root, const std::vector<std::string>& Path) {
  std::string Out = Word;
  Out += ' ';
  AppendKeyPath(Out, RootNames[Root], Path);
  Out += '\n';
  return Out;
}

// Calls Line for each line of Text from Start on (without its LF and a CR before it) and its number;
// only complete lines unless AllLines. Answers where the lines taken end.
template <typename F>
size_t ForEachLine(const std::string& Text, size_t Start, int FirstNumber, bool AllLines, F&& Line) {
  // An unfinished last line is left out unless AllLines, and the answer then points at its start.
  // For "a", LF, "bc" the result is 2 without AllLines and 4 with it.
  int Number = FirstNumber;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) {
      if (!AllLines) break;
      End = Text.size();
    }
    std::string_view L(Text.data() + Start, End - Start);
    if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
    Line(L, Number++);
    // A last line without LF has End at the size of the text, so End + 1 would lie one past it.
    Start = std::min(Text.size(), End + 1);
  }
  return Start;
}

}  // namespace

// The output reads back through ParseMainText; empty roots give the header line alone.
std::string Serialize(const TRoots& Roots) {
  std::string Out = std::string(Header) + " " + std::to_string(FormatVersion) + "\n";
  for (int I = 0; I < RootCount; ++I) {
    std::vector<std::string> Path;
    WriteKey(Out, *Roots.Node[I], RootNames[I], Path);
  }
  return Out;
}

void ParseMainText(const std::string& Text, TRoots& Roots, const std::string& Label) {
  TKeyNode* Current = nullptr;
  auto Parse = [&](std::string_view Line, int Number) {
    const size_t FirstChar = Line.find_first_not_of(" \t");
    if (Number > 1 && FirstChar != std::string_view::npos && Line[FirstChar] == '#') return;
    try {
      ParseMainLine(Line, Number == 1, Roots, Current);
    } catch (const TParseError& E) {
      throw ERegistryException("Registry file '" + Label + "' is malformed at line " + std::to_string(Number) +
                               ": " + E.Reason);
    }
  };
  if (Text.empty()) Parse("", 1);  // an empty file lacks its header
  ForEachLine(Text, 0, 1, true, Parse);
}

std::string KeyRecord(const TKeyNode& Node, const TRoots& Roots) {
  return PathRecord("key", RootOf(&Node, Roots), PathOf(&Node));
}

// Takes the root and path instead of a node, so the record can be made when the key is no longer
// in the tree.
std::string DeleteKeyRecord(int Root, const std::vector<std::string>& Path) {
  return PathRecord("delete-key", Root, Path);
}

std::string SetValueRecord(const TKeyNode& Node, const TRoots& Roots, const TRegValue& Value) {
  std::string Out = "set ";
  AppendKeyPath(Out, RootNames[RootOf(&Node, Roots)], PathOf(&Node));
  Out += ' ';
  AppendValue(Out, Value);
  Out += '\n';
  return Out;
}

// The value name goes before the root word. After the key path it would be one more quoted token
// and read as another key name.
std::string DeleteValueRecord(const TKeyNode& Node, const TRoots& Roots, const std::string& Name) {
  std::string Out = "delete-value ";
  AppendQuoted(Out, Name);
  Out += ' ';
  AppendKeyPath(Out, RootNames[RootOf(&Node, Roots)], PathOf(&Node));
  Out += '\n';
  return Out;
}

// ---------------------------------------------------------------------------------------------------
// The file store

namespace {

namespace fs = std::filesystem;

// The journal is folded into the main file once it holds more than the main file (and at least
// this much), so a change costs the same whatever the size of the registry.
constexpr off_t KFoldAtLeast = 64 * 1024;
// How far past that point the journal may grow while folds fail, before changes are refused.
constexpr off_t KJournalBoundFactor = 4;

// An errno of 0 would give a text that speaks of success, so it is reported as an I/O error.
std::string Reason(int Err) { return std::strerror(Err ? Err : EIO); }

// Reads the whole file; false with errno set when it cannot.
bool ReadAll(int Fd, off_t From, std::string& Out) {
  char Buf[65536];
  // pread works from its own offset and leaves the descriptor's position alone, which is why
  // Append seeks before it writes. Text is added to Out without clearing it.
  off_t At = From;
  for (;;) {
    const ssize_t N = pread(Fd, Buf, sizeof Buf, At);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (N == 0) return true;
    Out.append(Buf, static_cast<size_t>(N));
    At += N;
  }
}

// Two draws fill the upper and lower half of 64 bits, printed as 16 zero-padded hex digits; the
// 17th byte of Buf is for the terminating NUL.
std::string NewGeneration() {
  std::random_device R;
  const uint64_t G = (uint64_t{R()} << 32) ^ R();
  char Buf[17];
  std::snprintf(Buf, sizeof Buf, "%016llx", static_cast<unsigned long long>(G));
  return Buf;
}

// Reload compares the part before the generation literally, so the two must be changed together.
std::string JournalHeaderLine(const std::string& Generation) {
  return std::string(JournalHeader) + " 1 " + Generation + "\n";
}

}  // namespace

TFileStore::TFileStore(std::string FileName) : FFileName(std::move(FileName)) {}

TFileStore::~TFileStore() {
  if (FJournal >= 0) close(FJournal);
}

// Compact renames a new file over FTarget, which would replace the link itself if FTarget still
// named one. The limit of 40 steps ends a loop of links, and a relative link is resolved against
// the folder that holds it.
void TFileStore::ResolvePaths() {
  // Follow a chain of symlinks to the file itself, which need not exist yet.
  std::error_code Ec;
  fs::path P(FFileName);
  for (int I = 0; I < 40 && fs::is_symlink(P, Ec); ++I) {
    const fs::path Link = fs::read_symlink(P, Ec);
    if (Ec) break;
    P = Link.is_absolute() ? Link : P.parent_path() / Link;
  }
  FTarget = P.string();
  FJournalName = FTarget + ".journal";
}

// Identifies the main file's state so that Begin can tell whether it must be read again. A fold
// changes the inode, since a new file is renamed into place; size and time show edits made within
// the same file. If stat fails, the default stamp is returned.
TFileStore::TStamp TFileStore::StampOfMain() const {
  TStamp S;
  struct stat St;
  if (stat(FTarget.c_str(), &St) != 0) return S;
  S.Exists = true;
  S.Dev = St.st_dev;
  S.Ino = St.st_ino;
  S.Size = St.st_size;
  S.MTimeNs = int64_t{St.st_mtim.tv_sec} * 1000000000 + St.st_mtim.tv_nsec;
  return S;
}

// Returns true when the journal is usable or simply absent, so FJournal may still be negative if
// Create is false. It returns false with Error when changes are impossible though reading can go
// on, and throws when an existing journal cannot even be read. Begin calls it before flock,
// because a lock belongs to the open file and would be lost when the descriptor is swapped.
bool TFileStore::OpenJournal(bool Create, std::string& Error) {
  if (FJournal >= 0) {
    if (FJournalWriteError.empty()) return true;
    // Opened for reading only: a change tries again, as the file may be writable by now.
    const int Fd = open(FJournalName.c_str(), O_RDWR | O_CLOEXEC);
    if (Fd < 0 || !Create) {
      if (Fd >= 0) close(Fd);
      Error = FJournalWriteError;
      return false;
    }
    close(FJournal);
    FJournal = Fd;
    FJournalWriteError.clear();
    return true;
  }
  FJournal = open(FJournalName.c_str(), O_RDWR | O_CLOEXEC);
  if (FJournal < 0 && errno != ENOENT) {
    // Another user's file, or a read-only file system: the changes it holds are still read (and
    // locked against, which flock allows on a descriptor opened for reading); only changes fail.
    Error = "cannot open '" + FJournalName + "' for writing: " + Reason(errno);
    FJournal = open(FJournalName.c_str(), O_RDONLY | O_CLOEXEC);
    if (FJournal < 0)
      throw ERegistryException("Registry journal '" + FJournalName + "' cannot be read: " + Reason(errno));
    FJournalWriteError = Error;
    return false;
  }
  if (FJournal >= 0 || !Create) return true;
  const fs::path Dir = fs::path(FTarget).parent_path();
  std::error_code Ec;
  if (!Dir.empty()) fs::create_directories(Dir, Ec);
  if (Ec) {
    Error = "cannot create the folder '" + Dir.string() + "': " + Ec.message();
    return false;
  }
  // The journal holds what the main file holds: it gets the main file's permissions.
  struct stat St;
  const mode_t Mode = stat(FTarget.c_str(), &St) == 0 ? (St.st_mode & 0777) : 0600;
  FJournal = open(FJournalName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, Mode);
  if (FJournal < 0) {
    Error = "cannot create '" + FJournalName + "': " + Reason(errno);
    return false;
  }
  // The mode given to open is reduced by the umask, so it is set again explicitly.
  fchmod(FJournal, Mode);
  return true;
}

void TFileStore::RemoveStaleTemporaries() {
  // Temporary files are written only while the lock is held exclusively: one seen now was left by a
  // process that died while folding.
  const fs::path Target(FTarget);
  // Must match the name pattern that Compact gives to mkostemp.
  const std::string Prefix = "." + Target.filename().string() + ".tmp-";
  fs::path Dir = Target.parent_path();
  if (Dir.empty()) Dir = ".";
  DIR* D = opendir(Dir.c_str());
  if (!D) return;
  while (const dirent* E = readdir(D))
    if (std::strncmp(E->d_name, Prefix.c_str(), Prefix.size()) == 0) unlinkat(dirfd(D), E->d_name, 0);
  closedir(D);
}

// Each Begin that returns is to be followed by End; one that throws has already released the lock.
// An OpenJournal failure is only remembered in FBeginError, so reading goes on while Append and
// Compact refuse. Reloaded tells the caller that the whole tree was replaced, so node pointers
// taken earlier no longer belong to Roots.
void TFileStore::Begin(bool Write, TRoots& Roots, bool& Reloaded) {
  Reloaded = false;
  if (FTarget.empty()) ResolvePaths();
  std::string Error;
  FBeginError.clear();
  if (!OpenJournal(Write, Error)) FBeginError = Error;  // raises when the journal cannot be read at all
  if (FJournal >= 0) {
    // A signal can interrupt the wait for the lock, so it is repeated. Readers share the lock and
    // a writer holds it alone.
    while (flock(FJournal, Write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
    FLocked = true;
  }
  try {
    struct stat St;
    const off_t JournalSize = FJournal >= 0 && fstat(FJournal, &St) == 0 ? St.st_size : 0;
    // The tree in memory can be carried forward only if the main file is unchanged and the journal
    // still reaches at least as far as was read; a shorter or vanished journal forces a full
    // reload.
    if (!FLoaded || StampOfMain() != FMain || JournalSize < FJournalDone || (FJournal < 0 && FJournalDone > 0)) {
      Reload(Roots);
      Reloaded = true;
    } else if (JournalSize > FJournalDone) {
      std::string Tail;
      if (!ReadAll(FJournal, FJournalDone, Tail))
        throw ERegistryException("Registry journal '" + FJournalName + "' cannot be read: " + Reason(errno));
      // A journal started anew (by a fold elsewhere) begins with another header: read it all again.
      if (FJournalDone == 0 || Tail.compare(0, std::strlen(JournalHeader), JournalHeader) == 0) {
        Reload(Roots);
        Reloaded = true;
      } else {
        // Only the lines added since the last Begin are replayed, directly on the live tree, so
        // untouched nodes stay where they are.
        ApplyJournal(Roots, Tail, 0, FJournalLines + 1);
      }
    }
  } catch (...) {
    End();
    throw;
  }
}

void TFileStore::End() {
  if (FLocked) flock(FJournal, LOCK_UN);
  FLocked = false;
}

// Everything is built in Fresh and moved into Roots at the end, so a read or parse error leaves
// the caller's tree as it was.
void TFileStore::Reload(TRoots& Roots) {
  RemoveStaleTemporaries();
  TRoots Fresh;
  // The stamp is taken before reading. If the file changes in between, FMain differs from the next
  // stamp and the following Begin reads it again.
  const TStamp Main = StampOfMain();
  if (Main.Exists) {
    const int Fd = open(FTarget.c_str(), O_RDONLY | O_CLOEXEC);
    std::string Text;
    if (Fd < 0 || !ReadAll(Fd, 0, Text)) {
      // close may change errno, so the cause is saved first.
      const int Err = errno;
      if (Fd >= 0) close(Fd);
      throw ERegistryException("Registry file '" + FFileName + "': cannot be read: " + Reason(Err));
    }
    close(Fd);
    ParseMainText(Text, Fresh, FFileName);
  }
  // The counters must be reset before ApplyJournal, which adds to them.
  FGeneration.clear();
  FJournalDone = 0;
  FJournalLines = 0;
  if (FJournal >= 0) {
    std::string Text;
    if (!ReadAll(FJournal, 0, Text))
      throw ERegistryException("Registry journal '" + FJournalName + "' cannot be read: " + Reason(errno));
    const size_t HeaderEnd = Text.find('\n');
    // A header without its LF counts as no journal. FGeneration then stays empty, and that makes
    // the next Append start the journal afresh.
    if (HeaderEnd != std::string::npos) {
      const std::string_view Header(Text.data(), HeaderEnd);
      const std::string Expected = std::string(JournalHeader) + " 1 ";
      if (Header.substr(0, Expected.size()) != Expected || Header.size() == Expected.size())
        throw ERegistryException("Registry journal '" + FJournalName + "' is malformed at line 1: missing header '" +
                                 Expected + "<generation>'");
      FGeneration = std::string(Header.substr(Expected.size()));
      FJournalDone = static_cast<off_t>(HeaderEnd + 1);
      FJournalLines = 1;
      ApplyJournal(Fresh, Text, HeaderEnd + 1, 2);
    }
  }
  Roots = std::move(Fresh);
  FMain = Main;
  FLoaded = true;
}

// FJournalDone advances over complete lines only. With 50 bytes done and 30 new ones of which 20
// form whole lines, it becomes 70; the other 10 are read again by a later Begin, once their line
// may be complete.
void TFileStore::ApplyJournal(TRoots& Roots, const std::string& Text, size_t Start, int FirstLine) {
  const size_t End = ForEachLine(Text, Start, FirstLine, false, [&](std::string_view Line, int Number) {
    try {
      ApplyJournalLine(Line, Roots);
    } catch (const TParseError& E) {
      FLoaded = false;  // the tree may hold part of the journal: read everything again next time
      throw ERegistryException("Registry journal '" + FJournalName + "' is malformed at line " +
                               std::to_string(Number) + ": " + E.Reason);
    }
    ++FJournalLines;
  });
  FJournalDone += static_cast<off_t>(End - Start);
}

bool TFileStore::WriteAll(int Fd, std::string_view Text, const std::string& What, std::string& Error) {
  size_t Limit = Text.size();
  bool Injected = false;
  // A pending fault applies to one call and is then cleared, even if the text is too short to
  // reach it. Set to 10 with 30 bytes to write, the first 10 are really written before the failure
  // is reported, which imitates a partly written record.
  if (FHasWriteFault) {
    Injected = FWriteFault < Limit;
    Limit = std::min(Limit, FWriteFault);
    FHasWriteFault = false;
  }
  // write may take fewer bytes than asked for, so the loop goes on from Done.
  size_t Done = 0;
  while (Done < Limit) {
    const ssize_t N = write(Fd, Text.data() + Done, Limit - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      Error = "cannot write '" + What + "': " + Reason(errno);
      return false;
    }
    Done += static_cast<size_t>(N);
  }
  if (Injected) {
    Error = "cannot write '" + What + "': injected write fault after " + std::to_string(Limit) + " bytes";
    return false;
  }
  return true;
}

// Discards every record in the journal, so call it only when the main file already holds them or
// the journal has no complete header.
bool TFileStore::StartJournal(std::string& Error) {
  const std::string Generation = NewGeneration();
  const std::string Header = JournalHeaderLine(Generation);
  if (ftruncate(FJournal, 0) != 0 || lseek(FJournal, 0, SEEK_SET) != 0) {
    Error = "cannot empty '" + FJournalName + "': " + Reason(errno);
    return false;
  }
  // The state is reset before the header is written: if that fails, the empty FGeneration makes
  // the next Append try again.
  FJournalDone = 0;
  FJournalLines = 0;
  FGeneration.clear();
  std::string Failure;
  if (!WriteAll(FJournal, Header, FJournalName, Failure)) {
    if (ftruncate(FJournal, 0) != 0) {
      // an unfinished header is read as no journal at all
    }
    Error = Failure;
    return false;
  }
  FGeneration = Generation;
  FJournalDone = static_cast<off_t>(Header.size());
  FJournalLines = 1;
  return true;
}

// The larger of 64 KiB and the main file's size. A 10 KiB file is folded past 64 KiB of journal, a
// 1 MiB file past 1 MiB, and Append's bounds are four times that.
off_t TFileStore::FoldPoint() const { return std::max(KFoldAtLeast, FMain.Size); }

// Roots must already contain the change that Record describes: a fold writes Roots to the main
// file and then empties the journal, so a change missing from Roots would be lost with it.
bool TFileStore::Append(const std::string& Record, const TRoots& Roots, std::string& Error) {
  if (!FBeginError.empty()) {
    Error = FBeginError;
    return false;
  }
  // A main file nobody may write stays as it is, journal or not.
  struct stat St;
  if (stat(FTarget.c_str(), &St) == 0 && ((St.st_mode & 0222) == 0 || access(FTarget.c_str(), W_OK) != 0)) {
    Error = "the file is read-only";
    return false;
  }
  // Folds that keep failing (a directory nobody may create the new file in) would let the journal
  // grow without end: past a bound the change is refused, with the reason the fold fails.
  if (FJournalDone + static_cast<off_t>(Record.size()) > KJournalBoundFactor * FoldPoint()) {
    std::string FoldError;
    if (!Compact(Roots, FoldError)) {
      Error = "the journal '" + FJournalName + "' has grown past " + std::to_string(KJournalBoundFactor) +
              " times its size for folding and cannot be folded into the file: " + FoldError;
      return false;
    }
  }
  // This comes after the possible fold above, which restarts the journal itself but may leave
  // FGeneration empty if the new header could not be written.
  if (FGeneration.empty()) {
    if (!StartJournal(Error)) return false;
  } else if (fstat(FJournal, &St) == 0 && St.st_size != FJournalDone) {
    // The unfinished line of a writer that was killed: cut it off before adding after it.
    if (ftruncate(FJournal, FJournalDone) != 0) {
      Error = "cannot repair '" + FJournalName + "': " + Reason(errno);
      return false;
    }
  }
  // Neither pread nor ftruncate moves the write position, so it is set to the end of the last
  // complete line.
  if (lseek(FJournal, FJournalDone, SEEK_SET) != FJournalDone || !WriteAll(FJournal, Record, FJournalName, Error)) {
    if (Error.empty()) Error = "cannot write '" + FJournalName + "': " + Reason(errno);
    if (ftruncate(FJournal, FJournalDone) != 0) {
      // the unfinished line is ignored by readers and cut off by the next writer
    }
    return false;
  }
  // Counted only after the whole record is written, so a failed append leaves FJournalDone at the
  // end of the previous record.
  FJournalDone += static_cast<off_t>(Record.size());
  ++FJournalLines;
  if (FJournalDone > FoldPoint()) {
    std::string Ignored;  // the change is safe in the journal; the next change tries again
    Compact(Roots, Ignored);
  }
  return true;
}

// Writes the complete tree to a temporary file and swaps it in by rename, so a reader opening the
// main file gets either the old or the new content. A failure before the rename leaves both the
// main file and the journal untouched.
bool TFileStore::Compact(const TRoots& Roots, std::string& Error) {
  if (!FBeginError.empty()) {
    Error = FBeginError;
    return false;
  }
  const fs::path Target(FTarget);
  fs::path Dir = Target.parent_path();
  if (Dir.empty()) Dir = ".";
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // mkostemp replaces the X characters in place, so Temp holds the real name afterwards.
  std::string Temp = (Dir / ("." + Target.filename().string() + ".tmp-XXXXXX")).string();
  const int Fd = mkostemp(Temp.data(), O_CLOEXEC);
  if (Fd < 0) {
    Error = "cannot create a temporary file in '" + Dir.string() + "': " + Reason(errno);
    return false;
  }
  auto Fail = [&](const std::string& What) {
    if (Error.empty()) Error = What;
    close(Fd);
    unlink(Temp.c_str());
    return false;
  };
  // The new file keeps the old one's permissions (and owner, where that may be given).
  struct stat St;
  if (stat(FTarget.c_str(), &St) == 0) {
    fchmod(Fd, St.st_mode & 07777);
    if (fchown(Fd, St.st_uid, St.st_gid) != 0) {
      // only the owner or root may hand a file over; the file stays ours
    }
  }
  // Fail keeps a message that is already in Error, so text left there by the caller would hide the
  // real cause.
  Error.clear();
  if (!WriteAll(Fd, Serialize(Roots), Temp, Error)) return Fail(Error);
  // The data must reach the disk before the rename; otherwise a crash could leave the main file's
  // name on incomplete content.
  if (fsync(Fd) != 0) return Fail("cannot flush '" + Temp + "': " + Reason(errno));
  // Handled without Fail, which would close the same descriptor a second time.
  if (close(Fd) != 0) {
    Error = "cannot close '" + Temp + "': " + Reason(errno);
    unlink(Temp.c_str());
    return false;
  }
  if (rename(Temp.c_str(), FTarget.c_str()) != 0) {
    Error = "cannot replace '" + FTarget + "': " + Reason(errno);
    unlink(Temp.c_str());
    return false;
  }
  // Make the rename durable before the journal lets go of the changes.
  const int DirFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd >= 0) {
    fsync(DirFd);
    close(DirFd);
  }
  // Records the new file as the known one, so that the next Begin does not reload because of this
  // store's own fold.
  FMain = StampOfMain();
  // Should this fail, the journal keeps changes the main file has too; applying them again over it
  // changes nothing.
  std::string Ignored;
  StartJournal(Ignored);
  return true;
}

}  // namespace win::regstore
