/*
 * Holds a value of any described type together with its description, and converts it to and from
 * text. The From functions check the kind of type and store the matching alternative in FData; the
 * As functions check the kind again before std::get reads it back. This pairing of FType and FData
 * is the rule the code rests on. A wrong kind raises EInvalidCast through BadCast, while
 * unreadable text raises EConvertError through BadText.
 */
#include "rtl/Value.h"

#include <cstdio>

#include <fmt/format.h>

#include "rtl/SysUtils.h"

namespace rtl {

namespace {
// Being noreturn, it can close a function that returns a value without a return statement after
// it.
[[noreturn]] void BadCast() { throw EInvalidCast("Invalid class typecast"); }

bool IsIntegerKind(TTypeKind K) { return K == TTypeKind::tkInteger || K == TTypeKind::tkInt64; }
bool IsStringKind(TTypeKind K) {
  return K == TTypeKind::tkUString || K == TTypeKind::tkLString || K == TTypeKind::tkWString ||
         K == TTypeKind::tkString;
}

[[noreturn]] void BadText(const std::string& Text, const TTypeInfo* Type) {
  throw EConvertError("'" + Text + "' is not a valid " + Type->Name + " value");
}

int64_t ParseInteger(const std::string& Text, const TTypeInfo* Type) {
  int64_t V = 0;
  // The bounds come from the type, so "300" parses as a number but is refused for Byte, whose
  // maximum is 255.
  if (!TryStrToInt64(Text, V) || V < Type->MinValue || V > Type->MaxValue) BadText(Text, Type);
  return V;
}

std::string FloatText(double V, bool Single) {
  // A Single is narrowed again before formatting, so the text is made from the float and not from
  // the longer digits of the double that carries it.
  return Single ? FloatToStrExact(static_cast<float>(V)) : FloatToStrExact(V);
}
}  // namespace

// Checks the type but not the range: Ordinal is stored as given, and FromString does the range
// check for integers before it calls this.
TValue TValue::FromOrdinal(const TTypeInfo* Type, int64_t Ordinal) {
  if (!Type || !Type->IsOrdinal()) BadCast();
  TValue R;
  R.FType = Type;
  R.FData = Ordinal;
  return R;
}

TValue TValue::FromFloat(const TTypeInfo* Type, double V) {
  if (!Type || Type->Kind != TTypeKind::tkFloat) BadCast();
  TValue R;
  R.FType = Type;
  // Rounds to float precision on the way in, so a Single made from 0.1 holds about
  // 0.100000001490116 and equals another Single made the same way.
  R.FData = Type->FloatType == TFloatType::ftSingle ? static_cast<double>(static_cast<float>(V)) : V;
  return R;
}

TValue TValue::FromObject(TObject* Obj, TClass DeclaredClass) {
  TValue R;
  // The type is the declared class, not the object's own, so a null Obj still yields a typed
  // value. Only the raw pointer is stored, and the object is not owned.
  R.FType = ClassTypeInfo(DeclaredClass);
  R.FData = Obj;
  return R;
}

TValue TValue::FromInterface(const TTypeInfo* Type, IPtr<IInterface> Intf) {
  if (!Type || Type->Kind != TTypeKind::tkInterface) BadCast();
  TValue R;
  R.FType = Type;
  R.FData = std::move(Intf);
  return R;
}

// The items are taken as they come; their types are not compared with the array's ElementType.
TValue TValue::FromArray(const TTypeInfo* ArrayType, std::vector<TValue> Items) {
  if (!ArrayType || (ArrayType->Kind != TTypeKind::tkDynArray && ArrayType->Kind != TTypeKind::tkArray)) BadCast();
  TValue R;
  R.FType = ArrayType;
  R.FData = std::move(Items);
  return R;
}

TValue TValue::FromSetBits(const TTypeInfo* SetType, uint64_t Bits) {
  if (!SetType || SetType->Kind != TTypeKind::tkSet) BadCast();
  TValue R;
  R.FType = SetType;
  // The bits are kept in the int64_t alternative. With bit 63 set the number is negative, and
  // AsSetBits casts it back to the same pattern.
  R.FData = static_cast<int64_t>(Bits);
  return R;
}

TValue TValue::FromString(const TTypeInfo* Type, const std::string& Text) {
  if (!Type) BadCast();
  switch (Type->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      return FromOrdinal(Type, ParseInteger(Text, Type));
    case TTypeKind::tkEnumeration: {
      int64_t V = Type->GetEnumValue(Trim(Text));
      if (V < 0) BadText(Text, Type);
      return FromOrdinal(Type, V);
    }
    case TTypeKind::tkFloat: {
      double V = 0;
      // Invariant settings keep the accepted text independent of the user's locale.
      if (!TryStrToFloat(Text, V, TFormatSettings::Invariant())) BadText(Text, Type);
      return FromFloat(Type, V);
    }
    case TTypeKind::tkSet: {
      std::string S = Trim(Text);
      // The length is tested first because front and back must not be called on an empty string,
      // and the substr below needs two characters to remove.
      if (S.size() < 2 || S.front() != '[' || S.back() != ']') BadText(Text, Type);
      uint64_t Bits = 0;
      std::string Body = S.substr(1, S.size() - 2);
      size_t Start = 0;
      // The <= gives an empty body one pass and also reaches the piece after a final comma. For
      // "[a, b]", the first pass reads "a" and moves Start to 2; the second reads " b", trims it
      // and stops.
      while (Start <= Body.size()) {
        size_t Comma = Body.find(',', Start);
        std::string Name = Trim(Body.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start));
        // An empty piece is refused only when a comma follows it: "[]" and "[a,]" are accepted,
        // "[,a]" and "[a,,b]" are not.
        if (!Name.empty()) {
          int64_t V = Type->ElementType ? Type->ElementType->GetEnumValue(Name) : -1;
          // The mask has 64 bits, and a shift by 64 or more would be undefined. A set without an
          // element type gets -1 above, so any name in it is refused.
          if (V < 0 || V > 63) BadText(Text, Type);
          // Ordinals 0 and 2 give 1 | 4 = 5. Naming an element twice changes nothing.
          Bits |= uint64_t{1} << V;
        } else if (Comma != std::string::npos) {
          BadText(Text, Type);
        }
        if (Comma == std::string::npos) break;
        Start = Comma + 1;
      }
      return FromSetBits(Type, Bits);
    }
    case TTypeKind::tkRecord:
      // The record is recognised by its type name, and the result gets its type from From rather
      // than from Type. Other records cannot be read from text.
      if (Type->Name == "TGUID") return From(TGUID::FromString(Trim(Text)));
      BadText(Text, Type);
    default:
      // String types keep the text exactly, with its outer spaces, unlike the trimmed cases above.
      if (IsStringKind(Type->Kind)) {
        TValue R;
        R.FType = Type;
        R.FData = Text;
        return R;
      }
      BadText(Text, Type);
  }
}

