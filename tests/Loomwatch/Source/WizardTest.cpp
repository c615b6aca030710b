#include <gtest/gtest.h>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/Clock.h"
#include "tests/Loomwatch/Source/support/FramesProgram.h"
#include "vcl/Forms.h"
#include "win/Registry.h"
#include "Shared/OvColorUtils.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "host/IDEResources.h"
#include "tests/Loomwatch/Source/support/WindowUnits.h"

namespace {

using namespace loomwatch;

rtl::IPtr<hostapi::IHSAWizard>* GRegistered = nullptr;

bool Register(hostapi::IHSAWizard* Wizard) {
  *GRegistered = rtl::IPtr<hostapi::IHSAWizard>(Wizard);
  return true;
}
bool Refuse(hostapi::IHSAWizard*) { return false; }

class WizardTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &host::StartHost();
    // The windows the wizard makes join the editor library's IDE-loaded event.
    support::BindLinkedEditorLibrary();
    GRegistered = &Wizard;
  }
  void TearDown() override {
    Wizard.Reset();
    FinalizeOvLoomwatchWizard();
    GRegistered = nullptr;
    support::UnbindLinkedEditorLibrary();
    host::StopHost();
  }
  support::TDesktopFileScope Desktop;
  host::THost* Host = nullptr;
  rtl::IPtr<hostapi::IHSAWizard> Wizard;
};

TEST_F(WizardTest, TheEntryRegistersTheWizardWhichBracketsTheProcessListAndTheAboutEntry) {
  hostapi::TWizardTerminateProc Terminate = nullptr;
  ASSERT_TRUE(LoomwatchWizardEntry(nullptr, &Register, &Terminate));
  EXPECT_EQ(Terminate, nullptr) << "left untouched";
  ASSERT_TRUE(Wizard);
  EXPECT_EQ(Wizard->GetIDString(), "Orvane.Veloscope");
  EXPECT_EQ(Wizard->GetName(), "Veloscope");
  EXPECT_EQ(Wizard->GetState(), hostapi::TWizardState{hostapi::TWizardStateItem::wsEnabled});

  // Its objects: the process list, registered with the host's debugger, and the CPU measurer.
  ASSERT_NE(ProcessList(), nullptr);
  EXPECT_NE(CPUMeasure(), nullptr);
  EXPECT_EQ(Host->GetDebugger()->Notifiers().Count(), 1);
  host::TIDEResources* R = Host->GetResources();
  ASSERT_EQ(R->LiveAboutEntryCount(), 1);
  const host::TAboutBoxEntry& About = R->AboutEntries().back();
  EXPECT_EQ(About.Title, "Veloscope 0.0.0.0") << "the test program has no version information";
  EXPECT_EQ(About.Description.substr(0, 13), "Veloscope\n\r\n\r");
  ASSERT_EQ(R->SplashEntries().size(), 1u);
  EXPECT_EQ(R->SplashEntries()[0].Caption, "Orvane Veloscope");

  // The pictures come from the module's resources: the 48 x 48 about-box image, and the splash
  // glyph (16 x 16, its black transparent) centred on the light disc of the 24 x 24 splash bitmap.
  ASSERT_TRUE(About.Image);
  EXPECT_EQ(About.Image->GetWidth(), 48);
  EXPECT_EQ(About.Image->GetPixel(0, 0), vcl::RGB(90, 100, 120)) << "the frame";
  EXPECT_EQ(About.Image->GetPixel(20, 10), vcl::RGB(230, 80, 60)) << "the first thread's bar";
  ASSERT_NE(SplashSourceBitmap(), nullptr);
  EXPECT_EQ(SplashSourceBitmap()->GetWidth(), 16);
  const vcl::TBitmap& Splash = *R->SplashEntries()[0].Image;
  ASSERT_EQ(Splash.GetWidth(), 24);
  ASSERT_EQ(Splash.GetHeight(), 24);
  EXPECT_EQ(Splash.GetPixel(0, 0), host::SplashColor) << "the splash screen's ground";
  EXPECT_EQ(Splash.GetPixel(4 + 5, 4 + 3), vcl::RGB(230, 80, 60)) << "glyph pixel (5, 3)";
  EXPECT_EQ(Splash.GetPixel(4 + 9, 4 + 11), vcl::RGB(70, 120, 220)) << "glyph pixel (9, 11)";
  EXPECT_EQ(Splash.GetPixel(4 + 1, 4 + 1), vcl::ColorToRGB(penmark::MixColors(host::SplashColor, vcl::clWhite, 0.7)))
      << "the glyph's black lets the disc through";

  // Destroyed, then the last release: the entry goes once, and the process list with the wizard.
  const int32_t Index = static_cast<TLoomwatchWizard*>(rtl::GetObjectOf(Wizard.Get()))->GetAboutBoxIndex();
  Wizard->Destroyed();
  EXPECT_EQ(R->LiveAboutEntryCount(), 0);
  EXPECT_EQ(static_cast<TLoomwatchWizard*>(rtl::GetObjectOf(Wizard.Get()))->GetAboutBoxIndex(), -1);
  const int32_t Other = hostapi::ServiceAs<hostapi::IHSAAboutBoxServices>()->AddPluginInfo("Other", "", nullptr);
  EXPECT_GT(Other, Index);
  Wizard.Reset();
  EXPECT_EQ(R->LiveAboutEntryCount(), 1) << "the other plug-in's entry stays";
  EXPECT_EQ(ProcessList(), nullptr);
  EXPECT_EQ(CPUMeasure(), nullptr);
  EXPECT_EQ(Host->GetDebugger()->Notifiers().Count(), 0);
}

