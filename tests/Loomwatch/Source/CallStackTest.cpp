#include <gtest/gtest.h>

#include "Loomwatch/Source/OvCallStackIDE.h"

namespace {

using loomwatch::IsDebuggableSourceLine;
using loomwatch::TPersonality;

TEST(CallStack, DebuggableSourceByPlatformAndPersonality) {
  constexpr auto Pas = TPersonality::psOstrel, Cpp = TPersonality::psCpp, None = TPersonality::psUnknown;
  struct TCase {
    const char* Text;
    TPersonality Personality;
    int32_t Platform;
    bool Debuggable;
  } Cases[] = {
      {"A.B.Proc(5)", Pas, 0, true},
      {":0040A0B1 kernel32.BaseThreadInitThunk + $12", Pas, 0, false},
      {"A.B.Proc(5)", Pas, 2, true},
      {":0040A0B1 ntdll", Pas, 2, false},
      {"Main(argc=1)", Cpp, 0, true},
      {"+Main", Cpp, 0, true},               // the first "+" is the first character
      {"Main + $12", Cpp, 0, false},         // an offset: no source
      {"Main;stdcall", Cpp, 0, false},
      {"Worker::Run)()", Cpp, 2, true},
      {")()Worker", Cpp, 2, false},          // ")()" at the start
      {"Worker::Run", Cpp, 2, false},        // no ")()" at all
      {"A.B.Proc", None, 0, false},          // other personalities never
      {"A.B.Proc", None, 2, false},
      {"Unit.Proc", None, 4, true},
      {"main(argc)", Cpp, 7, true},
      {".Proc", Pas, 5, false},              // the "." must follow the first character
      {":00401000 Unit.Proc", Pas, 6, false},
      {"Unit.Proc", Pas, 8, true},
      {"Unit.Proc", Pas, 1, false},          // platforms 1, 3 and beyond 8: never
      {"Unit.Proc", Pas, 3, false},
      {"Unit.Proc", Pas, 9, false},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(IsDebuggableSourceLine(C.Text, C.Personality, C.Platform), C.Debuggable)
        << C.Text << " personality " << static_cast<int>(C.Personality) << " platform " << C.Platform;
}

}  // namespace
