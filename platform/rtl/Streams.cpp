/*
 * Moves bytes through streams in memory and in POSIX files. TStream builds whole-buffer transfers,
 * copying and size queries on Read, Write and Seek; as a read or write may handle fewer bytes than
 * asked, ReadBuffer and WriteBuffer repeat it until done or raise an error. The position is shared
 * state: a transfer starts where the last one left off. GetSize and GetBytes move it and put it
 * back, while CopyFrom and LoadFromStream leave the source where reading ended.
 */
#include "rtl/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace rtl {

OV_DEFINE_CLASS(TStream, "System.Classes") {}
OV_DEFINE_CLASS(TMemoryStream, "System.Classes") {}
OV_DEFINE_CLASS(TFileStream, "System.Classes") {}

int64_t TStream::GetSize() {
  int64_t Pos = Seek(0, TSeekOrigin::soCurrent);
  int64_t Size = Seek(0, TSeekOrigin::soEnd);
  Seek(Pos, TSeekOrigin::soBeginning);
  return Size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  auto* P = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    int64_t N = Read(P, Count);
    // 0 means the end of the data or, for a file, an error too; without this test the loop would
    // not finish.
    if (N <= 0) throw EReadError("Stream read error");
    P += N;
    Count -= N;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  const auto* P = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    int64_t N = Write(P, Count);
    if (N <= 0) throw EWriteError("Stream write error");
    P += N;
    Count -= N;
  }
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count, int64_t BufferSize) {
  // A Count of 0 stands for the whole source from its start, whatever its position.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  // No larger than the copy needs, and 1 byte when the source is empty. BufferSize must be 1 or
  // more. 100000 bytes with a BufferSize of 65536 go in two rounds, 65536 and 34464.
  std::vector<uint8_t> Buffer(static_cast<size_t>(std::clamp<int64_t>(std::min(Count, BufferSize), 1, BufferSize)));
  int64_t Done = 0;
  while (Done < Count) {
    int64_t N = std::min<int64_t>(Count - Done, static_cast<int64_t>(Buffer.size()));
    Source->ReadBuffer(Buffer.data(), N);
    WriteBuffer(Buffer.data(), N);
    Done += N;
  }
  return Done;
}

std::vector<uint8_t> TStream::GetBytes() {
  int64_t Pos = GetPosition();
  std::vector<uint8_t> Out(static_cast<size_t>(GetSize()));
  SetPosition(0);
  try {
    ReadBuffer(Out.data(), static_cast<int64_t>(Out.size()));
  } catch (...) {
    SetPosition(Pos);
    throw;
  }
  SetPosition(Pos);
  return Out;
}

// --- TMemoryStream ------------------------------------------------------------------------------------

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // A position past the end makes the difference negative, which counts as 0. With 10 bytes,
  // position 8 and Count 5, N is 2.
  int64_t N = std::clamp<int64_t>(GetSize() - FPosition, 0, std::max<int64_t>(Count, 0));
  if (N > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // Writing past the end first fills the gap with zero bytes.
  if (FPosition + Count > GetSize()) FData.resize(static_cast<size_t>(FPosition + Count));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = Origin == TSeekOrigin::soBeginning ? 0 : Origin == TSeekOrigin::soCurrent ? FPosition : GetSize();
  // A target before the start becomes 0; one past the end is allowed, and the stream grows when
  // something is written there.
  FPosition = std::max<int64_t>(Base + Offset, 0);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  // GetSize is the new size here: shrinking pulls the position back to the end, growing leaves it.
  FPosition = std::min(FPosition, GetSize());
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Source) {
  Source->SetPosition(0);
  std::vector<uint8_t> Bytes(static_cast<size_t>(Source->GetSize()));
  Source->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Replaced after the whole read has succeeded, so a read error leaves the old contents.
  FData = std::move(Bytes);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&F);
}

// --- TFileStream --------------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  if (Mode == fmCreate) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    return;
  }
  // The low two bits choose the access; values other than write and read-write open for reading.
  int Access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  FHandle = ::open(FileName.c_str(), Access | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  ssize_t N;
  // A signal may interrupt the call before any byte has moved; it is then repeated.
  do N = ::read(FHandle, Buffer, static_cast<size_t>(Count));
  while (N < 0 && errno == EINTR);
  // An error looks like the end of the file here; ReadBuffer turns both into EReadError.
  return N < 0 ? 0 : N;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  ssize_t N;
  do N = ::write(FHandle, Buffer, static_cast<size_t>(Count));
  while (N < 0 && errno == EINTR);
  return N < 0 ? 0 : N;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t R = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
  return R < 0 ? -1 : R;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) throw EStreamError(std::strerror(errno));
}

}  // namespace rtl
