#pragma once
// The system's COM stream interface (IStream) and TStreamAdapter, which offers a TStream through it,
// so that a decoder taking an IStream reads a stream of the class library.
#include <cstdint>

#include "rtl/InterfacedObject.h"
#include "rtl/Interface.h"
#include "rtl/Streams.h"

namespace rtl {

// Only the operations the decoders call: sequential reads and seeks.
struct IStream : IInterface {
  static constexpr TGUID IID = OV_GUID("{0000000C-0000-0000-C000-000000000046}");
  // Up to Count bytes into Buffer; *Read (when given) is the number read. S_FALSE when fewer bytes
  // than asked were left.
  virtual HRESULT Read(void* Buffer, uint32_t Count, uint32_t* Read) = 0;
  // Origin 0 from the start, 1 from the current position, 2 from the end.
  virtual HRESULT Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition) = 0;
};

enum class TStreamOwnership { soReference, soOwned };

class TStreamAdapter : public TInterfacedObject, public IStream {
  OV_CLASS(TStreamAdapter, TInterfacedObject)
  OV_INTERFACES(TInterfacedObject, IStream)
public:
  TStreamAdapter(TStream* AStream, TStreamOwnership AOwnership) : FStream(AStream), FOwnership(AOwnership) {}
  ~TStreamAdapter() override;

  HRESULT Read(void* Buffer, uint32_t Count, uint32_t* Read) override;
  HRESULT Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition) override;

  TStream* Stream() const { return FStream; }

private:
  TStream* FStream;
  TStreamOwnership FOwnership;
};

}  // namespace rtl
