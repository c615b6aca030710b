/*
 * Brackets each test with resets of process-wide state: the registry and the input state are reset
 * before the base fixture's SetUp and again after its TearDown. In between, tests reach views and
 * editor handles through small helpers and move time forward with Pump.
 */
#pragma once
// A running host with the editor library's hub, painter and hooks, on the manual clock and an in-memory
// registry holding the host's editor settings; everything the library made goes before the host stops.
#include <gtest/gtest.h>

#include <string>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "host/IDEForms.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/Clock.h"
#include "vcl/Forms.h"
#include "win/Registry.h"
#include "win/Windows.h"

namespace hubtest {

class HubTest : public hosttest::HostTest {
protected:
  void SetUp() override {
    win::UseMemoryRegistry();
    win::ResetInputStateForTesting();
    HostTest::SetUp();
    // Needs Host, so it can only follow the base SetUp.
    Host->InstallEditorSettings();
  }
  void TearDown() override {
    penmark::FinalizeOvEditorPainter();
    penmark::FinalizeOvEditorNotifier();
    penmark::FinalizeOvIDEMethodHooks();
    penmark::FinalizeOvEditorPainterPaintContext();
    penmark::FinalizeOvIDEThemesWrapper();
    HostTest::TearDown();
    win::ResetInputStateForTesting();
    win::UseMemoryRegistry();
    // Checked last, so an exception shown during the teardown fails the test too.
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }

  penmark::TEditorNotifier* Hub() { return penmark::EditorNotifier(); }
  host::TEditControl* MainEditor() const { return Host->GetEditWindowForm()->GetEditControl(); }
  static host::TEditView* ViewOf(host::TModule* M) { return M->GetSourceEditor()->Views(0); }
  win::HWND EditorHandle() const { return MainEditor()->GetHandle(); }

  // Pump() only delivers what is already queued. Pump(50) goes on in 50 steps of 1 ms with the
  // messages processed after each, so a timer started by a handler counts from that step and not
  // from the end.
  void Pump(uint32_t Ms = 0) {
    vcl::Application->ProcessMessages();
    for (uint32_t K = 0; K < Ms; ++K) {
      Clock.Advance(1);
      vcl::Application->ProcessMessages();
    }
  }

  static std::string Lines(int32_t Count) {
    std::string Text;
    for (int32_t K = 1; K <= Count; ++K) Text += "line" + std::to_string(K) + "\n";
    return Text;
  }

  rtl::TManualClockScope Clock{50'000};
};

}  // namespace hubtest
