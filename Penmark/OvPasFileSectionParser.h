#pragma once
// The Pascal file-section parser: the sections of a parsed file, the results of one parse, the walk
// over the syntax tree that fills them, and the parsing service with its worker thread.
//
// Sections are immutable once built. A section built from a syntax-tree node stores that node's
// 1-based line PLUS ONE (a section on the first line reports 2), which plug-ins rely on; the empty
// section (no node) has line -1 and is not Valid. Only constants and variables have a parent (the
// method or type declaration they belong to).
//
// The service parses on one worker thread; file contents are fetched and results delivered on the
// main thread while the worker waits. A file that already has results is parsed again only after
// 1000 ms without a further request for it, so typing does not parse per keystroke.
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Penmark/OvPasFileSectionParserIntf.h"
#include "Penmark/OvPluginAPICommon.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvMulticastInterfaceList.h"
#include "Shared/OvRefcountedObjects.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Threads.h"

namespace pasparser {
class TStringPool;
}
namespace rtl {
class TEvent;
class TStrings;
}
namespace vcl {
class TTimer;
}

namespace penmark {

// --- sections ----------------------------------------------------------------------------------------

class TPasFileSection : public rtl::TInterfacedObject, public IOvPasFileSection2 {
  OV_CLASS(TPasFileSection, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvPasFileSection, IOvPasFileSection2)
public:
  // The empty section: line -1, iiUnknown, fsNone, no parent.
  TPasFileSection();
  // NodeLine is the syntax-tree node's 1-based line; the section reports NodeLine + 1.
  TPasFileSection(int32_t NodeLine, TInterfaceImplementation Location, TOvPasFileSectionKind Kind,
                  IOvPasFileSection* Parent = nullptr);

