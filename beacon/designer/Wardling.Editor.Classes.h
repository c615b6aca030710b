#pragma once
// The generic, scene-independent half of the editing engine: the registry of edited objects, the base
// of an edited object, the base of a selection, the property inspector and the stack of active mouse
// tools. The beacon-scene binding derives its engine, design objects, selection and inspectors from
// these classes and fills in their abstract operations.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/designer/Wardling.Editor.h"
#include "rtl/InterfacedObject.h"

namespace wardling::editor {

// The registry of the edited objects of one scene: searches answer the first object in registry order,
// names compared ignoring case. Indexes by identity, name and id stand beside the ordered list; names
// and ids can change behind the registry's back (they live on the nodes), so an index hit is checked
// against the object and a miss falls back to the ordered walk. It implements every registry operation of IEditionEngine; the derived
// engine supplies the factory operations and answers the engine interface it implements.
class TEditorImplementation : public rtl::TInterfacedObject, public virtual IEditionEngine {
  OV_CLASS(TEditorImplementation, rtl::TInterfacedObject)
public:
  // One registry entry: a counted reference when the registry keeps the object alive, else a plain
  // pointer (the object removes its entry when it dies).
  struct TObjectReference {
    rtl::IPtr<IEditionObject> StrongReference;
    IEditionObject* WeakReference = nullptr;
    rtl::IPtr<IEditionObject> GetReference() const {
      return StrongReference ? StrongReference : rtl::IPtr<IEditionObject>(WeakReference);
    }
    IEditionObject* Raw() const { return StrongReference ? StrongReference.Get() : WeakReference; }
    void Invalidate() {
      StrongReference.Reset();
      WeakReference = nullptr;
    }
  };

  // One counted implementation for the object and the interface it implements.
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::TInterfacedObject::QueryInterface(IID, Obj);
  }
  int32_t AddRef() override { return rtl::TInterfacedObject::AddRef(); }
  int32_t Release() override { return rtl::TInterfacedObject::Release(); }
  // Every registered object forgets its engine; no notification is sent.
  void BeforeDestruction() override;

  // The object's own engine interface.
  virtual rtl::IPtr<IEditionEngine> AsEditor() = 0;
  std::vector<std::string> GetAllObjectNames() override;
  std::vector<rtl::IPtr<IEditionObject>> GetAllObjects() override;
  void Clear(bool DeleteNatives) override;
  virtual void SetScene(const rtl::IPtr<rtl::IInterface>& AnScene) {}
  virtual rtl::IPtr<rtl::IInterface> GetScene() { return nullptr; }
  void ReorderChildren(const std::vector<std::string>& Children) override {}

  std::vector<std::string> FilterNames(const std::vector<std::string>& Names) override;
  int32_t GetObjectCount() override { return FObjectCount; }
  bool ContainsObject(const std::string& AName) override { return GetIndexOfObject(AName) >= 0; }
  bool ContainsObject(const rtl::IPtr<IEditionObject>& AnObject) override { return GetIndexOfObject(AnObject) >= 0; }
  // Registers the object, counted (RetainObject) or not, and tells it. False, and nothing changes, for
  // nil and for an object already registered. OnCreate is not raised.
  bool AddObject(const rtl::IPtr<IEditionObject>& AnObject, bool RetainObject);
  rtl::IPtr<IEditionObject> GetObject(const std::string& AName) override;
  rtl::IPtr<IEditionObject> GetObject(const rtl::TGUID& AnId) override;
  // Nil outside 0..count-1.
  rtl::IPtr<IEditionObject> GetObjectAt(int32_t AnIndex);
  int32_t GetIndexOfObject(const rtl::IPtr<IEditionObject>& AnObject);
  int32_t GetIndexOfObject(const std::string& AName);
  int32_t GetIndexOfObject(const rtl::TGUID& AnId);
  bool RemoveObject(const std::string& AName, bool CallNotifications) override;
  bool RemoveObject(const rtl::IPtr<IEditionObject>& AnObject, bool CallNotifications) override;
  bool RemoveObjectAtIndex(int32_t AnIndex, bool CallNotifications);
  rtl::IPtr<IEditionObject> LastObject() override;
  void SetOnCreate(const TNewObjectEvent& AnEvent) override { FOnCreate = AnEvent; }
  TNewObjectEvent GetOnCreate() override { return FOnCreate; }
  void SetOnRemove(const TRemovedObjectEvent& AnEvent) override { FOnRemove = AnEvent; }
  TRemovedObjectEvent GetOnRemove() override { return FOnRemove; }

