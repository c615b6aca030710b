/*
 * Turns a component tree into indented text and builds or fills a tree from such text. Writing
 * recurses from the root, giving each object a header, its stored properties, its nested objects
 * and a closing "end". Reading puts a recursive-descent reader over a lexer with one token of
 * lookahead; values are set as they are met, while references to other components wait in a list
 * because their targets may come later in the text. Once the root is closed, references are
 * resolved, then reading states are cleared, then Loaded is called. An exception during the read
 * frees the objects created so far and is passed on.
 */
#include "fmx/FormFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "fmx/Types.h"
#include "rtl/SysUtils.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace fmx {

namespace {

// Published properties in streaming order: ancestors first, each in declaration order; a property
// redeclared by a descendant keeps its place and takes the descendant's rules.
std::vector<const rtl::TPropInfo*> StreamOrder(rtl::TClass C) {
  // Parents are inserted at the front, so the base class ends up first. If a base declares A and B
  // and its descendant redeclares A and adds C, the result is the descendant's A, then B, then C.
  std::vector<rtl::TClass> Chain;
  for (; C; C = C->Parent) Chain.insert(Chain.begin(), C);
  std::vector<const rtl::TPropInfo*> Out;
  for (rtl::TClass K : Chain)
    for (const rtl::TPropInfo* P : K->OwnProperties) {
      bool Replaced = false;
      for (auto& Q : Out)
        if (rtl::CompareText(Q->Name, P->Name) == 0) {
          Q = P;
          Replaced = true;
          break;
        }
      if (!Replaced) Out.push_back(P);
    }
  return Out;
}

bool IsStringKind(rtl::TTypeKind K) {
  using rtl::TTypeKind;
  return K == TTypeKind::tkString || K == TTypeKind::tkLString || K == TTypeKind::tkWString ||
         K == TTypeKind::tkUString || K == TTypeKind::tkChar || K == TTypeKind::tkWChar;
}

// Control characters are written as #code outside the quotes and a quote is doubled inside them:
// a, line feed, b, quote, c becomes 'a'#10'b''c'. Reopening the quote after a code also keeps a
// following digit from being read as part of that code.
std::string QuoteString(const std::string& S) {
  std::string Out;
  bool InQuote = false;
  // Unsigned, so that bytes from 128 up are not negative and do not pass the control character
  // test; they are copied as they are.
  for (unsigned char C : S) {
    if (C < 32) {
      if (InQuote) Out += '\'';
      InQuote = false;
      Out += '#' + std::to_string(C);
    } else {
      if (!InQuote) Out += '\'';
      InQuote = true;
      if (C == '\'') Out += '\'';
      Out += static_cast<char>(C);
    }
  }
  if (InQuote) Out += '\'';
  // An empty string still needs a token after the equals sign, because ReadValue accepts nothing
  // but a string token here.
  return Out.empty() ? "''" : Out;
}

std::string ValueText(const rtl::TPropInfo* P, const rtl::TValue& V) {
  using rtl::TTypeKind;
  const rtl::TTypeInfo* T = P->PropType;
  switch (T->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      if (T->Name == "Cardinal") {  // colours mostly: hexadecimal reads better
        // A dollar sign, eight digits and the terminator take 10 bytes; 255 comes out as
        // $000000FF.
        char Buf[16];
        std::snprintf(Buf, sizeof Buf, "$%08X", static_cast<unsigned>(V.AsInt64()));
        return Buf;
      }
      return std::to_string(V.AsInt64());
    case TTypeKind::tkFloat:
      // Narrowed to float first to match the Single parse in ReadValue: widened to double, the
      // Single 0.1 is 0.10000000149011612.
      if (T->FloatType == rtl::TFloatType::ftSingle) return rtl::FloatToStrExact(static_cast<float>(V.AsExtended()));
      return rtl::FloatToStrExact(V.AsExtended());
    case TTypeKind::tkEnumeration: return V.ToString();
    case TTypeKind::tkSet: {
      std::string S = "[";
      const uint64_t Bits = V.AsSetBits();
      for (int I = 0; I < 64; ++I)
        if (Bits & (uint64_t{1} << I)) {
          if (S.size() > 1) S += ", ";
          S += T->ElementType ? T->ElementType->GetEnumName(I) : std::to_string(I);
        }
      return S + "]";
    }
    default:
      if (IsStringKind(T->Kind)) return QuoteString(V.AsString());
      throw rtl::EWriteError("Cannot write property " + P->Name + " of type " + T->Name);
  }
}

// Root: the object whose published methods event handlers are named by.
void WriteProperties(std::string& Out, rtl::TObject* Obj, const std::string& Prefix, const std::string& Indent,
                     rtl::TObject* Root) {
  for (const rtl::TPropInfo* P : StreamOrder(Obj->ClassType())) {
    // Both tests come before GetValue, so the getter of a property that is not streamed is not
    // called.
    if (!P->IsReadable() || !P->IsStored(Obj)) continue;
    if (P->PropType->Kind == rtl::TTypeKind::tkMethod) {
      // A handler is written by the name of the root's published method it is bound to; an unset
      // handler, or one bound to anything else, is not streamed.
      const std::string Name = P->IsWritable() ? rtl::MethodName(Root, P->GetValue(Obj)) : std::string();
      if (!Name.empty()) Out += Indent + Prefix + P->Name + " = " + Name + "\n";
      continue;
    }
    if (P->PropType->Kind == rtl::TTypeKind::tkClass) {
      rtl::TObject* V = P->GetValue(Obj).AsObject();
      if (!V) continue;
      // The order of the two casts matters: a component is a reference and is written by name,
      // while another persistent object is part of its holder and is expanded in place. A
      // component without a name is left out, since the reader could not find it again.
      if (auto* Comp = dynamic_cast<rtl::TComponent*>(V)) {
        if (P->IsWritable() && !Comp->GetName().empty())
          Out += Indent + Prefix + P->Name + " = " + Comp->GetName() + "\n";
      } else if (dynamic_cast<rtl::TPersistent*>(V)) {
        // The prefix grows with each level while the indent stays, giving lines such as
        // "Fill.Gradient.Color = ...". The sub-object itself need not be writable, because the
        // reader fetches it through the getter and sets just the last part.
        WriteProperties(Out, V, Prefix + P->Name + ".", Indent, Root);
      }
      continue;
    }
    // The reader rejects an assignment to a read-only property, so writing one would make the text
    // unreadable.
    if (!P->IsWritable()) continue;
    const rtl::TValue V = P->GetValue(Obj);
    // Defaults are held as integers, so a set is compared by its bits and other kinds by their
    // ordinal. A property without a default is written whatever its value.
    if (P->Default) {
      const int64_t Current = P->PropType->Kind == rtl::TTypeKind::tkSet ? static_cast<int64_t>(V.AsSetBits())
                                                                         : V.AsOrdinal();
      if (Current == *P->Default) continue;
    }
    Out += Indent + Prefix + P->Name + " = " + ValueText(P, V) + "\n";
  }
}

void WriteObject(std::string& Out, rtl::TComponent* C, const std::string& Indent, rtl::TComponent* Root) {
  // Two spaces of indent are one level. With a limit of 3, indents of 0, 2 and 4 pass and 6
  // throws, which matches the reader's depths 1 to 3; text written here therefore does not fail on
  // depth when read.
  if (Indent.size() / 2 >= static_cast<size_t>(MaxFormDepth))
    throw rtl::EWriteError("Objects nest deeper than " + std::to_string(MaxFormDepth) + " levels");
  Out += Indent + "object " + (C->GetName().empty() ? "" : C->GetName() + ": ") + C->ClassName() + "\n";
  WriteProperties(Out, C, "", Indent + "  ", Root);
  // Visual objects nest by parent and other components by owner. A child that is not stored is
  // dropped together with everything below it.
  if (auto* F = dynamic_cast<TFmxObject*>(C)) {
    for (int I = 0; I < F->ChildrenCount(); ++I)
      if (F->Children(I)->GetStored()) WriteObject(Out, F->Children(I), Indent + "  ", Root);
  } else {
    for (int I = 0; I < C->ComponentCount(); ++I) WriteObject(Out, C->Components(I), Indent + "  ", Root);
  }
  Out += Indent + "end\n";
}

// --- reading ---------------------------------------------------------------------------------------

enum class TTok { End, Ident, Number, String, Symbol };

// Line is where the token starts, except for a string joined over several lines, which carries the
// line of its last part.
struct TToken {
  TTok Kind = TTok::End;
  std::string Text;
  int Line = 1;
};

// The constructor already scans the first token, so it can throw on malformed text. That happens
// before the reader has created anything.
class TLexer {
public:
  explicit TLexer(const std::string& S) : FS(S) { Next(); }
  const TToken& Peek() const { return FTok; }
  // Scanning the next token happens here, so an error in that token is raised while the current
  // one is being taken.
  TToken Take() {
    TToken T = FTok;
    Next();
    return T;
  }
  [[noreturn]] void Fail(const std::string& What) const {
    throw rtl::EReadError(What + " (line " + std::to_string(FTok.Line) + ")");
  }

private:
  static bool IdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
  // The dot counts as part of an identifier, so a path such as Fill.Gradient.Color arrives as one
  // token and ReadProperty splits it.
  static bool IdentChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.'; }
  void SkipBlanks() {
    // A // comment is skipped up to its newline but not past it, so the next pass counts that
    // line.
    while (FPos < FS.size()) {
      const char C = FS[FPos];
      if (C == '\n') ++FLine;
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n')
        ++FPos;
      else if (C == '/' && FPos + 1 < FS.size() && FS[FPos + 1] == '/')
        while (FPos < FS.size() && FS[FPos] != '\n') ++FPos;
      else
        break;
    }
  }
  void Next() {
    SkipBlanks();
    FTok = TToken{};
    // Set before scanning, so that an error inside ReadString reports the line where the string
    // began.
    FTok.Line = FLine;
    // The token keeps its default kind, End, and further calls give End again.
    if (FPos >= FS.size()) return;
    const char C = FS[FPos];
    if (IdentStart(C)) {
      size_t B = FPos;
      while (FPos < FS.size() && IdentChar(FS[FPos])) ++FPos;
      FTok = {TTok::Ident, FS.substr(B, FPos - B), FLine};
    } else if (std::isdigit(static_cast<unsigned char>(C)) || C == '$' ||
               ((C == '-' || C == '+' || C == '.') && FPos + 1 < FS.size() &&
                (std::isalnum(static_cast<unsigned char>(FS[FPos + 1])) || FS[FPos + 1] == '.'))) {
      // The first character is taken unconditionally, so Prev below stays inside the token.
      size_t B = FPos++;
      while (FPos < FS.size()) {
        const char D = FS[FPos];
        const char Prev = FS[FPos - 1];
        // A sign continues the number just after an exponent letter: 1e-5 is one token. In
        // hexadecimal E is a digit, so $1E-5 splits into $1E and -5. Letters are let through here
        // and judged when the value is converted.
        if (std::isalnum(static_cast<unsigned char>(D)) || D == '.' ||
            ((D == '-' || D == '+') && (Prev == 'e' || Prev == 'E') && FS[B] != '$'))
          ++FPos;
        else
          break;
      }
      FTok = {TTok::Number, FS.substr(B, FPos - B), FLine};
    } else if (C == '\'' || C == '#') {
      FTok = {TTok::String, ReadString(), FLine};
    } else {
      ++FPos;
      FTok = {TTok::Symbol, std::string(1, C), FLine};
    }
  }
  std::string ReadString() {
    std::string Out;
    for (;;) {
      if (FPos < FS.size() && FS[FPos] == '\'') {
        ++FPos;
        for (;;) {
          // Quoted text has to close on its own line; longer strings are split into parts joined
          // with '+'.
          if (FPos >= FS.size() || FS[FPos] == '\n') Fail("Unterminated string");
          if (FS[FPos] == '\'') {
            // Two quotes in a row stand for one quote character; a single one closes this part.
            if (FPos + 1 < FS.size() && FS[FPos + 1] == '\'') {
              Out += '\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          Out += FS[FPos++];
        }
      } else if (FPos < FS.size() && FS[FPos] == '#') {
        ++FPos;
        size_t B = FPos;
        while (FPos < FS.size() && std::isdigit(static_cast<unsigned char>(FS[FPos]))) ++FPos;
        if (B == FPos) Fail("Invalid character code");
        // strtol stops at the largest long on overflow, so even a very long run of digits is
        // caught by the range test below.
        const long Code = std::strtol(FS.substr(B, FPos - B).c_str(), nullptr, 10);
        if (Code > 255) Fail("Character code out of range");
        Out += static_cast<char>(Code);
      } else {
        // A '+' joins string parts across lines.
        size_t Save = FPos;
        int SaveLine = FLine;
        SkipBlanks();
        if (FPos < FS.size() && FS[FPos] == '+') {
          ++FPos;
          SkipBlanks();
          if (FPos < FS.size() && (FS[FPos] == '\'' || FS[FPos] == '#')) continue;
        }
        // No string part follows, so the blanks and any '+' go back for the next token. Without
        // restoring the line as well, the skipped newlines would be counted twice.
        FPos = Save;
        FLine = SaveLine;
        break;
      }
    }
    return Out;
  }

  // A reference, not a copy: the text has to outlive the lexer.
  const std::string& FS;
  size_t FPos = 0;
  int FLine = 1;
  TToken FTok;
};

// A reference waiting for its target. Instance is the object that holds the property, which may be
// a sub-object of the component being read; Where is kept for the error message.
struct TFixup {
  rtl::TObject* Instance;
  const rtl::TPropInfo* Prop;
  std::string Name;
  std::string Where;
};

// Good for one Read, since the depth and both lists are not reset afterwards.
class TFormReader {
public:
  TFormReader(const std::string& Text) : FLex(Text) {}

  rtl::TComponent* Read(rtl::TComponent* ExistingRoot, rtl::TComponent* Owner) {
    FRoot = ExistingRoot;
    try {
      rtl::TComponent* Root = ReadObject(nullptr, ExistingRoot, Owner);
      if (FLex.Peek().Kind != TTok::End) FLex.Fail("Text after the end of the root object");
      ResolveFixups();
      // Each object leaves the reading state before the first Loaded runs, so a Loaded that
      // touches another object does not find it still reading. Both loops go in text order,
      // parents before their children.
      for (rtl::TComponent* C : FCreated)
        if (auto* F = dynamic_cast<TFmxObject*>(C)) F->SetReading(false);
      for (rtl::TComponent* C : FCreated) C->Loaded();
      return Root;
    } catch (...) {
      // Free what was made here; an existing root only loses its loading state.
      for (rtl::TComponent* C : FCreated)
        if (auto* F = dynamic_cast<TFmxObject*>(C)) F->SetReading(false);
      // There is no rollback: values already set on an existing root stay as they are.
      if (ExistingRoot) {
        ExistingRoot->SetLoading(false);
        // Index 0 is the existing root and is kept. The rest go newest first, so nested objects
        // are freed before the ones around them: with three entries, 2 and then 1.
        for (size_t I = FCreated.size(); I-- > 1;) FCreated[I]->Free();
      } else if (!FCreated.empty()) {
        // The new root owns the other objects, so freeing it frees them too.
        FCreated.front()->Free();
      }
      throw;
    }
  }

private:
  // Symbol tokens are one character long, so the argument must be as well.
  void Expect(const char* Symbol) {
    const TToken T = FLex.Take();
    if (T.Kind != TTok::Symbol || T.Text != Symbol) FLex.Fail(std::string("'") + Symbol + "' expected");
  }
  bool IsKeyword(const TToken& T, const char* K) const {
    return T.Kind == TTok::Ident && rtl::CompareText(T.Text, K) == 0;
  }

  // Existing and Owner matter for the root alone; nested objects pass null for both and are owned
  // by the root.
  rtl::TComponent* ReadObject(TFmxObject* Parent, rtl::TComponent* Existing, rtl::TComponent* Owner) {
    // The depth is lowered on normal return only, which is enough because an exception ends the
    // whole read.
    if (++FDepth > MaxFormDepth) FLex.Fail("Objects nest deeper than " + std::to_string(MaxFormDepth) + " levels");
    const TToken Head = FLex.Take();
    if (!IsKeyword(Head, "object") && !IsKeyword(Head, "inherited") && !IsKeyword(Head, "inline"))
      FLex.Fail("'object' expected");
    TToken First = FLex.Take();
    if (First.Kind != TTok::Ident) FLex.Fail("Object name or class expected");
    std::string Name, ClassName = First.Text;
    // A colon tells the two header forms apart: in "object Button1: TButton" the first word is the
    // name, in "object TButton" it is the class.
    if (FLex.Peek().Kind == TTok::Symbol && FLex.Peek().Text == ":") {
      FLex.Take();
      Name = First.Text;
      TToken Cls = FLex.Take();
      if (Cls.Kind != TTok::Ident) FLex.Fail("Class name expected");
      ClassName = Cls.Text;
    }

    rtl::TComponent* C = Existing;
    if (C) {
      // The class has to be the same one; text for an ancestor or a descendant is refused.
      if (rtl::CompareText(C->ClassName(), ClassName) != 0)
        throw rtl::EReadError("The text describes a " + ClassName + ", not a " + C->ClassName());
    } else {
      rtl::TClass Cls = rtl::GetClass(ClassName);
      if (!Cls) throw rtl::EClassNotFound("Class " + ClassName + " not found");
      // This test is what makes the cast to TComponent after Create valid.
      if (!Cls->InheritsFrom(rtl::TComponent::StaticClass()))
        throw rtl::EReadError("Class " + ClassName + " is not a component");
      if (!Cls->Factory) throw rtl::EReadError("Class " + ClassName + " cannot be created by name");
      C = static_cast<rtl::TComponent*>(Cls->Create());
    }
    // Recorded before naming and property reading, so that a failure there still finds the object
    // in the cleanup.
    FCreated.push_back(C);
    if (!FRoot) FRoot = C;
    if (!Existing) {
      // Ownership is flat however deep the nesting, which lets ResolveFixups find a target by
      // asking the root alone.
      rtl::TComponent* TheOwner = C == FRoot ? Owner : FRoot;
      if (TheOwner) TheOwner->InsertComponent(C);
    }
    if (!Name.empty()) C->SetName(Name);
    C->SetLoading(true);
    auto* F = dynamic_cast<TFmxObject*>(C);
    if (F) F->SetReading(true);
    // Under an enclosing component that is not a TFmxObject, Parent is null and the object is
    // owned without being parented.
    if (F && Parent) Parent->AddObject(F);

    for (;;) {
      // T refers to the lexer's lookahead, which the next Take overwrites, so it must not be used
      // after one.
      const TToken& T = FLex.Peek();
      if (T.Kind == TTok::End) FLex.Fail("'end' expected");
      if (IsKeyword(T, "end")) {
        FLex.Take();
        break;
      }
      if (IsKeyword(T, "object") || IsKeyword(T, "inherited") || IsKeyword(T, "inline")) {
        ReadObject(F, nullptr, nullptr);
        continue;
      }
      ReadProperty(C);
    }
    --FDepth;
    return C;
  }

  void ReadProperty(rtl::TComponent* C) {
    const TToken NameTok = FLex.Take();
    if (NameTok.Kind != TTok::Ident) FLex.Fail("Property name expected");
    const std::string Where = (C->GetName().empty() ? C->ClassName() : C->GetName()) + "." + NameTok.Text;
    Expect("=");
    // Walk "Fill.Gradient.Color" down to the object that holds the last part.
    rtl::TObject* Obj = C;
    const rtl::TPropInfo* P = nullptr;
    std::string Path = NameTok.Text;
    for (;;) {
      const size_t Dot = Path.find('.');
      // For "Fill.Color" the first pass looks up Fill and moves to its object, the second looks up
      // Color and stops. Without a dot, substr takes the whole path.
      P = rtl::GetPropInfo(Obj, Path.substr(0, Dot));
      if (!P) throw rtl::EReadError("Error reading " + Where + ": Property " + NameTok.Text + " does not exist");
      if (Dot == std::string::npos) break;
      // A part that is not an object, or whose object is null, cannot be walked into and is
      // reported as a missing property.
      rtl::TObject* Sub = P->PropType->Kind == rtl::TTypeKind::tkClass ? P->GetValue(Obj).AsObject() : nullptr;
      if (!Sub) throw rtl::EReadError("Error reading " + Where + ": Property " + NameTok.Text + " does not exist");
      Obj = Sub;
      Path = Path.substr(Dot + 1);
    }
    if (!P->IsWritable()) throw rtl::EReadError("Error reading " + Where + ": Property is read-only");
    rtl::TValue V;
    try {
      if (!ReadValue(P, Obj, Where, V)) return;  // a reference, set once everything is read
      P->SetValue(Obj, V);
    } catch (const rtl::EReadError&) {
      // These already name the property. This handler has to precede the general one, which would
      // wrap the message a second time.
      throw;
    } catch (const rtl::Exception& E) {
      throw rtl::EReadError("Error reading " + Where + ": " + E.Message());
    }
  }

  // Returns true with Out filled, or false when the caller has nothing to set now.
  bool ReadValue(const rtl::TPropInfo* P, rtl::TObject* Obj, const std::string& Where, rtl::TValue& Out) {
    using rtl::TTypeKind;
    const rtl::TTypeInfo* T = P->PropType;
    const TToken Tok = FLex.Take();
    auto Bad = [&]() -> rtl::EReadError {
      return rtl::EReadError("Error reading " + Where + ": Invalid property value '" + Tok.Text + "'");
    };
    switch (T->Kind) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64:
        if (Tok.Kind != TTok::Number) throw Bad();
        Out = rtl::TValue::FromString(T, Tok.Text);
        return true;
      case TTypeKind::tkFloat: {
        // Infinity and NaN without a sign reach this point as identifiers, and from_chars
        // understands both.
        if (Tok.Kind != TTok::Number && Tok.Kind != TTok::Ident) throw Bad();
        const std::string& S = Tok.Text;
        // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
        const char* B = S.data() + (!S.empty() && S[0] == '+' ? 1 : 0);
        const char* E = S.data() + S.size();
        if (T->FloatType == rtl::TFloatType::ftSingle) {
          float F = 0;  // read as Single directly, so the written text comes back bit for bit
          auto [End, Err] = std::from_chars(B, E, F);
          // Stopping before the end rejects text such as 1.5abc, and the error code rejects values
          // out of range.
          if (Err != std::errc() || End != E) throw Bad();
          Out = rtl::TValue::FromFloat(T, F);
        } else {
          double D = 0;
          auto [End, Err] = std::from_chars(B, E, D);
          if (Err != std::errc() || End != E) throw Bad();
          Out = rtl::TValue::FromFloat(T, D);
        }
        return true;
      }
      case TTypeKind::tkEnumeration:
        if (Tok.Kind != TTok::Ident) throw Bad();
        Out = rtl::TValue::FromString(T, Tok.Text);
        return true;
      case TTypeKind::tkSet: {
        if (Tok.Kind != TTok::Symbol || Tok.Text != "[") throw Bad();
        std::string S = "[";
        for (bool FirstItem = true;; FirstItem = false) {
          TToken I = FLex.Take();
          // Accepted before the comma test, so "[]" is an empty set; after a comma a name is
          // required, so "[a,]" fails.
          if (I.Kind == TTok::Symbol && I.Text == "]") break;
          if (!FirstItem) {
            if (I.Kind != TTok::Symbol || I.Text != ",") throw Bad();
            I = FLex.Take();
          }
          if (I.Kind != TTok::Ident) throw Bad();
          S += (S.size() > 1 ? "," : "") + I.Text;
        }
        Out = rtl::TValue::FromString(T, S + "]");
        return true;
      }
      case TTypeKind::tkMethod: {
        // The name of a published method of the root, bound to the root; nil leaves the handler unset.
        if (Tok.Kind != TTok::Ident) throw Bad();
        if (rtl::CompareText(Tok.Text, "nil") == 0) return false;
        const rtl::TMethodInfo* M = rtl::FindMethod(FRoot->ClassType(), Tok.Text);
        if (!M) throw rtl::EReadError("Error reading " + Where + ": Method " + Tok.Text + " not found");
        // Bind attaches the method to the event without a further check here, so the signatures
        // have to match first.
        if (!M->Type->SameType(T))
          throw rtl::EReadError("Error reading " + Where + ": Method " + Tok.Text + " does not fit the event");
        Out = M->Bind(FRoot);
        return true;
      }
      case TTypeKind::tkClass:
        if (Tok.Kind != TTok::Ident) throw Bad();
        if (rtl::CompareText(Tok.Text, "nil") == 0) {
          Out = rtl::TValue::FromObject(nullptr, T->ClassType);
          return true;
        }
        FFixups.push_back({Obj, P, Tok.Text, Where});
        return false;
      default:
        if (IsStringKind(T->Kind)) {
          if (Tok.Kind != TTok::String) throw Bad();
          Out = rtl::TValue::FromString(T, Tok.Text);
          return true;
        }
        throw rtl::EReadError("Error reading " + Where + ": properties of type " + T->Name + " cannot be read");
    }
  }

  void ResolveFixups() {
    for (const TFixup& F : FFixups) {
      // The root is compared separately because FindComponent searches the components it owns, not
      // the root itself.
      rtl::TComponent* Target =
          rtl::CompareText(FRoot->GetName(), F.Name) == 0 ? FRoot : FRoot->FindComponent(F.Name);
      if (!Target) throw rtl::EReadError("Error reading " + F.Where + ": Component " + F.Name + " not found");
      try {
        F.Prop->SetValue(F.Instance, rtl::TValue::FromObject(Target, F.Prop->PropType->ClassType));
      } catch (const rtl::Exception& E) {
        throw rtl::EReadError("Error reading " + F.Where + ": " + E.Message());
      }
    }
  }

  TLexer FLex;
  rtl::TComponent* FRoot = nullptr;
  int FDepth = 0;
  // In creation order with the root first; the cleanup in Read depends on that.
  std::vector<rtl::TComponent*> FCreated;
  std::vector<TFixup> FFixups;
};

}  // namespace

// A null root gives an empty string.
std::string ComponentToText(rtl::TComponent* Root) {
  std::string Out;
  if (Root) WriteObject(Out, Root, "", Root);
  return Out;
}

// The result belongs to Owner, or to the caller when Owner is null.
rtl::TComponent* TextToComponent(const std::string& Text, rtl::TComponent* Owner) {
  return TFormReader(Text).Read(nullptr, Owner);
}

// Properties the text does not mention keep their values, and objects in the text are added to the
// children already present.
void ReadComponentText(rtl::TComponent* Root, const std::string& Text) {
  if (!Root) throw rtl::EReadError("No component to read into");
  TFormReader(Text).Read(Root, nullptr);
}

}  // namespace fmx
