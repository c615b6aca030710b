#pragma once
// Reading zip archives, as the class library's zip unit does: open an archive and read entries by
// name. Writing archives is not needed by the system.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {

OV_EXCEPTION_CLASS(EZipException, Exception);

enum class TZipMode { zmClosed, zmRead };

// The most bytes one entry may hold uncompressed (a bundle's entries are pictures, which gfx bounds
// at gfx::MaxImagePixels): a small archive can declare gigabytes of zeros.
inline constexpr uint64_t MaxZipEntrySize = uint64_t{256} << 20;

class TZipFile {
public:
  TZipFile() = default;
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;
  ~TZipFile() { Close(); }

  // EZipException when the file is missing or is not a zip archive.
  void Open(const std::string& AFileName, TZipMode AMode);
  void Close();
  TZipMode GetMode() const { return FMode; }
  // Index of the entry with exactly that name, -1 when none.
  int IndexOf(const std::string& AFileName) const;
  // The entry's uncompressed bytes; EZipException "File not found in archive" for a missing entry, or
  // when the entry cannot be read (damaged or encrypted data). An entry whose declared size passes
  // MaxZipEntrySize is refused before anything is read, one that holds more or fewer bytes than it
  // declares as soon as that shows.
  std::vector<uint8_t> Read(const std::string& AFileName) const;

private:
  void* FArchive = nullptr;  // zip_t
  TZipMode FMode = TZipMode::zmClosed;
};

}  // namespace rtl
