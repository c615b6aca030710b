/*
 * Exercises the registry through the TRegistry class and the Reg calls, mostly on a text file in a
 * temporary folder, at the end on a store in memory. A change is first added to a journal beside
 * the file, and RegFlushKey folds the journal into the file; many tests therefore compare the
 * state before and after a reload, a flush or a failure. The store is shared by the whole process,
 * and switching it ends the handles opened on the old one. Later tests bring in other processes,
 * killed writers and users without rights to show that a change reported as done is kept.
 */
#include "win/Registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win;
namespace fs = std::filesystem;

// A file that does not exist reads as an empty string, so a comparison also works while no journal
// has been made yet. Binary mode keeps the bytes as they are on disk.
std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Replaces the whole content; the stream closes on return, so the text is in the file before the
// caller reloads it.
void WriteFile(const fs::path& Path, const std::string& Text) {
  std::ofstream Out(Path, std::ios::binary);
  Out << Text;
}

// Everything below a key through the Reg calls: names, types and bytes, so that two states compare.
std::string Dump(HKEY Key, const std::string& Indent = "") {
  std::string Out;
  std::vector<std::string> Names;
  EXPECT_EQ(RegEnumValueNames(Key, Names), ERROR_SUCCESS);
  for (const auto& Name : Names) {
    DWORD Type = 0;
    std::vector<uint8_t> Data;
    EXPECT_EQ(RegQueryValueExW(Key, Name, &Type, &Data), ERROR_SUCCESS);
    Out += Indent + Name + " " + std::to_string(Type) + " " + std::string(Data.begin(), Data.end()) + "\n";
  }
  // Names is used again for the subkeys, once the values are done. Values thus come before subkeys
  // on each level, and two dumps are equal only if the order is equal too.
  EXPECT_EQ(RegEnumKeyNames(Key, Names), ERROR_SUCCESS);
  for (const auto& Name : Names) {
    HKEY Sub = nullptr;
    EXPECT_EQ(RegOpenKeyExW(Key, Name, 0, KEY_READ, &Sub), ERROR_SUCCESS);
    Out += Indent + "[" + Name + "]\n" + Dump(Sub, Indent + "  ");
    // Closed after its subtree was walked, so no more handles are open at once than the tree is
    // deep.
    RegCloseKey(Sub);
  }
  return Out;
}

// The marker line between the roots keeps a key that moved from one root to the other from giving
// the same text.
std::string DumpAll() { return Dump(HKEY_CURRENT_USER) + "-- local machine --\n" + Dump(HKEY_LOCAL_MACHINE); }

// Sets or clears an environment variable for a scope.
class TEnvGuard {
public:
  // A null Value unsets the variable. The old value is copied before setenv, which may invalidate
  // the text getenv pointed to. Name is kept as a pointer only, so it must outlive the guard; the
  // tests pass literals.
  TEnvGuard(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = getenv(Name)) FOld = Old;
    if (Value) setenv(Name, Value, 1);
    else unsetenv(Name);
  }
  ~TEnvGuard() {
    if (FOld) setenv(FName, FOld->c_str(), 1);
    else unsetenv(FName);
  }

private:
  const char* FName;
  // Empty when the variable was not set at all, which the destructor must restore differently from
  // a variable set to an empty text.
  std::optional<std::string> FOld;
};

// Gives each test its own folder and a store on a file in it. The file need not exist yet: the
// first use starts from an empty registry.
class RegistryFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Templ = (fs::temp_directory_path() / "ov-registry-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so Templ names the real folder only
    // after this call.
    ASSERT_NE(mkdtemp(Templ.data()), nullptr);
    Dir = Templ;
    File = Dir / "registry.txt";
    UseFileRegistry(File.string());
  }
  void TearDown() override {
    ResetRegistryForTesting();
    // The store is switched away from the file before the folder is removed.
    UseMemoryRegistry();  // nothing later in this process may reach the user's own registry file
    fs::remove_all(Dir);
  }
  // A fresh store on the same file, as the next process would see it.
  void Reload() { UseFileRegistry(File.string()); }
  // The registry's files as they are on disk: the file and its journal of changes since.
  std::string Files() const { return ReadFile(File) + "\n--- journal ---\n" + ReadFile(File.string() + ".journal"); }

  fs::path Dir, File;
};

