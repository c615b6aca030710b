/*
 * Paints one coloured rectangle as a scene node and turns its mouse events into text lines.
 * Painting runs down the tree: a node combines its local matrix with its parent's, fills its
 * rectangle, then hands the product to its children. The mouse handlers write through a borrowed
 * log pointer, so the list given to WatchMouse must outlive the events.
 */
#include "beacon/support/TestRectNode.h"

#include <cmath>
#include <cstdio>

#include "rtl/ClassBuilder.h"

namespace wardling::test {

OV_DEFINE_CLASS(TTestRectNode, "Wardling.Tests") {}

namespace {
std::string PointText(const rtl::TPointF& P) {
  char Buf[64];
  // Rounding to thousandths keeps float noise out of compared text: 1.23456 becomes 1235 / 1000
  // and prints as 1.235.
  std::snprintf(Buf, sizeof Buf, "(%g,%g)", std::round(P.X * 1000) / 1000, std::round(P.Y * 1000) / 1000);
  return Buf;
}
}  // namespace

void TTestRectNode::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  const rtl::TMatrix M = AParentMatrix * GetLocalMatrix();
  TScene* S = GetSceneObject();
  // The view and projection go only to the canvas. M stays without them, because children build on
  // M and would otherwise apply them twice.
  ACanvas->SetMatrix(S ? M * S->FViewProjectionViewportMatrix : M);
  ACanvas->SetFillColor(FColor, FOpacity);
  ACanvas->FillRect(FRect);
  // Children come after the fill, so they draw on top of it.
  PaintChildren(ACanvas, M);
}

void TTestRectNode::SetRect(const rtl::TRectF& ARect) {
  FRect = ARect;
  // Must follow the assignment, so that whoever reacts to the change reads the new rectangle.
  SceneGeometryChanged();
}

bool TTestRectNode::StableHitRect(rtl::TRectF& ARect) {
  ARect = FRect;
  return true;
}

void TTestRectNode::WatchMouse(std::vector<std::string>* ALog) {
  // The handlers use this pointer unchecked, so ALog must not be null.
  FLog = ALog;
  ConnectMouseEnter(rtl::MakeMethod(this, &TTestRectNode::Entered));
  ConnectMouseExit(rtl::MakeMethod(this, &TTestRectNode::Exited));
  ConnectMouseMove(rtl::MakeMethod(this, &TTestRectNode::Moved));
  ConnectMouseDown(rtl::MakeMethod(this, &TTestRectNode::Pressed));
  ConnectMouseUp(rtl::MakeMethod(this, &TTestRectNode::Released));
}

void TTestRectNode::Entered(const rtl::IPtr<ISceneNode>& ANode) { FLog->push_back("enter " + ANode->GetName()); }
void TTestRectNode::Exited(const rtl::IPtr<ISceneNode>& ANode) { FLog->push_back("exit " + ANode->GetName()); }
void TTestRectNode::Moved(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged) {
  FLog->push_back("move " + ANode->GetName() + " " + PointText(APoint) + (Dragged ? " dragged" : ""));
}
void TTestRectNode::Pressed(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint) {
  FLog->push_back("down " + ANode->GetName() + " " + PointText(APoint));
}
void TTestRectNode::Released(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint) {
  FLog->push_back("up " + ANode->GetName() + " " + PointText(APoint));
}

rtl::IPtr<TTestRectNode> MakeRectNode(const std::string& AName, const rtl::TRectF& ARect,
                                      const rtl::TPointF& ADisplacement, TAlphaColor AColor) {
  rtl::IPtr<TTestRectNode> N = rtl::New<TTestRectNode>();
  N->SetName(AName);
  N->SetRect(ARect);
  N->FColor = AColor;
  N->SetDisplacement(ADisplacement);
  return N;
}

}  // namespace wardling::test