// Accepts integer kinds only, so an enumeration must be read with AsOrdinal. A Cardinal of
// 3000000000 passes for AsInt64 but throws for AsInteger, instead of being cut to 32 bits.
int64_t TValue::CheckedOrdinal(int64_t Min, int64_t Max) const {
  if (!FType || !IsIntegerKind(FType->Kind)) BadCast();
  int64_t V = std::get<int64_t>(FData);
  if (V < Min || V > Max) BadCast();
  return V;
}

int64_t TValue::AsOrdinal() const {
  if (!IsOrdinal()) BadCast();
  return std::get<int64_t>(FData);
}

int64_t TValue::AsInt64() const { return CheckedOrdinal(INT64_MIN, INT64_MAX); }
int32_t TValue::AsInteger() const { return static_cast<int32_t>(CheckedOrdinal(INT32_MIN, INT32_MAX)); }

double TValue::AsExtended() const {
  if (Kind() == TTypeKind::tkFloat) return std::get<double>(FData);
  // Integers widen to double, which is exact only up to 2^53 in magnitude; 9007199254740993
  // becomes 9007199254740992.
  if (FType && IsIntegerKind(FType->Kind)) return static_cast<double>(std::get<int64_t>(FData));
  BadCast();
}

bool TValue::AsBoolean() const {
  // Integers are not taken as booleans, whatever their value.
  if (!FType || !FType->SameType(TypeInfoBoolean())) BadCast();
  return std::get<int64_t>(FData) != 0;
}

