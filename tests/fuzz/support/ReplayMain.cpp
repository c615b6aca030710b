// Runs a fuzz target's entry point once over each file named on the command line (folders: each file
// inside, in name order), for builds without libFuzzer. An input that crashes or throws fails the
// program, so the seeds keep working as ordinary tests under every compiler and sanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace {

std::vector<std::filesystem::path> Inputs(int Argc, char** Argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> Files;
  for (int I = 1; I < Argc; ++I) {
    const fs::path Arg(Argv[I]);
    if (!fs::is_directory(Arg)) {
      Files.push_back(Arg);
      continue;
    }
    std::vector<fs::path> Inside;
    for (const auto& Entry : fs::recursive_directory_iterator(Arg))
      if (Entry.is_regular_file()) Inside.push_back(Entry.path());
    std::sort(Inside.begin(), Inside.end());
    Files.insert(Files.end(), Inside.begin(), Inside.end());
  }
  return Files;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&Argc, &Argv);
  const auto Files = Inputs(Argc, Argv);
  if (Files.empty()) {
    std::cerr << "no inputs: name seed files or folders\n";
    return 2;
  }
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    if (!In) {
      std::cerr << "cannot read " << File << "\n";
      return 2;
    }
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    try {
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    } catch (const std::exception& E) {
      std::cerr << File << ": uncaught exception: " << E.what() << "\n";
      return 1;
    } catch (...) {
      std::cerr << File << ": uncaught exception\n";
      return 1;
    }
  }
  std::cout << Files.size() << " inputs ran\n";
  return 0;
}
