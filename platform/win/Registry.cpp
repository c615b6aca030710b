#include "win/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace win {

HKEY__ PredefinedKeys[2] = {};

namespace {

// ---------------------------------------------------------------------------------------------------
// Names

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool AsciiSameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (AsciiLower(A[I]) != AsciiLower(B[I])) return false;
  return true;
}

struct TCaseLess {
  bool operator()(const std::string& A, const std::string& B) const {
    const size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I) {
      const auto X = static_cast<unsigned char>(AsciiLower(A[I]));
      const auto Y = static_cast<unsigned char>(AsciiLower(B[I]));
      if (X != Y) return X < Y;
    }
    return A.size() < B.size();
  }
};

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
  std::vector<TRegValue> Values;
  bool Deleted = false;

  TRegValue* FindValue(const std::string& ValueName) {
    for (auto& V : Values)
      if (AsciiSameText(V.Name, ValueName)) return &V;
    return nullptr;
  }
  TKeyNode* FindSubKey(const std::string& KeyName) const {
    auto It = SubKeys.find(KeyName);
    return It == SubKeys.end() ? nullptr : It->second.get();
  }
  TKeyNode* AddSubKey(const std::string& KeyName) {
    auto Node = std::make_shared<TKeyNode>();
    Node->Name = KeyName;
    Node->Parent = this;
    TKeyNode* Raw = Node.get();
    SubKeys.emplace(KeyName, std::move(Node));
    return Raw;
  }
};

constexpr int RootCount = 2;
const char* const RootNames[RootCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

struct TRoots {
  std::shared_ptr<TKeyNode> Node[RootCount];
  TRoots() {
    for (int I = 0; I < RootCount; ++I) {
      Node[I] = std::make_shared<TKeyNode>();
      Node[I]->Name = RootNames[I];
    }
  }
};

struct TStore {
  std::string FileName;  // empty: in memory only
  bool Loaded = false;
  TRoots Roots;
};

struct TOpenKey {
  std::shared_ptr<TKeyNode> Node;
  REGSAM Access = 0;
};

struct TRegistryState {
  std::mutex Lock;
  std::unique_ptr<TStore> Store;  // nullptr: the default store, made at next use
  std::unordered_map<uintptr_t, TOpenKey> Handles;
  uintptr_t NextHandle = 0x1000;
  std::optional<size_t> WriteFault;
  std::string LastWriteError;
};

// Never destroyed: worker threads may still read settings while the process exits.
TRegistryState& State() {
  static TRegistryState* S = new TRegistryState;
  return *S;
}

// ---------------------------------------------------------------------------------------------------
// The file format

constexpr const char* Header = "ov-registry";
constexpr int FormatVersion = 1;

const char HexDigits[] = "0123456789abcdef";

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

const char* TypeWord(DWORD Type) {
  switch (Type) {
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_DWORD: return "dword";
    case REG_BINARY: return "binary";
    default: return nullptr;
  }
}

DWORD DWordOf(const std::string& Data) {
  DWORD V = 0;
  std::memcpy(&V, Data.data(), sizeof V);
  return V;
}

std::string BytesOfDWord(DWORD V) { return std::string(reinterpret_cast<const char*>(&V), sizeof V); }

void WriteKey(std::string& Out, const TKeyNode& Node, const char* Root, std::vector<const TKeyNode*>& Path) {
  const bool IsRoot = Path.empty();
  if (!IsRoot || !Node.Values.empty()) {
    Out += "key ";
    Out += Root;
    for (const TKeyNode* P : Path) {
      Out += ' ';
      AppendQuoted(Out, P->Name);
    }
    Out += '\n';
    for (const auto& V : Node.Values) {
      Out += "  value ";
      if (const char* Word = TypeWord(V.Type)) Out += Word;
      else Out += std::to_string(V.Type);
      Out += ' ';
      AppendQuoted(Out, V.Name);
      Out += ' ';
      if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) AppendQuoted(Out, V.Data);
      else if (V.Type == REG_DWORD) Out += std::to_string(DWordOf(V.Data));
      else AppendHex(Out, V.Data);
      Out += '\n';
    }
  }
  for (const auto& [Name, Child] : Node.SubKeys) {
    Path.push_back(Child.get());
    WriteKey(Out, *Child, Root, Path);
    Path.pop_back();
  }
}

