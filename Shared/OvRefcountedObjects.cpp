/*
 * Answers interface queries for objects that their owner frees, turning the result of GetInterface
 * into the COM codes S_OK and E_NOINTERFACE.
 */
#include "Shared/OvRefcountedObjects.h"

#include "rtl/ClassBuilder.h"

namespace penmark {

OV_DEFINE_CLASS(TNonRefcountedObject, "OvRefcountedObjects") {}
OV_DEFINE_CLASS(TNonRefcountedComponent, "OvRefcountedObjects") {}

rtl::HRESULT TNonRefcountedObject::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  return GetInterface(IID, Obj) ? rtl::S_OK : rtl::E_NOINTERFACE;
}

bool TNonRefcountedObject::GetInterface(const rtl::TGUID& IID, void** Obj) {
  // The base interface is answered here with the object itself; other ids go to the inherited
  // lookup. No reference is taken, as AddRef counts nothing in this class.
  if (IID == rtl::IInterface::IID) {
    *Obj = static_cast<rtl::IInterface*>(this);
    return true;
  }
  return rtl::TObject::GetInterface(IID, Obj);
}

rtl::HRESULT TNonRefcountedComponent::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  return GetInterface(IID, Obj) ? rtl::S_OK : rtl::E_NOINTERFACE;
}

}  // namespace penmark
