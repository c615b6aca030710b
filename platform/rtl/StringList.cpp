/*
 * Keeps lists of strings, with an optional object per line, and converts them to and from text,
 * delimited text and files. TStrings builds its operations on a few basic ones such as Get, Insert
 * and Delete; TStringList supplies the storage. Its lines are views, either into one block that
 * holds a whole text or to a copy of their own, and OwnsText tells which must be freed. Changing
 * and Changed surround a change and stay silent inside BeginUpdate and EndUpdate, so a compound
 * operation reports once. A sorted list is searched by halves, so its order must match
 * CompareStrings.
 */
#include "rtl/StringList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <typeinfo>

#include <sys/stat.h>

#include "rtl/ClassBuilder.h"

namespace rtl {

namespace {

constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SDuplicateString = "String list does not allow duplicates";
constexpr const char* SSortedListError = "Operation not allowed on sorted list";

// Holds change notifications back for the guard's lifetime, also when an operation fails.
class TUpdateGuard {
public:
  explicit TUpdateGuard(TStrings& S) : FStrings(S) { FStrings.BeginUpdate(); }
  ~TUpdateGuard() { FStrings.EndUpdate(); }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  TStrings& FStrings;
};

// Unsigned, so that bytes of 0x80 and above, as in UTF-8 letters, do not count as control
// characters.
bool IsBlankOrControl(unsigned char C) { return C <= ' '; }

// The number of lines ForEachTextLine finds; a text with line feeds alone is counted 16 bytes at a time.
std::size_t CountTextLines(std::string_view Text, std::string_view LineBreak) {
  const std::size_t N = Text.size();
  if (N == 0) return 0;
  std::size_t Lines = 0;
#if defined(__SSE2__)
  // With no carriage return in the text, a line feed is the one break to look for. "a\nb" has one
  // feed and two lines, "a\nb\n" has two feeds and two lines.
  if ((LineBreak == "\n" || LineBreak == "\r\n" || LineBreak == "\r") && !std::memchr(Text.data(), '\r', N)) {
    const __m128i Break = _mm_set1_epi8('\n');
    std::size_t I = 0;
    for (; I + 16 <= N; I += 16) {
      const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + I));
      // The comparison sets matching bytes to 0xFF, movemask packs them into 16 bits, and the bits
      // set are the line feeds of the block.
      Lines += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Break)))));
    }
    for (; I < N; ++I) Lines += Text[I] == '\n';
    return Lines + (N > 0 && Text[N - 1] != '\n');  // a last line without a break
  }
#endif
  ForEachTextLine(Text, LineBreak, [&Lines](std::string_view) { ++Lines; });
  return Lines;
}


}  // namespace

// --- TStrings ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TStrings, "System.Classes") {}

void TStrings::Error(const char* Msg, int Data) const { throw EListError(Format(Msg, Data)); }

void TStrings::IndexError(int Index) const { Error(SListIndexError, Index); }

// The object is read before Delete takes the line away, and goes back in with the new text.
void TStrings::Put(int Index, const std::string& S) {
  TUpdateGuard G(*this);
  TObject* O = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, O);
}

TObject* TStrings::GetObject(int Index) const { return nullptr; }

void TStrings::PutObject(int Index, TObject* AObject) {}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  TUpdateGuard G(*this);
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const std::string& S) {
  int Result = GetCount();
  Insert(Result, S);
  return Result;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  TUpdateGuard G(*this);
  int Result = Add(S);
  // At the index Add returned, since a list may place the line elsewhere than at the end.
  PutObject(Result, AObject);
  return Result;
}

void TStrings::AddStrings(const TStrings& Strings) {
  TUpdateGuard G(*this);
  // Count first: adding a list to itself adds its lines once.
  const int N = Strings.GetCount();
  for (int I = 0; I < N; ++I) AddObject(Strings.Get(I), Strings.GetObject(I));
}

