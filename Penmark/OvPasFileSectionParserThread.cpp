// The parsing service and its worker thread.
#include <algorithm>
#include <exception>

#include "Penmark/OvPasFileSectionParser.h"
#include "pasparser/SyntaxTree.h"
#include "rtl/ClassBuilder.h"
#include "rtl/StringList.h"
#include "rtl/SyncObjs.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace penmark {

OV_DEFINE_CLASS(TPascalFileSectionParserThread, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPascalFileSectionParser, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPascalParserProvider, "OvPasFileSectionParser") {}

namespace {

bool IsPascalFile(const std::string& Filename) {
  std::string Ext = rtl::AnsiLowerCase(rtl::ExtractFileExt(Filename));
  return Ext == ".pas" || Ext == ".dpr" || Ext == ".dpk" || Ext == ".pp" || Ext == ".inc";
}

// The size of the lines joined with CR LF, counted before anything is joined.
size_t JoinedSize(const rtl::TStrings& Lines) {
  size_t Size = Lines.Count() > 0 ? 2 * static_cast<size_t>(Lines.Count() - 1) : 0;
  for (int I = 0; I < Lines.Count(); ++I) Size += Lines.Strings(I).size();
  return Size;
}

std::string JoinLines(const rtl::TStrings& Lines) {
  std::string Text;
  Text.reserve(JoinedSize(Lines));
  for (int I = 0; I < Lines.Count(); ++I) {
    if (I > 0) Text += "\r\n";
    Text += Lines.Strings(I);
  }
  return Text;
}

// Parsers whose last reference went during a hand-over wait here to be let go from the main-thread
// queue: their destructor waits for the worker, which waits for the hand-over. The queued call is
// code of this module, so it is posted for the parser's worker, whose destruction takes it off the
// queue, and the module's finalization lets the parsers go itself when it comes first. Main thread
// only.
std::vector<rtl::IPtr<IOvPascalParser>>* GParked = nullptr;

void ReleaseParkedParsers() {
  // Taken out first: a parser's destructor serves the main-thread queue, which may park another.
  while (GParked && !GParked->empty()) {
    std::vector<rtl::IPtr<IOvPascalParser>> Parked;
    Parked.swap(*GParked);
    Parked.clear();
  }
}

}  // namespace

void FinalizeOvPasFileSectionParser() {
  OV_ASSERT(rtl::IsMainThread(), "FinalizeOvPasFileSectionParser runs on the main thread (OvPasFileSectionParser)");
  ReleaseParkedParsers();
  delete GParked;
  GParked = nullptr;
}

// --- the worker --------------------------------------------------------------------------------------

TPascalFileSectionParserThread::TPascalFileSectionParserThread(TPascalFileSectionParser* Owner)
    : rtl::TThread(false), FOwner(Owner), FStringPool(new pasparser::TStringPool) {}

TPascalFileSectionParserThread::~TPascalFileSectionParserThread() { delete FStringPool; }

void TPascalFileSectionParserThread::Execute() {
  // The debugger's name for the thread is "Orvane Pascal Parser"; Linux keeps 15 characters of it.
  pthread_setname_np(pthread_self(), "Orvane Pascal");
  // One step below normal (a nice value one higher than the process's): parsing yields to the IDE.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + 1);
  while (!Terminated()) {
    FOwner->FFileReadyEvent->WaitFor(rtl::INFINITE_TIMEOUT);
    if (Terminated()) return;
    FCancelled.store(false);
    rtl::TStringList Lines;
    std::string Filename;
    bool Taken = false;
    // No hand-over is asked for once termination is requested: the destroying thread may be waiting.
    Synchronize([&] { FOwner->HandOver([&] { Taken = FOwner->FetchNextFile(Filename, Lines); }); });
    if (!Taken) continue;
    FResults = rtl::NewAs<IOvPasFileParseResultsInternal, TSectionParseResults>(Filename);
    bool Success = true;
    if (IsPascalFile(Filename)) {
      Success = ParsePascalFileSections(JoinLines(Lines), FResults.Get(), FStringPool);
      // Identifiers repeat across files, so the pool pays off; a pool grown past this is started anew.
      if (FStringPool->Count() > 200000) FStringPool->Clear();
    }
    if (!FCancelled.load() && !Terminated())
      Synchronize([&] { FOwner->HandOver([&] { FOwner->DeliverResults(Filename, Success, FResults.Get()); }); });
    FResults = nullptr;
  }
}

