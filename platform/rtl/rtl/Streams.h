#pragma once
// Byte streams: TStream, the abstract stream with a position, TMemoryStream, its in-memory form, and
// TFileStream, a stream on an open file.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Object.h"

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  OV_CLASS(TStream, TObject)
public:
  // Up to Count bytes; the number read (0 at the end).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // The number written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // The new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  // Exactly Count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position (Count 0: Source rewound and copied whole) in blocks of
  // BufferSize bytes; the number copied.
  int64_t CopyFrom(TStream* Source, int64_t Count, int64_t BufferSize = 1 << 20);
  // Every byte from the start; the position is restored afterwards.
  std::vector<uint8_t> GetBytes();
};

class TMemoryStream : public TStream {
  OV_CLASS(TMemoryStream, TStream)
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> Bytes) : FData(std::move(Bytes)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;
  void Clear();
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromStream(TStream* Source);
  void LoadFromFile(const std::string& FileName);

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// Open modes, combined as in the class library: one access mode with one share mode, or fmCreate.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;  // creates or truncates, then read-write

class TFileStream : public TStream {
  OV_CLASS(TFileStream, TStream)
public:
  // EFOpenError "Cannot open file "<name>". <reason>" or EFCreateError "Cannot create file ...".
  // Share modes have no effect on this platform.
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& GetFileName() const { return FFileName; }

private:
  std::string FFileName;
  int FHandle = -1;
};

}  // namespace rtl
