#pragma once
// Actions: a command with its caption, enabled and checked states, image and shortcut, shared by the
// menu items and controls bound to it. A bound client holds an action link; the action pushes every
// change of its properties through the links to the clients, and a client's Click executes the action.
//
// Execute: a custom action first updates itself; a disabled one does nothing and answers false.
// Then its action list's OnExecute may handle it; else the action's OnExecute runs (false when there
// is none). Update: the action list's OnUpdate may handle it; else the action's OnUpdate runs (false
// when there is none); an action that disables itself without a handler (DisableIfNoHandler) turns
// its Enabled off when neither handler exists.
//
// An action list frees the actions still in it when it dies; an action leaves its list when it dies.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Method.h"

namespace vcl {

class TBasicAction;
class TCustomImageList;
class TCustomActionList;

using TShortCut = uint16_t;

// The link between an action and one client (a menu item, a control). Clients derive their own link
// and override the setters to copy action properties into themselves.
class TBasicActionLink : public rtl::TObject {
  OV_CLASS(TBasicActionLink, rtl::TObject)
public:
  explicit TBasicActionLink(rtl::TObject* AClient) : FClient(AClient) {}
  ~TBasicActionLink() override;

  TBasicAction* GetAction() const { return FAction; }
  // Moves the link to another action (nullptr: none).
  virtual void SetAction(TBasicAction* Value);
  rtl::TObject* GetClient() const { return FClient; }
  // Runs the action for the client; false when there is no action or it did not run.
  virtual bool Execute(rtl::TComponent* AComponent = nullptr);
  virtual bool Update();

  // Called by the action when its properties changed.
  virtual void Change() {}

protected:
  rtl::TObject* FClient;
  TBasicAction* FAction = nullptr;
};

// The properties a custom action passes to its clients.
class TActionLink : public TBasicActionLink {
  OV_CLASS(TActionLink, TBasicActionLink)
public:
  using TBasicActionLink::TBasicActionLink;

  virtual void SetCaption(const std::string&) {}
  virtual void SetEnabled(bool) {}
  virtual void SetChecked(bool) {}
  virtual void SetVisible(bool) {}
  virtual void SetImageIndex(int) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetHint(const std::string&) {}
  virtual void SetAutoCheck(bool) {}
  virtual void SetGroupIndex(int) {}
};

class TBasicAction : public rtl::TComponent {
  OV_CLASS(TBasicAction, rtl::TComponent)
public:
  explicit TBasicAction(rtl::TComponent* AOwner = nullptr);
  ~TBasicAction() override;

  // OnExecute; false when there is none.
  virtual bool Execute();
  // OnUpdate; false when there is none.
  virtual bool Update();
  // The client component that executed the action last (set by links before Execute).
  rtl::TComponent* GetActionComponent() const { return FActionComponent; }
  void SetActionComponent(rtl::TComponent* Value);

  // Links register themselves when they bind.
  void RegisterChanges(TBasicActionLink* Link);
  void UnRegisterChanges(TBasicActionLink* Link);
  int ClientCount() const { return static_cast<int>(FClients.size()); }
  TBasicActionLink* Clients(int Index) const { return FClients.at(static_cast<size_t>(Index)); }

  rtl::TNotifyEvent OnExecute;
  rtl::TNotifyEvent OnUpdate;
  rtl::TNotifyEvent OnChange;

protected:
  // Tells every link (and OnChange) that properties changed.
  virtual void Change();
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  std::vector<TBasicActionLink*> FClients;

private:
  rtl::TComponent* FActionComponent = nullptr;
};

// An action that can belong to an action list, with a category.
class TContainedAction : public TBasicAction {
  OV_CLASS(TContainedAction, TBasicAction)
public:
  explicit TContainedAction(rtl::TComponent* AOwner = nullptr) : TBasicAction(AOwner) {}
  ~TContainedAction() override;

  bool Execute() override;
  bool Update() override;

  TCustomActionList* GetActionList() const { return FActionList; }
  // Leaves the old list and joins the new one at the end.
  void SetActionList(TCustomActionList* Value);
  const std::string& GetCategory() const { return FCategory; }
  void SetCategory(const std::string& Value) { FCategory = Value; }
  // Position in the action list; -1 outside one.
  int GetIndex() const;
  void SetIndex(int Value);

private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  std::string FCategory;
};

class TCustomAction : public TContainedAction {
  OV_CLASS(TCustomAction, TContainedAction)
public:
  explicit TCustomAction(rtl::TComponent* AOwner = nullptr) : TContainedAction(AOwner) {}

  // Updates first; runs only when enabled (AutoCheck then flips Checked). Answers whether it ran.
  bool Execute() override;
  // Also applies DisableIfNoHandler.
  bool Update() override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool GetChecked() const { return FChecked; }
  // With a GroupIndex above 0, checking unchecks the other actions of the group in the same list.
  void SetChecked(bool Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool GetAutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool GetDisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }
  int GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  // The action list's images.
  TCustomImageList* GetImages() const;

protected:
  bool FDisableIfNoHandler = false;

private:
  template <class F>
  void ForEachLink(F&& Fn);

  std::string FCaption;
  std::string FHint;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
  bool FAutoCheck = false;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  int FHelpContext = 0;
  TShortCut FShortCut = 0;
};

// The action of forms and menus: disabled by Update when it has no OnExecute.
class TAction : public TCustomAction {
  OV_CLASS(TAction, TCustomAction)
public:
  explicit TAction(rtl::TComponent* AOwner = nullptr);
};

using TActionEvent = rtl::TMethod<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public rtl::TComponent {
  OV_CLASS(TCustomActionList, rtl::TComponent)
public:
  explicit TCustomActionList(rtl::TComponent* AOwner = nullptr);
  ~TCustomActionList() override;

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int Index) const;
  int IndexOf(const TContainedAction* Action) const;
  // The first action with that Name (ignoring case), or nullptr.
  TContainedAction* FindAction(const std::string& AName) const;
  void AddAction(TContainedAction* Action) { Action->SetActionList(this); }
  void RemoveAction(TContainedAction* Action);

  // OnExecute / OnUpdate of the list for one of its actions; answer whether the handler took it.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Updates every action of the list (what the application does when idle).
  void UpdateActions();
  // Updates and runs the first enabled action with that shortcut; answers whether one ran.
  bool IsShortCut(TShortCut Value);

  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  rtl::TNotifyEvent OnChange;

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions;
  TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
  OV_CLASS(TActionList, TCustomActionList)
public:
  explicit TActionList(rtl::TComponent* AOwner = nullptr) : TCustomActionList(AOwner) {}
};

}  // namespace vcl