// --- the service -------------------------------------------------------------------------------------

TPascalFileSectionParser::TPascalFileSectionParser(TOvFileContentsSource Contents)
    : FContents(std::move(Contents)),
      FOnFileParsed(rtl::New<TMulticastInterfaceList<IOvPascalParserFileParsedEvents>>()) {
  OV_ASSERT(rtl::IsMainThread(), "TPascalFileSectionParser is created on the main thread (OvPasFileSectionParser)");
  FFileReadyEvent = rtl::Create<rtl::TEvent>(false, false);
  FDelayTimer = rtl::Create<vcl::TTimer>(nullptr);
  FDelayTimer->SetEnabled(false);
  FDelayTimer->SetInterval(ReparseDelayMs);
  FDelayTimer->SetOnTimer(rtl::MakeMethod(this, &TPascalFileSectionParser::DelayTimerTick));
  FThread = rtl::Create<TPascalFileSectionParserThread>(this);
}

TPascalFileSectionParser::~TPascalFileSectionParser() {
  // The worker is stopped while the timer it may still ask for exists, and its pending hand-overs
  // run (and find the parser stopping) before anything they use is freed.
  StopWorker();
  if (FThread) {
    FThread->WaitFor();
    rtl::FreeAndNil(FThread);
  }
  FDelayTimer->SetEnabled(false);
  FDelayTimer->SetOnTimer(nullptr);
  rtl::FreeAndNil(FDelayTimer);
  rtl::FreeAndNil(FFileReadyEvent);
  FFilesToParse.clear();
  FLastResults.clear();
}

void TPascalFileSectionParser::StopWorker() {
  if (FStopping) return;
  FStopping = true;
  FContents = nullptr;
  FDelayTimer->SetEnabled(false);
  if (!FThread) return;
  FThread->Terminate();
  FFileReadyEvent->SetEvent();
  // Inside one of the worker's own hand-overs the worker cannot end until we return; the destructor
  // (which runs later, see HandOver) waits for it then.
  if (FHandOverDepth > 0) return;
  FThread->WaitFor();
  rtl::FreeAndNil(FThread);
}

void TPascalFileSectionParser::ReleaseReferences() {
  OV_ASSERT(rtl::IsMainThread(), "ReleaseReferences called off the main thread (OvPasFileSectionParser)");
  StopWorker();
}

void TPascalFileSectionParser::HandOver(const std::function<void()>& Work) {
  rtl::IPtr<IOvPascalParser> Hold(this);
  ++FHandOverDepth;
  try {
    Work();
  } catch (...) {
    --FHandOverDepth;
    throw;
  }
  --FHandOverDepth;
  // When a listener dropped every other reference, the parser must not be freed here: its
  // destructor waits for the worker, which waits for this call. The last reference is parked and
  // let go from the main-thread queue instead.
  if (RefCount() == 1) {
    if (!GParked) GParked = new std::vector<rtl::IPtr<IOvPascalParser>>();
    GParked->push_back(std::move(Hold));
    rtl::TThread::ForceQueue(FThread, ReleaseParkedParsers);
  }
}

std::vector<std::pair<std::string, bool>>::iterator TPascalFileSectionParser::FindQueued(const std::string& Filename) {
  return std::find_if(FFilesToParse.begin(), FFilesToParse.end(),
                      [&](const auto& Entry) { return rtl::SameText(Entry.first, Filename); });
}

void TPascalFileSectionParser::RestartDelayTimer() {
  FDelayTimer->SetEnabled(false);
  if (!FFilesToParse.empty() && !FStopping) FDelayTimer->SetEnabled(true);
}