// The first block ends before the reload, so no TRegistry object still holds a key of the store
// that is being replaced.
TEST_F(RegistryFileTest, ValuesAndKeysSurviveAReload) {
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Debugger\\Settings", true));
    Reg.WriteString("Name", "Veloscope");
    Reg.WriteInteger("FeatureLevel", 3);
    Reg.WriteInteger("Negative", -42);
    Reg.WriteInteger("Seven", 7);
    Reg.WriteBool("On", true);
    Reg.WriteBool("Off", false);
    const uint8_t Blob[] = {0, 1, 0xfe, 0xff};
    Reg.WriteBinaryData("Blob", Blob, sizeof Blob);
    const uint64_t Big = 0x0102030405060708ull;  // a type without a name in the file: kept by number
    ASSERT_EQ(RegSetValueExW(Reg.GetCurrentKey(), "Big", 11, &Big, sizeof Big), ERROR_SUCCESS);
    Reg.CreateKey("Empty");
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Debugger\\Settings", true));
    Reg.WriteString("Name", "machine");
  }
  Reload();
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Debugger\\Settings", false));
  EXPECT_EQ(Reg.ReadString("Name"), "Veloscope");
  EXPECT_EQ(Reg.ReadInteger("FeatureLevel"), 3);
  EXPECT_EQ(Reg.ReadInteger("Negative"), -42);
  EXPECT_TRUE(Reg.ReadBool("On"));
  EXPECT_FALSE(Reg.ReadBool("Off"));
  // A stored 7 reads as true: it is not only 1 that counts.
  EXPECT_TRUE(Reg.ReadBool("Seven"));
  // WriteBool leaves no type of its own behind; the value is an integer like any other.
  EXPECT_EQ(Reg.GetDataType("On"), TRegDataType::rdInteger);
  EXPECT_EQ(Reg.GetDataType("Name"), TRegDataType::rdString);
  EXPECT_EQ(Reg.GetDataType("Blob"), TRegDataType::rdBinary);
  uint8_t Blob[8] = {};
  // The answer is the size of the stored data, 4, not that of the 8-byte buffer.
  ASSERT_EQ(Reg.ReadBinaryData("Blob", Blob, sizeof Blob), 4);
  EXPECT_EQ(Blob[2], 0xfe);
  DWORD Type = 0;
  uint64_t Big = 0;
  DWORD Size = sizeof Big;
  ASSERT_EQ(RegQueryValueExW(Reg.GetCurrentKey(), "Big", &Type, &Big, &Size), ERROR_SUCCESS);
  EXPECT_EQ(Type, 11u);
  EXPECT_EQ(Big, 0x0102030405060708ull);
  std::vector<std::string> Names;
  // Values are listed in the order they were first written, and the file keeps that order.
  Reg.GetValueNames(Names);
  EXPECT_EQ(Names,
            (std::vector<std::string>{"Name", "FeatureLevel", "Negative", "Seven", "On", "Off", "Blob", "Big"}));
  EXPECT_TRUE(Reg.KeyExists("Empty"));
  EXPECT_TRUE(Reg.HasSubKeys());

  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Debugger\\Settings", false));
  EXPECT_EQ(Reg.ReadString("Name"), "machine");
  // Both roots hold the same path here, yet a value written under one is not seen under the other.
  EXPECT_FALSE(Reg.ValueExists("FeatureLevel"));
}

TEST_F(RegistryFileTest, AwkwardTextRoundTripsAndEveryEntryStaysOnOneLine) {
  const std::vector<std::string> Texts = {
      "line1\nline2\r\n", "C:\\Program Files\\Orvane\\", "say \"hi\"", "\t\x01\x1f\x7f", " padded ",
      "", "Gr\xc3\xbc\xc3\x9f" "e", "# not a comment", "\\n is not a newline", "ends with backslash\\"};
  {
    TRegistry Reg;
    // The backslashes split this into three levels: one with quotes, one starting with "#", one
    // holding "]" and "=".
    ASSERT_TRUE(Reg.OpenKey("Odd \"key\"\\# name\\with ] = signs", true));
    for (size_t I = 0; I < Texts.size(); ++I) Reg.WriteString(Texts[I] + "#" + std::to_string(I), Texts[I]);
  }
  const std::string Before = DumpAll();
  Reload();
  EXPECT_EQ(DumpAll(), Before);
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Odd \"key\"\\# name\\with ] = signs", false));
  for (size_t I = 0; I < Texts.size(); ++I) EXPECT_EQ(Reg.ReadString(Texts[I] + "#" + std::to_string(I)), Texts[I]);

  // Header, three key lines, one line per value, once the journal is folded into the file.
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  const std::string Text = ReadFile(File);
  // With ten texts this is 14 line ends. A line break written raw from the first text would raise
  // the count.
  EXPECT_EQ(static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')), 1 + 3 + Texts.size());
}

TEST_F(RegistryFileTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", true));
  Reg.WriteString("Path", "/opt/orvane");
  Reg.WriteString("PATH", "/usr/lib/orvane");  // replaces the value, keeps its name
  // A leading backslash starts from the root instead of the current key. "CORE" below has none and
  // is looked up under the key opened here.
  ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\orvane", true));
  ASSERT_TRUE(Reg.OpenKey("CORE", false));
  // The current path keeps the spelling it was opened with, while the names listed below keep the
  // spelling they were created with.
  EXPECT_EQ(Reg.GetCurrentPath(), "SOFTWARE\\orvane\\CORE");
  EXPECT_EQ(Reg.ReadString("path"), "/usr/lib/orvane");
  std::vector<std::string> Names;
  Reg.GetValueNames(Names);
  EXPECT_EQ(Names, std::vector<std::string>{"Path"});
  ASSERT_TRUE(Reg.OpenKey("\\software", false));
  Reg.GetKeyNames(Names);
  EXPECT_EQ(Names, std::vector<std::string>{"Orvane"});
}

TEST_F(RegistryFileTest, MissingValuesAndWrongTypes) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", true));
  Reg.WriteString("Text", "12");
  Reg.WriteInteger("Number", 12);
  // A missing string reads as empty, but a missing number or truth value raises, with the same
  // message as a value of the wrong type.
  EXPECT_EQ(Reg.ReadString("Missing"), "");
  EXPECT_FALSE(Reg.ValueExists("Missing"));
  EXPECT_EQ(Reg.GetDataType("Missing"), TRegDataType::rdUnknown);
  EXPECT_EQ(Reg.GetDataSize("Missing"), -1);
  EXPECT_FALSE(Reg.DeleteValue("Missing"));
  // Runs one call that must raise and compares the whole message; a call that returns normally is
  // reported as a failure naming the text that was expected.
  auto ExpectRaises = [](const std::function<void()>& Call, const std::string& Text) {
    try {
      Call();
      ADD_FAILURE() << "no exception, expected: " << Text;
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.Message(), Text);
    }
  };
  ExpectRaises([&] { Reg.ReadInteger("Missing"); }, "Invalid data type for 'Missing'");
  ExpectRaises([&] { Reg.ReadBool("Missing"); }, "Invalid data type for 'Missing'");
  ExpectRaises([&] { Reg.ReadInteger("Text"); }, "Invalid data type for 'Text'");
  ExpectRaises([&] { Reg.ReadString("Number"); }, "Invalid data type for 'Number'");
  uint8_t Small[1];
  ExpectRaises([&] { Reg.ReadBinaryData("Text", Small, 1); }, "Invalid data type for 'Text'");
}

