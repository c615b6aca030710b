// The map editor form: project load and save (bundle text and files), new project, and the formatted
// export of the scene.
#include <exception>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.XML.h"
#include "beacon/designer/BeaconWardlingEditor.Internal.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {

// Moves the edited scene between the live designer and project text. A bundle holds the scene as
// one XML string under ProjectKey, so loading reads a bundle first and then rebuilds the scene
// from that string, and saving writes the string back before the bundle is serialized. A file
// picked by the user passes a trial read first, then the current project is released, then the
// file is loaded. Release and load share FBundle, FScene and the designer, and flag scopes mark
// these phases for the form's handlers.
constexpr const char* SceneClassName = "System.Beacon.Wardling.Scene.Classes.TScene";

// AnXML is a path only when IsFile is set, and then it is named in the message. Otherwise it is
// the whole project text, which is left out.
std::string LoadErrorText(const std::string& AnXML, bool IsFile, const std::string& AReason) {
  return (IsFile ? "There was an error loading " + AnXML + " file" : std::string("There was an error loading the project")) +
         "\r\n\r\n" + AReason;
}

}  // namespace

// An empty result means that the text can be loaded; anything else is the reason to show.
// Exceptions become a reason too, so the caller has one thing to test.
std::string TFrBeaconWardlingMap::ProjectTextProblem(const std::string& AText) {
  try {
    const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(nullptr);
    if (!Bundle->UnserializeFromXML(AText)) return "The text is not a project bundle";
    const std::string Project = Bundle->GetStringForKey(ProjectKey);
    if (Project.empty()) return "The bundle holds no project";
    // The whole object tree is read as a load reads it, and thrown away; quiet, so that no live
    // editor takes up its nodes. Destroyed before the scope ends.
    const TSceneRegistry::TQuietScope Quiet;
    rtl::TObject* Root = nullptr;
    rtl::IPtr<rtl::IInterface> Tree;
    // A tree that reads well but whose root is no IScene is refused with the same text as one that
    // does not read.
    if (!UnserializeFromXMLString(Root, Tree, Project) || !rtl::Supports<IScene>(Tree)) return SNoSceneInFile;
  } catch (const std::exception& E) {
    return E.what();
  }
  return {};
}

