// A plug-in that carries the editor library is unloaded while its parser's last release waits on the
// main-thread queue: the unload lets the parser go (its worker ends), and nothing of the plug-in's
// code is left on the queue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "rtl/Threads.h"
#include "win/Modules.h"

namespace {

// Threads of this process with the parser worker's name.
int ParserThreads() {
  int Count = 0;
  for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream Comm(Task.path() / "comm");
    std::string Name;
    std::getline(Comm, Name);
    if (Name == "Orvane Pascal") ++Count;
  }
  return Count;
}

TEST(PascalParserUnload, UnloadingWithTheLastReleaseQueuedLetsTheParserGo) {
  const int ThreadsBefore = ParserThreads();
  win::HMODULE Plugin = win::LoadLibraryW(OV_PARSER_UNLOAD_PROBE);
  ASSERT_TRUE(Plugin);
  auto Start = reinterpret_cast<void (*)(int*)>(win::GetProcAddress(Plugin, "StartParserProbe"));
  ASSERT_TRUE(Start);
  int State = -1;
  Start(&State);
  // Only the main-thread queue is served, one pass at a time: the pass in which the listener drops
  // the reference posts the release, and the loop stops before another pass could run it.
  auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (State == 0 && std::chrono::steady_clock::now() < Until) rtl::CheckSynchronize(2);
  ASSERT_EQ(State, 1) << "the listener was not told";
  EXPECT_EQ(ParserThreads(), ThreadsBefore + 1);

  ASSERT_TRUE(win::FreeLibrary(Plugin));
  EXPECT_FALSE(win::GetModuleHandleW(OV_PARSER_UNLOAD_PROBE)) << "the plug-in stayed loaded";
  ASSERT_EQ(State, 2) << "the parser outlived its plug-in";
  EXPECT_EQ(ParserThreads(), ThreadsBefore);
  // What is left on the queue runs without reaching into the unloaded plug-in.
  rtl::CheckSynchronize(0);
  rtl::CheckSynchronize(0);
}

}  // namespace
