/*
 * Reads entries of a zip archive through libzip. Open leaves a read-only archive handle in the
 * object, Read finds an entry by name through IndexOf and unpacks it into memory, and Close drops
 * the handle. Failures in Open and Read surface as EZipException with libzip's reason where there
 * is one.
 */
#include "rtl/Zip.h"

#include <memory>
#include <string>

#include <zip.h>

namespace rtl {

namespace {
zip_t* Archive(void* P) { return static_cast<zip_t*>(P); }
}  // namespace

void TZipFile::Open(const std::string& AFileName, TZipMode AMode) {
  // Whatever was open is closed first, so a failed Open leaves the object closed.
  Close();
  if (AMode != TZipMode::zmRead) return;
  int Error = 0;
  zip_t* Z = zip_open(AFileName.c_str(), ZIP_RDONLY, &Error);
  if (!Z) {
    zip_error_t E;
    zip_error_init_with_code(&E, Error);
    std::string Reason = zip_error_strerror(&E);
    zip_error_fini(&E);
    throw EZipException("Cannot open zip file \"" + AFileName + "\": " + Reason);
  }
  FArchive = Z;
  FMode = AMode;
}

void TZipFile::Close() {
  // zip_discard drops the handle without writing anything to the file.
  if (FArchive) zip_discard(Archive(FArchive));
  FArchive = nullptr;
  FMode = TZipMode::zmClosed;
}

int TZipFile::IndexOf(const std::string& AFileName) const {
  if (!FArchive) return -1;
  // With no flags the comparison is exact, including case.
  zip_int64_t I = zip_name_locate(Archive(FArchive), AFileName.c_str(), 0);
  return I < 0 ? -1 : static_cast<int>(I);
}

std::vector<uint8_t> TZipFile::Read(const std::string& AFileName) const {
  int Index = IndexOf(AFileName);
  if (Index < 0) throw EZipException("File not found in archive: " + AFileName);
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> F(zip_fopen_index(Archive(FArchive), Index, 0), &zip_fclose);
  if (!F) throw EZipException("Cannot read " + AFileName + ": " + zip_strerror(Archive(FArchive)));
  zip_stat_t Stat;
  zip_stat_init(&Stat);
  // Without a declared size neither the limit nor the later checks would have a value to work
  // with.
  if (zip_stat_index(Archive(FArchive), static_cast<zip_uint64_t>(Index), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE))
    throw EZipException("Cannot read " + AFileName + ": the archive does not give its size");
  if (Stat.size > MaxZipEntrySize)
    throw EZipException("Cannot read " + AFileName + ": it holds " + std::to_string(Stat.size) +
                        " bytes, more than the " + std::to_string(MaxZipEntrySize) + " an entry may hold");
  std::vector<uint8_t> Out;
  Out.reserve(static_cast<size_t>(Stat.size));
  uint8_t Buffer[65536];
  for (;;) {
    zip_int64_t N = zip_fread(F.get(), Buffer, sizeof Buffer);
    if (N < 0) throw EZipException("Cannot read " + AFileName + ": " + zip_file_strerror(F.get()));
    if (N == 0) break;
    // The declared size bounds what is kept, whatever the compressed data unpacks to.
    if (static_cast<uint64_t>(N) > Stat.size - Out.size())
      throw EZipException("Cannot read " + AFileName + ": it holds more than the " + std::to_string(Stat.size) +
                          " bytes it declares");
    Out.insert(Out.end(), Buffer, Buffer + N);
  }
  // Data that ends early is an error, so callers do not get a shortened entry.
  if (Out.size() != Stat.size)
    throw EZipException("Cannot read " + AFileName + ": it holds fewer than the " + std::to_string(Stat.size) +
                        " bytes it declares");
  return Out;
}

}  // namespace rtl
