/*
 * Joins the IDE's editors to plug-in listeners through one hub object. The hooked view change
 * binds an editor control to its view, which opens the file: a text snapshot, a rename watcher and
 * an opened mark are set up before listeners hear of it. The line tracker and the host's notifiers
 * call back into the hub, which passes their news on to its listener lists. Most lookups go
 * through the editor-to-view map, so an editor has to be registered before anything asks for its
 * file. Teardown cuts the hub's callers off before it releases the lists they report to.
 */
#include "Penmark/OvEditorNotifier.h"

#include <algorithm>
#include <exception>

#include "Penmark/OvEditorNotifierEditorState.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvTimerProvider.h"
#include "Shared/OvHSAPIUtils.h"
#include "Shared/OvList.h"
#include "Shared/OvOstrelCompat.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/AppEvnts.h"
#include "vcl/Forms.h"

namespace penmark {

using hostapi::IHSAEditBuffer;
using hostapi::IHSAEditView;
using hostapi::IHSAModuleNotifier;
using vcl::TWinControl;

OV_DEFINE_CLASS(TEditorNotifier, "OvEditorNotifier") {}

namespace {

// Assigned only after the hub is fully built. While AfterConstruction runs it is still null, so
// code called from there must not use EditorNotifier(): that would start a second hub and fail the
// constructor's assertion.
TEditorNotifier* GEditorNotifier = nullptr;
// Counts instances apart from the pointer above, so a hub constructed directly, without
// EditorNotifier(), is noticed too.
int GInstanceCount = 0;

// The file name of a view's buffer; "" for a view without one.
std::string FileNameOf(IHSAEditView* View) {
  if (!View) return {};
  rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
  return Buffer ? Buffer->GetFileName() : std::string();
}

template <class T>
TOvBackingListRef<T> NewBackingList() {
  return std::make_shared<TOvBackingList<T>>();
}

// The queries fill a fresh backing list on each call and wrap it here. A result is therefore a
// picture of that moment: editors bound later do not appear in a list already handed out.
template <class T>
rtl::IPtr<IOvAPIReadOnlyList<T>> ReadOnly(TOvBackingListRef<T> Items) {
  return rtl::IPtr<IOvAPIReadOnlyList<T>>(TOvReadOnlyList<T>::CreateWrapping(std::move(Items)));
}

template <class V>
auto NewFileNameMap() {
  // One comparer serves both hash and equality, because names that compare equal must also hash
  // alike or lookups would miss them. The line tracker keys its snapshots with the same comparer
  // class, so both agree on which names mean the same file.
  rtl::IPtr<rtl::IEqualityComparer<std::string>> Comparer =
      rtl::NewAs<rtl::IEqualityComparer<std::string>, TKQCompatStringComp>();
  return std::unordered_map<std::string, V, rtl::TComparerHash<std::string>, rtl::TComparerEqual<std::string>>(
      0, rtl::TComparerHash<std::string>{Comparer}, rtl::TComparerEqual<std::string>{Comparer});
}

}  // namespace

// --- construction and destruction ----------------------------------------------------------------

TEditorNotifier::TEditorNotifier(rtl::TComponent* AOwner)
    : TNonRefcountedComponent(AOwner),
      FFileRenamedNotifiers(NewFileNameMap<rtl::IPtr<IHSAModuleNotifier>>()),
      FFileOpenedEventFiredFor(NewFileNameMap<bool>()) {
  OV_ASSERT(GInstanceCount == 0, "Creating multiple instances of singleton TEditorNotifier");
  ++GInstanceCount;
  // Set only once the count has been raised, so the destructor takes off exactly what this
  // instance added.
  FCounted = true;
}

void TEditorNotifier::AfterConstruction() {
  TNonRefcountedComponent::AfterConstruction();
  // The lists are made before the hub registers anywhere, since the callbacks it registers forward
  // straight to them.
  FOnEditView = rtl::New<TMulticastInterfaceList<IOvEditorEditViewEvents>>();
  FOnFileDiff = rtl::New<TOvFileDiffMulticastInterfaceList>();
  FOnFileOpenClose = rtl::New<TMulticastInterfaceList<IOvEditorFileEvents>>();
  FOnFileContents = rtl::New<TMulticastInterfaceList<IOvFileChangedEvents>>();
  // No application events and no window hooks yet: they come with the first listeners.
  FOnEditorMouse = rtl::New<TMulticastInterfaceList<IOvEditorMouseEvents>>(
      static_cast<IMulticastInterfaceListCallback<IOvEditorMouseEvents>*>(this));
  FOnEditorKeyboard = rtl::New<TMulticastInterfaceList<IOvEditorKeyboardEvents>>(
      static_cast<IMulticastInterfaceListCallback<IOvEditorKeyboardEvents>*>(this));
  // The scroll list tells the hub too: its first listener installs the scroll hooks, whether or not an
  // editor is known yet.
  FOnEditorScroll = rtl::New<TMulticastInterfaceList<IOvEditorScrollEvents>>(
      static_cast<IMulticastInterfaceListCallback<IOvEditorScrollEvents>*>(this));

  rtl::IPtr<hostapi::IHSAIDENotifier> OpenClose = rtl::NewAs<hostapi::IHSAIDENotifier, TIDEFileOpenCloseNotifier>(
      static_cast<IOvOpenCloseNotifierCallback*>(this));
  FOpenCloseNotifierIndex = TIDEFileOpenCloseNotifier::AddNotifier(OpenClose.Get());

  // The hub passes itself in three roles, each cast to its own interface. The first has a second
  // use: the tracker queries it for IOvEditorNotifier to find the view of a file, and GetInterface
  // below answers that.
  rtl::IPtr<TEditorLinesChangedNotifier> Tracker = rtl::New<TEditorLinesChangedNotifier>(
      static_cast<IOvLineChangedCallback*>(this), static_cast<IOvFileModifiedCallback*>(this),
      static_cast<IOvViewActivatedCallback*>(this));
  FLineChangedNotifier = rtl::IPtr<IOvEditorLinesChangedNotifier>(Tracker.Get());
  FLineChangedNotifier->RegisterWithIDE();

  // The views a painted line belongs to, and the lines FirstCodeColumn reads, come from here.
  TIDEEditorPaintNotifier::SetEditorForViewLookup([this](IHSAEditView* View) { return GetEditorForView(View); });
  SetCodeLineSource([this](const std::string& FileName, int32_t LineNum) { return GetCodeLine(FileName, LineNum); });

  // Called for its effect, the result is not used. By this point the lists and the tracker exist,
  // which InternalHookedSetEditView relies on.
  IDEMethodHooks();
}

TEditorNotifier::~TEditorNotifier() {
  // The parser's worker is stopped first: its pending fetches read the line-change tracker.
  FPascalParser.reset();
  RemoveScrollHooks();
  // Both callbacks capture this hub, so they are withdrawn before the maps and the tracker they
  // read are gone.
  TIDEEditorPaintNotifier::SetEditorForViewLookup(nullptr);
  SetCodeLineSource(nullptr);

  ReleaseRenameWatchers();
  TIDEFileOpenCloseNotifier::RemoveNotifier(FOpenCloseNotifierIndex);
  FOpenCloseNotifierIndex = -1;
  if (FLineChangedNotifier) {
    // Moved out of the field first: a contents query that arrives during the steps below finds no
    // tracker and gets an empty answer. The callbacks are released before unregistering, so that
    // step can no longer report to the hub through them.
    rtl::IPtr<IOvEditorLinesChangedNotifier> Tracker = std::move(FLineChangedNotifier);
    Tracker->ReleaseReferences();
    Tracker->UnregisterWithIDE();
  }
  rtl::FreeAndNil(FAppEvents);
  FEditorToViewMap.clear();
  FEditorToStateMap.clear();
  for (auto& [Editor, Handler] : FEditorOnResizeMap) {
    // The editor can outlive the hub, so it gets its earlier handler back; otherwise the next
    // resize would call a method of a freed object.
    Editor->OnResize = Handler;
    Editor->RemoveFreeNotification(this);
  }
  FEditorOnResizeMap.clear();
  // A separate pass from the one above, because the two collections can differ: ForgetEditor
  // removes an editor from this list but leaves its saved resize handler.
  for (TWinControl* Editor : FKnownEditors) Editor->RemoveFreeNotification(this);
  FKnownEditors.clear();
  FFileOpenedEventFiredFor.clear();
  FOnEditView.Reset();
  FOnFileDiff.Reset();
  FOnFileOpenClose.Reset();
  FOnFileContents.Reset();
  FOnEditorMouse.Reset();
  FOnEditorKeyboard.Reset();
  FOnEditorScroll.Reset();
  FOnIDELoaded.Reset();
  // A plug-in may hold the provider beyond the hub: the readiness timer must not call into a dead hub.
  if (FTimerProvider && FIDELoadTimer != 0) FTimerProvider->RemoveTimer(FIDELoadTimer);
  FIDELoadTimer = 0;
  FTimerProvider.Reset();
  if (FCounted) --GInstanceCount;
  if (GEditorNotifier == this) GEditorNotifier = nullptr;
}

// --- interfaces ----------------------------------------------------------------------------------

rtl::HRESULT TEditorNotifier::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  return TNonRefcountedComponent::QueryInterface(IID, Obj);
}

