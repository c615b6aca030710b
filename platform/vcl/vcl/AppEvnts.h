#pragma once
// TApplicationEvents: a component that receives the application's events (messages taken from the
// queue, idle, exceptions, activation, actions) beside Application's own handlers. Several may exist;
// the newest is told first, and one that calls CancelDispatch keeps the older ones from being told
// of the current event.
#include "rtl/Classes.h"
#include "vcl/Forms.h"

namespace vcl {

class TApplicationEvents : public rtl::TComponent {
  OV_CLASS(TApplicationEvents, rtl::TComponent)
public:
  explicit TApplicationEvents(rtl::TComponent* AOwner = nullptr);
  ~TApplicationEvents() override;

  // Stops the current event from reaching the older TApplicationEvents.
  void CancelDispatch();

  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TActionExecuteEvent OnActionExecute;
  TActionExecuteEvent OnActionUpdate;
  rtl::TNotifyEvent OnActivate;
  rtl::TNotifyEvent OnDeactivate;

private:
  friend class TApplication;
  static bool FCanceled;
};

}  // namespace vcl
