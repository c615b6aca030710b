/*
 * Reads version numbers from a named section of a 64-bit little-endian ELF file and serves them
 * through the Windows version calls. The size query and the fetch each parse the file anew with
 * ReadVersionRecord, which goes from the ELF header to the section table, the section names and
 * then the record. The fetch repacks the record into a marked block in the caller's buffer. The
 * value query checks that mark and answers a pointer into the same buffer, which must therefore
 * outlive the pointer.
 */
#include "win/VersionInfo.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace win {
namespace {

// The records and headers are read as they lie in the file.
static_assert(std::endian::native == std::endian::little, "the version reader expects a little-endian host");

constexpr char SectionName[] = ".ov_version";

// The record's layout in the file, filled by one raw read, so a changed field changes the file
// format.
struct TVersionRecord {
  char Magic[4];
  uint32_t Format;
  uint32_t FileVersionMS;
  uint32_t FileVersionLS;
  uint32_t FileType;
};
static_assert(sizeof(TVersionRecord) == 20);

// What GetFileVersionInfoW hands out; VerQueryValueW checks the mark before it trusts a block.
constexpr char BlockMark[8] = {'O', 'v', 'V', 'e', 'r', 'B', 'l', '1'};
struct TVersionBlock {
  char Mark[8];
  VS_FIXEDFILEINFO Fixed;
};

// Owns the descriptor; a copy would close it twice. FSize starts at 0 and must be set from fstat
// before reading, since until then ReadAt refuses any non-empty range.
class TFile {
 public:
  explicit TFile(const std::string& FileName) : FHandle(open(FileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFile() {
    if (FHandle >= 0) {
      close(FHandle);
    }
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  int Handle() const { return FHandle; }

  // Reads exactly Len bytes at Offset, which must lie inside the file.
  bool ReadAt(uint64_t Offset, uint64_t Len, void* Into) const {
    // Compares with the bytes left instead of adding Offset and Len, which could wrap: with a size
    // of 100 and an offset of 90, a length of 20 exceeds the 10 left.
    if (Offset > FSize || Len > FSize - Offset) {
      return false;
    }
    auto* To = static_cast<char*>(Into);
    while (Len > 0) {
      // One call may deliver fewer bytes than asked for, so the loop goes on from where it
      // stopped; 0 means the file ended early and counts as failure.
      ssize_t N = pread(FHandle, To, Len, static_cast<off_t>(Offset));
      if (N < 0 && errno == EINTR) {
        continue;
      }
      if (N <= 0) {
        return false;
      }
      To += N;
      Offset += static_cast<uint64_t>(N);
      Len -= static_cast<uint64_t>(N);
    }
    return true;
  }

  uint64_t FSize = 0;

 private:
  int FHandle;
};

// 0 and the record, or the reason why the file has none.
DWORD ReadVersionRecord(const std::string& FileName, TVersionRecord& Record) {
  TFile File(FileName);
  if (File.Handle() < 0) {
    return errno == EACCES ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
  }
  struct stat St;
  if (fstat(File.Handle(), &St) != 0 || !S_ISREG(St.st_mode)) {
    return ERROR_BAD_FORMAT;
  }
  File.FSize = static_cast<uint64_t>(St.st_size);

  Elf64_Ehdr Header;
  if (!File.ReadAt(0, sizeof Header, &Header) || std::memcmp(Header.e_ident, ELFMAG, SELFMAG) != 0 ||
      Header.e_ident[EI_CLASS] != ELFCLASS64 || Header.e_ident[EI_DATA] != ELFDATA2LSB) {
    return ERROR_BAD_FORMAT;
  }
  if (Header.e_shoff == 0) {
    return ERROR_RESOURCE_TYPE_NOT_FOUND;  // no section headers at all
  }
  // The table is read straight into an array of Elf64_Shdr, so its entries must have exactly that
  // size.
  if (Header.e_shentsize != sizeof(Elf64_Shdr)) {
    return ERROR_BAD_FORMAT;
  }
  // Section 0 carries the count and the string-table index when they do not fit the header.
  Elf64_Shdr First;
  if (!File.ReadAt(Header.e_shoff, sizeof First, &First)) {
    return ERROR_BAD_FORMAT;
  }
  uint64_t Count = Header.e_shnum != 0 ? Header.e_shnum : First.sh_size;
  uint64_t NamesIndex = Header.e_shstrndx != SHN_XINDEX ? Header.e_shstrndx : First.sh_link;
  // Bounds Count by the file size before it sizes an allocation: with 64-byte headers, a 6400-byte
  // file can hold at most 100. This also keeps the multiplication below from overflowing.
  if (Count == 0 || Count > File.FSize / sizeof(Elf64_Shdr) || NamesIndex >= Count) {
    return ERROR_BAD_FORMAT;
  }
  std::vector<Elf64_Shdr> Sections(Count);
  if (!File.ReadAt(Header.e_shoff, Count * sizeof(Elf64_Shdr), Sections.data())) {
    return ERROR_BAD_FORMAT;
  }
  const Elf64_Shdr& NamesSection = Sections[NamesIndex];
  if (NamesSection.sh_type != SHT_STRTAB || NamesSection.sh_size > File.FSize) {
    return ERROR_BAD_FORMAT;
  }
  std::vector<char> Names(NamesSection.sh_size);
  if (!File.ReadAt(NamesSection.sh_offset, Names.size(), Names.data())) {
    return ERROR_BAD_FORMAT;
  }
  for (const Elf64_Shdr& S : Sections) {
    // The name must end inside the table: compare it with its terminating NUL.
    if (S.sh_name >= Names.size() || Names.size() - S.sh_name < sizeof SectionName ||
        std::memcmp(Names.data() + S.sh_name, SectionName, sizeof SectionName) != 0) {
      continue;
    }
    // The first section with the right name decides: if its record is unusable the search ends
    // with an error of its own, and later sections are not tried.
    if (S.sh_type != SHT_PROGBITS || S.sh_size < sizeof(TVersionRecord) ||
        !File.ReadAt(S.sh_offset, sizeof Record, &Record) || std::memcmp(Record.Magic, "OVVI", 4) != 0 ||
        Record.Format != 1) {
      return ERROR_RESOURCE_DATA_NOT_FOUND;
    }
    return 0;
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const std::string& FileName, DWORD* Handle) {
  if (Handle != nullptr) {
    *Handle = 0;
  }
  TVersionRecord Record;
  if (DWORD Error = ReadVersionRecord(FileName, Record); Error != 0) {
    SetLastError(Error);
    return 0;
  }
  return sizeof(TVersionBlock);
}

bool GetFileVersionInfoW(const std::string& FileName, DWORD Handle, DWORD Len, void* Data) {
  if (Data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  TVersionRecord Record;
  if (DWORD Error = ReadVersionRecord(FileName, Record); Error != 0) {
    SetLastError(Error);
    return false;
  }
  // Checked after the file has been read, so a file without a version reports that error even when
  // the buffer is too small.
  if (Len < sizeof(TVersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  TVersionBlock Block{};
  std::memcpy(Block.Mark, BlockMark, sizeof BlockMark);
  VS_FIXEDFILEINFO& F = Block.Fixed;
  F.dwSignature = VS_FFI_SIGNATURE;
  F.dwStrucVersion = VS_FFI_STRUCVERSION;
  F.dwFileVersionMS = Record.FileVersionMS;
  F.dwFileVersionLS = Record.FileVersionLS;
  // The record holds a single version, so the product version repeats the file version.
  F.dwProductVersionMS = Record.FileVersionMS;
  F.dwProductVersionLS = Record.FileVersionLS;
  F.dwFileType = Record.FileType;
  std::memcpy(Data, &Block, sizeof Block);
  return true;
}

bool VerQueryValueW(const void* Block, const std::string& SubBlock, void** Buffer, UINT* Len) {
  if (Block == nullptr || Buffer == nullptr || std::memcmp(Block, BlockMark, sizeof BlockMark) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Only the root block can be queried, as the block holds nothing but the fixed information.
  if (SubBlock != "\\") {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  auto* B = static_cast<TVersionBlock*>(const_cast<void*>(Block));
  *Buffer = &B->Fixed;
  if (Len != nullptr) {
    *Len = sizeof(VS_FIXEDFILEINFO);
  }
  return true;
}

}  // namespace win
