#pragma once
// A drawing location node for scene tests and benchmarks: it fills its rectangle with its colour and
// is hit inside that rectangle (edges included). Its mouse handlers, when a log is given, write
// "enter A", "exit A", "move A (x,y) dragged", "down A (x,y)", "up A (x,y)".
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling::test {

class TTestRectNode : public TLocationNode {
  OV_CLASS(TTestRectNode, TLocationNode)
  OV_INTERFACES(TLocationNode, INode, ISceneNode, IShape)
public:
  rtl::TRectF GetRect() override { return FRect; }
  // Tells the scene's hit index, which keeps the rectangle.
  void SetRect(const rtl::TRectF& ARect) override;
  bool ContainsRect() override { return true; }
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override { return FRect.Contains(ALocalPoint); }
  bool StableHitRect(rtl::TRectF& ARect) override;

  // Connects the five mouse events to this node's own log writers.
  void WatchMouse(std::vector<std::string>* ALog);

  TAlphaColor FColor = 0xFF000000;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  void Entered(const rtl::IPtr<ISceneNode>& ANode);
  void Exited(const rtl::IPtr<ISceneNode>& ANode);
  void Moved(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged);
  void Pressed(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);
  void Released(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);

  std::vector<std::string>* FLog = nullptr;
  rtl::TRectF FRect;
};

// A named rectangle node at a displacement.
rtl::IPtr<TTestRectNode> MakeRectNode(const std::string& AName, const rtl::TRectF& ARect,
                                      const rtl::TPointF& ADisplacement = {}, TAlphaColor AColor = 0xFF000000);

}  // namespace wardling::test