bool TEditorNotifier::GetInterface(const rtl::TGUID& IID, void** Obj) {
  // Two interfaces are served by helper objects made on first request, so a session that asks for
  // neither creates neither here. The remaining ones are the hub's own, with the base class asked
  // last.
  if (IID == IOvTimerProvider::IID) {
    // The provider is counted: a plug-in that holds it keeps it alive, whatever the hub does.
    IOvTimerProvider* Provider = TimerProvider();
    // The caller receives a reference of its own, on top of the one in FTimerProvider.
    Provider->AddRef();
    *Obj = Provider;
    return true;
  }
  if (IID == IOvPascalParserProvider::IID) {
    // The hub alone owns this provider: no reference is added, and the object goes when the hub
    // does. Its line source is the hub's GetFileContents, so it parses the tracker's snapshot,
    // which can be newer than the file on disk.
    if (!FPascalParser)
      FPascalParser = std::make_unique<TPascalParserProvider>(
          [this](const std::string& Filename, rtl::TStrings& Lines) { return GetFileContents(Filename, &Lines); });
    *Obj = static_cast<IOvPascalParserProvider*>(FPascalParser.get());
    return true;
  }
  return rtl::detail::QueryList<TEditorNotifier, IOvEditorNotifier, IOvEditorNotifier2, IOvEditorNotifier3,
                                IOvOpenCloseNotifierCallback, IOvFileRenamedNotifierCallback,
                                IOvLineChangedCallback, IOvFileModifiedCallback, IOvViewActivatedCallback,
                                IOvIDENotifier>(
             this, IID, Obj) ||
         TNonRefcountedComponent::GetInterface(IID, Obj);
}

