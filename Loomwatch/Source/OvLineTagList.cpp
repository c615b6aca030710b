/*
 * Keeps the tags that stand on editor lines and ties them to painting, the mouse and edits.
 * Adding, removing or moving a tag only queues its line in FRequiredLayout; the layout runs when
 * that line is next painted or hit-tested. The abstract list finds the tag under the pointer and
 * passes hover, drag and click calls to it. Its subclasses decide order and place: one sets
 * call-stack tags side by side from the code's right edge, the other shows one marker per line in
 * the gutter. Painting and hit testing must agree on geometry, or clicks miss what is drawn.
 */
#include "Loomwatch/Source/OvLineTagList.h"

#include <algorithm>
#include <unordered_set>

#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"
#include "win/Cursors.h"
#include "win/Windows.h"

namespace loomwatch {

using penmark::IOvEditorLine;
using penmark::IOvEditPaintContext;
using rtl::IPtr;

OV_DEFINE_CLASS(TTagListAbstract, "OvLineTagList") {}
OV_DEFINE_CLASS(TTagList, "OvLineTagList") {}
OV_DEFINE_CLASS(TCallStackTagList, "OvLineTagList") {}
OV_DEFINE_CLASS(TMarkerList, "OvLineTagList") {}

namespace {

// Both pointers are nil before CreateTagLists and again from the start of FreeTagLists, so users
// of the accessors have to expect nil.
TCallStackTagList* GCallStackTagList = nullptr;
TMarkerList* GMarkerList = nullptr;

// Stands in while no debugger settings object exists, so that Settings can always return a
// reference.
TDebuggerSettings Defaults;
const TDebuggerSettings& Settings() { return DebuggerSettings() ? *DebuggerSettings() : Defaults; }

int32_t ScaledGutterWidth(vcl::TWinControl* Editor) {
  IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions();
  return Options ? ScaleValue(Editor, Options->GetGutterWidth()) : 0;
}

IPtr<penmark::IOvEditorState> EditorState(vcl::TWinControl* Editor) {
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  return Notifier && Editor ? Notifier->GetEditorState(Editor) : nullptr;
}

rtl::TPoint Relative(const rtl::TPoint& P, const rtl::TRect& R) { return {P.X - R.Left, P.Y - R.Top}; }

void RepaintLogicalLine(vcl::TWinControl* Editor, int32_t Line) {
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditorLogicalLine(Editor, Line);
}

}  // namespace

// --- TTagListAbstract ----------------------------------------------------------------------------

TTagListAbstract::TTagListAbstract() {
  // Each subscription is made only if its service is bound at this moment; nothing here tries
  // again later.
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter())
    Painter->GetOnPaintLine()->AddAtStart(IPtr<penmark::IOvEditorPaintEvents>(static_cast<penmark::IOvEditorPaintEvents*>(this)));
  if (IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier()) {
    Notifier->GetOnEditView()->Add(IPtr<penmark::IOvEditorEditViewEvents>(static_cast<penmark::IOvEditorEditViewEvents*>(this)));
    // The handler is kept because the destructor needs this same object to take it off the diff
    // list.
    FDiffHandler = Notifier->GetOnFileDiff()->AddDefault(static_cast<penmark::ILineAttachedItemDiffHandlerHost*>(this));
    Notifier->GetOnEditorMouse()->Add(IPtr<penmark::IOvEditorMouseEvents>(static_cast<penmark::IOvEditorMouseEvents*>(this)));
  }
}

// The list is freed with delete whatever references are still out, so everything the constructor
// handed to the library is taken back first. An exception from the library is swallowed, and the
// clean-up of the list's own state below still runs.
TTagListAbstract::~TTagListAbstract() {
  try {
    if (IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier()) {
      Notifier->GetOnEditView()->Remove(IPtr<penmark::IOvEditorEditViewEvents>(static_cast<penmark::IOvEditorEditViewEvents*>(this)));
      if (FDiffHandler) Notifier->GetOnFileDiff()->Remove(FDiffHandler);
      Notifier->GetOnEditorMouse()->Remove(IPtr<penmark::IOvEditorMouseEvents>(static_cast<penmark::IOvEditorMouseEvents*>(this)));
    }
    if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter())
      Painter->GetOnPaintLine()->Remove(IPtr<penmark::IOvEditorPaintEvents>(static_cast<penmark::IOvEditorPaintEvents*>(this)));
  } catch (const std::exception&) {
  }
  if (FCaptureEditor) win::ReleaseCapture();
  FDiffHandler.Reset();
  FMouseOverTag.Reset();
  FMouseDownOverTag.Reset();
  FRequiredLayout.clear();
  // Tags repaint their lines as they go: off the list first, so that no paint meets a tag half gone.
  TTagVector Tags = std::move(FTags);
  // A moved-from vector has no guaranteed content; clearing it makes sure that a paint caused by a
  // dying tag finds no tags.
  FTags.clear();
  Tags.clear();
}

