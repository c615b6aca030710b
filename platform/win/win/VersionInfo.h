#pragma once
// Version information of a module file, read from the file on disk by name, in the shape of the Windows
// file-version calls: ask for the size, read the data, then query the root block "\" for the fixed file
// information.
//
// Where the numbers come from. The build stamps each deliverable with its four version numbers
// (cmake/OvVersion.cmake, ov_version_info): a record in an ELF section ".ov_version" of the file,
// little-endian, 20 bytes:
//   char     Magic[4]       "OVVI"
//   uint32_t Format         1
//   uint32_t FileVersionMS  Major << 16 | Minor
//   uint32_t FileVersionLS  Release << 16 | Build
//   uint32_t FileType       VFT_APP or VFT_DLL
// Only 64-bit little-endian ELF files are read. A file that is no such ELF file, has no such section,
// or whose record is damaged has no version information: the size query answers 0. When the section
// holds more than one record, the first counts.
#include <cstdint>
#include <string>

#include "win/Modules.h"

namespace win {

using UINT = uint32_t;

inline constexpr DWORD ERROR_BAD_FORMAT = 11;                 // not a 64-bit little-endian ELF file
inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;  // the version record is damaged
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;  // the file carries no version record

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VFT_UNKNOWN = 0;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;         // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;      // VS_FFI_STRUCVERSION
  DWORD dwFileVersionMS;     // Major << 16 | Minor
  DWORD dwFileVersionLS;     // Release << 16 | Build
  DWORD dwProductVersionMS;  // the product version is the file version
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;     // no flags are kept: 0
  DWORD dwFileFlags;
  DWORD dwFileOS;            // 0
  DWORD dwFileType;          // VFT_APP, VFT_DLL
  DWORD dwFileSubtype;       // 0
  DWORD dwFileDateMS;        // no date is kept: 0
  DWORD dwFileDateLS;
};

// The size of the version data of the file, 0 when it has none (then GetLastError says why:
// ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND).
// *Handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeW(const std::string& FileName, DWORD* Handle);
// Reads the version data into Data, which holds Len bytes (at least the size answered above).
bool GetFileVersionInfoW(const std::string& FileName, DWORD Handle, DWORD Len, void* Data);
// Finds a value in version data. The root block "\" answers the VS_FIXEDFILEINFO; there are no string
// tables, so every other block answers false.
bool VerQueryValueW(const void* Block, const std::string& SubBlock, void** Buffer, UINT* Len);

}  // namespace win
