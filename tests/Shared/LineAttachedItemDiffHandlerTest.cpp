// Line-attached items follow the line differences of their file.
#include "Shared/OvLineAttachedItemDiffHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shared/OvMulticastInterfaceList.h"
#include "rtl/Exceptions.h"

namespace penmark {
namespace {

using rtl::IPtr;
using std::string;
using TLog = std::vector<string>;

// Line is plain state that SetLine overwrites, so a test can read an item's new position directly
// after the handler has moved it.
class TItem : public rtl::TInterfacedObject, public ILineAttachedItem {
  OV_INTERFACES(rtl::TInterfacedObject, ILineAttachedItem)
public:
  TItem(string AName, string AFile, int32_t ALine) : Name(std::move(AName)), File(std::move(AFile)), Line(ALine) {}
  string GetFilename() override { return File; }
  int32_t GetLine() override { return Line; }
  void SetLine(int32_t Value) override { Line = Value; }
  string Name, File;
  int32_t Line;
};

// A plug-in's item list that logs what the handler asks of it.
class THostList : public rtl::TInterfacedObject, public ILineAttachedItemDiffHandlerHost {
  OV_INTERFACES(rtl::TInterfacedObject, ILineAttachedItemDiffHandlerHost)
public:
  IPtr<TItem> Add(const string& Name, const string& File, int32_t Line) {
    IPtr<TItem> I = rtl::New<TItem>(Name, File, Line);
    Items.push_back(I);
    return I;
  }
  int32_t GetItemCount() override { return static_cast<int32_t>(Items.size()); }
  IPtr<ILineAttachedItem> GetAttachedItem(int32_t Index) override { return IPtr<ILineAttachedItem>(Items.at(Index).Get()); }
  // Erasing closes the gap: the items behind Index each move down by one, so a caller that
  // detaches while it walks the list must not step past the one that slides in.
  void DetachItem(int32_t Index) override { Items.erase(Items.begin() + Index); }
  // The log in the first test shows an item handed back through ReattachItem before this call, so
  // the erase finds it in Items again. The item is matched by object pointer, because two items
  // may share a file and a line.
  void ItemLineRemoved(ILineAttachedItem* Item) override {
    Log.push_back("removed " + Of(Item)->Name);
    std::erase_if(Items, [&](const IPtr<TItem>& I) { return I.Get() == Of(Item); });
  }
  // The line is read at the moment of the call, which lets a test see that the handler has already
  // set the new line: d comes back as "d@11", not "d@10". The item goes to the end of Items, so
  // the order changes over a diff.
  void ReattachItem(ILineAttachedItem* Item) override {
    Log.push_back("back " + Of(Item)->Name + "@" + std::to_string(Item->GetLine()));
    Items.emplace_back(Of(Item));
  }
  // The flag is logged as " near", so the tests can check the handler's guess as well as the line.
  void LineChanged(const string&, int32_t Line, bool MayContainItem) override {
    Log.push_back("changed " + std::to_string(Line) + (MayContainItem ? " near" : ""));
  }
  void ItemMoved(ILineAttachedItem* Item, const string&, int32_t OrigLine, int32_t NewLine) override {
    Log.push_back("moved " + Of(Item)->Name + " " + std::to_string(OrigLine) + "->" + std::to_string(NewLine));
  }
  void DiffFinished(const string& File) override { Log.push_back("finished " + File); }

