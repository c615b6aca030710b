#include "rtl/StreamAdapter.h"

#include <exception>

#include "rtl/ClassBuilder.h"

namespace rtl {

OV_DEFINE_CLASS(TStreamAdapter, "System.Classes") {}

TStreamAdapter::~TStreamAdapter() {
  if (FOwnership == TStreamOwnership::soOwned) delete FStream;
}

HRESULT TStreamAdapter::Read(void* Buffer, uint32_t Count, uint32_t* Read) {
  // A stream error becomes a failed read, as a COM call must not let an exception through.
  try {
    const int64_t Got = FStream ? FStream->Read(Buffer, Count) : 0;
    if (Read) *Read = static_cast<uint32_t>(Got);
    return Got == Count ? S_OK : S_FALSE;
  } catch (const std::exception&) {
    if (Read) *Read = 0;
    return E_FAIL;
  }
}

HRESULT TStreamAdapter::Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition) {
  if (!FStream || Origin > 2) return E_FAIL;
  try {
    const int64_t P = FStream->Seek(Move, static_cast<TSeekOrigin>(Origin));
    if (NewPosition) *NewPosition = static_cast<uint64_t>(P);
    return S_OK;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}

}  // namespace rtl
