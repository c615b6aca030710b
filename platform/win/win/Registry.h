#pragma once
// The registry: a process-wide tree of keys and values behind the Reg-style calls and the class
// library's TRegistry wrapper.
//
// Keys form a tree below two roots, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Key and value names are
// compared without regard to ASCII case; a name keeps the case it was created with. Key paths use
// backslashes ("Software\\Orvane\\Core"). Strings are UTF-8; the "W" suffix of the calls is kept only
// so that calling code reads as it was designed.
//
// Backing store. By default the registry lives in a file, chosen at first use:
//   $OV_REGISTRY_FILE if set, else $XDG_CONFIG_HOME/orvane-host/registry.txt, else
//   $HOME/.config/orvane-host/registry.txt.
// Several processes may use the file at once. Every call takes an advisory lock (flock, on the journal
// beside the file) and first brings the process's tree up to what the files hold, so a change is made
// to the current content and nothing another process wrote is lost. A change is appended as one line
// to the journal "<file>.journal" (its cost does not grow with the registry); now and then, and on
// RegFlushKey, the journal is folded into the file: the whole registry goes to a temporary file in the
// same folder, which is flushed to disk, given the old file's permissions and renamed over it (over a
// symlink's target, so the link stays). A change a call reported done survives the process being
// killed. A file without write permission is not changed. Temporary files left by a process that died
// while folding are removed when the file is read. A file that cannot be parsed raises
// ERegistryException naming the file and the line, on every use until it is fixed, and is never
// overwritten. When a change cannot be written it is undone in memory too, the call answers
// ERROR_REGISTRY_IO_FAILED, and RegGetLastWriteError says why.
// Keys nest at most 512 levels below a root and a key name is at most 255 characters (a deeper or
// longer key is not created, and a file with one does not load), which keeps a file's key lines, each
// naming every level, in proportion to what was read. A journal this process may read but not write
// (another user's file, a read-only file system) is read, and changes fail saying so; one it cannot
// read at all fails every call with ERegistryException. While folds fail (a folder nobody may create
// the new file in), changes go on to the journal until it holds four times what would be folded, and
// then fail with the reason.
// File format (version 1), one entry per line, UTF-8, lines end with LF:
//   ov-registry 1                                   header, always the first line
//   # text                                          comment; comments and blank lines are ignored
//   key HKEY_CURRENT_USER "Software" "Orvane"       selects a key (created with its parents); the root
//                                                   word alone selects the root itself
//     value sz "Path" "/opt/orvane"                 REG_SZ (expand_sz for REG_EXPAND_SZ)
//     value dword "FeatureLevel" 3                  REG_DWORD, decimal 0..4294967295
//     value binary "Blob" "00ff1a"                  REG_BINARY, hex bytes ("" when empty)
//     value 11 "Other" "0100000000000000"           any other type by number, hex bytes
// Values belong to the key selected last. Quoted texts escape \\ \" \n \r \t and \xHH (any byte);
// the writer escapes every control character, so each entry stays on one line. Indentation is optional.
// Every key is written, also empty ones, so that a key's existence survives a reload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "win/Types.h"

namespace win {

struct HKEY__ {
  int Unused;
};
using HKEY = HKEY__*;  // an opaque key handle; nullptr is no key

// The roots are the addresses of two objects, so that they are constants from load time on.
extern HKEY__ PredefinedKeys[2];
inline constexpr HKEY HKEY_CURRENT_USER = &PredefinedKeys[0];
inline constexpr HKEY HKEY_LOCAL_MACHINE = &PredefinedKeys[1];

// Result codes: win/Types.h.

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM STANDARD_RIGHTS_READ = 0x00020000;
inline constexpr REGSAM STANDARD_RIGHTS_WRITE = 0x00020000;
inline constexpr REGSAM KEY_READ = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Dispositions reported by RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

OV_EXCEPTION_CLASS(ERegistryException, rtl::Exception);

// --- Reg-style calls --------------------------------------------------------------------------------
// A key handle is either a root or a handle returned by an open or create call. Roots never need
// closing. Sub-key paths are relative to the given key; empty components are skipped, so "" names the
// key itself. Strings of REG_SZ values travel as UTF-8 bytes with a terminating NUL, as the caller of
// the Windows calls expects; setting a string keeps the text up to its first NUL.

// Opens an existing key. Options is ignored. ERROR_FILE_NOT_FOUND when it does not exist (*Result is
// then nullptr).
LONG RegOpenKeyExW(HKEY Key, const std::string& SubKey, DWORD Options, REGSAM Access, HKEY* Result);
// Opens the key, creating it and every missing parent. Creating needs KEY_CREATE_SUB_KEY on Key; a key
// deeper than 512 levels gives ERROR_INVALID_PARAMETER.
LONG RegCreateKeyExW(HKEY Key, const std::string& SubKey, HKEY* Result, DWORD* Disposition = nullptr,
                     REGSAM Access = KEY_ALL_ACCESS);
LONG RegCloseKey(HKEY Key);

// The value's type and bytes; Type and Data may be nullptr. Data is replaced by the value's bytes.
LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, std::vector<uint8_t>* Data);
// The buffer form: with Data nullptr only the size is reported; a buffer smaller than the value gives
// ERROR_MORE_DATA with the size needed in *DataSize.
LONG RegQueryValueExW(HKEY Key, const std::string& Name, DWORD* Type, void* Data, DWORD* DataSize);
// Typed reads; ERROR_UNSUPPORTED_TYPE when the value has another type (REG_EXPAND_SZ counts as a string).
LONG RegQueryStringValue(HKEY Key, const std::string& Name, std::string& Value);
LONG RegQueryDWordValue(HKEY Key, const std::string& Name, DWORD& Value);
// Creates or replaces a value. REG_DWORD needs exactly 4 bytes.
LONG RegSetValueExW(HKEY Key, const std::string& Name, DWORD Type, const void* Data, DWORD DataSize);
LONG RegDeleteValueW(HKEY Key, const std::string& Name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise, and for a root). An empty SubKey
// deletes the key Key itself. Open handles to a deleted key answer ERROR_KEY_DELETED.
LONG RegDeleteKeyW(HKEY Key, const std::string& SubKey);
// Names of the subkeys (sorted without regard to case) and of the values (in creation order).
LONG RegEnumKeyNames(HKEY Key, std::vector<std::string>& Names);
LONG RegEnumValueNames(HKEY Key, std::vector<std::string>& Names);
LONG RegQueryInfoKeyW(HKEY Key, DWORD* SubKeyCount, DWORD* ValueCount);
// Folds the journal into the registry file now (the file then holds every change on its own).
LONG RegFlushKey(HKEY Key);

