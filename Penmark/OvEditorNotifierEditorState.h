#pragma once
// The geometry of one code editor at one moment: which rows are on screen, which file line each row
// shows, which lines are folded away, and where each row, its gutter and its code lie in pixels.
//
// Rows (editor lines) are numbered like the host's top and bottom rows; logical lines are the file's
// 1-based lines. Without folds both agree; a folded row shows its own line and hides (elides) the lines
// after it. A state is a snapshot: it never updates itself, and line objects handed out keep their
// values. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

class TEditorLine : public rtl::TInterfacedObject, public IOvEditorLine {
  OV_CLASS(TEditorLine, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorLine)
public:
  // An empty line (all numbers -1, empty rectangles) when ACodeEditor is nil.
  explicit TEditorLine(vcl::TWinControl* ACodeEditor = nullptr, int32_t AEditorLineNum = -1,
                       int32_t ALogicalLineNum = -1);

  bool IsFoldedLine() override { return FFoldedLineStart != -1 && FFoldedLineEnd != -1; }
  bool IsLogicalLineInFoldedSection(int32_t LogicalLine) override;
  int32_t GetEditorLineNum() override { return FEditorLineNum; }
  int32_t GetLogicalLineNum() override { return FLogicalLineNum; }
  int32_t GetFoldedLineStart() override { return FFoldedLineStart; }
  int32_t GetFoldedLineEnd() override { return FFoldedLineEnd; }
  rtl::TRect GetWholeRect() override { return FWholeRect; }
  rtl::TRect GetGutterRect() override { return FGutterRect; }
  rtl::TRect GetGutterLineDataRect() override { return FGutterLineDataRect; }
  rtl::TRect GetCodeRect() override { return FCodeRect; }
  // The line from the editor event hub's snapshot of the file; "" without a view or buffer.
  std::string GetText() override;
  // GetText from the view's left column on, trailing white space removed.
  std::string GetVisibleText() override;
  // The code rectangle ending after the visible text.
  rtl::TRect GetVisibleTextRect() override;

private:
  friend class TEditorState;
  vcl::TWinControl* FCodeEditor;
  int32_t FEditorLineNum;
  int32_t FLogicalLineNum;
  int32_t FFoldedLineStart = -1;
  int32_t FFoldedLineEnd = -1;
  rtl::TRect FGutterRect;
  rtl::TRect FGutterLineDataRect;
  rtl::TRect FCodeRect;
  rtl::TRect FWholeRect;
};

class TEditorState : public rtl::TInterfacedObject, public IOvEditorState2 {
  OV_CLASS(TEditorState, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorState, IOvEditorState2)
public:
  // Builds the state when both are given (the gutter width comes from the IDE editor options).
  TEditorState(vcl::TWinControl* ACodeEditor, hostapi::IHSAEditView* AView);

  // The row's line, or a new empty line when the row is not visible.
  rtl::IPtr<IOvEditorLine> GetLineState(int32_t VisibleLine) override;
  // The row showing that logical line, or a new empty line (a line hidden in a fold is not found).
  rtl::IPtr<IOvEditorLine> GetLogicalLineState(int32_t LogicalLine) override;
  bool IsLineVisible(int32_t LineNum) override;
  bool IsLogicalLineVisible(int32_t LogicalLineNum) override;
  // The row of the folded section that hides the line; -1 when none does.
  int32_t GetLineForFoldedLogicalLine(int32_t InvisibleLogicalLine) override;
  int32_t GetTopLine() override { return FTopRow; }
  int32_t GetBottomLine() override { return FBottomRow; }
  rtl::TRect GetEditorRect() override { return FEditorRect; }
  int32_t GetGutterWidth() override { return FGutterWidth; }
  int32_t GetCodeLeftEdge() override { return FCodeLeftEdge; }
  vcl::TWinControl* GetCodeEditor() override { return FCodeEditor; }
  rtl::IPtr<hostapi::IHSAEditView> GetView() override { return FView; }
  // (P1.X, P1.Y, P2.X - 1, P2.Y - 1) with P1 the point of (Column, Line - 1) and P2 of (Column + 1, Line).
  rtl::TRect GetCharacterPosPx(int32_t Column, int32_t Line) override;
  // The logical line and column under a client point (Column -1 in the gutter); false outside the
  // editor or below the last row. The column pitch is the distance between two cells' points.
  bool PointToCharacterPos(const rtl::TPoint& ClientPos, int32_t& Column, int32_t& LogicalLine) override;
  int32_t GetLeftColumn() override { return FLeftColumn; }
  int32_t GetRightColumn() override { return FRightColumn; }
  int32_t GetLargestVisibleLineChars() override { return FLargestVisibleLineChars; }

  // Whether the state still describes its editor: the view shows the same rows and columns, the
  // client area is the same and every row shows the same line and fold (the host is asked again).
  bool IsCurrent() const;

private:
  void Build();
  // The line the row after the one showing Logical shows; FoldEnd is the last line the row hides
  // (-1 when none). Folds never reach past the host's last line (read once, at the first fold met).
  int32_t NextShownLine(int32_t Logical, int32_t& FoldEnd, int32_t& LastLine) const;
  TEditorLine* FindRow(int32_t Row) const;

  vcl::TWinControl* FCodeEditor;
  rtl::IPtr<hostapi::IHSAEditView> FView;
  // One entry per row from the top row on, in row order (rows are consecutive).
  std::vector<rtl::IPtr<TEditorLine>> FVisibleLines;
  rtl::TRect FEditorRect;
  int32_t FGutterWidth = 0;
  int32_t FCodeLeftEdge = 0;
  int32_t FTopRow = -1, FBottomRow = -1, FLeftColumn = -1, FRightColumn = -1;
  int32_t FLargestVisibleLineChars = 0;
};

// The client point the host's code editor gives an editor position (both flags true); (0, 0) when the
// method hooks have no such routine.
rtl::TPoint PointFromEditorPos(vcl::TWinControl* Editor, int32_t Column, int32_t Line);

}  // namespace penmark
