#pragma once
// Tags bound to one line of one code editor: the call-stack tag (a label with a thread's name at the
// right end of a line on which that thread has a frame) and the execution-point marker (a badge with
// the line number in the gutter at the current thread's top frame, which the user drags to move the
// execution point). Tags are line-attached items of the editor library, so edits above them move
// them; the tag lists (OvLineTagList) lay them out, paint them and route the mouse to them.
//
// Widths are measured once and cached; a change of collapse or adjacency clears what it changes.
// Hints of collapsed tags come from a 400 ms logical timer of the library's timer provider. Main
// thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/Geometry.h"
#include "rtl/InterfacedObject.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace vcl {
class THintWindow;
}

namespace loomwatch {

// The hand cursors of the marker, loaded from the plug-in's cursor resources.
inline constexpr vcl::TCursor crHandOpen = 700;
inline constexpr vcl::TCursor crHandClosed = 701;
// Puts "HANDOPEN" and "HANDCLOSED" of the plug-in's module into the screen's cursor table.
void LoadTagCursors();

inline constexpr uint32_t TagHintDelayMs = 400;

struct ITagMouse : penmark::ILineAttachedItem {
  static constexpr rtl::TGUID IID = OV_GUID("{2CED82F8-84FC-448C-8D6C-40F2B54945E3}");
  virtual void MouseEnter(const rtl::TPoint& TagClientPos) = 0;
  virtual void MouseLeave() = 0;
  virtual void MouseMove(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos) = 0;
  virtual bool MouseBeginDrag(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos,
                              penmark::TOvMouseButtons Buttons, vcl::TShiftState Shift) = 0;
  virtual void MouseEndDrag(const rtl::TPoint& ClientPos) = 0;
  virtual void MouseLeftClick(const rtl::TPoint& TagClientPos, penmark::TOvMouseButtons Buttons, vcl::TShiftState Shift,
                              bool& Handled) = 0;
  virtual void MouseLeftDoubleClick(const rtl::TPoint& TagClientPos, penmark::TOvMouseButtons Buttons,
                                    vcl::TShiftState Shift, bool& Handled) = 0;
  virtual void MouseRightClick(const rtl::TPoint& TagClientPos, penmark::TOvMouseButtons Buttons, vcl::TShiftState Shift,
                               bool& Handled) = 0;
  virtual void MouseRightDoubleClick(const rtl::TPoint& TagClientPos, penmark::TOvMouseButtons Buttons,
                                     vcl::TShiftState Shift, bool& Handled) = 0;
  virtual bool ShouldShowHint() = 0;
  virtual std::string HintText() = 0;
  virtual vcl::TCursor CursorAtPos(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos) = 0;
};

struct ITagEditor : ITagMouse {
  static constexpr rtl::TGUID IID = OV_GUID("{59531742-D3EE-45C5-99E6-AF28D07A9161}");
  virtual uint32_t GetOwnerID() = 0;
  virtual void SetOwnerID(uint32_t Value) = 0;
  virtual vcl::TWinControl* GetEditor() = 0;
  virtual bool IsOnEditor(vcl::TWinControl* Editor) = 0;
  int32_t GetLine() override = 0;
  virtual vcl::TColor GetColor() = 0;
};

struct ITagBase : ITagEditor {
  static constexpr rtl::TGUID IID = OV_GUID("{EFA78A05-1082-47AA-8B60-3302A1290E4F}");
};

struct ITag : ITagBase {
  static constexpr rtl::TGUID IID = OV_GUID("{5610149C-5C83-459F-8A59-571E03B9D6A0}");
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetWidthCollapsed() = 0;
  virtual int32_t GetWidthUncollapsed() = 0;
  virtual bool GetCollapsed() = 0;
  virtual void SetCollapsed(bool Value) = 0;
  virtual bool GetAdjacent() = 0;
  virtual void SetAdjacent(bool Value) = 0;
  virtual void Paint(vcl::TCanvas* Canvas, const rtl::TRect& LineRect, int32_t RightEdge, penmark::IOvEditorLine* Line) = 0;
};

struct ICallStackTag : ITag {
  static constexpr rtl::TGUID IID = OV_GUID("{8F5DBA5A-C535-40E7-8435-FBFE8DB922B2}");
  virtual bool GetIsCurrentThread() = 0;
  virtual bool GetTopOfStack() = 0;
};

struct IMarker : ITagBase {
  static constexpr rtl::TGUID IID = OV_GUID("{A5B9F82F-0340-42A8-8DD6-C61D46FC1E31}");
  virtual void Paint(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect& GutterRect, int32_t LineNum,
                     penmark::IOvEditorLine* Line, uint8_t Alpha) = 0;
  virtual void PaintAdditional(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect& GutterRect,
                               int32_t LineNum, penmark::IOvEditorLine* Line) = 0;
  virtual void UpdateBreakpoints() = 0;
};

class TTagBase : public rtl::TInterfacedObject, public ITagBase {
  OV_CLASS(TTagBase, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, penmark::ILineAttachedItem, ITagMouse, ITagEditor, ITagBase)
public:
  TTagBase(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor);
  ~TTagBase() override;

