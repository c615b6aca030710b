#pragma once
// A design engine over a real beacon scene for the tests of the editing core and the commands. It
// registers design objects the way the designer's beacon engine does: explicitly on request, and
// through the scene registry whenever a node is created with an alias of its own or first gets a name
// that is not automatic (so nodes read from object XML and path nodes named later register too). Its
// design objects forward the operations the commands use to the node's scene interfaces; the camera,
// viewport and hit-test operations, which no command uses, answer neutrally.
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.h"

namespace wardling::editor::test {

class TTestDesignEngine : public TEditorImplementation, public IDesignEngine {
  OV_INTERFACES(TEditorImplementation, IEditionEngine, IDesignEngine)
public:
  void AfterConstruction() override;
  void BeforeDestruction() override;

  rtl::IPtr<IEditionEngine> AsEditor() override;
  rtl::IPtr<IEditionObject> CreateObject(const std::string& AClassName) override;
  rtl::IPtr<IEditionObject> CreateObjectIsolated(const std::string& AClassName) override;
  rtl::IPtr<IEditionObject> CreateObjectForNativeInterface(const std::string& AName, const std::string& AParent,
                                                           const rtl::IPtr<rtl::IInterface>& AnInterface) override;
  rtl::IPtr<IEditionObject> CreateObjectFromXML(const std::string& AName, const std::string& AnXML,
                                                const std::string& AParent) override;
  std::vector<rtl::IPtr<IEditionObject>> GetDescendants(const std::vector<rtl::IPtr<IEditionObject>>& Objects) override;
  void MoveChildToBack(const std::vector<std::string>&) override {}

  // Registers an object for an existing node (the scene root), or answers the one it has.
  rtl::IPtr<IEditionObject> Register(const rtl::IPtr<INode>& ANode, bool RetainObject);

private:
  rtl::IPtr<IEditionObject> Wrap(const rtl::IPtr<INode>& ANode, bool RetainObject);
  rtl::IPtr<IEditionObject> Make(const std::string& AClassName, bool Registered);
  void CreatedSceneObject(const rtl::IPtr<INode>& ANewNode);
  void ChangedSceneObjectName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
};

// 32 hexadecimal digits: an automatic node name.
bool IsStringGUID(const std::string& S);

// Puts one frame (an editing node) into the scene root for each selected object.
class TTestSelection : public TEditionSelection {
public:
  using TEditionSelection::TEditionSelection;
  rtl::IPtr<rtl::IInterface> CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) override;
  void ReleaseSelectionNode(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<rtl::IInterface>& ANode) override;
  void SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) override;
};

}  // namespace wardling::editor::test