  // The length of the entry list (entries from the count on are invalidated).
  int32_t GetCapacity() const { return static_cast<int32_t>(FObjectList.size()); }

protected:
  // Whether every change of the object's id reaches IdChanged; only then can the id index answer a
  // miss without the walk.
  virtual bool IdChangesReported(IEditionObject* AnObject) { return false; }
  // An object's id changed from AnOldId: the objects indexed under it are read again.
  void IdChanged(const rtl::TGUID& AnOldId);
  // An object's name changed from AnOldName: keeps the name index current, so lookups by the new name
  // need no walk (a miss by name still walks, names may change unreported).
  void NameChanged(const std::string& AnOldName);

  std::vector<TObjectReference> FObjectList;
  int32_t FObjectCount = 0;
  // Raised by the derived engine while it creates an object itself.
  bool FCreateExplicitObject = false;
  TNewObjectEvent FOnCreate;
  TRemovedObjectEvent FOnRemove;

private:
  // What the indexes last saw of one registered object.
  struct TIndexEntry {
    int32_t Position = 0;  // trusted below FPositionsValidBelow
    std::string NameKey;
    rtl::TGUID Id;
    bool IdReported = false;
  };
  template <class P>
  int32_t IndexWhere(P Pred);
  void IndexObject(IEditionObject* AnObject, int32_t APosition);
  void UnindexObject(IEditionObject* AnObject);
  // Re-reads the object's name and id into the indexes.
  void Rekey(IEditionObject* AnObject);
  int32_t PositionOf(IEditionObject* AnObject);
  void RenumberPositions();
  template <class M, class K>
  void RekeyIndexedUnder(M& AMap, const K& AKey);
  // The first position whose object Matches, trying the objects indexed under AKey before the walk.
  template <class M, class K, class P>
  int32_t IndexedLookup(M& AMap, const K& AKey, bool MissIsFinal, P Matches);
  void ClearIndexes();

  std::unordered_map<const void*, TIndexEntry> FEntries;
  std::unordered_multimap<std::string, const void*> FByName;
  std::multimap<rtl::TGUID, const void*> FById;
  int32_t FPositionsValidBelow = 0;
  int32_t FUnreportedIds = 0;  // registered objects whose id changes IdChanged does not hear of
};

// The abstract generic engine.
class TEditor : public TEditorImplementation {
  OV_CLASS(TEditor, TEditorImplementation)
  OV_INTERFACES(TEditorImplementation, IEditionEngine)
public:
  rtl::IPtr<IEditionEngine> AsEditor() override { return rtl::IPtr<IEditionEngine>(static_cast<IEditionEngine*>(this)); }
};

