#pragma once
// The library's standard file-diff listener: it keeps a plug-in's line-attached items on their lines
// while the user edits. During a file's diff the file's items are taken out of the plug-in's list;
// each item whose line moved or was deleted goes back at once (a deleted line's items to be dropped by
// the host), the lines after the compared window shift, and the rest go back at the end of the diff.
// Lines are 1-based; file names compare exactly. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

class TLineAttachedItemDiffHandler : public rtl::TInterfacedObject, public IOvEditorFileDiffEvents {
  OV_CLASS(TLineAttachedItemDiffHandler, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorFileDiffEvents)
public:
  // The host is held without counting: it keeps the handler, not the other way round.
  explicit TLineAttachedItemDiffHandler(ILineAttachedItemDiffHandlerHost* FromList);

  // Takes the file's items out of the host's list (last index first).
  void EditLineBeginDiff(const std::string& Filename) override;
  // Hands every remaining item back (restoring their relative order), then DiffFinished.
  void EditLineEndDiff(const std::string& Filename) override;
  void EditLineAdded(const std::string& Filename, int32_t AtLine) override {}
  // Every item on the deleted line goes back and is reported with ItemLineRemoved.
  void EditLineRemoved(const std::string& Filename, int32_t Line) override;
  void EditLineChanged(const std::string& Filename, int32_t Line) override;
  // Items on OrigLine move to NewLine, go back and are reported with ItemMoved.
  void EditLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  // OrigLine is the last line of the compared window: items after it shift by NewLine - OrigLine and
  // go back (the host is not told).
  void EditLineAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  // Some item of the running diff lies in the file within 5 lines of Line.
  bool MayContainItemInFileAtLine(const std::string& SearchFilename, int32_t Line) override;

  int32_t MatchingItemCount() const { return static_cast<int32_t>(FMatchingItems.size()); }

private:
  void Reattach(size_t Index);

  std::vector<rtl::IPtr<ILineAttachedItem>> FMatchingItems;
  ILineAttachedItemDiffHandlerHost* FFromList;
};

}  // namespace penmark
