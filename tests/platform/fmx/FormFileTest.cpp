/*
 * Builds small component trees, writes them to text with ComponentToText and reads them back,
 * checking values, ownership, reader states and errors. A probe class publishes properties of
 * several kinds and records, in its Ratio setter and in Loaded, the state the reader had put it
 * in; the tests look at those records afterwards. The list of Loaded calls is shared by all probes
 * and is cleared before each test, where the classes are also registered for the reader. The
 * locale test changes process-wide settings and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "fmx/Objects.h"
#include "rtl/SysUtils.h"

using namespace fmx;

namespace fmxtest {

// The order counts: the property's default is given as the number 0, which must stay Calm, the
// value FMood starts with.
enum class TMood { Calm, Busy, Angry };

// Publishes one property of each streamed kind, each with its own stored rule or default.
class TStreamProbe : public TShape {
  OV_CLASS(TStreamProbe, TShape)
public:
  explicit TStreamProbe(rtl::TComponent* AOwner = nullptr) : TShape(AOwner) {}

  float GetRatio() const { return FRatio; }
  // The one setter that records the loading state, so a text has to assign Ratio for the flags to
  // mean anything.
  void SetRatio(float V) {
    FRatio = V;
    Note();
  }
  bool StoreRatio() const { return FRatio != 5; }  // the default is 5, so 0 must be written
  double GetPrecise() const { return FPrecise; }
  void SetPrecise(double V) { FPrecise = V; }
  TMood GetMood() const { return FMood; }
  void SetMood(TMood V) { FMood = V; }
  TCorners GetCorners() const { return FCorners; }
  void SetCorners(TCorners V) { FCorners = V; }
  bool StoreCorners() const { return !(FCorners == AllCorners); }
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& V) { FCaption = V; }
  int32_t GetCount() const { return FCount; }
  void SetCount(int32_t V) { FCount = V; }
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool V) { FFlag = V; }
  // A property of the class's own type would make its metaclass refer to itself while it is built.
  TShape* GetBuddy() const { return FBuddy; }
  void SetBuddy(TShape* V) { FBuddy = V; }

  void Loaded() override {
    TShape::Loaded();
    ++LoadedCalls;
    LoadedOrder().push_back(GetName());
  }
  // One list for all probes, kept in a function-local static. It outlives each test, so SetUp
  // empties it.
  static std::vector<std::string>& LoadedOrder() {
    static std::vector<std::string> V;
    return V;
  }

  int LoadedCalls = 0;
  bool WasLoadingInSetter = false, WasReadingInSetter = false, HadParentInSetter = false;

private:
  void Note() {
    WasLoadingInSetter = IsLoading();
    WasReadingInSetter = IsReading();
    HadParentInSetter = Parent() != nullptr;
  }
  float FRatio = 5;
  double FPrecise = 0;
  TMood FMood = TMood::Calm;
  TCorners FCorners = AllCorners;
  std::string FCaption;
  // The starting values 7 and true repeat Default(7) and Default(1) below. If they drifted apart,
  // a value left out as the default would come back as something else.
  int32_t FCount = 7;
  bool FFlag = true;
  TShape* FBuddy = nullptr;
};

}  // namespace fmxtest

OV_ENUM_INFO(fmxtest::TMood, "TMood", "Calm", "Busy", "Angry")

namespace fmxtest {
OV_DEFINE_CLASS(TStreamProbe, "FmxTest") {
  B.Property("Ratio", &TStreamProbe::GetRatio, &TStreamProbe::SetRatio).Stored(&TStreamProbe::StoreRatio);
  B.Property("Precise", &TStreamProbe::GetPrecise, &TStreamProbe::SetPrecise);
  B.Property("Mood", &TStreamProbe::GetMood, &TStreamProbe::SetMood).Default(0);
  B.Property("Corners", &TStreamProbe::GetCorners, &TStreamProbe::SetCorners).Stored(&TStreamProbe::StoreCorners);
  B.Property("Caption", &TStreamProbe::GetCaption, &TStreamProbe::SetCaption);
  B.Property("Count", &TStreamProbe::GetCount, &TStreamProbe::SetCount).Default(7);
  B.Property("Flag", &TStreamProbe::GetFlag, &TStreamProbe::SetFlag).Default(1);
  B.Property("Buddy", &TStreamProbe::GetBuddy, &TStreamProbe::SetBuddy);
  B.Property("Fill", &TShape::GetFill, &TShape::SetFill);
  B.Property("Stroke", &TShape::GetStroke, &TShape::SetStroke);
  B.Property("Position", &TControl::GetPosition, &TControl::SetPosition);
  B.Property("Size", &TControl::GetSize, &TControl::SetSizeProp).Stored(&TControl::IsSizeStored);
}
}  // namespace fmxtest

using fmxtest::TMood;
using fmxtest::TStreamProbe;

class FormFile : public ::testing::Test {
protected:
  void SetUp() override {
    rtl::RegisterClasses({TStreamProbe::StaticClass(), TForm::StaticClass()});
    TStreamProbe::LoadedOrder().clear();
  }
};

TEST_F(FormFile, WritesWhatTheRulesSayAndReadsItBackExactly) {
  TForm* F = rtl::Create<TForm>();
  F->SetName("Form1");
  F->SetClientWidth(300);
  // Owner and parent are separate: the form passed to Create owns the probe, and AddObject places
  // it in the tree. B is owned by the form too, although it sits under A.
  auto* A = rtl::Create<TStreamProbe>(F);
  A->SetName("A");
  F->AddObject(A);
  auto* B = rtl::Create<TStreamProbe>(F);
  B->SetName("B");
  A->AddObject(B);
  A->SetRatio(0);  // zero, but not the default: must be written
  A->SetPrecise(0.1);
  A->SetMood(TMood::Angry);
  A->SetCorners({TCorner::TopLeft, TCorner::BottomRight});
  A->SetCaption("It's\ttwo\nlines");
  A->SetCount(0);
  A->SetFlag(false);
  // A's properties come before its child B in the text, so on reading this name refers to a
  // component that does not exist yet and has to be resolved later.
  A->SetBuddy(B);
  A->GetFill()->SetColor(0x80FF0102);
  A->GetStroke()->SetThickness(1.0f / 3);
  A->GetPosition()->SetPoint({-0.0000001f, 12345.678f});
  A->SetSize(33.3f, 20);
  // Below the smallest normal float, about 1.18e-38, so a subnormal has to survive the trip as
  // well.
  B->SetRatio(1e-38f);

  const std::string Text = ComponentToText(F);
  for (const char* Line : {"object Form1: TForm", "ClientWidth = 300", "object A: TStreamProbe", "Ratio = 0",
                           "Precise = 0.1", "Mood = Angry", "Corners = [TopLeft, BottomRight]",
                           "Caption = 'It''s'#9'two'#10'lines'", "Count = 0", "Flag = False", "Buddy = B",
                           "Fill.Color = $80FF0102", "Size.Width = 33.3", "object B: TStreamProbe", "Ratio = 1e-38"})
    EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
  // Defaults and unstored values stay out: B keeps its defaults except Ratio.
  const std::string BText = Text.substr(Text.find("object B"));
  // BText runs to the end of the text, so this also relies on A's own properties standing before
  // its child object.
  for (const char* Absent : {"Mood", "Corners", "Count", "Flag", "Size.", "Stroke.Thickness", "Position."})
    EXPECT_EQ(BText.find(Absent), std::string::npos) << Absent;

  auto* G = dynamic_cast<TForm*>(TextToComponent(Text));
  ASSERT_TRUE(G);
  auto* A2 = dynamic_cast<TStreamProbe*>(G->FindComponent("A"));
  auto* B2 = dynamic_cast<TStreamProbe*>(G->FindComponent("B"));
  ASSERT_TRUE(A2 && B2);
  EXPECT_EQ(A2->Parent(), G);
  EXPECT_EQ(B2->Parent(), A2);
  EXPECT_EQ(A2->GetRatio(), 0);
  EXPECT_EQ(A2->GetPrecise(), 0.1);
  EXPECT_EQ(A2->GetMood(), TMood::Angry);
  EXPECT_TRUE(A2->GetCorners() == TCorners({TCorner::TopLeft, TCorner::BottomRight}));
  EXPECT_EQ(A2->GetCaption(), "It's\ttwo\nlines");
  EXPECT_EQ(A2->GetCount(), 0);
  EXPECT_FALSE(A2->GetFlag());
  EXPECT_EQ(A2->GetBuddy(), B2);
  EXPECT_EQ(A2->GetFill()->GetColor(), 0x80FF0102u);
  EXPECT_EQ(A2->GetStroke()->GetThickness(), 1.0f / 3);  // bit for bit
  EXPECT_EQ(A2->GetPosition()->GetX(), -0.0000001f);
  EXPECT_EQ(A2->GetPosition()->GetY(), 12345.678f);
  EXPECT_EQ(A2->Width(), 33.3f);
  EXPECT_EQ(B2->GetRatio(), 1e-38f);
  // Writing the copy again must give the same text, which also covers values not compared one by
  // one, such as the height in Size.
  EXPECT_EQ(ComponentToText(G), Text);
  G->Free();
  F->Free();
}

TEST_F(FormFile, FloatsDoNotDependOnTheLocale) {
  const rtl::TFormatSettings Saved = rtl::FormatSettings();
  rtl::TFormatSettings Comma = Saved;
  Comma.DecimalSeparator = ',';
  rtl::SetFormatSettings(Comma);
  const char* OldLocale = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the pointer from setlocale may refer to storage that the next setlocale call
  // overwrites.
  std::string Restore = OldLocale ? OldLocale : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed; the text must not change either way

  auto* P = rtl::Create<TStreamProbe>();
  P->SetRatio(2.5f);
  const std::string Text = ComponentToText(P);
  EXPECT_NE(Text.find("Ratio = 2.5\n"), std::string::npos) << Text;
  auto* Q = dynamic_cast<TStreamProbe*>(TextToComponent(Text));
  ASSERT_TRUE(Q);
  EXPECT_EQ(Q->GetRatio(), 2.5f);
  Q->Free();
  P->Free();
  std::setlocale(LC_NUMERIC, Restore.c_str());
  rtl::SetFormatSettings(Saved);
}

TEST_F(FormFile, ReaderSetsStatesThenCallsLoadedOnceEach) {
  const char* Text =
      "object Root: TStreamProbe\n"
      "  Ratio = 2\n"
      "  object Kid: TStreamProbe\n"
      "    Ratio = 3\n"
      "    Buddy = Root\n"
      "  end\n"
      "end\n";
  auto* R = dynamic_cast<TStreamProbe*>(TextToComponent(Text));
  ASSERT_TRUE(R);
  auto* K = dynamic_cast<TStreamProbe*>(R->FindComponent("Kid"));
  ASSERT_TRUE(K);
  EXPECT_TRUE(R->WasLoadingInSetter && R->WasReadingInSetter);
  EXPECT_TRUE(K->WasLoadingInSetter && K->WasReadingInSetter && K->HadParentInSetter);
  EXPECT_EQ(R->LoadedCalls, 1);
  EXPECT_EQ(K->LoadedCalls, 1);
  // Loaded runs on the parent before the child, and the names are already set by then.
  EXPECT_EQ(TStreamProbe::LoadedOrder(), (std::vector<std::string>{"Root", "Kid"}));
  EXPECT_FALSE(R->IsLoading() || R->IsReading() || K->IsLoading() || K->IsReading());
  EXPECT_EQ(K->GetBuddy(), R);
  // No owner was passed, so the root of the text owns the nested object.
  EXPECT_EQ(K->GetOwner(), R);
  R->Free();
}

TEST_F(FormFile, BadTextRaisesAndLeavesNothingBehind) {
  // Each text breaks in one place: an unknown property, a bad number, an unknown enum name, a
  // fraction for an integer, a name that refers to nothing, a missing end, an unregistered class,
  // and a word after the last end.
  struct Case {
    const char* Text;
    bool ClassMissing;
  } Cases[] = {
      {"object A: TStreamProbe\n  Nothing = 1\nend\n", false},
      {"object A: TStreamProbe\n  Ratio = abc\nend\n", false},
      {"object A: TStreamProbe\n  Mood = Sleepy\nend\n", false},
      {"object A: TStreamProbe\n  Count = 1.5\nend\n", false},
      {"object A: TStreamProbe\n  Buddy = Nobody\nend\n", false},
      {"object A: TStreamProbe\n  Ratio = 1\n", false},
      {"object A: TStreamProbe\n  object B: TNoSuchClass\n  end\nend\n", true},
      {"object A: TStreamProbe\nend\nextra", false},
  };
  // One owner serves all the cases, so a component left over from a failed read would show in its
  // count.
  rtl::TComponent Owner;
  for (const Case& C : Cases) {
    if (C.ClassMissing)
      EXPECT_THROW(TextToComponent(C.Text, &Owner), rtl::EClassNotFound) << C.Text;
    else
      EXPECT_THROW(TextToComponent(C.Text, &Owner), rtl::EReadError) << C.Text;
    EXPECT_EQ(Owner.ComponentCount(), 0) << C.Text;
  }
  auto* P = rtl::Create<TStreamProbe>();
  EXPECT_THROW(ReadComponentText(P, "object X: TForm\nend\n"), rtl::EReadError);
  ReadComponentText(P, "object X: TStreamProbe\n  Ratio = 9\nend\n");
  EXPECT_EQ(P->GetRatio(), 9);
  EXPECT_EQ(P->GetName(), "X");
  // One call after two reads: the refused text did not get as far as Loaded.
  EXPECT_EQ(P->LoadedCalls, 1);
  P->Free();
}

// Texts past the reader's limits raise EReadError naming the limit and leave nothing behind; an
// existing form keeps its size.
TEST_F(FormFile, LimitsOnSizeAndNestingRaiseReadErrors) {
  // Nested(2) gives the objects P0 and P1, one inside the other, followed by two ends. The deepest
  // object is P followed by Depth - 1.
  auto Nested = [](int Depth) {
    std::string Text;
    for (int I = 0; I < Depth; ++I) Text += "object P" + std::to_string(I) + ": TStreamProbe\n";
    for (int I = 0; I < Depth; ++I) Text += "end\n";
    return Text;
  };
  // The first text sets only the width, and the 480 in its message is the form's starting height.
  // The second must fail with both sides known, since the message names 30000 twice. Nesting is
  // tried one level past the limit and far past it.
  struct Case {
    std::string Text;
    const char* Reason;
  } Cases[] = {
      {"object F: TForm\n  ClientWidth = 40000\nend\n", "Image size 40000 x 480 is too large"},
      {"object F: TForm\n  ClientHeight = 30000\n  ClientWidth = 30000\nend\n", "Image size 30000 x 30000 is too large"},
      {Nested(MaxFormDepth + 1), "nest deeper than 256 levels"},
      {Nested(21000), "nest deeper than 256 levels"},
  };
  rtl::TComponent Owner;
  for (const Case& C : Cases) {
    try {
      TextToComponent(C.Text, &Owner);
      ADD_FAILURE() << C.Reason << ": the text was read";
    } catch (const rtl::EReadError& E) {
      EXPECT_NE(E.Message().find(C.Reason), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Owner.ComponentCount(), 0);
  }

  rtl::TComponent* Deepest = TextToComponent(Nested(MaxFormDepth));
  const std::string Text = ComponentToText(Deepest);
  rtl::TComponent* Again = TextToComponent(Text);  // the deepest tree allowed reads back
  EXPECT_EQ(ComponentToText(Again), Text);
  Again->Free();
  // Numbering starts at 0, so the innermost of 256 levels is P255. The root finds it directly
  // because it owns the objects of the text at every depth.
  auto* Leaf = dynamic_cast<TStreamProbe*>(Deepest->FindComponent("P" + std::to_string(MaxFormDepth - 1)));
  ASSERT_NE(Leaf, nullptr);
  auto* Deeper = rtl::Create<TStreamProbe>(Deepest);
  Leaf->AddObject(Deeper);
  EXPECT_THROW(ComponentToText(Deepest), rtl::EWriteError);  // it could not be read back
  Deepest->Free();

  auto* Form = rtl::Create<TForm>();
  // The width of 800 comes first and is acceptable alone; the height that follows is what gets
  // refused. The form and its rendered image must still be 480 high.
  EXPECT_THROW(ReadComponentText(Form, "object F: TForm\n  ClientWidth = 800\n  ClientHeight = 99999\nend\n"),
               rtl::EReadError);
  EXPECT_EQ(Form->GetClientHeight(), 480);
  EXPECT_EQ(Form->Screenshot().Height(), 480);
  Form->Free();
}