// The base of an edited object: its engine (not counted), its node and its inspector.
class TEditionObject : public rtl::TInterfacedObject, public virtual IEditionObject {
  OV_CLASS(TEditionObject, rtl::TInterfacedObject)
public:
  TEditionObject(const rtl::IPtr<rtl::IInterface>& ANode, const rtl::IPtr<IEditionEngine>& AnEditor, bool RetainObject);
  // One counted implementation for the object and the interface it implements.
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::TInterfacedObject::QueryInterface(IID, Obj);
  }
  int32_t AddRef() override { return rtl::TInterfacedObject::AddRef(); }
  int32_t Release() override { return rtl::TInterfacedObject::Release(); }
  ~TEditionObject() override;
  // Leaves its engine (OnRemove raised), then gives up its counted reference to the node.
  void BeforeDestruction() override;

  virtual rtl::IPtr<IEditionObject> AsEditionObject() = 0;
  void RemovedFromEditor(const rtl::IPtr<IEditionEngine>& AnEditor) override {}
  void AddedToEditor(const rtl::IPtr<IEditionEngine>& AnEditor) override {}

  rtl::IPtr<IObjectInspector> GetObjectInspector() override { return FObjectInspector; }
  void RemoveFromEditor() override;
  rtl::TObject* GetObject() override { return this; }
  rtl::IPtr<rtl::IInterface> GetEditingInterface() override { return rtl::IPtr<rtl::IInterface>(FNode); }
  void SetRetainObject(bool AStatus) override;
  rtl::IPtr<IEditionEngine> GetEditor() override { return FEditor.Lock(); }
  void SetEditor(const rtl::IPtr<IEditionEngine>& AnEditor) override { FEditor = AnEditor; }

protected:
  // The node; derived classes forget it (ReleaseNode) when it dies.
  rtl::IInterface* Node() const { return FNode; }
  void ReleaseNode();

  rtl::TWeak<IEditionEngine> FEditor;
  bool FRetainObject;
  rtl::IPtr<IObjectInspector> FObjectInspector;

private:
  rtl::IInterface* FNode;  // counted only while FRetainObject
};

// The base of a selection: the selected objects and, at the same positions, the selection node made
// for each. The derived selection makes and releases the nodes.
class TEditionSelection : public rtl::TInterfacedObject, public IEditionObjectSelection {
  OV_CLASS(TEditionSelection, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IEditionObjectSelection)
public:
  explicit TEditionSelection(const rtl::IPtr<IEditionEngine>& ADesigner);

  // The visual for a newly selected object; nil means the object cannot be selected.
  virtual rtl::IPtr<rtl::IInterface> CreateSelectionNode(const rtl::IPtr<IEditionObject>& AnObject) = 0;
  virtual void ReleaseSelectionNode(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<rtl::IInterface>& ANode) = 0;
  virtual void SetVisualizationMode(const rtl::IPtr<rtl::IInterface>& ANode, bool AStatus) = 0;

  std::vector<std::string> GetSelection() override;
  std::vector<std::string> GetSelection(const std::vector<std::string>& Names) override;
  std::vector<std::string> GetUnselection(const rtl::IPtr<IEditionEngine>& AnEditor) override;
  std::vector<rtl::IPtr<IEditionObject>> GetSelectionObjects() override { return FSelectionObjects; }
  std::vector<rtl::IPtr<IEditionObject>> GetUnselectionObjects(const rtl::IPtr<IEditionEngine>& AnEditor) override;
  std::vector<rtl::IPtr<rtl::IInterface>> GetSelectionNodes() override { return FSelectionNodes; }
  // One entry per unselected object of AnEditor, in registry order: the object's editing interface
  // (an unselected object has no selection node).
  std::vector<rtl::IPtr<rtl::IInterface>> GetUnselectionNodes(const rtl::IPtr<IEditionEngine>& AnEditor) override;
  bool Contains(const std::string& AName) override;
  bool Contains(const rtl::IPtr<IEditionObject>& AnObject) override { return GetObjectIdnex(AnObject) >= 0; }
  void Clear() override;
  void Add(const rtl::IPtr<IEditionObject>& AnObject) override;
  void Remove(const rtl::IPtr<IEditionObject>& AnObject) override { RemoveAtIndex(GetObjectIdnex(AnObject)); }
  void SetActiveVisualization(bool AStatus) override;
  void SetSelectionChanged(const TSelectionChangeEvent& AnEvent) override { FSelectionChangedEvent = AnEvent; }
  TSelectionChangeEvent GetSelectionChanged() override { return FSelectionChangedEvent; }
  void SetSelectionWillChange(const TSelectionChangeEvent& AnEvent) override { FSelectionWillChangeEvent = AnEvent; }
  TSelectionChangeEvent GetSelectionWillChange() override { return FSelectionWillChangeEvent; }

