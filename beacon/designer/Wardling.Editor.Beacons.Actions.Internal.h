#pragma once
// What the beacon tools' sources share: the scene root seen as a scene node, qualified class names,
// and points of control-point shapes in global space.
#include <string>

#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"

namespace wardling::editor::actions {

inline constexpr const char* BeaconsActionsUnit = "Wardling.Editor.Beacons.Actions";

template <class T>
std::string QualifiedClassName() {
  return T::StaticClass()->QualifiedName();
}

// The editing interface of a design object as a scene interface; nil for nil.
template <class I, class O>
rtl::IPtr<I> EditingAs(const rtl::IPtr<O>& AnObject) {
  return AnObject ? rtl::Supports<I>(AnObject->GetEditingInterface()) : nullptr;
}

// A point of the shape's local frame in global space.
inline rtl::TPointF ToGlobal(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& ALocal) {
  return ANode ? ALocal * ANode->GetGlobalMatrix() : ALocal;
}

}  // namespace wardling::editor::actions