IOvTimerProvider* TEditorNotifier::TimerProvider() {
  // The result is borrowed from the field; a caller that keeps it must add a reference, as
  // GetInterface does.
  if (!FTimerProvider) FTimerProvider = rtl::NewAs<IOvTimerProvider, TOvTimerProvider>();
  return FTimerProvider.Get();
}

// --- queries -------------------------------------------------------------------------------------

rtl::IPtr<IHSAEditView> TEditorNotifier::MappedView(TWinControl* Editor) const {
  for (const auto& [E, View] : FEditorToViewMap)
    if (E == Editor) return View;
  return nullptr;
}

rtl::IPtr<IHSAEditView> TEditorNotifier::GetViewForEditor(TWinControl* Editor) { return MappedView(Editor); }

TWinControl* TEditorNotifier::GetEditorForView(IHSAEditView* View) {
  if (!View) return nullptr;
  for (const auto& [Editor, Mapped] : FEditorToViewMap)
    if (rtl::SameObject(Mapped.Get(), View)) return Editor;
  return nullptr;
}

rtl::IPtr<IOvAPIReadOnlyList<IHSAEditView>> TEditorNotifier::GetViewsForFilename(const std::string& Filename) {
  auto Views = NewBackingList<IHSAEditView>();
  for (const auto& [Editor, View] : FEditorToViewMap) {
    // RegisterEditor refuses a null view, so an entry without one means the map has been damaged.
    OV_ASSERT(View);
    rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
    // The buffer is asked for its name each time, so a renamed file is found under its new name at
    // once. The match is exact, letter case included: "Unit1.pas" does not find a buffer named
    // "unit1.pas".
    if (Buffer && Buffer->GetFileName() == Filename) Views->push_back(View);
  }
  return ReadOnly<IHSAEditView>(std::move(Views));
}

rtl::IPtr<IOvAPIReadOnlyList<TWinControl>> TEditorNotifier::GetEditorsForFilename(const std::string& Filename) {
  auto Editors = NewBackingList<TWinControl>();
  for (const auto& [Editor, View] : FEditorToViewMap) {
    OV_ASSERT(View);
    rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
    if (Buffer && Buffer->GetFileName() == Filename) Editors->push_back(Editor);
  }
  return ReadOnly<TWinControl>(std::move(Editors));
}

rtl::IPtr<IHSAEditView> TEditorNotifier::GetAnyViewForFilename(const std::string& Filename) {
  // The map is kept in the order editors were first bound, so the first hit belongs to the editor
  // that has been bound longest.
  rtl::IPtr<IOvAPIReadOnlyList<IHSAEditView>> Views = GetViewsForFilename(Filename);
  return Views->GetCount() > 0 ? Views->GetItem(0) : nullptr;
}

TWinControl* TEditorNotifier::GetAnyEditorForFilename(const std::string& Filename) {
  rtl::IPtr<IOvAPIReadOnlyList<TWinControl>> Editors = GetEditorsForFilename(Filename);
  return Editors->GetCount() > 0 ? Editors->GetItem(0) : nullptr;
}

