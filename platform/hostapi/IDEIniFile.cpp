/*
 * Holds an ini file in memory as ordered sections and entries, each with an index from case-folded
 * name to position, and writes the whole text back after a change. Reads are answered from memory;
 * writes and deletions change memory and then call Store, which either saves at once or, between
 * BeginUpdate and EndUpdate, only marks the file dirty. One shared instance is created on demand
 * by IDEIniFile and discarded when the file name is set anew.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "hostapi/HostPanels.h"
#include "rtl/SysUtils.h"

namespace hostapi {

namespace {

// Also strips a trailing carriage return, so files with CRLF line ends read the same as those with
// LF.
std::string Trim(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t' || S[E - 1] == '\r')) --E;
  return S.substr(B, E - B);
}

// The first usable setting wins; an XDG_CONFIG_HOME that is not an absolute path is passed over.
// The last resort is a file in the current directory.
std::string DefaultFileName() {
  if (const char* F = std::getenv("OV_DESKTOP_FILE"); F && *F) return F;
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg == '/')
    return std::string(Xdg) + "/orvane-host/desktop.ini";
  if (const char* Home = std::getenv("HOME"); Home && *Home) return std::string(Home) + "/.config/orvane-host/desktop.ini";
  return "desktop.ini";
}

// Makes the folders above FileName (mkdir -p of its directory part).
void MakeFolders(const std::string& FileName) {
  // The search starts at 1 to skip the root slash: "/a/b/c.ini" makes "/a" and "/a/b". Results are
  // ignored because existing folders fail too; a real failure shows when Store opens its file.
  for (size_t P = FileName.find('/', 1); P != std::string::npos; P = FileName.find('/', P + 1))
    ::mkdir(FileName.substr(0, P).c_str(), 0700);
}

// Names that SameText takes for equal have the same key.
std::string NameKey(const std::string& Name) { return rtl::AnsiLowerCase(rtl::AnsiUpperCase(Name)); }

std::string* IniFileNameSetting = nullptr;
TIDEIniFile* TheIniFile = nullptr;

}  // namespace

TIDEIniFile::TIDEIniFile(const std::string& FileName) : FFileName(FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) {
    // A missing file is an empty one, but a file that exists and cannot be opened is an error:
    // starting empty would let the next Store replace its contents.
    struct stat St;
    if (::stat(FileName.c_str(), &St) == 0) throw EIniFileException("Cannot read the desktop file " + FileName);
    return;
  }
  std::stringstream Buffer;
  Buffer << In.rdbuf();
  SetText(Buffer.str());
}

void TIDEIniFile::SetText(const std::string& Text) {
  FSections.clear();
  FSectionIndex.clear();
  std::istringstream Lines(Text);
  std::string Line;
  // Points into FSections, which may move when a section is added. That is sound because each call
  // of Ensure in this loop reassigns it.
  TSection* Current = nullptr;
  while (std::getline(Lines, Line)) {
    const std::string T = Trim(Line);
    // Blank and comment lines are not kept, so the next save writes the file without them.
    if (T.empty() || T[0] == ';') continue;
    if (T.front() == '[' && T.back() == ']') {
      // A section name that occurs twice continues the first section instead of opening another.
      Current = &Ensure(Trim(T.substr(1, T.size() - 2)));
      continue;
    }
    // The first equals sign splits: "a = b=c" gives key "a" and value " b=c", the space after the
    // sign kept.
    const size_t Eq = T.find('=');
    // Lines outside a section or without a key are not ini lines.
    if (!Current || Eq == std::string::npos || Eq == 0) continue;
    const std::string Key = Trim(T.substr(0, Eq));
    if (!Key.empty()) Current->Set(Key, T.substr(Eq + 1));
  }
}

const TIDEIniFile::TEntry* TIDEIniFile::TSection::Find(const std::string& Ident) const {
  const auto It = Index.find(NameKey(Ident));
  return It == Index.end() ? nullptr : &Entries[It->second];
}

void TIDEIniFile::TSection::Set(const std::string& Ident, const std::string& Value) {
  // The emplace leaves an existing key alone, so an overwritten entry keeps its place and first
  // spelling. A new one gets the position the push_back below fills.
  const auto [It, Added] = Index.emplace(NameKey(Ident), Entries.size());
  if (Added) Entries.push_back({Ident, Value});
  else Entries[It->second].Value = Value;
}

std::string TIDEIniFile::Text() const {
  std::string S;
  for (const TSection& Sec : FSections) {
    S += "[" + Sec.Name + "]\n";
    for (const TEntry& E : Sec.Entries) S += E.Key + "=" + E.Value + "\n";
    S += "\n";
  }
  return S;
}

const TIDEIniFile::TSection* TIDEIniFile::Find(const std::string& Section) const {
  const auto It = FSectionIndex.find(NameKey(Section));
  return It == FSectionIndex.end() ? nullptr : &FSections[It->second];
}

// The reference holds only until a section is added or erased, as either may move the elements.
TIDEIniFile::TSection& TIDEIniFile::Ensure(const std::string& Section) {
  const auto [It, Added] = FSectionIndex.emplace(NameKey(Section), FSections.size());
  if (Added) FSections.push_back({Section, {}, {}});
  return FSections[It->second];
}

std::string TIDEIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const {
  if (const TSection* S = Find(Section))
    if (const TEntry* E = S->Find(Ident)) return E->Value;
  return Default;
}

int32_t TIDEIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
  const std::string V = Trim(ReadString(Section, Ident, std::string()));
  // Missing, blank and non-numeric values all give Default.
  if (V.empty()) return Default;
  try {
    return rtl::StrToInt(V);
  } catch (const rtl::Exception&) {
    return Default;
  }
}

bool TIDEIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Any nonzero number is true. A word such as "true" is not a number and gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIDEIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  // Line breaks would make lines of their own: the value keeps its first line only.
  const std::string Clean = Value.substr(0, Value.find_first_of("\r\n"));
  Ensure(Section).Set(Ident, Clean);
  // Outside an update each write saves the whole file. If that throws, the new value stays in
  // memory.
  Store();
}

void TIDEIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIDEIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

bool TIDEIniFile::SectionExists(const std::string& Section) const { return Find(Section) != nullptr; }

bool TIDEIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  const TSection* S = Find(Section);
  return S && S->Find(Ident);
}

void TIDEIniFile::EraseSection(const std::string& Section) {
  if (const auto It = FSectionIndex.find(NameKey(Section)); It != FSectionIndex.end()) {
    // Copied before the index entry is erased. Later positions then move down by one: with A, B, C
    // at 0, 1, 2, erasing B puts C at 1.
    const size_t Gone = It->second;
    FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(Gone));
    FSectionIndex.erase(It);
    for (auto& [Key, Index] : FSectionIndex)
      if (Index > Gone) --Index;
  }
  Store();
}

void TIDEIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  // A section that loses its last key remains, so SectionExists still finds it.
  if (const auto SIt = FSectionIndex.find(NameKey(Section)); SIt != FSectionIndex.end()) {
    TSection& S = FSections[SIt->second];
    if (const auto It = S.Index.find(NameKey(Ident)); It != S.Index.end()) {
      const size_t Gone = It->second;
      S.Entries.erase(S.Entries.begin() + static_cast<std::ptrdiff_t>(Gone));
      S.Index.erase(It);
      for (auto& [Key, Index] : S.Index)
        if (Index > Gone) --Index;
    }
  }
  Store();
}

std::vector<std::string> TIDEIniFile::ReadSections() const {
  std::vector<std::string> R;
  for (const TSection& S : FSections) R.push_back(S.Name);
  return R;
}

void TIDEIniFile::EndUpdate() {
  // Only the outermost call saves, and only if something changed; surplus calls are ignored.
  if (FUpdating > 0 && --FUpdating == 0 && FDirty) Store();
}

void TIDEIniFile::Store() {
  if (FUpdating > 0) {
    FDirty = true;
    return;
  }
  FDirty = false;
  // Without a file name the object lives in memory only.
  if (FFileName.empty()) return;
  MakeFolders(FFileName);
  // The text goes to a temporary file in the same folder, which is then renamed over the target,
  // so a failed write leaves the old file whole. The process id keeps two processes from sharing
  // one temporary file.
  const std::string Temp = FFileName + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
    Out << Text();
    // Flushed before the check so that a late write error, such as a full disk, is seen. The
    // enclosing block closes the file before the rename.
    Out.flush();
    if (!Out) {
      std::remove(Temp.c_str());
      throw EIniFileException("Cannot write the desktop file " + FFileName);
    }
  }
  if (std::rename(Temp.c_str(), FFileName.c_str()) != 0) {
    std::remove(Temp.c_str());
    throw EIniFileException("Cannot write the desktop file " + FFileName);
  }
}

void SetIDEIniFileName(const std::string& FileName) {
  if (!IniFileNameSetting) IniFileNameSetting = new std::string;
  *IniFileNameSetting = FileName;
  // Pointers obtained from IDEIniFile become invalid here, and changes held back by an open update
  // are lost. An empty name returns to the default file.
  delete TheIniFile;
  TheIniFile = nullptr;
}

std::string IDEIniFileName() {
  return IniFileNameSetting && !IniFileNameSetting->empty() ? *IniFileNameSetting : DefaultFileName();
}

TIDEIniFile* IDEIniFile() {
  // If loading throws, TheIniFile stays null and the next call tries again. The object belongs to
  // this file; callers must not delete it or keep it across SetIDEIniFileName.
  if (!TheIniFile) TheIniFile = new TIDEIniFile(IDEIniFileName());
  return TheIniFile;
}

}  // namespace hostapi
