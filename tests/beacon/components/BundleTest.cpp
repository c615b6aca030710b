// The bundle: entries in memory, in a working directory and in an archive, and its stored text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <zip.h>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/support/RecordingCanvas.h"
#include "rtl/NetEncoding.h"
#include "rtl/Streams.h"

namespace wardling {
namespace {

namespace fs = std::filesystem;

// Loads from files and streams whose content starts with "IMG" and keeps what it loaded.
class TImageBitmap : public test::TRecordingBitmap {
public:
  // Opens the file and hands it to the stream overload, so both ways of loading share one content
  // check and record the same fields.
  bool LoadFromFile(const std::string& AFileName, const std::string& AnImageName) override {
    rtl::TFileStream F(AFileName, rtl::fmOpenRead);
    return LoadFromStream(&F, AnImageName);
  }
  // Reads from the stream's current position to its end, not from its start, so what is kept
  // depends on where the caller left the stream. Content and Extension are filled before the check
  // and stay set even when the result is false.
  bool LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) override {
    std::vector<uint8_t> Bytes(static_cast<size_t>(AStream->GetSize() - AStream->GetPosition()));
    AStream->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Content.assign(Bytes.begin(), Bytes.end());
    Extension = AnImageName;
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test: "IMG map" passes, "not an image" fails.
    return Content.rfind("IMG", 0) == 0;
  }
  std::string Content, Extension;
};

// Gives the bundle bitmaps that need no real image decoder. An empty file name yields an unloaded
// bitmap, to be filled through a stream later; a file that is refused yields null instead of a
// half-loaded bitmap.
class TImageCanvas : public test::TRecordingCanvas {
public:
  rtl::IPtr<IBitmap> CreateBitmap(const std::string& AFileName, const std::string& AnImageName) override {
    rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TImageBitmap>();
    if (AFileName.empty()) return B;
    return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
  }
};

// Gets from the interface to the object behind it, so that a test can look at the recorded fields.
// The cast gives null for a bitmap of another class, and the callers dereference the result at
// once, so it suits only bitmaps made by TImageCanvas.
TImageBitmap* Image(const rtl::IPtr<IBitmap>& B) { return dynamic_cast<TImageBitmap*>(rtl::GetObjectOf(B)); }

// Opened as binary so that line breaks arrive as stored. A file that cannot be opened gives an
// empty string rather than an error.
std::string ReadFile(const std::string& Name) {
  std::ifstream F(Name, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

// Replaces what the file held before. The stream closes on return, so the content is complete on
// disk when a bundle opens the file next.
void WriteFile(const std::string& Name, const std::string& Content) {
  std::ofstream F(Name, std::ios::binary);
  F << Content;
}

// Gives each test its own directory, named with a fresh id so that runs side by side don't meet.
// "work" exists from the start but is empty, and a bundle uses it only after SetWorkingDirectory;
// until then it works in memory. TearDown removes the whole tree, including copies the bundles put
// there.
class Bundle : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("bundle-" + GenerateUUId());
    fs::create_directories(Dir / "work");
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
  rtl::IPtr<IBundle> NewBundle() { return CreateBundleForCanvas(rtl::NewAs<ICanvas, TImageCanvas>()); }

  fs::path Dir;
};

TEST_F(Bundle, NewIdsAre32UpperCaseHexDigits) {
  const std::string A = GenerateUUId(), B = GenerateUUId();
  EXPECT_NE(A, B);
  EXPECT_EQ(A.size(), 32u);
  for (char C : A) EXPECT_TRUE((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')) << A;
  EXPECT_TRUE(IsValidBundleId(A));
  // The wrong forms are: empty, a relative path, 31 digits, 32 characters ending in a non-hex G,
  // and a valid id in braces. Paths matter because an id also serves as a file name in the working
  // directory.
  for (const char* Bad : {"", "../../etc/passwd", "0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDEG",
                          "{0123456789ABCDEF0123456789ABCDEF}"})
    EXPECT_FALSE(IsValidBundleId(Bad)) << Bad;
}

// "a&b" is added second but written first, as its first byte is below that of "project". The nine
// bytes of "<object/>" become exactly twelve Base64 characters, so no padding appears.
TEST_F(Bundle, StoredTextGolden) {
  rtl::IPtr<IBundle> B = NewBundle();
  const std::string P = B->AddString("project", "<object/>", false);
  const std::string Q = B->AddString("a&b \"c\"", "", false);
  // Entries come in the byte order of their paths; the content is Base64, nothing for an empty entry.
  EXPECT_EQ(B->SerializeToXML(), "<bundle><file path = \"a&amp;b &quot;c&quot;\" id = \"" + Q + "\"></file>"
                                 "<file path = \"project\" id = \"" + P + "\">PG9iamVjdC8+</file></bundle>");
}

TEST_F(Bundle, WriteReadWriteIsByteIdentical) {
  rtl::IPtr<IBundle> B = NewBundle();
  const std::string Project = "<object class = \"T\"><Name>x &amp; y</Name></object>" + std::string(300, 'z');
  B->AddString("project", Project, false);
  B->AddString("empty", "", false);
  // Three spaces are stored as "ICAg", so an XML reader that drops blank text cannot lose them.
  B->AddString("blank", "   ", false);
  // XML readers turn a raw tab or line break within an attribute into a space. This path survives
  // only if the writer escapes those characters, and the lookup by the same path below would fail
  // otherwise.
  B->AddString("path/with<tab>\t&\"quote\"\r\n", "\xC3\xA9t\xC3\xA9", false);
  const std::string Text = B->SerializeToXML();
  EXPECT_NE(Text.find("\r\n"), std::string::npos);  // the long entry is broken into lines

  rtl::IPtr<IBundle> C = NewBundle();
  ASSERT_TRUE(C->UnserializeFromXML(Text));
  EXPECT_EQ(C->GetStringForKey("project"), Project);
  EXPECT_EQ(C->GetStringForKey("empty"), "");
  EXPECT_TRUE(C->ContainsFileWithPath("empty"));
  EXPECT_EQ(C->GetStringForKey("blank"), "   ");
  EXPECT_EQ(C->GetStringForKey("path/with<tab>\t&\"quote\"\r\n"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(C->GetFileIdWithPath("project"), B->GetFileIdWithPath("project"));
  // Equal text needs the ids to be taken over from the text, not made anew, and the order and line
  // breaking to depend on the entries alone.
  EXPECT_EQ(C->SerializeToXML(), Text);

  // Reading the same text again leaves one entry per path and id.
  ASSERT_TRUE(C->UnserializeFromXML(Text));
  EXPECT_EQ(C->SerializeToXML(), Text);
}

TEST_F(Bundle, ReaderAcceptsOtherWritersForms) {
  // Any root name, "file" in any case, other elements ignored, LF or no line breaks in the content,
  // a declaration and indentation.
  rtl::IPtr<IBundle> B = NewBundle();
  // Mixed case on purpose: lower-case digits are accepted on reading although new ids are upper
  // case.
  const std::string Id = "0123456789abcdef0123456789ABCDEF";
  ASSERT_TRUE(B->UnserializeFromXML("<?xml version=\"1.0\"?>\n<Container>\n  <note>x</note>\n  <FILE path=\"k\" id=\"" +
                                    Id + "\">YW\nJj</FILE>\n</Container>\n"));
  EXPECT_EQ(B->GetStringForKey("k"), "abc");
  EXPECT_EQ(B->GetFilePathWithId(Id), "k");
  // The line break inside "YW\nJj" is gone here: the content comes back as plain "YWJj", not as it
  // was written in the text.
  EXPECT_EQ(B->GetBase64FromFilePath("k"), "YWJj");
  EXPECT_EQ(B->GetBase64FromFilePath("missing"), "");
}

TEST_F(Bundle, StringsAndFilesInMemory) {
  rtl::IPtr<IBundle> B = NewBundle();
  const std::string Id = B->AddString("k", "one", false);
  // The last argument decides what happens to a known path: true keeps the stored content, false
  // replaces it. Either way the entry keeps its id, so references by id stay valid.
  EXPECT_EQ(B->AddString("k", "two", true), Id);
  EXPECT_EQ(B->GetStringForKey("k"), "one");
  EXPECT_EQ(B->AddString("k", "three", false), Id);
  EXPECT_EQ(B->GetStringForKey("k"), "three");
  EXPECT_EQ(B->GetStringForKey("unknown"), "");

  EXPECT_EQ(B->AddFile(Path("missing.png"), false), "");
  EXPECT_FALSE(B->ContainsFileWithPath(Path("missing.png")));
  // The five extra bytes leave a short last block. Since 1048576 is not divisible by three,
  // encoding each such block on its own would also put padding in the middle of the Base64 text.
  const std::string Big(3 * 1048576 + 5, 'b');  // more than one copy block
  WriteFile(Path("big.bin"), Big);
  const std::string FileId = B->AddFile(Path("big.bin"), false);
  ASSERT_TRUE(IsValidBundleId(FileId));
  EXPECT_EQ(rtl::Base64().Decode(B->GetBase64FromFileId(FileId)), Big);
  EXPECT_EQ(B->GetFilePathWithId(FileId), Path("big.bin"));
  EXPECT_TRUE(B->ContainsFileWithId(FileId));
}

TEST_F(Bundle, ImagesAreMadeOnceAndKnowTheirPath) {
  rtl::IPtr<IBundle> B = NewBundle();
  WriteFile(Path("map.png"), "IMG map");
  B->AddFile(Path("map.png"), false);
  rtl::IPtr<IBitmap> First = B->GetImageForPath(Path("map.png"));
  ASSERT_TRUE(First);
  EXPECT_EQ(Image(First)->Content, "IMG map");
  EXPECT_EQ(Image(First)->Extension, ".png");
  // The second request must return the very same object, because GetPathForImage finds the path by
  // the bitmap, and a bitmap from elsewhere has none.
  EXPECT_TRUE(rtl::SameObject(B->GetImageForPath(Path("map.png")), First));
  EXPECT_EQ(B->GetPathForImage(First), Path("map.png"));
  EXPECT_EQ(B->GetPathForImage(rtl::NewAs<IBitmap, TImageBitmap>()), "");
  EXPECT_FALSE(B->GetImageForPath("unknown.png"));

  // New content drops the bitmap made from the old one.
  WriteFile(Path("map.png"), "IMG new");
  // In memory mode, adding a known path with false reads the file again. With a working directory
  // the same call is refused, as a later test shows.
  B->AddFile(Path("map.png"), false);
  rtl::IPtr<IBitmap> Second = B->GetImageForPath(Path("map.png"));
  ASSERT_TRUE(Second);
  EXPECT_EQ(Image(Second)->Content, "IMG new");
  // First is still alive through the local reference, but the bundle has forgotten it.
  EXPECT_EQ(B->GetPathForImage(First), "");

  B->AddString("text", "not an image", false);
  EXPECT_FALSE(B->GetImageForPath("text"));
}

TEST_F(Bundle, WorkingDirectoryMirrorsEntriesAndItsIdTable) {
  const std::string Work = Path("work") + "/";
  WriteFile(Path("a.png"), "IMG a");
  WriteFile(Path("b.png"), "IMG b");
  rtl::IPtr<IBundle> B = NewBundle();
  EXPECT_FALSE(B->SetWorkingDirectory(Path("nowhere")));
  ASSERT_TRUE(B->SetWorkingDirectory(Path("work")));  // the delimiter is added
  const std::string A = B->AddFile(Path("a.png"), false);
  const std::string Bid = B->AddFile(Path("b.png"), false);
  ASSERT_TRUE(IsValidBundleId(A));
  EXPECT_EQ(ReadFile(Work + A), "IMG a");
  // The table alternates lines: a path, then its id. The copies themselves are named by the bare
  // id, so this table is what links them to their paths.
  EXPECT_EQ(ReadFile(Work + "MapId.txt"), Path("a.png") + "\n" + A + "\n" + Path("b.png") + "\n" + Bid + "\n");

  // Adding a known file again fails and keeps the first copy.
  WriteFile(Path("a.png"), "IMG changed");
  EXPECT_EQ(B->AddFile(Path("a.png"), false), "");
  EXPECT_EQ(ReadFile(Work + A), "IMG a");
  // With true, a known path returns its existing id instead of the empty string that marks a
  // refusal.
  EXPECT_EQ(B->AddFile(Path("a.png"), true), A);

  rtl::IPtr<IBitmap> Bitmap = B->GetImageForPath(Path("b.png"));
  ASSERT_TRUE(Bitmap);
  EXPECT_EQ(Image(Bitmap)->Content, "IMG b");

  // Another bundle on the same directory finds the entries again, Windows line breaks included.
  WriteFile(Work + "MapId.txt", Path("a.png") + "\r\n" + A + "\r\n" + Path("b.png") + "\r\n" + Bid + "\r\n");
  rtl::IPtr<IBundle> C = NewBundle();
  ASSERT_TRUE(C->SetWorkingDirectory(Work));
  EXPECT_EQ(C->GetFileIdWithPath(Path("b.png")), Bid);
  EXPECT_EQ(rtl::Base64().Decode(C->GetBase64FromFilePath(Path("a.png"))), "IMG a");
  // The text carries the content of the files on disk, so D can read it back without any working
  // directory.
  const std::string Text = C->SerializeToXML();
  rtl::IPtr<IBundle> D = NewBundle();
  ASSERT_TRUE(D->UnserializeFromXML(Text));
  EXPECT_EQ(D->GetStringForKey(Path("b.png")), "IMG b");
}

TEST_F(Bundle, ArchiveEntriesAreReadByTheirId) {
  const std::string Id = GenerateUUId();
  const std::string Archive = Path("project.zip");
  int Error = 0;
  zip_t* Z = zip_open(Archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  ASSERT_TRUE(Z);
  static const char Content[] = "IMG zipped";
  // The final 0 tells libzip not to free the buffer. The data is read only when the archive is
  // closed, so it must stay valid until then, and the static array does. The size leaves out the
  // terminating zero.
  zip_source_t* S = zip_source_buffer(Z, Content, sizeof Content - 1, 0);
  ASSERT_GE(zip_file_add(Z, Id.c_str(), S, ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(Z), 0);

  rtl::IPtr<IBundle> B = NewBundle();
  EXPECT_FALSE(B->SetWorkingFile(Path("missing.zip")));
  // The element has no content, so the picture can come only from the archive entry named by the
  // id. The extension is taken from the path, as the entry name has none.
  ASSERT_TRUE(B->UnserializeFromXML("<bundle><file path = \"pic.jpg\" id = \"" + Id + "\"></file></bundle>"));
  ASSERT_TRUE(B->SetWorkingFile(Archive));
  rtl::IPtr<IBitmap> Bitmap = B->GetImageForPath("pic.jpg");
  ASSERT_TRUE(Bitmap);
  EXPECT_EQ(Image(Bitmap)->Content, "IMG zipped");
  EXPECT_EQ(Image(Bitmap)->Extension, ".jpg");
}

TEST_F(Bundle, AnEntryReadWithANewIdReplacesTheOldPair) {
  rtl::IPtr<IBundle> B = NewBundle();
  const std::string Old = B->AddString("k", "old", false);
  const std::string New = GenerateUUId();
  ASSERT_TRUE(B->UnserializeFromXML("<bundle><file path = \"k\" id = \"" + New + "\">bmV3</file></bundle>"));
  EXPECT_EQ(B->GetFileIdWithPath("k"), New);
  // Both directions must forget the old id; a leftover would let it still lead to "k". The content
  // "bmV3" decodes to "new".
  EXPECT_FALSE(B->ContainsFileWithId(Old));
  EXPECT_EQ(B->GetFilePathWithId(Old), "");
  EXPECT_EQ(B->GetStringForKey("k"), "new");
  // And an id read for another path moves to that path.
  ASSERT_TRUE(B->UnserializeFromXML("<bundle><file path = \"other\" id = \"" + New + "\">eA==</file></bundle>"));
  EXPECT_FALSE(B->ContainsFileWithPath("k"));
  EXPECT_EQ(B->GetFilePathWithId(New), "other");
  EXPECT_EQ(B->SerializeToXML(), "<bundle><file path = \"other\" id = \"" + New + "\">eA==</file></bundle>");
}

// Each case starts with one stored entry and compares the whole text before and after. The case
// with a good entry before the bad one shows that nothing may be applied until the entire text has
// been checked: "y" must not remain.
TEST_F(Bundle, MalformedTextsRaiseAndChangeNothing) {
  const std::string Id = GenerateUUId();
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"not XML", "<bundle><file path = \"x\""},
      {"no root", ""},
      {"two roots", "<bundle/><bundle/>"},
      {"unclosed file", "<bundle><file path = \"x\" id = \"" + Id + "\">YQ==</bundle>"},
      {"id climbing out of the directory", "<bundle><file path = \"x\" id = \"../../secret\">YQ==</file></bundle>"},
      {"id missing", "<bundle><file path = \"x\">YQ==</file></bundle>"},
      {"bad id after a good entry",
       "<bundle><file path = \"y\" id = \"" + Id + "\">YQ==</file><file path = \"x\" id = \"/etc/passwd\"/></bundle>"},
      {"bad Base64", "<bundle><file path = \"x\" id = \"" + Id + "\">Y*Q==</file></bundle>"},
      {"truncated Base64", "<bundle><file path = \"x\" id = \"" + Id + "\">YQ=</file></bundle>"},
  };
  for (const auto& C : Cases) {
    rtl::IPtr<IBundle> B = NewBundle();
    B->AddString("kept", "value", false);
    const std::string Before = B->SerializeToXML();
    EXPECT_THROW(B->UnserializeFromXML(C.Text), rtl::Exception) << C.Name;
    EXPECT_EQ(B->SerializeToXML(), Before) << C.Name;
    EXPECT_FALSE(B->ContainsFileWithPath("y")) << C.Name;
  }

  // Damaged content names its entry and where in it the damage begins, past line breaks.
  for (const auto& [Content, Position] : {std::pair<std::string, int>{"YWJj\nZG*l", 8}, {"YQ=", 3}, {"Y", 1}}) {
    rtl::IPtr<IBundle> B = NewBundle();
    try {
      // Positions count from 1 and include line breaks: in "YWJj\nZG*l" the break is character 5
      // and the star character 8. The intact entry in front makes sure that the message names the
      // damaged one, not merely the first.
      B->UnserializeFromXML("<bundle><file path = \"kept\" id = \"" + Id + "\">YQ==</file><file path = \"images/"
                            "floor.png\" id = \"" + GenerateUUId() + "\">" + Content + "</file></bundle>");
      ADD_FAILURE() << Content;
    } catch (const rtl::EEncodingError& E) {
      const std::string Message = E.what();
      EXPECT_NE(Message.find("\"images/floor.png\""), std::string::npos) << Message;
      EXPECT_NE(Message.find("at character " + std::to_string(Position)), std::string::npos) << Message;
    }
  }

  rtl::IPtr<IBundle> B = NewBundle();
  // A missing file is an ordinary false, while a file that exists but does not parse raises.
  EXPECT_FALSE(B->UnserializeFromXMLFile(Path("missing.xml")));
  WriteFile(Path("broken.xml"), "<bundle>");
  EXPECT_THROW(B->UnserializeFromXMLFile(Path("broken.xml")), rtl::EDOMParseError);
  WriteFile(Path("good.xml"), "<bundle><file path = \"f\" id = \"" + Id + "\">Zg==</file></bundle>");
  EXPECT_TRUE(B->UnserializeFromXMLFile(Path("good.xml")));
  EXPECT_EQ(B->GetStringForKey("f"), "f");
  // A file saved as UTF-16 reads the same.
  std::string Utf16 = "\xFF\xFE";
  // Builds little-endian UTF-16 by hand after its byte order mark: each character becomes its low
  // byte and a zero. The two UTF-8 bytes C3 A9 stand for the single character U+00E9, so C3 is
  // skipped and A9 becomes E9.
  for (char C : "<bundle><file path = \"\xC3\xA9\" id = \"" + Id + "\">Zg==</file></bundle>") {
    if (C == '\xC3') continue;
    Utf16 += C == '\xA9' ? '\xE9' : C;
    Utf16 += '\0';
  }
  WriteFile(Path("utf16.xml"), Utf16);
  rtl::IPtr<IBundle> U = NewBundle();
  EXPECT_TRUE(U->UnserializeFromXMLFile(Path("utf16.xml")));
  EXPECT_EQ(U->GetStringForKey("\xC3\xA9"), "f");
}

TEST_F(Bundle, IdTableWithABadIdIsRefusedWhole) {
  const std::string Work = Path("work") + "/";
  // The first pair is valid and only the second id is bad, so a reader that applied pairs as it
  // went would leave "a.png" behind and change the text compared below.
  WriteFile(Work + "MapId.txt", "a.png\n" + GenerateUUId() + "\nb.png\n../../x\n");
  rtl::IPtr<IBundle> B = NewBundle();
  B->AddString("kept", "value", false);
  const std::string Before = B->SerializeToXML();
  EXPECT_THROW(B->SetWorkingDirectory(Work), EBundleError);
  EXPECT_EQ(B->SerializeToXML(), Before);
  // Still in memory mode: a file is read, not copied.
  WriteFile(Path("c.png"), "IMG c");
  const std::string C = B->AddFile(Path("c.png"), false);
  // A copy would be named by its id in the work directory. An empty id would fail here too, since
  // the path would then be the directory itself, which exists.
  EXPECT_FALSE(fs::exists(Work + C));
}

}  // namespace
}  // namespace wardling