rtl::IPtr<IHSAEditView> TEditorNotifier::GetTopmostViewForFilename(const std::string& Filename) {
  // Three attempts, best first: the IDE's top view if it shows the file, the view of the file's
  // preferred editor, then any mapped view. The top view is returned even when no editor is mapped
  // to it. Unlike the lookups by file name, this check ignores letter case.
  rtl::IPtr<IHSAEditView> Top = GetTopEditView();
  if (Top) {
    rtl::IPtr<IHSAEditBuffer> Buffer = Top->GetBuffer();
    if (Buffer && rtl::SameText(Buffer->GetFileName(), Filename)) return Top;
  }
  if (TWinControl* Editor = GetTopmostEditorForFilename(Filename))
    if (rtl::IPtr<IHSAEditView> View = MappedView(Editor)) return View;
  return GetAnyViewForFilename(Filename);
}

TWinControl* TEditorNotifier::GetTopmostEditorForFilename(const std::string& Filename) {
  rtl::IPtr<IHSAEditView> Top = GetTopEditView();
  if (Top) {
    rtl::IPtr<IHSAEditBuffer> Buffer = Top->GetBuffer();
    if (Buffer && rtl::SameText(Buffer->GetFileName(), Filename))
      if (TWinControl* Editor = GetEditorForView(Top)) return Editor;
  }
  rtl::IPtr<IOvAPIReadOnlyList<TWinControl>> Editors = GetEditorsForFilename(Filename);
  // With the top view elsewhere, an editor that can take the focus wins over an earlier one that
  // cannot. If editors A and B show the file and only B can focus, B is returned; if neither can,
  // A is.
  for (int32_t K = 0; K < Editors->GetCount(); ++K)
    if (Editors->GetItem(K)->CanFocus()) return Editors->GetItem(K);
  return Editors->GetCount() > 0 ? Editors->GetItem(0) : nullptr;
}

std::string TEditorNotifier::GetCodeLine(const std::string& Filename, int32_t LogicalLine) {
  // The tracker is absent once the destructor has let it go; the answer is then the same empty
  // string as for an unknown file. LogicalLine is 1-based and passes through unchanged.
  return FLineChangedNotifier ? FLineChangedNotifier->GetCodeLine(Filename, LogicalLine) : std::string();
}

bool TEditorNotifier::GetFileContents(const std::string& Filename, rtl::TStrings* Strings) {
  return FLineChangedNotifier && FLineChangedNotifier->GetFileContents(Filename, Strings);
}

std::string TEditorNotifier::GetFileContentsStr(const std::string& Filename) {
  return FLineChangedNotifier ? FLineChangedNotifier->GetFileContentsStr(Filename) : std::string();
}

void TEditorNotifier::FocusTopEditor() {
  rtl::IPtr<IHSAEditView> Top = GetTopEditView();
  if (!Top) return;
  TWinControl* Editor = GetEditorForView(Top);
  if (Editor && Editor->CanFocus()) Editor->SetFocus();
}

void TEditorNotifier::FocusEditor(const std::string& Filename) {
  TWinControl* Editor = GetTopmostEditorForFilename(Filename);
  if (!Editor || !Editor->CanFocus()) return;
  vcl::TCustomForm* Form = vcl::GetParentForm(Editor);
  // An inactive form gets the focus before its editor does. A form that is already active is left
  // alone.
  if (Form && Form->CanFocus() && !Form->GetActive()) Form->SetFocus();
  Editor->SetFocus();
}

bool TEditorNotifier::IsIDEEditor(TWinControl* Control) {
  // The class name has to match exactly, so a control of a derived class with another name is not
  // taken for an editor.
  return Control && Control->ClassName() == EditorClassName;
}

std::string TEditorNotifier::GetFilenameForEditor(TWinControl* Editor) {
  return FileNameOf(MappedView(Editor).Get());
}

rtl::IPtr<IOvAPIReadOnlyList<TWinControl>> TEditorNotifier::GetKnownEditors() {
  auto Editors = NewBackingList<TWinControl>();
  Editors->assign(FKnownEditors.begin(), FKnownEditors.end());
  return ReadOnly<TWinControl>(std::move(Editors));
}

rtl::IPtr<IOvAPIReadOnlyList<IHSAEditView>> TEditorNotifier::GetKnownViews() {
  auto Views = NewBackingList<IHSAEditView>();
  // Known editors without a mapped view are left out, so an index into this list need not match
  // the same index in GetKnownEditors.
  for (TWinControl* Editor : FKnownEditors)
    if (rtl::IPtr<IHSAEditView> View = MappedView(Editor)) Views->push_back(View);
  return ReadOnly<IHSAEditView>(std::move(Views));
}

