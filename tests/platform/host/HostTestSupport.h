/*
 * Gives each test its own scratch folder and a freshly started host, then takes both down again. A
 * test hands source text to Open, which writes it to disk and has the host load it as a module.
 * Notifiers that the test registers turn the host's calls into short text lines in one shared log,
 * which the test compares as a whole, so the order of calls is checked too. The notifiers hold
 * only a pointer to that log, so it must live longer than they do.
 */
#pragma once
// What the host's tests share: a running host over a scratch folder for source files, and notifiers
// that write each call they get into a log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Host.h"
#include "hostapi/HostAPI.h"
#include "vcl/Forms.h"

namespace hosttest {

using TLog = std::vector<std::string>;

// Starts the host for each test and stops it afterwards (unless the test stopped it itself).
class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Templ = (std::filesystem::temp_directory_path() / "ov-host-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and the name is known only afterwards. If it fails, the assertion leaves SetUp, the
    // test body is skipped and TearDown still runs.
    ASSERT_NE(mkdtemp(Templ.data()), nullptr);
    FDir = Templ;
    vcl::Application->ClearShownExceptions();
    Host = &host::StartHost();
  }
  void TearDown() override {
    // The host stops before the folder goes, so its files are still there while modules close. For
    // a test that stopped the host itself this is a second call.
    host::StopHost();
    std::error_code Ec;
    // With an error code passed, a folder that can't be removed raises no exception and doesn't
    // fail the test.
    std::filesystem::remove_all(FDir, Ec);
  }
  // Writes a file into the scratch folder and answers its full name.
  std::string WriteFile(const std::string& Name, const std::string& Text) {
    const std::string Path = (FDir / Name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // name is returned. Binary mode keeps line ends exactly as the test gave them.
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }
  static std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  // A failed open is recorded together with the host's error text, but null is still returned,
  // since a fatal assertion can't be used in a function that returns a value.
  host::TModule* Open(const std::string& Name, const std::string& Text) {
    std::string Error;
    host::TModule* M = Host->OpenModule(WriteFile(Name, Text), &Error);
    EXPECT_NE(M, nullptr) << Error;
    return M;
  }

  host::THost* Host = nullptr;
  std::filesystem::path FDir;
  // What the tests' notifiers log; it outlives the test body, since the host tells its notifiers
  // of its stop.
  TLog Log;
};

// The name starts each entry, so several of these can share one log and still be told apart.
class TIDENotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAIDENotifier> {
public:
  TIDENotifier(TLog* ALog, std::string AName) : Log(ALog), Name(std::move(AName)) {}
  void FileNotification(hostapi::THSAFileNotification Code, const std::string& FileName, bool& Cancel) override {
    // Indexed by the numeric value of the code, so the order must follow the enumeration: value 1
    // for a.pas under the name "n" logs "n:opened a.pas".
    static const char* Codes[] = {"opening", "opened", "closing", "project-opening", "project-opened", "project-closing"};
    Log->push_back(Name + ":" + Codes[static_cast<int>(Code)] + " " + std::filesystem::path(FileName).filename().string());
    // Cancel is only ever raised, so a refusal that came in with the call stays. The entry is
    // already logged by then.
    if (CancelCode && *CancelCode == Code) Cancel = true;
  }
  void BeforeCompile(hostapi::IHSAProject*, bool&) override {}
  void AfterCompile(bool) override {}
  void Destroyed() override { Log->push_back(Name + ":destroyed"); }

  TLog* Log;
  std::string Name;
  // Null cancels nothing. Otherwise it points to a value the test owns and must keep alive while
  // the notifier is in use.
  const hostapi::THSAFileNotification* CancelCode = nullptr;
};

class TModuleNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAModuleNotifier2> {
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSAModuleNotifier2>, hostapi::IHSAModuleNotifier)
public:
  explicit TModuleNotifier(TLog* ALog) : Log(ALog) {}
  void AfterSave() override { Log->push_back("after-save"); }
  void BeforeSave() override { Log->push_back("before-save"); }
  void Destroyed() override { Log->push_back("destroyed"); }
  void Modified() override { Log->push_back("modified"); }
  bool CheckOverwrite() override { return true; }
  void ModuleRenamed(const std::string& NewName) override { Log->push_back("renamed " + Base(NewName)); }
  // Answers without logging, so the question itself never appears in an expected log.
  bool AllowSave() override { return AllowSaving; }
  int32_t GetOverwriteFileNameCount() override { return 0; }
  std::string GetOverwriteFileName(int32_t) override { return {}; }
  void SetSaveFileName(const std::string&) override {}
  void BeforeRename(const std::string& Old, const std::string& New) override {
    Log->push_back("before-rename " + Base(Old) + " " + Base(New));
  }
  void AfterRename(const std::string& Old, const std::string& New) override {
    Log->push_back("after-rename " + Base(Old) + " " + Base(New));
  }
  // Keeps only the last part of the path, because the scratch folder's name differs on each run.
  static std::string Base(const std::string& F) { return std::filesystem::path(F).filename().string(); }

  TLog* Log;
  bool AllowSaving = true;
};

class TEditServicesNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSNEditServicesNotifier> {
public:
  explicit TEditServicesNotifier(TLog* ALog) : Log(ALog) {}
  void WindowShow(hostapi::IHSNEditWindow*, bool, bool) override {}
  void WindowNotification(hostapi::IHSNEditWindow*, rtl::TOperation) override {}
  void WindowActivated(hostapi::IHSNEditWindow*) override {}
  void WindowCommand(hostapi::IHSNEditWindow*, int32_t, int32_t, bool&) override {}
  void EditorViewActivated(hostapi::IHSNEditWindow* W, hostapi::IHSAEditView* V) override {
    Log->push_back("activated " + FileOf(W, V));
  }
  void EditorViewModified(hostapi::IHSNEditWindow* W, hostapi::IHSAEditView* V) override {
    Log->push_back("modified " + FileOf(W, V));
  }
  void DockFormVisibleChanged(hostapi::IHSNEditWindow*, hostapi::TDockableForm*) override {}
  void DockFormUpdated(hostapi::IHSNEditWindow*, hostapi::TDockableForm*) override {}
  void DockFormRefresh(hostapi::IHSNEditWindow*, hostapi::TDockableForm*) override {}
  void Destroyed() override { Log->push_back("destroyed"); }

  // The file name of the view's buffer; the window must be the edit window with its form.
  static std::string FileOf(hostapi::IHSNEditWindow* W, hostapi::IHSAEditView* V) {
    // Checks without stopping, so the entry is still written after a failure. A missing view or
    // buffer gives "(none)".
    EXPECT_TRUE(W && W->GetForm());
    auto B = V ? V->GetBuffer() : nullptr;
    return B ? std::filesystem::path(B->GetFileName()).filename().string() : "(none)";
  }
  TLog* Log;
};

}  // namespace hosttest
