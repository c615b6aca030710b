/*
 * Completes the file-diff listener list with its constructor and the call that creates and
 * subscribes the standard handler.
 */
#include "Shared/OvMulticastInterfaceList.h"

#include "Shared/OvLineAttachedItemDiffHandler.h"
#include "rtl/ClassBuilder.h"

namespace penmark {

OV_DEFINE_CLASS(TOvFileDiffMulticastInterfaceList, "OvMulticastInterfaceList") {}

TOvFileDiffMulticastInterfaceList::TOvFileDiffMulticastInterfaceList(
    IMulticastInterfaceListCallback<IOvEditorFileDiffEvents>* ACallback)
    : TMulticastInterfaceList<IOvEditorFileDiffEvents>(ACallback) {}

rtl::IPtr<IOvEditorFileDiffEvents> TOvFileDiffMulticastInterfaceList::AddDefault(ILineAttachedItemDiffHandlerHost* Host) {
  OV_ASSERT(Host);
  // The handler keeps Host as a plain pointer, so Host has to outlive it.
  rtl::IPtr<IOvEditorFileDiffEvents> Handler = rtl::NewAs<IOvEditorFileDiffEvents, TLineAttachedItemDiffHandler>(Host);
  // Going through this class's Add also tells the owner's callback, before the caller receives the
  // handler.
  Add(Handler);
  return Handler;
}

}  // namespace penmark
