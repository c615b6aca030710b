#pragma once
// The two global tag lists that connect the tags with the code editor: the call-stack tag list (every
// thread's call-stack tags) and the marker list (the execution-point markers). Each list subscribes to
// the editor library's paint, mouse and edit-view events and hosts the library's line-attached item
// diff handler: it lays out the tags of a line (order, adjacency, collapsing), paints them after the
// host painted the line, routes the mouse to the tag under it (capturing it while a tag is dragged)
// and keeps tags on their lines while the user edits.
//
// Layouts are requested per editor and line (a tag added or removed, a line changed, the editor
// resized) and done once, when the line is next painted or hit. Every call into a tag holds a
// reference of its own: the tag may drop itself from the list during the call.
//
// The marker list paints only while both settings CallStackTagsInEditor and
// HighlightExecutionPointLine are on (the option's caption: the highlight is offered while the
// call-stack entries are shown). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvLineTags.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvRefcountedObjects.h"

namespace loomwatch {

using TTagVector = std::vector<rtl::IPtr<ITagBase>>;

class TTagListAbstract : public penmark::TNonRefcountedObject,
                         public penmark::IOvEditorMouseEvents,
                         public penmark::ILineAttachedItemDiffHandlerHost,
                         public penmark::IOvEditorEditViewEvents,
                         public penmark::IOvEditorPaintEvents {
  OV_CLASS(TTagListAbstract, penmark::TNonRefcountedObject)
  OV_INTERFACES(penmark::TNonRefcountedObject, penmark::IOvEditorMouseEvents, penmark::ILineAttachedItemDiffHandlerHost,
                penmark::IOvEditorEditViewEvents, penmark::IOvEditorPaintEvents)
public:
  // Subscribes to the library's lists (the paint list at its start).
  TTagListAbstract();
  ~TTagListAbstract() override;

  void AddTag(ITagBase* Tag);
  void RemoveTag(ITagBase* Tag);
  void RemoveTags(const TTagVector& Tags);
  void ClearEditor(vcl::TWinControl* Editor);
  void ClearEditor(vcl::TWinControl* Editor, uint32_t Owner);
  bool TagExistsOnEditorLine(vcl::TWinControl* Editor, int32_t Line);
  const TTagVector& Tags() const { return FTags; }
  // Lines waiting for a layout, per editor.
  const std::map<vcl::TWinControl*, std::vector<int32_t>>& RequiredLayout() const { return FRequiredLayout; }
  vcl::TCursor GetOverrideCursor() const { return FOverrideCursor; }
  bool GetDraggingTag() const { return FDraggingTag; }
  ITagBase* GetMouseOverTag() const { return FMouseOverTag.Get(); }

  // IOvEditorMouseEvents
  penmark::TOvMouseEvents GetDesiredMouseEvents() override;
  void MouseMove(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                 vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftButtonDown(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                           vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftButtonUp(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                         vcl::TShiftState Shift, bool& Handled) override;
  void MouseRightButtonDown(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                            vcl::TShiftState, bool& Handled) override;
  void MouseRightButtonUp(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                          vcl::TShiftState, bool& Handled) override;
  void MouseLeftClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                      vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftDoubleClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                            vcl::TShiftState Shift, bool& Handled) override;
  void MouseRightClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                       vcl::TShiftState Shift, bool& Handled) override;
  void MouseRightDoubleClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                             vcl::TShiftState Shift, bool& Handled) override;