hostapi::IHSAModuleNotifier* TEditorNotifier::GetFileRenamedNotifier(const std::string& Filename) const {
  auto It = FFileRenamedNotifiers.find(Filename);
  // A borrowed pointer: it holds only as long as the map keeps the watcher, which closing or
  // renaming the file can end.
  return It != FFileRenamedNotifiers.end() ? It->second.Get() : nullptr;
}

bool TEditorNotifier::GetFileOpenedEventFired(const std::string& Filename) const {
  // Being in the map is what counts. Each stored value is true, so the map serves as a set of file
  // names.
  return FFileOpenedEventFiredFor.count(Filename) != 0;
}

// --- the listener lists --------------------------------------------------------------------------

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> TEditorNotifier::GetOnEditView() {
  // This is the hub's own list, not a copy: a listener added to it is called by each later
  // ForEachListener over FOnEditView. The other list getters work the same way.
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>>(FOnEditView.Get());
}

rtl::IPtr<IOvFileDiffMulticastInterfaceList> TEditorNotifier::GetOnFileDiff() {
  return rtl::IPtr<IOvFileDiffMulticastInterfaceList>(static_cast<IOvFileDiffMulticastInterfaceList*>(FOnFileDiff.Get()));
}


rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> TEditorNotifier::GetOnFileOpenClose() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>>(FOnFileOpenClose.Get());
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvFileChangedEvents>> TEditorNotifier::GetOnFileContentsChange() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvFileChangedEvents>>(FOnFileContents.Get());
}

// --- editor states -------------------------------------------------------------------------------

rtl::IPtr<IOvEditorState> TEditorNotifier::GetEditorState(TWinControl* Editor) {
  // A cached state is reused only while it belongs to the view the editor is bound to now and
  // still reports itself current. An editor without a view gets a null state, which is stored but
  // looked up afresh on the next call.
  rtl::IPtr<IHSAEditView> View = MappedView(Editor);
  auto It = std::find_if(FEditorToStateMap.begin(), FEditorToStateMap.end(), [&](const auto& E) { return E.Editor == Editor; });
  if (It != FEditorToStateMap.end() && It->State && View) {
    // The rows and columns alone do not tell a fold, an unfold or an edit above a fold: the state
    // checks its lines against the host's folds too.
    auto* State = static_cast<TEditorState*>(It->State.Get());
    if (State->GetCodeEditor() == Editor && rtl::SameObject(State->GetView().Get(), View.Get()) && State->IsCurrent())
      return It->State;
  }
  // Removing the old entry first keeps one entry for each editor. It also invalidates the iterator
  // found above, which must not be used from here on.
  DropEditorState(Editor);
  rtl::IPtr<IOvEditorState> State;
  if (View) State = rtl::NewAs<IOvEditorState, TEditorState>(Editor, View.Get());
  // The state is stamped with the view's paint pass at this moment, which InternalLinePainted
  // compares later.
  FEditorToStateMap.push_back(TCachedState{Editor, State, View ? TIDEEditorPaintNotifier::PaintPassOf(View.Get()) : 0});
  return State;
}

void TEditorNotifier::InternalLinePainted(TWinControl* Editor, uint64_t Pass) {
  auto It = std::find_if(FEditorToStateMap.begin(), FEditorToStateMap.end(), [&](const auto& E) { return E.Editor == Editor; });
  // A state lasts for one paint pass. Made during pass 7, it serves the other lines painted in
  // pass 7; the first line of pass 8 removes it, and the next GetEditorState builds a new one.
  if (It != FEditorToStateMap.end() && It->PaintPass != Pass) FEditorToStateMap.erase(It);
}

void TEditorNotifier::InvalidateEditorState(TWinControl* Editor) { DropEditorState(Editor); }

void TEditorNotifier::DropEditorState(TWinControl* Editor) {
  std::erase_if(FEditorToStateMap, [&](const auto& E) { return E.Editor == Editor; });
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> TEditorNotifier::GetOnEditorMouse() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>>(FOnEditorMouse.Get());
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> TEditorNotifier::GetOnEditorKeyboard() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>>(FOnEditorKeyboard.Get());
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorScrollEvents>> TEditorNotifier::GetOnEditorScroll() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorScrollEvents>>(FOnEditorScroll.Get());
}

// --- editors and views ---------------------------------------------------------------------------

