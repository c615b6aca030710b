#pragma once
// Shared fixture of the class library's tests: every test starts with an empty message queue, a
// released keyboard, a running application and no reported exceptions, and frees what it registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace vcltest {

class VclTest : public ::testing::Test {
protected:
  void SetUp() override {
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    vcl::Application->ResetTerminated();
    vcl::Application->ClearShownExceptions();
    vcl::Application->SetMainForm(nullptr);
  }
  void TearDown() override {
    for (auto It = FOwned.rbegin(); It != FOwned.rend(); ++It) (*It)->Free();
    FOwned.clear();
    vcl::Application->ProcessMessages();
    vcl::Application->SetMainForm(nullptr);
    vcl::Application->ResetTerminated();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
  }
  template <class T>
  T* Own(T* Object) {
    FOwned.push_back(Object);
    return Object;
  }
  void Disown(rtl::TObject* Object) { std::erase(FOwned, Object); }

private:
  std::vector<rtl::TObject*> FOwned;
};

// A custom control that counts its paints and logs the messages it handles.
class TProbe : public vcl::TCustomControl {
  OV_CLASS(TProbe, vcl::TCustomControl)
public:
  explicit TProbe(rtl::TComponent* AOwner = nullptr) : vcl::TCustomControl(AOwner) { SetBounds(0, 0, 50, 20); }
  ~TProbe() override {
    if (Destroyed) *Destroyed = true;
  }
  void WndProc(win::TMessage& Message) override {
    if (Message.Msg >= win::WM_USER) Messages.push_back(Message.Msg);
    inherited::WndProc(Message);
  }
  int Paints = 0;
  rtl::TRect LastClip;
  std::vector<win::UINT> Messages;
  bool* Destroyed = nullptr;

protected:
  void Paint() override {
    ++Paints;
    LastClip = GetCanvas()->GetClipRect();
  }
};

class TGraphicProbe : public vcl::TGraphicControl {
  OV_CLASS(TGraphicProbe, vcl::TGraphicControl)
public:
  explicit TGraphicProbe(rtl::TComponent* AOwner = nullptr) : vcl::TGraphicControl(AOwner) { SetBounds(0, 0, 30, 10); }
  ~TGraphicProbe() override {
    if (Destroyed) *Destroyed = true;
  }
  int Paints = 0;
  rtl::TRect LastClip;
  bool* Destroyed = nullptr;

protected:
  void Paint() override {
    ++Paints;
    LastClip = GetCanvas()->GetClipRect();
  }
};

}  // namespace vcltest
