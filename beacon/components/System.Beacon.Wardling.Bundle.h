#pragma once
// The bundle: a container of named byte entries (image files picked in the designer, and strings such
// as the serialized project) that lives in memory, is mirrored into a working directory or is read
// from a zip archive, and is stored as one XML text:
//
//   <bundle><file path = "P" id = "ID">BASE64</file>...</bundle>
//
// no declaration, nothing between the elements; the path is an attribute value escaped for double
// quotes; the content is Base64 in lines of 76 characters broken by CR LF (rtl::Base64), an empty
// entry has no content. Entries are written in the byte order of their paths, so the same entries
// always give the same text.
//
// An entry id is 32 hexadecimal digits. Ids name files in the working directory and entries in the
// archive, so an id of any other form, read from a stored text or from "MapId.txt", is refused.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Streams.h"
#include "rtl/XMLDoc.h"

namespace wardling {

// A stored bundle text or id table that cannot be read as one.
OV_EXCEPTION_CLASS(EBundleError, rtl::Exception);

inline constexpr char BundleResourceUnit[] = "System.Beacon.Wardling.Bundle";
OV_WARDLING_RESOURCESTRING(BundleResourceUnit, SInvalidIdTableEntry, "Invalid entry id \"%s\" in %s");
OV_WARDLING_RESOURCESTRING(BundleResourceUnit, SInvalidBundleEntryId, "Invalid bundle entry id \"%s\"");

// A new memory-mode bundle whose bitmaps are made by the canvas.
rtl::IPtr<IBundle> CreateBundleForCanvas(const rtl::IPtr<ICanvas>& ACanvas);
// A new id: a new GUID as 32 upper-case hexadecimal digits; "" when no GUID can be made.
std::string GenerateUUId();
// Whether AnId has the form of an entry id (32 hexadecimal digits, either case).
bool IsValidBundleId(const std::string& AnId);

class TBundle : public rtl::TInterfacedObject, public IBundle {
  OV_CLASS(TBundle, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IBundle)
public:
  explicit TBundle(rtl::IPtr<ICanvas> ACanvas);

  // False, changing nothing, when the directory does not exist. Otherwise directory mode on APath
  // (a path delimiter is appended when missing), both maps cleared and filled from its "MapId.txt".
  // A table with an id of the wrong form raises EBundleError and changes nothing.
  bool SetWorkingDirectory(const std::string& APath) override;
  bool SetWorkingFile(const std::string& AFilePath) override;
  void Update() override {}
  std::string AddString(const std::string& AKey, const std::string& Content, bool OnlyIfNew) override;
  std::string AddFile(const std::string& APath, bool OnlyIfNew) override;
  bool ContainsFileWithPath(const std::string& APath) override;
  bool ContainsFileWithId(const std::string& AnId) override;
  std::string GetFilePathWithId(const std::string& AnId) override;
  std::string GetFileIdWithPath(const std::string& APath) override;
  std::string GetBase64FromFilePath(const std::string& APath) override;
  // The entry's bytes in memory, or the copy in the working path when it has none (a missing copy
  // raises rtl::EFOpenError; an empty entry held in memory gives "").
  std::string GetBase64FromFileId(const std::string& AnId) override;
  std::string GetStringForKey(const std::string& AKey) override;
  // Made once per entry and cached: from the entry's bytes in memory, or, for an entry without bytes,
  // from the archive entry or the directory file named by its id. nil when no bitmap can be made.
  rtl::IPtr<IBitmap> GetImageForPath(const std::string& APath) override;
  std::string GetPathForImage(const rtl::IPtr<IBitmap>& ABitmap) override;
  std::string SerializeToXML() override;
  // Malformed XML raises rtl::EDOMParseError, an id of the wrong form EBundleError, content that is
  // not Base64 rtl::EEncodingError naming the entry's path and id and the character's position in
  // its content; in each case before any entry changed.
  bool UnserializeFromXML(const std::string& AXMLString) override;
  // False when no file exists at APath; otherwise as UnserializeFromXML.
  bool UnserializeFromXMLFile(const std::string& APath) override;

private:
  struct TEntry {
    std::string Path, Id;
    std::vector<uint8_t> Content;
  };
  // The entry's bytes from its Base64 text; an error names the entry.
  static std::vector<uint8_t> DecodeEntry(const TEntry& AnEntry, const std::string& AText);
  // Records the pair in both maps, dropping whatever made them disagree: the path's earlier id (with
  // its content and bitmap) and the id's earlier path.
  void Record(const std::string& APath, const std::string& AnId);
  void SetContent(const std::string& AnId, std::unique_ptr<rtl::TMemoryStream> AStream);
  bool WriteIdTable(const std::string& ExtraPath, const std::string& ExtraId);
  bool ReadEntries(const rtl::IPtr<rtl::IXMLNode>& ADocumentNode);
  rtl::IPtr<IBitmap> LoadBitmap(rtl::TStream* AStream, const std::string& APath);
  std::string IdTableFileName() const { return FWorkingPath + "MapId.txt"; }

  std::string FWorkingPath;
  bool FIsDirectory = false;
  bool FIsReadOnly = false;
  bool FContainsMemoryFiles = true;
  rtl::IPtr<ICanvas> FCanvas;
  std::map<std::string, std::string> FPathToId;
  std::unordered_map<std::string, std::string> FIdToPath;
  std::unordered_map<std::string, rtl::IPtr<IBitmap>> FLoadedImages;
  std::unordered_map<std::string, std::unique_ptr<rtl::TMemoryStream>> FStreamFiles;
};

}  // namespace wardling