  // ILineAttachedItemDiffHandlerHost
  int32_t GetItemCount() override { return static_cast<int32_t>(FTags.size()); }
  rtl::IPtr<penmark::ILineAttachedItem> GetAttachedItem(int32_t Index) override;
  void DetachItem(int32_t Index) override;
  void ItemLineRemoved(penmark::ILineAttachedItem* Item) override;
  void ReattachItem(penmark::ILineAttachedItem* Item) override;
  void LineChanged(const std::string& Filename, int32_t Line, bool MayContainItem) override;
  void ItemMoved(penmark::ILineAttachedItem* Item, const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  void DiffFinished(const std::string& Filename) override;

  // IOvEditorEditViewEvents
  void SetEditView(vcl::TWinControl*, hostapi::IHSAEditView*) override {}
  void EditorResized(vcl::TWinControl*) override {}

  // IOvEditorPaintEvents
  void BeforePaintLine(penmark::IOvEditPaintContext*) override {}
  void AfterPaintLine(penmark::IOvEditPaintContext* Context) override;

  // The tags on Editor at Line, in list order.
  TTagVector TagsOnEditorLine(vcl::TWinControl* Editor, int32_t Line);
  // The line under Point (editor client coordinates): -1 unless the editor is the window there and the
  // point lies in its code or gutter-data area.
  int32_t LineAtPoint(vcl::TWinControl* Editor, const rtl::TPoint& Point);
  // The tag under Point and its rectangle.
  rtl::IPtr<ITagBase> TagAtPoint(vcl::TWinControl* Editor, const rtl::TPoint& Point, rtl::TRect& TagRect);
  virtual bool IsOverTag(vcl::TWinControl* Editor, const rtl::TPoint& Point);
  void RequestLayout(const std::string& Filename, int32_t Line);
  void EnsureLayout(vcl::TWinControl* Editor, int32_t Line);

protected:
  virtual void Layout(vcl::TWinControl* Editor, int32_t Line) = 0;
  virtual void PaintTags(const TTagVector& Tags, penmark::IOvEditPaintContext* Context) = 0;
  virtual void BeforePaintTags(const TTagVector&, penmark::IOvEditPaintContext*) {}
  virtual bool HitTest(const TTagVector& Tags, const rtl::TPoint& Point, rtl::IPtr<ITagBase>& Tag, rtl::TRect& TagRect,
                       penmark::IOvEditorLine* LineState) = 0;
  // Whether the list paints and hits at all.
  virtual bool Active() { return true; }
  // Points left of this (editor client x) are on no line of this list: the gutter, for tags in the
  // code; the marker lives in the gutter.
  virtual int32_t LeftLimit(vcl::TWinControl* Editor);
  void RequestLayoutOnEditor(vcl::TWinControl* Editor, int32_t Line);
  void EndDrag(vcl::TWinControl* Editor);

  TTagVector FTags;
  rtl::IPtr<penmark::IOvEditorFileDiffEvents> FDiffHandler;
  std::map<vcl::TWinControl*, std::vector<int32_t>> FRequiredLayout;
  rtl::IPtr<ITagBase> FMouseOverTag;
  rtl::IPtr<ITagBase> FMouseDownOverTag;
  bool FDraggingTag = false;
  vcl::TCursor FOverrideCursor = -1;

private:
  using TTagCall = void (ITagMouse::*)(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool&);
  void RouteClick(vcl::TWinControl* Editor, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                  vcl::TShiftState Shift, bool& Handled, TTagCall Call);
  vcl::TWinControl* FCaptureEditor = nullptr;
};

class TTagList : public TTagListAbstract {
  OV_CLASS(TTagList, TTagListAbstract)
public:
  void EditorResized(vcl::TWinControl* Editor) override;
  // Empty when the line has no tags; else the line's rectangle from the tags' left to the code right.
  rtl::TRect TagExtentsOnEditorLine(vcl::TWinControl* Editor, int32_t Line);

protected:
  void PaintTags(const TTagVector& Tags, penmark::IOvEditPaintContext* Context) override;
  virtual void PaintTagsOnLine(const TTagVector& Tags, vcl::TCanvas* Canvas, penmark::IOvEditorLine* LineState) = 0;
  virtual void TagExtents(const TTagVector& Tags, penmark::IOvEditorLine* LineState, int32_t& Right, int32_t& Left) = 0;
};

class TCallStackTagList : public TTagList {
  OV_CLASS(TCallStackTagList, TTagList)
public:
  // Threads that are not current first, then the current thread's; by owner within each group. The
  // first stands at the right end of the line.
  static std::vector<rtl::IPtr<ICallStackTag>> Sorted(const TTagVector& Tags);

protected:
  void Layout(vcl::TWinControl* Editor, int32_t Line) override;
  bool HitTest(const TTagVector& Tags, const rtl::TPoint& Point, rtl::IPtr<ITagBase>& Tag, rtl::TRect& TagRect,
               penmark::IOvEditorLine* LineState) override;
  void PaintTagsOnLine(const TTagVector& Tags, vcl::TCanvas* Canvas, penmark::IOvEditorLine* LineState) override;
  void TagExtents(const TTagVector& Tags, penmark::IOvEditorLine* LineState, int32_t& Right, int32_t& Left) override;
  bool Active() override;
};

class TMarkerList : public TTagListAbstract {
  OV_CLASS(TMarkerList, TTagListAbstract)
public:
  void AfterPaintLine(penmark::IOvEditPaintContext* Context) override;
  bool IsOverTag(vcl::TWinControl* Editor, const rtl::TPoint& Point) override;
  // The marker shown on a line of several: the current thread's, else the last by owner.
  rtl::IPtr<IMarker> MarkerOfLine(const TTagVector& Tags);

protected:
  void Layout(vcl::TWinControl* Editor, int32_t Line) override;
  void PaintTags(const TTagVector& Tags, penmark::IOvEditPaintContext* Context) override;
  void BeforePaintTags(const TTagVector& Tags, penmark::IOvEditPaintContext* Context) override;
  bool HitTest(const TTagVector& Tags, const rtl::TPoint& Point, rtl::IPtr<ITagBase>& Tag, rtl::TRect& TagRect,
               penmark::IOvEditorLine* LineState) override;
  bool Active() override;
  int32_t LeftLimit(vcl::TWinControl* Editor) override;

private:
  // The marker's badge rectangle and the line's gutter rectangle.
  void MarkerRects(penmark::IOvEditPaintContext* Context, rtl::TRect& MarkerRect, rtl::TRect& GutterRect);
};

// The wizard's two lists (nil while none).
TCallStackTagList* CallStackTagList();
TMarkerList* MarkerList();
// Call-stack list first, then the marker list (so the markers paint first); freed in the same order.
void CreateTagLists();
void FreeTagLists();
void InitializeOvLineTagList();
void FinalizeOvLineTagList();

}  // namespace loomwatch
