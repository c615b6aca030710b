#pragma once
// The information editor: a small modal dialog in which a description list (ordered key/value string
// pairs) is edited as a two-column grid, keys on the left, values on the right. Tab and Enter walk
// key, value, next row's key, and grow the grid at its end; Ctrl+Insert appends a row, Ctrl+Delete
// deletes the current one.
#include <cstdint>
#include <utility>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"

namespace wardling::editor {

class TFrInformationEditor : public vcl::TForm {
  OV_CLASS(TFrInformationEditor, vcl::TForm)
public:
  explicit TFrInformationEditor(rtl::TComponent* AOwner = nullptr);

  // One row per pair (an empty list leaves the one row there is).
  void SetPropertyList(const std::vector<TDescriptionPair>& APropList);
  // The rows as pairs in row order; rows whose key and value are both empty carry nothing and are
  // left out (the row the grid grows at its end, a row emptied by deleting the only one).
  std::vector<TDescriptionPair> GetPropertyList() const;

  void ActInsertExecute(rtl::TObject* Sender);
  void ActDeleteExecute(rtl::TObject* Sender);
  void SgPropertiesKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);

  vcl::TToolBar* ToolBar1;
  vcl::TToolButton* ToolButton1;
  vcl::TToolButton* ToolButton2;
  vcl::TStringGrid* SgProperties;
  vcl::TPanel* Panel1;
  vcl::TBitBtn* BitBtn1;
  vcl::TBitBtn* BitBtn2;
  vcl::TActionList* ActionList1;
  vcl::TAction* ActInsert;
  vcl::TAction* ActDelete;
  vcl::TImageList* ImageList1;
};

}  // namespace wardling::editor
