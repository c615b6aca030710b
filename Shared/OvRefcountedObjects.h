#pragma once
// Bases for objects that implement interfaces but whose lifetime their owner controls: references
// handed out never free them (AddRef and Release answer -1).
#include "rtl/Classes.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

class TNonRefcountedObject : public rtl::TObject, public rtl::IInterface {
  OV_CLASS(TNonRefcountedObject, rtl::TObject)
public:
  // Only the object's own interface table is consulted.
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;
};

class TNonRefcountedComponent : public rtl::TComponent {
  OV_CLASS(TNonRefcountedComponent, rtl::TComponent)
public:
  using rtl::TComponent::TComponent;
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
};

}  // namespace penmark
