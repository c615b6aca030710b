// Scenario commands of the form designer: load design packages, drop palette components on a form,
// run their component editors' verbs, and print what the packages registered and what the designer
// saw.
#include <ostream>

#include "ScenarioCommands.h"
#include "host/DesignSession.h"
#include "host/Host.h"
#include "hostapi/HostDesign.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace host::scenario {

namespace {

TDesignSession& Session(TContext& C) { return C.Host.GetDesignSession(); }

// Runs a designer call, turning its refusals into the scenario line's failure.
template <class F>
auto Designer(F&& Call) {
  // Only EDesignError is translated; other exceptions pass through as they are. Control must not
  // come back from Fail, because a Call with a result would then leave this function without one.
  try {
    return Call();
  } catch (const EDesignError& E) {
    Fail(E.Message());
  }
}

// A verb by its index or by its text (without '&', ignoring case).
int VerbIndex(TContext& C, rtl::TComponent* Component, const std::string& Verb) {
  int32_t Index = 0;
  // A number wins over a text, so "2" means the third verb even if some verb is titled 2. Its
  // range is not tested here; ExecuteVerb refuses an index outside the editor's list.
  if (rtl::TryStrToInt(Verb, Index)) return Index;
  // Verbs makes an editor and frees it again, and ExecuteVerb makes another one. The index found
  // here fits only as long as both editors list their verbs in the same order.
  const std::vector<std::string> Verbs = Session(C).Verbs(Component);
  // With two verbs of the same text the first one is taken.
  for (size_t I = 0; I < Verbs.size(); ++I)
    if (rtl::SameText(Verbs[I], Verb)) return static_cast<int>(I);
  Fail("the editor of " + Component->GetName() + " has no verb '" + Verb + "'");
}

// The two numbers of an entry match the fewest and the most arguments in its usage text. The
// handlers index A up to the fewest without testing its size, so a changed handler needs its
// numbers changed too.
const TCommand Commands[] = {
    {"package", 1, 1, "package <file>",
     [](TContext& C, const TArgs& A, const std::string&) { Designer([&] { Session(C).LoadPackage(A[0]); }); }},
    {"design", 1, 1, "design <form name>",
     [](TContext& C, const TArgs& A, const std::string&) { Session(C).NewForm(A[0]); }},
    {"place", 1, 3, "place <class> [<left> <top>]",
     [](TContext& C, const TArgs& A, const std::string&) {
       // Each coordinate falls back on its own: "place TButton 20" gives left 20 and top 8.
       const int Left = A.size() > 1 ? IntArg(A[1], "left") : 8;
       const int Top = A.size() > 2 ? IntArg(A[2], "top") : 8;
       // The session chooses the name, so it is read back from the component. The form owns the
       // component; the pointer is only borrowed here.
       rtl::TComponent* Placed = Designer([&] { return Session(C).Place(A[0], Left, Top); });
       C.Out << "placed " << Placed->GetName() << '\n';
     }},
    {"select", 1, 8, "select <component>...",
     [](TContext& C, const TArgs& A, const std::string&) {
       // All names are resolved before Select is called, so one unknown name fails the line and
       // leaves the earlier selection as it was.
       std::vector<rtl::TComponent*> Chosen;
       for (const std::string& Name : A) Chosen.push_back(Designer([&] { return Session(C).Component(Name); }));
       Session(C).Select(Chosen);
     }},
    {"verb", 2, 2, "verb <component> <index or text>",
     [](TContext& C, const TArgs& A, const std::string&) {
       rtl::TComponent* Component = Designer([&] { return Session(C).Component(A[0]); });
       // The component is looked up first because a verb given as text has to be searched in that
       // component's own editor.
       const int Index = Designer([&] { return VerbIndex(C, Component, A[1]); });
       Designer([&] { Session(C).ExecuteVerb(Component, Index); });
     }},
};

// Answers false for a word it does not know, so that the caller can tell. A[0] must exist; a
// second argument is read for "verbs" alone.
bool Print(TContext& C, const TArgs& A) {
  const std::string& What = A[0];
  if (rtl::SameText(What, "palette")) {
    for (const hostapi::TPaletteEntry& E : hostapi::PaletteEntries())
      C.Out << "palette \"" << E.Page << "\" " << E.ComponentClass->QualifiedName() << '\n';
    return true;
  }
  if (rtl::SameText(What, "verbs")) {
    if (A.size() < 2) Fail("print verbs needs a component");
    rtl::TComponent* Component = Designer([&] { return Session(C).Component(A[1]); });
    const std::vector<std::string> Verbs = Session(C).Verbs(Component);
    // The printed index is the number that the verb command accepts.
    for (size_t I = 0; I < Verbs.size(); ++I) C.Out << "verb " << I << " \"" << Verbs[I] << "\"\n";
    return true;
  }
  if (rtl::SameText(What, "uses")) {
    // The answer follows the current selection, so a select or place before this line changes it.
    for (const std::string& Unit : Session(C).RequiredUnits()) C.Out << "uses " << Unit << '\n';
    return true;
  }
  if (rtl::SameText(What, "modified")) {
    C.Out << "modified " << Session(C).ModifiedCount() << '\n';
    return true;
  }
  if (rtl::SameText(What, "components")) {
    vcl::TForm* Form = Session(C).GetForm();
    // Without a form the loop ends at once: nothing is printed and the command still counts as
    // handled.
    for (int I = 0; Form && I < Form->ComponentCount(); ++I) {
      rtl::TComponent* Component = Form->Components(I);
      C.Out << "component " << Component->GetName() << ' ' << Component->ClassName();
      if (auto* Control = dynamic_cast<vcl::TControl*>(Component))
        C.Out << " \"" << Control->GetCaption() << "\" at " << Control->GetLeft() << ',' << Control->GetTop();
      C.Out << '\n';
    }
    return true;
  }
  return false;
}

}  // namespace

}  // namespace host::scenario

namespace host {

TScenarioCommandTable DesignScenarioCommands() {
  // The table has static storage, so handing out a pointer to it is valid for the whole run. Its
  // length follows the array, but the help text below has to be kept in step by hand.
  return {scenario::Commands, std::size(scenario::Commands),
          R"(  package <file>            load a design package and run its Register (palette, editors)
  design <form name>        a new form to design, shown (the previous one goes)
  place <class> [<l> <t>]   drop a palette component on the designed form ("Form1" when none) and
                            select it; prints its name
  select <component>...     select components of the designed form
  verb <component> <verb>   run a verb of the component's editor, by index or text
  print palette             the palette: page and class of each registered component
  print verbs <component>   the verbs of the component's editor
  print uses                the units the selection's selection editors ask for
  print modified            how many modification notices the designer has had
  print components          the designed form's components: name, class (and a control's caption
                            and place)
)",
          scenario::Print};
}

}  // namespace host