  int32_t GetLineNumber() override { return FLine; }
  TInterfaceImplementation GetLocation() override { return FLocation; }
  TOvPasFileSectionKind GetKind() override { return FKind; }
  bool Valid() override { return FLine != -1; }
  rtl::IPtr<IOvPasFileSection> GetParent() override { return FParent; }

private:
  int32_t FLine;
  TInterfaceImplementation FLocation;
  TOvPasFileSectionKind FKind;
  rtl::IPtr<IOvPasFileSection> FParent;
};

// The kind-specific interfaces derive from IOvPasFileSection too; these forward its operations to the
// one implementation.
#define OV_PAS_SECTION_FORWARDS                                                                \
  int32_t GetLineNumber() override { return TPasFileSection::GetLineNumber(); }               \
  TInterfaceImplementation GetLocation() override { return TPasFileSection::GetLocation(); } \
  TOvPasFileSectionKind GetKind() override { return TPasFileSection::GetKind(); }             \
  bool Valid() override { return TPasFileSection::Valid(); }

class TPasFileSectionMethodBase : public TPasFileSection, public IOvPasFileSectionMethod2 {
  OV_CLASS(TPasFileSectionMethodBase, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionMethod, IOvPasFileSectionMethod2)
public:
  TPasFileSectionMethodBase(int32_t NodeLine, TInterfaceImplementation Location, TOvPasFileSectionKind Kind,
                            TOvMethodKind MethodKind, std::string MethodName, std::string TypeName,
                            std::string ResultType, bool IsClassMethod);
  OV_PAS_SECTION_FORWARDS
  TOvMethodKind GetMethodKind() override { return FMethodKind; }
  std::string GetNameOfMethod() override { return FMethodName; }
  std::string GetTypeName() override { return FTypeName; }
  std::string GetResultType() override { return FResultType; }
  bool GetIsClassMethod() override { return FIsClassMethod; }

private:
  TOvMethodKind FMethodKind;
  std::string FMethodName, FTypeName, FResultType;
  bool FIsClassMethod;
};

// A method body (kind fsMethod).
class TPasFileSectionMethod : public TPasFileSectionMethodBase {
  OV_CLASS(TPasFileSectionMethod, TPasFileSectionMethodBase)
public:
  TPasFileSectionMethod(int32_t NodeLine, TInterfaceImplementation Location, TOvMethodKind MethodKind,
                        std::string MethodName, std::string TypeName, std::string ResultType, bool IsClassMethod)
      : TPasFileSectionMethodBase(NodeLine, Location, TOvPasFileSectionKind::fsMethod, MethodKind,
                                  std::move(MethodName), std::move(TypeName), std::move(ResultType), IsClassMethod) {}
};

// A method declaration without a body (kind fsMethodDecl).
class TPasFileSectionMethodDecl : public TPasFileSectionMethodBase {
  OV_CLASS(TPasFileSectionMethodDecl, TPasFileSectionMethodBase)
public:
  TPasFileSectionMethodDecl(int32_t NodeLine, TInterfaceImplementation Location, TOvMethodKind MethodKind,
                            std::string MethodName, std::string TypeName, std::string ResultType, bool IsClassMethod)
      : TPasFileSectionMethodBase(NodeLine, Location, TOvPasFileSectionKind::fsMethodDecl, MethodKind,
                                  std::move(MethodName), std::move(TypeName), std::move(ResultType), IsClassMethod) {}
};

class TPasFileSectionTypeDecl : public TPasFileSection, public IOvPasFileSectionTypeDecl {
  OV_CLASS(TPasFileSectionTypeDecl, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionTypeDecl)
public:
  TPasFileSectionTypeDecl(int32_t NodeLine, std::string TypeName, std::string TypeKind,
                          TInterfaceImplementation Location);
  OV_PAS_SECTION_FORWARDS
  std::string GetTypeKind() override { return FTypeKind; }
  std::string GetTypeName() override { return FTypeName; }

private:
  std::string FTypeKind, FTypeName;
};

class TPasFileSectionPropertyDecl : public TPasFileSection, public IOvPasFileSectionPropertyDecl {
  OV_CLASS(TPasFileSectionPropertyDecl, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionPropertyDecl)
public:
  TPasFileSectionPropertyDecl(int32_t NodeLine, IOvPasFileSection* Setter, IOvPasFileSection* Getter,
                              std::string OwnerTypeName, std::string ResultType, std::string PropertyName,
                              TInterfaceImplementation Location);
  OV_PAS_SECTION_FORWARDS
  std::string GetPropertyName() override { return FPropertyName; }
  std::string GetOwnerTypeName() override { return FOwnerTypeName; }
  std::string GetResultType() override { return FResultType; }
  rtl::IPtr<IOvPasFileSection> GetSetter() override { return FSetter; }
  rtl::IPtr<IOvPasFileSection> GetGetter() override { return FGetter; }

private:
  std::string FPropertyName, FOwnerTypeName, FResultType;
  rtl::IPtr<IOvPasFileSection> FSetter, FGetter;
};

class TPasFileSectionField : public TPasFileSection, public IOvPasFileSectionField {
  OV_CLASS(TPasFileSectionField, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionField)
public:
  TPasFileSectionField(int32_t NodeLine, std::string FieldName, std::string FieldType, std::string OwnerType,
                       TInterfaceImplementation Location);
  OV_PAS_SECTION_FORWARDS
  std::string GetFieldName() override { return FFieldName; }
  std::string GetFieldType() override { return FFieldType; }
  std::string GetOwnerType() override { return FOwnerType; }

private:
  std::string FFieldName, FFieldType, FOwnerType;
};

class TPasFileSectionConstant : public TPasFileSection, public IOvPasFileSectionConstant {
  OV_CLASS(TPasFileSectionConstant, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionConstant)
public:
  TPasFileSectionConstant(int32_t NodeLine, IOvPasFileSection* Parent, std::string Value, std::string Type,
                          std::string Name, TInterfaceImplementation Location);
  OV_PAS_SECTION_FORWARDS
  std::string GetConstantName() override { return FConstName; }
  std::string GetConstantType() override { return FConstType; }
  std::string GetConstantValue() override { return FConstValue; }
  bool GetIsTypedConstant() override { return !FConstType.empty(); }

private:
  std::string FConstName, FConstType, FConstValue;
};

class TPasFileSectionVariable : public TPasFileSection, public IOvPasFileSectionVariable {
  OV_CLASS(TPasFileSectionVariable, TPasFileSection)
  OV_INTERFACES(TPasFileSection, IOvPasFileSectionVariable)
public:
  TPasFileSectionVariable(int32_t NodeLine, IOvPasFileSection* Parent, std::string Type, std::string Name,
                          TInterfaceImplementation Location);
  OV_PAS_SECTION_FORWARDS
  std::string GetVariableName() override { return FVarName; }
  std::string GetVariableType() override { return FVarType; }

private:
  std::string FVarName, FVarType;
};

#undef OV_PAS_SECTION_FORWARDS

// --- results -----------------------------------------------------------------------------------------

class TSectionParseResults : public rtl::TInterfacedObject, public IOvPasFileParseResultsInternal {
  OV_CLASS(TSectionParseResults, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvPasFileParseResults, IOvPasFileParseResultsInternal)
public:
  explicit TSectionParseResults(std::string Filename) : FFilename(std::move(Filename)) {}

