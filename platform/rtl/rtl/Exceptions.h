/*
 * Gives each kind of failure its own C++ type, so a handler picks failures by catch clause and
 * reads the text through Message() or what(). The classes differ only in base and reported name,
 * which a macro stamps out. The assertion macros at the end feed the same hierarchy: a false
 * condition goes to AssertionFailed with its source position.
 */
#pragma once
// The class library's exception hierarchy. Every failure the system raises derives from Exception.
#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string Msg) { FMessage = std::move(Msg); }
  // The pointer refers to FMessage's own buffer, so it is valid only until SetMessage or the end
  // of the exception object.
  const char* what() const noexcept override { return FMessage.c_str(); }
  // Virtual, so a handler that catches by reference to a base still gets the name of the class
  // thrown; catching by value would slice it to the base.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string FMessage;
};

}  // namespace rtl

// Declares an exception class that only adds its name.
#define OV_EXCEPTION_CLASS(Name, Base)                                    \
  class Name : public Base {                                              \
  public:                                                                 \
    explicit Name(std::string Msg) : Base(std::move(Msg)) {}              \
    const char* ClassName() const noexcept override { return #Name; }     \
  }

namespace rtl {

OV_EXCEPTION_CLASS(EAbort, Exception);
OV_EXCEPTION_CLASS(EAssertionFailed, Exception);
OV_EXCEPTION_CLASS(EConvertError, Exception);
OV_EXCEPTION_CLASS(EArgumentException, Exception);
OV_EXCEPTION_CLASS(EArgumentOutOfRangeException, EArgumentException);
OV_EXCEPTION_CLASS(EArgumentNilException, EArgumentException);
OV_EXCEPTION_CLASS(EListError, Exception);
OV_EXCEPTION_CLASS(EInvalidOperation, Exception);
OV_EXCEPTION_CLASS(EInvalidCast, Exception);
OV_EXCEPTION_CLASS(EIntfCastError, Exception);
OV_EXCEPTION_CLASS(EInvalidPointer, Exception);
OV_EXCEPTION_CLASS(ENotSupportedException, Exception);
OV_EXCEPTION_CLASS(EAbstractError, Exception);
OV_EXCEPTION_CLASS(EComponentError, Exception);
OV_EXCEPTION_CLASS(EClassNotFound, Exception);
OV_EXCEPTION_CLASS(EPropertyError, Exception);
OV_EXCEPTION_CLASS(EStreamError, Exception);
// Catch order matters along this chain: EReadError is also an EFilerError and an EStreamError, so
// the narrower handler must come first.
OV_EXCEPTION_CLASS(EFilerError, EStreamError);
OV_EXCEPTION_CLASS(EReadError, EFilerError);
OV_EXCEPTION_CLASS(EWriteError, EFilerError);
OV_EXCEPTION_CLASS(EFOpenError, EStreamError);
OV_EXCEPTION_CLASS(EFCreateError, EStreamError);
OV_EXCEPTION_CLASS(EInOutError, Exception);
OV_EXCEPTION_CLASS(EFileNotFoundException, EInOutError);
OV_EXCEPTION_CLASS(EOSError, Exception);
OV_EXCEPTION_CLASS(EThread, Exception);
OV_EXCEPTION_CLASS(EResNotFound, Exception);

// Raises EAssertionFailed with the design's text: message (or "Assertion failure"), then the source
// file and line in parentheses.
[[noreturn]] void AssertionFailed(const char* Message, const char* File, int Line);

}  // namespace rtl

// The do/while (0) makes the expansion one statement, so it works in an unbraced if/else.
#define OV_ASSERT_1(Cond) \
  do { if (!(Cond)) ::rtl::AssertionFailed(nullptr, __FILE__, __LINE__); } while (0)
#define OV_ASSERT_2(Cond, Text) \
  do { if (!(Cond)) ::rtl::AssertionFailed((Text), __FILE__, __LINE__); } while (0)
// Picks by argument count: with one argument OV_ASSERT_1 lands in the Name slot, with two
// OV_ASSERT_2 does. A condition with a comma outside parentheses counts as two arguments.
#define OV_ASSERT_PICK(_1, _2, Name, ...) Name
// OV_ASSERT(cond) or OV_ASSERT(cond, "text"): a broken invariant.
#define OV_ASSERT(...) OV_ASSERT_PICK(__VA_ARGS__, OV_ASSERT_2, OV_ASSERT_1, unused)(__VA_ARGS__)