// The list takes a counted reference. The whole line is queued, not just the new tag, because the
// tags on a line share its space and one more can make the others collapse.
void TTagListAbstract::AddTag(ITagBase* Tag) {
  OV_ASSERT(Tag != nullptr);
  FTags.emplace_back(Tag);
  RequestLayout(Tag->GetFilename(), Tag->GetLine());
}

// The temporary vector holds the tag during the call, even when the list had the last other
// reference.
void TTagListAbstract::RemoveTag(ITagBase* Tag) { RemoveTags({IPtr<ITagBase>(Tag)}); }

void TTagListAbstract::RemoveTags(const TTagVector& Tags) {
  // One pass over the list for all of them: a thread takes its tags away together.
  std::unordered_set<ITagBase*> Gone;
  for (const IPtr<ITagBase>& T : Tags)
    if (T) Gone.insert(T.Get());
  if (Gone.empty()) return;
  // Tags still holds references to what is erased here, so the file and line of each tag can be
  // read further down.
  std::erase_if(FTags, [&](const IPtr<ITagBase>& T) { return Gone.count(T.Get()) != 0; });
  // A tag taken away under the pointer gets no MouseLeave, and a pressed one no MouseEndDrag: the
  // list just forgets it.
  if (Gone.count(FMouseOverTag.Get())) FMouseOverTag.Reset();
  if (Gone.count(FMouseDownOverTag.Get())) FMouseDownOverTag.Reset();
  std::string LastFile;
  vcl::TWinControl* LastEditor = nullptr;
  for (const IPtr<ITagBase>& T : Tags) {
    if (!T) continue;
    // Tags of one editor share their file: it is asked for once.
    if (T->GetEditor() != LastEditor || LastEditor == nullptr) {
      // A tag without an editor is asked for its file each time, since nil says nothing about
      // sharing one.
      LastEditor = T->GetEditor();
      LastFile = T->GetFilename();
    }
    RequestLayout(LastFile, T->GetLine());
  }
}

void TTagListAbstract::ClearEditor(vcl::TWinControl* Editor) {
  // The loop walks a copy because RemoveTag erases from FTags.
  for (const IPtr<ITagBase>& T : TTagVector(FTags))
    if (T->IsOnEditor(Editor)) RemoveTag(T.Get());
}

void TTagListAbstract::ClearEditor(vcl::TWinControl* Editor, uint32_t Owner) {
  // A copy again, for the same reason. Tags of other owners on this editor stay.
  for (const IPtr<ITagBase>& T : TTagVector(FTags))
    if (T->IsOnEditor(Editor) && T->GetOwnerID() == Owner) RemoveTag(T.Get());
}

bool TTagListAbstract::TagExistsOnEditorLine(vcl::TWinControl* Editor, int32_t Line) {
  return std::any_of(FTags.begin(), FTags.end(), [&](const IPtr<ITagBase>& T) { return T->IsOnEditor(Editor) && T->GetLine() == Line; });
}

TTagVector TTagListAbstract::TagsOnEditorLine(vcl::TWinControl* Editor, int32_t Line) {
  TTagVector Result;
  for (const IPtr<ITagBase>& T : FTags)
    if (T->GetLine() == Line && T->IsOnEditor(Editor)) Result.push_back(T);
  return Result;
}

void TTagListAbstract::RequestLayoutOnEditor(vcl::TWinControl* Editor, int32_t Line) {
  std::vector<int32_t>& Lines = FRequiredLayout[Editor];
  if (std::find(Lines.begin(), Lines.end(), Line) == Lines.end()) Lines.push_back(Line);
}

// The same file can be open in several editors, each with its own width and text position, so the
// line is queued for each of them. Without a bound notifier or a file name nothing is queued.
void TTagListAbstract::RequestLayout(const std::string& Filename, int32_t Line) {
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (!Notifier || Filename.empty()) return;
  IPtr<penmark::IOvAPIReadOnlyList<vcl::TWinControl>> Editors = Notifier->GetEditorsForFilename(Filename);
  for (int32_t K = 0; Editors && K < Editors->GetCount(); ++K) RequestLayoutOnEditor(Editors->GetItem(K), Line);
}

void TTagListAbstract::EnsureLayout(vcl::TWinControl* Editor, int32_t Line) {
  auto It = FRequiredLayout.find(Editor);
  if (It == FRequiredLayout.end()) return;
  std::vector<int32_t>& Lines = It->second;
  auto L = std::find(Lines.begin(), Lines.end(), Line);
  if (L == Lines.end()) return;
  // Done once per request: painting and hit testing come back to the same line all the time.
  Lines.erase(L);
  // The request is gone before Layout runs, so a new request made from inside Layout is not lost.
  // Lines must not be used after this erase, as it refers into the map entry.
  if (Lines.empty()) FRequiredLayout.erase(It);
  Layout(Editor, Line);
}