std::string Serialize(const TRoots& Roots) {
  std::string Out = std::string(Header) + " " + std::to_string(FormatVersion) + "\n";
  for (int I = 0; I < RootCount; ++I) {
    std::vector<const TKeyNode*> Path;
    WriteKey(Out, *Roots.Node[I], RootNames[I], Path);
  }
  return Out;
}

struct TParseError {
  std::string Reason;
};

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
        if (I >= Line.size()) break;
        const char E = Line[I++];
        switch (E) {
          case '\\': Tok.Text += '\\'; break;
          case '"': Tok.Text += '"'; break;
          case 'n': Tok.Text += '\n'; break;
          case 'r': Tok.Text += '\r'; break;
          case 't': Tok.Text += '\t'; break;
          case 'x': {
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

void ParseLine(std::string_view Line, bool First, TRoots& Roots, TKeyNode*& Current) {
  const std::vector<TToken> Tokens = Tokenize(Line);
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
    TKeyNode* Node = nullptr;
    for (int I = 0; I < RootCount; ++I)
      if (Tokens[1].Text == RootNames[I]) Node = Roots.Node[I].get();
    if (!Node) throw TParseError{"unknown root '" + Tokens[1].Text + "'"};
    for (size_t I = 2; I < Tokens.size(); ++I) {
      const TToken& Part = Tokens[I];
      if (!Part.Quoted) throw TParseError{"key names must be quoted"};
      if (Part.Text.empty()) throw TParseError{"empty key name"};
      if (Part.Text.find('\\') != std::string::npos) throw TParseError{"key name contains a backslash"};
      TKeyNode* Child = Node->FindSubKey(Part.Text);
      Node = Child ? Child : Node->AddSubKey(Part.Text);
    }
    Current = Node;
    return;
  }
  if (Kind.Text != "value") throw TParseError{"unknown entry '" + Kind.Text + "'"};
  if (!Current) throw TParseError{"value before any key"};
  if (Tokens.size() != 4) throw TParseError{"a value needs a type, a name and data"};
  if (Tokens[1].Quoted) throw TParseError{"the value type must not be quoted"};
  if (!Tokens[2].Quoted) throw TParseError{"the value name must be quoted"};
  TRegValue V;
  V.Name = Tokens[2].Text;
  const std::string& TypeText = Tokens[1].Text;
  const TToken& Data = Tokens[3];
  if (TypeText == "sz" || TypeText == "expand_sz") {
    V.Type = TypeText == "sz" ? REG_SZ : REG_EXPAND_SZ;
    if (!Data.Quoted) throw TParseError{"string data must be quoted"};
    if (Data.Text.find('\0') != std::string::npos) throw TParseError{"string data contains a NUL character"};
    V.Data = Data.Text;
  } else if (TypeText == "dword") {
    V.Type = REG_DWORD;
    const auto N = Data.Quoted ? std::nullopt : ParseDecimal(Data.Text, 0xFFFFFFFFull);
    if (!N) throw TParseError{"dword data must be a number from 0 to 4294967295"};
    V.Data = BytesOfDWord(static_cast<DWORD>(*N));
  } else if (TypeText == "binary") {
    V.Type = REG_BINARY;
    V.Data = ParseHex(Data);
  } else if (const auto N = ParseDecimal(TypeText, 0xFFFFFFFFull)) {
    V.Type = static_cast<DWORD>(*N);
    if (TypeWord(V.Type)) throw TParseError{"type " + TypeText + " must be written as '" + TypeWord(V.Type) + "'"};
    V.Data = ParseHex(Data);
  } else {
    throw TParseError{"unknown value type '" + TypeText + "'"};
  }
  if (Current->FindValue(V.Name)) throw TParseError{"duplicate value '" + V.Name + "'"};
  Current->Values.push_back(std::move(V));
}

[[noreturn]] void RaiseFileError(const std::string& FileName, const std::string& Reason) {
  throw ERegistryException("Registry file '" + FileName + "': " + Reason);
}

// Reads the file into a fresh tree; the store keeps nothing of a file that fails to parse.
void LoadStore(TStore& Store) {
  std::ifstream In(Store.FileName, std::ios::binary);
  if (!In) {
    const int Err = errno;
    std::error_code Ec;
    if (!std::filesystem::exists(Store.FileName, Ec) && !Ec) {
      Store.Loaded = true;  // no file yet: an empty registry, written at the first change
      return;
    }
    RaiseFileError(Store.FileName, std::string("cannot be read: ") + std::strerror(Err ? Err : EIO));
  }
  std::stringstream Buf;
  Buf << In.rdbuf();
  if (In.bad()) RaiseFileError(Store.FileName, "cannot be read");
  const std::string Text = Buf.str();

  TRoots Roots;
  TKeyNode* Current = nullptr;
  size_t Start = 0;
  int LineNo = 0;
  while (Start < Text.size() || LineNo == 0) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string_view Line(Text.data() + Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    ++LineNo;
    const size_t FirstChar = Line.find_first_not_of(" \t");
    const bool Comment = LineNo > 1 && FirstChar != std::string_view::npos && Line[FirstChar] == '#';
    if (!Comment) {
      try {
        ParseLine(Line, LineNo == 1, Roots, Current);
      } catch (const TParseError& E) {
        throw ERegistryException("Registry file '" + Store.FileName + "' is malformed at line " +
                                 std::to_string(LineNo) + ": " + E.Reason);
      }
    }
    Start = End + 1;
  }
  Store.Roots = std::move(Roots);
  Store.Loaded = true;
}

// Writes Text to a temporary file beside FileName, flushes it and renames it over FileName.
bool WriteFileAtomically(const std::string& FileName, const std::string& Text, std::string& Error) {
  namespace fs = std::filesystem;
  auto& S = State();
  const fs::path Target(FileName);
  fs::path Dir = Target.parent_path();
  if (Dir.empty()) Dir = ".";
  std::error_code Ec;
  fs::create_directories(Dir, Ec);
  if (Ec) {
    Error = "cannot create the folder '" + Dir.string() + "': " + Ec.message();
    return false;
  }
  std::string Temp = (Dir / ("." + Target.filename().string() + ".tmp-XXXXXX")).string();
  const int Fd = mkstemp(Temp.data());
  if (Fd < 0) {
    Error = "cannot create a temporary file in '" + Dir.string() + "': " + std::strerror(errno);
    return false;
  }
  auto Fail = [&](const std::string& What) {
    Error = What;
    close(Fd);
    unlink(Temp.c_str());
    return false;
  };

  size_t Limit = Text.size();
  bool Injected = false;
  if (S.WriteFault) {
    Injected = *S.WriteFault < Limit;
    Limit = std::min(Limit, *S.WriteFault);
    S.WriteFault.reset();
  }
  size_t Done = 0;
  while (Done < Limit) {
    const ssize_t N = write(Fd, Text.data() + Done, Limit - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write '" + Temp + "': " + std::strerror(errno));
    }
    Done += static_cast<size_t>(N);
  }
  if (Injected) return Fail("cannot write '" + Temp + "': injected write fault after " + std::to_string(Limit) + " bytes");
  if (fsync(Fd) != 0) return Fail("cannot flush '" + Temp + "': " + std::strerror(errno));
  if (close(Fd) != 0) {
    Error = "cannot close '" + Temp + "': " + std::strerror(errno);
    unlink(Temp.c_str());
    return false;
  }
  if (rename(Temp.c_str(), FileName.c_str()) != 0) {
    Error = "cannot replace '" + FileName + "': " + std::strerror(errno);
    unlink(Temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  const int DirFd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (DirFd >= 0) {
    fsync(DirFd);
    close(DirFd);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Store access; every function below runs with State().Lock held.

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home && *Home) return Home;
  if (const passwd* Pw = getpwuid(getuid()); Pw && Pw->pw_dir) return Pw->pw_dir;
  return {};
}

std::string ResolveDefaultFileName() {
  if (const char* File = std::getenv("OV_REGISTRY_FILE"); File && *File) return File;
  // Only an absolute XDG_CONFIG_HOME counts, as the base-directory convention says.
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && *Xdg == '/')
    return std::string(Xdg) + "/orvane-host/registry.txt";
  const std::string Home = HomeFolder();
  if (Home.empty()) throw ERegistryException("No folder for the registry file: set OV_REGISTRY_FILE or HOME");
  return Home + "/.config/orvane-host/registry.txt";
}

TStore& CurrentStoreUnloaded() {
  auto& S = State();
  if (!S.Store) {
    auto Store = std::make_unique<TStore>();
    Store->FileName = ResolveDefaultFileName();
    S.Store = std::move(Store);
  }
  return *S.Store;
}

TStore& LoadedStore() {
  TStore& Store = CurrentStoreUnloaded();
  if (!Store.Loaded) LoadStore(Store);
  return Store;
}

void ReplaceStore(std::unique_ptr<TStore> Store) {
  auto& S = State();
  S.Handles.clear();
  S.Store = std::move(Store);
}

// Writes the store after a change; on failure runs Undo so memory matches the file again.
LONG Commit(TStore& Store, const std::function<void()>& Undo) {
  if (Store.FileName.empty()) return ERROR_SUCCESS;
  std::string Error;
  if (WriteFileAtomically(Store.FileName, Serialize(Store.Roots), Error)) return ERROR_SUCCESS;
  State().LastWriteError = "Registry file '" + Store.FileName + "' was not changed: " + Error;
  Undo();
  return ERROR_REGISTRY_IO_FAILED;
}

int RootIndex(HKEY Key) {
  if (Key == HKEY_CURRENT_USER) return 0;
  if (Key == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

// Finds the node behind a handle and checks that the handle has the Needed rights.
LONG Resolve(HKEY Key, REGSAM Needed, TStore*& Store, TKeyNode*& Node) {
  Store = &LoadedStore();
  if (const int Root = RootIndex(Key); Root >= 0) {
    Node = Store->Roots.Node[Root].get();
    return ERROR_SUCCESS;
  }
  auto& Handles = State().Handles;
  auto It = Handles.find(reinterpret_cast<uintptr_t>(Key));
  if (It == Handles.end()) return ERROR_INVALID_HANDLE;
  if (It->second.Node->Deleted) return ERROR_KEY_DELETED;
  if ((It->second.Access & Needed) != Needed) return ERROR_ACCESS_DENIED;
  Node = It->second.Node.get();
  return ERROR_SUCCESS;
}

std::shared_ptr<TKeyNode> SharedOf(TKeyNode* Node) {
  if (!Node->Parent) {
    auto& Roots = State().Store->Roots;
    for (auto& R : Roots.Node)
      if (R.get() == Node) return R;
    return nullptr;
  }
  return Node->Parent->SubKeys.at(Node->Name);
}

HKEY NewHandle(TKeyNode* Node, REGSAM Access) {
  auto& S = State();
  const uintptr_t Id = S.NextHandle;
  S.NextHandle += 4;
  S.Handles.emplace(Id, TOpenKey{SharedOf(Node), Access});
  return reinterpret_cast<HKEY>(Id);
}

TKeyNode* Walk(TKeyNode* Node, const std::vector<std::string>& Parts) {
  for (const auto& P : Parts) {
    Node = Node->FindSubKey(P);
    if (!Node) return nullptr;
  }
  return Node;
}

std::string ValueBytes(const TRegValue& V) {
  if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) return V.Data + '\0';
  return V.Data;
}

LONG FindValue(HKEY Key, const std::string& Name, const TRegValue*& Value) {
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_QUERY_VALUE, Store, Node); R != ERROR_SUCCESS) return R;
  Value = Node->FindValue(Name);
  return Value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace

// -----------------------------------------------------------------------------------------------------
// Reg-style calls

LONG RegOpenKeyExW(HKEY Key, const std::string& SubKey, DWORD Options, REGSAM Access, HKEY* Result) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = nullptr;
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, 0, Store, Node); R != ERROR_SUCCESS) return R;
  TKeyNode* Target = Walk(Node, SplitPath(SubKey));
  if (!Target) return ERROR_FILE_NOT_FOUND;
  *Result = NewHandle(Target, Access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY Key, const std::string& SubKey, HKEY* Result, DWORD* Disposition, REGSAM Access) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = nullptr;
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, 0, Store, Node); R != ERROR_SUCCESS) return R;
  const std::vector<std::string> Parts = SplitPath(SubKey);
  size_t I = 0;
  for (; I < Parts.size(); ++I) {
    TKeyNode* Child = Node->FindSubKey(Parts[I]);
    if (!Child) break;
    Node = Child;
  }
  if (I < Parts.size()) {
    TStore* Unused;
    TKeyNode* Checked;
    if (const LONG R = Resolve(Key, KEY_CREATE_SUB_KEY, Unused, Checked); R != ERROR_SUCCESS) return R;
    TKeyNode* FirstParent = Node;
    const std::string FirstName = Parts[I];
    for (; I < Parts.size(); ++I) Node = Node->AddSubKey(Parts[I]);
    if (const LONG R = Commit(*Store, [&] { FirstParent->SubKeys.erase(FirstName); }); R != ERROR_SUCCESS)
      return R;
    if (Disposition) *Disposition = REG_CREATED_NEW_KEY;
  } else if (Disposition) {
    *Disposition = REG_OPENED_EXISTING_KEY;
  }
  *Result = NewHandle(Node, Access);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY Key) {
  std::lock_guard Guard(State().Lock);
  if (RootIndex(Key) >= 0) return ERROR_SUCCESS;
  return State().Handles.erase(reinterpret_cast<uintptr_t>(Key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, std::vector<uint8_t>* Data) {
  std::lock_guard Guard(State().Lock);
  const TRegValue* Value;
  if (const LONG R = FindValue(Key, Name, Value); R != ERROR_SUCCESS) return R;
  if (Type) *Type = Value->Type;
  if (Data) {
    const std::string Bytes = ValueBytes(*Value);
    Data->assign(Bytes.begin(), Bytes.end());
  }
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, void* Data, DWORD* DataSize) {
  if (Data && !DataSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard Guard(State().Lock);
  const TRegValue* Value;
  if (const LONG R = FindValue(Key, Name, Value); R != ERROR_SUCCESS) return R;
  if (Type) *Type = Value->Type;
  const std::string Bytes = ValueBytes(*Value);
  const auto Size = static_cast<DWORD>(Bytes.size());
  if (Data) {
    if (*DataSize < Size) {
      *DataSize = Size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(Data, Bytes.data(), Size);
  }
  if (DataSize) *DataSize = Size;
  return ERROR_SUCCESS;
}

LONG RegQueryStringValue(HKEY Key, const std::string& Name, std::string& Value) {
  std::lock_guard Guard(State().Lock);
  const TRegValue* V;
  if (const LONG R = FindValue(Key, Name, V); R != ERROR_SUCCESS) return R;
  if (V->Type != REG_SZ && V->Type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  Value = V->Data;
  return ERROR_SUCCESS;
}

LONG RegQueryDWordValue(HKEY Key, const std::string& Name, DWORD& Value) {
  std::lock_guard Guard(State().Lock);
  const TRegValue* V;
  if (const LONG R = FindValue(Key, Name, V); R != ERROR_SUCCESS) return R;
  if (V->Type != REG_DWORD) return ERROR_UNSUPPORTED_TYPE;
  Value = DWordOf(V->Data);
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY Key, const std::string& Name, DWORD Type, const void* Data, DWORD DataSize) {
  if (!Data && DataSize > 0) return ERROR_INVALID_PARAMETER;
  if (Type == REG_DWORD && DataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  std::string Bytes = Data ? std::string(static_cast<const char*>(Data), DataSize) : std::string();
  if (Type == REG_SZ || Type == REG_EXPAND_SZ) Bytes = Bytes.substr(0, Bytes.find('\0'));

  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_SET_VALUE, Store, Node); R != ERROR_SUCCESS) return R;
  if (TRegValue* Existing = Node->FindValue(Name)) {
    TRegValue Old = *Existing;
    Existing->Type = Type;
    Existing->Data = std::move(Bytes);
    return Commit(*Store, [&] { *Node->FindValue(Name) = Old; });
  }
  Node->Values.push_back(TRegValue{Name, Type, std::move(Bytes)});
  return Commit(*Store, [&] { Node->Values.pop_back(); });
}

LONG RegDeleteValueW(HKEY Key, const std::string& Name) {
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_SET_VALUE, Store, Node); R != ERROR_SUCCESS) return R;
  TRegValue* V = Node->FindValue(Name);
  if (!V) return ERROR_FILE_NOT_FOUND;
  const auto Index = V - Node->Values.data();
  TRegValue Old = std::move(*V);
  Node->Values.erase(Node->Values.begin() + Index);
  return Commit(*Store, [&] { Node->Values.insert(Node->Values.begin() + Index, Old); });
}

LONG RegDeleteKeyW(HKEY Key, const std::string& SubKey) {
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, 0, Store, Node); R != ERROR_SUCCESS) return R;
  TKeyNode* Target = Walk(Node, SplitPath(SubKey));
  if (!Target) return ERROR_FILE_NOT_FOUND;
  if (!Target->Parent || !Target->SubKeys.empty()) return ERROR_ACCESS_DENIED;
  TKeyNode* Parent = Target->Parent;
  auto It = Parent->SubKeys.find(Target->Name);
  std::shared_ptr<TKeyNode> Keep = It->second;
  Parent->SubKeys.erase(It);
  Keep->Deleted = true;
  return Commit(*Store, [&] {
    Keep->Deleted = false;
    Parent->SubKeys.emplace(Keep->Name, Keep);
  });
}