TEST_F(RegistryFileTest, OpenKeyWithoutCreateLeavesMissingKeysAndTheCurrentKeyAlone) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane", true));
  EXPECT_FALSE(Reg.OpenKey("Core", false));
  EXPECT_FALSE(Reg.OpenKey("\\Software\\Orvane\\Core", false));
  EXPECT_FALSE(Reg.OpenKeyReadOnly("Core"));
  EXPECT_EQ(Reg.GetLastError(), ERROR_FILE_NOT_FOUND);
  // After three failed opens the object still stands on the key it had before.
  EXPECT_EQ(Reg.GetCurrentPath(), "Software\\Orvane");
  EXPECT_FALSE(Reg.KeyExists("Core"));
  EXPECT_FALSE(Reg.HasSubKeys());

  // A read-only key reads but does not write.
  Reg.WriteString("Path", "/opt");
  TRegistry ReadOnly;
  ASSERT_TRUE(ReadOnly.OpenKeyReadOnly("Software\\Orvane"));
  EXPECT_EQ(ReadOnly.ReadString("Path"), "/opt");
  EXPECT_THROW(ReadOnly.WriteString("Path", "/tmp"), ERegistryException);
  EXPECT_EQ(ReadOnly.GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Reg.ReadString("Path"), "/opt");
}

TEST_F(RegistryFileTest, DeleteKeyRemovesTheWholeTreeButNeverARoot) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core\\Deep\\Deeper", true));
  Reg.WriteInteger("X", 1);
  Reg.CloseKey();
  EXPECT_TRUE(Reg.DeleteKey("Software\\Orvane"));
  EXPECT_FALSE(Reg.KeyExists("Software\\Orvane"));
  EXPECT_TRUE(Reg.KeyExists("Software"));
  // An empty path and a lone backslash both name the root, which must refuse to go.
  EXPECT_FALSE(Reg.DeleteKey(""));
  EXPECT_FALSE(Reg.DeleteKey("\\"));
  EXPECT_TRUE(Reg.KeyExists("Software"));
  Reload();
  // Only the parent of the deleted tree is left after the reload, so the deletion reached the disk
  // with all its levels.
  EXPECT_EQ(DumpAll(), "[Software]\n-- local machine --\n");
}