std::string TValue::AsString() const {
  if (!FType || !IsStringKind(FType->Kind)) BadCast();
  return std::get<std::string>(FData);
}

TObject* TValue::AsObject() const {
  if (Kind() != TTypeKind::tkClass) BadCast();
  return std::get<TObject*>(FData);
}

IPtr<IInterface> TValue::AsInterface() const {
  if (Kind() == TTypeKind::tkInterface) return std::get<IPtr<IInterface>>(FData);
  if (Kind() == TTypeKind::tkClass) {
    TObject* O = std::get<TObject*>(FData);
    void* P = nullptr;
    if (O && O->GetInterface(IInterface::IID, &P)) return IPtr<IInterface>::Adopt(static_cast<IInterface*>(P));
    // A null object becomes a null interface, while a real object that lacks the interface falls
    // through to BadCast.
    if (!O) return nullptr;
  }
  BadCast();
}

uint64_t TValue::AsSetBits() const {
  if (Kind() != TTypeKind::tkSet) BadCast();
  return static_cast<uint64_t>(std::get<int64_t>(FData));
}

size_t TValue::GetArrayLength() const {
  if (!IsArray()) BadCast();
  return std::get<std::vector<TValue>>(FData).size();
}

// The reference points into this value's own array, so it must not be used after the value is
// destroyed or assigned.
const TValue& TValue::GetArrayElement(size_t Index) const {
  if (!IsArray()) BadCast();
  const auto& Items = std::get<std::vector<TValue>>(FData);
  if (Index >= Items.size()) throw EArgumentOutOfRangeException("Argument out of range");
  return Items[Index];
}

TObject* TValue::ObjectAs(TClass C) const {
  TObject* O = AsObject();
  // A null object passes for every class; only an existing object of another class throws.
  if (O && !O->InheritsFrom(C)) BadCast();
  return O;
}

// Returns the raw pointer just as QueryInterface or GetInterface delivered it, and nothing here
// releases it. Null is returned only for an empty source; an unsupported interface throws.
void* TValue::InterfaceAs(const TGUID& IID) const {
  void* Out = nullptr;
  if (Kind() == TTypeKind::tkInterface) {
    const auto& I = std::get<IPtr<IInterface>>(FData);
    if (!I) return nullptr;
    if (I->QueryInterface(IID, &Out) != S_OK) BadCast();
    return Out;
  }
  if (Kind() == TTypeKind::tkClass) {
    TObject* O = std::get<TObject*>(FData);
    if (!O) return nullptr;
    if (!O->GetInterface(IID, &Out)) BadCast();
    return Out;
  }
  BadCast();
}

const std::any& TValue::Record(const TTypeInfo* Type) const {
  // Records and event handlers are both carried whole.
  if ((Kind() != TTypeKind::tkRecord && Kind() != TTypeKind::tkMethod) || !FType->SameType(Type)) BadCast();
  return std::get<std::any>(FData);
}

