#pragma once
// The simulated program behind the thread frame's tests and pictures: the main thread waits, two
// workers compute in loops of their own, through a call (a breakpoint at Worker.pas line 41 stops
// inside it).
namespace loomwatch::support {

inline constexpr const char* FramesProgram = R"(program Frames
routine Main.Run /src/Main.pas loop
  10
  11
routine Worker.Execute /src/Worker.pas loop
  30
  31 call Worker.Compute
  32
routine Worker.Compute /src/Worker.pas
  40
  41
thread - Main.Run cpu 5
thread "Render worker" Worker.Execute cpu 70 15
thread "Network poller" Worker.Execute cpu 30 25
)";
inline constexpr const char* RenderWorker = "Render worker";
inline constexpr const char* NetworkPoller = "Network poller";

}  // namespace loomwatch::support
