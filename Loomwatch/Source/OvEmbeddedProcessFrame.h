#pragma once
// The view of the current debugged process inside the process window: its executable's name and id
// with its platform, a CPU chart of the whole process (shown from its first run on), a button that
// lists its threads while it is halted (choosing one makes it the current thread), and the
// process-wide commands run, pause, terminate and the three steps. Unlike the thread frames' commands
// these act on the whole process and freeze no thread. Without a process, run starts the IDE's active
// project through the top edit view's commands.
#include <string>

#include "Loomwatch/Source/OvCPUGraph.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Frames.h"
#include "vcl/ImageCollection.h"
#include "vcl/Menus.h"

namespace loomwatch {

inline constexpr char NoProcessName[] = "(no process)";
inline constexpr char NoProcessType[] = "Type: (no process)";
inline constexpr char NoThreadsCaption[] = "(no threads)";

class TOvProcessFrame : public vcl::TFrame, public IProcessListener {
  OV_CLASS(TOvProcessFrame, vcl::TFrame)
  OV_INTERFACES(vcl::TFrame, IProcessListener)
public:
  explicit TOvProcessFrame(rtl::TComponent* AOwner = nullptr);
  ~TOvProcessFrame() override;

  void Init(IOvProcess* Process);
  // Stops the chart listening and leaves the process (nothing without one).
  void Uninit();
  IOvProcess* GetProcess() const { return FProcess.Get(); }
  void UpdateTheme();
  void FormShow();
  // The name, id and platform, then the thread button.
  void UpdateProcessInfo();
  void UpdateThreadList();
  const std::string& GetProcessName() const { return FProcessName; }
  const std::string& GetProcessType() const { return FProcessType; }
  TOvCPUUsageChart* GetCPUGraph() const { return FCPUGraph; }
  bool GetListeningToCPU() const { return FListeningToCPU; }

  // IProcessListener
  void StateChanged(hostapi::THSAProcessState NewState) override;
  void ThreadCreated(IOvThread*) override {}
  void ThreadDestroyed(IOvThread*) override {}
  void CurrentThreadChanged(IOvThread* Current) override;

  // Components.
  vcl::TPanel* pnlToolbar;
  vcl::TPaintBox* paintProcessName;
  vcl::TToolBar* ToolBar1;
  vcl::TPanel* pnlPerformance;
  vcl::TSpeedButton* spThreadList;
  vcl::TPopupMenu* popupThreadList;
  vcl::TVirtualImageList* imglstToolbar;
  vcl::TVirtualImageList* imglstCurrentThread;
  vcl::TActionList* actlstRunPause;
  vcl::TAction* actRunProcess;
  vcl::TAction* actPauseProcess;
  vcl::TAction* actTerminateProcess;
  vcl::TAction* actStepInto;
  vcl::TAction* actStepOver;
  vcl::TAction* actRunUntilReturn;

  // Chooses the thread of a thread-list item (its tag is the thread id).
  void ThreadItemClick(rtl::TObject* Sender);

private:
  void CreateComponents();
  hostapi::THSAProcessState HostState() const;
  bool HasHostProcess() const;
  void paintProcessNamePaint(rtl::TObject* Sender);
  void spThreadListClick(rtl::TObject* Sender);
  void actRunProcessExecute(rtl::TObject* Sender);
  void actRunProcessUpdate(rtl::TObject* Sender);
  void actPauseProcessExecute(rtl::TObject* Sender);
  void actPauseProcessUpdate(rtl::TObject* Sender);
  void actTerminateProcessExecute(rtl::TObject* Sender);
  void actTerminateProcessUpdate(rtl::TObject* Sender);
  void actStepExecute(rtl::TObject* Sender);
  void actStepUpdate(rtl::TObject* Sender);

  std::string FProcessName = NoProcessName;
  std::string FProcessType = NoProcessType;
  rtl::IPtr<IOvProcess> FProcess;
  bool FAdjustedUIOnShow = false;
  TOvCPUUsageChart* FCPUGraph = nullptr;
  bool FListeningToCPU = false;
  uintptr_t FListenedHandle = 0;
};

}  // namespace loomwatch
