#include "Shared/OvMulticastInterfaceList.h"

#include "rtl/ClassBuilder.h"

namespace penmark {

OV_DEFINE_CLASS(TOvFileDiffMulticastInterfaceList, "OvMulticastInterfaceList") {}

TOvFileDiffMulticastInterfaceList::TOvFileDiffMulticastInterfaceList(
    IMulticastInterfaceListCallback<IOvEditorFileDiffEvents>* ACallback)
    : TMulticastInterfaceList<IOvEditorFileDiffEvents>(ACallback) {}

}  // namespace penmark
