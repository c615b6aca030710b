#pragma once
// What a thread frame needs of the thread list window that holds it: the pins, switching every
// frame's tab, and the per-thread icons. The window implements it; tests give a double.
#include <cstdint>
#include <vector>

#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "vcl/ImageCollection.h"

namespace loomwatch {

// Which view a thread frame shows below its header.
enum class TTabVisible { ttGraph, ttCallStack };

class TThreadFrameHost {
public:
  // ActionOrAdjacentThreadID: 0 pins the thread leftmost, -1 unpins every thread, another value pins
  // it right after that thread.
  virtual void PinThread(uint32_t PinThreadID, int64_t ActionOrAdjacentThreadID) = 0;
  virtual void UnPinThread(uint32_t PinThreadID) = 0;
  virtual bool IsThreadPinned(uint32_t ThreadID) = 0;
  // Ids of the pinned threads, in pin order.
  virtual std::vector<uint32_t> GetPinnedThreadIds() = 0;
  // Every frame of the window shows Tab.
  virtual void ChangeAllTabs(TTabVisible Tab) = 0;
  // The thread icons: the window's own list, or the one for the IDE's main menu.
  virtual vcl::TVirtualImageList* ThreadImageList(bool MainWindow) = 0;
  virtual vcl::TImageCollection* ThreadImageCollection() = 0;
  // The thread's icon index in the lists and in the collection; -1 for nil or (without
  // CreateIfRequired) no icon yet.
  virtual int FindThreadImageIndexList(IOvThread* Thread, bool CreateIfRequired) = 0;
  virtual int FindThreadImageIndexCollection(IOvThread* Thread, bool CreateIfRequired) = 0;

protected:
  ~TThreadFrameHost() = default;
};

}  // namespace loomwatch