TEST_F(RegistryFileTest, AFailedWriteKeepsTheFileAndUndoesTheChange) {
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", true));
    Reg.WriteString("Path", "/opt/orvane");
    Reg.WriteInteger("Count", 2);
    Reg.CreateKey("Leaf");
  }
  // Bytes on disk and state in memory are recorded apart: a failed write must undo the change in
  // both.
  const std::string FileBefore = Files();
  const std::string StateBefore = DumpAll();

  struct TCase {
    const char* Name;
    std::function<void(TRegistry&)> Change;
  };
  const std::vector<TCase> Cases = {
      {"new value", [](TRegistry& R) { R.WriteString("New", "x"); }},
      {"replaced value", [](TRegistry& R) { R.WriteString("Path", "/elsewhere"); }},
      {"deleted value", [](TRegistry& R) { R.DeleteValue("Count"); }},
      {"created keys", [](TRegistry& R) { R.CreateKey("A\\B\\C"); }},
      {"deleted key", [](TRegistry& R) { R.DeleteKey("Leaf"); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", false));
    // The fault stops the write after 10 bytes, in the middle of an entry. It serves one write
    // only, so it is armed again for each case.
    SetWriteFaultForTesting(10);
    try {
      // The change may raise or merely answer a failure; the last error checked after the handler
      // must be set either way.
      Case.Change(Reg);
    } catch (const ERegistryException& E) {
      // A failed write says why.
      if (std::string(Case.Name).find("value") != std::string::npos) {
        EXPECT_NE(E.Message().find("injected write fault after 10 bytes"), std::string::npos) << E.Message();
      }
    }
    EXPECT_EQ(Reg.GetLastError(), ERROR_REGISTRY_IO_FAILED);
    EXPECT_NE(Reg.GetLastErrorMsg().find("injected write fault"), std::string::npos) << Reg.GetLastErrorMsg();
    EXPECT_EQ(Files(), FileBefore);
    EXPECT_EQ(DumpAll(), StateBefore);
  }
  // Folding the journal into the file fails the same way, leaving both files and no temporary file.
  SetWriteFaultForTesting(10);
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(Files(), FileBefore);
  for (const auto& Entry : fs::directory_iterator(Dir))
    EXPECT_EQ(Entry.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left";

  // The fault was one-shot: the store goes on working and writing.
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", false));
  // A limit of 0 fails before the first byte. The first write below uses up the fault and the
  // second goes through, so 4 and not 3 must be found after the reload.
  SetWriteFaultForTesting(0);
  EXPECT_THROW(Reg.WriteInteger("Count", 3), ERegistryException);
  Reg.WriteInteger("Count", 4);
  Reload();
  TRegistry Fresh;
  ASSERT_TRUE(Fresh.OpenKey("Software\\Orvane\\Core", false));
  EXPECT_EQ(Fresh.ReadInteger("Count"), 4);
  EXPECT_EQ(Fresh.ReadString("Path"), "/opt/orvane");
}

TEST_F(RegistryFileTest, AMalformedFileRaisesAndIsNeverOverwritten) {
  struct TCase {
    std::string Text;
    int Line;
    std::string Reason;
  };
  // Each text breaks one rule. 4294967296 is 2^32, one more than a dword holds; "abc" has three
  // hex digits where bytes need pairs; "N" and "n" are the same value name.
  const std::vector<TCase> Cases = {
      {"", 1, "missing header"},
      {"key HKEY_CURRENT_USER \"A\"\n", 1, "missing header"},
      {"ov-registry 2\n", 1, "unsupported format version '2'"},
      {"ov-registry 1\nvalue sz \"A\" \"b\"\n", 2, "value before any key"},
      {"ov-registry 1\n# fine\n\nkey HKEY_CLASSES_ROOT \"A\"\n", 4, "unknown root 'HKEY_CLASSES_ROOT'"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER \"A\n", 2, "unterminated quoted text"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER \"A\\q\"\n", 2, "unknown escape '\\q'"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER \"A\\\\B\"\n", 2, "key name contains a backslash"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER\nvalue dword \"N\" 4294967296\n", 3, "dword data must be a number"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER\nvalue binary \"B\" \"abc\"\n", 3, "odd number of hex digits"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER\nvalue sz \"N\" \"1\"\nvalue dword \"n\" 1\n", 4, "duplicate value 'n'"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER\nvalue sz \"N\"\n", 3, "a value needs a type, a name and data"},
      {"ov-registry 1\nkey HKEY_CURRENT_USER\nvalue qword \"N\" 1\n", 3, "unknown value type 'qword'"},
      {"ov-registry 1\nkeys HKEY_CURRENT_USER\n", 2, "unknown entry 'keys'"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    WriteFile(File, Case.Text);
    Reload();
    // The message must begin with the file and line, so that a user can find the entry; the reason
    // is searched for in what follows.
    const std::string Expected = "Registry file '" + File.string() + "' is malformed at line " +
                                 std::to_string(Case.Line) + ": ";
    TRegistry Reg;
    try {
      Reg.OpenKey("Software", true);
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.Message().substr(0, Expected.size()), Expected) << E.Message();
      EXPECT_NE(E.Message().find(Case.Reason), std::string::npos) << E.Message();
    }
    // Still broken on the next use, and nothing is written over the user's file.
    HKEY Key = nullptr;
    EXPECT_THROW(RegCreateKeyExW(HKEY_CURRENT_USER, "Software", &Key), ERegistryException);
    EXPECT_EQ(ReadFile(File), Case.Text);
  }
  // Once repaired, the file loads.
  WriteFile(File, "ov-registry 1\r\nkey HKEY_CURRENT_USER \"A\"\r\n  value dword \"N\" 4294967295\r\n");
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("A", false));
  EXPECT_EQ(Reg.ReadInteger("N"), -1);
}

TEST_F(RegistryFileTest, TheFileLocationComesFromTheEnvironment) {
  const fs::path Custom = Dir / "nested" / "folder" / "custom.reg";
  {
    TEnvGuard Env("OV_REGISTRY_FILE", Custom.c_str());
    // Drops the store the fixture set up, so the next use takes its location from the environment.
    ResetRegistryForTesting();
    EXPECT_EQ(RegistryFileName(), Custom.string());
    TRegistry Reg;
    // The folders "nested" and "folder" do not exist yet; the write has to create them.
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", true));
    Reg.WriteString("Path", "/opt");
  }
  // Nothing was written to the fixture's own file while the variable pointed elsewhere.
  EXPECT_FALSE(fs::exists(File));
  // Opens the same file by its explicit name, which shows that the values really went there.
  UseFileRegistry(Custom.string());
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Orvane\\Core", false));
  EXPECT_EQ(Reg.ReadString("Path"), "/opt");

  // The override is unset for the rest of the test, since a value from the surrounding environment
  // could otherwise decide the name.
  TEnvGuard NoOverride("OV_REGISTRY_FILE", nullptr);
  TEnvGuard Home("HOME", "/home/someone");
  {
    TEnvGuard Xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(DefaultRegistryFileName(), "/xdg/orvane-host/registry.txt");
  }
  // Unset, empty and relative values of XDG_CONFIG_HOME are treated alike: the folder under HOME
  // is used.
  for (const char* Xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    TEnvGuard Env("XDG_CONFIG_HOME", Xdg);
    EXPECT_EQ(DefaultRegistryFileName(), "/home/someone/.config/orvane-host/registry.txt");
  }
}

// --- sharing the file ------------------------------------------------------------------------------

// Starts the writer program (fixtures/RegistryWriter.cpp, beside this test program).
pid_t StartWriter(const fs::path& File, const std::string& Prefix, int Count, bool Kill = false) {
  // Looked up beside the running executable, so the working directory does not matter.
  const std::string Program = (fs::read_symlink("/proc/self/exe").parent_path() / "ov_registry_writer").string();
  std::vector<std::string> Args = {Program, File.string(), Prefix, std::to_string(Count)};
  if (Kill) Args.push_back("kill");
  // Filled only after Args is complete: adding to Args later could move its strings and leave
  // these pointers dangling. The list must end with a null pointer.
  std::vector<char*> Argv;
  for (auto& A : Args) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  pid_t Pid = -1;
  EXPECT_EQ(posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv.data(), environ), 0) << Program;
  return Pid;
}

// Answers the raw wait status, not an exit code; callers take it apart with WIFEXITED or
// WIFSIGNALED, as some writers are meant to die by a signal.
int WaitFor(pid_t Pid) {
  int Status = 0;
  EXPECT_EQ(waitpid(Pid, &Status, 0), Pid);
  return Status;
}

// Opening the key makes the store read its file, so the count also shows whether the file loads. A
// missing key counts as 0.
size_t SharedValueCount() {
  TRegistry Reg;
  if (!Reg.OpenKey("Software\\Shared", false)) return 0;
  std::vector<std::string> Names;
  Reg.GetValueNames(Names);
  return Names.size();
}

