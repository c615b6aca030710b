/*
 * Ties the scene's timer and repaint requests to VCL and paints a scene onto a control. A tick
 * passes from the VCL timer through TimerTriggered to the handler. A repaint request ends in the
 * control's own Invalidate, while PaintSceneOnControl prepares the canvas, points the layer at it
 * and then lets the scene paint.
 */
#include "beacon/designer/Wardling.Editor.Scene.VCL.h"

#include "rtl/ClassBuilder.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TVCLTimer, "Wardling.Editor.Scene.VCL") {}
OV_DEFINE_CLASS(TInvalidateRegionVCL, "Wardling.Editor.Scene.VCL") {}

TVCLTimer::TVCLTimer() : FTimer(rtl::Create<vcl::TTimer>(nullptr)) {
  // A VCL timer starts enabled; this one waits for SetEnabled(true).
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(rtl::MakeMethod(this, &TVCLTimer::TimerTriggered));
}

// Freeing the VCL timer stops its window timer, so no tick reaches a dead object.
TVCLTimer::~TVCLTimer() { rtl::FreeAndNil(FTimer); }

void TVCLTimer::SetEnabled(bool AValue) { FTimer->SetEnabled(AValue); }
bool TVCLTimer::GetEnabled() { return FTimer->GetEnabled(); }
void TVCLTimer::SetInterval(uint32_t AValue) { FTimer->SetInterval(AValue); }
uint32_t TVCLTimer::GetInterval() { return FTimer->GetInterval(); }

void TVCLTimer::TimerTriggered(rtl::TObject*) {
  if (!FOnTimer) return;
  // The handler may drop the last reference to this timer.
  const rtl::IPtr<ITimer> Self(this);
  FOnTimer(this);
}

void TInvalidateRegionVCL::InvalidateRect(const rtl::TRectF&) { Invalidate(); }

// VCL only marks the window as needing paint, so several requests before the next paint message
// end in one repaint.
void TInvalidateRegionVCL::Invalidate() { FControl->Invalidate(); }

rtl::IPtr<IInvalidateRegion> TVCLInvlaidator::Create(vcl::TWinControl* AControl) {
  return rtl::NewAs<IInvalidateRegion, TInvalidateRegionVCL>(AControl);
}

void PaintSceneOnControl(const rtl::IPtr<IDesigningObject>& AScene, const rtl::IPtr<ILayer>& ALayer,
                         const rtl::IPtr<ICanvas>& ACanvas, vcl::TWinControl* AControl, vcl::TCanvas* AControlCanvas,
                         vcl::TFont* AFont) {
  AControlCanvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  AControlCanvas->GetFont()->Assign(AFont);
  // Must follow Assign, which copies AFont's colour too; AFont itself stays unchanged.
  AControlCanvas->GetFont()->SetColor(vcl::clBlack);
  // Reading the canvas handle selects its current font and brush into the device context, so both
  // are set before this.
  ALayer->UpdateCanvasHandle(reinterpret_cast<uintptr_t>(AControlCanvas->GetHandle()));
  ALayer->UpdateCanvasObject(AControlCanvas);
  ALayer->UpdateViewHandle(reinterpret_cast<uintptr_t>(AControl->GetHandle()));
  AScene->PaintScene(ALayer, ACanvas);
}

}  // namespace wardling::editor

