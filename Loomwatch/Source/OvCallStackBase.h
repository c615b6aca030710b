#pragma once
// What every call stack of the debugger model shares: loading on first access, the access bracket,
// the override of the top source entry after the execution point moved, the merging of runs of
// entries without source into one entry, and the entries themselves.
//
// Entries know their call stack without counting it (the stack holds its entries). An entry kept
// after its stack has gone (a tag holding it) finds no owner: every stack clears the link it gave
// its entries when it is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "rtl/InterfacedObject.h"

namespace loomwatch {

class TCallStackBase;

// The link from entries to the call stack that made them; cleared when that stack is destroyed.
using TCallStackOwnerCell = std::shared_ptr<TCallStackBase*>;

class TCallStackBase : public rtl::TInterfacedObject, public ICallStack {
  OV_CLASS(TCallStackBase, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ICallStack)
public:
  TCallStackBase();
  ~TCallStackBase() override;

  // ICallStack
  rtl::IPtr<penmark::IOvAPIEnumerator<ICallStackEntry>> GetEnumerator() override;
  hostapi::THSACallStackState StartAccess() override;
  void EndAccess() override { FAccessing = false; }
  void Reset() override;
  void ReplaceTopItem(const std::string& NewFilename, int32_t NewLineNum) override;
  rtl::IPtr<ICallStackEntry> TopSourceDebuggableEntry() override;
  int32_t GetCount() override { return FItems ? static_cast<int32_t>(FItems->size()) : 0; }
  rtl::IPtr<ICallStackEntry> GetItem(int32_t Index) override;

  // Merges each run of entries without source into one entry standing for the run.
  virtual void MergeEntriesWithoutSource();
  // Reads the entries into FItems (left nil when there is nothing to read yet).
  virtual hostapi::THSACallStackState LoadItems() = 0;
  virtual bool MayLoadItems() = 0;
  virtual rtl::IPtr<IOvThread> GetThread() { return nullptr; }

  bool GetAccessing() const { return FAccessing; }
  bool Loaded() const { return FItems != nullptr; }
  const TCallStackOwnerCell& OwnerCell() const { return FOwnerCell; }

protected:
  using TItems = std::vector<rtl::IPtr<ICallStackEntry>>;
  bool FAccessing = false;
  std::unique_ptr<TItems> FItems;  // nil until loaded
  rtl::IPtr<ICallStackEntry> FOverrideTopItem;
  int32_t FOverrideTopIndex = -1;

private:
  TCallStackOwnerCell FOwnerCell;
};

// The entries of one merged run of entries without source.
class TCallStackNonDebuggableChildItems : public TCallStackBase {
  OV_CLASS(TCallStackNonDebuggableChildItems, TCallStackBase)
public:
  TCallStackNonDebuggableChildItems() { FItems = std::make_unique<TItems>(); }
  hostapi::THSACallStackState StartAccess() override;
  void MergeEntriesWithoutSource() override {}
  hostapi::THSACallStackState LoadItems() override { return hostapi::THSACallStackState::csAccessible; }
  bool MayLoadItems() override { return true; }
  void Append(ICallStackEntry* Entry) { FItems->emplace_back(Entry); }
};

class TCallStackEnumerator : public rtl::TInterfacedObject, public penmark::IOvAPIEnumerator<ICallStackEntry> {
  OV_CLASS(TCallStackEnumerator, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, penmark::IOvAPIEnumerator<ICallStackEntry>)
public:
  explicit TCallStackEnumerator(TCallStackBase* AOwner);
  rtl::IPtr<ICallStackEntry> GetCurrent() override;
  bool MoveNext() override;
  void Reset() override { FCurrentIndex = -1; }

private:
  TCallStackBase* FOwner;
  rtl::IPtr<ICallStack> FKeepOwner;  // the stack lives as long as its enumerator
  int32_t FCount;
  int32_t FCurrentIndex = -1;
};

class TCallStackIDEEntryBase : public rtl::TInterfacedObject, public ICallStackEntry, public ICallStackEntryWriteable {
  OV_CLASS(TCallStackIDEEntryBase, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ICallStackEntry, ICallStackEntryWriteable)
public:
  TCallStackIDEEntryBase(TCallStackBase* Owner, int32_t Index, std::string Desc, bool AIsDebuggableSource);
  // The description "(unknown)".
  TCallStackIDEEntryBase(TCallStackBase* Owner, int32_t Index, bool AIsDebuggableSource);

  int32_t GetIndex() override { return FIndex; }
  int32_t GetOriginalHSAIndex() override { return FOriginalHSAIndex; }
  std::string GetDescription() override { return FDesc; }
  rtl::IPtr<ICallStack> GetChildCallStack() override { return nullptr; }
  bool IsDebuggableSource() override { return FIsDebuggableSource; }
  void SetIndex(int32_t AIndex) override { FIndex = AIndex; }
  void SetOriginalHSAIndex(int32_t AIndex) override { FOriginalHSAIndex = AIndex; }
  virtual void GoToNonSourceLocation() = 0;

  // The call stack that made the entry; nil once it has gone.
  TCallStackBase* GetOwnerCallStack() const { return FOwner ? *FOwner : nullptr; }

protected:
  TCallStackOwnerCell FOwner;
  int32_t FIndex;
  int32_t FOriginalHSAIndex;
  std::string FDesc;
  bool FIsDebuggableSource;
};

// Stands for a run of entries without source; its children are the run's entries.
class TCallStackNonDebuggableReplacement : public TCallStackIDEEntryBase {
  OV_CLASS(TCallStackNonDebuggableReplacement, TCallStackIDEEntryBase)
public:
  // Made from the run's first entry, which it takes its index from; it does not append it.
  TCallStackNonDebuggableReplacement(TCallStackBase* Owner, ICallStackEntry* First);
  void Append(ICallStackEntry* Entry);

  std::string GetFilename() override { return ""; }
  int32_t GetLine() override { return -1; }
  std::string GetDescription() override;
  rtl::IPtr<ICallStack> GetChildCallStack() override;
  void GoToLocation() override;
  void GoToNonSourceLocation() override { GoToLocation(); }

private:
  rtl::IPtr<TCallStackNonDebuggableChildItems> FCallStack;
};

}  // namespace loomwatch