// --- painting ---

void TTagListAbstract::AfterPaintLine(IOvEditPaintContext* Context) {
  // Layout has to come before painting, because it settles which tags are collapsed and thus their
  // widths. Tags was collected before that and keeps the list's order; the subclasses sort it
  // themselves where order matters.
  if (!Active()) return;
  vcl::TWinControl* Editor = Context->GetEditControl();
  const int32_t Line = Context->GetLogicalLineNum();
  const TTagVector Tags = TagsOnEditorLine(Editor, Line);
  if (Tags.empty()) return;
  EnsureLayout(Editor, Line);
  BeforePaintTags(Tags, Context);
  PaintTags(Tags, Context);
}

// --- the mouse ---

penmark::TOvMouseEvents TTagListAbstract::GetDesiredMouseEvents() {
  using E = penmark::TOvMouseEvent;
  return {E::meMouseMove, E::meButtonsUpDown, E::meClick, E::meDoubleClick};
}

// Gives the logical line under a client point, or -1. The window test rejects points where another
// window covers the editor, since a tag hidden there must not react. The left limit is virtual:
// here it cuts off the gutter, while the marker list lets the gutter in.
int32_t TTagListAbstract::LineAtPoint(vcl::TWinControl* Editor, const rtl::TPoint& Point) {
  OV_ASSERT(Editor != nullptr);
  if (win::WindowFromPoint(Editor->ClientToScreen(Point)) != Editor->GetHandle()) return -1;
  IPtr<penmark::IOvEditorState> State = EditorState(Editor);
  if (!State || !State->GetEditorRect().Contains(Point) || Point.X < LeftLimit(Editor)) return -1;
  int32_t Column = 0, Line = -1;
  if (!State->PointToCharacterPos(Point, Column, Line)) return -1;
  return Line;
}

// TagRect is written only on a hit. The line is laid out first, so the test sees the same
// collapsed states and widths as the next paint will.
IPtr<ITagBase> TTagListAbstract::TagAtPoint(vcl::TWinControl* Editor, const rtl::TPoint& Point, rtl::TRect& TagRect) {
  if (!Active()) return nullptr;
  const int32_t Line = LineAtPoint(Editor, Point);
  if (Line == -1) return nullptr;
  EnsureLayout(Editor, Line);
  const TTagVector Tags = TagsOnEditorLine(Editor, Line);
  if (Tags.empty()) return nullptr;
  IPtr<penmark::IOvEditorState> State = EditorState(Editor);
  IPtr<IOvEditorLine> LineState = State ? State->GetLogicalLineState(Line) : nullptr;
  OV_ASSERT(LineState);
  if (!LineState) return nullptr;
  IPtr<ITagBase> Tag;
  return HitTest(Tags, Point, Tag, TagRect, LineState.Get()) ? Tag : nullptr;
}

bool TTagListAbstract::IsOverTag(vcl::TWinControl* Editor, const rtl::TPoint& Point) {
  rtl::TRect R;
  return TagAtPoint(Editor, Point, R) != nullptr;
}

// With a scaled gutter of 30 pixels, the first column that counts is 31.
int32_t TTagListAbstract::LeftLimit(vcl::TWinControl* Editor) { return ScaledGutterWidth(Editor) + 1; }

void TTagListAbstract::EndDrag(vcl::TWinControl*) {
  // The capture is released only if this list took it. Calling this without a drag therefore
  // changes nothing, which lets button-up call it every time.
  if (FCaptureEditor) win::ReleaseCapture();
  FCaptureEditor = nullptr;
  FDraggingTag = false;
}