  // Position by identity, -1 when absent.
  int32_t GetObjectIdnex(const rtl::IPtr<IEditionObject>& AnObject);
  // Position of the selected object whose editing interface is ANode, -1 when none.
  int32_t GetObjectIndexWithUnderlyingObject(const rtl::IPtr<rtl::IInterface>& ANode);
  // Nothing for a position outside the selection.
  void RemoveAtIndex(int32_t Index);
  // Nil outside 0..count-1.
  rtl::IPtr<IEditionObject> GetSelectionObjectAt(int32_t AnIndex);
  rtl::IPtr<IEditionEngine> GetEditor() { return FEditor.Lock(); }

protected:
  rtl::TWeak<IEditionEngine> FEditor;
  std::vector<rtl::IPtr<IEditionObject>> FSelectionObjects;
  std::vector<rtl::IPtr<rtl::IInterface>> FSelectionNodes;
  TSelectionChangeEvent FSelectionChangedEvent;
  TSelectionChangeEvent FSelectionWillChangeEvent;
};

// Property access to one edited object by name, through type information on its node. Created with
// UseInterceptor, it also reports every setter call reached through type information. Once the node
// died it answers nothing and writes nothing.
class TObjectInspector : public TObjectInterceptor, public IObjectInspector {
  OV_CLASS(TObjectInspector, TObjectInterceptor)
  OV_INTERFACES(TObjectInterceptor, IObjectInspector)
public:
  TObjectInspector(const rtl::IPtr<IEditionObject>& AnObject, bool UseInterceptor);

  void PropertyChanged(const std::string& APropertyName, const rtl::TValue& AnOldValue,
                       const rtl::TValue& ANewValue) override;
  void SetProperty(const std::string& APropertyName, const rtl::TValue& AValue) override;
  rtl::TValue GetProperty(const std::string& APropertyName) override;
  bool ContainsProperty(const std::string& APropertyName) override;
  bool AllowDesignProperty(const std::string& APropertyName) override { return true; }

  rtl::IPtr<IEditionObject> GetEditingObject() override { return FEditionObject.Lock(); }
  rtl::IPtr<rtl::IInterface> GetNativeInterface();
  TPropertyChanged GetOnPropertyChanged() override { return FOnPropertyChanged; }
  void SetOnPropertyChanged(const TPropertyChanged& AnEvent) override { FOnPropertyChanged = AnEvent; }

protected:
  // The inspected node while it lives, else nil: an inspector may be kept after its node died, and
  // the interceptor's object pointer then points at freed memory.
  rtl::TObject* LiveObject() const { return FNativeInterface ? FObject : nullptr; }

  rtl::TWeak<IEditionObject> FEditionObject;
  rtl::TWeak<rtl::IInterface> FNativeInterface;  // the inspected object's node
  TPropertyChanged FOnPropertyChanged;
};

// The tools in use, innermost last.
class TActionStack : public rtl::TInterfacedObject, public IActionStack {
  OV_CLASS(TActionStack, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IActionStack)
public:
  void FinishActions() override;
  bool TryFinishCurrentAction() override;
  rtl::IPtr<IEditionAction> GetCurrentAction() override;
  void PushAction(const rtl::IPtr<IEditionAction>& AnAction) override { FActionStack.push_back(AnAction); }
  void PopAction() override;

private:
  std::vector<rtl::IPtr<IEditionAction>> FActionStack;
};

// A new instance of the class with that unit-qualified name, held by its interface; nil for a class
// that is not registered or whose objects are not reference-counted (such an object is freed).
rtl::IPtr<rtl::IInterface> CreateInterfacedInstance(const std::string& AQualifiedClassName);

}  // namespace wardling::editor
