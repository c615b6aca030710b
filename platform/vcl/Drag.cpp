// Drag and drop between the controls of the application.
#include <cstdlib>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace vcl {

namespace {

// The one drag there can be at a time.
struct TDragOperation {
  TControl* Source = nullptr;
  bool Started = false;           // past the threshold (or immediate)
  int Threshold = 0;
  rtl::TPoint StartPos;           // screen
  TControl* Target = nullptr;     // under the mouse, asked last
  bool Accepted = false;
};
TDragOperation Drag;

void Leave(const rtl::TPoint& Screen) {
  if (!Drag.Target) return;
  TControl* T = Drag.Target;
  Drag.Target = nullptr;
  bool Accept = false;
  const rtl::TPoint P = T->ScreenToClient(Screen);
  T->DragOver(Drag.Source, P.X, P.Y, TDragState::dsDragLeave, Accept);
  Drag.Accepted = false;
}

void ReleaseDragCapture(TControl* Source) {
  if (auto* W = dynamic_cast<TWinControl*>(Source); W && W->HandleAllocated() && win::GetCapture() == W->GetHandle())
    win::ReleaseCapture();
}

void Finish(TControl* Target, const rtl::TPoint& Screen) {
  TControl* Source = Drag.Source;
  Drag = TDragOperation();
  if (!Source) return;
  ReleaseDragCapture(Source);
  rtl::TPoint P = Target ? Target->ScreenToClient(Screen) : Screen;
  if (Target) Target->DragDrop(Source, P.X, P.Y);
  if (Source->OnEndDrag) Source->OnEndDrag(Source, Target, P.X, P.Y);
}

}  // namespace

// The drag's share of a mouse message for the control that has the mouse: answers whether the drag
// took the message.
bool DragMouseMessage(TControl* Control, win::UINT Msg, const rtl::TPoint& Client) {
  if (Msg == win::WM_LBUTTONDOWN && Control->GetDragMode() == TDragMode::dmAutomatic && !Drag.Source) {
    Control->BeginDrag(false);
    // The threshold counts from where the button went down, not from where the mouse is now.
    Drag.StartPos = Control->ClientToScreen(Client);
    return false;
  }
  if (Drag.Source != Control) return false;
  const rtl::TPoint Screen = Control->ClientToScreen(Client);
  if (Msg == win::WM_MOUSEMOVE) {
    if (!Drag.Started) {
      if (std::abs(Screen.X - Drag.StartPos.X) <= Drag.Threshold && std::abs(Screen.Y - Drag.StartPos.Y) <= Drag.Threshold)
        return false;
      Drag.Started = true;
    }
    TControl* Under = FindDragTarget(Screen, false);
    if (Under != Drag.Target) {
      Leave(Screen);
      Drag.Target = Under;
      if (Under) {
        const rtl::TPoint P = Under->ScreenToClient(Screen);
        Drag.Accepted = false;
        Under->DragOver(Drag.Source, P.X, P.Y, TDragState::dsDragEnter, Drag.Accepted);
      }
    } else if (Under) {
      const rtl::TPoint P = Under->ScreenToClient(Screen);
      Drag.Accepted = false;
      Under->DragOver(Drag.Source, P.X, P.Y, TDragState::dsDragMove, Drag.Accepted);
    }
    return true;
  }
  if (Msg == win::WM_LBUTTONUP) {
    if (!Drag.Started) {
      Drag = TDragOperation();
      ReleaseDragCapture(Control);
      return false;  // a click, not a drag
    }
    Control->EndDrag(true);
    return true;
  }
  return false;
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (Drag.Source) return;
  Drag = TDragOperation();
  Drag.Source = this;
  Drag.Started = Immediate;
  Drag.Threshold = Threshold >= 0 ? Threshold : win::GetSystemMetrics(win::SM_CXDRAG);
  win::GetCursorPos(&Drag.StartPos);
  // The source keeps the mouse until the release, wherever it goes.
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated()) win::SetCapture(W->GetHandle());
}

void TControl::EndDrag(bool Drop) {
  if (Drag.Source != this) return;
  rtl::TPoint Screen;
  win::GetCursorPos(&Screen);
  TControl* Target = Drop && Drag.Started && Drag.Accepted ? Drag.Target : nullptr;
  if (!Target) Leave(Screen);
  Finish(Target, Screen);
}

bool TControl::Dragging() const { return Drag.Source == this && Drag.Started; }

void TControl::DragOver(rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(rtl::TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// A control that dies takes its drag with it.
void ForgetDragControl(TControl* Control) {
  if (Drag.Source == Control) Drag = TDragOperation();
  if (Drag.Target == Control) {
    Drag.Target = nullptr;
    Drag.Accepted = false;
  }
}

// Escape while dragging cancels.
bool DragKey(uint16_t Key) {
  if (!Drag.Source || !Drag.Started || Key != win::VK_ESCAPE) return false;
  Drag.Source->EndDrag(false);
  return true;
}

}  // namespace vcl