void TTagListAbstract::MouseMove(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                 vcl::TShiftState Shift, bool& Handled) {
  rtl::TRect TagRect;
  const IPtr<ITagBase> Over = TagAtPoint(Editor, ClientPos, TagRect);
  // Enter and leave are sent only when the tag itself changes, not on every move. The field is
  // updated before the calls, so a tag that reacts by removing tags finds the new state.
  if (Over.Get() != FMouseOverTag.Get()) {
    const IPtr<ITagBase> Old = FMouseOverTag;
    FMouseOverTag = Over;
    if (Old) Old->MouseLeave();
    if (Over) Over->MouseEnter(Relative(ClientPos, TagRect));
  }
  FOverrideCursor = -1;
  // The field is read again instead of using Over: MouseLeave or MouseEnter may have removed the
  // tag, and RemoveTags then has cleared it. The local reference keeps the tag alive through its
  // own calls.
  if (const IPtr<ITagBase> Hovered = FMouseOverTag) {
    Handled = true;
    Hovered->MouseMove(ClientPos, Relative(ClientPos, TagRect));
    FOverrideCursor = Hovered->CursorAtPos(ClientPos, Relative(ClientPos, TagRect));
  }
  if (const IPtr<ITagBase> Pressed = FMouseDownOverTag) {
    const rtl::TPoint TagPos = Relative(ClientPos, TagRect);
    // The pressed tag is asked on every move until it accepts the drag, so it can wait for the
    // pointer to travel some way first.
    if (!FDraggingTag) {
      FDraggingTag = Pressed->MouseBeginDrag(ClientPos, TagPos, Buttons, Shift);
      if (FDraggingTag) {
        // With the capture, moves and the button release still reach the editor when the pointer
        // leaves it.
        win::SetCapture(Editor->GetHandle());
        FCaptureEditor = Editor;
      }
    }
    if (FDraggingTag) {
      Handled = true;
      Pressed->MouseMove(ClientPos, TagPos);
      // The dragged tag comes last, so its cursor wins over that of a tag the pointer happens to
      // pass.
      FOverrideCursor = Pressed->CursorAtPos(ClientPos, TagPos);
    }
  }
  // -1 means that no tag had a say, and the cursor is left alone. Otherwise the control's cursor
  // is set and the one on screen is changed at once, but only if it differs.
  if (FOverrideCursor != -1) {
    Editor->SetCursor(FOverrideCursor);
    win::HCURSOR Wanted = vcl::Screen->GetCursors(FOverrideCursor);
    if (win::GetCursor() != Wanted) win::SetCursor(Wanted);
  }
}

void TTagListAbstract::MouseLeftButtonDown(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                                           vcl::TShiftState, bool& Handled) {
  rtl::TRect TagRect;
  // Off a tag this stores nil, so a press on plain text cannot start a drag later.
  FMouseDownOverTag = TagAtPoint(Editor, ClientPos, TagRect);
  Handled = IsOverTag(Editor, ClientPos);
  // A drag can still be marked as running if its button release never arrived; it ends here
  // without a MouseEndDrag call.
  if (FDraggingTag) EndDrag(Editor);
}

void TTagListAbstract::MouseLeftButtonUp(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                                         vcl::TShiftState, bool& Handled) {
  Handled = IsOverTag(Editor, ClientPos);
  // The drop may free the dragged tag (its thread rebuilds its tags): it is held for the call.
  const IPtr<ITagBase> Pressed = FMouseDownOverTag;
  const bool WasDragging = FDraggingTag;
  // Capture, drag flag and pressed tag are cleared before the tag hears of the drop, so whatever
  // it does then meets a list at rest.
  EndDrag(Editor);
  FMouseDownOverTag.Reset();
  if (WasDragging && Pressed) {
    // The drop may land where there is no tag, so IsOverTag alone would not claim the event.
    Handled = true;
    Pressed->MouseEndDrag(ClientPos);
  }
}

void TTagListAbstract::MouseRightButtonDown(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                                            vcl::TShiftState, bool& Handled) {
  // The tag is not told about the button itself; the event is only claimed so that it counts as
  // handled over a tag.
  Handled = IsOverTag(Editor, ClientPos);
}

void TTagListAbstract::MouseRightButtonUp(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                                          vcl::TShiftState, bool& Handled) {
  Handled = IsOverTag(Editor, ClientPos);
}

// Shared path of the four click handlers, which differ only in the member function they pass as
// Call. Handled stays as it came when no tag is hit; on a hit the tag decides. The local reference
// holds the tag even if the click removes it from the list.
void TTagListAbstract::RouteClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                  vcl::TShiftState Shift, bool& Handled, TTagCall Call) {
  rtl::TRect TagRect;
  const IPtr<ITagBase> Tag = TagAtPoint(Editor, ClientPos, TagRect);
  if (!Tag) return;
  ITagMouse* Mouse = Tag.Get();
  (Mouse->*Call)(Relative(ClientPos, TagRect), Buttons, Shift, Handled);
}

void TTagListAbstract::MouseLeftClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                      vcl::TShiftState Shift, bool& Handled) {
  RouteClick(Editor, ClientPos, Buttons, Shift, Handled, &ITagMouse::MouseLeftClick);
}

void TTagListAbstract::MouseLeftDoubleClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                            vcl::TShiftState Shift, bool& Handled) {
  RouteClick(Editor, ClientPos, Buttons, Shift, Handled, &ITagMouse::MouseLeftDoubleClick);
}

void TTagListAbstract::MouseRightClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                       vcl::TShiftState Shift, bool& Handled) {
  RouteClick(Editor, ClientPos, Buttons, Shift, Handled, &ITagMouse::MouseRightClick);
}

void TTagListAbstract::MouseRightDoubleClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                                             vcl::TShiftState Shift, bool& Handled) {
  RouteClick(Editor, ClientPos, Buttons, Shift, Handled, &ITagMouse::MouseRightDoubleClick);
}

// --- the diff handler's host ---

