// The editor demonstration's plug-in. It binds the editor library OrvanePenmark.dll by name through
// its exports, as the debugger plug-in does, and carries none of its code: the painting, the mouse,
// the editor geometry and the line tracking are the loaded library's.
//
// A left click on a line of code (or on its gutter) toggles the line's mark; a marked line gets a round
// badge in the gutter and a tag after its text, painted into the line through the library's painter.
// The marks are line-attached items that the library's standard file-diff listener keeps on their
// lines while the file is edited: a line typed above a mark moves it down, a deleted line takes its
// marks with it.
#include <string>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "apps/hostrunner/demo/LineMarkPainting.h"
#include "hostapi/HostAPI.h"
#include "rtl/Exceptions.h"
#include "vcl/Graphics.h"
#include "win/Modules.h"

namespace {

using namespace penmark;
using rtl::IPtr;

using TGetEditorNotifierProc = void (*)(IOvEditorNotifier**);
using TGetEditorPainterProc = void (*)(IOvEditorPainter**);

win::HMODULE GLibrary = nullptr;

class TMark : public rtl::TInterfacedObject, public ILineAttachedItem {
  OV_INTERFACES(rtl::TInterfacedObject, ILineAttachedItem)
public:
  TMark(std::string AFilename, int32_t ALine) : FFilename(std::move(AFilename)), FLine(ALine) {}
  std::string GetFilename() override { return FFilename; }
  int32_t GetLine() override { return FLine; }
  void SetLine(int32_t Value) override { FLine = Value; }

private:
  std::string FFilename;
  int32_t FLine;
};

class TLineMarks : public rtl::TInterfacedObject,
                   public IOvEditorPaintEvents,
                   public linemarks::TLeftClickListener,
                   public ILineAttachedItemDiffHandlerHost {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorPaintEvents, IOvEditorMouseEvents, ILineAttachedItemDiffHandlerHost)
public:
  TLineMarks(IOvEditorNotifier* ANotifier, IOvEditorPainter* APainter) : FNotifier(ANotifier), FPainter(APainter) {}
  // The library is about to go: nothing reaches it from here on.
  void Detach() {
    FNotifier = nullptr;
    FPainter = nullptr;
  }

  // --- painting ---
  void BeforePaintLine(IOvEditPaintContext*) override {}
  void AfterPaintLine(IOvEditPaintContext* Context) override {
    if (!FindMark(Context->GetFileName(), Context->GetLogicalLineNum())) return;
    linemarks::PaintLineMark(Context);
  }

  // --- the mouse ---
  void MouseLeftClick(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, TOvMouseButtons, vcl::TShiftState,
                      bool&) override {
    if (!FNotifier) return;
    IPtr<IOvEditorState> State = FNotifier->GetEditorState(Control);
    int32_t Column = 0, Line = 0;
    if (!State || !State->PointToCharacterPos(ClientPos, Column, Line)) return;
    IPtr<hostapi::IHSAEditView> View = FNotifier->GetViewForEditor(Control);
    IPtr<hostapi::IHSAEditBuffer> Buffer = View ? View->GetBuffer() : nullptr;
    if (!Buffer) return;
    const std::string File = Buffer->GetFileName();
    if (TMark* Mark = FindMark(File, Line))
      Remove(Mark);
    else
      FMarks.push_back(rtl::New<TMark>(File, Line));
    FPainter->RepaintEditorLogicalLine(Control, Line);
  }

