#pragma once
// A headless form: the root of a control tree, with a client-sized bitmap as its canvas, repaint
// bookkeeping, screenshots and injected mouse input (capture, hover, click).
#include <memory>
#include <string>

#include "fmx/Controls.h"

namespace fmx {

class TForm : public TFmxObject, public IScene {
  OV_CLASS(TForm, TFmxObject)
public:
  explicit TForm(rtl::TComponent* AOwner = nullptr);
  ~TForm() override;

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override { return TFmxObject::QueryInterface(IID, Obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;

  // IScene
  TCanvas* GetCanvas() override;
  void AddUpdateRect(const TRectF& R) override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  int GetClientWidth() const { return FClientWidth; }
  void SetClientWidth(int V);
  int GetClientHeight() const { return FClientHeight; }
  void SetClientHeight(int V);
  TAlphaColor GetFill() const { return FFill; }
  void SetFill(TAlphaColor V);
  bool IsCaptionStored() const { return !FCaption.empty(); }

  // Paints every control into the form's bitmap now.
  void PaintNow();
  // The picture of the form as it is now (painted first when something asked for a repaint).
  TBitmap& Screenshot();
  bool NeedsPaint() const { return FNeedsPaint; }
  int UpdateRectCount() const { return FUpdateRectCount; }

  // Injected input in client coordinates: a press goes to the control under the point and captures
  // the mouse until the release; moves tell controls when the mouse enters and leaves them.
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  void MouseMove(TShiftState Shift, float X, float Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  TControl* ObjectAtPoint(const TPointF& P);
  TControl* Captured() const { return FCaptured; }

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void DoRemoveObject(TFmxObject* AObject) override;

private:
  void Resized();
  std::string FCaption;
  int FClientWidth = 640, FClientHeight = 480;
  TAlphaColor FFill = TAlphaColors::White;
  std::unique_ptr<TBitmap> FBitmap;
  bool FNeedsPaint = true;
  int FUpdateRectCount = 0;
  TControl* FCaptured = nullptr;
  TControl* FHovered = nullptr;
};

}  // namespace fmx
