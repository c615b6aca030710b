#pragma once
// The selection of one map: each selected design object gets a selection frame at the scene root,
// whose edit callbacks reach the object's own begin and end events.
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.h"

namespace wardling::editor {

class TDesignSelection : public TEditionSelection {
  OV_CLASS(TDesignSelection, TEditionSelection)
public:
  explicit TDesignSelection(const rtl::IPtr<IDesignEngine>& AnEngine);
  // Leaves no handler on the selected nodes and no frame in the scene behind.
  ~TDesignSelection() override;

  // Nil (nothing selected) for nil, an object without a node, or one already selected; an edition
  // object that is not a design object fails with EInvalidCast.
  rtl::IPtr<rtl::IInterface> CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) override;
  void ReleaseSelectionNode(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<rtl::IInterface>& ANode) override;
  // Shows and hides a frame: Visible and Active together, its other modes kept.
  void SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) override;

  // A selected node being destroyed leaves the engine and the selection.
  void NodeDestroyed(const rtl::IPtr<INode>& ANode);
};

}  // namespace wardling::editor