// Two processes writing 1,000 values each into one key, while this process, which read the registry
// before they started, writes before and after them: every value is kept, in every process's view.
TEST_F(RegistryFileTest, ProcessesSharingTheFileLoseNothing) {
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Shared", true));
    Reg.WriteString("Before", "x");
  }
  // Both are started before either is waited for, so their writes overlap.
  const pid_t A = StartWriter(File, "A", 1000), B = StartWriter(File, "B", 1000);
  const int StatusA = WaitFor(A), StatusB = WaitFor(B);
  ASSERT_TRUE(WIFEXITED(StatusA) && WEXITSTATUS(StatusA) == 0);
  ASSERT_TRUE(WIFEXITED(StatusB) && WEXITSTATUS(StatusB) == 0);
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Shared", false));
    Reg.WriteString("After", "y");
    EXPECT_EQ(Reg.ReadInteger("A999"), 999);
    EXPECT_EQ(Reg.ReadInteger("B0"), 0);
  }
  // 1,000 values from each writer, plus "Before" and "After". The second count, after the reload,
  // shows that the disk holds the same as this process's view.
  EXPECT_EQ(SharedValueCount(), 2002u);
  Reload();
  EXPECT_EQ(SharedValueCount(), 2002u);
  // Folded into the file, the values stand there on their own.
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  const std::string Text = ReadFile(File);
  // One header line, a key line each for "Software" and "Shared", and one line per value: 2005 in
  // all.
  EXPECT_EQ(static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')), 1 + 2 + 2002u);
}

// A value a call reported written survives the process being killed right after; half a line that a
// killed writer left in the journal is ignored and cut off by the next writer.
TEST_F(RegistryFileTest, AKilledWriterKeepsWhatItReportedWritten) {
  const int Status = WaitFor(StartWriter(File, "K", 300, true));
  // The writer must have ended by SIGKILL; a normal exit would give it time to tidy up and prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  Reload();
  EXPECT_EQ(SharedValueCount(), 300u);

  const std::string Journal = File.string() + ".journal";
  {
    std::ofstream Out(Journal, std::ios::binary | std::ios::app);
    // No closing quote and no line end, as if the writer had died inside the line.
    Out << "set HKEY_CURRENT_USER \"Software\" \"Shared\" dword \"Half";
  }
  Reload();
  EXPECT_EQ(SharedValueCount(), 300u);
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Shared", false));
  // This write has to cut the half line off first. Were it only appended, the new entry would run
  // on from "Half" and be lost, and the count below would not reach 301.
  Reg.WriteInteger("Next", 1);
  EXPECT_EQ(ReadFile(Journal).find("Half"), std::string::npos);
  Reload();
  EXPECT_EQ(SharedValueCount(), 301u);
}

// Rewriting the file keeps its permissions and a symlink, never writes a read-only file, and a
// temporary file left by a process that died while rewriting is removed when the file is read.
TEST_F(RegistryFileTest, RewritesKeepModeAndSymlinkAndSpareReadOnlyFiles) {
  // Opens a new TRegistry for each write, so it works on whatever store is current, also after a
  // switch between two calls.
  auto Write = [](const std::string& Name, const std::string& Value) {
    TRegistry Reg;
    if (!Reg.OpenKey("Software\\Orvane", true)) return;
    Reg.WriteString(Name, Value);
  };
  Write("First", "1");
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // Set after the first fold, so that the second one has existing permissions to carry over to the
  // rewritten file.
  ASSERT_EQ(chmod(File.c_str(), 0640), 0);
  Write("Second", "2");
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(fs::status(File).permissions(), fs::perms(0640));

  const fs::path Real = Dir / "real" / "store.txt", Link = Dir / "link.txt";
  // Only the target's folder is made; the link points to a file that does not exist until the
  // store writes it.
  fs::create_directories(Real.parent_path());
  fs::create_symlink(Real, Link);
  UseFileRegistry(Link.string());
  Write("Linked", "yes");
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_NE(ReadFile(Real).find("\"Linked\" \"yes\""), std::string::npos);
  // The journal lies beside the link's target, not beside the link.
  EXPECT_TRUE(fs::exists(Real.string() + ".journal"));

  ASSERT_EQ(chmod(Real.c_str(), 0444), 0);
  const std::string Before = ReadFile(Real);
  try {
    // The key exists already, so opening it changes nothing; the refusal comes from setting the
    // value, as the message checked below shows.
    Write("Refused", "no");
    ADD_FAILURE() << "a read-only file took a change";
  } catch (const ERegistryException& E) {
    EXPECT_NE(E.Message().find("Failed to set data for 'Refused': "), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("read-only"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // nothing new to fold
  EXPECT_EQ(ReadFile(Real), Before);
  chmod(Real.c_str(), 0644);

  const fs::path Stale = Dir / ".registry.txt.tmp-Ab12Cd";
  WriteFile(Stale, "half a registry");
  Reload();
  // The file holds "Orvane" but no "Shared", hence 0. The call is made because only reading the
  // file removes the stale one.
  EXPECT_EQ(SharedValueCount(), 0u);  // reads the file
  EXPECT_FALSE(fs::exists(Stale));
}

// Keys nest at most 512 levels: deeper keys are not created, and a file with one (a key line 10,000
// levels deep made the next save write 200 MB) does not load. The deepest tree writes back in
// proportion.
TEST_F(RegistryFileTest, KeysNestAtMost512Levels) {
  // PathOf(2) is "k\k\". The closing backslash adds no level, as 512 is accepted below and 513 is
  // not.
  auto PathOf = [](int Depth) {
    std::string P;
    for (int I = 0; I < Depth; ++I) P += "k\\";
    return P;
  };
  HKEY Key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, PathOf(512), &Key), ERROR_SUCCESS);
  HKEY Deeper = nullptr;
  // The limit counts from the root: a single level below a handle that is already 512 deep is
  // refused.
  EXPECT_EQ(RegCreateKeyExW(Key, "one-more", &Deeper), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, PathOf(513), &Deeper), ERROR_INVALID_PARAMETER);
  RegCloseKey(Key);
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // If each level writes its whole path on its own line, level d takes 4 bytes for each of d
  // names. That makes 4 * 512 * 513 / 2 = 525,312 bytes, plus about 11,000 for the line starts,
  // which stays under the 614,400 allowed.
  EXPECT_LT(fs::file_size(File), 600u * 1024);
  Reload();
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(512), 0, KEY_READ, &Key), ERROR_SUCCESS);
  RegCloseKey(Key);

  std::string Line = "key HKEY_CURRENT_USER";
  for (int I = 0; I < 10000; ++I) Line += " \"k\"";
  WriteFile(File, "ov-registry 1\n" + Line + "\n");
  Reload();
  try {
    RegOpenKeyExW(HKEY_CURRENT_USER, "k", 0, KEY_READ, &Key);
    ADD_FAILURE() << "the file loaded";
  } catch (const ERegistryException& E) {
    EXPECT_NE(E.Message().find("line 2: keys nest deeper than 512 levels"), std::string::npos) << E.Message();
  }
}

