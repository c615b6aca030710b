/*
 * Checks the plug-in side of the host interfaces: how a wizard is handed over and later freed, and
 * how the global services object is held and queried. The wizard test runs the entry procedure as
 * a host would, then calls the stored wizard through two interfaces and reads the order of events
 * from a log. The services test swaps objects in and out of the global and follows their reference
 * counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostapi/HostAPI.h"

namespace hostapi {
namespace {

class TWizard : public TNotifierObjectFor<IHSAWizard> {
public:
  explicit TWizard(std::vector<std::string>* ALog) : Log(ALog) {}
  ~TWizard() override { Log->push_back("freed"); }
  std::string GetIDString() override { return "Test.Wizard"; }
  std::string GetName() override { return "Wizard"; }
  TWizardState GetState() override { return {TWizardStateItem::wsEnabled}; }
  void Execute() override {}
  void Destroyed() override { Log->push_back("destroyed"); }
  std::vector<std::string>* Log;
};

// The host side of the wizard entry: keeps what it is given.
rtl::IPtr<IHSAWizard>& RegisteredWizard() {
  static rtl::IPtr<IHSAWizard> W;
  return W;
}
bool HostRegister(IHSAWizard* Wizard) {
  RegisteredWizard() = Wizard;
  return Wizard->GetIDString() == "Test.Wizard";
}

// The entry procedure's signature has no place for the log, so the test passes it through this
// global and must set it before calling the entry.
std::vector<std::string>* GEntryLog = nullptr;
bool WizardEntry(rtl::IInterface*, TWizardRegisterProc RegisterProc, TWizardTerminateProc*) {
  // This local reference ends on return, so the wizard lives on only because RegisterProc stored a
  // reference of its own.
  rtl::IPtr<IHSAWizard> Wizard = rtl::NewAs<IHSAWizard, TWizard>(GEntryLog);
  return RegisterProc(Wizard);
}

TEST(HostNotifiers, NotifierOperationsReachTheOverrideFromEveryInterface) {
  std::vector<std::string> Log;
  GEntryLog = &Log;
  TWizardInitProc Entry = &WizardEntry;
  ASSERT_TRUE(Entry(nullptr, &HostRegister, nullptr));
  ASSERT_TRUE(RegisteredWizard());  // the host holds the wizard now
  EXPECT_TRUE(Log.empty());

  // The wizard answers its notifier interface too, and both reach the same operations.
  auto Notifier = rtl::Supports<IHSANotifier>(RegisteredWizard());
  ASSERT_TRUE(Notifier);
  Notifier->AfterSave();  // the base's empty operation
  Notifier->Destroyed();
  RegisteredWizard()->Destroyed();
  EXPECT_EQ(Log, (std::vector<std::string>{"destroyed", "destroyed"}));
  EXPECT_FALSE(rtl::Supports<IHSAIDENotifier>(RegisteredWizard()));

  Notifier.Reset();
  // This is the last reference, so "freed" is logged here. Without the reset the static pointer
  // would keep the wizard beyond the test, and its destructor would write to a log that no longer
  // exists.
  RegisteredWizard().Reset();
  EXPECT_EQ(Log.back(), "freed");
}

class TServices : public rtl::TInterfacedObject, public IHSNEnvironmentOptionsServices {
  OV_INTERFACES(rtl::TInterfacedObject, IHSNEnvironmentOptionsServices)
public:
  void ShowOptionsPage(const std::string& PageName) override { Shown.push_back(PageName); }
  std::vector<std::string> Shown;
};

TEST(HostServices, ServicesAreHeldCountedAndQueriedByInterface) {
  EXPECT_THROW(ServiceAs<IHSNEnvironmentOptionsServices>(), rtl::EIntfCastError);  // no host yet
  auto First = rtl::New<TServices>();
  SetVantrellIDEServices(static_cast<IHSNEnvironmentOptionsServices*>(First.Get()));
  // One reference is First, the other is the global's.
  EXPECT_EQ(First->RefCount(), 2);
  ServiceAs<IHSNEnvironmentOptionsServices>()->ShowOptionsPage("Orvane.Debugger");
  EXPECT_EQ(First->Shown, (std::vector<std::string>{"Orvane.Debugger"}));
  // An interface the services object lacks makes ServiceAs throw, while Supports just gives an
  // empty pointer.
  EXPECT_THROW(ServiceAs<IHSAEditorServices>(), rtl::EIntfCastError);
  EXPECT_FALSE(rtl::Supports<IHSAEditorServices>(VantrellIDEServices()));

  auto Second = rtl::New<TServices>();
  SetVantrellIDEServices(static_cast<IHSNEnvironmentOptionsServices*>(Second.Get()));
  EXPECT_EQ(First->RefCount(), 1);  // the replaced services object is released
  SetVantrellIDEServices(nullptr);
  EXPECT_EQ(Second->RefCount(), 1);
  EXPECT_EQ(VantrellIDEServices(), nullptr);
}

}  // namespace
}  // namespace hostapi