  // Gets from the interface pointer to the object behind it. The static_cast is unchecked, so it
  // holds only for items that are TItem objects, as those made by Add are.
  static TItem* Of(ILineAttachedItem* I) { return static_cast<TItem*>(rtl::GetObjectOf(I)); }
  string Lines() const {
    string S;
    for (const auto& I : Items) S += (S.empty() ? "" : " ") + I->Name + "@" + std::to_string(I->Line);
    return S;
  }
  std::vector<IPtr<TItem>> Items;
  TLog Log;
};

class LineAttachedItems : public ::testing::Test {
protected:
  void SetUp() override { Handler = rtl::NewAs<IOvEditorFileDiffEvents, TLineAttachedItemDiffHandler>(Host.Get()); }
  // Declared before Handler, so it is destroyed after it: the handler lets go while the fixture's
  // reference still keeps the host alive.
  IPtr<THostList> Host = rtl::New<THostList>();
  IPtr<IOvEditorFileDiffEvents> Handler;
};

// Runs one whole diff in order: begin, line events, end. Items b and c share a line to show that
// an event reaches all items on it, and "other" sits on the same line number in another file.
TEST_F(LineAttachedItems, ItemsFollowMovesShiftsAndDeletions) {
  Host->Add("a", "u.pas", 5);
  Host->Add("b", "u.pas", 8);
  Host->Add("c", "u.pas", 8);
  Host->Add("d", "u.pas", 10);
  Host->Add("e", "u.pas", 11);
  Host->Add("f", "u.pas", 12);
  Host->Add("other", "v.pas", 8);

  Handler->EditLineBeginDiff("u.pas");
  EXPECT_EQ(Host->Lines(), "other@8") << "the file's items are taken out while the diff runs";
  EXPECT_TRUE(Handler->MayContainItemInFileAtLine("u.pas", 15));
  EXPECT_FALSE(Handler->MayContainItemInFileAtLine("u.pas", 18));
  EXPECT_FALSE(Handler->MayContainItemInFileAtLine("U.PAS", 10)) << "exact names";
  Handler->EditLineRemoved("u.pas", 8);   // both items of the deleted line go
  Handler->EditLineMoved("u.pas", 10, 11);
  Handler->EditLineAfterDiffChanges("u.pas", 10, 11);  // 10 was the window's last line
  Handler->EditLineChanged("u.pas", 3);
  // Item a was touched by no move or shift, so it is still detached here. The end of the diff puts
  // it back on its old line before DiffFinished.
  Handler->EditLineEndDiff("u.pas");
  EXPECT_FALSE(Handler->MayContainItemInFileAtLine("u.pas", 5)) << "nothing after the diff";

  // Lines after the window's last line shift: e (on the first line after it) follows its text too.
  EXPECT_EQ(Host->Log, (TLog{"back b@8", "removed b", "back c@8", "removed c", "back d@11", "moved d 10->11",
                             "back e@12", "back f@13", "changed 3 near", "back a@5", "finished u.pas"}));
  EXPECT_EQ(Host->Lines(), "other@8 d@11 e@12 f@13 a@5");
}

TEST_F(LineAttachedItems, ADiffOfAnotherFileLeavesTheItemsAlone) {
  Host->Add("a", "u.pas", 5);
  Handler->EditLineBeginDiff("v.pas");
  Handler->EditLineRemoved("v.pas", 5);
  Handler->EditLineAfterDiffChanges("v.pas", 1, 3);
  Handler->EditLineEndDiff("v.pas");
  EXPECT_EQ(Host->Lines(), "a@5");
  EXPECT_EQ(Host->Log, (TLog{"finished v.pas"}));
}

TEST_F(LineAttachedItems, TheFileDiffListMakesTheStandardListener) {
  IPtr<TOvFileDiffMulticastInterfaceList> List = rtl::New<TOvFileDiffMulticastInterfaceList>();
  // Asks a pointer to the general list type for the more special interface, which is the one that
  // offers AddDefault.
  IPtr<IOvFileDiffMulticastInterfaceList> Intf = rtl::Supports<IOvFileDiffMulticastInterfaceList>(
      IPtr<TOvList<IOvEditorFileDiffEvents>>(List.Get()));
  ASSERT_TRUE(Intf);
  IPtr<IOvEditorFileDiffEvents> Default = Intf->AddDefault(Host.Get());
  ASSERT_TRUE(Default);
  EXPECT_EQ(Intf->GetCount(), 1);
  Host->Add("a", "u.pas", 4);
  // The item was added after the listener, so the listener must look the host's items up when the
  // diff begins, not when it is created.
  ForEachListener(List, [](const IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineBeginDiff("u.pas"); });
  ForEachListener(List, [](const IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineAfterDiffChanges("u.pas", 2, 4); });
  ForEachListener(List, [](const IPtr<IOvEditorFileDiffEvents>& L) { L->EditLineEndDiff("u.pas"); });
  EXPECT_EQ(Host->Lines(), "a@6");
  Intf->Remove(Default);
  EXPECT_EQ(Intf->GetCount(), 0);
  EXPECT_THROW(Intf->AddDefault(nullptr), rtl::EAssertionFailed);
}

}  // namespace
}  // namespace penmark
