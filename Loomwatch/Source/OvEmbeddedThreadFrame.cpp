/*
 * A frame that shows one thread of a debugged process, either as a CPU usage chart or as a call
 * stack tree, with a toolbar, a pin menu and a menu item for a host menu. Init attaches the thread
 * and registers the frame as its listener; thread events and a repeating timer then lead to
 * UpdateUI, which copies the thread's state into the controls. The tree is filled separately by a
 * short timer, because a stack may answer that it is not ready yet. Commands act on the thread's
 * process, and pinning goes to FHost, which may be null.
 */
#include "Loomwatch/Source/OvEmbeddedThreadFrame.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvDebugPaintUtils.h"
#include "Loomwatch/Source/OvSharedGraphics.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Shared/OvColorUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace loomwatch {

OV_DEFINE_CLASS(TOvThreadFrame, "OvEmbeddedThreadFrame") {}

using hostapi::THSACallStackState;
using hostapi::THSAProcessState;

namespace {

// Period of the regular UpdateUI timer. ThreadStateChanged restarts that timer, so this is also
// the delay between the last state change and the update it causes.
constexpr uint32_t DelayUpdateUIMs = 250;
// Delay before the call stack tree is filled, and the gap between attempts while the stack answers
// csWait.
constexpr uint32_t RefreshCallStackMs = 50;
// A thread this young gets its one refresh and no periodic ones.
constexpr uint64_t YoungThreadMs = 2000;

// The toolbar's images, in list order.
const char* const ToolbarImages[] = {"control\\pause",  "control\\run only thread", "control\\run other threads",
                                     "control\\run until return", "control\\run", "control\\step into",
                                     "control\\step over", "control\\terminate", "misc\\pin2", "misc\\pinned"};

// The index found here is used directly as an image index, which holds because CreateComponents
// adds the images to imglstToolbar in the order of this array. For example "control\\pause" gives
// 0 and "misc\\pinned" gives 9. Reordering the array is harmless; adding images to the list by
// another route is not.
int ToolbarImage(const char* Name) {
  for (int I = 0; I < static_cast<int>(std::size(ToolbarImages)); ++I)
    if (std::string(ToolbarImages[I]) == Name) return I;
  // An unknown name yields -1, the usual index for no image.
  return -1;
}

// Null while the data module does not exist; the image lists are then given a null collection.
vcl::TImageCollection* SharedImages() {
  return ThreadImagesDataModule() ? ThreadImagesDataModule()->ImageCollection : nullptr;
}

// Owner decides who frees the panel, Parent where it is shown. The two are separate arguments,
// though the frame passes itself for both.
vcl::TPanel* MakePanel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, vcl::TAlign Align) {
  auto* P = rtl::Create<vcl::TPanel>(Owner);
  P->SetName(Name);
  P->SetParent(Parent);
  P->SetAlign(Align);
  P->SetBevelOuter(vcl::TBevelCut::bvNone);
  // In the VCL, naming a control can also set its caption to that name, so the caption is emptied
  // after SetName.
  P->SetCaption("");
  return P;
}

// Margins take part in alignment only while AlignWithMargins is on, so both are set together.
void Margins(vcl::TControl* C, int L, int T, int R, int B) {
  C->SetAlignWithMargins(true);
  C->GetMargins()->SetBounds(L, T, R, B);
}

// Resolves system colours to real ones first, then weighs the channels, red being the low byte.
// White gives 255 and is bright, pure red gives about 76 and is not, and a mid grey of 128 just
// passes the limit of 127.
bool IsBright(vcl::TColor C) {
  const vcl::TColor RGB = vcl::ColorToRGB(C);
  const int R = RGB & 0xFF, G = (RGB >> 8) & 0xFF, B = (RGB >> 16) & 0xFF;
  return 0.299 * R + 0.587 * G + 0.114 * B > 127;
}

}  // namespace

// --- construction --------------------------------------------------------------------------------

TOvThreadFrame::TOvThreadFrame(rtl::TComponent* AOwner, TThreadFrameHost* AHost) : vcl::TFrame(AOwner), FHost(AHost) {
  // The window names its frames; one made alone takes the resource's name.
  if (!AOwner || !AOwner->FindComponent("OvThreadFrame")) SetName("OvThreadFrame");
  SetBounds(0, 0, 320, 240);
  SetDoubleBuffered(true);
  GetFont()->SetName("Segoe UI");
  GetFont()->SetHeight(-12);
  OnResize = rtl::MakeMethod(this, &TOvThreadFrame::FrameResize);
  // Has to run before the chart is made, since pnlPerformance is the chart's parent, and before
  // the lines below that use the tree, the tab set and the actions.
  CreateComponents();

  FCPUGraph = rtl::Create<TOvCPUUsageChart>(this);
  // These colours last until UpdateUI has a thread; it then recolours both series from the
  // thread's own colour.
  SetUpFrameCPUChart(FCPUGraph, pnlPerformance, vcl::clRed, static_cast<vcl::TColor>(0x8000));

  // Created without an owner, so the frame's component teardown does not free it and the
  // destructor must delete it. The same goes for FMenuItem.
  FDelayUpdateUITimer = new vcl::TTimer(nullptr);
  FDelayUpdateUITimer->SetInterval(DelayUpdateUIMs);
  FDelayUpdateUITimer->SetOnTimer(rtl::MakeMethod(this, &TOvThreadFrame::UpdateUITimer));
  FDelayUpdateUITimer->SetEnabled(true);
  FCallStackTree->SetButtonStyle(vtv::TVTButtonStyle::bsTriangle);
  TabSet1->SetStartMargin(0);

  FMenuItem = new vcl::TMenuItem(nullptr);
  FMenuItem->SetAction(actMenuItem);
  if (FHost) actlstMenuItem->SetImages(FHost->ThreadImageList(true));
  UpdateTheme();
}

// The order matters: the frame first stops listening, so the thread cannot call into a frame being
// torn down, then the timer goes, so no tick arrives, and the tree is emptied last.
TOvThreadFrame::~TOvThreadFrame() {
  if (FThread) FThread->RemoveListener(this);
  delete FDelayUpdateUITimer;
  delete FMenuItem;
  // The tree's nodes hold call stacks: freed now, while the handlers that release them still stand.
  FCallStackTree->Clear();
}

// The action is owned by the frame and also placed in List, whose image list gives ImageIndex its
// meaning. A null ImageName leaves the index untouched, for actions that get their image elsewhere
// or have none.
vcl::TAction* TOvThreadFrame::MakeAction(vcl::TActionList* List, const char* Name, const std::string& Caption,
                                         const char* ImageName, const std::string& Hint) {
  auto* A = rtl::Create<vcl::TAction>(this);
  A->SetName(Name);
  A->SetCaption(Caption);
  A->SetHint(Hint);
  if (ImageName) A->SetImageIndex(ToolbarImage(ImageName));
  List->AddAction(A);
  return A;
}