  // ILineAttachedItem
  std::string GetFilename() override;
  int32_t GetLine() override { return FLine; }
  void SetLine(int32_t Value) override { FLine = Value; }
  // ITagMouse
  void MouseEnter(const rtl::TPoint& TagClientPos) override;
  void MouseLeave() override;
  void MouseMove(const rtl::TPoint&, const rtl::TPoint&) override {}
  bool MouseBeginDrag(const rtl::TPoint&, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState) override {
    return false;
  }
  void MouseEndDrag(const rtl::TPoint&) override {}
  void MouseLeftClick(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) override { Handled = true; }
  void MouseLeftDoubleClick(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) override {
    Handled = true;
  }
  void MouseRightClick(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) override { Handled = true; }
  void MouseRightDoubleClick(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) override {
    Handled = true;
  }
  bool ShouldShowHint() override { return false; }
  std::string HintText() override { return ""; }
  vcl::TCursor CursorAtPos(const rtl::TPoint&, const rtl::TPoint&) override { return vcl::crArrow; }
  // ITagEditor
  uint32_t GetOwnerID() override { return FOwnerID; }
  void SetOwnerID(uint32_t Value) override { FOwnerID = Value; }
  vcl::TWinControl* GetEditor() override { return FEditor; }
  bool IsOnEditor(vcl::TWinControl* Editor) override { return Editor == FEditor; }
  vcl::TColor GetColor() override { return FColor; }

  void RepaintLine();
  bool HintShowing() const { return FHintWindow != nullptr; }
  vcl::THintWindow* GetHintWindow() const { return FHintWindow.get(); }

protected:
  // The library's timer provider; Exception when the notifier offers none.
  rtl::IPtr<penmark::IOvTimerProvider> GetTimerProvider();
  void HintTimerTick(rtl::TObject* Sender);
  void ShowHint();
  void HideHint();

  uint32_t FOwnerID = 0;
  vcl::TWinControl* FEditor;
  int32_t FLine;
  vcl::TColor FColor;
  bool FMouseOver = false;
  penmark::TOvTimerId FHintTimerId = -1;
  std::unique_ptr<vcl::THintWindow> FHintWindow;
};

// A tag class that adds an interface of the chain to TTagBase's implements the inherited operations
// once more for that interface: they forward to TTagBase's.
#define OV_TAG_BASE_OPERATIONS                                                                        \
  std::string GetFilename() override { return TTagBase::GetFilename(); }                            \
  int32_t GetLine() override { return FLine; }                                                      \
  void SetLine(int32_t Value) override { TTagBase::SetLine(Value); }                                \
  void MouseEnter(const rtl::TPoint& P) override { TTagBase::MouseEnter(P); }                       \
  void MouseLeave() override { TTagBase::MouseLeave(); }                                            \
  void MouseLeftClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S, bool& H) \
      override {                                                                                    \
    TTagBase::MouseLeftClick(P, B, S, H);                                                           \
  }                                                                                                 \
  void MouseRightClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S, bool& H) \
      override {                                                                                    \
    TTagBase::MouseRightClick(P, B, S, H);                                                          \
  }                                                                                                 \
  void MouseRightDoubleClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S,  \
                             bool& H) override {                                                    \
    TTagBase::MouseRightDoubleClick(P, B, S, H);                                                    \
  }                                                                                                 \
  uint32_t GetOwnerID() override { return FOwnerID; }                                               \
  void SetOwnerID(uint32_t Value) override { FOwnerID = Value; }                                    \
  vcl::TWinControl* GetEditor() override { return FEditor; }                                        \
  bool IsOnEditor(vcl::TWinControl* Editor) override { return Editor == FEditor; }                  \
  vcl::TColor GetColor() override { return FColor; }

