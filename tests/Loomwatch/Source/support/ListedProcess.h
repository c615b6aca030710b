#pragma once
// A debugged process and its threads as the model shows them, made from ids instead of the host's
// objects: real processes and threads of this machine, or the simulated debuggee's, opened by id. For
// the CPU measurer's tests and benchmark.
#include <cstdint>
#include <vector>

#include "Loomwatch/Source/OvProcess.h"
#include "Loomwatch/Source/OvThread.h"
#include "win/Threads.h"

namespace loomwatch::support {

class TListedThread : public TOvThread {
public:
  explicit TListedThread(win::DWORD Id) : TOvThread(nullptr), FId(Id) {}
  ~TListedThread() override {
    if (FHandle) win::CloseHandle(FHandle);
  }
  win::HANDLE GetHandle() override {
    if (!FHandle) FHandle = win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, FId);
    return FHandle;
  }
  uint32_t GetThreadID() override { return FId; }

private:
  win::DWORD FId;
  win::HANDLE FHandle = nullptr;
};

class TListedProcess : public TOvProcess {
public:
  TListedProcess(win::DWORD Id, int32_t APlatform = 0)
      : TOvProcess(nullptr, TPersonality::psOstrel), FId(Id), FPlatform(APlatform) {}
  ~TListedProcess() override {
    if (FHandle) win::CloseHandle(FHandle);
  }
  win::HANDLE GetHandle() override {
    if (!FHandle) FHandle = win::OpenProcess(win::PROCESS_QUERY_INFORMATION, 0, FId);
    return FHandle;
  }
  uint32_t GetProcessIdOS() override { return FId; }
  int32_t GetPlatform() override { return FPlatform; }
  std::vector<rtl::IPtr<IOvThread>> GetThreads() override { return Threads; }
  void AddThread(win::DWORD Id) { Threads.emplace_back(rtl::New<TListedThread>(Id).Get()); }

  std::vector<rtl::IPtr<IOvThread>> Threads;

private:
  win::DWORD FId;
  int32_t FPlatform;
  win::HANDLE FHandle = nullptr;
};

}  // namespace loomwatch::support