IPtr<penmark::ILineAttachedItem> TTagListAbstract::GetAttachedItem(int32_t Index) {
  OV_ASSERT(Index >= 0 && Index < GetItemCount());
  if (Index < 0 || Index >= GetItemCount()) return nullptr;
  return IPtr<penmark::ILineAttachedItem>(FTags[static_cast<size_t>(Index)].Get());
}

// Takes the tag off the list and nothing more: no layout is queued and the mouse fields keep it.
// Later tags move down by one, so after detaching 1 of three, the old 2 answers to 1. ReattachItem
// puts a tag back.
void TTagListAbstract::DetachItem(int32_t Index) {
  if (Index >= 0 && Index < GetItemCount()) FTags.erase(FTags.begin() + Index);
}

namespace {

IPtr<ITagBase> AsTag(penmark::ILineAttachedItem* Item) { return Item ? rtl::Supports<ITagBase>(Item) : nullptr; }

}  // namespace

// Useful even if the tag was detached before: RemoveTag then finds nothing to erase, but still
// clears the mouse fields and queues the line.
void TTagListAbstract::ItemLineRemoved(penmark::ILineAttachedItem* Item) {
  if (IPtr<ITagBase> Tag = AsTag(Item)) RemoveTag(Tag.Get());
}

// The tag returns at the end of the list, not at its old place. Nothing may therefore rely on list
// order for the tags of a line.
void TTagListAbstract::ReattachItem(penmark::ILineAttachedItem* Item) {
  if (IPtr<ITagBase> Tag = AsTag(Item)) FTags.push_back(Tag);
}

void TTagListAbstract::LineChanged(const std::string& Filename, int32_t Line, bool MayContainItem) {
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  IPtr<penmark::IOvAPIReadOnlyList<vcl::TWinControl>> Editors = Notifier ? Notifier->GetEditorsForFilename(Filename) : nullptr;
  for (int32_t K = 0; Editors && K < Editors->GetCount(); ++K) {
    vcl::TWinControl* Editor = Editors->GetItem(K);
    // When the caller cannot rule out an item on the line, it is queued without looking; otherwise
    // only if a tag stands there.
    if (MayContainItem || TagExistsOnEditorLine(Editor, Line)) RequestLayoutOnEditor(Editor, Line);
  }
}

// Both lines are affected: the new one has a tag more, and on the old one the remaining tags may
// have room to expand again. Layouts are queued before the repaints that use them.
void TTagListAbstract::ItemMoved(penmark::ILineAttachedItem*, const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  RequestLayout(Filename, NewLine);
  RequestLayout(Filename, OrigLine);
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) {
    Painter->RepaintEditorLogicalLine(Filename, NewLine);
    Painter->RepaintEditorLogicalLine(Filename, OrigLine);
  }
}

void TTagListAbstract::DiffFinished(const std::string& Filename) {
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  IPtr<penmark::IOvAPIReadOnlyList<hostapi::IHSAEditView>> Views = Notifier ? Notifier->GetViewsForFilename(Filename) : nullptr;
  for (int32_t K = 0; Views && K < Views->GetCount(); ++K) {
    IPtr<hostapi::IHSAEditView> View = Views->GetItem(K);
    vcl::TWinControl* Editor = View ? Notifier->GetEditorForView(View.Get()) : nullptr;
    if (!Editor || !View->GetBuffer()) continue;
    // Only the line with the cursor is refreshed in each view, where typing changes the text
    // length and so the room for tags.
    const int32_t Row = View->GetCursorPos().Line;
    for (const IPtr<ITagBase>& T : TagsOnEditorLine(Editor, Row)) {
      RequestLayoutOnEditor(Editor, T->GetLine());
      RepaintLogicalLine(Editor, T->GetLine());
    }
  }
}

// --- TTagList ------------------------------------------------------------------------------------

void TTagList::EditorResized(vcl::TWinControl* Editor) {
  std::vector<int32_t> Lines;
  for (const IPtr<ITagBase>& T : FTags)
    if (T->IsOnEditor(Editor) && std::find(Lines.begin(), Lines.end(), T->GetLine()) == Lines.end()) Lines.push_back(T->GetLine());
  for (int32_t Line : Lines) {
    RequestLayoutOnEditor(Editor, Line);
    RepaintLogicalLine(Editor, Line);
  }
}

void TTagList::PaintTags(const TTagVector& Tags, IOvEditPaintContext* Context) {
  IPtr<IOvEditorLine> LineState = Context->GetLineState();
  if (vcl::TCanvas* Canvas = Context->GetCanvas(); Canvas && LineState) PaintTagsOnLine(Tags, Canvas, LineState.Get());
}