void TStrings::AddStrings(const std::vector<std::string>& Strings) {
  TUpdateGuard G(*this);
  for (const std::string& S : Strings) Add(S);
}

void TStrings::Exchange(int Index1, int Index2) {
  TUpdateGuard G(*this);
  std::string S1 = Get(Index1), S2 = Get(Index2);
  TObject* O1 = GetObject(Index1);
  TObject* O2 = GetObject(Index2);
  Put(Index1, S2);
  PutObject(Index1, O2);
  Put(Index2, S1);
  PutObject(Index2, O1);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TUpdateGuard G(*this);
  std::string S = Get(CurIndex);
  TObject* O = GetObject(CurIndex);
  PutObject(CurIndex, nullptr);  // a list owning its objects must not free this one on Delete
  Delete(CurIndex);
  // NewIndex counts after the removal: moving 0 to 2 in A B C D leaves B C D, and A goes in at 2,
  // giving B C A D.
  InsertObject(NewIndex, S, O);
}

int TStrings::IndexOf(const std::string& S) const {
  const int N = GetCount();
  for (int I = 0; I < N; ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

int TStrings::IndexOfName(const std::string& Name) const {
  const int N = GetCount();
  for (int I = 0; I < N; ++I) {
    std::string S = Get(I);
    std::size_t P = S.find(FNameValueSeparator);
    // A line without the separator has no name and is passed over, even when Name is empty.
    if (P != std::string::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  const int N = GetCount();
  for (int I = 0; I < N; ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

// Compares the texts exactly, whatever CompareStrings would say about case, and leaves the objects
// out.
bool TStrings::Equals(const TStrings& Strings) const {
  const int N = GetCount();
  if (N != Strings.GetCount()) return false;
  for (int I = 0; I < N; ++I)
    if (Get(I) != Strings.Get(I)) return false;
  return true;
}

std::vector<std::string> TStrings::ToStringArray() const {
  std::vector<std::string> R;
  const int N = GetCount();
  R.reserve(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) R.push_back(Get(I));
  return R;
}

std::string TStrings::Names(int Index) const {
  std::string S = Get(Index);
  // The first separator counts: with "=" as separator, "a=b=c" has the name "a" and, in
  // ValueFromIndex, the value "b=c".
  std::size_t P = S.find(FNameValueSeparator);
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

// A missing name and a line with an empty value give the same empty result.
std::string TStrings::Values(const std::string& Name) const {
  int I = IndexOfName(Name);
  return I >= 0 ? ValueFromIndex(I) : std::string();
}

// An empty Value removes the line, so a name cannot be stored with an empty value this way.
void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  int I = IndexOfName(Name);
  if (!Value.empty()) {
    std::string Line = Name + FNameValueSeparator + Value;
    if (I < 0)
      Add(Line);
    else
      Put(I, Line);
  } else if (I >= 0) {
    Delete(I);
  }
}

std::string TStrings::ValueFromIndex(int Index) const {
  if (Index < 0) return {};
  std::string S = Get(Index);
  std::size_t P = S.find(FNameValueSeparator);
  return P == std::string::npos ? std::string() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(int Index, const std::string& Value) {
  if (!Value.empty()) {
    // With no line to change, one with an empty name is added, such as "=x".
    if (Index < 0)
      Add(std::string(1, FNameValueSeparator) + Value);
    else
      Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// The last line gets a line break too: lines a and b give two breaks.
std::string TStrings::GetText() const {
  const int N = GetCount();
  std::string R;
  // A list in memory joins its lines without copying each first (a class derived from it may read
  // its lines its own way).
  if (typeid(*this) == typeid(TStringList)) {
    const auto* List = static_cast<const TStringList*>(this);
    std::size_t Size = 0;
    for (int I = 0; I < N; ++I) Size += List->StringRef(I).size() + FLineBreak.size();
    R.reserve(Size);
    for (int I = 0; I < N; ++I) {
      R += List->StringRef(I);
      R += FLineBreak;
    }
    return R;
  }
  for (int I = 0; I < N; ++I) {
    R += Get(I);
    R += FLineBreak;
  }
  return R;
}

// Clear runs before Text is read, so Text must not point into this list's lines;
// TStringList::SetText copies it for that reason.
void TStrings::SetText(std::string_view Text) {
  TUpdateGuard G(*this);
  Clear();
  ForEachTextLine(Text, FLineBreak, [this](std::string_view Line) { Add(std::string(Line)); });
}

// As comma text, the three lines a, b c and d"e become a,"b c","d""e".
std::string TStrings::BuildDelimited(char Delim, char Quote, bool Strict) const {
  const int N = GetCount();
  if (N == 1 && Get(0).empty()) return std::string(2, Quote);  // one empty line is not "no lines"
  std::string R;
  for (int I = 0; I < N; ++I) {
    std::string S = Get(I);
    // Blanks and control characters need quotes outside strict mode, where ParseDelimited would
    // split at them.
    bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](char C) {
      auto U = static_cast<unsigned char>(C);
      return C == Quote || C == Delim || (!Strict && IsBlankOrControl(U));
    });
    R += NeedsQuotes ? AnsiQuotedStr(S, Quote) : S;
    // No delimiter follows the last item: ParseDelimited reads one there as a further empty item.
    if (I < N - 1) R += Delim;
  }
  return R;
}

// Reads one item a round, then the separator after it. The comma text a, "b ""c""", gives a, then
// b "c", then an empty item for the comma at the end. Two commas in a row give an empty item as
// well.
void TStrings::ParseDelimited(std::string_view T, char Delim, char Quote, bool Strict) {
  TUpdateGuard G(*this);
  Clear();
  const std::size_t N = T.size();
  // Outside strict mode blanks and control characters separate items too (a NUL counts as one).
  auto SkipBlanks = [&](std::size_t& P) {
    if (!Strict)
      while (P < N && IsBlankOrControl(static_cast<unsigned char>(T[P]))) ++P;
  };
  std::size_t P = 0;
  SkipBlanks(P);
  while (P < N) {
    std::string S;
    if (T[P] == Quote) {
      // A quoted item: doubled quotes stand for one; whatever follows the closing quote up to the
      // next separator starts a new item.
      ++P;
      while (P < N) {
        if (T[P] == Quote) {
          if (P + 1 < N && T[P + 1] == Quote) {
            S += Quote;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        S += T[P++];
      }
    } else {
      std::size_t P1 = P;
      while (P < N && T[P] != Delim && (Strict || !IsBlankOrControl(static_cast<unsigned char>(T[P])))) ++P;
      S = std::string(T.substr(P1, P - P1));
    }
    Add(S);
    SkipBlanks(P);
    if (P < N && T[P] == Delim) {
      if (P + 1 == N) Add(std::string());  // a separator at the end leaves an empty last item
      ++P;
      SkipBlanks(P);
    }
  }
}

std::string TStrings::GetDelimitedText() const { return BuildDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(std::string_view Text) { ParseDelimited(Text, FDelimiter, FQuoteChar, FStrictDelimiter); }

std::string TStrings::GetCommaText() const { return BuildDelimited(',', '"', false); }

void TStrings::SetCommaText(std::string_view Text) { ParseDelimited(Text, ',', '"', false); }

// SetUpdateState runs while the count is still 0, and in EndUpdate once it is 0 again, because
// Changing and Changed say nothing in between.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;  // unbalanced: nothing to end
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const { return AnsiCompareText(S1, S2); }

void TStrings::Assign(TPersistent* Source) {
  if (auto* Src = dynamic_cast<TStrings*>(Source)) {
    if (Src == this) return;  // clearing first would leave nothing to copy
    TUpdateGuard G(*this);
    Clear();
    FNameValueSeparator = Src->FNameValueSeparator;
    FQuoteChar = Src->FQuoteChar;
    FDelimiter = Src->FDelimiter;
    FLineBreak = Src->FLineBreak;
    FStrictDelimiter = Src->FStrictDelimiter;
    FWriteBOM = Src->FWriteBOM;
    FEncoding = Src->FEncoding;
    AddStrings(*Src);
    return;
  }
  TPersistent::Assign(Source);
}

// --- files --------------------------------------------------------------------------------------------

namespace {

// Every byte of a file, into Bytes (a std::string or a TTextBlock). Raises EFOpenError.
template <class TBytes>
void ReadFileBytes(const std::string& FileName, TBytes& Bytes) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  auto OpenError = [&](int Err) {
    return EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(Err));
  };
  if (!F) throw OpenError(errno);
  // A regular file is read in one go into a buffer of its size; whatever else (or more) there is, a
  // block at a time.
  struct stat Info;
  std::size_t Got = 0;
  if (fstat(fileno(F), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0) {
    Bytes.resize(static_cast<std::size_t>(Info.st_size));
    Got = std::fread(Bytes.data(), 1, Bytes.size(), F);
    // The file may have shrunk since fstat, so the buffer is cut to what was read.
    Bytes.resize(Got);
  }
  // Also reads files that report a size of 0 though they have contents, such as those under /proc.
  char Buf[65536];
  while (!std::ferror(F) && (Got = std::fread(Buf, 1, sizeof Buf, F)) > 0) Bytes.insert(Bytes.end(), Buf, Buf + Got);
  if (std::ferror(F)) {  // a directory opens but does not read
    // Kept before fclose can overwrite errno.
    int Err = errno;
    std::fclose(F);
    throw OpenError(Err);
  }
  std::fclose(F);
}

// Where the UTF-8 text in a file's bytes starts, after a UTF-8 BOM; UTF-16 (LE or BE, by its BOM) is
// replaced by its UTF-8 first.
template <class TBytes>
std::size_t DecodeText(TBytes& Bytes, TTextEncoding& Found, bool& Bom) {
  const std::string_view All(Bytes.data(), Bytes.size());
  Found = TTextEncoding::teUTF8;
  Bom = true;
  if (All.starts_with("\xEF\xBB\xBF")) return 3;
  if (All.starts_with("\xFF\xFE") || All.starts_with("\xFE\xFF")) {
    const bool LE = Bytes[0] == '\xFF';
    Found = LE ? TTextEncoding::teUTF16LE : TTextEncoding::teUTF16BE;
    std::u16string Units;
    Units.reserve(Bytes.size() / 2);
    std::size_t I = 2;
    for (; I + 1 < Bytes.size(); I += 2) {
      auto B0 = static_cast<unsigned char>(Bytes[I]), B1 = static_cast<unsigned char>(Bytes[I + 1]);
      // The bytes 41 00 after an FF FE mark give 0x41; after FE FF the same character is stored as
      // 00 41.
      Units += static_cast<char16_t>(LE ? (B0 | (B1 << 8)) : ((B0 << 8) | B1));
    }
    if (I < Bytes.size()) Units += u'\xFFFD';  // a lone last byte
    const std::string Text = Utf16ToUtf8(Units);
    Bytes.assign(Text.begin(), Text.end());
    return 0;
  }
  Bom = false;
  return 0;
}

}  // namespace

std::string ReadTextFile(const std::string& FileName, TTextEncoding* Encoding, bool* HasBOM) {
  std::string Bytes;
  ReadFileBytes(FileName, Bytes);
  TTextEncoding Found;
  bool Bom;
  // DecodeText may rewrite Bytes before the erase; its result, 3 or 0, is the length of the mark
  // to cut off.
  Bytes.erase(0, DecodeText(Bytes, Found, Bom));
  if (Encoding) *Encoding = Found;
  if (HasBOM) *HasBOM = Bom;
  return Bytes;
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TTextBlock Bytes;
  ReadFileBytes(FileName, Bytes);
  TTextEncoding Encoding;
  bool HasBOM;
  const std::size_t From = DecodeText(Bytes, Encoding, HasBOM);
  // The list can keep the whole buffer: From skips the mark without moving the text. Encoding and
  // BOM are set afterwards, so a load that fails up to here leaves them as they were.
  TakeText(std::move(Bytes), From);
  FEncoding = Encoding;
  FWriteBOM = HasBOM;
}

void TStrings::SaveToFile(const std::string& FileName) const {
  auto CreateError = [&](int Err) {
    return EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(Err));
  };
  std::FILE* F = std::fopen(FileName.c_str(), "wb");
  if (!F) throw CreateError(errno);
  std::string Data = FWriteBOM ? std::string("\xEF\xBB\xBF") : std::string();
  Data += GetText();
  bool Ok = std::fwrite(Data.data(), 1, Data.size(), F) == Data.size();
  int Err = Ok ? 0 : errno;
  // Buffered bytes may be written as late as fclose, so its failure counts as well; an earlier
  // error keeps its own errno.
  if (std::fclose(F) != 0 && Ok) {
    Ok = false;
    Err = errno;
  }
  if (!Ok) throw CreateError(Err);
}

// --- TStringList -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TStringList, "System.Classes") {}

TStringList::TStringList(TDuplicates Duplicates, bool Sorted, bool CaseSensitive)
    : FDuplicates(Duplicates), FSorted(Sorted), FCaseSensitive(CaseSensitive) {}

TStringList::~TStringList() {
  // Handlers go first, so that an object freed by ReleaseLines that still touches the list does
  // not call them.
  FOnChange.Clear();
  FOnChanging.Clear();
  ReleaseLines();
}

std::string_view TStringList::CopyText(std::string_view S) {
  // An empty line owns nothing but still points somewhere, as a view handed to memcmp must.
  static constexpr char Empty[] = "";
  if (S.empty()) return {Empty, 0};
  // The caller owns these bytes, which have no closing zero; they are freed with delete[] on the
  // view's data.
  char* P = new char[S.size()];
  std::memcpy(P, S.data(), S.size());
  return {P, S.size()};
}

bool TStringList::OwnsText(std::string_view Line, const TTextBlock& Block) {
  if (Line.empty()) return false;  // no bytes of its own (see CopyText)
  // The block and a line's own copy are unrelated arrays; std::less orders such pointers, while a
  // plain < need not.
  const std::less<const char*> Before;
  return Before(Line.data(), Block.data()) || !Before(Line.data(), Block.data() + Block.size());
}

void TStringList::ReleaseLines() {
  // Empty the list before freeing, so an object's destructor sees a consistent list.
  const auto Old = std::move(FLines);
  const std::vector<TObject*> Objects = std::move(FObjects);
  // Stays alive until the return: views in Old may point into it, and OwnsText needs its range.
  const TTextBlock Block = std::move(FBlock);
  FLines.clear();  // what is moved from is left valid but unspecified
  FObjects.clear();
  FBlock.clear();
  for (std::string_view Line : Old)
    if (OwnsText(Line, Block)) delete[] Line.data();
  if (FOwnsObjects)
    for (TObject* O : Objects)
      if (O) O->Free();
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError(Index);
}

std::string TStringList::Get(int Index) const { return std::string(StringRef(Index)); }

void TStringList::Put(int Index, const std::string& S) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  std::string_view& Line = FLines[static_cast<std::size_t>(Index)];
  // The copy is made before the old text goes, so a failed allocation leaves the line as it was.
  const std::string_view New = CopyText(S);
  if (OwnsText(Line, FBlock)) delete[] Line.data();
  Line = New;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FObjects.empty() ? nullptr : FObjects[static_cast<std::size_t>(Index)];
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  // FObjects is either empty or as long as FLines; it stays empty until the first object that is
  // not null.
  if (AObject && FObjects.empty()) FObjects.resize(FLines.size());
  // The object replaced is not freed, even in a list that owns its objects; TStrings::Move counts
  // on this.
  if (!FObjects.empty()) FObjects[static_cast<std::size_t>(Index)] = AObject;
  Changed();
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

// An unsorted list appends without looking for duplicates; in a sorted one Find also gives the
// place to insert at.
int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int Result;
  if (!FSorted) {
    Result = GetCount();
  } else if (Find(S, Result)) {
    // The index of the line already there; AObject is not attached to it.
    if (FDuplicates == TDuplicates::dupIgnore) return Result;
    if (FDuplicates == TDuplicates::dupError) Error(SDuplicateString, 0);
  }
  InsertItem(Result, S, AObject);
  return Result;
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index > GetCount()) IndexError(Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  // Room for the object first, so that once the line is in nothing can fail.
  const bool WithObjects = AObject || !FObjects.empty();
  if (WithObjects) {
    // Brings an empty FObjects up to the length of FLines with nulls, so that Index fits both.
    FObjects.resize(FLines.size());
    FObjects.reserve(FLines.size() + 1);
  }
  const std::string_view Line = CopyText(S);
  try {
    FLines.insert(FLines.begin() + Index, Line);
  } catch (...) {
    if (!Line.empty()) delete[] Line.data();
    throw;
  }
  if (WithObjects) FObjects.insert(FObjects.begin() + Index, AObject);
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  const std::string_view Line = FLines[static_cast<std::size_t>(Index)];
  TObject* O = FObjects.empty() ? nullptr : FObjects[static_cast<std::size_t>(Index)];
  // Line and object leave the list before either is freed, so an object's destructor sees it
  // consistent.
  FLines.erase(FLines.begin() + Index);
  if (!FObjects.empty()) FObjects.erase(FObjects.begin() + Index);
  // A line inside the block frees nothing; its bytes stay until the block goes.
  if (OwnsText(Line, FBlock)) delete[] Line.data();
  if (FOwnsObjects && O) O->Free();
  Changed();
}

void TStringList::Clear() {
  if (FLines.empty()) {
    TTextBlock().swap(FBlock);  // the text of lines deleted one by one
    return;
  }
  Changing();
  ReleaseLines();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  // The views change places without copying text; who owns a line's bytes depends on their
  // address, not on the index.
  std::swap(FLines[static_cast<std::size_t>(Index1)], FLines[static_cast<std::size_t>(Index2)]);
  if (!FObjects.empty()) std::swap(FObjects[static_cast<std::size_t>(Index1)], FObjects[static_cast<std::size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  const auto MoveIn = [&](auto& V) {
    // Moving 0 to 2 in A B C D rotates the first three to B C A; moving 3 to 1 rotates the last
    // three to D B C.
    auto Cur = V.begin() + CurIndex, New = V.begin() + NewIndex;
    if (CurIndex < NewIndex)
      std::rotate(Cur, Cur + 1, New + 1);
    else
      std::rotate(New, Cur, Cur + 1);
  };
  MoveIn(FLines);
  if (!FObjects.empty()) MoveIn(FObjects);
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int I;
  return Find(S, I) ? I : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  bool Result = false;
  int L = 0, H = GetCount() - 1;
  while (L <= H) {
    int I = L + (H - L) / 2;
    int C = CompareStrings(FLines[static_cast<std::size_t>(I)], S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Result = true;
        if (FDuplicates != TDuplicates::dupAccept) L = I;
      }
    }
  }
  Index = L;
  return Result;
}

void TStringList::Reorder(const std::function<bool(int, int)>& Less) {
  // Sorting a permutation leaves the list untouched while the comparison runs, so a comparison that
  // reads the list by index sees the original lines (and a failing one changes nothing).
  std::vector<int> Perm(FLines.size());
  std::iota(Perm.begin(), Perm.end(), 0);
  // Stable, so lines that compare equal keep their order.
  std::stable_sort(Perm.begin(), Perm.end(), Less);
  const auto Apply = [&](auto& V) {
    std::remove_reference_t<decltype(V)> Sorted;
    Sorted.reserve(V.size());
    // Perm holds old indexes in their new order: c a b gives 1 2 0.
    for (int I : Perm) Sorted.push_back(V[static_cast<std::size_t>(I)]);
    return Sorted;
  };
  auto Lines = Apply(FLines);
  std::vector<TObject*> Objects = FObjects.empty() ? std::vector<TObject*>() : Apply(FObjects);
  FLines.swap(Lines);
  FObjects.swap(Objects);
}

void TStringList::Sort() {
  if (FSorted || FLines.size() < 2) return;
  Changing();
  Reorder([this](int A, int B) {
    return CompareStrings(FLines[static_cast<std::size_t>(A)], FLines[static_cast<std::size_t>(B)]) < 0;
  });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || FLines.size() < 2) return;
  Changing();
  Reorder([&](int A, int B) { return Compare(*this, A, B) < 0; });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorted before the flag is set, as Sort does nothing on a sorted list. Duplicates already there
  // stay.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // The old order may no longer fit the comparison Find uses; the flag is lowered so that Sort
    // runs.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

void TStringList::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TStringList*>(Source);
  if (!Src || Src == this) {
    TStrings::Assign(Source);
    return;
  }
  // Unsorted while copying: a sorted target would reorder the lines or drop duplicates of the source.
  TUpdateGuard G(*this);
  Clear();
  FSorted = false;
  TStrings::Assign(Source);
  FCaseSensitive = Src->FCaseSensitive;
  FDuplicates = Src->FDuplicates;
  // Set directly, without sorting: the lines came over in the source's order, and its comparison
  // setting was copied with them.
  FSorted = Src->FSorted;
}

// A sorted list, or one whose class may add lines its own way, adds them one by one; otherwise the list
// keeps the text whole and its lines point into it.
void TStringList::SetText(std::string_view Text) {
  if (FSorted || typeid(*this) != typeid(TStringList)) {
    // A copy first: Text may be one of this list's own lines, which Clear frees.
    const std::string Copy(Text);
    TStrings::SetText(Copy);
    return;
  }
  // The block is a copy made before TakeLines clears the list, so Text may be one of its lines.
  TakeLines(TTextBlock(Text.begin(), Text.end()), 0);
}

void TStringList::TakeText(TTextBlock&& Bytes, std::size_t From) {
  const std::string_view Text(Bytes.data() + From, Bytes.size() - From);
  if (FSorted || typeid(*this) != typeid(TStringList)) {
    // No copy is needed here: Text points into Bytes, which Clear does not touch.
    TStrings::SetText(Text);
    return;
  }
  TakeLines(std::move(Bytes), From);
}

void TStringList::TakeLines(TTextBlock&& Block, std::size_t From) {
  TUpdateGuard G(*this);
  Clear();
  // The lines point into the block, whose bytes stay where they are when it moves into the list.
  const std::string_view Text(Block.data() + From, Block.size() - From);
  // Counting first lets FLines be allocated once for the whole text.
  FLines.reserve(CountTextLines(Text, GetLineBreak()));
  ForEachTextLine(Text, GetLineBreak(), [this](std::string_view Line) { FLines.push_back(Line); });
  // Set after Clear, which drops the block of the old lines; from here on OwnsText finds the new
  // lines inside it.
  FBlock = std::move(Block);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

// Decides equality for Find, IndexOf and names and the order for Sort, which is why
// SetCaseSensitive sorts a sorted list again.
int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

}  // namespace rtl