class TTag : public TTagBase, public ITag {
  OV_CLASS(TTag, TTagBase)
  OV_INTERFACES(TTagBase, ITag)
public:
  TTag(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, std::string AText);

  OV_TAG_BASE_OPERATIONS
  void MouseMove(const rtl::TPoint& C, const rtl::TPoint& T) override { TTagBase::MouseMove(C, T); }
  bool MouseBeginDrag(const rtl::TPoint& C, const rtl::TPoint& T, penmark::TOvMouseButtons B, vcl::TShiftState S) override {
    return TTagBase::MouseBeginDrag(C, T, B, S);
  }
  void MouseEndDrag(const rtl::TPoint& C) override { TTagBase::MouseEndDrag(C); }
  void MouseLeftDoubleClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S, bool& H) override {
    TTagBase::MouseLeftDoubleClick(P, B, S, H);
  }
  bool ShouldShowHint() override { return TTagBase::ShouldShowHint(); }
  std::string HintText() override { return TTagBase::HintText(); }
  vcl::TCursor CursorAtPos(const rtl::TPoint& C, const rtl::TPoint& T) override { return TTagBase::CursorAtPos(C, T); }

  // ITag
  int32_t GetWidth() override;
  int32_t GetWidthCollapsed() override;
  int32_t GetWidthUncollapsed() override;
  bool GetCollapsed() override { return FCollapsed; }
  void SetCollapsed(bool Value) override;
  bool GetAdjacent() override { return FAdjacent; }
  void SetAdjacent(bool Value) override;

  // The height of the tag's line in any editor of its file; -1 while none shows it.
  int32_t GetLineHeight();
  vcl::TColor GetBackgroundColorValue() const { return FBackgroundColor; }
  vcl::TColor GetTextColorValue() const { return FTextColor; }
  const std::string& GetText() const { return FText; }
  // The screen's message font, Max(Round(LineHeight x 0.8), LineHeight - 4) pixels high.
  virtual void SetupFont(vcl::TFont* Font, int32_t LineHeight);

protected:
  virtual vcl::TColor GetBackgroundColor() = 0;
  virtual vcl::TColor GetTextColor();
  virtual int32_t MeasureWidth(int32_t LineHeight, bool Adjacent, bool MeasureCollapsed, bool Collapsed) = 0;
  // Made after construction: the colours depend on what the derived class knows.
  void InitColors();

  std::string FText;
  vcl::TColor FBackgroundColor = vcl::clNone;
  vcl::TColor FTextColor = vcl::clNone;
  bool FCollapsed = false;
  bool FAdjacent = false;
  int32_t FLineHeight = -1;
  int32_t FWidth = -1;
  int32_t FWidthCollapsed = 0;
  int32_t FWidthUncollapsed = -1;
};

class TCallStackTag : public TTag, public ICallStackTag {
  OV_CLASS(TCallStackTag, TTag)
  OV_INTERFACES(TTag, ICallStackTag)
public:
  TCallStackTag(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, std::string AText, bool ATopOfStack,
                bool ACurrentThread, uint32_t AThreadID);

  OV_TAG_BASE_OPERATIONS
  void MouseMove(const rtl::TPoint& C, const rtl::TPoint& T) override { TTagBase::MouseMove(C, T); }
  bool MouseBeginDrag(const rtl::TPoint& C, const rtl::TPoint& T, penmark::TOvMouseButtons B, vcl::TShiftState S) override {
    return TTagBase::MouseBeginDrag(C, T, B, S);
  }
  void MouseEndDrag(const rtl::TPoint& C) override { TTagBase::MouseEndDrag(C); }
  // Consumed; makes the tag's thread the current one when the process allows it.
  void MouseLeftDoubleClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S, bool& H) override;
  bool ShouldShowHint() override { return FCollapsed; }
  std::string HintText() override { return FText; }
  vcl::TCursor CursorAtPos(const rtl::TPoint& C, const rtl::TPoint& T) override { return TTagBase::CursorAtPos(C, T); }
  int32_t GetWidth() override { return TTag::GetWidth(); }
  int32_t GetWidthCollapsed() override { return TTag::GetWidthCollapsed(); }
  int32_t GetWidthUncollapsed() override { return TTag::GetWidthUncollapsed(); }
  bool GetCollapsed() override { return FCollapsed; }
  // The current thread's tags never collapse.
  void SetCollapsed(bool Value) override;
  bool GetAdjacent() override { return FAdjacent; }
  void SetAdjacent(bool Value) override { TTag::SetAdjacent(Value); }
  void Paint(vcl::TCanvas* Canvas, const rtl::TRect& LineRect, int32_t RightEdge, penmark::IOvEditorLine* Line) override;

  // ICallStackTag
  bool GetIsCurrentThread() override { return FIsCurrentThread; }
  bool GetTopOfStack() override { return FTopOfStack; }

  void SetupFont(vcl::TFont* Font, int32_t LineHeight) override;
  uint32_t GetThreadID() const { return FThreadID; }

