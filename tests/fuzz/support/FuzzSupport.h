#pragma once
// Helpers for fuzz targets: an oracle check that stops the run (so libFuzzer keeps the input), and a
// file in memory for readers that take a file name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A broken oracle is a finding: print what failed and abort, so the input is saved as a crash.
#define OV_FUZZ_CHECK(Cond)                                                                          \
  do {                                                                                               \
    if (!(Cond)) {                                                                                   \
      std::fprintf(stderr, "fuzz oracle failed: %s (%s:%d)\n", #Cond, __FILE__, __LINE__);          \
      std::abort();                                                                                  \
    }                                                                                                \
  } while (0)

namespace ovfuzz {

inline std::string_view Bytes(const uint8_t* Data, size_t Size) {
  return {reinterpret_cast<const char*>(Data), Size};
}

// An anonymous in-memory file holding the input, reachable by Name() while the object lives.
class TMemoryFile {
public:
  explicit TMemoryFile(std::string_view Contents) {
    FFd = memfd_create("ov-fuzz-input", MFD_CLOEXEC);
    if (FFd < 0) std::abort();
    size_t Done = 0;
    while (Done < Contents.size()) {
      const ssize_t N = write(FFd, Contents.data() + Done, Contents.size() - Done);
      if (N <= 0) std::abort();
      Done += static_cast<size_t>(N);
    }
    FName = "/proc/self/fd/" + std::to_string(FFd);
  }
  ~TMemoryFile() { close(FFd); }
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
  const std::string& Name() const { return FName; }

private:
  int FFd = -1;
  std::string FName;
};

// A new folder of its own under the temporary folder, for targets whose readers take folders or
// write beside what they read; removed with what it holds when the program ends.
inline std::string MakeScratchFolder(const char* Prefix) {
  std::error_code Ec;
  std::string Templ = (std::filesystem::temp_directory_path(Ec) / (std::string(Prefix) + "-XXXXXX")).string();
  if (Ec || !mkdtemp(Templ.data())) std::abort();
  struct TRemover {
    std::vector<std::string> Folders;
    ~TRemover() {
      std::error_code Ignored;
      for (const std::string& F : Folders) std::filesystem::remove_all(F, Ignored);
    }
  };
  static TRemover Remover;
  Remover.Folders.push_back(Templ);
  return Templ;
}

}  // namespace ovfuzz