// Builds the controls in dependency order: image lists, then the action lists that use them, then
// the buttons and menus that use the actions. Creation order is also stacking order for the
// background box and the access button, so moving those two changes what covers what.
void TOvThreadFrame::CreateComponents() {
  auto Method = [this](auto Handler) { return rtl::MakeMethod(this, Handler); };

  imglstToolbar = rtl::Create<vcl::TVirtualImageList>(this);
  imglstToolbar->SetName("imglstToolbar");
  imglstToolbar->SetDisabledGrayscale(true);
  imglstToolbar->SetSize(16, 16);
  imglstToolbar->SetImageCollection(SharedImages());
  // The same string serves as the collection's image name and as the list entry's name. Adding in
  // array order is what makes ToolbarImage's result valid for this list.
  for (const char* Name : ToolbarImages) imglstToolbar->Add(Name, Name);
  imglstAccessCallStack = rtl::Create<vcl::TVirtualImageList>(this);
  imglstAccessCallStack->SetName("imglstAccessCallStack");
  imglstAccessCallStack->SetSize(64, 64);
  imglstAccessCallStack->SetImageCollection(SharedImages());
  imglstAccessCallStack->Add("call stack", "call stack");

  actlstRunPause = rtl::Create<vcl::TActionList>(this);
  actlstRunPause->SetName("actlstRunPause");
  actlstRunPause->SetImages(imglstToolbar);
  actRunThreadOnly = MakeAction(actlstRunPause, "actRunThreadOnly", "Run Thread Only", "control\\run only thread",
                                "Freeze all other threads, and run process with only this thread");
  actRunOtherThreads = MakeAction(actlstRunPause, "actRunOtherThreads", "Run Other Threads Only",
                                  "control\\run other threads", "Run the process, but keep this thread frozen");
  actStepInto = MakeAction(actlstRunPause, "actStepInto", "Step Into", "control\\step into",
                           "Step into this statement, in this thread only, without allowing other threads to run");
  actStepOver = MakeAction(actlstRunPause, "actStepOver", "Step Over", "control\\step over",
                           "Step over this statement, in this thread only, without allowing other threads to run");
  actRunUntilReturn = MakeAction(actlstRunPause, "actRunUntilReturn", "Run Until Method Return",
                                 "control\\run until return",
                                 "Run until the method ends, in this thread only, without allowing other threads to run");
  actPauseProcessThisThread = MakeAction(actlstRunPause, "actPauseProcessThisThread", "Pause Process In Thread",
                                         "control\\pause", "Pause the process in this thread");
  actPinMenuItem = MakeAction(actlstRunPause, "actPinMenuItem", "Pin Thread", "misc\\pin2", "");
  actRunThreadOnly->OnExecute = Method(&TOvThreadFrame::actRunThreadOnlyExecute);
  // The three step actions share one handler, which tells them apart by Sender.
  for (vcl::TAction* A : {actStepInto, actStepOver, actRunUntilReturn})
    A->OnExecute = Method(&TOvThreadFrame::actStepExecute);
  // These four share an update handler as well; it enables whichever action is passed as Sender.
  for (vcl::TAction* A : {actRunThreadOnly, actStepInto, actStepOver, actRunUntilReturn})
    A->OnUpdate = Method(&TOvThreadFrame::actRunThreadOnlyUpdate);
  actRunOtherThreads->OnExecute = Method(&TOvThreadFrame::actRunOtherThreadsExecute);
  actRunOtherThreads->OnUpdate = Method(&TOvThreadFrame::actRunOtherThreadsUpdate);
  actPauseProcessThisThread->OnExecute = Method(&TOvThreadFrame::actPauseProcessThisThreadExecute);
  actPauseProcessThisThread->OnUpdate = Method(&TOvThreadFrame::actPauseProcessThisThreadUpdate);
  // This action's menu item serves to open the submenu filled by BuildPinMenu. The VCL by default
  // disables an action that has no OnExecute handler, so one is attached.
  actPinMenuItem->OnExecute = Method(&TOvThreadFrame::actNothingExecute);
  actPinMenuItem->OnUpdate = Method(&TOvThreadFrame::actPinMenuItemUpdate);

  actlstMenuItem = rtl::Create<vcl::TActionList>(this);
  actlstMenuItem->SetName("actlstMenuItem");
  actMenuItem = MakeAction(actlstMenuItem, "actMenuItem", "", nullptr, "");
  actMenuItem->OnExecute = Method(&TOvThreadFrame::actNothingExecute);
  actMenuItem->OnUpdate = Method(&TOvThreadFrame::actMenuItemUpdate);
  actlstPinThreadGeneric = rtl::Create<vcl::TActionList>(this);
  actlstPinThreadGeneric->SetName("actlstPinThreadGeneric");
  if (FHost) actlstPinThreadGeneric->SetImages(FHost->ThreadImageList(false));
  // Acts as a template: AddPinItem copies its OnExecute to the actions it makes for other threads,
  // and BuildPinMenu spares it when it removes those actions.
  actPinThreadNextToThisThread = MakeAction(actlstPinThreadGeneric, "actPinThreadNextToThisThread", "", nullptr, "");
  actPinThreadNextToThisThread->OnExecute = Method(&TOvThreadFrame::PinItemClick);
  actlstAccessCallStack = rtl::Create<vcl::TActionList>(this);
  actlstAccessCallStack->SetName("actlstAccessCallStack");
  actlstAccessCallStack->SetImages(imglstAccessCallStack);
  actAllowAccessCallStack = MakeAction(actlstAccessCallStack, "actAllowAccessCallStack", "Access Call Stack", nullptr, "");
  actAllowAccessCallStack->SetImageIndex(0);
  // Starts disabled and hidden; actAllowAccessCallStackUpdate turns it on when the access button
  // has something to offer.
  actAllowAccessCallStack->SetEnabled(false);
  actAllowAccessCallStack->SetVisible(false);
  actAllowAccessCallStack->OnExecute = Method(&TOvThreadFrame::actAllowAccessCallStackExecute);
  actAllowAccessCallStack->OnUpdate = Method(&TOvThreadFrame::actAllowAccessCallStackUpdate);

  paintBoxMain = rtl::Create<vcl::TPaintBox>(this);
  paintBoxMain->SetName("paintBoxMain");
  paintBoxMain->SetParent(this);
  paintBoxMain->OnPaint = Method(&TOvThreadFrame::paintBoxMainPaint);

  pnlToolbar = MakePanel(this, this, "pnlToolbar", vcl::TAlign::alTop);
  pnlToolbar->SetHeight(24);
  Margins(pnlToolbar, 1, 1, 1, 0);
  paintColor = rtl::Create<vcl::TPaintBox>(this);
  paintColor->SetName("paintColor");
  paintColor->SetParent(pnlToolbar);
  paintColor->SetBounds(2, 2, 20, 20);
  paintColor->OnPaint = Method(&TOvThreadFrame::paintColorPaint);
  paintColor->OnDblClick = Method(&TOvThreadFrame::lblThreadNameDblClick);
  ToolBar1 = rtl::Create<vcl::TToolBar>(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(pnlToolbar);
  ToolBar1->SetAlign(vcl::TAlign::alRight);
  ToolBar1->SetAutoSize(true);
  ToolBar1->SetTransparent(true);
  ToolBar1->SetImages(imglstToolbar);
  ToolBar1->SetShowHint(true);
  // A null action makes a separator, which is how the list below marks the gaps between groups.
  auto AddButton = [this](vcl::TAction* Action) {
    auto* B = rtl::Create<vcl::TToolButton>(this);
    B->SetParent(ToolBar1);
    if (Action) {
      B->SetAction(Action);
    } else {
      B->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
      B->SetWidth(8);
    }
    return B;
  };
  for (vcl::TAction* A : {actPauseProcessThisThread, static_cast<vcl::TAction*>(nullptr), actRunThreadOnly,
                          actRunOtherThreads, actStepInto, actStepOver, actRunUntilReturn,
                          static_cast<vcl::TAction*>(nullptr)})
    AddButton(A);
  mnuPinList = rtl::Create<vcl::TPopupMenu>(this);
  mnuPinList->SetName("mnuPinList");
  mnuPinList->OnPopup = Method(&TOvThreadFrame::mnuPinListPopup);
  // The pin button has no action, so it comes out of AddButton as a separator and is turned back
  // into a normal button here, with its image, menu and click handler set directly.
  tbPin = AddButton(nullptr);
  tbPin->SetStyle(vcl::TToolButtonStyle::tbsButton);
  tbPin->SetName("tbPin");
  tbPin->SetHint("Pin this thread view");
  tbPin->SetImageIndex(ToolbarImage("misc\\pin2"));
  tbPin->SetDropdownMenu(mnuPinList);
  tbPin->OnClick = Method(&TOvThreadFrame::tbPinClick);
  // One row of buttons at the right: the bar is as wide as its buttons (the class library's
  // right-aligned auto-size bar would stand on end here).
  ToolBar1->SetAutoSize(false);
  // Must come after the last button is added, because the width is summed from the buttons present
  // at this point.
  int Width = 0;
  for (int I = 0; I < ToolBar1->ButtonCount(); ++I) Width += ToolBar1->Buttons(I)->LayoutWidth();
  ToolBar1->SetWidth(Width + 2 * ToolBar1->GetBorderWidth());
  lblThreadName = rtl::Create<vcl::TLabel>(this);
  lblThreadName->SetName("lblThreadName");
  lblThreadName->SetParent(pnlToolbar);
  lblThreadName->SetAlign(vcl::TAlign::alClient);
  lblThreadName->SetEllipsisPosition(vcl::TEllipsisPosition::epEndEllipsis);
  lblThreadName->GetFont()->SetName("Segoe UI");
  lblThreadName->GetFont()->SetHeight(-16);
  lblThreadName->SetLayout(vcl::TTextLayout::tlCenter);
  // Placeholder text, replaced by UpdateUI once there is a thread.
  lblThreadName->SetCaption("Unnamed thread (1234)");
  lblThreadName->OnDblClick = Method(&TOvThreadFrame::lblThreadNameDblClick);

  pnlTabs = MakePanel(this, this, "pnlTabs", vcl::TAlign::alBottom);
  pnlTabs->SetColor(vcl::clWindow);
  TabSet1 = rtl::Create<vcl::TTabSet>(this);
  TabSet1->SetName("TabSet1");
  TabSet1->SetParent(pnlTabs);
  TabSet1->SetAlign(vcl::TAlign::alClient);
  TabSet1->GetTabs()->Add("Graph");
  TabSet1->GetTabs()->Add("Call Stack");
  TabSet1->SetStyle(vcl::TTabStyle::tsModernTabs);
  TabSet1->SetSoftTop(true);
  TabSet1->SetBackgroundColor(vcl::clWindow);
  TabSet1->SetTabIndex(0);
  // Attached after the tabs are added and the first one chosen, so building the tab set does not
  // run TabSet1Change while later controls are still missing.
  TabSet1->OnChange = Method(&TOvThreadFrame::TabSet1Change);

  // This panel and the call stack tree both fill the client area; UpdateUI keeps just one of them
  // visible.
  pnlPerformance = MakePanel(this, this, "pnlPerformance", vcl::TAlign::alClient);
  Margins(pnlPerformance, 1, 1, 1, 0);

  FCallStackTree = rtl::Create<vtv::TVirtualDrawTree>(this);
  FCallStackTree->SetName("FCallStackTree");
  FCallStackTree->SetParent(this);
  FCallStackTree->SetAlign(vcl::TAlign::alClient);
  Margins(FCallStackTree, 1, 0, 1, 0);
  FCallStackTree->SetDefaultNodeHeight(20);
  FCallStackTree->SetMainColumn(-1);
  {
    using namespace vtv;
    TVirtualTreeOptions& O = FCallStackTree->TreeOptions();
    O.AnimationOptions = {TVTAnimationOption::toAnimatedToggle, TVTAnimationOption::toAdvancedAnimatedToggle};
    O.MiscOptions = {TVTMiscOption::toFullRepaintOnResize, TVTMiscOption::toInitOnSave, TVTMiscOption::toWheelPanning};
    O.PaintOptions = {TVTPaintOption::toHideFocusRect, TVTPaintOption::toHideSelection, TVTPaintOption::toPopupMode,
                      TVTPaintOption::toShowButtons, TVTPaintOption::toShowDropmark, TVTPaintOption::toShowRoot,
                      TVTPaintOption::toUseBlendedImages};
    O.SelectionOptions = {TVTSelectionOption::toDisableDrawSelection, TVTSelectionOption::toFullRowSelect,
                          TVTSelectionOption::toRightClickSelect};
    TVTColors& C = FCallStackTree->Colors();
    C.BorderColor = C.GridLineColor = static_cast<vcl::TColor>(15987699);
    C.DropMarkColor = C.DropTargetColor = C.FocusedSelectionColor = C.SelectionRectangleBlendColor =
        static_cast<vcl::TColor>(15385233);
    C.TreeLineColor = static_cast<vcl::TColor>(9471874);
    C.UnfocusedSelectionColor = static_cast<vcl::TColor>(13421772);
    C.DisabledColor = C.UnfocusedColor = vcl::clGray;
    C.HotColor = C.SelectionTextColor = vcl::clBlack;
  }
  // TreeInitNode takes a reference on a call stack for each node and TreeFreeNode gives it back.
  // The two handlers and the data size belong together: dropping one would leak stacks or corrupt
  // node data.
  FCallStackTree->OnGetNodeDataSize = Method(&TOvThreadFrame::TreeGetNodeDataSize);
  FCallStackTree->OnInitNode = Method(&TOvThreadFrame::TreeInitNode);
  FCallStackTree->OnInitChildren = Method(&TOvThreadFrame::TreeInitChildren);
  FCallStackTree->OnFreeNode = Method(&TOvThreadFrame::TreeFreeNode);
  FCallStackTree->OnExpanding = Method(&TOvThreadFrame::TreeExpanding);
  FCallStackTree->OnGetNodeWidth = Method(&TOvThreadFrame::TreeGetNodeWidth);
  FCallStackTree->OnNodeDblClick = Method(&TOvThreadFrame::TreeNodeDblClick);
  FCallStackTree->OnBeforeItemPaint = Method(&TOvThreadFrame::TreeBeforeItemPaint);
  FCallStackTree->SetVisible(false);

  btnAccessCallStack = rtl::Create<vcl::TButton>(this);
  btnAccessCallStack->SetName("btnAccessCallStack");
  btnAccessCallStack->SetParent(this);
  btnAccessCallStack->SetBounds(0, 0, 161, 101);
  btnAccessCallStack->SetImages(imglstAccessCallStack);
  btnAccessCallStack->SetImageAlignment(vcl::TImageAlignment::iaTop);
  btnAccessCallStack->SetImageMargins(vcl::TImageMargins{0, 8, 0, 0});
  // Caption, image, enabled state and visibility all come from the action, so the button is shown
  // and hidden through the action and not directly.
  btnAccessCallStack->SetAction(actAllowAccessCallStack);

  tmrRefreshCallstack = rtl::Create<vcl::TTimer>(this);
  tmrRefreshCallstack->SetName("tmrRefreshCallstack");
  // Idle until UpdateUI or ThreadStateChanged starts it for the call stack tab.
  tmrRefreshCallstack->SetEnabled(false);
  tmrRefreshCallstack->SetInterval(RefreshCallStackMs);
  tmrRefreshCallstack->SetOnTimer(Method(&TOvThreadFrame::tmrRefreshCallstackTimer));
}

// --- state ---------------------------------------------------------------------------------------

void TOvThreadFrame::Init(IOvThread* Thread) {
  // Leaves the old thread before taking the new one, so the frame is registered with one thread at
  // a time and the destructor has one registration to undo. A null Thread simply detaches the
  // frame, and UpdateUI then returns without touching the controls.
  if (FThread) FThread->RemoveListener(this);
  FThread = Thread;
  if (FThread) FThread->AddListener(this);
  SetUIIsNotActiveThread();
  // The chart picks its data by the thread's handle, passed as an integer.
  if (FThread) FCPUGraph->ListenTo(reinterpret_cast<uintptr_t>(FThread->GetHandle()));
  AdjustUIForDPI();
  UpdateUI();
  SetVisible(true);
}

// Returns early when the look is already right, so repeated calls cost no repaint. The flag also
// drives the fill in paintBoxMainPaint and the name colour in AdjustUIForDPI.
void TOvThreadFrame::SetUIIsActiveThread() {
  if (FIsActiveThread) return;
  FIsActiveThread = true;
  lblThreadName->GetFont()->SetStyle(lblThreadName->GetFont()->GetStyle() + vcl::TFontStyle::fsBold);
  lblThreadName->GetFont()->SetColor(vcl::clBtnHighlight);
  Invalidate();
}

void TOvThreadFrame::SetUIIsNotActiveThread() {
  if (!FIsActiveThread) return;
  FIsActiveThread = false;
  lblThreadName->GetFont()->SetStyle(lblThreadName->GetFont()->GetStyle() - vcl::TFontStyle::fsBold);
  lblThreadName->GetFont()->SetColor(vcl::clWindowText);
  Invalidate();
}

// UpdateUI does the actual switch from FVisibleTab, so the field must be set first. The access
// action depends on the tab too and is refreshed after it.
void TOvThreadFrame::ChangeVisibleTab(TTabVisible NewTab) {
  if (NewTab == FVisibleTab) return;
  FVisibleTab = NewTab;
  UpdateUI();
  UpdateAccessCallStackAction();
}

// The tree must be cleared first, because FillCallStackTree does nothing while there are rows.
void TOvThreadFrame::RegenerateCallStack() {
  FCallStackTree->Clear();
  FillCallStackTree();
  UpdateAccessCallStackAction();
  Repaint();
}

// The adjustment runs on the first call alone; the flag makes later shows cheap.
void TOvThreadFrame::FormShow() {
  if (FAdjustedUIOnShow) return;
  FAdjustedUIOnShow = true;
  AdjustUIForDPI();
}

// Recomputes fonts and sizes for the current pixel density. Layout constants are given for 96
// pixels per inch and scaled, so a tab panel of 28 becomes 42 at 144.
void TOvThreadFrame::AdjustUIForDPI() {
  vcl::TFont* Message = vcl::Screen->GetMessageFont();
  GetFont()->Assign(Message);
  // Assign has just replaced the density and the size. The density goes first because the VCL
  // derives a font's pixel height from it when the size is set: 9 points is 12 pixels at 96 per
  // inch.
  GetFont()->SetPixelsPerInch(GetCurrentPPI());
  GetFont()->SetSize(9);
  pnlTabs->SetHeight(ScaleValue(28));
  TabSet1->SetTabHeight(ScaleValue(24));
  TabSet1->SetHeight(ScaleValue(28));
  // The name keeps its active or inactive look on the caption font.
  const vcl::TColor NameColor = FIsActiveThread ? vcl::clBtnHighlight : Message->GetColor();
  lblThreadName->GetFont()->Assign(vcl::Screen->GetCaptionFont());
  // Assigning the caption font overwrote the colour, so the one chosen beforehand is put back.
  lblThreadName->GetFont()->SetColor(NameColor);
  lblThreadName->GetFont()->SetStyle(lblThreadName->GetFont()->GetStyle() + vcl::TFontStyle::fsBold);
  // Switching AutoSize off and on makes the label measure itself again with the new font.
  lblThreadName->SetAutoSize(false);
  lblThreadName->SetAutoSize(true);
  // The font height is negative for character height, hence the absolute value. At 96 per inch, a
  // height of -16 in a 24 pixel toolbar gives a swatch 19 high and 20 wide, placed at left 3, top
  // 2.
  const int SwatchHeight = std::abs(lblThreadName->GetFont()->GetHeight()) + ScaleValue(3);
  paintColor->SetBounds(ScaleValue(3), (pnlToolbar->GetClientHeight() - SwatchHeight) / 2, SwatchHeight + ScaleValue(1),
                        SwatchHeight);
  // Keeps the name clear of the swatch: with the numbers above the left margin is 4 + 3 + 20 = 27.
  lblThreadName->GetMargins()->SetBounds(ScaleValue(4) + paintColor->GetLeft() + paintColor->GetWidth(),
                                         ScaleValue(3), 0, ScaleValue(3));
  lblThreadName->SetAlignWithMargins(true);
}

// Brings the controls in line with the thread and FVisibleTab. Without a thread everything stays
// as it was.
void TOvThreadFrame::UpdateUI() {
  if (!FThread) return;
  // Runs four times a second for every frame: only what changed is set, so an unchanged thread
  // repaints nothing.
  const std::string Name = FThread->GetUIDisplayName();
  if (lblThreadName->GetCaption() != Name) lblThreadName->SetCaption(Name);
  lblThreadName->SetHint(Name);
  lblThreadName->SetShowHint(true);
  // Series 0 gets a shade between the thread's colour and black, series 1 the colour itself. The
  // check guards the two indexes used below.
  if (FCPUGraph->GetNumSeries() == 2) {
    const vcl::TColor Dark = penmark::InterpolateColor(FThread->GetUIColor(), vcl::clBlack, 0.6);
    if (FCPUGraph->GetSeriesColor(0) != Dark) FCPUGraph->SetSeriesColor(0, Dark);
    if (FCPUGraph->GetSeriesColor(1) != FThread->GetUIColor()) FCPUGraph->SetSeriesColor(1, FThread->GetUIColor());
  }
  IOvProcess* P = Process();
  // Frozen takes precedence over the platform message. With no process, or on platform 0 or 2, the
  // overlay is cleared, so an earlier message does not linger.
  if (FThread->GetFrozen()) {
    FCPUGraph->SetOverlayText("Frozen");
  } else if (P && P->GetPlatform() != 0 && P->GetPlatform() != 2) {
    FCPUGraph->SetOverlayText("Cannot measure platform");
  } else {
    FCPUGraph->SetOverlayText("");
  }

  // The handler is detached while the index is set from code. Otherwise TabSet1Change could run as
  // if the user had clicked, and with Ctrl held it would switch the tabs of all frames.
  const vcl::TTabChangeEvent Saved = TabSet1->OnChange;
  TabSet1->OnChange = {};
  if (FVisibleTab == TTabVisible::ttGraph) {
    if (TabSet1->GetTabIndex() != 0) TabSet1->SetTabIndex(0);
    pnlPerformance->SetVisible(true);
    FCallStackTree->SetVisible(false);
    // Emptying the tree lets its nodes release their call stacks, and also makes FillCallStackTree
    // load fresh rows when the tab is shown again.
    if (FCallStackTree->GetRootNodeCount() > 0) FCallStackTree->Clear();
  } else {
    if (TabSet1->GetTabIndex() != 1) TabSet1->SetTabIndex(1);
    pnlPerformance->SetVisible(false);
    FCallStackTree->SetVisible(true);
    // Off and on restarts the interval, so the fill comes 50 ms after this update. If the tree
    // already has rows, that tick merely stops the timer.
    tmrRefreshCallstack->SetEnabled(false);
    tmrRefreshCallstack->SetEnabled(true);
  }
  TabSet1->OnChange = Saved;
  UpdatePinnedState();
  // The access button is centred over the tree, whose visibility may just have changed.
  FrameResize(this);
}

void TOvThreadFrame::UpdateTheme() {
  // The stand-in's themes share one fixed system scheme: a theme colour is the resolved system colour.
  const vcl::TColor Window = vcl::ColorToRGB(vcl::clWindow), Face = vcl::ColorToRGB(vcl::clBtnFace);
  FCallStackTree->SetColor(Window);
  FCPUGraph->SetColor(Window);
  FCPUGraph->RepaintInternalBitmap();
  pnlToolbar->SetColor(Face);
  pnlPerformance->SetColor(Face);
  // A bright window uses the system caption colour for the chosen tab; a dark one uses a fixed
  // colour instead.
  TabSet1->SetSelectedColor(IsBright(Window) ? vcl::ColorToRGB(vcl::clActiveCaption) : static_cast<vcl::TColor>(16759916));
  Invalidate();
}

// A missing thread or host counts as not pinned. The image is set only on a change, as UpdateUI
// calls this at every tick.
void TOvThreadFrame::UpdatePinnedState() {
  const bool Pinned = FThread && FHost && FHost->IsThreadPinned(FThread->GetThreadID());
  const int Image = ToolbarImage(Pinned ? "misc\\pinned" : "misc\\pin2");
  if (tbPin->GetImageIndex() != Image) tbPin->SetImageIndex(Image);
  tbPin->SetHint(Pinned ? "Change or unpin this thread view" : "Pin this thread view");
}

IOvProcess* TOvThreadFrame::Process() {
  // Callers must test the result for null, which covers both no thread and no process. A non-null
  // result therefore also means FThread is set, and the command handlers rely on that.
  if (!FThread) return nullptr;
  rtl::IPtr<IOvProcess> P = FThread->GetProcess();
  // The process list holds the process; the frame only looks.
  return P.Get();
}

// False when the thread, its process or the underlying debug process is absent, so the run and
// step commands stay disabled then.
bool TOvThreadFrame::ProcessHalted() {
  IOvProcess* P = Process();
  rtl::IPtr<hostapi::IHSAProcess> HP = P ? P->GetHSAProcess() : nullptr;
  return HP && IsPausedState(HP->GetProcessState());
}

// Does nothing if the process does not currently allow the switch. Access to the call stack is
// granted before the switch, so whatever the switch sets off finds the grant in place.
void TOvThreadFrame::MakeThreadCurrent() {
  IOvProcess* P = Process();
  if (!P || !P->CanSetCurrentThread()) return;
  SetCallStackAccessAllowed(FThread.Get(), true);
  P->SetCurrentThread(FThread.Get());
}

// Runs the action's update handler at once, so the button does not wait for the next idle pass.
void TOvThreadFrame::UpdateAccessCallStackAction() { actAllowAccessCallStack->Update(); }

void TOvThreadFrame::ThreadStateChanged(IOvThread*, int32_t) {
  // Restarting the timer folds a burst of changes into one UpdateUI, 250 ms after the last of
  // them. It also wakes the timer of a young thread that UpdateUITimer had switched off.
  FDelayUpdateUITimer->SetEnabled(false);
  FDelayUpdateUITimer->SetEnabled(true);
  // A stop resets the call stack under the tree: fill it again from the new one.
  if (FVisibleTab == TTabVisible::ttCallStack) {
    FCallStackTree->Clear();
    tmrRefreshCallstack->SetEnabled(false);
    tmrRefreshCallstack->SetEnabled(true);
  }
}

void TOvThreadFrame::ThreadUIDetailsChanged(IOvThread*) {
  UpdateUI();
  Invalidate();
}

void TOvThreadFrame::UpdateUITimer(rtl::TObject*) {
  // With a creation tick of 10000, a tick at 11500 finds an age of 1500 and stops the timer, while
  // one at 12500 finds 2500 and keeps it going. No thread counts as not old.
  const bool Old = FThread && rtl::GetTickCount64() - FThread->GetCreatedTickCount() > YoungThreadMs;
  // Set before UpdateUI; the update below still runs this once when the timer has been stopped.
  FDelayUpdateUITimer->SetEnabled(Old);
  UpdateUI();
}

// --- painting ------------------------------------------------------------------------------------

void TOvThreadFrame::FrameResize(rtl::TObject*) {
  // The background box was made first and the button last: they lie below and above the rest.
  const rtl::TRect Client(0, 0, GetClientWidth(), GetClientHeight());
  // UpdateUI calls this at every tick, so bounds are written only when they differ, which avoids
  // needless layout and painting.
  if (paintBoxMain->GetBoundsRect() != Client) paintBoxMain->SetBoundsRect(Client);
  const rtl::TRect Tree = FCallStackTree->GetBoundsRect();
  const int W = btnAccessCallStack->GetWidth(), H = btnAccessCallStack->GetHeight();
  // Centred across the frame and down the tree's area. A client width of 320 and a button of 161
  // give X = 79; a tree at top 25 with height 180 and a button of 101 give Y = 25 + 39 = 64.
  const int X = (Client.Width() - W) / 2, Y = Tree.Top + (Tree.Height() - H) / 2;
  if (btnAccessCallStack->GetLeft() != X || btnAccessCallStack->GetTop() != Y) btnAccessCallStack->SetBounds(X, Y, W, H);
}

void TOvThreadFrame::paintBoxMainPaint(rtl::TObject*) {
  vcl::TCanvas* C = paintBoxMain->GetCanvas();
  // The plain face colour is used unless this is the active thread, which gets a blend of its own
  // colour and the window's.
  vcl::TColor Fill = vcl::ColorToRGB(vcl::clBtnFace);
  if (FIsActiveThread && FThread)
    Fill = penmark::InterpolateColor(vcl::ColorToRGB(FThread->GetUIColor()), vcl::ColorToRGB(vcl::clWindow), 0.3);
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(Fill);
  C->FillRect(paintBoxMain->GetClientRect());
}

void TOvThreadFrame::paintColorPaint(rtl::TObject*) {
  if (!FHost || !FThread) return;
  const int Index = FHost->FindThreadImageIndexCollection(FThread.Get(), true);
  vcl::TImageCollection* Icons = FHost->ThreadImageCollection();
  if (Index < 0 || !Icons) return;
  // Scaled once per icon and size, not at every paint.
  const std::string Key = Icons->GetNameByIndex(Index) + "@" + std::to_string(paintColor->GetWidth()) + "x" +
                          std::to_string(paintColor->GetHeight());
  // The key joins icon name and pixel size, so a changed icon or a rescaled swatch makes a new
  // bitmap and anything else reuses the old one.
  if (!FSwatch || FSwatchKey != Key) {
    // FSwatch takes ownership of the bitmap and frees the previous one.
    FSwatch.reset(Icons->GetBitmap(Index, paintColor->GetWidth(), paintColor->GetHeight()));
    FSwatchKey = Key;
  }
  if (FSwatch) paintColor->GetCanvas()->Draw(0, 0, FSwatch.get());
}

// --- commands ------------------------------------------------------------------------------------

void TOvThreadFrame::actRunThreadOnlyUpdate(rtl::TObject* Sender) {
  IOvProcess* P = Process();
  // FThread needs no null test of its own here: Process returns null without a thread, and the
  // condition stops at P.
  bool Enabled = P && ProcessHalted() && !FThread->GetFrozen();
  if (Enabled) {
    // Stepping or running alone is offered just for the process's thread of interest, so in a
    // halted process the other frames keep these actions disabled.
    rtl::IPtr<IOvThread> Interest = P->GetThreadOfInterest();
    Enabled = Interest && rtl::SameObject(Interest.Get(), FThread.Get());
  }
  static_cast<vcl::TAction*>(Sender)->SetEnabled(Enabled);
}

void TOvThreadFrame::actRunThreadOnlyExecute(rtl::TObject*) {
  IOvProcess* P = Process();
  if (!P) return;
  MakeThreadCurrent();
  // Taken before the freezing below, so the snapshot sees the frozen states as they were before
  // this command changed them.
  P->SnapshotFrozenThreadsForNextPause();
  P->FreezeAllThreads(FThread.Get());
  // Makes sure this thread can run whatever the call above did to it. Run comes last, so the other
  // threads are already held when the process continues.
  FThread->SetFrozen(false);
  P->Run();
}

void TOvThreadFrame::actStepExecute(rtl::TObject* Sender) {
  IOvProcess* P = Process();
  if (!P) return;
  // The step calls below take no thread argument, so the frame's thread is made current first.
  MakeThreadCurrent();
  P->SnapshotFrozenThreadsForNextPause();
  P->FreezeAllThreads(FThread.Get());
  FThread->SetFrozen(false);
  // If this thread were still frozen, the step could not make progress with the others held.
  OV_ASSERT(!FThread->GetFrozen());
  // Any sender other than the two named here means run until return, so a further action on this
  // handler needs its own branch.
  if (Sender == actStepInto) {
    P->StepInto();
  } else if (Sender == actStepOver) {
    P->StepOver();
  } else {
    P->RunUntilReturn();
  }
}

void TOvThreadFrame::actRunOtherThreadsUpdate(rtl::TObject*) {
  // Unlike the step actions, this one does not require the thread to be the thread of interest.
  actRunOtherThreads->SetEnabled(Process() && ProcessHalted() && !FThread->GetFrozen());
}

void TOvThreadFrame::actRunOtherThreadsExecute(rtl::TObject*) {
  IOvProcess* P = Process();
  if (!P) return;
  P->SnapshotFrozenThreadsForNextPause();
  P->UnFreezeAllThreads(FThread.Get());
  // Frozen after the general thaw, so this thread ends up held whatever that call did to it.
  FThread->SetFrozen(true);
  P->Run();
}

void TOvThreadFrame::actPauseProcessThisThreadUpdate(rtl::TObject*) {
  IOvProcess* P = Process();
  rtl::IPtr<hostapi::IHSAProcess> HP = P ? P->GetHSAProcess() : nullptr;
  // Requires the running state itself and not merely a process that is not halted, so other states
  // keep the button disabled.
  actPauseProcessThisThread->SetEnabled(HP && HP->GetProcessState() == THSAProcessState::psRunning);
}

void TOvThreadFrame::actPauseProcessThisThreadExecute(rtl::TObject*) {
  IOvProcess* P = Process();
  if (!P) return;
  // Named before the pause, since the run and step actions are enabled for the thread of interest
  // once the process halts.
  P->SetThreadOfInterest(FThread.Get());
  P->Pause();
}

void TOvThreadFrame::actAllowAccessCallStackUpdate(rtl::TObject*) {
  // Without a settings object, the level of a default-constructed one applies.
  const TOvDebuggerFeatureLevel Level =
      DebuggerSettings() ? DebuggerSettings()->GetFeatureLevel() : TDebuggerSettings().GetFeatureLevel();
  // The button is offered on the call stack tab alone, at the level where stacks are opened per
  // thread, and while this thread has no grant. Once access is granted, the next update hides it.
  const bool Enabled = FThread && FVisibleTab == TTabVisible::ttCallStack &&
                       Level == TOvDebuggerFeatureLevel::flSelectedCallStacks && !CallStackAccessAllowed(FThread.Get());
  actAllowAccessCallStack->SetEnabled(Enabled);
  actAllowAccessCallStack->SetVisible(Enabled);
}

void TOvThreadFrame::actAllowAccessCallStackExecute(rtl::TObject*) {
  SetCallStackAccessAllowed(FThread.Get(), true);
  // The window's grant repaints through it; a frame on its own fills its tree now.
  RegenerateCallStack();
}

void TOvThreadFrame::actPinMenuItemUpdate(rtl::TObject*) {
  const bool Pinned = FThread && FHost && FHost->IsThreadPinned(FThread->GetThreadID());
  actPinMenuItem->SetCaption(Pinned ? "Thread Pinned" : "Pin Thread");
  actPinMenuItem->SetImageIndex(ToolbarImage(Pinned ? "misc\\pinned" : "misc\\pin2"));
}

void TOvThreadFrame::actMenuItemUpdate(rtl::TObject*) {
  if (FThread) actMenuItem->SetCaption(FThread->GetUIDisplayName());
}

// Double-clicking the name or the colour swatch lands here. Besides switching threads, it grants
// access to this thread's call stack.
void TOvThreadFrame::lblThreadNameDblClick(rtl::TObject*) { MakeThreadCurrent(); }

// --- pins and menus ------------------------------------------------------------------------------

void TOvThreadFrame::tbPinClick(rtl::TObject*) { tbPin->CheckMenuDropdown(); }

// Rebuilt at every opening, so the list matches the pins of that moment.
void TOvThreadFrame::mnuPinListPopup(rtl::TObject*) { BuildPinMenu(mnuPinList->GetItems(), false); }

// Tag travels to FHost->PinThread through PinItemClick: 0 for leftmost, a positive thread id for a
// neighbour, -1 for the reset entry. Main menu entries that name a thread get an action of their
// own; the rest are plain items with a click handler.
void TOvThreadFrame::AddPinItem(vcl::TMenuItem* Root, const std::string& Caption, intptr_t Tag, int ImageIndex,
                                bool Enabled, bool MainMenu) {
  auto* Item = rtl::Create<vcl::TMenuItem>(Root);
  if (MainMenu && Caption != vcl::cLineCaption && Tag > 0) {
    // A dynamic action with the template's handlers, enabled while it names a thread.
    auto* A = rtl::Create<vcl::TAction>(this);
    A->OnExecute = actPinThreadNextToThisThread->OnExecute;
    A->SetCaption(Caption);
    A->SetImageIndex(ImageIndex);
    // The action carries the tag too, because it is the Sender when an item linked to an action is
    // chosen.
    A->SetTag(Tag);
    A->SetEnabled(Enabled && Tag != 0);
    actlstPinThreadGeneric->AddAction(A);
    Item->SetAction(A);
  } else {
    Item->SetCaption(Caption);
    Item->SetImageIndex(ImageIndex);
    Item->SetEnabled(Enabled);
    Item->OnClick = rtl::MakeMethod(this, &TOvThreadFrame::PinItemClick);
  }
  Item->SetTag(Tag);
  Root->Add(Item);
}

void TOvThreadFrame::BuildPinMenu(vcl::TMenuItem* Root, bool MainMenu) {
  // The old items go first, so none is left pointing at an action freed below.
  Root->Clear();
  if (MainMenu) {
    // Counts down because freeing an action takes it out of the list; counting up would skip the
    // one that moves into its place.
    for (int I = actlstPinThreadGeneric->ActionCount() - 1; I >= 0; --I) {
      vcl::TContainedAction* A = actlstPinThreadGeneric->Actions(I);
      if (A != actPinThreadNextToThisThread) A->Free();
    }
  }
  if (!FThread || !FHost) return;
  const uint32_t Id = FThread->GetThreadID();
  const std::vector<uint32_t> Pins = FHost->GetPinnedThreadIds();
  // Disabled when this thread is already first. With pins 7 and 9 it is disabled for thread 7 and
  // enabled for thread 9; with no pins it is enabled.
  AddPinItem(Root, "Pin Leftmost", 0, -1, Pins.empty() || Pins.front() != Id, MainMenu);
  std::vector<uint32_t> Others;
  for (uint32_t P : Pins)
    if (P != Id) Others.push_back(P);
  // The section appears when there is another pinned thread to stand next to. If the sole pin is
  // this thread, Others is empty and the section is left out; if the sole pin is another thread,
  // it is shown.
  if (Pins.size() > 1 || Others.size() == 1) {
    IOvProcess* P = Process();
    OV_ASSERT(P != nullptr);
    AddPinItem(Root, vcl::cLineCaption, -1, -1, true, MainMenu);
    AddPinItem(Root, "Pin Next To:", -1, -1, false, MainMenu);
    for (uint32_t Other : Others) {
      // A pinned id may have no thread in the process. It is then listed by its number and
      // disabled, so the pin stays visible but cannot be chosen.
      rtl::IPtr<IOvThread> T = P->GetThreadById(Other);
      if (T) {
        AddPinItem(Root, T->GetUIDisplayName(), static_cast<intptr_t>(Other), FHost->FindThreadImageIndexList(T.Get(), true),
                   true, MainMenu);
      } else {
        AddPinItem(Root, std::to_string(Other), static_cast<intptr_t>(Other), -1, false, MainMenu);
      }
    }
  }
  AddPinItem(Root, vcl::cLineCaption, -1, -1, true, MainMenu);
  // Made by hand because it calls UnpinItemClick, while AddPinItem would attach PinItemClick.
  auto* Unpin = rtl::Create<vcl::TMenuItem>(Root);
  Unpin->SetCaption("Unpin Thread");
  Unpin->SetTag(-1);
  Unpin->SetImageIndex(-1);
  Unpin->SetEnabled(FHost->IsThreadPinned(Id));
  Unpin->OnClick = rtl::MakeMethod(this, &TOvThreadFrame::UnpinItemClick);
  Root->Add(Unpin);
  AddPinItem(Root, "Reset Pinned Threads", -1, -1, true, MainMenu);
  // Separators and labels do nothing when chosen.
  for (int I = 0; I < Root->Count(); ++I) {
    vcl::TMenuItem* Item = Root->Items(I);
    // Separators and the label carry tag -1 like the reset entry, so with their handler left on, a
    // click would reach PinThread with -1. They are recognised by caption, so the label's text
    // must match the one passed to AddPinItem above.
    if (Item->GetCaption() == vcl::cLineCaption || Item->GetCaption() == "Pin Next To:") Item->OnClick = {};
  }
}

void TOvThreadFrame::PinItemClick(rtl::TObject* Sender) {
  if (!FThread || !FHost) return;
  // The sender is either a menu item or an action; both are components, and both had their tag set
  // in AddPinItem.
  const auto* C = dynamic_cast<rtl::TComponent*>(Sender);
  if (!C) return;
  FHost->PinThread(FThread->GetThreadID(), static_cast<int64_t>(C->GetTag()));
  // Shows the new pin image at once, without waiting for the next timer tick.
  UpdatePinnedState();
}

void TOvThreadFrame::UnpinItemClick(rtl::TObject*) {
  if (!FThread || !FHost) return;
  FHost->UnPinThread(FThread->GetThreadID());
  UpdatePinnedState();
}

void TOvThreadFrame::BuildMenuItem() {
  // Frees the items of the previous build. The toolbar actions they used belong to the frame and
  // are used again below.
  FMenuItem->Clear();
  if (FHost && FThread) actMenuItem->SetImageIndex(FHost->FindThreadImageIndexList(FThread.Get(), true));
  // Captions and the pin image are computed in the update handlers, so those are run now and the
  // menu opens with current text.
  actMenuItem->Update();
  actPinMenuItem->Update();
  auto Add = [this](vcl::TAction* Action) {
    auto* Item = rtl::Create<vcl::TMenuItem>(FMenuItem);
    if (Action) {
      Item->SetAction(Action);
    } else {
      Item->SetCaption(vcl::cLineCaption);
    }
    FMenuItem->Add(Item);
    return Item;
  };
  for (vcl::TAction* A : {actRunThreadOnly, actRunOtherThreads, actPauseProcessThisThread, static_cast<vcl::TAction*>(nullptr),
                          actStepInto, actStepOver, actRunUntilReturn, static_cast<vcl::TAction*>(nullptr)})
    Add(A);
  vcl::TMenuItem* Pin = Add(actPinMenuItem);
  if (FHost) Pin->SetSubMenuImages(FHost->ThreadImageList(true));
  // The last argument makes entries that name a thread use actions of their own, which replace
  // those of the previous build.
  BuildPinMenu(Pin, true);
}

// --- tabs and the call stack ---------------------------------------------------------------------

void TOvThreadFrame::TabSet1Change(rtl::TObject*, int NewTab, bool&) {
  // Index 1 is the call stack, by the order in which the tabs were added; any other index falls
  // back to the graph.
  const TTabVisible Tab = NewTab == 1 ? TTabVisible::ttCallStack : TTabVisible::ttGraph;
  // With Ctrl held, the host switches the tabs of all frames. A frame without a host just switches
  // itself.
  if (vcl::KeyboardStateToShiftState().Contains(vcl::TShiftStateItem::ssCtrl) && FHost) {
    FHost->ChangeAllTabs(Tab);
  } else {
    ChangeVisibleTab(Tab);
  }
}

void TOvThreadFrame::tmrRefreshCallstackTimer(rtl::TObject*) { FillCallStackTree(); }

// Loads the top-level rows once; rows already there are left alone, so callers that want new ones
// clear the tree first. The timer is stopped on entry and started again only if the stack asks to
// wait. With no thread or no stack the tree stays empty.
void TOvThreadFrame::FillCallStackTree() {
  tmrRefreshCallstack->SetEnabled(false);
  if (!FThread || FCallStackTree->GetRootNodeCount() > 0) return;
  rtl::IPtr<ICallStack> Stack = FThread->CallStack();
  if (!Stack) return;
  switch (Stack->StartAccess()) {
    case THSACallStackState::csAccessible: {
      // Pairs the successful StartAccess with EndAccess when the block is left, also by an
      // exception. Stack is declared outside the block, so it outlives this guard.
      struct TEnd {
        ICallStack* S;
        ~TEnd() { S->EndAccess(); }
      } End{Stack.Get()};
      FCallStackTree->SetRootNodeCount(static_cast<uint32_t>(Stack->GetCount()));
      // Virtual Treeview normally initialises nodes when they are first needed. Doing it now makes
      // TreeInitNode read the entries while access to the stack is still open.
      FCallStackTree->ReinitNode(nullptr, true);
      break;
    }
    case THSACallStackState::csWait:
      // Not ready yet: try again in 50 ms. A failure is not retried from here, but the next
      // UpdateUI on this tab starts the timer again.
      tmrRefreshCallstack->SetEnabled(true);
      break;
    case THSACallStackState::csFailed:
      break;
  }
  FCallStackTree->Invalidate();
}

void TOvThreadFrame::TreeGetNodeDataSize(vtv::TBaseVirtualTree*, int& NodeDataSize) {
  NodeDataSize = static_cast<int>(sizeof(TCallStackNodeData));
}

void TOvThreadFrame::TreeInitNode(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode ParentNode, vtv::PVirtualNode Node,
                                  vtv::TVirtualNodeInitStates& InitialStates) {
  // Binds a node to a call stack and an index in it. Top-level nodes use the thread's stack,
  // deeper ones the child stack of their parent's entry.
  auto* Data = Sender->GetNodeData<TCallStackNodeData>(Node);
  rtl::IPtr<ICallStack> Stack;
  if (!ParentNode) {
    Stack = FThread ? FThread->CallStack() : nullptr;
  } else {
    rtl::IPtr<ICallStackEntry> Parent = NodeEntry(ParentNode);
    OV_ASSERT(Parent != nullptr);
    Stack = Parent->GetChildCallStack();
  }
  OV_ASSERT(Stack != nullptr);
  OV_ASSERT(static_cast<int32_t>(Node->Index) < Stack->GetCount());
  rtl::IPtr<ICallStackEntry> Entry = Stack->GetItem(static_cast<int32_t>(Node->Index));
  // A node can be initialised again, so the reference from last time is released first. The local
  // Stack holds its own reference, which keeps the object alive even if both are the same.
  if (Data->Stack) Data->Stack->Release();
  // A top-level node stores the index the entry reports, a child its position in the child stack.
  // NodeEntry later passes this value to GetItem.
  Data->Index = ParentNode ? static_cast<int32_t>(Node->Index) : Entry->GetIndex();
  Data->Stack = Stack.Get();
  // The node data holds a raw pointer, so the reference is counted by hand and released in
  // TreeFreeNode.
  Data->Stack->AddRef();
  // This only makes the row expandable; the number of children is asked for later, in
  // TreeInitChildren.
  if (Entry->GetChildCallStack()) InitialStates.Include(vtv::TVirtualNodeInitState::ivsHasChildren);
}

void TOvThreadFrame::TreeInitChildren(vtv::TBaseVirtualTree*, vtv::PVirtualNode Node, uint32_t& ChildCount) {
  // If the entry has gone since the node was made, the node gets no children.
  rtl::IPtr<ICallStackEntry> Entry = NodeEntry(Node);
  rtl::IPtr<ICallStack> Child = Entry ? Entry->GetChildCallStack() : nullptr;
  ChildCount = Child ? static_cast<uint32_t>(Child->GetCount()) : 0;
}

void TOvThreadFrame::TreeFreeNode(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode Node) {
  auto* Data = Sender->GetNodeData<TCallStackNodeData>(Node);
  if (Data && Data->Stack) Data->Stack->Release();
  // Blanked after the release, so the node keeps no pointer to a stack it no longer holds.
  if (Data) *Data = TCallStackNodeData{};
}

// Turns a node back into its entry, or null when there is none; callers must check. If a node has
// index 5 and its stack now holds 3 entries, the result is null and not a read past the end.
rtl::IPtr<ICallStackEntry> TOvThreadFrame::NodeEntry(vtv::PVirtualNode Node) {
  auto* Data = FCallStackTree->GetNodeData<TCallStackNodeData>(Node);
  if (!Data || Data->Index < 0 || !Data->Stack) return nullptr;
  // A stack reset since the node was made no longer holds its entry.
  if (Data->Index >= Data->Stack->GetCount()) return nullptr;
  return Data->Stack->GetItem(Data->Index);
}

void TOvThreadFrame::TreeExpanding(vtv::TBaseVirtualTree* Sender, vtv::PVirtualNode Node, bool&) {
  // Initialises the direct children, not their descendants, before the node opens, so their data
  // is ready for the expansion.
  Sender->ValidateChildren(Node, false);
}

void TOvThreadFrame::TreeGetNodeWidth(vtv::TBaseVirtualTree*, vcl::TCanvas* Canvas, vtv::PVirtualNode Node, int,
                                      int& NodeWidth) {
  rtl::IPtr<ICallStackEntry> Entry = NodeEntry(Node);
  // Covers the text alone, plus one pixel; a row with no entry has width 0.
  NodeWidth = Entry && Canvas ? Canvas->TextWidth(Entry->GetDescription()) + 1 : 0;
}

void TOvThreadFrame::TreeNodeDblClick(vtv::TBaseVirtualTree*, const vtv::THitInfo& HitInfo) {
  if (rtl::IPtr<ICallStackEntry> Entry = NodeEntry(HitInfo.HitNode)) Entry->GoToLocation();
}

void TOvThreadFrame::TreeBeforeItemPaint(vtv::TBaseVirtualTree* Sender, vcl::TCanvas* Canvas, vtv::PVirtualNode Node,
                                         const rtl::TRect& ItemRect, bool& CustomDraw) {
  // Tells the tree that the row is drawn here in full, so each path must at least paint the
  // background. A row whose entry has gone shows just that.
  CustomDraw = true;
  // The focused row is drawn as selected too, even when it is not in the selection.
  const bool Selected = Sender->GetSelected(Node) || Sender->GetFocusedNode() == Node;
  if (Selected) {
    const bool Focused = FCallStackTree->Focused() && vcl::Screen->GetActiveControl() == FCallStackTree;
    PaintThemedCellBackground(Canvas, ItemRect, Focused);
  } else {
    Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsSolid);
    Canvas->GetBrush()->SetColor(FCallStackTree->GetColor());
    Canvas->FillRect(ItemRect);
  }
  rtl::IPtr<ICallStackEntry> Entry = NodeEntry(Node);
  if (!Entry) return;
  const int H = ItemRect.Height();
  // With a row height of 20 this is 14: the width of the dot's cell and also the indent of child
  // rows.
  const int Dot = static_cast<int>(std::lround(0.7 * H));
  // Rows at any depth below the top get the same single shift, so deeper levels do not move
  // further right.
  const int Shift = Sender->GetNodeLevel(Node) > 0 ? Dot : 0;
  const int L = ItemRect.Left + Shift;
  const rtl::TRect Glyph(L, ItemRect.Top, L + H, ItemRect.Top + H);
  const rtl::TRect DotCell(L, ItemRect.Top, L + Dot, ItemRect.Bottom);
  const vcl::TColor Text = vcl::ColorToRGB(vcl::clWindowText), Window = vcl::ColorToRGB(vcl::clWindow);
  if (Sender->GetHasChildren(Node)) {
    const vcl::TColor Chevron = penmark::InterpolateColor(Text, Window, 0.4);
    if (Sender->GetExpanded(Node)) {
      PaintExpandedChevron(Canvas, Glyph, Chevron);
    } else {
      PaintCollapsedChevron(Canvas, Glyph, Chevron);
    }
  } else {
    // A dot in the thread's colour marks entries with debuggable source; other entries, or a frame
    // without a thread, get grey.
    PaintCallStackEntryDot(Canvas, DotCell,
                           Entry->IsDebuggableSource() && FThread ? FThread->GetUIColor() : static_cast<vcl::TColor>(0x808080));
  }
  Canvas->SetFont(FCallStackTree->GetFont());
  Canvas->GetFont()->SetColor(Text);
  // A clear brush lets the text sit on the background already painted, without a box behind it.
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  const std::string Description = Entry->GetDescription();
  // Centres the text, then lifts it by one pixel: a row of 20 and text of 15 give 2 - 1 = 1 below
  // the row's top.
  const int TextTop = ItemRect.Top + (H - Canvas->TextHeight(Description)) / 2 - 1;
  // With the row at left 0 and height 20, text starts at 15 for a top-level row and at 29 for a
  // child, leaving the glyph cell free.
  Canvas->TextOut(L + Dot + 1, TextTop, Description);
}

}  // namespace loomwatch