// AnXML is a path when IsFile is set, else the text itself. Standard exceptions from the load end
// in a dialog here, so a caller learns nothing of a failure.
void TFrBeaconWardlingMap::LoadProjectFromXML(const std::string& AnXML, bool UseAsReferenceXML, bool IsFile) {
  bool Succeeded = true;
  {
    // The three flags cover the inner block only. They are down again before the failure branch
    // below runs ReleaseCurrentProject, which raises the tree flag itself.
    TFlagScope Loading(FLoadingProject);
    TFlagScope Tree(FDisableTreeSelection);
    TFlagScope Page(FDisablePageSelectionSelection);
    try {
      // The removal's handler lets go of FScene: the old scene is held here until it is detached.
      if (const rtl::IPtr<IDesigningObject> Old = FScene) {
        FDesigner->RemoveObject(Old->GetName(), true);
        Old->Detach();
      }
      FScene.Reset();
      if (IsFile)
        FBundle->UnserializeFromXMLFile(AnXML);
      else
        FBundle->UnserializeFromXML(AnXML);
      const std::string ProjectXml = FBundle->GetStringForKey(ProjectKey);
      rtl::TObject* RootObject = nullptr;
      rtl::IPtr<rtl::IInterface> Root;
      UnserializeFromXMLString(RootObject, Root, ProjectXml);
      const rtl::IPtr<IScene> Scene = rtl::Supports<IScene>(Root);
      if (!Scene) throw rtl::Exception(SNoSceneInFile);
      // FScene must be the designer's own object, so the scene just read is looked up there by its
      // name.
      FScene = rtl::Supports<IDesigningObject>(FDesigner->GetObject(Scene->GetName()));
      if (!FScene) throw rtl::Exception(SSceneNotLoaded);
      FScene->SetRetainObject(true);
      EnsureConnectingNodes();
      const std::vector<rtl::IPtr<IMap>> Maps = TNodeHelper::GetNodesWithSupport<IMap>(SceneNode());
      for (const auto& Map : Maps) EnsureMapLayers(rtl::Supports<INode>(Map));
      // This is the bundle as read. The scene's XML is put into it by SaveProjectToBundle, not
      // here.
      if (UseAsReferenceXML) FLastXml = FBundle->SerializeToXML();
      for (const auto& Map : Maps) {
        const rtl::IPtr<INode> MapNode = rtl::Supports<INode>(Map);
        if (const auto Camera = GetCameraByName(MapNode->GetName())) Camera->FocusRect(FScene, Map->GetRect(), FocusMargin);
      }
      // Stays last in the block: FillTreeView may open its own scope on FDisableTreeSelection, and
      // the end of a scope writes false whatever the flag was before.
      FillTreeView();
    } catch (const std::exception& E) {
      vcl::MessageDlg(LoadErrorText(AnXML, IsFile, E.what()), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
      Succeeded = false;
    }
  }
  // A failed load can stop halfway, with the old scene gone and the new one incomplete, so an
  // empty project takes its place.
  if (!Succeeded) {
    ReleaseCurrentProject();
    FillTreeView();
    FPropertyList->Clear();
  }
}

// Actions still open are finished first so that their result is in the text. Without a scene the
// bundle is serialized as it stands.
std::string TFrBeaconWardlingMap::SaveProjectToBundle() {
  FActionStack->FinishActions();
  if (!FScene) return FBundle->SerializeToXML();
  const std::string Xml = SerializeToXML(FScene->GetEditingObject(), {"RefCount", "Parent"});
  FBundle->AddString(ProjectKey, Xml, false);
  return FBundle->SerializeToXML();
}

// Leaves an empty project rather than none: after the old references, the designer's objects and
// the tabs are gone, a new bundle and a new scene are set up.
void TFrBeaconWardlingMap::ReleaseCurrentProject() {
  TFlagScope Tree(FDisableTreeSelection);
  FActionStack->FinishActions();
  FScene.Reset();
  FBundle.Reset();
  FMapsHistory.clear();
  FCurrentCamera.Reset();
  FDesigner->Clear(true);
  // Tabs of maps the engine did not hold go too: a tab exists exactly while its map's record does.
  while (PgMaps->PageCount() > 0) PgMaps->Pages(PgMaps->PageCount() - 1)->Free();
  FBundle = CreateBundleForCanvas(FCanvas);
  FScene = rtl::Supports<IDesigningObject>(FDesigner->CreateObject(SceneClassName));
  EnsureConnectingNodes();
  FillTreeView();
}

// The question is asked only when a map exists, and any answer but Yes keeps the project.
void TFrBeaconWardlingMap::NewProjectActionExecute(rtl::TObject*) {
  if (IsEnabledSomeMap() &&
      vcl::MessageDlg(SProjectWillBeLost, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) !=
          vcl::mrYes)
    return;
  // While this is set, SceneObjectChangedParent ignores the parent changes that the release
  // causes; the tree is filled afresh instead.
  TFlagScope Loading(FLoadingProject);
  ReleaseCurrentProject();
  FillTreeView();
  FPropertyList->Clear();
}

void TFrBeaconWardlingMap::LoadProjectActionExecute(rtl::TObject*) {
  if (IsEnabledSomeMap() &&
      vcl::MessageDlg(SProjectWillBeLost, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) !=
          vcl::mrYes)
    return;
  if (!FileOpenDialog1->Execute() || FileOpenDialog1->GetFiles()->Count() == 0) return;
  const std::string Path = FileOpenDialog1->GetFiles()->Get(0);
  if (!rtl::FileExists(Path)) return;
  // A file that is no project is refused before the current project is dropped for it.
  std::string Problem;
  try {
    Problem = ProjectTextProblem(LoadStringFromPath(Path));
  } catch (const std::exception& E) {
    Problem = E.what();
  }
  if (!Problem.empty()) {
    vcl::MessageDlg(LoadErrorText(Path, true, Problem), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  {
    // Closed before the load, which opens its own scope on the same flag.
    TFlagScope Loading(FLoadingProject);
    ReleaseCurrentProject();
  }
  // With false as second argument, FLastXml keeps its earlier value.
  LoadProjectFromXML(Path, false, true);
}

void TFrBeaconWardlingMap::SaveProjectActionExecute(rtl::TObject*) {
  // Done before the dialog opens; the bundle itself is updated only once a file name has been
  // confirmed.
  FActionStack->FinishActions();
  if (!SaveDialog1->Execute()) return;
  const std::string Text = SaveProjectToBundle();
  try {
    // UTF-8, as the readers of project files take it.
    SaveStringToPath(Text, SaveDialog1->GetFileName());
  } catch (const std::exception& E) {
    vcl::MessageDlg(std::string("There was an error saving ") + SaveDialog1->GetFileName() + " file\r\n\r\n" + E.what(),
                    vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  }
}

// Exports the scene's XML alone, without the bundle around it, so the result is not a project
// file. RefCount stays in here, unlike in a saved project.
void TFrBeaconWardlingMap::SaveProjectTree1Click(rtl::TObject*) {
  if (!FScene || !SaveDialog1->Execute()) return;
  const std::string Xml = SerializeToXML(FScene->GetEditingObject(), {"Parent"});
  SaveStringToPath(FormatXML(Xml), SaveDialog1->GetFileName());
}

// Only the path is kept; the image is not read here. A cancelled dialog leaves the earlier path.
void TFrBeaconWardlingMap::CreateImageButtonClick(rtl::TObject*) {
  if (FileOpenDialog1->Execute() && FileOpenDialog1->GetFiles()->Count() > 0 &&
      rtl::FileExists(FileOpenDialog1->GetFiles()->Get(0)))
    FCurrentBitmap = FileOpenDialog1->GetFiles()->Get(0);
}

}  // namespace wardling::editor
