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

bool IsBlankOrControl(unsigned char C) { return C <= ' '; }

}  // namespace

// --- TStrings ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TStrings, "System.Classes") {}

void TStrings::Error(const char* Msg, int Data) const { throw EListError(Format(Msg, Data)); }

void TStrings::IndexError(int Index) const { Error(SListIndexError, Index); }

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
  std::size_t P = S.find(FNameValueSeparator);
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

std::string TStrings::Values(const std::string& Name) const {
  int I = IndexOfName(Name);
  return I >= 0 ? ValueFromIndex(I) : std::string();
}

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
    if (Index < 0)
      Add(std::string(1, FNameValueSeparator) + Value);
    else
      Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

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

void TStrings::SetText(std::string_view Text) {
  TUpdateGuard G(*this);
  Clear();
  ForEachTextLine(Text, FLineBreak, [this](std::string_view Line) { Add(std::string(Line)); });
}

std::string TStrings::BuildDelimited(char Delim, char Quote, bool Strict) const {
  const int N = GetCount();
  if (N == 1 && Get(0).empty()) return std::string(2, Quote);  // one empty line is not "no lines"
  std::string R;
  for (int I = 0; I < N; ++I) {
    std::string S = Get(I);
    bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](char C) {
      auto U = static_cast<unsigned char>(C);
      return C == Quote || C == Delim || (!Strict && IsBlankOrControl(U));
    });
    R += NeedsQuotes ? AnsiQuotedStr(S, Quote) : S;
    if (I < N - 1) R += Delim;
  }
  return R;
}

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

void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;  // unbalanced: nothing to end
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const { return AnsiCompareText(S1, S2); }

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

std::string ReadTextFile(const std::string& FileName, TTextEncoding* Encoding, bool* HasBOM) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  auto OpenError = [&](int Err) {
    return EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(Err));
  };
  if (!F) throw OpenError(errno);
  // A regular file is read in one go into a buffer of its size; whatever else (or more) there is, a
  // block at a time.
  std::string Bytes;
  struct stat Info;
  std::size_t Got = 0;
  if (fstat(fileno(F), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0) {
    Bytes.resize(static_cast<std::size_t>(Info.st_size));
    Got = std::fread(Bytes.data(), 1, Bytes.size(), F);
    Bytes.resize(Got);
  }
  char Buf[65536];
  while (!std::ferror(F) && (Got = std::fread(Buf, 1, sizeof Buf, F)) > 0) Bytes.append(Buf, Got);
  if (std::ferror(F)) {  // a directory opens but does not read
    int Err = errno;
    std::fclose(F);
    throw OpenError(Err);
  }
  std::fclose(F);

  auto Starts = [&](std::string_view Bom) { return std::string_view(Bytes).substr(0, Bom.size()) == Bom; };
  TTextEncoding Found = TTextEncoding::teUTF8;
  bool Bom = true;
  std::string Text;
  if (Starts("\xEF\xBB\xBF")) {
    Text = std::move(Bytes.erase(0, 3));
  } else if (Starts("\xFF\xFE") || Starts("\xFE\xFF")) {
    const bool LE = Bytes[0] == '\xFF';
    Found = LE ? TTextEncoding::teUTF16LE : TTextEncoding::teUTF16BE;
    std::u16string Units;
    Units.reserve(Bytes.size() / 2);
    std::size_t I = 2;
    for (; I + 1 < Bytes.size(); I += 2) {
      auto B0 = static_cast<unsigned char>(Bytes[I]), B1 = static_cast<unsigned char>(Bytes[I + 1]);
      Units += static_cast<char16_t>(LE ? (B0 | (B1 << 8)) : ((B0 << 8) | B1));
    }
    if (I < Bytes.size()) Units += u'\xFFFD';  // a lone last byte
    Text = Utf16ToUtf8(Units);
  } else {
    Bom = false;
    Text = std::move(Bytes);
  }
  if (Encoding) *Encoding = Found;
  if (HasBOM) *HasBOM = Bom;
  return Text;
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TTextEncoding Encoding;
  bool HasBOM;
  const std::string Text = ReadTextFile(FileName, &Encoding, &HasBOM);
  SetText(Text);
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
  FOnChange.Clear();
  FOnChanging.Clear();
  FreeOwnedObjects();
}

void TStringList::FreeOwnedObjects() {
  // Empty the list before freeing, so an object's destructor sees a consistent list.
  std::vector<TItem> Old;
  Old.swap(FList);
  if (FOwnsObjects)
    for (TItem& It : Old)
      if (It.Obj) It.Obj->Free();
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError(Index);
}

std::string TStringList::Get(int Index) const { return StringRef(Index); }

void TStringList::Put(int Index, const std::string& S) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  FList[static_cast<std::size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<std::size_t>(Index)].Obj;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<std::size_t>(Index)].Obj = AObject;
  Changed();
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int Result;
  if (!FSorted) {
    Result = GetCount();
  } else if (Find(S, Result)) {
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
  FList.insert(FList.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  TObject* O = FList[static_cast<std::size_t>(Index)].Obj;
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects && O) O->Free();
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  FreeOwnedObjects();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  auto Cur = FList.begin() + CurIndex, New = FList.begin() + NewIndex;
  if (CurIndex < NewIndex)
    std::rotate(Cur, Cur + 1, New + 1);
  else
    std::rotate(New, Cur, Cur + 1);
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
    int C = CompareStrings(FList[static_cast<std::size_t>(I)].S, S);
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
  std::vector<int> Perm(FList.size());
  std::iota(Perm.begin(), Perm.end(), 0);
  std::stable_sort(Perm.begin(), Perm.end(), Less);
  std::vector<TItem> Sorted;
  Sorted.reserve(FList.size());
  for (int I : Perm) Sorted.push_back(std::move(FList[static_cast<std::size_t>(I)]));
  FList.swap(Sorted);
}

void TStringList::Sort() {
  if (FSorted || FList.size() < 2) return;
  Changing();
  Reorder([this](int A, int B) {
    return CompareStrings(FList[static_cast<std::size_t>(A)].S, FList[static_cast<std::size_t>(B)].S) < 0;
  });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || FList.size() < 2) return;
  Changing();
  Reorder([&](int A, int B) { return Compare(*this, A, B) < 0; });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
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
  FSorted = Src->FSorted;
}

void TStringList::SetText(std::string_view Text) {
  // A sorted list, or one whose class may add lines its own way, adds them one by one.
  if (FSorted || typeid(*this) != typeid(TStringList)) {
    TStrings::SetText(Text);
    return;
  }
  // Otherwise each line is copied once, straight into a list sized for them all.
  TUpdateGuard G(*this);
  Clear();
  std::size_t Lines = 0;
  ForEachTextLine(Text, GetLineBreak(), [&Lines](std::string_view) { ++Lines; });
  FList.reserve(Lines);
  ForEachTextLine(Text, GetLineBreak(), [this](std::string_view Line) { FList.push_back(TItem{std::string(Line), nullptr}); });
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

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

}  // namespace rtl
