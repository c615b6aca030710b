/*
 * Keeps what a thread frame host has to remember in plain containers, so a test can act through
 * the host interface and then read the public Pins and Log. Pin, unpin and tab requests are logged
 * as text first; the queries leave no entry. Icons come on demand: both index lookups go through
 * one helper that draws a thread's image and registers it under the decimal thread ID, then search
 * by that name. The object owns the collection and both lists from constructor to destructor.
 */
#pragma once
// What the thread list window does for its thread frames, kept simple: pins in a list, per-thread
// icons (a disc in the thread's colour) in a collection with its two image lists, and a log of the
// "every frame to this tab" requests. For the thread frame's tests and its demonstration.
#include <algorithm>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvSharedGraphics.h"
#include "Loomwatch/Source/OvThreadFrameHost.h"
#include "gr32/GR32.h"
#include "rtl/Object.h"
#include "vcl/ImageCollection.h"

namespace loomwatch::support {

class TFakeThreadListWindow : public TThreadFrameHost {
public:
  TFakeThreadListWindow() {
    Icons = rtl::Create<vcl::TImageCollection>(nullptr);
    for (vcl::TVirtualImageList*& L : Lists) {
      L = rtl::Create<vcl::TVirtualImageList>(nullptr);
      L->SetImageCollection(Icons);
      L->SetDisabledGrayscale(false);
    }
  }
  ~TFakeThreadListWindow() {
    // The lists go first because they refer to the collection; all three were created without an
    // owner, so they are freed here.
    for (vcl::TVirtualImageList* L : Lists) L->Free();
    Icons->Free();
  }

  void PinThread(uint32_t PinThreadID, int64_t Action) override {
    Log.push_back("pin " + std::to_string(PinThreadID) + " " + std::to_string(Action));
    if (Action == -1) {
      Pins.clear();
      return;
    }
    // Taking the thread out first prevents duplicates and turns a repeated pin into a move: with
    // {5, 7, 9}, pinning 9 with Action 5 gives {5, 7}, then {5, 9, 7}. If Action names no pinned
    // thread, the thread stays out.
    Pins.erase(std::remove(Pins.begin(), Pins.end(), PinThreadID), Pins.end());
    if (Action == 0) {
      Pins.insert(Pins.begin(), PinThreadID);
    } else if (auto It = std::find(Pins.begin(), Pins.end(), static_cast<uint32_t>(Action)); It != Pins.end()) {
      Pins.insert(It + 1, PinThreadID);
    }
  }
  void UnPinThread(uint32_t PinThreadID) override {
    Log.push_back("unpin " + std::to_string(PinThreadID));
    Pins.erase(std::remove(Pins.begin(), Pins.end(), PinThreadID), Pins.end());
  }
  bool IsThreadPinned(uint32_t ThreadID) override { return std::count(Pins.begin(), Pins.end(), ThreadID) > 0; }
  std::vector<uint32_t> GetPinnedThreadIds() override { return Pins; }
  void ChangeAllTabs(TTabVisible Tab) override { Log.push_back(Tab == TTabVisible::ttGraph ? "all graph" : "all call stack"); }
  vcl::TVirtualImageList* ThreadImageList(bool MainWindow) override { return Lists[MainWindow ? 1 : 0]; }
  vcl::TImageCollection* ThreadImageCollection() override { return Icons; }
  int FindThreadImageIndexList(IOvThread* Thread, bool CreateIfRequired) override {
    if (!Thread) return -1;
    if (CreateIfRequired) EnsureImage(Thread);
    return Lists[0]->GetIndexByName(ImageName(Thread));
  }
  int FindThreadImageIndexCollection(IOvThread* Thread, bool CreateIfRequired) override {
    if (!Thread) return -1;
    if (CreateIfRequired) EnsureImage(Thread);
    return Icons->GetIndexByName(ImageName(Thread));
  }

  std::vector<uint32_t> Pins;
  std::vector<std::string> Log;

private:
  static std::string ImageName(IOvThread* T) { return std::to_string(T->GetThreadID()); }
  void EnsureImage(IOvThread* T) {
    // The disc is drawn once per thread ID, so later calls keep the first colour.
    if (Icons->GetIndexByName(ImageName(T)) >= 0) return;
    gr32::TBitmap32 B(128, 128);
    gr32::PolygonFS(B, gr32::Ellipse(64, 64, 63, 63, 64), gr32::Color32(T->GetUIColor()));
    const int Index = AddBitmapToImageCollection(Icons, B, ImageName(T));
    for (vcl::TVirtualImageList* L : Lists) LastImageIndex(L, Index);
  }
  vcl::TImageCollection* Icons;
  vcl::TVirtualImageList* Lists[2];
};

}  // namespace loomwatch::support