void TEditorNotifier::InternalHookedSetEditView(rtl::TObject* Sender, rtl::TObject* EditView) {
  // A null EditView unbinds the editor; otherwise the editor is bound to the view behind that
  // object. Controls that are not IDE editors are ignored.
  try {
    auto* Editor = dynamic_cast<TWinControl*>(Sender);
    if (!Editor || !IsIDEEditor(Editor)) return;
    rtl::IPtr<IHSAEditView> View;
    if (EditView) {
      View = IDEMethodHooks()->GetGetHSAEditView()(EditView);
      if (View && View->GetBuffer()) {
        // Registration has to come before FileOpened: the tracker looks for the file's view
        // through the map filled here. In the other order it could miss the view and take its
        // snapshot from disk, without the unsaved edits.
        RegisterEditor(Editor, View.Get());
        FileOpened(FileNameOf(View.Get()));
      }
    } else {
      ForgetEditor(Editor);
    }
    ChainResizeHandler(Editor);
    // Dropped again although binding and unbinding already did so, because a listener told by
    // FileOpened may have asked for a state in between.
    DropEditorState(Editor);
    // Every bound view reports its painted lines to the painter.
    if (View) TIDEEditorPaintNotifier::EnsureHasNotifier(View.Get(), PaintLineCallback());
    // Listeners receive a null view when the editor was unbound.
    ForEachListener(FOnEditView, [&](const rtl::IPtr<IOvEditorEditViewEvents>& L) { L->SetEditView(Editor, View.Get()); });
  } catch (const std::exception&) {
    // The host's own call has completed; what went wrong here stays here.
  }
}

void TEditorNotifier::RegisterEditor(TWinControl* Editor, IHSAEditView* View) {
  OV_ASSERT(Editor && View);
  auto It = std::find_if(FEditorToViewMap.begin(), FEditorToViewMap.end(), [&](const auto& E) { return E.first == Editor; });
  // Rebinding overwrites the view in place. When an editor switches from file A to file B, it
  // keeps its position and is no longer found under A.
  if (It != FEditorToViewMap.end())
    It->second = View;
  else
    FEditorToViewMap.emplace_back(Editor, rtl::IPtr<IHSAEditView>(View));
  DropEditorState(Editor);
  CheckScrollHooks();
  // Being known outlasts a change of view, so the hub asks to hear of the editor's destruction
  // once here, not on each rebinding.
  if (std::find(FKnownEditors.begin(), FKnownEditors.end(), Editor) == FKnownEditors.end()) {
    FKnownEditors.push_back(Editor);
    Editor->FreeNotification(this);
  }
}

void TEditorNotifier::ForgetEditor(TWinControl* Editor) {
  // The saved resize handler stays: the control may still exist with the hub's handler installed,
  // and may be bound again. Only its destruction, seen in Notification, removes that entry.
  FEditorToViewMap.erase(std::remove_if(FEditorToViewMap.begin(), FEditorToViewMap.end(),
                                        [&](const auto& E) { return E.first == Editor; }),
                         FEditorToViewMap.end());
  FKnownEditors.erase(std::remove(FKnownEditors.begin(), FKnownEditors.end(), Editor), FKnownEditors.end());
  DropEditorState(Editor);
  // The remembered mouse press goes too. Its pointer could otherwise outlive the control and later
  // match a new one at the same address.
  if (FLastMouseDownControl == Editor) {
    FLastMouseDownControl = nullptr;
    FLastMouseDownPos = rtl::TPoint(-1, -1);
  }
}

void TEditorNotifier::ChainResizeHandler(TWinControl* Editor) {
  // Chaining happens once for each editor. A second round would save the hub's own EditorResize as
  // the earlier handler, and the next resize would then call itself without end.
  if (FEditorOnResizeMap.count(Editor)) return;
  FEditorOnResizeMap.emplace(Editor, Editor->OnResize);
  Editor->OnResize = rtl::MakeMethod(this, &TEditorNotifier::EditorResize);
  Editor->FreeNotification(this);
}

