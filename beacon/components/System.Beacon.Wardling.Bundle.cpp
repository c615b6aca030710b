/*
 * Keeps entries that are each known by a path and an id, with their bytes held in memory, copied
 * into a working directory or read from a zip file. Strings, files, id tables and XML all enter
 * through Record, which keeps the two lookup maps mirror images of each other, while streams and
 * bitmaps are stored under the id alone. Lookups turn a path into its id and prefer non-empty
 * bytes in memory over the working path. SetWorkingDirectory and SetWorkingFile set the mode flags
 * and FWorkingPath together, and the other methods branch on these.
 */
#include "beacon/components/System.Beacon.Wardling.Bundle.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.XML.h"
#include "rtl/ClassBuilder.h"
#include "rtl/NetEncoding.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Zip.h"

namespace wardling {

OV_DEFINE_CLASS(TBundle, "System.Beacon.Wardling.Bundle") {}

rtl::IPtr<IBundle> CreateBundleForCanvas(const rtl::IPtr<ICanvas>& ACanvas) {
  return rtl::NewAs<IBundle, TBundle>(ACanvas);
}

// Dropping the braces and hyphens from the 38-character GUID text leaves the 32 digits that
// IsValidBundleId accepts. AddString and AddFile test for the empty result and give up before
// changing anything.
std::string GenerateUUId() {
  std::string Text;
  try {
    Text = rtl::TGUID::NewGuid().ToString();
  } catch (const std::exception&) {
    return "";
  }
  std::string Id;
  for (char C : Text)
    if (C != '{' && C != '}' && C != '-') Id += C;
  return Id;
}

// Compares plain ASCII ranges, so the locale has no influence. Ids are appended to FWorkingPath to
// form file names, and this alphabet has no delimiter or dot. A GUID still in its braces fails on
// length alone.
bool IsValidBundleId(const std::string& AnId) {
  if (AnId.size() != 32) return false;
  for (char C : AnId)
    if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'))) return false;
  return true;
}

namespace {
// A count of 0 makes CopyFrom take the whole source from its start, in blocks of up to 1 MiB.
// Copying leaves the position at the end, hence the reset before the stream is handed over.
std::unique_ptr<rtl::TMemoryStream> ReadFileToStream(const std::string& AFileName) {
  rtl::TFileStream Source(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  auto Stream = std::make_unique<rtl::TMemoryStream>();
  Stream->CopyFrom(&Source, 0, 1048576);
  Stream->SetPosition(0);
  return Stream;
}

// Base64 of every byte of the stream; its position is kept.
std::string StreamBase64(rtl::TStream* AStream) { return rtl::Base64().EncodeBytesToString(AStream->GetBytes()); }

bool HasLineBreak(const std::string& S) { return S.find_first_of("\r\n") != std::string::npos; }
}  // namespace

TBundle::TBundle(rtl::IPtr<ICanvas> ACanvas) : FCanvas(std::move(ACanvas)) {}

// With P1 stored under A, Record(P1, B) forgets A together with its bytes and bitmap, whereas
// Record(P2, A) forgets only the path P1 and leaves A's bytes to P2. Recording the same pair again
// changes nothing.
void TBundle::Record(const std::string& APath, const std::string& AnId) {
  auto ByPath = FPathToId.find(APath);
  if (ByPath != FPathToId.end() && ByPath->second != AnId) {
    FIdToPath.erase(ByPath->second);
    FStreamFiles.erase(ByPath->second);
    FLoadedImages.erase(ByPath->second);
  }
  auto ById = FIdToPath.find(AnId);
  if (ById != FIdToPath.end() && ById->second != APath) FPathToId.erase(ById->second);
  FPathToId[APath] = AnId;
  FIdToPath[AnId] = APath;
}

// The cached bitmap has to go, because GetImageForPath returns a cached one without looking at the
// bytes again.
void TBundle::SetContent(const std::string& AnId, std::unique_ptr<rtl::TMemoryStream> AStream) {
  FLoadedImages.erase(AnId);
  FStreamFiles[AnId] = std::move(AStream);
}

// A known key keeps its id: with OnlyIfNew its content is left alone, otherwise the content is
// replaced. The new content stays in memory in every mode.
std::string TBundle::AddString(const std::string& AKey, const std::string& Content, bool OnlyIfNew) {
  auto Known = FPathToId.find(AKey);
  if (OnlyIfNew && Known != FPathToId.end()) return Known->second;
  std::string Id = Known != FPathToId.end() ? Known->second : GenerateUUId();
  if (Id.empty()) return "";
  FContainsMemoryFiles = true;
  SetContent(Id, std::make_unique<rtl::TMemoryStream>(std::vector<uint8_t>(Content.begin(), Content.end())));
  Record(AKey, Id);
  return Id;
}

std::string TBundle::AddFile(const std::string& APath, bool OnlyIfNew) {
  auto Known = FPathToId.find(APath);
  // Comes before the existence test, so a path already known yields its id even if the file has
  // since gone.
  if (OnlyIfNew && Known != FPathToId.end()) return Known->second;
  if (!rtl::FileExists(APath)) return "";
  std::string Id = Known != FPathToId.end() ? Known->second : GenerateUUId();
  if (Id.empty()) return "";
  if (!FIsDirectory) {
    SetContent(Id, ReadFileToStream(APath));
  } else {
    // The id table holds one name per line, so a name with a line break cannot be listed.
    if (HasLineBreak(APath)) return "";
    std::error_code Error;
    const std::string Copy = FWorkingPath + Id;
    if (!std::filesystem::copy_file(APath, Copy, std::filesystem::copy_options::none, Error) || Error) return "";
    // The order is copy, table, maps. The table is written before Record, so the new pair is
    // passed separately, and if writing fails the copy is removed and the maps are still
    // untouched.
    if (!WriteIdTable(APath, Id)) {
      std::filesystem::remove(Copy, Error);
      return "";
    }
  }
  Record(APath, Id);
  return Id;
}

// Writes path and id on alternate lines, the layout SetWorkingDirectory reads back in pairs.
bool TBundle::WriteIdTable(const std::string& ExtraPath, const std::string& ExtraId) {
  std::string Text;
  for (const auto& [Path, Id] : FPathToId) Text += Path + rtl::LineBreak + Id + rtl::LineBreak;
  Text += ExtraPath + rtl::LineBreak + ExtraId + rtl::LineBreak;
  // Written beside the table and moved over it, so a failed write leaves the old table whole.
  const std::string Temp = IdTableFileName() + ".tmp";
  FILE* F = std::fopen(Temp.c_str(), "wb");
  if (!F) return false;
  bool Ok = std::fwrite(Text.data(), 1, Text.size(), F) == Text.size();
  // fclose is called first so that the file is closed even after a short write; its result counts
  // too, since buffered data may fail to reach the disk only then.
  Ok = std::fclose(F) == 0 && Ok;
  if (Ok) Ok = std::rename(Temp.c_str(), IdTableFileName().c_str()) == 0;
  if (!Ok) std::remove(Temp.c_str());
  return Ok;
}

bool TBundle::ContainsFileWithPath(const std::string& APath) { return FPathToId.count(APath) != 0; }
bool TBundle::ContainsFileWithId(const std::string& AnId) { return FIdToPath.count(AnId) != 0; }

std::string TBundle::GetFilePathWithId(const std::string& AnId) {
  auto It = FIdToPath.find(AnId);
  return It == FIdToPath.end() ? "" : It->second;
}

std::string TBundle::GetFileIdWithPath(const std::string& APath) {
  auto It = FPathToId.find(APath);
  return It == FPathToId.end() ? "" : It->second;
}

std::string TBundle::GetBase64FromFilePath(const std::string& APath) {
  auto It = FPathToId.find(APath);
  return It == FPathToId.end() ? "" : GetBase64FromFileId(It->second);
}

std::string TBundle::GetBase64FromFileId(const std::string& AnId) {
  if (!FIdToPath.count(AnId)) return "";
  auto Stream = FStreamFiles.find(AnId);
  const bool InMemory = Stream != FStreamFiles.end();
  // An empty stream does not settle the matter: the bytes may be in the working path, so the
  // search goes on there.
  if (InMemory && Stream->second->GetSize() > 0) return StreamBase64(Stream->second.get());
  if (FWorkingPath.empty()) return "";
  // An entry held in memory is empty, not missing, when the working path has no copy of it.
  const std::string FileName = FWorkingPath + AnId;
  if (InMemory && !rtl::FileExists(FileName)) return "";
  return StreamBase64(ReadFileToStream(FileName).get());
}

// Looks only at streams in memory, so an entry whose bytes exist only as a file gives "". The
// bytes are copied by length, so embedded zeros survive.
std::string TBundle::GetStringForKey(const std::string& AKey) {
  auto Id = FPathToId.find(AKey);
  if (Id == FPathToId.end()) return "";
  auto Stream = FStreamFiles.find(Id->second);
  if (Stream == FStreamFiles.end()) return "";
  std::vector<uint8_t> Bytes = Stream->second->GetBytes();
  return std::string(Bytes.begin(), Bytes.end());
}

rtl::IPtr<IBitmap> TBundle::LoadBitmap(rtl::TStream* AStream, const std::string& APath) {
  rtl::IPtr<IBitmap> Bitmap = FCanvas->CreateBitmap("", "");
  if (!Bitmap) return nullptr;
  // Loading starts at the beginning whatever the caller's position was, and that position is put
  // back afterwards because the stream may be the stored entry itself.
  int64_t Position = AStream->GetPosition();
  AStream->SetPosition(0);
  bool Loaded = Bitmap->LoadFromStream(AStream, rtl::ExtractFileExt(APath));
  AStream->SetPosition(Position);
  return Loaded ? Bitmap : nullptr;
}

rtl::IPtr<IBitmap> TBundle::GetImageForPath(const std::string& APath) {
  auto IdIt = FPathToId.find(APath);
  if (IdIt == FPathToId.end() || !FCanvas) return nullptr;
  const std::string Id = IdIt->second;
  // Cached by id, so repeated calls hand out the same object, which GetPathForImage depends on.
  if (auto Cached = FLoadedImages.find(Id); Cached != FLoadedImages.end()) return Cached->second;
  rtl::IPtr<IBitmap> Bitmap;
  auto Stream = FStreamFiles.find(Id);
  // An empty entry holds no image: its picture, if any, is in the archive or the directory.
  if (FContainsMemoryFiles && Stream != FStreamFiles.end() && Stream->second->GetSize() > 0) {
    Bitmap = LoadBitmap(Stream->second.get(), APath);
  } else if (FIsReadOnly) {
    rtl::TZipFile Zip;
    Zip.Open(FWorkingPath, rtl::TZipMode::zmRead);
    rtl::TMemoryStream Entry(Zip.Read(Id));
    Bitmap = LoadBitmap(&Entry, APath);
  } else if (FIsDirectory) {
    // The copy is named by its bare id, so the image type has to come from the original path's
    // extension.
    Bitmap = FCanvas->CreateBitmap(FWorkingPath + Id, rtl::ExtractFileExt(APath));
  }
  // A failure is not cached, so the next call tries again.
  if (Bitmap) FLoadedImages[Id] = Bitmap;
  return Bitmap;
}

std::string TBundle::GetPathForImage(const rtl::IPtr<IBitmap>& ABitmap) {
  if (!ABitmap) return "";
  // Compares object identity, not pixels, so only bitmaps handed out by GetImageForPath can be
  // found.
  for (const auto& [Id, Bitmap] : FLoadedImages)
    if (rtl::SameObject(Bitmap, ABitmap)) return GetFilePathWithId(Id);
  return "";
}

bool TBundle::SetWorkingDirectory(const std::string& APath) {
  if (!rtl::DirectoryExists(APath)) return false;
  const std::string Path = rtl::IncludeTrailingPathDelimiter(APath);
  std::vector<std::pair<std::string, std::string>> Pairs;
  const std::string Table = Path + "MapId.txt";
  if (rtl::FileExists(Table)) {
    rtl::TStringList Lines;
    Lines.LoadFromFile(Table);
    for (int I = 0; I + 1 < Lines.Count(); I += 2) {
      if (!IsValidBundleId(Lines.Strings(I + 1)))
        throw EBundleError(rtl::Format(SInvalidIdTableEntry, Lines.Strings(I + 1), Table));
      Pairs.emplace_back(Lines.Strings(I), Lines.Strings(I + 1));
    }
  }
  // State changes only from here on, after the whole table has been checked.
  FIsDirectory = true;
  FIsReadOnly = false;
  FContainsMemoryFiles = false;
  FWorkingPath = Path;
  FPathToId.clear();
  FIdToPath.clear();
  // Going through Record settles duplicates: if a path is listed twice, the later id wins.
  for (const auto& [P, Id] : Pairs) Record(P, Id);
  return true;
}

// Neither opens the archive nor touches the maps; the file is first opened as a zip when an image
// is needed. Because memory files stay enabled, an entry with bytes in memory takes precedence
// over the archive.
bool TBundle::SetWorkingFile(const std::string& AFilePath) {
  if (!rtl::FileExists(AFilePath)) return false;
  FIsDirectory = false;
  FIsReadOnly = true;
  FContainsMemoryFiles = true;
  FWorkingPath = AFilePath;
  return true;
}

std::string TBundle::SerializeToXML() {
  std::string Out = "<bundle>";
  for (const auto& [Path, Id] : FPathToId) {
    Out += "<file path = \"";
    Out += EscapeXMLAttribute(Path);
    Out += "\" id = \"";
    Out += EscapeXMLAttribute(Id);
    Out += "\">";
    // May read the working copy from disk, so a missing copy raises here and no text is returned.
    // Base64 has no characters that need escaping in XML.
    Out += GetBase64FromFileId(Id);
    Out += "</file>";
  }
  Out += "</bundle>";
  return Out;
}

std::vector<uint8_t> TBundle::DecodeEntry(const TEntry& AnEntry, const std::string& AText) {
  try {
    return rtl::Base64().DecodeStringToBytes(AText);
  } catch (const rtl::EEncodingError& E) {
    // The position alone does not tell which of a project's entries is damaged.
    throw rtl::EEncodingError("Bundle entry \"" + AnEntry.Path + "\" (id " + AnEntry.Id + "): " + E.Message());
  }
}

// Merges into the bundle: entries the XML does not mention are kept, and if a path occurs twice
// the later entry replaces the earlier one with its content.
bool TBundle::ReadEntries(const rtl::IPtr<rtl::IXMLNode>& ADocumentNode) {
  if (!ADocumentNode) return false;
  // Everything is read and checked first, so a bad entry leaves the bundle as it was.
  std::vector<TEntry> Entries;
  if (ADocumentNode->GetChildCount() > 0) {
    rtl::IPtr<rtl::IXMLNode> Root = ADocumentNode->GetChildNode(0);
    for (int32_t I = 0, N = Root->GetChildCount(); I < N; ++I) {
      rtl::IPtr<rtl::IXMLNode> File = Root->GetChildNode(I);
      // Skips white space, comments and other elements; the element name is compared without
      // regard to case.
      if (File->GetNodeType() != rtl::TNodeType::ntElement || rtl::CompareText(File->GetNodeName(), "file") != 0)
        continue;
      TEntry E{File->GetAttribute("path"), File->GetAttribute("id"), {}};
      if (!IsValidBundleId(E.Id)) throw EBundleError(rtl::Format(SInvalidBundleEntryId, E.Id));
      // An element without children is a valid empty entry, so Content stays empty and nothing is
      // decoded.
      if (File->HasChildNodes()) E.Content = DecodeEntry(E, File->GetChildNode(0)->GetText());
      Entries.push_back(std::move(E));
    }
  }
  FContainsMemoryFiles = true;
  for (TEntry& E : Entries) {
    Record(E.Path, E.Id);
    SetContent(E.Id, std::make_unique<rtl::TMemoryStream>(std::move(E.Content)));
  }
  return true;
}

bool TBundle::UnserializeFromXML(const std::string& AXMLString) {
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  OpenXMLFromString(AXMLString, Doc, Node);
  return ReadEntries(Node);
}

bool TBundle::UnserializeFromXMLFile(const std::string& APath) {
  if (!rtl::FileExists(APath)) return false;
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  OpenXMLFromFile(APath, Doc, Node);
  return ReadEntries(Node);
}

}  // namespace wardling