void TPascalFileSectionParser::AddFileToParse(const std::string& Filename) {
  OV_ASSERT(rtl::IsMainThread(), "AddFileToParse called off the main thread (OvPasFileSectionParser)");
  if (FStopping) return;
  auto It = FindQueued(Filename);
  if (It == FFilesToParse.end()) {
    FFilesToParse.emplace_back(Filename, false);
  } else if (It->second) {
    // The running parse read older contents: it is dropped, and the file waits to be read again.
    if (FThread) FThread->Cancel();
    It->second = false;
  }
  FDelayTimer->SetEnabled(false);
  if (GetLastParseResults(Filename))
    FDelayTimer->SetEnabled(true);
  else
    FFileReadyEvent->SetEvent();
}

rtl::IPtr<IOvPasFileParseResults> TPascalFileSectionParser::GetLastParseResults(const std::string& Filename) {
  for (const auto& [Name, Results] : FLastResults)
    if (rtl::SameText(Name, Filename)) return Results;
  return nullptr;
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvPascalParserFileParsedEvents>> TPascalFileSectionParser::GetOnFileParsed() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvPascalParserFileParsedEvents>>(FOnFileParsed.Get());
}

void TPascalFileSectionParser::DelayTimerTick(rtl::TObject*) {
  FDelayTimer->SetEnabled(false);
  FFileReadyEvent->SetEvent();
}

bool TPascalFileSectionParser::FetchNextFile(std::string& Filename, rtl::TStrings& Lines) {
  OV_ASSERT(rtl::IsMainThread(), "FetchNextFile runs on the main thread (OvPasFileSectionParser)");
  if (FStopping) return false;
  auto It = std::find_if(FFilesToParse.begin(), FFilesToParse.end(), [](const auto& Entry) { return !Entry.second; });
  if (It == FFilesToParse.end()) return false;
  Filename = It->first;
  rtl::TStringList Contents;
  bool Fetched = false;
  if (FContents) {
    try {
      Fetched = FContents(Filename, Contents);
    } catch (const std::exception&) {
      Fetched = false;
    }
  }
  // A file past the bound is not even copied for the worker: its empty text fails to parse.
  if (Fetched && JoinedSize(Contents) <= MaxPascalSourceBytes) Lines.AddStrings(Contents);
  // Marked as being parsed even when the contents could not be had, so that a request made meanwhile
  // cancels this parse and is not lost when it is delivered.
  It->second = true;
  RestartDelayTimer();
  return true;
}

void TPascalFileSectionParser::DeliverResults(const std::string& Filename, bool Success,
                                              IOvPasFileParseResults* Results) {
  OV_ASSERT(rtl::IsMainThread(), "DeliverResults runs on the main thread (OvPasFileSectionParser)");
  if (FStopping) return;
  auto It = FindQueued(Filename);
  // Asked for again after the worker had checked for cancellation: these results are stale, and the
  // file stays queued for the parse that was asked for.
  if (It == FFilesToParse.end() || !It->second) return;
  FFilesToParse.erase(It);
  RestartDelayTimer();
  rtl::IPtr<IOvPasFileParseResults> Keep(Results);
  ForEachListener(FOnFileParsed, [&](const rtl::IPtr<IOvPascalParserFileParsedEvents>& Listener) {
    Listener->FileParsed(Filename, Success, Keep.Get());
  });
  if (!Success) return;
  for (auto& [Name, Last] : FLastResults)
    if (rtl::SameText(Name, Filename)) {
      Last = Keep;
      return;
    }
  FLastResults.emplace_back(Filename, Keep);
}

// --- the hub's provider -------------------------------------------------------------------------------

TPascalParserProvider::~TPascalParserProvider() {
  if (FParser) FParser->ReleaseReferences();
  FParser = nullptr;
}

bool TPascalParserProvider::GetInterface(const rtl::TGUID& IID, void** Obj) {
  return rtl::detail::QueryList<TPascalParserProvider, IOvPascalParserProvider>(this, IID, Obj) ||
         TNonRefcountedObject::GetInterface(IID, Obj);
}

rtl::IPtr<IOvPascalParser> TPascalParserProvider::GetPascalParser() {
  if (!FParser) FParser = rtl::New<TPascalFileSectionParser>(FContents);
  return rtl::IPtr<IOvPascalParser>(FParser.Get());
}

}  // namespace penmark