void TEditorNotifier::EditorResize(rtl::TObject* Sender) {
  auto* Control = dynamic_cast<TWinControl*>(Sender);
  try {
    auto It = FEditorOnResizeMap.find(Control);
    if (It != FEditorOnResizeMap.end() && It->second) {
      // Called through a copy, since the handler may cause the editor's map entry to be erased
      // while it runs. A standard exception from it is swallowed so that the listeners below are
      // still told.
      rtl::TNotifyEvent Saved = It->second;
      try {
        Saved(Sender);
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  ForEachListener(FOnEditView, [&](const rtl::IPtr<IOvEditorEditViewEvents>& L) { L->EditorResized(Control); });
}

void TEditorNotifier::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TNonRefcountedComponent::Notification(AComponent, Operation);
  // Only removals matter, and during the hub's own destruction the destructor clears the maps
  // itself.
  if (Operation != rtl::TOperation::opRemove || IsDestroying()) return;
  auto* Editor = dynamic_cast<TWinControl*>(AComponent);
  if (!Editor) return;
  ForgetEditor(Editor);
  // The handler is not put back on the control, which is going away; the entry only has to vanish
  // before its address can be used again.
  FEditorOnResizeMap.erase(Editor);
}

// --- files ---------------------------------------------------------------------------------------

void TEditorNotifier::FileOpened(const std::string& Filename) {
  // The snapshot comes first, so a listener told of the opening can already ask for the file's
  // contents.
  if (FLineChangedNotifier) FLineChangedNotifier->EnsureHasFileContents(Filename);
  // When no watcher could be made nothing is stored, and the next view bound to the file tries
  // again.
  if (!FFileRenamedNotifiers.count(Filename))
    if (rtl::IPtr<IHSAModuleNotifier> Watcher =
            TIDEFileRenamedNotifier::AddNotifier(Filename, static_cast<IOvFileRenamedNotifierCallback*>(this)))
      FFileRenamedNotifiers.emplace(Filename, std::move(Watcher));
  // A second view of the same file raises no event. FileClosed removes the mark, so opening the
  // file again later does.
  if (!FFileOpenedEventFiredFor.count(Filename))
    ForEachListener(FOnFileOpenClose, [&](const rtl::IPtr<IOvEditorFileEvents>& L) { L->FileOpened(Filename); });
  FFileOpenedEventFiredFor[Filename] = true;
}

void TEditorNotifier::FileClosed(const std::string& Filename) {
  // Listeners hear of the closing while the snapshot can still be read. The tracker then reports
  // its pending changes before dropping it, so line and contents events can still arrive after
  // this one.
  ForEachListener(FOnFileOpenClose, [&](const rtl::IPtr<IOvEditorFileEvents>& L) { L->FileClosed(Filename); });
  FFileOpenedEventFiredFor.erase(Filename);
  if (FLineChangedNotifier) FLineChangedNotifier->FileClosed(Filename);
  RemoveRenameWatcher(Filename);
}

void TEditorNotifier::FileRenamed(const std::string& OldFilename, const std::string& NewFilename) {
  if (FLineChangedNotifier) {
    // Pending edits are reported under the old name before that snapshot goes; the new name then
    // gets a snapshot of its own.
    FLineChangedNotifier->FileClosed(OldFilename);
    FLineChangedNotifier->EnsureHasFileContents(NewFilename);
  }
  // The file lives on under its new name: its watcher (which follows it) and its opened mark move
  // with it, so a file opened later under the old name is reported as opened, and the next view bound
  // to the renamed file neither raises FileOpened again nor adds a second watcher for the module.
  auto Watcher = FFileRenamedNotifiers.find(OldFilename);
  if (Watcher != FFileRenamedNotifiers.end()) {
    rtl::IPtr<IHSAModuleNotifier> Moving = std::move(Watcher->second);
    FFileRenamedNotifiers.erase(Watcher);
    // A watcher already stored under the new name is unregistered first. The emplace below would
    // not replace it, and the moved watcher would be lost.
    RemoveRenameWatcher(NewFilename);
    FFileRenamedNotifiers.emplace(NewFilename, std::move(Moving));
  }
  // The mark moves only if there was one: a file not yet reported as opened still raises
  // FileOpened when a view is bound to it.
  if (FFileOpenedEventFiredFor.erase(OldFilename)) {
    FFileOpenedEventFiredFor.erase(NewFilename);
    FFileOpenedEventFiredFor.emplace(NewFilename, true);
  }
  // Told last, so listeners that ask about the new name find its snapshot in place.
  ForEachListener(FOnFileOpenClose,
                  [&](const rtl::IPtr<IOvEditorFileEvents>& L) { L->FileRenamed(OldFilename, NewFilename); });
}

// Only the watcher goes here; the opened mark and the snapshot stay until FileClosed.
void TEditorNotifier::ModuleRemoved(const std::string& Filename) { RemoveRenameWatcher(Filename); }

void TEditorNotifier::RemoveRenameWatcher(const std::string& Filename) {
  auto It = FFileRenamedNotifiers.find(Filename);
  if (It == FFileRenamedNotifiers.end()) return;
  // Out of the dictionary before the host hears of it: unregistering may call back into the hub.
  rtl::IPtr<IHSAModuleNotifier> Watcher = std::move(It->second);
  FFileRenamedNotifiers.erase(It);
  TIDEFileRenamedNotifier::Unregister(Watcher.Get());
}

void TEditorNotifier::ReleaseRenameWatchers() {
  std::vector<rtl::IPtr<IHSAModuleNotifier>> Watchers;
  // The watchers are moved out and the map cleared before the first one is unregistered. A call
  // back into RemoveRenameWatcher then finds nothing and cannot disturb a running loop over the
  // map.
  for (auto& [Name, Watcher] : FFileRenamedNotifiers) Watchers.push_back(std::move(Watcher));
  FFileRenamedNotifiers.clear();
  for (const auto& Watcher : Watchers) {
    // Caught one by one, so a failure with one watcher does not leave the rest registered.
    try {
      TIDEFileRenamedNotifier::Unregister(Watcher.Get());
    } catch (const std::exception&) {
    }
  }
}

// --- line differences and contents ---------------------------------------------------------------

void TEditorNotifier::FileLinesBeginDiff(const std::string& Filename) {
  ForEachListener(FOnFileDiff, [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineBeginDiff(Filename); });
}

void TEditorNotifier::FileLinesEndDiff(const std::string& Filename) {
  // The tracker sends this even when a step between begin and end threw, so a listener may rely on
  // the pair to close what it began.
  ForEachListener(FOnFileDiff, [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineEndDiff(Filename); });
}

void TEditorNotifier::FileLineAdded(const std::string& Filename, int32_t Line) {
  ForEachListener(FOnFileDiff,
                  [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineAdded(Filename, Line + 1); });
}

void TEditorNotifier::FileLineRemoved(const std::string& Filename, int32_t Line) {
  // Numbered in the old text, where the line still existed.
  ForEachListener(FOnFileDiff,
                  [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineRemoved(Filename, Line + 1); });
}

void TEditorNotifier::FileLineChanged(const std::string& Filename, int32_t Line) {
  // Also the old text's number, even if lines added above have moved the line since.
  ForEachListener(FOnFileDiff,
                  [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineChanged(Filename, Line + 1); });
}

void TEditorNotifier::FileLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  ForEachListener(FOnFileDiff, [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) {
    // Both numbers are shifted: a line that went from 9 to 11 is reported as moved from 10 to 12.
    L->EditLineMoved(Filename, OrigLine + 1, NewLine + 1);
  });
}

void TEditorNotifier::FileLinesAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  ForEachListener(FOnFileDiff, [&](const rtl::IPtr<IOvEditorFileDiffEvents>& L) {
    // One call stands for all lines after the compared part. If 40 became 43, listeners get 41 and
    // 44 and can move their later lines by the difference of 3.
    L->EditLineAfterDiffChanges(Filename, OrigLine + 1, NewLine + 1);
  });
}