LONG RegEnumKeyNames(HKEY Key, std::vector<std::string>& Names) {
  Names.clear();
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_ENUMERATE_SUB_KEYS, Store, Node); R != ERROR_SUCCESS) return R;
  for (const auto& [Name, Child] : Node->SubKeys) Names.push_back(Child->Name);
  return ERROR_SUCCESS;
}

LONG RegEnumValueNames(HKEY Key, std::vector<std::string>& Names) {
  Names.clear();
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_QUERY_VALUE, Store, Node); R != ERROR_SUCCESS) return R;
  for (const auto& V : Node->Values) Names.push_back(V.Name);
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY Key, DWORD* SubKeyCount, DWORD* ValueCount) {
  std::lock_guard Guard(State().Lock);
  TStore* Store;
  TKeyNode* Node;
  if (const LONG R = Resolve(Key, KEY_QUERY_VALUE, Store, Node); R != ERROR_SUCCESS) return R;
  if (SubKeyCount) *SubKeyCount = static_cast<DWORD>(Node->SubKeys.size());
  if (ValueCount) *ValueCount = static_cast<DWORD>(Node->Values.size());
  return ERROR_SUCCESS;
}

std::string RegErrorMessage(LONG Code) {
  switch (Code) {
    case ERROR_SUCCESS: return "The operation succeeded.";
    case ERROR_FILE_NOT_FOUND: return "The key or value does not exist.";
    case ERROR_ACCESS_DENIED: return "Access denied.";
    case ERROR_INVALID_HANDLE: return "The key handle is not valid.";
    case ERROR_INVALID_PARAMETER: return "A parameter is not valid.";
    case ERROR_MORE_DATA: return "The buffer is too small for the data.";
    case ERROR_REGISTRY_IO_FAILED: return "The registry could not write its file; the change was not made.";
    case ERROR_KEY_DELETED: return "The key has been deleted.";
    case ERROR_UNSUPPORTED_TYPE: return "The value has another type.";
    default: return "Registry error " + std::to_string(Code) + ".";
  }
}