protected:
  vcl::TColor GetBackgroundColor() override;
  vcl::TColor GetTextColor() override;
  int32_t MeasureWidth(int32_t LineHeight, bool Adjacent, bool MeasureCollapsed, bool Collapsed) override;

private:
  bool FTopOfStack;
  bool FIsCurrentThread;
  uint32_t FThreadID;
};

enum class TMarkerBreakpointState { mbNone, mbEnabled, mbDisabled };

class TMarker : public TTagBase, public IMarker {
  OV_CLASS(TMarker, TTagBase)
  OV_INTERFACES(TTagBase, IMarker)
public:
  TMarker(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, uint32_t AThreadId);

  OV_TAG_BASE_OPERATIONS
  void MouseMove(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos) override;
  bool MouseBeginDrag(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos, penmark::TOvMouseButtons Buttons,
                      vcl::TShiftState Shift) override;
  void MouseEndDrag(const rtl::TPoint& ClientPos) override;
  void MouseLeftDoubleClick(const rtl::TPoint& P, penmark::TOvMouseButtons B, vcl::TShiftState S, bool& H) override {
    TTagBase::MouseLeftDoubleClick(P, B, S, H);
  }
  bool ShouldShowHint() override { return false; }
  std::string HintText() override { return ""; }
  // 701 while dragging; 700 on the badge.
  vcl::TCursor CursorAtPos(const rtl::TPoint& ClientPos, const rtl::TPoint& TagClientPos) override;

  // IMarker
  void Paint(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect& GutterRect, int32_t LineNum,
             penmark::IOvEditorLine* Line, uint8_t Alpha) override;
  void PaintAdditional(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect& GutterRect, int32_t LineNum,
                       penmark::IOvEditorLine* Line) override;
  // The state of the first source breakpoint on the marker's file (case ignored) and line.
  void UpdateBreakpoints() override;

  TMarkerBreakpointState GetBreakpointState() const { return FBreakpointState; }
  uint32_t GetThreadId() const { return FThreadId; }
  bool Dragging() const { return FDragStartLine != -1; }
  int32_t GetDragOverLine() const { return FDragOverLine; }
  bool GetCanDragOverCurrentLine() const { return FCanDragOverCurrentLine; }

private:
  int32_t LineAtClientPos(const rtl::TPoint& ClientPos);
  bool CanMoveExecutionPointTo(int32_t Line);
  bool MoveExecutionPointTo(int32_t Line);
  void RepaintLogicalLine(int32_t Line);
  void RestoreCaret();

  TMarkerBreakpointState FBreakpointState = TMarkerBreakpointState::mbNone;
  uint32_t FThreadId;
  int32_t FDragStartLine = -1;
  int32_t FDragOverLine = -1;
  bool FCanDragOverCurrentLine = false;
  // The user's caret when the drag began: asking the host whether the execution point may move puts
  // the caret on the line asked about.
  bool FCaretSaved = false;
  int32_t FCaretCol = 0, FCaretLine = 0;
};

// Factories used by the threads.
void CreateCallStackTag(vcl::TWinControl* Editor, int32_t Line, vcl::TColor Color, rtl::IPtr<ITagBase>& Tag,
                        uint32_t ThreadID, bool CurrentThread, bool TopOfStack, const std::string& Text);
void CreateMarker(vcl::TWinControl* Editor, int32_t Line, vcl::TColor Color, rtl::IPtr<IMarker>& Marker, uint32_t ThreadID);

// The editor colours the tags use (white background, black text while no library is bound).
vcl::TColor EditorNormalTextColor();

}  // namespace loomwatch
