#pragma once
// The editor library's unit initializations and finalizations, in their order, for every module that
// carries the library's code (OrvanePenmark.dll itself, and OrvaneDebugger.dll, which carries a copy).
// Each step is guarded: these run from load and unload routines, which must not raise.
namespace penmark {

// The notifier adapters' registries, then the paint context.
void InitializePenmarkUnits();
// The reverse: the editor notifier first (it still uses the method hooks and the notifier adapters
// while it goes), then the Pascal parsers whose last release is queued, the IDE method hooks, the painter, the paint context's font, the adapters'
// registries and last the editor options.
void FinalizePenmarkUnits();

}  // namespace penmark