// --- access as another user ---------------------------------------------------------------------

constexpr uid_t NobodyId = 65534;

// Runs Body in a child process as a user who does not own the registry's files (nobody, when this
// runs as root; otherwise this user, with Prepare taking away its rights) and answers what Body
// returned. Prepare runs first, in this process, told whether the child changes user.
std::string AsAnotherUser(const std::function<void(bool Switches)>& Prepare, const std::function<std::string()>& Body) {
  // Only root can take on another user's identity; otherwise Prepare has to remove this user's own
  // rights.
  const bool Switches = geteuid() == 0;
  Prepare(Switches);
  int Pipe[2];
  if (pipe(Pipe) != 0) return "pipe failed";
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    std::string Out;
    // The group goes first, because a process that has given up root may no longer change it.
    if (Switches && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) {
      Out = "cannot switch user";
    } else {
      try {
        Out = Body();
      } catch (const ERegistryException& E) {
        Out = "raised: " + E.Message();
      }
    }
    // The pipe is the only way back: what Body changes in captured variables stays in the child's
    // copy of the memory.
    ssize_t Ignored = write(Pipe[1], Out.data(), Out.size());
    (void)Ignored;
    // Leaves without running destructors or exit handlers, so the child neither tears down the
    // fixture nor carries on with the parent's remaining tests.
    _exit(0);
  }
  // Without this the parent would itself hold a writing end open, and the read loop would never
  // see the end of the data.
  close(Pipe[1]);
  std::string Out;
  char Buf[4096];
  for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) Out.append(Buf, static_cast<size_t>(N));
  close(Pipe[0]);
  // Waited for after the pipe is drained; the other way round, a child with more output than the
  // pipe holds would block for good.
  WaitFor(Pid);
  return Out;
}

// Keeps a missing key and a missing value apart by their texts, while a registry that cannot be
// read raises through to the caller.
std::string ReadValue(const std::string& Name) {
  TRegistry Reg;
  if (!Reg.OpenKeyReadOnly("Software\\Orvane")) return "(no key)";
  return Reg.ValueExists(Name) ? Reg.ReadString(Name) : "(none)";
}

void WriteValue(const std::string& Name, const std::string& Value) {
  TRegistry Reg;
  if (Reg.OpenKey("Software\\Orvane", true)) Reg.WriteString(Name, Value);
}

// A process that may read the files but not write the journal (another user's 0644 files) still
// reads the changes the journal holds, and a change fails saying why; one that cannot read the
// journal at all fails the read instead of answering without the changes.
TEST_F(RegistryFileTest, AJournalThatCannotBeWrittenIsStillReadAndOneThatCannotBeReadFails) {
  // "Folded" ends up in the file; "Journalled" is written after the flush and stands only in the
  // journal. Reading both thus needs both files.
  WriteValue("Folded", "1");
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  WriteValue("Journalled", "2");
  const std::string Journal = File.string() + ".journal";
  ASSERT_NE(ReadFile(Journal).find("Journalled"), std::string::npos);
  ResetRegistryForTesting();
  // mkdtemp makes a folder that only its owner may enter, so another user could not reach the
  // files at all.
  fs::permissions(Dir, fs::perms(0755));

  const std::string Seen = AsAnotherUser(
      [&](bool Switches) {
        chmod(File.c_str(), 0644);
        // Another user cannot write a 0644 file it does not own, but the owner can, so without a
        // change of user the write bit has to go.
        chmod(Journal.c_str(), Switches ? 0644 : 0444);
      },
      [&] {
        UseFileRegistry(File.string());
        std::string Out = ReadValue("Folded") + " " + ReadValue("Journalled") + " | ";
        try {
          WriteValue("Refused", "3");
          Out += "written";
        } catch (const ERegistryException& E) {
          Out += E.Message();
        }
        return Out;
      });
  // The two values, then "F" as the first letter of the raised message; a write that went through
  // would give "w" from "written".
  EXPECT_EQ(Seen.substr(0, 7), "1 2 | F") << Seen;
  EXPECT_NE(Seen.find("cannot open '" + Journal + "' for writing: Permission denied"), std::string::npos) << Seen;

  const std::string Unreadable = AsAnotherUser(
      [&](bool Switches) { chmod(Journal.c_str(), Switches ? 0600 : 0); },
      [&] {
        UseFileRegistry(File.string());
        return ReadValue("Folded");
      });
  // The "raised: " prefix comes from AsAnotherUser, so the read itself raised instead of answering
  // "1" without the journal.
  EXPECT_EQ(Unreadable, "raised: Registry journal '" + Journal + "' cannot be read: Permission denied");
  chmod(Journal.c_str(), 0644);
  Reload();
  EXPECT_EQ(ReadValue("Journalled"), "2");
  EXPECT_EQ(ReadValue("Refused"), "(none)");
}

