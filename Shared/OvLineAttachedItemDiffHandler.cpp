#include "Shared/OvLineAttachedItemDiffHandler.h"

#include <cstdlib>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace penmark {

OV_DEFINE_CLASS(TLineAttachedItemDiffHandler, "OvLineAttachedItemDiffHandler") {}

TLineAttachedItemDiffHandler::TLineAttachedItemDiffHandler(ILineAttachedItemDiffHandlerHost* FromList)
    : FFromList(FromList) {}

void TLineAttachedItemDiffHandler::Reattach(size_t Index) {
  // This counted reference keeps the item alive once erase has dropped the one in the vector.
  rtl::IPtr<ILineAttachedItem> Item = FMatchingItems[Index];
  FMatchingItems.erase(FMatchingItems.begin() + static_cast<std::ptrdiff_t>(Index));
  FFromList->ReattachItem(Item.Get());
}

void TLineAttachedItemDiffHandler::EditLineBeginDiff(const std::string& Filename) {
  // Counting down keeps the indexes still to visit valid as items are detached. It also stores
  // items 0, 1, 2 as 2, 1, 0, which is why the other loops work from the back: they hand items
  // over in their old order.
  for (int32_t K = FFromList->GetItemCount() - 1; K >= 0; --K) {
    rtl::IPtr<ILineAttachedItem> Item = FFromList->GetAttachedItem(K);
    if (!Item || Item->GetFilename() != Filename) continue;
    FMatchingItems.push_back(Item);
    FFromList->DetachItem(K);
  }
}

void TLineAttachedItemDiffHandler::EditLineRemoved(const std::string&, int32_t Line) {
  // Every item of the line goes: one left behind would keep a line whose text is gone.
  for (size_t K = FMatchingItems.size(); K-- > 0;) {
    // The bound is tested again at each step because the host is called inside the loop and could
    // cause FMatchingItems to shrink.
    if (K >= FMatchingItems.size() || FMatchingItems[K]->GetLine() != Line) continue;
    rtl::IPtr<ILineAttachedItem> Item = FMatchingItems[K];
    Reattach(K);
    FFromList->ItemLineRemoved(Item.Get());
  }
}

void TLineAttachedItemDiffHandler::EditLineChanged(const std::string& Filename, int32_t Line) {
  // The last argument only reflects items still held here; those already handed back do not count.
  FFromList->LineChanged(Filename, Line, MayContainItemInFileAtLine(Filename, Line));
}

void TLineAttachedItemDiffHandler::EditLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  for (size_t K = FMatchingItems.size(); K-- > 0;) {
    if (K >= FMatchingItems.size() || FMatchingItems[K]->GetLine() != OrigLine) continue;
    rtl::IPtr<ILineAttachedItem> Item = FMatchingItems[K];
    // The line is set before Reattach, so the host gets the item with its new line already in
    // place.
    Item->SetLine(NewLine);
    Reattach(K);
    FFromList->ItemMoved(Item.Get(), Filename, OrigLine, NewLine);
  }
}

void TLineAttachedItemDiffHandler::EditLineAfterDiffChanges(const std::string&, int32_t OrigLine, int32_t NewLine) {
  // OrigLine is the window's last line (itself reported as moved): the first line after it moves too.
  for (size_t K = FMatchingItems.size(); K-- > 0;) {
    if (K >= FMatchingItems.size() || FMatchingItems[K]->GetLine() <= OrigLine) continue;
    FMatchingItems[K]->SetLine(FMatchingItems[K]->GetLine() + NewLine - OrigLine);
    Reattach(K);
  }
}

void TLineAttachedItemDiffHandler::EditLineEndDiff(const std::string& Filename) {
  while (!FMatchingItems.empty()) Reattach(FMatchingItems.size() - 1);
  OV_ASSERT(FMatchingItems.empty());
  FFromList->DiffFinished(Filename);
}

bool TLineAttachedItemDiffHandler::MayContainItemInFileAtLine(const std::string& SearchFilename, int32_t Line) {
  for (const auto& Item : FMatchingItems)
    if (Item->GetFilename() == SearchFilename && std::abs(Item->GetLine() - Line) <= 5) return true;
  return false;
}

}  // namespace penmark
