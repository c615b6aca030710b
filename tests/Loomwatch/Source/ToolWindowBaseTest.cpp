#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Loomwatch/Source/OvDockToolFormBase.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Loomwatch/Source/OvWindowsPlatforms.h"
#include "host/Host.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace {

using namespace loomwatch;

// A window class of its own, with a captioned button and a separator on its tool bar.
class TSampleToolWindow : public TDockableToolbarFormBase {
  OV_CLASS(TSampleToolWindow, TDockableToolbarFormBase)
public:
  explicit TSampleToolWindow(rtl::TComponent* AOwner = nullptr) : TDockableToolbarFormBase(AOwner) {
    Run = rtl::Create<vcl::TToolButton>(this);
    Run->SetCaption("Run Process");
    Run->SetParent(ToolBar1);
    Gap = rtl::Create<vcl::TToolButton>(this);
    Gap->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
    Gap->SetParent(ToolBar1);
  }
  vcl::TToolButton* Run;
  vcl::TToolButton* Gap;
};

class ToolWindowBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    host::StartHost();
    Dir = std::filesystem::temp_directory_path() / ("ov-toolwindow-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    File = (Dir / "desktop.ini").string();
    hostapi::SetIDEIniFileName(File);
  }
  void TearDown() override {
    hostapi::SetIDEIniFileName("");
    std::filesystem::remove_all(Dir);
    host::StopHost();
  }
  std::string Stored() {
    std::ifstream In(File);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  std::filesystem::path Dir;
  std::string File;
};

}  // namespace

OV_DEFINE_CLASS(TSampleToolWindow, "ToolWindowBaseTest") {}

// Nothing stored: the bar shows, without labels. Each command writes the desktop ini at once, in the
// window class's section, and the next window of the class (read from the file again) starts so.
TEST_F(ToolWindowBaseTest, ToolbarAndTextLabelsAreKeptPerWindowClassInTheDesktopIni) {
  auto* W = rtl::Create<TSampleToolWindow>(nullptr);
  W->Show();
  EXPECT_TRUE(W->ToolBar1->GetVisible());
  EXPECT_FALSE(W->GetTextLabelsOnButtons());
  const int NarrowWidth = W->Run->GetWidth();

  W->TextLabelsCmd->Update();
  EXPECT_FALSE(W->TextLabelsCmd->GetChecked());
  W->TextLabelsCmd->Execute();
  EXPECT_TRUE(W->GetTextLabelsOnButtons());
  EXPECT_GT(W->Run->GetWidth(), NarrowWidth) << "the caption gets its room";
  EXPECT_EQ(W->Gap->GetWidth(), 4);
  EXPECT_NE(Stored().find("[TSampleToolWindow]"), std::string::npos);
  EXPECT_NE(Stored().find("TextLabels=1"), std::string::npos) << Stored();

  W->ToolbarCmd->Update();
  EXPECT_TRUE(W->ToolbarCmd->GetChecked());
  W->ToolbarCmd->Execute();
  EXPECT_FALSE(W->ToolBar1->GetVisible());
  EXPECT_NE(Stored().find("Toolbar=0"), std::string::npos) << Stored();
  W->Free();

  hostapi::SetIDEIniFileName(File);  // as the next session reads it
  auto* Next = rtl::Create<TSampleToolWindow>(nullptr);
  EXPECT_TRUE(Next->GetTextLabelsOnButtons());
  EXPECT_FALSE(Next->ToolBar1->GetVisible());
  EXPECT_EQ(Next->ToolbarPopupMenu->GetItems()->Items(0)->GetCaption(), "Text &Labels");
  Next->Free();
  // Another window class keeps its own values.
  auto* Other = rtl::Create<TDockableToolbarFormBase>(nullptr);
  EXPECT_FALSE(Other->GetTextLabelsOnButtons());
  EXPECT_TRUE(Other->ToolBar1->GetVisible());
  Other->Free();
}

// The shared resources: the heading font from the message font, the image collection's items in
// their order with their sizes, one module at a time.
TEST_F(ToolWindowBaseTest, HeadingFontAndTheSharedImageCollection) {
  InitializeOvWindowsPlatforms();
  ASSERT_NE(HeadingFont(), nullptr);
  EXPECT_EQ(HeadingFont()->GetSize(), vcl::Screen->GetMessageFont()->GetSize() + 3);
  EXPECT_EQ(HeadingFont()->GetColor(), vcl::RGB(0, 51, 153));
  FinalizeOvWindowsPlatforms();
  EXPECT_EQ(HeadingFont(), nullptr);

  InitializeOvThreadImagesDM();
  vcl::TImageCollection* C = ThreadImagesDataModule()->ImageCollection;
  ASSERT_EQ(C->Count(), 16);
  for (int I = 0; I < 16; ++I) EXPECT_EQ(C->GetNameByIndex(I), ThreadImageNames[I]);
  EXPECT_EQ(C->GetIndexByName("control\\step over"), 11);
  EXPECT_EQ(C->SourceCount(0), 7);
  EXPECT_EQ(C->SourceCount(13), 2);
  EXPECT_EQ(C->SourceCount(15), 1);
  EXPECT_THROW(InitializeOvThreadImagesDM(), rtl::EAssertionFailed);
  FinalizeOvThreadImagesDM();
  EXPECT_THROW(FinalizeOvThreadImagesDM(), rtl::EAssertionFailed);
}
