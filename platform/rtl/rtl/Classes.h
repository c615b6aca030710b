#pragma once
// TPersistent and TComponent: assignment between objects, ownership, names and free notifications.
#include <memory>
#include <string>
#include <vector>

#include "rtl/InterfacedObject.h"
#include "rtl/Method.h"
#include "rtl/Set.h"

namespace rtl {

class TPersistent : public TObject {
  OV_CLASS(TPersistent, TObject)
public:
  // Copies Source into this; classes that cannot raise EConvertError "Cannot assign a <source> to a
  // <this>" ("nil" for a missing source).
  virtual void Assign(TPersistent* Source);
  virtual std::string GetNamePath() const { return ClassName(); }
  virtual TPersistent* GetOwner() const { return nullptr; }

protected:
  // Lets the source class copy itself into Dest when Dest does not know it.
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
};

enum class TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum class TOperation { opInsert, opRemove };

// Owns and frees its components; tells components that asked for it (FreeNotification) when it dies.
// Interface counting is off: AddRef and Release answer -1.
class TComponent : public TPersistent, public IInterface {
  OV_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  void BeforeDestruction() override;

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& IID, void** Obj) override;

  TComponent* GetOwner() const override { return FOwner; }
  const std::string& GetName() const { return FName; }
  // A valid identifier, unique among the owner's components ignoring case; EComponentError otherwise.
  virtual void SetName(const std::string& NewName);
  intptr_t GetTag() const { return FTag; }
  void SetTag(intptr_t V) { FTag = V; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int GetComponentIndex() const;
  // The owned component with that name, ignoring case; nullptr when none.
  TComponent* FindComponent(const std::string& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

  TComponentState ComponentState() const { return FComponentState; }
  bool IsDestroying() const { return FComponentState.Contains(TComponentStateItem::csDestroying); }
  void SetDesigning(bool Value, bool SetChildren = true);
  // Marks the component and its owned components as destroying.
  void Destroying();

  // AComponent's Notification(this, opRemove) is called when this component dies, and the other way.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Called after the component was read from a stream: clears csLoading.
  virtual void Loaded();
  void SetLoading(bool Value);

  std::string GetNamePath() const override { return FName; }

protected:
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  TComponentState FComponentState;

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void SendRemoveNotifications();

  TComponent* FOwner = nullptr;
  std::string FName;
  intptr_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  // The owned components by name, made at the first search among many (a form may own thousands).
  struct TNameIndex;
  mutable std::unique_ptr<TNameIndex> FNameIndex;
};

class Exception;

// The application's exception hooks, installed by the application framework (unset otherwise). Worker
// threads that must not die silently hand an exception to ApplicationHandleException from inside their
// handler (the exception in flight is std::current_exception()), or show a message of their own through
// ApplicationShowException.
extern TMethod<void(TObject* Sender)> ApplicationHandleException;
extern TMethod<void(const Exception& E)> ApplicationShowException;

}  // namespace rtl
