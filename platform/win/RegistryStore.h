#pragma once
// Private to the registry: the tree of keys and values, its text format, and the file store that
// shares one registry file between processes.
//
// The file store keeps two files beside each other (beside a symlink's target, so the link stays):
//   registry.txt          the whole tree, in the format of win/Registry.h; rewritten only when the
//                         journal is folded into it (temporary file, flush, rename, mode kept)
//   registry.txt.journal  the changes since, one complete line per change, appended under an
//                         advisory lock (flock) that every change and every read takes; it doubles
//                         as the lock file, so it is never replaced, only truncated
// A change is: lock, bring the tree up to the files (re-read the main file when another process
// rewrote it, apply the journal lines this process has not seen), change the tree, append one line,
// unlock. A line that write() has taken survives the process being killed; the folding rewrite is
// flushed to disk. Journal format (version 1):
//   ov-registry-journal 1 <generation>                      header; a new generation with each fold
//   key <ROOT> "k1" "k2" ...                                the key exists (parents made too)
//   delete-key <ROOT> "k1" "k2" ...                         the key and what is below it are gone
//   set <ROOT> "k1" ... <type> "Name" <data>                the value, as in the main file
//   delete-value "Name" <ROOT> "k1" ...                     the value is gone
// An unfinished last line (a writer killed mid-line) is ignored, and cut off by the next writer.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/Registry.h"

namespace win::regstore {

// --- names ----------------------------------------------------------------------------------------
char AsciiLower(char C);
struct TCaseLess {
  bool operator()(const std::string& A, const std::string& B) const;
};
std::vector<std::string> SplitPath(std::string_view Path);

// Limits of the tree, as the registry it stands in for has them: a key name is at most 255
// characters and keys nest at most 512 levels below a root. They keep a key line of the file (which
// names every level) and the whole file within reach of what was read.
inline constexpr size_t MaxKeyNameLength = 255;
inline constexpr size_t MaxKeyDepth = 512;
bool KeyNameFits(std::string_view Name);

// --- the tree -------------------------------------------------------------------------------------
struct TRegValue {
  std::string Name;
  DWORD Type = REG_NONE;
  std::string Data;  // REG_SZ/REG_EXPAND_SZ: the text without NUL; REG_DWORD: 4 bytes; else raw bytes
};

struct TKeyNode {
  std::string Name;
  // Valid while the node is not deleted: a key with subkeys cannot be deleted, so the parents of a
  // live key are live.
  TKeyNode* Parent = nullptr;
  std::map<std::string, std::shared_ptr<TKeyNode>, TCaseLess> SubKeys;
  bool Deleted = false;

  // Values in creation order, found by name through an index (a key may hold thousands).
  const std::vector<TRegValue>& Values() const { return FValues; }
  TRegValue* FindValue(const std::string& ValueName);
  void AddValue(TRegValue V);
  void InsertValue(size_t Index, TRegValue V);
  void RemoveValue(size_t Index);
  size_t IndexOf(const TRegValue* V) const { return static_cast<size_t>(V - FValues.data()); }
  TKeyNode* FindSubKey(const std::string& KeyName) const;
  TKeyNode* AddSubKey(const std::string& KeyName);
  size_t Depth() const;  // 0 for a root

private:
  void Reindex(size_t From);
  std::vector<TRegValue> FValues;
  std::unordered_map<std::string, size_t> FIndex;  // ASCII-lowercased name to position
};

inline constexpr int RootCount = 2;
extern const char* const RootNames[RootCount];

struct TRoots {
  std::shared_ptr<TKeyNode> Node[RootCount];
  TRoots();
};

DWORD DWordOf(const std::string& Data);
std::string BytesOfDWord(DWORD V);
// Which root a node lies below, and the names from the root down to it.
int RootOf(const TKeyNode* Node, const TRoots& Roots);
std::vector<std::string> PathOf(const TKeyNode* Node);
// Marks a node and everything below it deleted.
void MarkDeleted(TKeyNode& Node);

// --- the text format ------------------------------------------------------------------------------
std::string Serialize(const TRoots& Roots);
// Raises ERegistryException "Registry file '<Label>' is malformed at line N: <reason>".
void ParseMainText(const std::string& Text, TRoots& Roots, const std::string& Label);

// Journal lines (each ends with LF).
std::string KeyRecord(const TKeyNode& Node, const TRoots& Roots);
std::string DeleteKeyRecord(int Root, const std::vector<std::string>& Path);
std::string SetValueRecord(const TKeyNode& Node, const TRoots& Roots, const TRegValue& Value);
std::string DeleteValueRecord(const TKeyNode& Node, const TRoots& Roots, const std::string& Name);

// --- the file store -------------------------------------------------------------------------------
class TFileStore {
public:
  explicit TFileStore(std::string FileName);
  ~TFileStore();
  TFileStore(const TFileStore&) = delete;
  TFileStore& operator=(const TFileStore&) = delete;

  const std::string& FileName() const { return FFileName; }

  // Takes the lock (exclusive for a change) and brings Roots up to the files. Reloaded tells that the
  // tree was read afresh (its nodes are new). Raises ERegistryException for a file that cannot be read
  // or parsed (the lock is released then). Every Begin is followed by one End.
  void Begin(bool Write, TRoots& Roots, bool& Reloaded);
  void End();

  // Within a write: appends a change to the journal; false with the reason when the registry cannot
  // take it (nothing of it stays in the files then). Folds the journal into the main file now and
  // then; a failed fold leaves the change in the journal, where it is safe, until the journal has
  // grown to a bound: then changes fail with the reason the fold fails.
  bool Append(const std::string& Record, const TRoots& Roots, std::string& Error);
  // Within a write: folds the journal into the main file now.
  bool Compact(const TRoots& Roots, std::string& Error);

  // The next write fails after that many bytes.
  void SetWriteFault(size_t AfterBytes) { FWriteFault = AfterBytes; FHasWriteFault = true; }

private:
  struct TStamp {
    bool Exists = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    int64_t MTimeNs = 0;
    friend bool operator==(const TStamp&, const TStamp&) = default;
  };
  void ResolvePaths();
  bool OpenJournal(bool Create, std::string& Error);
  void Reload(TRoots& Roots);
  void ApplyJournal(TRoots& Roots, const std::string& Text, size_t Start, int FirstLine);
  void RemoveStaleTemporaries();
  TStamp StampOfMain() const;
  bool WriteAll(int Fd, std::string_view Text, const std::string& What, std::string& Error);
  bool StartJournal(std::string& Error);
  off_t FoldPoint() const;

  std::string FFileName;      // as given (may be a symlink)
  std::string FTarget;        // the file the name leads to
  std::string FJournalName;   // beside the target
  int FJournal = -1;          // the journal, also the lock; -1 until it exists
  bool FLocked = false;
  bool FLoaded = false;
  TStamp FMain;               // the main file as last read or written
  std::string FGeneration;    // of the journal as last read
  off_t FJournalDone = 0;     // bytes of the journal applied to the tree (complete lines)
  int FJournalLines = 0;
  std::string FBeginError;    // why this write cannot reach the files ("" when it can)
  std::string FJournalWriteError;  // why the journal is open for reading only ("" when it is not)
  size_t FWriteFault = 0;
  bool FHasWriteFault = false;
};

}  // namespace win::regstore