std::string RegGetLastWriteError() {
  std::lock_guard Guard(State().Lock);
  return State().LastWriteError;
}

// -----------------------------------------------------------------------------------------------------
// Choosing the store

std::string DefaultRegistryFileName() { return ResolveDefaultFileName(); }

std::string RegistryFileName() {
  std::lock_guard Guard(State().Lock);
  return CurrentStoreUnloaded().FileName;
}

void UseMemoryRegistry() {
  std::lock_guard Guard(State().Lock);
  auto Store = std::make_unique<TStore>();
  Store->Loaded = true;
  ReplaceStore(std::move(Store));
}

void UseFileRegistry(const std::string& FileName) {
  if (FileName.empty()) throw ERegistryException("UseFileRegistry needs a file name");
  std::lock_guard Guard(State().Lock);
  auto Store = std::make_unique<TStore>();
  Store->FileName = FileName;
  ReplaceStore(std::move(Store));
}

void ResetRegistryForTesting() {
  std::lock_guard Guard(State().Lock);
  ReplaceStore(nullptr);
  State().WriteFault.reset();
  State().LastWriteError.clear();
}

void SetWriteFaultForTesting(size_t AfterBytes) {
  std::lock_guard Guard(State().Lock);
  State().WriteFault = AfterBytes;
}