// In a folder where no new file may be made, folds fail: changes go on until the journal holds four
// times what is folded, then fail naming the reason; every change reported done is kept.
TEST_F(RegistryFileTest, AJournalThatCannotBeFoldedStopsAtABoundWithTheReason) {
  WriteValue("First", "1");
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  const std::string Journal = File.string() + ".journal";
  ResetRegistryForTesting();
  const std::string Seen = AsAnotherUser(
      [&](bool Switches) {
        // Both ways lead to the same state: the child may write the two existing files but may not
        // make a new one in the folder, which a fold needs.
        if (Switches) {
          fs::permissions(Dir, fs::perms(0755));
          EXPECT_EQ(chown(File.c_str(), NobodyId, NobodyId), 0);
          EXPECT_EQ(chown(Journal.c_str(), NobodyId, NobodyId), 0);
        } else {
          fs::permissions(Dir, fs::perms(0555));
        }
      },
      [&] {
        UseFileRegistry(File.string());
        TRegistry Reg;
        if (!Reg.OpenKey("Software\\Orvane", true)) return std::string("no key");
        const std::string Padding(100, 'x');
        // The limit only ends the loop should no write ever be refused.
        for (int I = 0; I < 100000; ++I) {
          try {
            Reg.WriteString("V" + std::to_string(I), Padding);
          } catch (const ERegistryException& E) {
            return std::to_string(I) + " " + E.Message();
          }
        }
        return std::string("never refused");
      });
  // Gives the owner back the right to make and delete files here, which the reload and the removal
  // of the folder need.
  fs::permissions(Dir, fs::perms(0700));
  // atoi stops at the blank after the number. A text without one, such as "no key", gives 0 and
  // fails the next check.
  const int Written = std::atoi(Seen.c_str());
  // A journal line in the form of the half line above takes about 156 bytes with this padding, so
  // the bound of 262,144 bytes leaves room for some 1,680 changes.
  EXPECT_GT(Written, 1000) << Seen;
  EXPECT_NE(Seen.find("cannot be folded into the file: cannot create a temporary file in '" + Dir.string() +
                      "': Permission denied"),
            std::string::npos)
      << Seen;
  EXPECT_LE(fs::file_size(Journal), 4u * 64 * 1024);
  Reload();
  // The last write that succeeded must be there and the refused one must not, which pins the
  // border between them exactly.
  EXPECT_EQ(ReadValue("V" + std::to_string(Written - 1)), std::string(100, 'x'));
  EXPECT_EQ(ReadValue("V" + std::to_string(Written)), "(none)");
}

// A key name is at most 255 characters (counted as characters, so UTF-8 names may take more bytes):
// a longer one is not created, and a file or journal naming one does not load.
TEST_F(RegistryFileTest, KeyNamesAreAtMost255Characters) {
  std::string Accented;
  // Each turn adds one character of two bytes, giving 255 characters in 510 bytes: allowed by the
  // character count, refused if bytes were counted.
  for (int I = 0; I < 255; ++I) Accented += "\xc3\xa9";
  struct TCase {
    std::string Name;
    LONG Expected;
  };
  for (const auto& [Name, Expected] : {TCase{std::string(255, 'k'), ERROR_SUCCESS}, TCase{Accented, ERROR_SUCCESS},
                                       TCase{std::string(256, 'k'), ERROR_INVALID_PARAMETER},
                                       TCase{Accented + "e", ERROR_INVALID_PARAMETER},
                                       TCase{std::string(100000, 'k'), ERROR_INVALID_PARAMETER}}) {
    HKEY Key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\" + Name, &Key), Expected) << Name.size();
    // Key stays null for the refused names, so there is a handle to close only for the two
    // accepted ones.
    if (Key) RegCloseKey(Key);
  }
  ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // Two long names and their line starts need under 1,000 bytes, so a refused name of 100,000
  // characters cannot have been stored.
  EXPECT_LT(fs::file_size(File), 2000u);

  for (const bool InJournal : {false, true}) {
    const std::string Line = "key HKEY_CURRENT_USER \"Software\" \"" + std::string(256, 'k') + "\"\n";
    if (InJournal) WriteFile(File.string() + ".journal", "ov-registry-journal 1 0123456789abcdef\n" + Line);
    else WriteFile(File, "ov-registry 1\n" + Line);
    Reload();
    try {
      HKEY Key = nullptr;
      RegOpenKeyExW(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key);
      ADD_FAILURE() << "the file loaded";
    } catch (const ERegistryException& E) {
      EXPECT_NE(E.Message().find("line 2: key name longer than 255 characters"), std::string::npos) << E.Message();
    }
    if (!InJournal) WriteFile(File, "ov-registry 1\n");
  }
}