// Returns an empty rectangle when the line has no tags or no state. Top and bottom come from the
// whole line; TagExtents then replaces the sides, and it takes the right one first.
rtl::TRect TTagList::TagExtentsOnEditorLine(vcl::TWinControl* Editor, int32_t Line) {
  EnsureLayout(Editor, Line);
  const TTagVector Tags = TagsOnEditorLine(Editor, Line);
  IPtr<penmark::IOvEditorState> State = EditorState(Editor);
  IPtr<IOvEditorLine> LineState = State && !Tags.empty() ? State->GetLogicalLineState(Line) : nullptr;
  if (!LineState) return {};
  rtl::TRect R = LineState->GetWholeRect();
  TagExtents(Tags, LineState.Get(), R.Right, R.Left);
  return R;
}

// --- TCallStackTagList ---------------------------------------------------------------------------

std::vector<IPtr<ICallStackTag>> TCallStackTagList::Sorted(const TTagVector& Tags) {
  std::vector<IPtr<ICallStackTag>> Result;
  for (const IPtr<ITagBase>& T : Tags) {
    IPtr<ICallStackTag> C = rtl::Supports<ICallStackTag>(T.Get());
    OV_ASSERT(C);
    if (C) Result.push_back(C);
  }
  // Sorts by owner ID with the current thread's tags last. With owners 8 (current), 12 and 4 the
  // order is 4, 12, 8. As tags are placed from the right, 4 stands at the edge and 8 nearest to
  // the code.
  std::stable_sort(Result.begin(), Result.end(), [](const IPtr<ICallStackTag>& A, const IPtr<ICallStackTag>& B) {
    if (A->GetIsCurrentThread() != B->GetIsCurrentThread()) return !A->GetIsCurrentThread();
    return A->GetOwnerID() < B->GetOwnerID();
  });
  return Result;
}

bool TCallStackTagList::Active() { return Settings().GetCallStackTagsInEditor(); }

// Decides for the line as a whole which tags collapse. The sum uses uncollapsed widths, so the
// result does not depend on the present state and tags can open again. If the view, the editor
// state or the line state is missing, the collapsed states stay as they were.
void TCallStackTagList::Layout(vcl::TWinControl* Editor, int32_t Line) {
  const std::vector<IPtr<ICallStackTag>> Tags = Sorted(TagsOnEditorLine(Editor, Line));
  if (Tags.empty()) return;
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  IPtr<penmark::IOvEditorState> State = EditorState(Editor);
  if (!Notifier || !Notifier->GetViewForEditor(Editor) || !State) return;
  int32_t Total = 0;
  for (size_t K = 0; K < Tags.size(); ++K) {
    // The first tag stands at the right edge; each later one has a neighbour on its right.
    Tags[K]->SetAdjacent(K != 0);
    Total += Tags[K]->GetWidthUncollapsed();
  }
  IPtr<IOvEditorLine> LineState = State->GetLogicalLineState(Line);
  if (!LineState) return;
  const int32_t CodeRight = LineState->GetCodeRect().Right;
  // Text that reaches within 20 pixels of where the tags would start: all of them collapse.
  const bool Collapse = LineState->GetVisibleTextRect().Right + 20 >= CodeRight - Total;
  for (const auto& T : Tags) T->SetCollapsed(Collapse);
  IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions();
  if (Options && Options->GetRightMarginVisible()) {
    const int32_t Margin = State->GetCharacterPosPx(Options->GetRightMarginChars(), Line).Right;
    // A visible right margin line under the tags collapses all but the last, which is the current
    // thread's if it has one here. With the numbers above, that holds for a margin at 650 or
    // beyond.
    if (Margin >= CodeRight - Total)
      for (size_t K = 0; K + 1 < Tags.size(); ++K) Tags[K]->SetCollapsed(true);
  }
}

// RightEdge moves left by each tag's width plus a one-pixel gap. For code from 40 to 800 and
// widths 60 and 50, the tags get the right edges 799 and 738. The first tag that does not fit ends
// the loop, so no later, narrower tag is drawn out of order.
void TCallStackTagList::PaintTagsOnLine(const TTagVector& Tags, vcl::TCanvas* Canvas, IOvEditorLine* LineState) {
  if (!Active()) return;
  const rtl::TRect Code = LineState->GetCodeRect();
  int32_t RightEdge = Code.Right - 1;
  for (const auto& T : Sorted(Tags)) {
    // Tags pushed past the code's left edge would paint over the gutter: they stay hidden.
    if (RightEdge - T->GetWidth() < Code.Left) break;
    T->Paint(Canvas, Code, RightEdge, LineState);
    RightEdge -= T->GetWidth() + 1;
  }
}

