#pragma once
// Mouse buttons, shift states and the control classes. Controls are components: their owner frees
// them. Geometry, parenting and windows arrive with the host's forms.
#include "rtl/Classes.h"
#include "rtl/Set.h"

namespace vcl {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::TSet<TShiftStateItem>;

class TControl : public rtl::TComponent {
  OV_CLASS(TControl, rtl::TComponent)
public:
  explicit TControl(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
};

class TWinControl : public TControl {
  OV_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(rtl::TComponent* AOwner = nullptr) : TControl(AOwner) {}
};

}  // namespace vcl
