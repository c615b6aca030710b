/*
 * Builds and shows one reusable popup menu for a breakpoint and writes the user's choices back to
 * it. Each show stores the breakpoint, empties the menu, the image list and the name list, and
 * fills them again from the current process's threads. The click handlers run later and know only
 * the stored breakpoint and the clicked item's tag, so tags and FThreadNames must be filled
 * together. The menu and images belong to the main form, which may free them first; free
 * notifications then clear the pointers, and building and showing do nothing.
 */
#include "Loomwatch/Source/OvDebugBreakpointMenu.h"

#include <exception>
#include <memory>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace loomwatch {

using rtl::IPtr;
using namespace hostapi;

OV_DEFINE_CLASS(TBreakpointPropertiesMenu, "OvDebugBreakpointMenu") {}

namespace {

// Set by the first show and cleared by the finalization, which also frees the object.
TBreakpointPropertiesMenu* GMenu = nullptr;

// A caption shows the text itself: '&' would mark a hot key.
std::string CaptionText(const std::string& Text) { return rtl::StringReplace(Text, "&", "&&", rtl::rfReplaceAll); }

// Owner decides who frees the item, Parent where it appears; an ImageIndex of -1 means no image.
vcl::TMenuItem* AddItem(vcl::TMenuItem* Parent, rtl::TComponent* Owner, const std::string& Caption, int ImageIndex = -1) {
  auto* Item = rtl::Create<vcl::TMenuItem>(Owner);
  Item->SetCaption(Caption);
  Item->SetImageIndex(ImageIndex);
  Parent->Add(Item);
  return Item;
}

// A separator line followed by a disabled item, which serves as a heading that cannot be chosen.
void AddLabel(vcl::TMenuItem* Parent, rtl::TComponent* Owner, const std::string& Caption) {
  AddItem(Parent, Owner, vcl::cLineCaption);
  AddItem(Parent, Owner, Caption)->SetEnabled(false);
}

// A fully transparent bitmap of the image list's size.
std::unique_ptr<vcl::TBitmap> EmptyImage(vcl::TImageList* List) {
  auto B = std::make_unique<vcl::TBitmap>(List->GetWidth(), List->GetHeight());
  B->SetPixelFormat(vcl::TPixelFormat::pf32bit);
  B->Fill(vcl::clNone);
  return B;
}

int MainFormScale(int Value) {
  vcl::TCustomForm* Main = vcl::Application ? vcl::Application->GetMainForm() : nullptr;
  return ScaleValue(Main, Value);
}

}  // namespace

TBreakpointPropertiesMenu::TBreakpointPropertiesMenu() {
  rtl::TComponent* Owner = vcl::Application ? vcl::Application->GetMainForm() : nullptr;
  FImageList = rtl::Create<vcl::TImageList>(Owner);
  // Asks for a call to Notification when the list is freed elsewhere, for example with the main
  // form; without it the destructor would free it a second time.
  FImageList->FreeNotification(this);
  FMenu = rtl::Create<vcl::TPopupMenu>(Owner);
  FMenu->SetName(BreakpointMenuName);
  FMenu->SetImages(FImageList);
  FMenu->FreeNotification(this);
}

TBreakpointPropertiesMenu::~TBreakpointPropertiesMenu() {
  FBreakpoint.Reset();
  FThreadNames.clear();
  if (vcl::TPopupMenu* M = FMenu) {
    // The field is cleared and the notification withdrawn before the free, so Notification has
    // nothing left to do for this object. The menu goes before the image list it draws from.
    FMenu = nullptr;
    M->RemoveFreeNotification(this);
    M->Free();
  }
  if (vcl::TImageList* L = FImageList) {
    FImageList = nullptr;
    L->RemoveFreeNotification(this);
    L->Free();
  }
}

void TBreakpointPropertiesMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  rtl::TComponent::Notification(AComponent, Operation);
  if (Operation != rtl::TOperation::opRemove) return;
  if (AComponent == FMenu) FMenu = nullptr;
  if (AComponent == FImageList) FImageList = nullptr;
}

void TBreakpointPropertiesMenu::ShowBreakpointPropertiesMenu(IHSABreakpoint* Breakpoint, vcl::TControl* Control,
                                                             const rtl::TPoint& Location) {
  OV_ASSERT(Breakpoint != nullptr);
  if (!Breakpoint) return;
  if (!GMenu) GMenu = rtl::Create<TBreakpointPropertiesMenu>();
  GMenu->Build(Breakpoint);
  // Nil when the main form has already freed the menu; Build has then returned early too.
  if (!GMenu->FMenu) return;
  // Without a control, Location is taken as screen coordinates.
  const rtl::TPoint Screen = Control ? Control->ClientToScreen(Location) : Location;
  GMenu->FMenu->Popup(Screen.X, Screen.Y);
}

// --- images --------------------------------------------------------------------------------------