// A short English description of a result code.
std::string RegErrorMessage(LONG Code);
// What went wrong at the last failed write of the registry file ("" when none failed).
std::string RegGetLastWriteError();

// --- Choosing the store -----------------------------------------------------------------------------
// The file the default store uses, worked out from the environment now.
std::string DefaultRegistryFileName();
// The file behind the current store ("" for an in-memory store).
std::string RegistryFileName();
// Switches the process to a fresh, empty in-memory store. Open handles become invalid.
void UseMemoryRegistry();
// Switches the process to the file store at FileName, read at first use. Open handles become invalid.
void UseFileRegistry(const std::string& FileName);
// Back to the default store (its file chosen again at next use); clears the write fault.
void ResetRegistryForTesting();
// Makes the next write of a registry file fail after AfterBytes bytes of the temporary file.
void SetWriteFaultForTesting(size_t AfterBytes);

// --- TRegistry --------------------------------------------------------------------------------------
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The class library's registry wrapper: a root key and at most one open current key. Key arguments
// are relative to the current key (or the root when none is open) unless they start with '\'.
class TRegistry {
public:
  TRegistry();
  explicit TRegistry(REGSAM AAccess);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY GetRootKey() const { return FRootKey; }
  // Closes the current key when the root changes.
  void SetRootKey(HKEY Value);
  HKEY GetCurrentKey() const { return FCurrentKey; }
  // The path of the current key below the root, as it was passed ("" when none is open).
  const std::string& GetCurrentPath() const { return FCurrentPath; }
  REGSAM GetAccess() const { return FAccess; }
  void SetAccess(REGSAM Value) { FAccess = Value; }
  // The result code of the last Reg call and its description.
  LONG GetLastError() const { return FLastError; }
  std::string GetLastErrorMsg() const;

  // Makes Key the current key; false when it is missing and CanCreate is false, or it cannot be made.
  bool OpenKey(const std::string& Key, bool CanCreate);
  // Opens an existing key with KEY_READ; on success the object's access stays KEY_READ, as the class
  // library does, so later opens through this object are read-only too.
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey();
  // Creates Key (and its parents) without opening it; raises "Failed to create key <Key>" on failure.
  bool CreateKey(const std::string& Key);
  // Deletes Key with all its subkeys. A root is never deleted.
  bool DeleteKey(const std::string& Key);
  bool KeyExists(const std::string& Key);
  bool HasSubKeys();
  void GetKeyNames(std::vector<std::string>& Strings);

  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  void GetValueNames(std::vector<std::string>& Strings);
  TRegDataType GetDataType(const std::string& ValueName);
  // The value's size in bytes (strings include the terminating NUL); -1 when it does not exist.
  int GetDataSize(const std::string& ValueName);

  // A missing value reads as ""; a value of a non-string type raises "Invalid data type for '<Name>'".
  std::string ReadString(const std::string& Name);
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteExpandString(const std::string& Name, const std::string& Value);
  // A missing value or one of another type raises "Invalid data type for '<Name>'".
  int32_t ReadInteger(const std::string& Name);
  void WriteInteger(const std::string& Name, int32_t Value);
  // Booleans are REG_DWORD 0 or 1; any non-zero number reads as true.
  bool ReadBool(const std::string& Name);
  void WriteBool(const std::string& Name, bool Value);
  // Copies a binary value into Buffer and answers its size; raises "Invalid data type for '<Name>'"
  // when the value is not binary or does not fit.
  int ReadBinaryData(const std::string& Name, void* Buffer, int BufSize);
  void WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize);
  // Write failures raise "Failed to set data for '<Name>': <why>".

private:
  HKEY GetBaseKey(bool Relative) const;
  HKEY GetKey(const std::string& Key);
  void ChangeKey(HKEY Value, const std::string& Path);
  void PutData(const std::string& Name, DWORD Type, const void* Data, DWORD Size);
  LONG Check(LONG Result);

  HKEY FRootKey;
  HKEY FCurrentKey = nullptr;
  std::string FCurrentPath;
  REGSAM FAccess;
  LONG FLastError = ERROR_SUCCESS;
};

}  // namespace win