  rtl::IPtr<IOvPasFileParseResults> Filter(const TOvPasFileParseResultsFilter& Predicate) override;
  std::string GetFilename() override { return FFilename; }
  rtl::IPtr<IOvPasFileSection> GetSectionAtOrAboveLine(int32_t LineNum) override;
  int32_t GetCount() override { return static_cast<int32_t>(FData.size()); }
  // Nil outside 0..Count-1.
  rtl::IPtr<IOvPasFileSection> GetItem(int32_t Index) override;
  // Built by the worker only, before the results are handed over.
  void AddSection(IOvPasFileSection* Section) override;
  void InsertSection(int32_t AtIndex, IOvPasFileSection* Section) override;

private:
  std::vector<rtl::IPtr<IOvPasFileSection>> FData;
  std::string FFilename;
};

// The defines every parse is given, in this order.
const std::vector<std::string>& PascalParseDefines();

// The largest source the parser reads, in bytes (lines joined with CR LF). A parse takes about 17
// bytes of memory per byte of source at its peak, so this bounds a parse near 300 MB; the largest
// real units are a few MB. A larger file is not parsed: its parse is unsuccessful, with no sections.
inline constexpr size_t MaxPascalSourceBytes = 16 * 1024 * 1024;

// Parses one file's text (its lines joined with line breaks) and walks the syntax tree into Results.
// Never raises: a text that does not parse (empty text included) or is larger than
// MaxPascalSourceBytes makes the result False; whatever was added before a failure stays. Pool
// interns the tree's texts (nil: a pool per parse).
bool ParsePascalFileSections(const std::string& Text, IOvPasFileParseResultsInternal* Results,
                             pasparser::TStringPool* Pool = nullptr);

// --- the service -------------------------------------------------------------------------------------

class TPascalFileSectionParser;

class TPascalFileSectionParserThread : public rtl::TThread {
  OV_CLASS(TPascalFileSectionParserThread, rtl::TThread)
public:
  explicit TPascalFileSectionParserThread(TPascalFileSectionParser* Owner);
  ~TPascalFileSectionParserThread() override;

  // Written by the main thread when the file being parsed is asked for again.
  void Cancel() { FCancelled.store(true); }

protected:
  void Execute() override;

private:
  rtl::IPtr<IOvPasFileParseResultsInternal> FResults;
  TPascalFileSectionParser* FOwner;
  std::atomic<bool> FCancelled{false};
  pasparser::TStringPool* FStringPool;
};

// Where the parser gets a file's current text: fills Lines and answers whether the file is known.
// The editor event hub answers it from its snapshots (GetFileContents).
using TOvFileContentsSource = std::function<bool(const std::string& Filename, rtl::TStrings& Lines)>;

class TPascalFileSectionParser : public rtl::TInterfacedObject, public IOvPascalParser, public IReleaseReferences {
  OV_CLASS(TPascalFileSectionParser, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvPascalParser, IReleaseReferences)
public:
  // The delay before a re-parse of a file that has results.
  static constexpr uint32_t ReparseDelayMs = 1000;

