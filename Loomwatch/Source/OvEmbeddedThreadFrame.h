#pragma once
// The view of one thread in the thread list window: a header with the thread's colour swatch, its
// name and a tool bar of per-thread commands (pause in this thread, run this thread only, run the
// other threads only, the three single-thread steps, pin), and below it the thread's CPU chart or its
// call stack, chosen by the "Graph" / "Call Stack" tabs. It also builds the thread's submenu for the
// IDE's main menu. It acts through the thread and its process; it never freezes or resumes threads
// itself.
//
// The call stack is read lazily: only on the call-stack tab, only while the tree is empty, retried
// every 50 ms while the call stack is not available yet. Each tree node holds its entry's index and
// the call stack it belongs to; a call stack reset under the tree (a repeated stop) empties the tree
// and fills it again, and painting reads nothing from a stack that no longer holds the entry.
#include <cstdint>
#include <memory>
#include <string>

#include "Loomwatch/Source/OvCPUGraph.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "Loomwatch/Source/OvThreadFrameHost.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Frames.h"
#include "vcl/ImageCollection.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vtv/VirtualTrees.h"

namespace loomwatch {

// A call-stack tree node: entry Index of Stack (-1 / nil: invalid).
struct TCallStackNodeData {
  int32_t Index = -1;
  ICallStack* Stack = nullptr;  // counted by the node
};

class TOvThreadFrame : public vcl::TFrame, public IThreadListener {
  OV_CLASS(TOvThreadFrame, vcl::TFrame)
  OV_INTERFACES(vcl::TFrame, IThreadListener)
public:
  TOvThreadFrame(rtl::TComponent* AOwner, TThreadFrameHost* AHost);
  ~TOvThreadFrame() override;

  void Init(IOvThread* Thread);
  IOvThread* GetThread() const { return FThread.Get(); }
  void SetUIIsActiveThread();
  void SetUIIsNotActiveThread();
  bool GetIsActiveThread() const { return FIsActiveThread; }
  void ChangeVisibleTab(TTabVisible NewTab);
  TTabVisible GetVisibleTab() const { return FVisibleTab; }
  void RegenerateCallStack();
  void UpdateTheme();
  void UpdatePinnedState();
  void UpdateUI();
  // Empties and fills the thread's submenu for the IDE's main menu.
  void BuildMenuItem();
  vcl::TMenuItem* GetMenuItem() const { return FMenuItem; }
  // The window was shown: fonts and sizes are adapted once.
  void FormShow();
  TOvCPUUsageChart* GetCPUGraph() const { return FCPUGraph; }
  // The pin menu as it drops down (rebuilt every time).
  void BuildPinMenu(vcl::TMenuItem* Root, bool MainMenu);

  // IThreadListener
  void ThreadStateChanged(IOvThread* Thread, int32_t Reason) override;
  void ThreadUIDetailsChanged(IOvThread* Thread) override;

  // Components.
  vcl::TPaintBox* paintBoxMain;
  vcl::TPanel* pnlToolbar;
  vcl::TPaintBox* paintColor;
  vcl::TLabel* lblThreadName;
  vcl::TToolBar* ToolBar1;
  vcl::TToolButton* tbPin;
  vcl::TPanel* pnlPerformance;
  vtv::TVirtualDrawTree* FCallStackTree;
  vcl::TPanel* pnlTabs;
  vcl::TTabSet* TabSet1;
  vcl::TButton* btnAccessCallStack;
  vcl::TTimer* tmrRefreshCallstack;
  vcl::TActionList* actlstRunPause;
  vcl::TAction* actRunThreadOnly;
  vcl::TAction* actRunOtherThreads;
  vcl::TAction* actStepInto;
  vcl::TAction* actStepOver;
  vcl::TAction* actRunUntilReturn;
  vcl::TAction* actPauseProcessThisThread;
  vcl::TAction* actPinMenuItem;
  vcl::TPopupMenu* mnuPinList;
  vcl::TVirtualImageList* imglstToolbar;
  vcl::TVirtualImageList* imglstAccessCallStack;
  vcl::TActionList* actlstMenuItem;
  vcl::TAction* actMenuItem;
  vcl::TActionList* actlstPinThreadGeneric;
  vcl::TAction* actPinThreadNextToThisThread;
  vcl::TActionList* actlstAccessCallStack;
  vcl::TAction* actAllowAccessCallStack;

private:
  void CreateComponents();
  vcl::TAction* MakeAction(vcl::TActionList* List, const char* Name, const std::string& Caption,
                           const char* ImageName, const std::string& Hint);
  void AdjustUIForDPI();
  void FillCallStackTree();
  void MakeThreadCurrent();
  IOvProcess* Process();
  bool ProcessHalted();
  void UpdateAccessCallStackAction();
  void AddPinItem(vcl::TMenuItem* Root, const std::string& Caption, intptr_t Tag, int ImageIndex, bool Enabled,
                  bool MainMenu);

