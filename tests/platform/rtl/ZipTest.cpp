// Reading zip archives whose entries unpack to far more than the archive holds: a few megabytes of
// deflated zeros declare gigabytes, and an entry's header may understate what its data unpacks to.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "rtl/Zip.h"

namespace rtl {
namespace {

constexpr uint32_t MiB = 1 << 20;

// Raw deflate data of AMiBs mebibytes of zeros, made from one flushed block repeated (a full flush
// leaves the compressor as it started), with its CRC-32.
struct TDeflatedZeros {
  std::vector<uint8_t> Data;
  uint32_t Crc = 0;
};

TDeflatedZeros DeflatedZeros(uint32_t AMiBs) {
  const std::vector<uint8_t> Zeros(MiB, 0);
  z_stream Z{};
  EXPECT_EQ(deflateInit2(&Z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> Block(MiB), Last(64);
  Z.next_in = const_cast<Bytef*>(Zeros.data());
  Z.avail_in = MiB;
  Z.next_out = Block.data();
  Z.avail_out = MiB;
  EXPECT_EQ(deflate(&Z, Z_FULL_FLUSH), Z_OK);
  Block.resize(MiB - Z.avail_out);
  Z.next_out = Last.data();
  Z.avail_out = static_cast<uInt>(Last.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Last.resize(Last.size() - Z.avail_out);
  deflateEnd(&Z);
  TDeflatedZeros Out;
  const uLong BlockCrc = crc32(0, Zeros.data(), MiB);
  for (uint32_t I = 0; I < AMiBs; ++I) {
    Out.Data.insert(Out.Data.end(), Block.begin(), Block.end());
    Out.Crc = static_cast<uint32_t>(crc32_combine(Out.Crc, BlockCrc, MiB));
  }
  Out.Data.insert(Out.Data.end(), Last.begin(), Last.end());
  return Out;
}

void Put(std::string& Out, uint64_t AValue, int ABytes) {
  for (int I = 0; I < ABytes; ++I) Out += static_cast<char>((AValue >> (8 * I)) & 0xFF);
}

// An archive of one deflated entry whose headers declare ADeclaredSize bytes.
std::string Archive(const std::string& AName, const TDeflatedZeros& AData, uint32_t ADeclaredSize) {
  auto Fields = [&](std::string& Out) {
    Put(Out, 20, 2);  // version needed
    Put(Out, 0, 2);   // flags
    Put(Out, 8, 2);   // deflated
    Put(Out, 0, 2);   // time
    Put(Out, 0x21, 2);
    Put(Out, AData.Crc, 4);
    Put(Out, AData.Data.size(), 4);
    Put(Out, ADeclaredSize, 4);
    Put(Out, AName.size(), 2);
    Put(Out, 0, 2);  // extra field
  };
  std::string Out;
  Put(Out, 0x04034b50, 4);
  Fields(Out);
  Out += AName;
  Out.append(AData.Data.begin(), AData.Data.end());
  const size_t Directory = Out.size();
  Put(Out, 0x02014b50, 4);
  Put(Out, 20, 2);  // made by
  Fields(Out);
  Put(Out, 0, 2);  // comment
  Put(Out, 0, 2);  // disk
  Put(Out, 0, 2);  // internal attributes
  Put(Out, 0, 4);  // external attributes
  Put(Out, 0, 4);  // offset of the local header
  Out += AName;
  const size_t DirectorySize = Out.size() - Directory;
  Put(Out, 0x06054b50, 4);
  Put(Out, 0, 4);
  Put(Out, 1, 2);
  Put(Out, 1, 2);
  Put(Out, DirectorySize, 4);
  Put(Out, Directory, 4);
  Put(Out, 0, 2);
  return Out;
}

class ZipTest : public ::testing::Test {
protected:
  std::string Write(const std::string& AName, const std::string& ABytes) {
    const std::filesystem::path P = std::filesystem::temp_directory_path() /
                                    ("ov-zip-" + std::to_string(::getpid()) + "-" + AName);
    std::FILE* F = std::fopen(P.c_str(), "wb");
    EXPECT_TRUE(F);
    std::fwrite(ABytes.data(), 1, ABytes.size(), F);
    std::fclose(F);
    FFiles.push_back(P);
    return P.string();
  }
  void TearDown() override {
    for (const auto& P : FFiles) std::filesystem::remove(P);
  }
  std::vector<std::filesystem::path> FFiles;
};

TEST_F(ZipTest, AnEntryOfGigabytesOfZerosIsRefusedBeforeItIsRead) {
  const struct {
    const char* Name;
    uint32_t MiBs;  // unpacked; the archive holds about a thousandth of it
  } Cases[] = {{"1 MB holding 1 GiB", 1024}, {"3 MB holding 3 GB", 2861}};
  for (const auto& C : Cases) {
    const TDeflatedZeros Data = DeflatedZeros(C.MiBs);
    ASSERT_LT(Data.Data.size(), uint64_t{C.MiBs} * 1100) << C.Name;
    TZipFile Zip;
    Zip.Open(Write("big.zip", Archive("floor.png", Data, C.MiBs * MiB)), TZipMode::zmRead);
    ASSERT_EQ(Zip.IndexOf("floor.png"), 0) << C.Name;
    try {
      Zip.Read("floor.png");
      ADD_FAILURE() << C.Name << " was read whole";
    } catch (const EZipException& E) {
      EXPECT_NE(std::string(E.what()).find("floor.png: it holds " + std::to_string(uint64_t{C.MiBs} * MiB) + " bytes"),
                std::string::npos)
          << E.what();
    }
  }
}

TEST_F(ZipTest, AnEntryUnpackingToMoreOrLessThanItDeclaresIsRefused) {
  const TDeflatedZeros Gigabyte = DeflatedZeros(1024);
  TZipFile Zip;
  // Read as far as the declared kilobyte, not to the gigabyte the data holds.
  Zip.Open(Write("lying.zip", Archive("floor.png", Gigabyte, 1000)), TZipMode::zmRead);
  EXPECT_THROW(Zip.Read("floor.png"), EZipException);

  const TDeflatedZeros Three = DeflatedZeros(3);
  Zip.Open(Write("short.zip", Archive("floor.png", Three, 4 * MiB)), TZipMode::zmRead);
  EXPECT_THROW(Zip.Read("floor.png"), EZipException);

  // An entry that tells the truth is read, up to the limit.
  Zip.Open(Write("true.zip", Archive("floor.png", Three, 3 * MiB)), TZipMode::zmRead);
  const std::vector<uint8_t> Bytes = Zip.Read("floor.png");
  EXPECT_EQ(Bytes.size(), 3u * MiB);
  EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), static_cast<std::ptrdiff_t>(Bytes.size()));
}

}  // namespace
}  // namespace rtl