// Repeats the walk of PaintTagsOnLine; a change to the steps in one has to be made in the other.
bool TCallStackTagList::HitTest(const TTagVector& Tags, const rtl::TPoint& Point, IPtr<ITagBase>& Tag, rtl::TRect& TagRect,
                                IOvEditorLine* LineState) {
  if (!Active()) return false;
  const rtl::TRect Code = LineState->GetCodeRect();
  int32_t RightEdge = Code.Right - 1;
  for (const auto& T : Sorted(Tags)) {
    if (RightEdge - T->GetWidth() < Code.Left) break;  // hidden, as in painting
    rtl::TRect R = LineState->GetWholeRect();
    // The extra pixel covers the gap to the next tag. Widths 60 and 50 from edge 799 give 738 to
    // 799 and 687 to 738, so the rectangles touch and the pointer never falls between two tags.
    R.Left = RightEdge - T->GetWidth() - 1;
    R.Right = RightEdge;
    if (R.Contains(Point)) {
      Tag = IPtr<ITagBase>(static_cast<ITagBase*>(T.Get()));
      TagRect = R;
      return true;
    }
    RightEdge -= T->GetWidth() + 1;
  }
  return false;
}

void TCallStackTagList::TagExtents(const TTagVector& Tags, IOvEditorLine* LineState, int32_t& Right, int32_t& Left) {
  OV_ASSERT(!Tags.empty());
  Right = LineState->GetCodeRect().Right;
  Left = Right;
  // The gap is counted for each tag: a right side of 800 with widths 60 and 50 gives a left side
  // of 800 - 61 - 51 = 688.
  for (const auto& T : Sorted(Tags)) Left -= T->GetWidth() + 1;
}

// --- TMarkerList ---------------------------------------------------------------------------------

bool TMarkerList::Active() {
  const TDebuggerSettings& S = Settings();
  return S.GetCallStackTagsInEditor() && S.GetHighlightExecutionPointLine();
}

// Markers have no widths to work out, so layout only puts the line's markers in owner order, at
// the end of the list. Markers holds references, so erasing them from FTags in between frees none.
void TMarkerList::Layout(vcl::TWinControl* Editor, int32_t Line) {
  TTagVector Markers = TagsOnEditorLine(Editor, Line);
  std::erase_if(FTags, [&](const IPtr<ITagBase>& T) { return T->GetLine() == Line && T->IsOnEditor(Editor); });
  std::stable_sort(Markers.begin(), Markers.end(), [](const IPtr<ITagBase>& A, const IPtr<ITagBase>& B) { return A->GetOwnerID() < B->GetOwnerID(); });
  FTags.insert(FTags.end(), Markers.begin(), Markers.end());
}

// Picks the one marker that a line shows. The current thread of the current process wins; without
// a marker of that thread it is the highest owner ID. For owners 4, 9 and 12 that is 9 if thread 9
// is current, otherwise 12.
IPtr<IMarker> TMarkerList::MarkerOfLine(const TTagVector& Tags) {
  if (Tags.empty()) return nullptr;
  TTagVector Sorted = Tags;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const IPtr<ITagBase>& A, const IPtr<ITagBase>& B) { return A->GetOwnerID() < B->GetOwnerID(); });
  IPtr<ITagBase> Chosen = Sorted.back();
  IOvProcess* Process = ProcessList() ? ProcessList()->GetCurrentProcess() : nullptr;
  if (IPtr<IOvThread> Current = Process ? Process->GetCurrentThread() : nullptr)
    for (const IPtr<ITagBase>& T : Sorted)
      if (T->GetOwnerID() == Current->GetThreadID()) Chosen = T;
  IPtr<IMarker> Marker = rtl::Supports<IMarker>(Chosen.Get());
  OV_ASSERT(Marker);
  return Marker;
}

// Both line state and context must be valid here; the callers test the line state first. The
// marker spans from the editor's left edge to one pixel before the end of the line-data area, and
// the gutter's width is scaled for the control.
void TMarkerList::MarkerRects(IOvEditPaintContext* Context, rtl::TRect& MarkerRect, rtl::TRect& GutterRect) {
  IPtr<IOvEditorLine> LineState = Context->GetLineState();
  IPtr<penmark::IOvEditorState> State = Context->GetEditorState();
  MarkerRect = LineState->GetGutterLineDataRect();
  MarkerRect.Left = State ? State->GetEditorRect().Left : LineState->GetWholeRect().Left;
  MarkerRect.Right -= 1;
  GutterRect = LineState->GetGutterRect();
  GutterRect.Right = GutterRect.Left + ScaleValue(Context->GetEditControl(), GutterRect.Width());
}

void TMarkerList::BeforePaintTags(const TTagVector& Tags, IOvEditPaintContext* Context) {
  OV_ASSERT(Tags.size() == 1);
  IPtr<IMarker> Marker = MarkerOfLine(Tags);
  IPtr<IOvEditorLine> LineState = Context->GetLineState();
  vcl::TCanvas* Canvas = Context->GetCanvas();
  if (!Marker || !LineState || !Canvas) return;
  // The strip covers the whole line, so it is painted in this earlier step and the marker then
  // goes on top of it.
  PaintExecutionPointStrip(Canvas, Marker->GetColor(), EditorBackgroundColor(), LineState->GetWholeRect());
}