int TBreakpointPropertiesMenu::AddGlyphImage(int State, vcl::TColor Color) {
  std::unique_ptr<vcl::TBitmap> B = EmptyImage(FImageList);
  PaintBreakpointGlyph(B->GetCanvas(), rtl::TRect(0, 0, B->GetWidth(), B->GetHeight()), State, 0, Color, nullptr);
  // The position in the image list is returned for use as a menu item's image index.
  return FImageList->Add(B.get());
}

int TBreakpointPropertiesMenu::AddCircleImage(vcl::TColor Color) {
  std::unique_ptr<vcl::TBitmap> B = EmptyImage(FImageList);
  PaintFilledCircle(B->GetCanvas(), rtl::TRect(0, 0, B->GetWidth(), B->GetHeight()), Color, Color);
  return FImageList->Add(B.get());
}

int TBreakpointPropertiesMenu::AddQuestionImage() {
  std::unique_ptr<vcl::TBitmap> B = EmptyImage(FImageList);
  vcl::TCanvas* C = B->GetCanvas();
  const rtl::TRect R(0, 0, B->GetWidth(), B->GetHeight());
  // No theme colours reach a plug-in here: the system's menu colours stand in for the theme's.
  C->GetBrush()->SetColor(vcl::clMenu);
  C->FillRect(R);
  C->GetFont()->Assign(vcl::Screen->GetMessageFont());
  C->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
  C->GetFont()->SetColor(vcl::clGrayText);
  // A clear brush keeps TextOut from painting its own background box. The mark is centred: in a
  // width of 16, a text 6 wide starts at 5.
  C->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  C->TextOut((R.Width() - C->TextWidth("?")) / 2, (R.Height() - C->TextHeight("?")) / 2, "?");
  return FImageList->Add(B.get());
}

// --- building ------------------------------------------------------------------------------------

void TBreakpointPropertiesMenu::Build(IHSABreakpoint* Breakpoint) {
  OV_ASSERT(Breakpoint != nullptr);
  if (!FMenu || !FImageList || !Breakpoint) return;
  // The counted reference keeps the breakpoint alive until a click, and on until the next build or
  // the destructor.
  FBreakpoint = IPtr<IHSABreakpoint>(Breakpoint);
  FMenu->Items()->Clear();
  FImageList->Clear();
  // Slot 0 is a filler, so the first real name gets index 1 and tag -1, and tag 0 stays free for
  // "All".
  FThreadNames.assign(1, std::string());
  const int Size = MainFormScale(16);
  // The size must be set before any image is added, because EmptyImage takes each bitmap's size
  // from the list.
  FImageList->SetSize(Size, Size);

  const uint8_t State = BreakpointDisplayState(Breakpoint);
  vcl::TMenuItem* Enabled = AddItem(FMenu->Items(), FMenu, "Enabled", AddGlyphImage(State, NoThreadColor));
  // The mark shows the enabled flag, which the click inverts, also for a breakpoint the current
  // process has no code for (its image shows that).
  Enabled->SetChecked(Breakpoint->GetEnabled());
  Enabled->OnClick = rtl::MakeMethod(this, &TBreakpointPropertiesMenu::EnabledClick);
  AddItem(FMenu->Items(), FMenu, "Breakpoint Properties...")->OnClick =
      rtl::MakeMethod(this, &TBreakpointPropertiesMenu::PropertiesClick);
  AddItem(FMenu->Items(), FMenu, vcl::cLineCaption);
  vcl::TMenuItem* Affinity = AddItem(FMenu->Items(), FMenu, "Thread Affinity");
  BuildAffinityMenu(Affinity, Breakpoint->GetThreadCondition());
  // The submenu's own item borrows the image of its first checked child, so the current affinity
  // shows without opening it. Several children can be checked, for instance two threads sharing a
  // name.
  for (int K = 0; K < Affinity->Count(); ++K)
    if (Affinity->Items(K)->GetChecked()) {
      Affinity->SetImageIndex(Affinity->Items(K)->GetImageIndex());
      break;
    }
}