void TEditorNotifier::FileContentsChanged(const std::string& Filename, const std::string& OldContents,
                                          const std::string& NewContents) {
  // Listeners must compare the texts themselves if they care: the tracker also reports a file
  // whose text ended up unchanged, and OldContents is empty when it had no earlier snapshot.
  ForEachListener(FOnFileContents, [&](const rtl::IPtr<IOvFileChangedEvents>& L) {
    L->FileContentsChanged(Filename, OldContents, NewContents);
  });
}

void TEditorNotifier::ViewActivated(hostapi::IHSNEditWindow* EditWindow, IHSAEditView* EditView) {
  ForEachListener(FOnEditView, [&](const rtl::IPtr<IOvEditorEditViewEvents>& L) {
    // Activation belongs to the extended interface; listeners that implement only the basic one
    // are skipped.
    if (rtl::IPtr<IOvEditorEditViewEvents2> L2 = rtl::Supports<IOvEditorEditViewEvents2>(L))
      L2->EditorViewActivated(EditWindow, EditView);
  });
}

// --- the instance --------------------------------------------------------------------------------

TEditorNotifier* EditorNotifier() {
  // Made on first use, so a call after FinalizeOvEditorNotifier would build a new hub. Code that
  // may run during shutdown should take EditorNotifierNoCreate and check for null.
  if (!GEditorNotifier) GEditorNotifier = rtl::Create<TEditorNotifier>();
  OV_ASSERT(GEditorNotifier, "Error creating editor notifier");
  return GEditorNotifier;
}

TEditorNotifier* EditorNotifierNoCreate() { return GEditorNotifier; }

void FinalizeOvEditorNotifier() {
  // Worked on through a local copy, because the destructor clears the global pointer itself.
  TEditorNotifier* Hub = GEditorNotifier;
  if (!Hub) return;
  try {
    Hub->Free();
  } catch (const std::exception&) {
  }
  // Needed when Free threw before the destructor reached its own reset: nobody gets the
  // half-destroyed hub afterwards.
  GEditorNotifier = nullptr;
}

}  // namespace penmark
