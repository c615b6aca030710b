#pragma once
// TStrings, the abstract list of strings with an object per line, and TStringList, its list in memory
// (optionally sorted, with duplicate handling, change events and owned objects). Lines are UTF-8.
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/StringListMemory.h"
#include "rtl/SysUtils.h"

namespace rtl {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Calls OnLine(std::string_view) for each line of Text as TStrings::SetText splits it with LineBreak:
// with "\n", "\r\n" or "\r" at CR, LF and CRLF, otherwise at LineBreak; a break at the very end adds
// no empty line.
template <class F>
void ForEachTextLine(std::string_view Text, std::string_view LineBreak, F&& OnLine) {
  const std::size_t N = Text.size();
  if (N == 0) return;  // no lines (and an empty text may have no bytes to search)
  std::size_t Start = 0;
  if (LineBreak == "\n" || LineBreak == "\r\n" || LineBreak == "\r") {
    if (!std::memchr(Text.data(), '\r', N)) {
      // LF alone, the usual case: the breaks of 16 bytes found at once (lines are short, so a search
      // per line would cost more than the search itself).
      std::size_t I = 0;
#if defined(__SSE2__)
      const __m128i Break = _mm_set1_epi8('\n');
      for (; I + 16 <= N; I += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + I));
        for (unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Break))); Mask;
             Mask &= Mask - 1) {
          const std::size_t At = I + static_cast<std::size_t>(__builtin_ctz(Mask));
          OnLine(Text.substr(Start, At - Start));
          Start = At + 1;
        }
      }
#endif
      for (; I < N; ++I)
        if (Text[I] == '\n') {
          OnLine(Text.substr(Start, I - Start));
          Start = I + 1;
        }
    } else {
      for (std::size_t I = 0; I < N;) {
        const char C = Text[I];
        if (C == '\r' || C == '\n') {
          OnLine(Text.substr(Start, I - Start));
          if (C == '\r' && I + 1 < N && Text[I + 1] == '\n') ++I;
          Start = ++I;
        } else {
          ++I;
        }
      }
    }
  } else if (!LineBreak.empty()) {
    for (std::size_t P; (P = Text.find(LineBreak, Start)) != std::string_view::npos; Start = P + LineBreak.size())
      OnLine(Text.substr(Start, P - Start));
  }
  if (Start < N) OnLine(Text.substr(Start));
}

// The encoding a list was loaded from. Lists are always saved as UTF-8.
enum class TTextEncoding { teUTF8, teUTF16LE, teUTF16BE };

// The text of a file as TStrings::LoadFromFile reads it, as UTF-8: a UTF-8 BOM, a UTF-16 LE or BE BOM,
// or no BOM for UTF-8. Raises EFOpenError "Cannot open file "<path>". <reason>". Encoding and HasBOM,
// when given, tell what was found.
std::string ReadTextFile(const std::string& FileName, TTextEncoding* Encoding = nullptr, bool* HasBOM = nullptr);

class TStrings : public TPersistent {
  OV_CLASS(TStrings, TPersistent)
public:
  // --- what a descendant provides ---
  virtual int GetCount() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);  // keeps the line's object
  virtual TObject* GetObject(int Index) const;         // nullptr unless the descendant stores objects
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  int Count() const { return GetCount(); }
  std::string Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // The index of the new line.
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& Strings);
  void AddStrings(const std::vector<std::string>& Strings);
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  // -1 when absent; comparisons follow CompareStrings.
  virtual int IndexOf(const std::string& S) const;
  int IndexOfName(const std::string& Name) const;
  int IndexOfObject(const TObject* AObject) const;
  // Same lines in the same order, compared exactly.
  bool Equals(const TStrings& Strings) const;
  std::vector<std::string> ToStringArray() const;

  // "Name=Value" lines. A line without the separator has an empty name and value.
  std::string Names(int Index) const;
  std::string Values(const std::string& Name) const;
  // An empty value deletes the line; an unknown name adds one.
  void SetValues(const std::string& Name, const std::string& Value);
  std::string ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const std::string& Value);
  char GetNameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char C) { FNameValueSeparator = C; }

  // Every line followed by LineBreak. Setting splits at CR, LF and CRLF (or at a custom LineBreak);
  // a break at the very end adds no empty line.
  std::string GetText() const;
  virtual void SetText(std::string_view Text);
  const std::string& GetLineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::string& S) { FLineBreak = S; }

  // The lines separated by Delimiter; a line holding the delimiter, the quote character or (unless
  // StrictDelimiter) a blank or control character is quoted, with inner quotes doubled.
  std::string GetDelimitedText() const;
  void SetDelimitedText(std::string_view Text);
  // DelimitedText with ',' and '"', not strict.
  std::string GetCommaText() const;
  void SetCommaText(std::string_view Text);
  char GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(char C) { FDelimiter = C; }
  char GetQuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char C) { FQuoteChar = C; }
  bool GetStrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool B) { FStrictDelimiter = B; }

  // Change notifications are held back until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Reads a file: a UTF-8 BOM, a UTF-16 LE or BE BOM, or no BOM for UTF-8. Raises EFOpenError
  // "Cannot open file "<path>". <reason>". Remembers the encoding and whether there was a BOM.
  void LoadFromFile(const std::string& FileName);
  // Writes the text as UTF-8, with a BOM when WriteBOM is set (it is after loading a file with one).
  // Raises EFCreateError "Cannot create file "<path>". <reason>".
  void SaveToFile(const std::string& FileName) const;
  TTextEncoding GetEncoding() const { return FEncoding; }
  bool GetWriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool B) { FWriteBOM = B; }

  // Copies the lines, their objects and the text settings of another TStrings.
  void Assign(TPersistent* Source) override;