// -----------------------------------------------------------------------------------------------------
// TRegistry

namespace {

bool IsRelative(const std::string& Key) { return Key.empty() || Key[0] != '\\'; }

std::string JoinPath(const std::string& Base, const std::string& Sub) {
  std::string Path;
  for (const std::string* Part : {&Base, &Sub})
    for (const auto& Name : SplitPath(*Part)) {
      if (!Path.empty()) Path += '\\';
      Path += Name;
    }
  return Path;
}

std::string Quoted(const std::string& Name) { return "'" + Name + "'"; }

}  // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(REGSAM AAccess) : FRootKey(HKEY_CURRENT_USER), FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  FRootKey = Value;
  CloseKey();
}

std::string TRegistry::GetLastErrorMsg() const {
  std::string Text = RegErrorMessage(FLastError);
  if (FLastError == ERROR_REGISTRY_IO_FAILED) {
    const std::string Detail = RegGetLastWriteError();
    if (!Detail.empty()) Text += " " + Detail;
  }
  return Text;
}

LONG TRegistry::Check(LONG Result) {
  FLastError = Result;
  return Result;
}

HKEY TRegistry::GetBaseKey(bool Relative) const { return (FCurrentKey && Relative) ? FCurrentKey : FRootKey; }

HKEY TRegistry::GetKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Result = nullptr;
  Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, FAccess, &Result));
  return Result;
}