  // --- the marks as line-attached items of the library's file-diff listener ---
  int32_t GetItemCount() override { return static_cast<int32_t>(FMarks.size()); }
  IPtr<ILineAttachedItem> GetAttachedItem(int32_t Index) override {
    return IPtr<ILineAttachedItem>(FMarks.at(static_cast<size_t>(Index)).Get());
  }
  void DetachItem(int32_t Index) override { FMarks.erase(FMarks.begin() + Index); }
  void ItemLineRemoved(ILineAttachedItem* Item) override {
    if (auto* Mark = dynamic_cast<TMark*>(rtl::GetObjectOf(Item))) Remove(Mark);
  }
  void ReattachItem(ILineAttachedItem* Item) override {
    if (auto* Mark = dynamic_cast<TMark*>(rtl::GetObjectOf(Item))) FMarks.emplace_back(Mark);
  }
  void LineChanged(const std::string&, int32_t, bool) override {}
  void ItemMoved(ILineAttachedItem*, const std::string&, int32_t, int32_t) override {}
  // The marks stand where the diff left them: the file's editors are painted anew.
  void DiffFinished(const std::string& Filename) override {
    if (FPainter) FPainter->RepaintEditor(Filename);
  }

private:
  TMark* FindMark(const std::string& File, int32_t Line) {
    for (const auto& M : FMarks)
      if (M->GetLine() == Line && M->GetFilename() == File) return M.Get();
    return nullptr;
  }
  void Remove(TMark* Mark) {
    std::erase_if(FMarks, [&](const IPtr<TMark>& M) { return M.Get() == Mark; });
  }

  IOvEditorNotifier* FNotifier;  // not counted: the wizard holds both
  IOvEditorPainter* FPainter;
  std::vector<IPtr<TMark>> FMarks;
};

class TLineMarksWizard : public hostapi::TNotifierObjectFor<hostapi::IHSAWizard> {
public:
  TLineMarksWizard() {
    GLibrary = win::LoadLibraryW("OrvanePenmark.dll");
    if (!GLibrary) throw rtl::Exception("OrvanePenmark.dll not found");
    auto GetNotifier = reinterpret_cast<TGetEditorNotifierProc>(win::GetProcAddress(GLibrary, "GetEditorNotifier"));
    auto GetPainter = reinterpret_cast<TGetEditorPainterProc>(win::GetProcAddress(GLibrary, "GetEditorPainter"));
    if (!GetNotifier || !GetPainter) throw rtl::Exception("OrvanePenmark.dll lacks its exports");
    GetNotifier(FNotifier.PutRef());
    GetPainter(FPainter.PutRef());
    FMarks = rtl::New<TLineMarks>(FNotifier.Get(), FPainter.Get());
    FPainter->GetOnPaintLine()->Add(IPtr<IOvEditorPaintEvents>(FMarks.Get()));
    FNotifier->GetOnEditorMouse()->Add(IPtr<IOvEditorMouseEvents>(FMarks.Get()));
    FDiffListener = FNotifier->GetOnFileDiff()->AddDefault(FMarks.Get());
  }
  std::string GetIDString() override { return "Ov.LineMarks"; }
  std::string GetName() override { return "Line Marks"; }
  hostapi::TWizardState GetState() override { return {hostapi::TWizardStateItem::wsEnabled}; }
  void Execute() override {}
  // Every listener and reference goes before the library is unloaded.
  void Destroyed() override {
    if (!FNotifier) return;
    FPainter->GetOnPaintLine()->Remove(IPtr<IOvEditorPaintEvents>(FMarks.Get()));
    FNotifier->GetOnEditorMouse()->Remove(IPtr<IOvEditorMouseEvents>(FMarks.Get()));
    FNotifier->GetOnFileDiff()->Remove(FDiffListener);
    FMarks->Detach();
    FDiffListener = nullptr;
    FMarks = nullptr;
    FPainter = nullptr;
    FNotifier = nullptr;
  }

private:
  IPtr<IOvEditorNotifier> FNotifier;
  IPtr<IOvEditorPainter> FPainter;
  IPtr<TLineMarks> FMarks;
  IPtr<IOvEditorFileDiffEvents> FDiffListener;
};

__attribute__((destructor)) void Unloaded() {
  if (GLibrary) win::FreeLibrary(GLibrary);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(rtl::IInterface*,
                                                                      hostapi::TWizardRegisterProc RegisterProc,
                                                                      hostapi::TWizardTerminateProc*) {
  return RegisterProc(rtl::NewAs<hostapi::IHSAWizard, TLineMarksWizard>());
}