void TBreakpointPropertiesMenu::BuildAffinityMenu(vcl::TMenuItem* Parent, const std::string& Condition) {
  // Only this trimmed copy is compared; the breakpoint's own condition stays untouched until a
  // click.
  const std::string C = rtl::Trim(Condition);
  const auto OnAffinity = rtl::MakeMethod(this, &TBreakpointPropertiesMenu::AffinityClick);
  const auto OnCustom = rtl::MakeMethod(this, &TBreakpointPropertiesMenu::CustomClick);

  vcl::TMenuItem* All = AddItem(Parent, FMenu, "All", AddGlyphImage(BreakpointEnabled, NoThreadColor));
  All->SetChecked(C.empty());
  All->SetTag(0);
  All->OnClick = OnAffinity;

  IOvProcess* Process = ProcessList() ? ProcessList()->GetCurrentProcess() : nullptr;
  const std::vector<IPtr<IOvThread>> Threads = Process ? Process->GetThreads() : std::vector<IPtr<IOvThread>>();
  AddLabel(Parent, FMenu, "By Thread Name:");
  bool NameChecked = false;
  for (const IPtr<IOvThread>& T : Threads) {
    const std::string Name = T->GetName();
    // Threads without a name appear only in the list by id below.
    if (Name.empty()) continue;
    vcl::TMenuItem* Item = AddItem(Parent, FMenu, CaptionText(Name), AddCircleImage(T->GetUIColor()));
    const bool Checked = ConditionSelectsThreadName(C, Name);
    NameChecked = NameChecked || Checked;
    Item->SetChecked(Checked);
    FThreadNames.push_back(Name);
    // The negated index marks a name item: with the filler and one name the size is 2, so the tag
    // is -1. The name is looked up there rather than read from the caption, where '&' has been
    // doubled.
    Item->SetTag(-static_cast<intptr_t>(FThreadNames.size() - 1));
    Item->OnClick = OnAffinity;
  }
  // A condition that names no thread of the process keeps an item of its own.
  if (!C.empty() && !IsInteger(C) && !NameChecked) {
    vcl::TMenuItem* Item = AddItem(Parent, FMenu, CaptionText(C), AddCircleImage(ThreadNotFoundColor));
    Item->SetChecked(true);
    FThreadNames.push_back(C);
    Item->SetTag(-static_cast<intptr_t>(FThreadNames.size() - 1));
    // Clicking this item opens the input box with the present condition, so it can be edited;
    // CustomClick does not read the tag.
    Item->OnClick = OnCustom;
  }
  AddItem(Parent, FMenu, "Custom...", AddQuestionImage())->OnClick = OnCustom;

  AddLabel(Parent, FMenu, "By Thread ID:");
  if (Threads.empty()) {
    AddItem(Parent, FMenu, "(no running threads)")->SetEnabled(false);
    return;
  }
  for (const IPtr<IOvThread>& T : Threads) {
    const std::string Name = T->GetName();
    std::string Caption = std::to_string(T->GetThreadID());
    if (!Name.empty()) Caption += " (" + Name + ")";
    vcl::TMenuItem* Item = AddItem(Parent, FMenu, CaptionText(Caption), AddCircleImage(T->GetUIColor()));
    Item->SetChecked(ConditionSelectsThreadId(C, T->GetThreadID()));
    // A positive tag is the thread id itself, which keeps id items apart from "All" and the name
    // items.
    Item->SetTag(static_cast<intptr_t>(T->GetThreadID()));
    Item->OnClick = OnAffinity;
  }
}

// --- choices -------------------------------------------------------------------------------------

void TBreakpointPropertiesMenu::EnabledClick(rtl::TObject*) {
  // The flag is read at the click, not taken from the check mark, so a change made since the menu
  // was built is respected.
  if (FBreakpoint) FBreakpoint->SetEnabled(!FBreakpoint->GetEnabled());
}

void TBreakpointPropertiesMenu::PropertiesClick(rtl::TObject*) {
  if (FBreakpoint) FBreakpoint->EditProperties();
}

void TBreakpointPropertiesMenu::AffinityClick(rtl::TObject* Sender) {
  auto* Item = rtl::As<vcl::TMenuItem>(Sender);
  if (!FBreakpoint || !Item) return;
  // The sign tells the kind of item: 0 clears the condition, -2 sets FThreadNames[2], and 1234
  // sets the text "1234".
  const intptr_t Tag = Item->GetTag();
  if (Tag == 0) {
    FBreakpoint->SetThreadCondition("");
  } else if (Tag < 0) {
    const size_t K = static_cast<size_t>(-Tag);
    OV_ASSERT(K >= 1 && K < FThreadNames.size());
    // The range is tested again after the assertion, so a tag without a name leaves the condition
    // as it is.
    if (K >= 1 && K < FThreadNames.size()) FBreakpoint->SetThreadCondition(FThreadNames[K]);
  } else {
    FBreakpoint->SetThreadCondition(std::to_string(Tag));
  }
}

void TBreakpointPropertiesMenu::CustomClick(rtl::TObject*) {
  if (!FBreakpoint) return;
  const std::string Current = FBreakpoint->GetThreadCondition();
  const std::string Entered = vcl::InputBox(AffinityInputTitle, AffinityInputPrompt, Current);
  // InputBox returns the default text when cancelled, so an equal text means cancelled or
  // unchanged and nothing is written.
  if (Entered != Current) FBreakpoint->SetThreadCondition(Entered);
}

// --- the unit ------------------------------------------------------------------------------------

TBreakpointPropertiesMenu* BreakpointPropertiesMenu() { return GMenu; }

void InitializeOvDebugBreakpointMenu() { GMenu = nullptr; }

void FinalizeOvDebugBreakpointMenu() {
  TBreakpointPropertiesMenu* M = GMenu;
  // Cleared before the free, so BreakpointPropertiesMenu() already gives nil while the destructor
  // runs, and stays nil if it throws.
  GMenu = nullptr;
  try {
    if (M) M->Free();
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