TEST(RegistryCalls, ReturnCodesFollowTheWindowsCalls) {
  UseMemoryRegistry();
  // A non-null start value, so the check below shows that a failed open sets the handle to null.
  HKEY Key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &Key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Key, nullptr);

  DWORD Disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\Orvane", &Key, &Disposition), ERROR_SUCCESS);
  EXPECT_EQ(Disposition, REG_CREATED_NEW_KEY);
  HKEY Again = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "software\\orvane", &Again, &Disposition), ERROR_SUCCESS);
  EXPECT_EQ(Disposition, REG_OPENED_EXISTING_KEY);
  // Opening the same key twice gives two handles, each closed on its own; Key goes on working
  // after Again is closed.
  EXPECT_NE(Again, Key);
  EXPECT_EQ(RegCloseKey(Again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(Again), ERROR_INVALID_HANDLE);

  // Strings come back with their terminating NUL; a short buffer asks for more.
  ASSERT_EQ(RegSetValueExW(Key, "Name", REG_SZ, "abc", 4), ERROR_SUCCESS);
  DWORD Type = 0, Size = 0;
  // With no buffer the call only reports type and size, which lets a caller allocate first.
  EXPECT_EQ(RegQueryValueExW(Key, "NAME", &Type, nullptr, &Size), ERROR_SUCCESS);
  EXPECT_EQ(Type, REG_SZ);
  EXPECT_EQ(Size, 4u);
  char Buffer[8] = "zzzzzzz";
  // Two bytes are too few for four: the buffer must stay untouched while Size is raised to the 4
  // needed.
  Size = 2;
  EXPECT_EQ(RegQueryValueExW(Key, "Name", &Type, Buffer, &Size), ERROR_MORE_DATA);
  EXPECT_EQ(Size, 4u);
  EXPECT_EQ(Buffer[0], 'z');
  Size = sizeof Buffer;
  EXPECT_EQ(RegQueryValueExW(Key, "Name", &Type, Buffer, &Size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(Buffer, Size), std::string("abc\0", 4));

  const DWORD Number = 0xfffffffe;
  // A dword must come with its full 4 bytes; 3 are refused and nothing is stored.
  EXPECT_EQ(RegSetValueExW(Key, "N", REG_DWORD, &Number, 3), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegSetValueExW(Key, "N", REG_DWORD, &Number, 4), ERROR_SUCCESS);
  DWORD Read = 0;
  EXPECT_EQ(RegQueryDWordValue(Key, "n", Read), ERROR_SUCCESS);
  EXPECT_EQ(Read, Number);
  std::string Text;
  EXPECT_EQ(RegQueryStringValue(Key, "N", Text), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegQueryDWordValue(Key, "Name", Read), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(RegQueryDWordValue(Key, "Nope", Read), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(Key, "Nope"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(Key, "N"), ERROR_SUCCESS);

  // Access rights of a handle are enforced.
  HKEY ReadOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, "Software\\Orvane", 0, KEY_READ, &ReadOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(ReadOnly, "X", REG_SZ, "", 1), ERROR_ACCESS_DENIED);
  HKEY Sub = nullptr;
  EXPECT_EQ(RegCreateKeyExW(ReadOnly, "Sub", &Sub), ERROR_ACCESS_DENIED);

  // Keys with subkeys and roots are not deleted; a deleted key's handles say so.
  ASSERT_EQ(RegCreateKeyExW(Key, "Sub", &Sub), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(Key, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(Key, "Sub"), ERROR_SUCCESS);
  // Sub was opened before its key was deleted. The handle stays valid enough to be told the
  // reason, and it still has to be closed.
  EXPECT_EQ(RegSetValueExW(Sub, "X", REG_SZ, "", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(Sub), ERROR_SUCCESS);

  // The second root is a tree of its own.
  HKEY Machine = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, "Software\\Orvane", 0, KEY_READ, &Machine), ERROR_FILE_NOT_FOUND);

  // Switching the store invalidates every handle.
  UseMemoryRegistry();
  EXPECT_EQ(RegQueryValueExW(Key, "Name", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(Key), ERROR_INVALID_HANDLE);
  // Closing a root succeeds even after a switch of store, since a root is a fixed handle that was
  // never opened.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(nullptr, "Name", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
}

TEST(RegistryCalls, ConcurrentUseKeepsEveryWrite) {
  UseMemoryRegistry();
  constexpr int Threads = 4, Rounds = 2000, Names = 50;
  std::vector<std::thread> Workers;
  for (int T = 0; T < Threads; ++T)
    Workers.emplace_back([T] {
      TRegistry Writer, Reader;
      // The order matters: a read-only open creates nothing, so Writer has to make the key before
      // Reader can open it.
      if (!Writer.OpenKey("Software\\Shared", true) || !Reader.OpenKeyReadOnly("Software\\Shared")) return;
      for (int I = 0; I < Rounds; ++I) {
        Writer.WriteInteger("T" + std::to_string(T) + "_" + std::to_string(I % Names), I);
        std::vector<std::string> Seen;
        Reader.GetValueNames(Seen);
        // Removes the name that the next round writes again, so names keep vanishing and returning
        // while the other threads list them.
        if (I % 7 == 0) Writer.DeleteValue("T" + std::to_string(T) + "_" + std::to_string((I + 1) % Names));
      }
    });
  for (auto& W : Workers) W.join();
  // Each thread owns its names, so replaying one thread's steps gives what must be left of them.
  std::map<int, std::optional<int>> Expected;
  // The last deletion is at round 1995: it removes name 46, which round 1996 writes again. So all
  // 50 names are left, name N holding 1950 + N.
  for (int I = 0; I < Rounds; ++I) {
    Expected[I % Names] = I;
    if (I % 7 == 0) Expected[(I + 1) % Names].reset();
  }
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Shared", false));
  for (int T = 0; T < Threads; ++T)
    for (const auto& [N, Value] : Expected) {
      const std::string Name = "T" + std::to_string(T) + "_" + std::to_string(N);
      // Compares presence before the value, so a lost write and a deletion that did not take
      // effect are both reported under the value's name.
      ASSERT_EQ(Reg.ValueExists(Name), Value.has_value()) << Name;
      if (Value) {
        EXPECT_EQ(Reg.ReadInteger(Name), *Value) << Name;
      }
    }
}

}  // namespace
