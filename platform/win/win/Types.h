#pragma once
// Plain Windows API types and result codes shared by the win stand-in's headers.
#include <cstdint>

namespace win {

using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using REGSAM = uint32_t;

// Result codes (GetLastError and the Reg-style calls).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;        // no such key or value
inline constexpr LONG ERROR_ACCESS_DENIED = 5;         // handle lacks the right; key has subkeys; root
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;           // the caller's buffer is too small
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016; // the change could not be written; it was undone
inline constexpr LONG ERROR_KEY_DELETED = 1018;        // the handle's key has been deleted
inline constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;   // a typed query met a value of another type

}  // namespace win
