/*
 * Shows one debugged process and steers it through tool bar commands, a thread menu and a CPU
 * chart. Init attaches a process and registers the frame as its listener; from then on
 * StateChanged and CurrentThreadChanged drive the display, and Uninit detaches both chart and
 * listener. Command handlers only pass requests to the process and leave the display to those
 * notifications. UpdateProcessInfo is the central refresh: it rereads name, platform and threads
 * and has the commands re-evaluated. FProcess may be null, and may also be set while its host
 * process is absent, so the two are tested separately.
 */
#include "Loomwatch/Source/OvEmbeddedProcessFrame.h"

#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvHSAPIUtils.h"
#include "hostapi/HostEditActions.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/TextFormat.h"

namespace loomwatch {

using hostapi::THSAProcessState;

OV_DEFINE_CLASS(TOvProcessFrame, "OvEmbeddedProcessFrame") {}

namespace {

// Pairs the name an image has in the tool bar's list with its name in the shared collection. The
// row order matters, because a row's position serves as the image index.
struct TToolbarImage {
  const char* Name;
  const char* Collection;
};
const TToolbarImage ToolbarImages[] = {{"run", "control\\run"},
                                       {"pause", "control\\pause"},
                                       {"terminate", "control\\terminate"},
                                       {"step into", "control\\step into"},
                                       {"step over", "control\\step over"},
                                       {"run until return", "control\\run until return"}};

// Gives the row number in ToolbarImages, which equals the image index because CreateComponents
// adds the images in the same order: "terminate" gives 2. An unknown name gives -1, meaning no
// image.
int ToolbarImage(const char* Name) {
  for (int I = 0; I < static_cast<int>(std::size(ToolbarImages)); ++I)
    if (std::string(ToolbarImages[I].Name) == Name) return I;
  return -1;
}

// Tests a range, so it depends on the order of the enumeration: each state declared from psStopped
// to psException counts as halted.
bool Halted(THSAProcessState S) { return S >= THSAProcessState::psStopped && S <= THSAProcessState::psException; }

}  // namespace

TOvProcessFrame::TOvProcessFrame(rtl::TComponent* AOwner) : vcl::TFrame(AOwner) {
  // Component names must be unique within an owner, and setting a duplicate raises. A second frame
  // under the same owner therefore stays without this name.
  if (!AOwner || !AOwner->FindComponent("OvProcessFrame")) SetName("OvProcessFrame");
  SetBounds(0, 0, 371, 240);
  SetDoubleBuffered(true);
  GetFont()->SetName("Tahoma");
  GetFont()->SetHeight(-11);
  SetShowHint(true);
  CreateComponents();

  // The chart is made after CreateComponents because it is placed in pnlPerformance, and before
  // UpdateTheme, which colours it.
  FCPUGraph = rtl::Create<TOvCPUUsageChart>(this);
  // Halfway between silver (192 per channel) and gray (128) lies a gray of about 160. The chart's
  // other colour is mixed from this one and black, so changing it shifts both.
  const vcl::TColor User = penmark::InterpolateColor(vcl::ColorToRGB(vcl::clSilver), vcl::ColorToRGB(vcl::clGray), 0.5);
  SetUpFrameCPUChart(FCPUGraph, pnlPerformance, penmark::InterpolateColor(User, vcl::clBlack, 0.6), User);
  FCPUGraph->SetVisible(false);
  // The system message font replaces the Tahoma settings above, which remain in force only when
  // there is no Screen.
  if (vcl::Screen) GetFont()->Assign(vcl::Screen->GetMessageFont());
  UpdateTheme();
  UpdateProcessInfo();
}

TOvProcessFrame::~TOvProcessFrame() {
  // Without this the process would go on notifying a frame that no longer exists. After Uninit
  // FProcess is null and nothing is left to do.
  if (FProcess) FProcess->RemoveListener(this);
}

void TOvProcessFrame::CreateComponents() {
  auto Method = [this](auto Handler) { return rtl::MakeMethod(this, Handler); };
  imglstToolbar = rtl::Create<vcl::TVirtualImageList>(this);
  imglstToolbar->SetName("imglstToolbar");
  imglstToolbar->SetDisabledGrayscale(false);
  imglstToolbar->SetSize(16, 16);
  if (ThreadImagesDataModule()) imglstToolbar->SetImageCollection(ThreadImagesDataModule()->ImageCollection);
  // Adding in table order is what makes the result of ToolbarImage valid as an index into this
  // list.
  for (const TToolbarImage& I : ToolbarImages) imglstToolbar->Add(I.Name, I.Collection);
  imglstCurrentThread = rtl::Create<vcl::TVirtualImageList>(this);
  imglstCurrentThread->SetName("imglstCurrentThread");
  imglstCurrentThread->SetDisabledGrayscale(false);

  actlstRunPause = rtl::Create<vcl::TActionList>(this);
  actlstRunPause->SetName("actlstRunPause");
  actlstRunPause->SetImages(imglstToolbar);
  // One row describes one command. Field is a pointer to member, so the loop below can store each
  // new action in the frame's own field.
  struct TCommand {
    vcl::TAction* TOvProcessFrame::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Image;
    void (TOvProcessFrame::*Execute)(rtl::TObject*);
    void (TOvProcessFrame::*Update)(rtl::TObject*);
  };
  const TCommand Commands[] = {
      {&TOvProcessFrame::actRunProcess, "actRunProcess", "Run Process", "Run this process", "run",
       &TOvProcessFrame::actRunProcessExecute, &TOvProcessFrame::actRunProcessUpdate},
      {&TOvProcessFrame::actPauseProcess, "actPauseProcess", "Pause Process", "Pause the process", "pause",
       &TOvProcessFrame::actPauseProcessExecute, &TOvProcessFrame::actPauseProcessUpdate},
      {&TOvProcessFrame::actTerminateProcess, "actTerminateProcess", "Terminate Process", "Terminate this process",
       "terminate", &TOvProcessFrame::actTerminateProcessExecute, &TOvProcessFrame::actTerminateProcessUpdate},
      {&TOvProcessFrame::actStepInto, "actStepInto", "Step Into", "Step into this statement", "step into",
       &TOvProcessFrame::actStepExecute, &TOvProcessFrame::actStepUpdate},
      {&TOvProcessFrame::actStepOver, "actStepOver", "Step Over", "Step over this statement", "step over",
       &TOvProcessFrame::actStepExecute, &TOvProcessFrame::actStepUpdate},
      {&TOvProcessFrame::actRunUntilReturn, "actRunUntilReturn", "Run Until Method Return", "Run until the method ends",
       "run until return", &TOvProcessFrame::actStepExecute, &TOvProcessFrame::actStepUpdate},
  };
  for (const TCommand& C : Commands) {
    auto* A = rtl::Create<vcl::TAction>(this);
    A->SetName(C.Name);
    A->SetCaption(C.Caption);
    A->SetHint(C.Hint);
    A->SetImageIndex(ToolbarImage(C.Image));
    A->OnExecute = Method(C.Execute);
    A->OnUpdate = Method(C.Update);
    actlstRunPause->AddAction(A);
    // Fills the named field, such as actStepInto. This must happen before the tool bar is built,
    // which reads these fields, and before a step handler compares its sender with them.
    this->*C.Field = A;
  }

  pnlToolbar = rtl::Create<vcl::TPanel>(this);
  pnlToolbar->SetName("pnlToolbar");
  pnlToolbar->SetParent(this);
  pnlToolbar->SetAlign(vcl::TAlign::alTop);
  pnlToolbar->SetBevelOuter(vcl::TBevelCut::bvNone);
  pnlToolbar->SetCaption("");
  pnlToolbar->SetHeight(23);
  pnlToolbar->SetAlignWithMargins(true);
  pnlToolbar->GetMargins()->SetBounds(1, 0, 2, 0);
  ToolBar1 = rtl::Create<vcl::TToolBar>(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(pnlToolbar);
  ToolBar1->SetAlign(vcl::TAlign::alRight);
  ToolBar1->SetImages(imglstToolbar);
  ToolBar1->SetShowHint(true);
  // The null entry stands for the separator between the process commands and the stepping
  // commands.
  for (vcl::TAction* A : {actRunProcess, actPauseProcess, actTerminateProcess, static_cast<vcl::TAction*>(nullptr), actStepInto,
                          actStepOver, actRunUntilReturn}) {
    auto* B = rtl::Create<vcl::TToolButton>(this);
    B->SetParent(ToolBar1);
    if (A) {
      B->SetAction(A);
    } else {
      B->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
      B->SetWidth(8);
    }
  }
  // One row of buttons at the right, as wide as its buttons.
  ToolBar1->SetAutoSize(false);
  int Width = 0;
  // Adds up the separator as well: six buttons of 23 and a separator of 8 would give 146, to which
  // the border is added once for each side.
  for (int I = 0; I < ToolBar1->ButtonCount(); ++I) Width += ToolBar1->Buttons(I)->LayoutWidth();
  ToolBar1->SetWidth(Width + 2 * ToolBar1->GetBorderWidth());
  paintProcessName = rtl::Create<vcl::TPaintBox>(this);
  paintProcessName->SetName("paintProcessName");
  paintProcessName->SetParent(pnlToolbar);
  paintProcessName->SetAlign(vcl::TAlign::alClient);
  paintProcessName->GetFont()->SetName("Segoe UI");
  paintProcessName->GetFont()->SetHeight(-16);
  paintProcessName->OnPaint = Method(&TOvProcessFrame::paintProcessNamePaint);

  spThreadList = rtl::Create<vcl::TSpeedButton>(this);
  spThreadList->SetName("spThreadList");
  spThreadList->SetParent(this);
  spThreadList->SetAlign(vcl::TAlign::alBottom);
  spThreadList->SetFlat(true);
  spThreadList->SetHeight(22);
  spThreadList->SetCaption(NoThreadsCaption);
  spThreadList->OnClick = Method(&TOvProcessFrame::spThreadListClick);
  popupThreadList = rtl::Create<vcl::TPopupMenu>(this);
  popupThreadList->SetName("popupThreadList");
  // The menu and the thread button use the same image list, which lets UpdateThreadList copy an
  // item's image index straight to the button.
  popupThreadList->SetImages(imglstCurrentThread);

  pnlPerformance = rtl::Create<vcl::TPanel>(this);
  pnlPerformance->SetName("pnlPerformance");
  pnlPerformance->SetParent(this);
  pnlPerformance->SetAlign(vcl::TAlign::alClient);
  pnlPerformance->SetBevelOuter(vcl::TBevelCut::bvNone);
  pnlPerformance->SetCaption("");
  pnlPerformance->SetColor(vcl::clWindow);
  pnlPerformance->SetAlignWithMargins(true);
  pnlPerformance->GetMargins()->SetBounds(0, 4, 1, 0);
}

// --- the process --------------------------------------------------------------------------------

void TOvProcessFrame::Init(IOvProcess* Process) {
  FProcess = rtl::IPtr<IOvProcess>(Process);
  if (FProcess) FProcess->AddListener(this);
  UpdateProcessInfo();
  FCPUGraph->Clear();
  FCPUGraph->SetVisible(false);
  FListeningToCPU = false;
}

void TOvProcessFrame::Uninit() {
  if (FProcess) {
    // Only a chart that listens leaves: the measurer's listener loop raises for one that does not.
    if (FListeningToCPU) FCPUGraph->UnListenTo(FListenedHandle);
    FListeningToCPU = false;
    FListenedHandle = 0;
    // The listener is removed while the reference is still held; Reset then gives it up, and the
    // refresh below finds no process and shows the placeholders.
    FProcess->RemoveListener(this);
    FProcess.Reset();
  }
  UpdateProcessInfo();
  FCPUGraph->SetVisible(false);
}

// Reports psNoProcess both without a process and when the process has no host counterpart, so
// callers need no null test before comparing states.
hostapi::THSAProcessState TOvProcessFrame::HostState() const {
  rtl::IPtr<hostapi::IHSAProcess> HP = FProcess ? FProcess->GetHSAProcess() : nullptr;
  return HP ? HP->GetProcessState() : THSAProcessState::psNoProcess;
}

bool TOvProcessFrame::HasHostProcess() const { return FProcess && FProcess->GetHSAProcess(); }

void TOvProcessFrame::UpdateProcessInfo() {
  rtl::IPtr<hostapi::IHSAProcess> HP = FProcess ? FProcess->GetHSAProcess() : nullptr;
  if (FProcess && HP) {
    const std::string Exe = HP->GetExeName();
    // An executable C:\Work\app.exe with process id 4120 is shown as "app.exe (4120)"; the full
    // path goes into the hint.
    FProcessName = rtl::ExtractFileName(Exe) + " (" + std::to_string(FProcess->GetProcessIdOS()) + ")";
    paintProcessName->SetHint(Exe);
    paintProcessName->SetShowHint(true);
    FProcessType = penmark::PlatformDisplayName(HP->GetProcessType(), FProcess->GetHandle());
  } else {
    FProcessName = NoProcessName;
    paintProcessName->SetHint("");
    FProcessType = NoProcessType;
  }
  UpdateThreadList();
  if (vcl::Screen) paintProcessName->GetFont()->Assign(vcl::Screen->GetMessageFont());
  // The canvas needs the new font before it measures, or the height would be that of the old one.
  // The sample text has both tall and descending letters; a text height of 17 gives a panel of 25.
  paintProcessName->GetCanvas()->SetFont(paintProcessName->GetFont());
  pnlToolbar->SetHeight(paintProcessName->GetCanvas()->TextHeight("XyqM") + 8);
  if (!spThreadList->GetImages()) spThreadList->SetImages(imglstCurrentThread);
  // The tool bar shows what the commands allow now.
  actlstRunPause->UpdateActions();
  paintProcessName->Invalidate();
}

void TOvProcessFrame::StateChanged(THSAProcessState NewState) {
  UpdateProcessInfo();
  // Starts the chart once per attached process, on the first running state that comes with a
  // handle. The flag prevents a second registration when the process is resumed, and keeps the
  // chart visible while it is halted.
  if (!FListeningToCPU && FProcess && FProcess->GetHandle() && NewState == THSAProcessState::psRunning) {
    FListenedHandle = reinterpret_cast<uintptr_t>(FProcess->GetHandle());
    FCPUGraph->ListenTo(FListenedHandle);
    FListeningToCPU = true;
  }
  if (FListeningToCPU) FCPUGraph->SetVisible(true);
}

// The thread passed in is ignored, because the rebuild asks the process for its current thread.
void TOvProcessFrame::CurrentThreadChanged(IOvThread*) { UpdateThreadList(); }

// Rebuilds the menu from nothing. The button is first put into its empty, disabled state, so the
// early return for a missing or running process leaves a consistent display.
void TOvProcessFrame::UpdateThreadList() {
  popupThreadList->GetItems()->Clear();
  spThreadList->SetCaption(NoThreadsCaption);
  spThreadList->SetImageIndex(-1);
  spThreadList->SetEnabled(false);
  TOrvaneThreadListForm* Window = ThreadListForm();
  // Taken over once, as soon as the thread list window exists; until then this is tried again at
  // each rebuild.
  if (!imglstCurrentThread->GetImageCollection() && Window) {
    imglstCurrentThread->SetImageCollection(Window->ThreadImageCollection());
    imglstCurrentThread->AutoFill();
  }
  if (!HasHostProcess() || !Halted(HostState())) return;
  rtl::IPtr<IOvThread> Current = FProcess->GetCurrentThread();
  for (const rtl::IPtr<IOvThread>& T : FProcess->GetThreads()) {
    auto* Item = rtl::Create<vcl::TMenuItem>(popupThreadList);
    Item->SetCaption(T->GetUIDisplayName());
    if (Window) {
      // The list follows the window's collection by name: its icons change as threads come and go.
      const int InCollection = Window->FindThreadImageIndexCollection(T.Get(), true);
      const std::string Name = Window->ThreadImageCollection()->GetNameByIndex(InCollection);
      int Index = imglstCurrentThread->GetIndexByName(Name);
      // An icon the window's collection has but this list lacks is added under its name. If the
      // thread has no icon there, InCollection is negative, nothing is added and the index stays
      // negative.
      if (Index < 0 && InCollection >= 0) Index = imglstCurrentThread->Add(Name, Name);
      Item->SetImageIndex(Index);
    }
    // The item carries only the thread id, not a reference, so an open menu keeps no thread alive;
    // ThreadItemClick looks the thread up again.
    Item->SetTag(static_cast<intptr_t>(T->GetThreadID()));
    Item->OnClick = rtl::MakeMethod(this, &TOvProcessFrame::ThreadItemClick);
    popupThreadList->GetItems()->Add(Item);
    // Compares object identity rather than raw pointers, since two interface references to one
    // object need not be equal as pointers.
    if (Current && rtl::SameObject(Current.Get(), T.Get())) {
      spThreadList->SetCaption(Item->GetCaption());
      spThreadList->SetImageIndex(Item->GetImageIndex());
    }
  }
  // Reached only for a halted process. The caption stays "(no threads)" if no listed thread is the
  // current one.
  spThreadList->SetEnabled(true);
}

void TOvProcessFrame::spThreadListClick(rtl::TObject*) {
  // Refreshes the menu first, so it opens with the threads of this moment. It opens at the
  // button's lower left corner: a button 22 high at screen position (100, 400) gives (100, 422).
  UpdateThreadList();
  const rtl::TPoint P = spThreadList->ClientToScreen(rtl::TPoint{0, spThreadList->GetHeight()});
  popupThreadList->Popup(P.X, P.Y);
}

void TOvProcessFrame::ThreadItemClick(rtl::TObject* Sender) {
  auto* Item = dynamic_cast<vcl::TMenuItem*>(Sender);
  if (!Item || !FProcess) return;
  // The thread may have ended since the menu was built; the lookup then gives null and the click
  // does nothing.
  if (rtl::IPtr<IOvThread> T = FProcess->GetThreadById(static_cast<uint32_t>(Item->GetTag())))
    FProcess->SetCurrentThread(T.Get());
}

// --- painting and theme -----------------------------------------------------------------------------

void TOvProcessFrame::paintProcessNamePaint(rtl::TObject*) {
  vcl::TCanvas* C = paintProcessName->GetCanvas();
  const rtl::TRect R = paintProcessName->GetClientRect();
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(
      penmark::InterpolateColor(vcl::ColorToRGB(vcl::clBtnFace), vcl::ColorToRGB(vcl::clBtnShadow), 0.15));
  C->FillRect(R);
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  if (vcl::Screen) C->GetFont()->Assign(vcl::Screen->GetMessageFont());
  C->GetFont()->SetSize(12);
  C->GetFont()->SetColor(vcl::ColorToRGB(vcl::clWindowText));
  rtl::TRect Text = R;
  // The indent grows with the height of the box: 24 pixels high gives 8 pixels of space on the
  // left.
  Text.Left = R.Left + R.Height() / 3;
  rtl::TRect Name = Text;
  // With DT_CALCRECT nothing is drawn; the call only fits Name to the text. Its right edge later
  // tells where the platform text begins.
  vcl::DrawText(C, FProcessName, Name, vcl::DT_SINGLELINE | vcl::DT_LEFT | vcl::DT_VCENTER | vcl::DT_NOPREFIX | vcl::DT_CALCRECT);
  // Measuring also shrank the height to that of the text. The full height is put back so that
  // DT_VCENTER centres within the whole box.
  Name.Top = R.Top;
  Name.Bottom = R.Bottom;
  vcl::DrawText(C, FProcessName, Name, vcl::DT_SINGLELINE | vcl::DT_LEFT | vcl::DT_VCENTER | vcl::DT_NOPREFIX);
  C->GetFont()->SetStyle({});
  C->GetFont()->SetSize(10);
  rtl::TRect Type{Name.Right, R.Top, R.Right, R.Bottom};
  // The platform text follows in a smaller size from the name's right edge, and is the part cut
  // with an ellipsis when space runs out. DT_NOPREFIX keeps an ampersand in either text from being
  // taken as an underline mark.
  vcl::DrawText(C, " \xE2\x80\x94 " + FProcessType, Type,
                vcl::DT_SINGLELINE | vcl::DT_LEFT | vcl::DT_VCENTER | vcl::DT_NOPREFIX | vcl::DT_END_ELLIPSIS);
}

void TOvProcessFrame::UpdateTheme() {
  // The stand-in's themes share one fixed system scheme: a theme colour is the resolved system colour.
  pnlPerformance->SetColor(vcl::ColorToRGB(vcl::clBtnFace));
  pnlToolbar->SetColor(vcl::ColorToRGB(vcl::clBtnFace));
  FCPUGraph->SetColor(vcl::ColorToRGB(vcl::clWindow));
  // The chart keeps a bitmap of its own, so it is redrawn after the colour has changed.
  FCPUGraph->RepaintInternalBitmap();
  UpdateThreadList();
  Invalidate();
}

void TOvProcessFrame::FormShow() {
  FAdjustedUIOnShow = true;
  // Measures the font again as well, so the tool bar's height fits the message font in use when
  // the window appears.
  UpdateProcessInfo();
}

// --- commands ---------------------------------------------------------------------------------------

void TOvProcessFrame::actRunProcessExecute(rtl::TObject*) {
  if (FProcess) {
    FProcess->Run();
    return;
  }
  // No process: the IDE's Run command of the top edit view starts the active project.
  rtl::IPtr<hostapi::IHSAEditView> View;
  // A failure to get the top edit view is treated like having none: the command ends quietly
  // instead of raising out of the click.
  try {
    View = penmark::GetTopEditView();
  } catch (const rtl::Exception&) {
    return;
  }
  if (rtl::IPtr<hostapi::IHSNEditActions> Actions = View ? rtl::Supports<hostapi::IHSNEditActions>(View.Get()) : nullptr)
    Actions->RunProject();
}

void TOvProcessFrame::actRunProcessUpdate(rtl::TObject*) {
  const THSAProcessState S = HostState();
  // Stays enabled without a process, because the command then starts the active project. With a
  // process it needs a halted state.
  actRunProcess->SetEnabled(!FProcess || (S >= THSAProcessState::psStopped && S <= THSAProcessState::psException));
}

void TOvProcessFrame::actPauseProcessExecute(rtl::TObject*) {
  if (FProcess) FProcess->Pause();
}

void TOvProcessFrame::actPauseProcessUpdate(rtl::TObject*) {
  actPauseProcess->SetEnabled(HasHostProcess() && HostState() == THSAProcessState::psRunning);
}

void TOvProcessFrame::actTerminateProcessExecute(rtl::TObject*) {
  if (FProcess) FProcess->Terminate();
}

void TOvProcessFrame::actTerminateProcessUpdate(rtl::TObject*) {
  const THSAProcessState S = HostState();
  // Lists the states that rule termination out, so a running process can be ended as well as a
  // halted one.
  actTerminateProcess->SetEnabled(HasHostProcess() && S != THSAProcessState::psNothing &&
                                  S != THSAProcessState::psTerminated && S != THSAProcessState::psNoProcess);
}

// Serves three commands and tells them apart by the action that arrives as Sender; any other
// sender has no effect.
void TOvProcessFrame::actStepExecute(rtl::TObject* Sender) {
  if (!FProcess) return;
  if (Sender == actStepInto)
    FProcess->StepInto();
  else if (Sender == actStepOver)
    FProcess->StepOver();
  else if (Sender == actRunUntilReturn)
    FProcess->RunUntilReturn();
}

void TOvProcessFrame::actStepUpdate(rtl::TObject* Sender) {
  // Sender is the action being updated, so this one handler enables each step command separately,
  // under the same condition: a host process that is halted.
  auto* A = dynamic_cast<vcl::TAction*>(Sender);
  if (A) A->SetEnabled(HasHostProcess() && Halted(HostState()));
}

}  // namespace loomwatch
