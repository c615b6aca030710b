#pragma once
// A selection for the designer tests that puts one frame (an editing node) into the scene root for
// each selected object, standing in for the selection frames of the design selection.
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.h"

namespace wardling::editor::test {

class TTestSelection : public TEditionSelection {
public:
  using TEditionSelection::TEditionSelection;
  rtl::IPtr<rtl::IInterface> CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) override;
  void ReleaseSelectionNode(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<rtl::IInterface>& ANode) override;
  void SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) override;
};

}  // namespace wardling::editor::test
