#pragma once
// The editor benchmarks' host: the IDE host substitute with its editor settings in an in-memory
// registry and the editor library's units and hub running, one file open in the code editor.
#include <benchmark/benchmark.h>

#include <string>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvPenmarkUnits.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace editorbench {

// Lines 1 .. Lines of a Pascal-like statement each.
inline std::string StatementLines(int32_t Lines) {
  std::string Text;
  for (int32_t K = 1; K <= Lines; ++K) Text += "    Result := Compute(" + std::to_string(K) + ", Items[K]);\n";
  return Text;
}

class EditorHost : public benchmark::Fixture {
public:
  void TearDown(benchmark::State&) override {
    penmark::FinalizePenmarkUnits();
    host::StopHost();
  }

protected:
  // Starts the host and the library and shows Text in a view of Rows rows, then lets it paint.
  host::TEditView* Start(const std::string& Text, int32_t Rows) {
    win::UseMemoryRegistry();
    Host = &host::StartHost();
    Host->InstallEditorSettings();
    penmark::InitializePenmarkUnits();
    penmark::EditorNotifier();
    Host->NewModule("/tmp/ov-bench/Editor.pas", Text);
    host::TEditView* View = Host->GetTopView();
    View->SetVisibleSize(Rows, 120);
    vcl::Application->ProcessMessages();
    return View;
  }
  host::TEditControl* Editor() const { return Host->GetEditWindowForm()->GetEditControl(); }

  host::THost* Host = nullptr;
};

}  // namespace editorbench