std::string TValue::ToString() const {
  if (!FType) return "(empty)";
  switch (FType->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      return std::to_string(std::get<int64_t>(FData));
    case TTypeKind::tkEnumeration:
      return FType->GetEnumName(std::get<int64_t>(FData));
    case TTypeKind::tkFloat:
      return FloatText(std::get<double>(FData), FType->FloatType == TFloatType::ftSingle);
    case TTypeKind::tkSet: {
      std::string S = "[";
      uint64_t Bits = static_cast<uint64_t>(std::get<int64_t>(FData));
      for (int I = 0; I < 64; ++I)
        if (Bits & (uint64_t{1} << I)) {
          // S starts as "[", so a greater length means an element has been written. The comma has
          // no space after it, and FromString reads this form back.
          if (S.size() > 1) S += ",";
          // Without an element type the ordinals themselves are printed, so bits 5 gives "[0,2]".
          S += FType->ElementType ? FType->ElementType->GetEnumName(I) : std::to_string(I);
        }
      return S + "]";
    }
    case TTypeKind::tkClass: {
      TObject* O = std::get<TObject*>(FData);
      return O ? fmt::format("({} @ {:X})", O->ClassName(), reinterpret_cast<uintptr_t>(O)) : "nil";
    }
    case TTypeKind::tkInterface: {
      const auto& I = std::get<IPtr<IInterface>>(FData);
      return I ? fmt::format("(interface @ {:X})", reinterpret_cast<uintptr_t>(I.Get())) : "nil";
    }
    case TTypeKind::tkDynArray:
    case TTypeKind::tkArray: {
      std::string S = "[";
      for (const TValue& V : std::get<std::vector<TValue>>(FData)) {
        if (S.size() > 1) S += ", ";
        S += V.ToString();
      }
      return S + "]";
    }
    case TTypeKind::tkRecord: {
      const std::any& A = std::get<std::any>(FData);
      // Given a pointer, any_cast returns null on a mismatch instead of throwing, so the known
      // record types can be tried in turn. Any other record shows just its type name.
      if (auto* G = std::any_cast<TGUID>(&A)) return G->ToString();
      if (auto* P = std::any_cast<TPointF>(&A)) return fmt::format("({},{})", P->X, P->Y);
      if (auto* R = std::any_cast<TRectF>(&A))
        return fmt::format("({},{})-({},{})", R->Left, R->Top, R->Right, R->Bottom);
      return "(" + FType->Name + ")";
    }
    default:
      if (IsStringKind(FType->Kind)) return std::get<std::string>(FData);
      return "(" + FType->Name + ")";
  }
}

bool operator==(const TValue& A, const TValue& B) {
  // Two empty values are equal; an empty one never equals a typed one.
  if (!A.FType || !B.FType) return A.FType == B.FType;
  if (!A.FType->SameType(B.FType)) return false;
  if (A.Kind() == TTypeKind::tkInterface)
    return SameObject(std::get<IPtr<IInterface>>(A.FData), std::get<IPtr<IInterface>>(B.FData));
  if (A.Kind() == TTypeKind::tkRecord) {
    const std::any& X = std::get<std::any>(A.FData);
    const std::any& Y = std::get<std::any>(B.FData);
    // The value form of any_cast throws std::bad_any_cast if Y holds another type, so this relies
    // on SameType above having matched the two records.
    if (auto* G = std::any_cast<TGUID>(&X)) return *G == std::any_cast<TGUID>(Y);
    if (auto* P = std::any_cast<TPointF>(&X)) {
      auto Q = std::any_cast<TPointF>(Y);
      return P->X == Q.X && P->Y == Q.Y;
    }
    if (auto* R = std::any_cast<TRectF>(&X)) {
      auto S = std::any_cast<TRectF>(Y);
      return R->Left == S.Left && R->Top == S.Top && R->Right == S.Right && R->Bottom == S.Bottom;
    }
    // Records of other types have no comparison here and count as unequal, even when a value is
    // compared with itself.
    return false;
  }
  if (A.FData.index() != B.FData.index()) return false;
  // The case numbers are positions in the variant behind FData. Reordering its alternatives means
  // renumbering these cases, or std::get throws std::bad_variant_access.
  switch (A.FData.index()) {
    case 1: return std::get<int64_t>(A.FData) == std::get<int64_t>(B.FData);
    case 2: return std::get<double>(A.FData) == std::get<double>(B.FData);
    case 3: return std::get<std::string>(A.FData) == std::get<std::string>(B.FData);
    case 6: return std::get<TObject*>(A.FData) == std::get<TObject*>(B.FData);
    // Compares the lengths and then the elements with this same operator, so nested arrays are
    // compared in depth.
    case 7: return std::get<std::vector<TValue>>(A.FData) == std::get<std::vector<TValue>>(B.FData);
    default: return true;
  }
}

}  // namespace rtl