protected:
  // Called with true when the first BeginUpdate starts, with false when the last EndUpdate ends.
  virtual void SetUpdateState(bool Updating) {}
  // <0, 0, >0; the base compares without regard to case (Unicode).
  virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
  // SetText with the text from From on in Bytes, which the list may keep (LoadFromFile hands over
  // what it read).
  virtual void TakeText(TTextBlock&& Bytes, std::size_t From) {
    SetText(std::string_view(Bytes.data() + From, Bytes.size() - From));
  }
  [[noreturn]] void Error(const char* Msg, int Data) const;
  [[noreturn]] void IndexError(int Index) const;

private:
  std::string BuildDelimited(char Delim, char Quote, bool Strict) const;
  void ParseDelimited(std::string_view Text, char Delim, char Quote, bool Strict);

  int FUpdateCount = 0;
  std::string FLineBreak = rtl::LineBreak;
  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  bool FWriteBOM = false;
  TTextEncoding FEncoding = TTextEncoding::teUTF8;
};

class TStringList;
// <0 when the line at Index1 goes before the one at Index2. The list is not changed while sorting.
using TStringListSortCompare = std::function<int(TStringList& List, int Index1, int Index2)>;

class TStringList : public TStrings {
  OV_CLASS(TStringList, TStrings)
public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  TStringList(TDuplicates Duplicates, bool Sorted, bool CaseSensitive);
  ~TStringList() override;

  int GetCount() const override { return static_cast<int>(FLines.size()); }
  std::string Get(int Index) const override;
  // The line itself rather than a copy (EListError outside the list); valid until the line or the
  // list's text changes (Put, Delete, Clear, SetText, LoadFromFile, or the list's end).
  std::string_view StringRef(int Index) const {
    if (static_cast<unsigned>(Index) >= FLines.size()) IndexError(Index);
    return FLines[static_cast<std::size_t>(Index)];
  }
  // Every line in place, in order; valid until the list changes.
  std::span<const std::string_view> Lines() const { return FLines; }
  // Not on a sorted list (EListError "Operation not allowed on sorted list").
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  // Does not free the object it replaces.
  void PutObject(int Index, TObject* AObject) override;
  // Sorted: inserted in order, a duplicate handled as Duplicates says (ignored: the index of the
  // existing line; error: EListError "String list does not allow duplicates").
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  // Not on a sorted list.
  void Insert(int Index, const std::string& S) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;  // frees the line's object when OwnsObjects
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;  // keeps the object, owned or not
  int IndexOf(const std::string& S) const override;

  // Binary search of a sorted list: true when found; Index is the line, or where S would go. With
  // dupAccept the first of equal lines.
  virtual bool Find(const std::string& S, int& Index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);  // re-sorts a sorted list
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent E) { FOnChange = E; }
  TNotifyEvent GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent E) { FOnChanging = E; }

  // Also takes Sorted, Duplicates and CaseSensitive from another TStringList.
  void Assign(TPersistent* Source) override;
  // As TStrings splits it; an unsorted list takes the lines in at once.
  void SetText(std::string_view Text) override;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  int CompareStrings(std::string_view S1, std::string_view S2) const override;
  void TakeText(TTextBlock&& Bytes, std::size_t From) override;

private:
  // A line's bytes lie in FBlock (the text of the last SetText, one allocation for all its lines) or
  // in an array of their own that the list owns (a line added or put one by one); an empty line has
  // none. So loading a large text costs one copy and one array of views, which is also what a reader
  // of all lines (Lines) takes.
  static std::string_view CopyText(std::string_view S);
  static bool OwnsText(std::string_view Line, const TTextBlock& Block);
  void CheckIndex(int Index) const;
  void ReleaseLines();
  void InsertItem(int Index, const std::string& S, TObject* AObject);
  void Reorder(const std::function<bool(int, int)>& Less);
  void TakeLines(TTextBlock&& Block, std::size_t From);

  TBulkVector<std::string_view> FLines;
  std::vector<TObject*> FObjects;  // empty until a line gets an object, then one per line
  TTextBlock FBlock;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

}  // namespace rtl
