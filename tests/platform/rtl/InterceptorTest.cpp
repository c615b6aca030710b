/*
 * Checks that handlers registered on one object wrap its property setter like nested calls. A
 * small class publishes a property whose setter counts its runs, and logging handlers note when
 * they enter and leave. The tests write through SetPropValue and compare the order in the log with
 * the number of real writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Interceptor.h"

namespace interceptor_test {
using namespace rtl;

class TCounter : public TObject {
  OV_CLASS(TCounter, TObject)
public:
  int32_t GetValue() const { return FValue; }
  void SetValue(int32_t V) {
    FValue = V;
    ++Sets;
  }
  int Sets = 0;

private:
  int32_t FValue = 0;
};
OV_DEFINE_CLASS(TCounter, "Test.Interceptor") { B.Property("Value", &TCounter::GetValue, &TCounter::SetValue); }

// A handler that logs its entry and exit around the setter.
TSetterHandler Logging(std::vector<std::string>& Log, const std::string& Name) {
  // Log is captured by reference and must outlive the registration; Name is copied because the
  // argument may be a temporary.
  return [&Log, Name](TObject*, const TPropInfo& Prop, const TValue& Arg, const std::function<void()>& Proceed) {
    Log.push_back(Name + "(" + Prop.Name + "=" + Arg.ToString());
    Proceed();
    Log.push_back(Name + ")");
  };
}

TEST(Interceptor, EveryHandlerHearsTheSetterThatRunsOnce) {
  TCounter* C = Create<TCounter>();
  std::vector<std::string> Log;
  const TInterceptionToken A = InterceptSetters(C, Logging(Log, "A"));
  const TInterceptionToken B = InterceptSetters(C, Logging(Log, "B"));
  EXPECT_NE(A, B);
  SetPropValue(C, "Value", TValue(int32_t(5)));
  // The handler registered last is the outermost, so the exits come in the reverse order of the
  // entries.
  EXPECT_EQ(Log, (std::vector<std::string>{"B(Value=5", "A(Value=5", "A)", "B)"}));
  EXPECT_EQ(C->Sets, 1);
  EXPECT_EQ(C->GetValue(), 5);

  // Stopping one registration leaves the other; a token of nobody changes nothing.
  StopInterceptingSetters(C, A);
  StopInterceptingSetters(C, A);
  Log.clear();
  SetPropValue(C, "Value", TValue(int32_t(6)));
  EXPECT_EQ(Log, (std::vector<std::string>{"B(Value=6", "B)"}));
  StopInterceptingSetters(C, B);
  Log.clear();
  SetPropValue(C, "Value", TValue(int32_t(7)));
  EXPECT_TRUE(Log.empty());
  // The writes of 5, 6 and 7 ran the setter once each, with two, one and no handlers.
  EXPECT_EQ(C->Sets, 3);
  C->Free();
}

TEST(Interceptor, ADyingObjectDropsAllItsHandlers) {
  std::vector<std::string> Log;
  TCounter* C = Create<TCounter>();
  InterceptSetters(C, Logging(Log, "A"));
  InterceptSetters(C, Logging(Log, "B"));
  ForgetInterceptedObject(C);
  SetPropValue(C, "Value", TValue(int32_t(1)));
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(C->GetValue(), 1);
  C->Free();
}

}  // namespace interceptor_test