  // Event handlers.
  void FrameResize(rtl::TObject* Sender);
  void paintBoxMainPaint(rtl::TObject* Sender);
  void paintColorPaint(rtl::TObject* Sender);
  void lblThreadNameDblClick(rtl::TObject* Sender);
  void tbPinClick(rtl::TObject* Sender);
  void mnuPinListPopup(rtl::TObject* Sender);
  void PinItemClick(rtl::TObject* Sender);
  void UnpinItemClick(rtl::TObject* Sender);
  void TabSet1Change(rtl::TObject* Sender, int NewTab, bool& AllowChange);
  void tmrRefreshCallstackTimer(rtl::TObject* Sender);
  void UpdateUITimer(rtl::TObject* Sender);
  void actRunThreadOnlyExecute(rtl::TObject* Sender);
  void actRunThreadOnlyUpdate(rtl::TObject* Sender);
  void actStepExecute(rtl::TObject* Sender);
  void actRunOtherThreadsExecute(rtl::TObject* Sender);
  void actRunOtherThreadsUpdate(rtl::TObject* Sender);
  void actPauseProcessThisThreadExecute(rtl::TObject* Sender);
  void actPauseProcessThisThreadUpdate(rtl::TObject* Sender);
  void actAllowAccessCallStackExecute(rtl::TObject* Sender);
  void actAllowAccessCallStackUpdate(rtl::TObject* Sender);
  void actPinMenuItemUpdate(rtl::TObject* Sender);
  void actMenuItemUpdate(rtl::TObject* Sender);
  void actNothingExecute(rtl::TObject*) {}
  // Tree events.
  void TreeGetNodeDataSize(vtv::TBaseVirtualTree* Sender, int& NodeDataSize);
  void TreeInitNode(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode ParentNode, vtv::PVirtualNode Node,
                    vtv::TVirtualNodeInitStates& InitialStates);
  void TreeInitChildren(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode Node, uint32_t& ChildCount);
  void TreeFreeNode(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode Node);
  void TreeExpanding(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode Node, bool& Allowed);
  void TreeGetNodeWidth(vtv::TBaseVirtualTree* Sender, vcl::TCanvas* Canvas, vtv::PVirtualNode Node, int Column,
                        int& NodeWidth);
  void TreeNodeDblClick(vtv::TBaseVirtualTree* Sender, const vtv::THitInfo& HitInfo);
  void TreeBeforeItemPaint(vtv::TBaseVirtualTree* Sender, vcl::TCanvas* Canvas, vtv::PVirtualNode Node,
                           const rtl::TRect& ItemRect, bool& CustomDraw);
  // The entry a node stands for; nil for invalid data or a stack that no longer holds it.
  rtl::IPtr<ICallStackEntry> NodeEntry(vtv::PVirtualNode Node);

  TThreadFrameHost* FHost;
  rtl::IPtr<IOvThread> FThread;
  bool FIsActiveThread = true;  // so that Init's SetUIIsNotActiveThread applies the inactive look
  bool FAdjustedUIOnShow = false;
  vcl::TTimer* FDelayUpdateUITimer = nullptr;
  TTabVisible FVisibleTab = TTabVisible::ttGraph;
  TOvCPUUsageChart* FCPUGraph = nullptr;
  vcl::TMenuItem* FMenuItem = nullptr;
  // The swatch's picture as last scaled, and what it was scaled from.
  std::unique_ptr<vcl::TBitmap> FSwatch;
  std::string FSwatchKey;
};

}  // namespace loomwatch
