/*
 * Checks that event handlers and menu references survive being written to form text and read back,
 * and that they then work. The form publishes handler methods and the shape publishes event and
 * menu properties, so the text can refer to them by name. One test writes a form, reads it into a
 * new one and sends it mouse clicks. The other feeds hand-written text to the reader and compares
 * the error messages.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fmx/FormFile.h"
#include "fmx/Forms.h"
#include "fmx/Menus.h"
#include "fmx/Objects.h"

using namespace fmx;

namespace fmxtest {

// A form whose published methods form files may name as handlers.
class TEventForm : public TForm {
  OV_CLASS(TEventForm, TForm)
public:
  explicit TEventForm(rtl::TComponent* AOwner = nullptr) : TForm(AOwner) {}
  void ShapeClick(rtl::TObject* Sender) { Clicks.push_back(Sender); }
  void ShapeMouseDown(rtl::TObject*, TMouseButton, TShiftState, float, float) { ++Downs; }
  std::vector<rtl::TObject*> Clicks;
  int Downs = 0;
};

class TEventShape : public TShape {
  OV_CLASS(TEventShape, TShape)
public:
  explicit TEventShape(rtl::TComponent* AOwner = nullptr) : TShape(AOwner) {}
};

OV_DEFINE_CLASS(TEventForm, "FmxTest") {
  B.Method("ShapeClick", &TEventForm::ShapeClick);
  B.Method("ShapeMouseDown", &TEventForm::ShapeMouseDown);
}

OV_DEFINE_CLASS(TEventShape, "FmxTest") {
  // The menu goes through a getter and a setter, while the event members below are named twice,
  // serving for both reading and writing.
  B.Property("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
  B.Property("OnClick", &TControl::OnClick, &TControl::OnClick);
  B.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
  B.Property("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
}

}  // namespace fmxtest

using fmxtest::TEventForm;
using fmxtest::TEventShape;

namespace {

struct EventsMenus : ::testing::Test {
  // The form text names these classes, so they are registered before a test reads any.
  void SetUp() override { rtl::RegisterClasses({TEventForm::StaticClass(), TEventShape::StaticClass()}); }
};

void Click(TForm* F, TMouseButton B, float X, float Y) {
  F->MouseDown(B, {}, X, Y);
  F->MouseUp(B, {}, X, Y);
}

TEST_F(EventsMenus, HandlersAndMenuStreamByName) {
  auto* Form = rtl::Create<TEventForm>();
  Form->SetName("Form1");
  auto* Menu = rtl::Create<TPopupMenu>(Form);
  Menu->SetName("Menu1");
  Form->AddObject(Menu);
  auto* S = rtl::Create<TEventShape>(Form);
  S->SetName("Shape1");
  Form->AddObject(S);
  S->OnClick = rtl::MakeMethod(Form, &TEventForm::ShapeClick);
  S->OnMouseDown = rtl::MakeMethod(Form, &TEventForm::ShapeMouseDown);
  S->SetPopupMenu(Menu);
  auto* Other = rtl::Create<TEventForm>();
  // The text holds just a method name, with no place for the object it belongs to. A handler on
  // another form therefore has to be left out.
  S->OnClick = rtl::MakeMethod(Other, &TEventForm::ShapeClick);  // bound elsewhere: not streamed
  EXPECT_EQ(ComponentToText(Form).find("OnClick"), std::string::npos);
  // Binds the handler back to Form before Other is freed, so the shape is not left with a handler
  // on a dead object.
  S->OnClick = rtl::MakeMethod(Form, &TEventForm::ShapeClick);
  Other->Free();

  const std::string T = ComponentToText(Form);
  for (const char* L : {"    OnClick = ShapeClick\n", "    OnMouseDown = ShapeMouseDown\n", "    PopupMenu = Menu1\n",
                        "  object Menu1: TPopupMenu\n"})
    EXPECT_NE(T.find(L), std::string::npos) << L << T;
  EXPECT_EQ(T.find("OnDragOver"), std::string::npos);  // unset handlers are not written
  Form->Free();

  // Read back, the handlers are bound to the new form and the menu reference is resolved.
  auto* L = dynamic_cast<TEventForm*>(TextToComponent(T));
  ASSERT_TRUE(L);
  // Writing the new form must give the same text again, which would reveal a property lost or
  // changed in reading.
  EXPECT_EQ(ComponentToText(L), T);
  auto* LS = dynamic_cast<TEventShape*>(L->FindComponent("Shape1"));
  auto* LM = dynamic_cast<TPopupMenu*>(L->FindComponent("Menu1"));
  ASSERT_TRUE(LS && LM);
  EXPECT_EQ(LS->GetPopupMenu(), LM);
  // The shape was given no bounds, so this point and (30, 40) below count on its default place and
  // size covering them.
  Click(L, TMouseButton::mbLeft, 50, 50);
  EXPECT_EQ(L->Clicks, std::vector<rtl::TObject*>{LS});
  EXPECT_EQ(L->Downs, 1);
  // A right click pops the shape's menu up where it happened.
  Click(L, TMouseButton::mbRight, 30, 40);
  EXPECT_EQ(LM->PopupCount(), 1);
  EXPECT_EQ(LM->GetPopupComponent(), LS);
  EXPECT_EQ(LM->PopupPoint(), TPointF(30, 40));
  EXPECT_EQ(L->Clicks.size(), 1u);  // a right click is no click
  // Freeing the menu clears the reference; a right click then shows nothing.
  LM->Free();
  EXPECT_EQ(LS->GetPopupMenu(), nullptr);
  // Nothing is compared here: the click just has to pass without reaching the freed menu.
  Click(L, TMouseButton::mbRight, 30, 40);
  L->Free();
}

TEST_F(EventsMenus, UnknownOrUnfittingHandlersAreReadErrors) {
  // Puts one property line inside the shape, so the three failures differ in that line alone: an
  // unknown method, one with other parameters, and a number.
  const auto Text = [](const std::string& Handler) {
    return "object Form1: TEventForm\n  object Shape1: TEventShape\n    " + Handler + "\n  end\nend\n";
  };
  struct Case {
    std::string Line, Error;
  } Cases[] = {{"OnClick = Missing", "Error reading Shape1.OnClick: Method Missing not found"},
               {"OnClick = ShapeMouseDown", "Error reading Shape1.OnClick: Method ShapeMouseDown does not fit the event"},
               {"OnClick = 12", "Error reading Shape1.OnClick: Invalid property value '12'"}};
  for (const Case& C : Cases) {
    try {
      TextToComponent(Text(C.Line));
      ADD_FAILURE() << C.Line;
    } catch (const rtl::EReadError& E) {
      EXPECT_EQ(E.Message(), C.Error);
    }
  }
  // The word nil is accepted as a value and leaves the event unset, unlike the number above.
  auto* F = dynamic_cast<TEventForm*>(TextToComponent(Text("OnClick = nil")));
  ASSERT_TRUE(F);
  EXPECT_FALSE(dynamic_cast<TEventShape*>(F->FindComponent("Shape1"))->OnClick);
  F->Free();
}

}  // namespace
