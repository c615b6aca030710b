// The simulated debuggee's program reader: any text is read or refused with EDebuggeeFormatError, and
// a program that was read runs (threads starting, calling, recursing, looping and ending) and steps
// without fault.
#include "host/Debuggee.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::TDebuggeeProgram Program;
  try {
    Program = host::TDebuggeeProgram::Parse(std::string(ovfuzz::Bytes(Data, Size)), "/src", "fuzz.prog");
  } catch (const rtl::Exception&) {
    return 0;
  }
  OV_FUZZ_CHECK(!Program.Threads.empty());
  host::TDebuggee Debuggee(std::move(Program));
  Debuggee.BreakpointTest = [](const std::string&, int32_t Line, const host::TDebuggee::TThread&) { return Line == 7; };
  for (int K = 0; K < 50 && !Debuggee.Exited(); ++K) {
    Debuggee.SetStep(static_cast<host::TDebuggeeStepKind>(K % 4), K % Debuggee.ThreadCount());
    Debuggee.Advance(40);
    for (int32_t T = 0; T < Debuggee.ThreadCount(); ++T)
      OV_FUZZ_CHECK(Debuggee.Thread(T).Frames.size() <= static_cast<size_t>(host::MaxCallDepth));
  }
  return 0;
}