void TRegistry::ChangeKey(HKEY Value, const std::string& Path) {
  CloseKey();
  FCurrentKey = Value;
  FCurrentPath = Path;
}

void TRegistry::CloseKey() {
  if (FCurrentKey) {
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
  }
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  LONG R;
  if (!CanCreate || SplitPath(S).empty()) {
    R = Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, FAccess, &Temp));
  } else {
    DWORD Disposition = 0;
    R = Check(RegCreateKeyExW(GetBaseKey(Relative), S, &Temp, &Disposition, FAccess));
  }
  if (R != ERROR_SUCCESS) return false;
  ChangeKey(Temp, JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S));
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  if (Check(RegOpenKeyExW(GetBaseKey(Relative), S, 0, KEY_READ, &Temp)) != ERROR_SUCCESS) return false;
  FAccess = KEY_READ;
  ChangeKey(Temp, JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S));
  return true;
}

bool TRegistry::CreateKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  HKEY Temp = nullptr;
  if (Check(RegCreateKeyExW(GetBaseKey(Relative), S, &Temp, nullptr, FAccess)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to create key " + Key);
  RegCloseKey(Temp);
  return true;
}

namespace {

void DeleteSubKeys(HKEY Key) {
  std::vector<std::string> Names;
  RegEnumKeyNames(Key, Names);
  for (const auto& Name : Names) {
    HKEY Sub = nullptr;
    if (RegOpenKeyExW(Key, Name, 0, KEY_ALL_ACCESS, &Sub) == ERROR_SUCCESS) {
      DeleteSubKeys(Sub);
      RegCloseKey(Sub);
    }
    RegDeleteKeyW(Key, Name);
  }
}

}  // namespace

bool TRegistry::DeleteKey(const std::string& Key) {
  const bool Relative = IsRelative(Key);
  const std::string S = Relative ? Key : Key.substr(1);
  const HKEY Base = GetBaseKey(Relative);
  // A root cannot be deleted; trying would first empty the whole hive.
  if (JoinPath((FCurrentKey && Relative) ? FCurrentPath : std::string(), S).empty()) {
    Check(ERROR_ACCESS_DENIED);
    return false;
  }
  HKEY Target = nullptr;
  if (RegOpenKeyExW(Base, S, 0, KEY_ALL_ACCESS, &Target) == ERROR_SUCCESS) {
    DeleteSubKeys(Target);
    RegCloseKey(Target);
  }
  return Check(RegDeleteKeyW(Base, S)) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const std::string& Key) {
  const REGSAM Old = FAccess;
  FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
  HKEY Temp = nullptr;
  try {
    Temp = GetKey(Key);
  } catch (...) {
    FAccess = Old;
    throw;
  }
  FAccess = Old;
  if (Temp) RegCloseKey(Temp);
  return Temp != nullptr;
}

bool TRegistry::HasSubKeys() {
  DWORD Count = 0;
  return Check(RegQueryInfoKeyW(FCurrentKey, &Count, nullptr)) == ERROR_SUCCESS && Count > 0;
}

void TRegistry::GetKeyNames(std::vector<std::string>& Strings) { Check(RegEnumKeyNames(FCurrentKey, Strings)); }

void TRegistry::GetValueNames(std::vector<std::string>& Strings) {
  Check(RegEnumValueNames(FCurrentKey, Strings));
}

bool TRegistry::ValueExists(const std::string& Name) {
  return Check(RegQueryValueExW(FCurrentKey, Name, nullptr, nullptr, nullptr)) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& Name) {
  return Check(RegDeleteValueW(FCurrentKey, Name)) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& ValueName) {
  DWORD Type = REG_NONE;
  if (Check(RegQueryValueExW(FCurrentKey, ValueName, &Type, nullptr, nullptr)) != ERROR_SUCCESS)
    return TRegDataType::rdUnknown;
  switch (Type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
  }
}

int TRegistry::GetDataSize(const std::string& ValueName) {
  DWORD Size = 0;
  if (Check(RegQueryValueExW(FCurrentKey, ValueName, nullptr, nullptr, &Size)) != ERROR_SUCCESS) return -1;
  return static_cast<int>(Size);
}

void TRegistry::PutData(const std::string& Name, DWORD Type, const void* Data, DWORD Size) {
  if (Check(RegSetValueExW(FCurrentKey, Name, Type, Data, Size)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for " + Quoted(Name));
}

std::string TRegistry::ReadString(const std::string& Name) {
  std::string Value;
  const LONG R = Check(RegQueryStringValue(FCurrentKey, Name, Value));
  if (R == ERROR_UNSUPPORTED_TYPE) throw ERegistryException("Invalid data type for " + Quoted(Name));
  return R == ERROR_SUCCESS ? Value : std::string();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  PutData(Name, REG_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  PutData(Name, REG_EXPAND_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

int32_t TRegistry::ReadInteger(const std::string& Name) {
  DWORD Value = 0;
  if (Check(RegQueryDWordValue(FCurrentKey, Name, Value)) != ERROR_SUCCESS)
    throw ERegistryException("Invalid data type for " + Quoted(Name));
  return static_cast<int32_t>(Value);
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
  const auto Bits = static_cast<DWORD>(Value);
  PutData(Name, REG_DWORD, &Bits, sizeof Bits);
}

bool TRegistry::ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
  DWORD Type = REG_NONE;
  std::vector<uint8_t> Data;
  const LONG R = Check(RegQueryValueExW(FCurrentKey, Name, &Type, &Data));
  if (R != ERROR_SUCCESS || Type != REG_BINARY || static_cast<int64_t>(Data.size()) > BufSize)
    throw ERegistryException("Invalid data type for " + Quoted(Name));
  if (!Data.empty()) std::memcpy(Buffer, Data.data(), Data.size());
  return static_cast<int>(Data.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
  PutData(Name, REG_BINARY, Buffer, BufSize < 0 ? 0 : static_cast<DWORD>(BufSize));
}

}  // namespace win