  // Starts the worker, which waits at once. Main thread only.
  explicit TPascalFileSectionParser(TOvFileContentsSource Contents);
  ~TPascalFileSectionParser() override;

  // Main thread only (an assertion failure elsewhere, nothing queued). A file without results is
  // parsed at once; one with results 1000 ms after the last request. Asking for the file being parsed
  // drops that parse; the file is parsed again with fresh contents.
  void AddFileToParse(const std::string& Filename) override;
  rtl::IPtr<IOvPasFileParseResults> GetLastParseResults(const std::string& Filename) override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvPascalParserFileParsedEvents>> GetOnFileParsed() override;

  // Stops the worker and forgets the contents source; the parser stays answerable (results and
  // listeners) but parses nothing more. The hub calls it before it lets the parser go, since plug-ins
  // may hold the parser longer than the hub lives.
  void ReleaseReferences() override;

  // --- for tests and diagnostics ---
  vcl::TTimer* GetDelayTimer() const { return FDelayTimer; }
  // The queue: file names in order, True while being parsed.
  std::vector<std::pair<std::string, bool>> GetQueue() const { return FFilesToParse; }

private:
  friend class TPascalFileSectionParserThread;

  void DelayTimerTick(rtl::TObject* Sender);
  // Run on the main thread for the worker, which waits meanwhile.
  bool FetchNextFile(std::string& Filename, rtl::TStrings& Lines);
  void DeliverResults(const std::string& Filename, bool Success, IOvPasFileParseResults* Results);
  // Runs one hand-over on the main thread: the parser is kept alive across it, and a last reference
  // dropped there (by a listener) is let go only after the worker has been released.
  void HandOver(const std::function<void()>& Work);
  void StopWorker();
  std::vector<std::pair<std::string, bool>>::iterator FindQueued(const std::string& Filename);
  void RestartDelayTimer();

  TOvFileContentsSource FContents;
  TPascalFileSectionParserThread* FThread = nullptr;
  std::vector<std::pair<std::string, bool>> FFilesToParse;  // names without regard to case
  rtl::TEvent* FFileReadyEvent = nullptr;
  vcl::TTimer* FDelayTimer = nullptr;
  rtl::IPtr<TMulticastInterfaceList<IOvPascalParserFileParsedEvents>> FOnFileParsed;
  std::vector<std::pair<std::string, rtl::IPtr<IOvPasFileParseResults>>> FLastResults;  // names without regard to case
  bool FStopping = false;
  int FHandOverDepth = 0;
};

// The unit's finalization: lets go the parsers whose last reference is waiting on the main-thread
// queue, before the module that holds their code is unloaded. Main thread only.
void FinalizeOvPasFileSectionParser();

// What the editor event hub answers IOvPascalParserProvider with: the parser is made on the first
// GetPascalParser and kept. Owned by the hub (its references do not count); freeing it stops the
// parser's worker and cuts the parser off from the hub, since plug-ins may hold the parser longer.
class TPascalParserProvider : public TNonRefcountedObject, public IOvPascalParserProvider {
  OV_CLASS(TPascalParserProvider, TNonRefcountedObject)
public:
  explicit TPascalParserProvider(TOvFileContentsSource Contents) : FContents(std::move(Contents)) {}
  ~TPascalParserProvider() override;

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return TNonRefcountedObject::QueryInterface(IID, Obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;

  rtl::IPtr<IOvPascalParser> GetPascalParser() override;

private:
  TOvFileContentsSource FContents;
  rtl::IPtr<TPascalFileSectionParser> FParser;
};

}  // namespace penmark