void TMarkerList::PaintTags(const TTagVector& Tags, IOvEditPaintContext* Context) {
  IPtr<IOvEditorLine> LineState = Context->GetLineState();
  OV_ASSERT(LineState);
  vcl::TCanvas* Canvas = Context->GetCanvas();
  IPtr<IMarker> Marker = MarkerOfLine(Tags);
  if (!LineState || !Canvas || !Marker) return;
  rtl::TRect MarkerRect, GutterRect;
  MarkerRects(Context, MarkerRect, GutterRect);
  Marker->Paint(Canvas, MarkerRect, GutterRect, Context->GetLogicalLineNum(), LineState.Get(), 255);
}

void TMarkerList::AfterPaintLine(IOvEditPaintContext* Context) {
  if (!Active()) return;
  vcl::TWinControl* Editor = Context->GetEditControl();
  const int32_t Line = Context->GetLogicalLineNum();
  // A dragged marker's preview stands on a line without tags: it is painted before the walk of the
  // line's own tags, which ends early on such lines.
  IPtr<IOvEditorLine> LineState = Context->GetLineState();
  vcl::TCanvas* Canvas = Context->GetCanvas();
  if (LineState && Canvas) {
    rtl::TRect MarkerRect, GutterRect;
    bool Rects = false;
    // A copy is walked, so a change to the list during a call cannot upset the loop. Markers of
    // the painted line itself are skipped, as the base method paints those.
    for (const IPtr<ITagBase>& T : TTagVector(FTags)) {
      if (!T->IsOnEditor(Editor) || T->GetLine() == Line) continue;
      IPtr<IMarker> M = rtl::Supports<IMarker>(T.Get());
      if (!M) continue;
      // The rectangles depend on the painted line alone, so they are worked out once, and only if
      // some marker needs them.
      if (!Rects) MarkerRects(Context, MarkerRect, GutterRect);
      Rects = true;
      M->PaintAdditional(Canvas, MarkerRect, GutterRect, Line, LineState.Get());
    }
  }
  TTagListAbstract::AfterPaintLine(Context);
}

// Only the marker that MarkerOfLine picks can be hit, which is also the one painted. Others on the
// same line get no mouse calls.
bool TMarkerList::HitTest(const TTagVector& Tags, const rtl::TPoint& Point, IPtr<ITagBase>& Tag, rtl::TRect& TagRect,
                          IOvEditorLine* LineState) {
  IPtr<IMarker> Marker = MarkerOfLine(Tags);
  if (!Marker) return false;
  rtl::TRect R = LineState->GetGutterLineDataRect();
  R.Left = LineState->GetWholeRect().Left;
  R.Right -= 1;
  if (!R.Contains(Point)) return false;
  Tag = IPtr<ITagBase>(static_cast<ITagBase*>(Marker.Get()));
  TagRect = R;
  return true;
}

// Answers true only while the whole list holds exactly one marker, whatever line it is on.
bool TMarkerList::IsOverTag(vcl::TWinControl* Editor, const rtl::TPoint& Point) {
  // The marker's badge covers the gutter (the host's gutter has no band of its own for line data).
  return FTags.size() == 1 && TTagListAbstract::IsOverTag(Editor, Point);
}

// Starts at the editor's own left edge, because the base limit would reject every point in the
// gutter, where the markers are.
int32_t TMarkerList::LeftLimit(vcl::TWinControl* Editor) {
  IPtr<penmark::IOvEditorState> State = EditorState(Editor);
  return State ? State->GetEditorRect().Left : 0;
}

// --- the globals ---------------------------------------------------------------------------------

TCallStackTagList* CallStackTagList() { return GCallStackTagList; }
TMarkerList* MarkerList() { return GMarkerList; }

// Creates only what is missing, so a repeated call is harmless. The editor library should be bound
// first: a list made earlier is kept as it is, without subscriptions.
void CreateTagLists() {
  if (!GCallStackTagList) GCallStackTagList = new TCallStackTagList();
  if (!GMarkerList) GMarkerList = new TMarkerList();
}

void FreeTagLists() {
  TCallStackTagList* C = GCallStackTagList;
  // The global is cleared before the delete, so code that runs while the tags go finds nil instead
  // of a list half destroyed.
  GCallStackTagList = nullptr;
  delete C;
  TMarkerList* M = GMarkerList;
  GMarkerList = nullptr;
  delete M;
}

// Only sets the pointers and frees nothing, so it has to run before CreateTagLists; afterwards it
// would lose the lists.
void InitializeOvLineTagList() {
  GCallStackTagList = nullptr;
  GMarkerList = nullptr;
}

void FinalizeOvLineTagList() {
  // An exception must not leave the finalization, or it would disturb the shutdown of what
  // follows.
  try {
    FreeTagLists();
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