TEST_F(WizardTest, ARefusedRegistrationFailsTheEntryAndFreesTheWizard) {
  EXPECT_FALSE(LoomwatchWizardEntry(nullptr, &Refuse, nullptr));
  EXPECT_EQ(ProcessList(), nullptr);
  EXPECT_EQ(Host->GetResources()->LiveAboutEntryCount(), 0);
  // The pictures are loaded once per load of the plug-in: a second wizard takes the same ones.
  vcl::TBitmap* About = AboutBitmap();
  ASSERT_NE(About, nullptr);
  EXPECT_FALSE(LoomwatchWizardEntry(nullptr, &Refuse, nullptr));
  EXPECT_EQ(AboutBitmap(), About);
  FinalizeOvLoomwatchWizard();
  EXPECT_EQ(AboutBitmap(), nullptr);
  EXPECT_EQ(SplashBitmap(), nullptr);
}

// The plug-in unloaded in the middle of a debug session: the windows leave the process (their frames
// and charts go while the CPU measurer is still there), give back the menus, the theming notifiers and
// the call-stack grants, and a highlight still queued for the thread list window is dropped with it.
TEST_F(WizardTest, UnloadingDuringADebugSessionFreesTheWindowsCleanly) {
  win::UseMemoryRegistry();
  rtl::TManualClockScope Clock{1000};
  InitializeOvThreadDebugSettings();
  InitializeOvThreadImagesDM();
  const int32_t ThemingBefore = Host->ThemingNotifiers().Count();
  ASSERT_TRUE(LoomwatchWizardEntry(nullptr, &Register, nullptr));
  ASSERT_NE(ThreadListForm(), nullptr);
  ASSERT_NE(ProcessForm(), nullptr);
  EXPECT_EQ(Host->ThemingNotifiers().Count(), ThemingBefore + 2);
  EXPECT_NE(penmark::FindMainMenuItem("mnuOrvaneThreadMenu"), nullptr);

  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 41);
  auto Project = rtl::New<host::THostProject>("/src/Frames.dproj", host::PascalPersonality);
  host::THostProcess* HP =
      Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(support::FramesProgram, "/src", "frames.prog"), Project.Get());
  for (int K = 0; K < 10 && HP->GetProcessState() != hostapi::THSAProcessState::psStopped; ++K) {
    Clock.Advance(100);
    vcl::Application->ProcessMessages();
  }
  ASSERT_EQ(HP->GetProcessState(), hostapi::THSAProcessState::psStopped);
  ASSERT_EQ(ThreadListForm()->FrameCount(), 3);
  ASSERT_TRUE(ProcessForm()->GetProcessFrame()->GetListeningToCPU());
  HP->SetCurrentThread(HP->Threads(0));  // the window queues the highlight of that thread

  Wizard.Reset();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(ThreadListForm(), nullptr);
  EXPECT_EQ(ProcessForm(), nullptr);
  EXPECT_EQ(ProcessList(), nullptr);
  EXPECT_EQ(penmark::FindMainMenuItem("mnuOrvaneThreadMenu"), nullptr);
  EXPECT_EQ(Host->ThemingNotifiers().Count(), ThemingBefore);
  EXPECT_EQ(CallStackAccessHolder(), nullptr);
  EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  EXPECT_EQ(HP->GetProcessState(), hostapi::THSAProcessState::psStopped) << "the debugged process is the host's";
  FinalizeOvThreadImagesDM();
  FinalizeOvThreadDebugSettings();
}

}  // namespace
