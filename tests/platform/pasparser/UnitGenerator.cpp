/*
 * Builds the text of one random Pascal source file from a seed by top-down expansion of a grammar.
 * A file method picks sections, these pick declarations, and these in turn pick types, statements
 * and expressions, each returning its piece as a string for the caller to join. The choices come
 * from one random engine, so an added, removed or moved draw changes what later draws produce.
 * Three more values are shared on the way down: a counter for fresh names, the current indentation
 * and the nesting depth. The depth ends the recursion, since past a limit types, statements and
 * expressions fall back to simple forms.
 */
#include "UnitGenerator.h"

#include <functional>
#include <random>
#include <vector>

namespace pasgen {
namespace {

// One object makes one file: File is the sole public method, and the counter and the engine are
// not reset, so a second call would continue the numbering and the random sequence.
class TGenerator {
public:
  explicit TGenerator(uint64_t Seed) : FRandom(Seed) {}

  // Cases 0 to 2 of eight give a program, a library and a package, one each; the other five give a
  // unit, the form with the most optional sections.
  std::string File() {
    switch (Pick(8)) {
      case 0: return Program();
      case 1: return Library();
      case 2: return Package();
      default: return Unit();
    }
  }

private:
  // --- helpers ---
  int Pick(int N) { return static_cast<int>(FRandom() % static_cast<uint64_t>(N)); }
  // Chance(30) holds for the draws 0 to 29 of 0 to 99, so 0 is never true and 100 always is.
  // Behind a false && operand it takes no draw at all.
  bool Chance(int Percent) { return Pick(100) < Percent; }
  // The arguments are built before one is picked, so an option that calls Expression or Name uses
  // up draws and numbers even when it is dropped. Repeating an option raises its weight: with
  // "var", "var" and "threadvar" the first text comes two times in three. At least one argument is
  // needed.
  template <class... T>
  std::string OneOf(T... Texts) {
    const std::string Options[] = {Texts...};
    return Options[Pick(static_cast<int>(sizeof...(T)))];
  }
  // The counter is shared by all prefixes and only grows, so no number is handed out twice in a
  // file: T0 may be followed by F1 and A2, whatever section they stand in.
  std::string Name(const char* Prefix = "N") { return Prefix + std::to_string(FCounter++); }
  // Two spaces for each level, so FIndent 2 gives four. Members of classes, records and interfaces
  // go one level deeper and cut a level off again with substr(2).
  std::string Ind() { return std::string(static_cast<size_t>(FIndent) * 2, ' '); }
  // Count items made by Item, joined with Sep.
  std::string List(int Count, const std::function<std::string()>& Item, const std::string& Sep = ", ") {
    // Sep goes before each item but the first, so there is no trailing separator; a Count of 0
    // gives an empty string without calling Item.
    std::string Out;
    for (int I = 0; I < Count; ++I) Out += (I ? Sep : "") + Item();
    return Out;
  }
  // Raises the indentation for the life of a local variable. A return expression is evaluated
  // before the destructor runs, so a closing line built in the return still sees the raised level.
  // Because each guard undoes its own change, a nested call leaves FIndent as it found it.
  struct TIndent {
    TGenerator& G;
    explicit TIndent(TGenerator& AG) : G(AG) { ++G.FIndent; }
    ~TIndent() { --G.FIndent; }
  };
  // Counts one level of nesting for the life of a local variable. Type, Statement, Expression and
  // nested routines share this count, so an expression inside a deep statement has less room left
  // than one in a constant.
  struct TDeeper {
    TGenerator& G;
    explicit TDeeper(TGenerator& AG) : G(AG) { ++G.FDepth; }
    ~TDeeper() { --G.FDepth; }
  };
  // True from the fourth open level on. Starting at depth 0, Type can wrap three times, as in
  // "array of array of array of Integer", and the fourth call must answer with a plain name.
  bool Deep() const { return FDepth > 3; }

  // Comments and directives that may stand between any two tokens of a line.
  std::string Trivia() {
    // Four of the 24 draws give a comment or directive, the rest a single space. Each text begins
    // and ends with a space, so the tokens on both sides stay apart even if the parser drops what
    // is between.
    switch (Pick(24)) {
      case 0: return " { note } ";
      case 1: return " (* note { nested } *) ";
      case 2: return " {$IFDEF MSWINDOWS} {$ENDIF} ";
      case 3: return " {$R-} ";
      default: return " ";
    }
  }

  // --- files ---
  std::string Unit() {
    // The part after the name is a hint directive, which belongs before the semicolon.
    std::string Out = "unit " + OneOf("Gen", "Gen.Units", "Gen.Deep.Unit" + std::to_string(Pick(9))) +
                      OneOf("", " platform", " deprecated 'use another'") + ";\n";
    Out += Directives();
    Out += "\ninterface\n\n";
    if (Chance(80)) Out += Uses(false);
    // The flag keeps bodies out of the interface part: it gets 3 to 8 declarations with routine
    // headings only, while the implementation below gets 3 to 10 with whole routines.
    Out += Declarations(true, 3 + Pick(6));
    Out += "\nimplementation\n\n";
    if (Chance(50)) Out += Uses(false);
    Out += Declarations(false, 3 + Pick(8));
    if (Chance(40)) Out += "\ninitialization\n" + Statements(1 + Pick(3));
    if (Chance(30)) Out += "\nfinalization\n" + Statements(1 + Pick(3));
    return Out + "\nend.\n";
  }
  // The main block is not optional here, and Statements gets a count of at least 1, so it is not
  // empty. Declarations runs in its implementation form, because a program has no interface part.
  std::string Program() {
    std::string Out = "program Gen" + OneOf("", "(Input, Output)") + ";\n\n";
    Out += OneOf("", "{$APPTYPE CONSOLE}\n");
    if (Chance(70)) Out += Uses(true);
    Out += Declarations(false, 2 + Pick(6));
    return Out + "\nbegin\n" + Statements(1 + Pick(4)) + "end.\n";
  }
  std::string Library() {
    std::string Out = "library GenLib;\n\n";
    if (Chance(70)) Out += Uses(true);
    // The function is written out in full so that the exports clause below has a routine to name.
    // That clause names it twice, once with an index and once with its parameter list.
    Out += "function Exported(A: Integer): Integer; stdcall;\nbegin\n  Result := A;\nend;\n\n";
    Out += Declarations(false, 1 + Pick(4));
    Out += "exports\n  Exported name 'Exported' index 1,\n  Exported(A: Integer) name 'Again';\n\n";
    return Out + "begin\nend.\n";
  }
  std::string Package() {
    // Takes no draw, so each seed that leads here gives the same package.
    return "package GenPkg;\n\n{$R *.res}\n\nrequires\n  rtl,\n  vcl;\n\ncontains\n  Gen.A in 'Gen.A.pas',\n"
           "  Gen.B in 'Sub\\Gen.B.pas';\n\nend.\n";
  }
  // Each block opens and closes its conditionals within one string, so it can stand between the
  // heading and the interface part without swallowing what follows. The cases differ in what the
  // parser must evaluate: a symbol, a version number, an unknown name, or Defined, Declared and
  // SizeOf joined by operators.
  std::string Directives() {
    switch (Pick(6)) {
      case 0: return "\n{$IFDEF MSWINDOWS}\n  {$DEFINE GEN_WIN}\n{$ELSE}\n  {$MESSAGE 'not Windows'}\n{$ENDIF}\n";
      case 1: return "\n{$IF CompilerVersion >= 35}{$DEFINE GEN_NEW}{$ELSEIF RTLVersion > 30}{$ELSE}{$IFEND}\n";
      case 2: return "\n{$IF GenUnknownLevel > 2}\n  {$DEFINE GEN_LEVEL}\n{$IFEND}\n";
      case 3: return "\n{$IF Defined(CPUX86) and (SizeOf(Pointer) = 4) or Declared(Foo)}{$DEFINE GEN_32}{$IFEND}\n";
      case 4: return "\n{$WARN SYMBOL_PLATFORM OFF}\n{$SCOPEDENUMS ON}\n";
      default: return "";
    }
  }
  std::string Uses(bool WithPaths) {
    return "uses\n  " + List(1 + Pick(4), [&] {
             // The unit is drawn once and used for both name and path, so they agree, as in
             // "Gen.Other in 'Units\Gen.Other.pas'". Only programs and libraries ask for paths.
             std::string U = OneOf("System.SysUtils", "System.Classes", "Winapi.Windows", "Gen.Other", "Types");
             return U + (WithPaths && Chance(30) ? " in 'Units\\" + U + ".pas'" : "");
           }, ",\n  ") + ";\n\n";
  }

  // --- declarations ---
  std::string Declarations(bool InInterface, int Count) {
    std::string Out;
    for (int I = 0; I < Count; ++I) {
      // The smaller range is what keeps labels and the last routine case out of an interface part.
      // In an implementation, cases 5, 6 and 8 all lead to Routine, so three of nine declarations
      // are routines on average; types take two cases in both forms.
      switch (Pick(InInterface ? 7 : 9)) {
        case 0:
        case 1: Out += TypeSection(); break;
        case 2: Out += ConstSection(); break;
        case 3: Out += VarSection(); break;
        case 4: Out += "resourcestring\n  " + Name("S") + " = 'text ''quoted''';\n  " + Name("S") + " = 'a' + 'b';\n\n"; break;
        // The conditional operator evaluates just the chosen side, so no body is generated and
        // thrown away for an interface part.
        case 5: Out += InInterface ? RoutineHeading("") + Hints() + ";\n\n" : Routine(""); break;
        case 6: Out += InInterface ? "{$IFDEF MSWINDOWS}\n" + RoutineHeading("") + "; stdcall;\n{$ENDIF}\n\n" : Routine(""); break;
        case 7: Out += "label\n  10, Done;\n\n"; break;
        default: Out += Routine(""); break;
      }
    }
    return Out;
  }
  // The empty text stands twice, which makes "no hint" the likeliest result at two in seven. The
  // others start with a space, so callers can append the result straight before their semicolon.
  std::string Hints() { return OneOf("", "", " platform", " deprecated", " deprecated 'why'", " experimental", " library"); }

  std::string TypeSection() {
    TIndent I(*this);
    std::string Out = "type\n";
    for (int K = 1 + Pick(4); K > 0; --K) Out += TypeDecl();
    return Out + "\n";
  }
  std::string TypeDecl() {
    // The local variable hides the method of the same name, so further names in this function have
    // to be drawn through this->Name.
    std::string Name = this->Name("T");
    // Built before the case is known, but used in the first four only; the other forms drop it.
    std::string Attr = Chance(15) ? Ind() + "[" + Attribute() + "]\n" : "";
    switch (Pick(14)) {
      // The forward declaration and the full class must carry the same name, so both take the one
      // drawn above. The attribute stands before the forward line.
      case 0: return Attr + Ind() + Name + " = class;\n" + Ind() + Name + " = " + ClassType() + ";\n";
      case 1: return Attr + Ind() + Name + "<T" + OneOf("", ": class", ": record", ": constructor", ": IInterface, constructor") +
                     "; U> = " + ClassType() + ";\n";
      case 2: return Attr + Ind() + Name + " = " + RecordType() + ";\n";
      case 3: return Attr + Ind() + Name + " = " + InterfaceType() + ";\n";
      // Writes a plain enumeration and one with given ordinals. The second has its own type name
      // but builds its elements from the first: T5 gives aT5 = 1, bT5 = 4 and cT5, which follows
      // on as 5. The unique type number keeps these elements apart from those of other
      // enumerations.
      case 4: return Ind() + Name + " = (" + List(1 + Pick(5), [&] { return this->Name("e"); }) + ");\n" + Ind() +
                     this->Name("T") + " = (a" + Name + " = 1, b" + Name + " = 4, c" + Name + ");\n";
      case 5: return Ind() + Name + " = " + ProceduralType() + ";\n";
      case 6: return Ind() + Name + " = " + ProceduralType() + "; " + OneOf("stdcall", "cdecl", "register", "safecall") + ";\n";
      case 7: return Ind() + Name + " = class helper for TObject\n" + Ind() + "  function Twice: Integer;\n" + Ind() + "end;\n";
      case 8: return Ind() + Name + " = record helper for Integer\n" + Ind() + "  function ToText: string; inline;\n" + Ind() + "end;\n";
      case 9: return Ind() + Name + " = type " + OneOf("Integer", "string", "Double") + ";\n";
      case 10: return Ind() + Name + " = class of " + OneOf("TObject", "TComponent") + ";\n";
      case 11: return Ind() + Name + " = dispinterface\n" + Ind() + "  ['{00020400-0000-0000-C000-000000000046}']\n" + Ind() +
                      "  function Go(A: Integer): HResult; dispid 1;\n" + Ind() + "  property Level: Integer dispid 2;\n" + Ind() + "end;\n";
      default: return Ind() + Name + " = " + Type() + Hints() + ";\n";
    }
  }
  // Returns the text without brackets, since each caller adds them along with its own indentation
  // and line break.
  std::string Attribute() {
    return OneOf("Weak", "Unsafe", "Volatile", "TestCase('a', 1)", "Gen.Attr(1 + 2, 'x')", "Result: Ref");
  }
  std::string Type() {
    TDeeper D(*this);
    // Must come after the guard, so that this call is counted too. The names returned here need no
    // further Type call, which ends the recursion.
    if (Deep()) return OneOf("Integer", "string", "TObject");
    switch (Pick(20)) {
      case 0: return OneOf("Integer", "Cardinal", "Int64", "Byte", "Char", "Boolean", "Double", "Extended", "Pointer");
      case 1: return OneOf("string", "AnsiString", "UnicodeString", "WideString", "ShortString");
      // The length runs from 1 to 255, the range a Pascal short string allows.
      case 2: return "string[" + std::to_string(1 + Pick(255)) + "]";
      case 3: return "array of " + Type();
      // The upper bound is 0 to 8, so the range never runs backwards; "0..0" is the smallest
      // array.
      case 4: return "array[0.." + std::to_string(Pick(9)) + "] of " + Type();
      case 5: return "array[Byte, 1..2] of " + Type();
      case 6: return "array[TGenEnum] of " + Type();
      case 7: return "set of " + OneOf("Byte", "Char", "(sa, sb, sc)", "0..31", "TGenEnum");
      case 8: return "^" + OneOf("Integer", "TGenRec", "T", "M");
      case 9: return OneOf("TList<Integer>", "TDictionary<string, TList<TObject>>", "System.Generics.Collections.TList<T>", "TArray<string>");
      case 10: return OneOf("file", "file of Byte", "TextFile");
      case 11: return OneOf("1..10", "-5..5", "'a'..'z'", "Low(Byte)..High(Byte) div 2", "GenMin..GenMax");
      // A record adds no level itself. Its fields call Type again, though, and that call counts
      // one, so records within records stay bounded.
      case 12: return "packed " + RecordType();
      case 13: return ProceduralType();
      case 14: return "reference to " + OneOf("procedure", "function(const A: string): Boolean", "procedure(Sender: TObject; var Done: Boolean)");
      case 15: return "System.Classes.TComponent";
      default: return OneOf("Integer", "string", "TObject", "TStringList", "Double");
    }
  }
  // Fixed texts without recursion, so this can be used at any depth. Some already hold a calling
  // convention without a semicolon; callers may put a further one after a semicolon.
  std::string ProceduralType() {
    return OneOf("procedure", "procedure(A: Integer)", "function: Integer", "function(const S: string; var X): Boolean",
                 "procedure(Sender: TObject) of object", "function(A, B: Double): Double of object",
                 "procedure(A: Integer) stdcall", "procedure(A: Integer) cdecl varargs");
  }
  std::string Params() {
    // An empty string, not "()", stands for a routine without parameters.
    if (Chance(25)) return "";
    return "(" + List(1 + Pick(4), [&] {
             std::string P = OneOf("", "const ", "var ", "out ", "constref ", "[Ref] const ");
             std::string Names = List(1 + Pick(2), [&] { return Name("A"); });
             // Without a type only a var group is made here, as a parameter passed by value cannot
             // be untyped. The early return also skips the default value, which needs a type.
             if (P == "var " && Chance(20)) return P + Names;  // untyped
             std::string T = OneOf("Integer", "string", "array of const", "array of Integer", "TObject", "TProc<Integer>");
             std::string Def = (P.empty() || P == "const ") && T == "Integer" && Chance(30) ? " = " + std::to_string(Pick(9)) : "";
             // A default value is allowed for a group of one name only. "A3: Integer = 4" keeps
             // it, while "A3, A4: Integer" loses it; the comma in Names tells the two apart.
             if (!Def.empty() && Names.find(',') != std::string::npos) Def.clear();
             return P + Names + ": " + T + Def;
           }, "; ") + ")";
  }
  // Each option begins with its own semicolon and has none at the end, since callers close the
  // heading. "procedure R1" with "; virtual; abstract" thus becomes "procedure R1; virtual;
  // abstract;". Binding words such as virtual and override are kept to class members.
  std::string MethodDirectives(bool InClass) {
    std::string Out;
    if (InClass) Out += OneOf("", "", "; virtual", "; virtual; abstract", "; override", "; dynamic", "; reintroduce; overload",
                              "; static", "; message WM_USER + 1", "; final", "; overload; virtual");
    else Out += OneOf("", "", "; overload", "; inline", "; stdcall", "; cdecl", "; register", "; assembler");
    return Out + (Chance(10) ? "; deprecated 'old'" : "");
  }
  std::string ClassType() {
    // Takes the heading before the guard below; members then sit one level deeper than the
    // declaration.
    std::string Out = "class" + OneOf("", " abstract", " sealed") + OneOf("", "(TObject)", "(TComponent, IInterface)", "(TList<Integer>)") + "\n";
    TIndent I(*this);
    Out += Members(true);
    for (const char* Vis : {"strict private", "private", "protected", "public", "published", "strict protected"})
      if (Chance(35)) {
        // Cutting two characters puts the visibility word level with the declaration. The guard
        // above holds at least one level, so the string is never shorter than that: with FIndent
        // 2, members get four spaces and this line two.
        Out += Ind().substr(2) + Vis + "\n" + Members(true);
      }
    return Out + Ind().substr(2) + "end";
  }
  std::string RecordType() {
    std::string Out = "record\n";
    TIndent I(*this);
    Out += Members(false);
    if (Chance(40)) Out += Ind().substr(2) + "public\n" + Members(false);
    // The variant part comes after all other members, because Pascal lets nothing but the end of
    // the record follow it. The last arm nests a second record and a second variant part.
    if (Chance(30)) {
      Out += Ind() + "case " + OneOf("Kind: Integer", "Byte", "Boolean") + " of\n";
      Out += Ind() + "  0: (" + Name("V") + ": Integer; " + Name("V") + ": Double);\n";
      Out += Ind() + "  1, 2: (" + Name("V") + ": array[0..3] of Byte);\n";
      Out += Ind() + "  3: (Nested: record X, Y: Integer; end; case Boolean of True: (Z: Byte));\n";
    }
    return Out + Ind().substr(2) + "end";
  }
  std::string InterfaceType() {
    std::string Out = "interface" + OneOf("", "(IInterface)") + "\n";
    TIndent I(*this);
    if (Chance(70)) Out += Ind() + "['{" + std::string("12345678-1234-1234-1234-123456789ABC") + "}']\n";
    // Runs down to and including 0, so an interface has one to four members and is never empty. K
    // also serves as the number of the setter name.
    for (int K = Pick(4); K >= 0; --K) {
      if (Chance(70))
        Out += Ind() + RoutineHeading("") + OneOf("", "; safecall", "; stdcall") + ";\n";
      else
        Out += Ind() + "property " + Name("P") + ": Integer read " + Name("Get") + OneOf("", " write Set" + std::to_string(K)) + ";\n";
    }
    return Out + Ind().substr(2) + "end";
  }
  std::string Members(bool InClass) {
    std::string Out;
    for (int K = Pick(5); K > 0; --K) {
      // Records draw from the first ten cases, which leaves class variables, the destructor and
      // the attributed field to classes. Pick(5) above may give 0, so a section can be empty.
      switch (Pick(InClass ? 13 : 10)) {
        case 0:
        case 1: Out += Ind() + List(1 + Pick(2), [&] { return Name("F"); }) + ": " + Type() + Hints() + ";\n"; break;
        case 2: Out += Ind() + Name("F") + ": " + ProceduralType() + "; " + OneOf("stdcall", "cdecl", "safecall") + ";\n"; break;
        // The true argument tells RoutineHeading that a type surrounds the routine, which allows
        // constructors, destructors and class methods although no owner name is written.
        case 3: Out += Ind() + RoutineHeading("", true) + MethodDirectives(InClass) + ";\n"; break;
        case 4: Out += Ind() + "class " + OneOf("procedure", "function") + " " + Name("C") + OneOf("", ": Integer", "(A: Integer): string") + "; static;\n"; break;
        // The one case that adds no semicolon: Property ends its text itself, because "default;"
        // may follow the first one.
        case 5: Out += Ind() + Property(InClass) + "\n"; break;
        case 6: Out += Ind() + "const\n" + Ind() + "  " + Name("K") + " = " + Expression() + ";\n" + Ind() + "  " + Name("K") + ": Integer = 2;\n"; break;
        case 7: Out += Ind() + "type\n" + Ind() + "  " + Name("T") + " = " + OneOf("Integer", "(x1, x2)", "class end", "record A: Byte; end") + ";\n"; break;
        case 8: Out += Ind() + "class operator " + OneOf("Add(const A, B: TGenRec): TGenRec", "Implicit(const A: Integer): TGenRec", "Equal(A, B: TGenRec): Boolean") + ";\n"; break;
        case 9: Out += Ind() + "constructor Create" + Params() + OneOf("", "; overload") + ";\n"; break;
        case 10: Out += Ind() + "class var\n" + Ind() + "  " + Name("G") + ": Integer;\n"; break;
        case 11: Out += Ind() + "destructor Destroy; override;\n"; break;
        default: Out += Ind() + "[" + Attribute() + "]\n" + Ind() + Name("F") + ": Integer;\n"; break;
      }
    }
    return Out;
  }
  std::string Property(bool InClass) {
    std::string Out = OneOf("", "class ") + "property " + Name("P");
    bool Indexed = Chance(25);
    if (Indexed) Out += "[Index: Integer]";
    Out += ": " + OneOf("Integer", "string", "TList<Integer>", "TNotifyEvent");
    // The index specifier is kept off array properties, and so are the storage specifiers and
    // implements below, which are also limited to classes.
    if (!Indexed && Chance(20)) Out += " index " + std::to_string(Pick(5));
    Out += " read " + OneOf("FValue", "GetValue", "FRec.X", "FItems[0]");
    if (Chance(60)) Out += " write " + OneOf("FValue", "SetValue");
    if (InClass && !Indexed && Chance(20)) Out += OneOf(" stored False", " default 0", " nodefault", " stored IsStored");
    if (InClass && !Indexed && Chance(10)) Out += " implements IInterface";
    Out += ";";
    // Here default marks the array property reached by indexing the object itself, as in "property
    // P4[Index: Integer]: string read GetValue; default;". The " default 0" above is another
    // thing, a value for streaming, and stands before the semicolon.
    if (Indexed && Chance(40)) Out += " default;";
    return Out;
  }

  std::string ConstSection() {
    std::string Out = "const\n";
    for (int K = 1 + Pick(4); K > 0; --K) {
      std::string Name = this->Name("C");
      switch (Pick(9)) {
        case 0: Out += "  " + Name + " = " + Literal() + ";\n"; break;
        case 1: Out += "  " + Name + ": " + OneOf("Integer", "string", "Char") + " = " +
                       OneOf("1", "'x'", "#65", "^M", "High(Integer) - 1") + ";\n"; break;
        case 2: Out += "  " + Name + ": TPoint = (X: 1; Y: 2);\n"; break;
        case 3: Out += "  " + Name + ": array[0..2] of Integer = (1, 2, 3);\n"; break;
        case 4: Out += "  " + Name + ": array[0..1, 0..1] of Byte = ((1, 2), (3, 4));\n"; break;
        case 5: Out += "  " + Name + " = [" + OneOf("", "1, 2", "'a'..'z', '_'", "^A..^Z") + "];\n"; break;
        case 6: Out += "  " + Name + " = " + Expression() + Hints() + ";\n"; break;
        case 7: Out += "  " + Name + ": TArray<Integer> = [1, 2, 3];\n"; break;
        // In Pascal a caret and a character form a control character where a value is expected, so
        // ^M^J is a line break. After a designator the same sign dereferences a pointer, and the
        // parser must tell them apart by position.
        default: Out += "  " + Name + " = " + OneOf("^M^J", "'line'^M^J'next'", "#13#10", "^[", "^\\") + ";\n"; break;
      }
    }
    return Out + "\n";
  }
  // Local variables take no initial value and are never thread variables.
  std::string VarSection(bool Local = false) {
    std::string Out = Local ? "var\n" : OneOf("var\n", "var\n", "threadvar\n");
    for (int K = 1 + Pick(4); K > 0; --K) {
      int Kind = Pick(8);
      // Kinds with an initial value become the plain list of names, so a local section draws that
      // form five times in eight. The draw itself is the same for both uses.
      if (Local && (Kind == 1 || Kind == 3 || Kind == 4 || Kind == 7)) Kind = 0;
      switch (Kind) {
        case 0: Out += "  " + List(1 + Pick(3), [&] { return Name("V"); }) + ": " + Type() + ";\n"; break;
        case 1: Out += "  " + Name("V") + ": Integer = " + std::to_string(Pick(100)) + ";\n"; break;
        case 2: Out += "  " + Name("V") + ": " + ProceduralType() + "; " + OneOf("stdcall", "cdecl") + ";\n"; break;
        case 3: Out += "  " + Name("V") + ": " + ProceduralType() + "; " + OneOf("stdcall", "cdecl", "cdecl; varargs") + " = nil;\n"; break;
        // The directives split one declaration in the middle. Each branch is a whole type, so the
        // calling convention and the nil after it fit whichever is taken.
        case 4: Out += "  " + Name("V") + ": {$IFDEF UNICODE} procedure(A: PWideChar) {$ELSE} procedure(A: PAnsiChar) {$ENDIF}; stdcall = nil;\n"; break;
        case 5: Out += "  " + Name("V") + ": Byte absolute " + OneOf("GenOther", "GenOther.Field") + ";\n"; break;
        case 6: Out += "  [" + Attribute() + "]\n  " + Name("V") + ": string" + Hints() + ";\n"; break;
        default: Out += "  " + Name("V") + ": array[0..1] of Integer = (1, 2);\n"; break;
      }
    }
    return Out + "\n";
  }
  // Class methods and constructors only where there is a type (a method's owner, or a class member).
  std::string RoutineHeading(const std::string& Owner, bool OfType = false) {
    // A named owner implies a type, so a caller that passes one need not set the flag.
    OfType = OfType || !Owner.empty();
    std::string Kind = OneOf("procedure", "function");
    if (OfType && Chance(25)) Kind = OneOf("class procedure", "class function", "constructor", "destructor");
    std::string Out = Kind + " " + (Owner.empty() ? "" : Owner + ".") + Name("R") + (Chance(10) ? "<T>" : "") + Params();
    // The search also finds "class function", so both kinds get a result type, while procedures,
    // constructors and destructors get none. No semicolon is added, which leaves room for hints
    // and directives.
    if (Kind.find("function") != std::string::npos) Out += ": " + OneOf("Integer", "string", "TList<Integer>", "Boolean");
    return Out;
  }
  std::string Routine(const std::string& Owner) {
    std::string Out;
    if (Chance(15)) Out += "[" + Attribute() + "]\n";
    // With no owner given, two routines in five become methods of a made-up type, written as a
    // plain, a generic or a nested owner.
    std::string Of = Owner.empty() && Chance(40) ? OneOf("TGen", "TGen<T>", "TGen.TInner") : Owner;
    Out += RoutineHeading(Of);
    // This and the forward case leave early because such a heading has no body. Both are limited
    // to routines without an owner.
    if (Of.empty() && Chance(5)) return Out + "; external 'gen.dll' name 'Gen'" + OneOf("", " delayed") + ";\n\n";
    if (Of.empty() && Chance(5)) return Out + "; forward;\n\n";
    Out += MethodDirectives(false) + ";\n";
    if (Chance(5)) return Out + "asm\n  MOV EAX, [EDX+$10]\n  @@L: DB 'x'\nend;\n\n";
    if (Chance(30)) Out += ConstSection();
    if (Chance(50)) Out += VarSection(true);
    // Nested routines go between the declarations and begin. From depth 0 the guard allows two
    // levels of them. It covers the nested call alone, so an inner body has less depth to spend
    // while the outer one keeps its full share.
    if (Chance(10) && FDepth < 2) {
      TDeeper D(*this);
      Out += Routine("");
    }
    return Out + "begin\n" + Statements(1 + Pick(5)) + "end;\n\n";
  }

  // --- statements ---
  std::string Statements(int Count) {
    TIndent I(*this);
    std::string Out;
    // The semicolon is added here, so a statement method must return its text without one.
    for (int K = 0; K < Count; ++K) Out += Ind() + Statement() + ";\n";
    return Out;
  }
  // The inner lines are a level deeper, while end uses the level of the caller. It has no
  // semicolon, so an else can follow it.
  std::string Block() { return "begin\n" + Statements(1 + Pick(3)) + Ind() + "end"; }
  // Gives either a simple statement or a begin block, never a bare if. An else written after it
  // therefore belongs to the caller's if.
  std::string Body() { return Deep() || Chance(60) ? Simple() : Block(); }
  std::string Simple() {
    // None of these forms holds another statement, which makes this the end of statement
    // recursion. Expressions inside are bounded by their own guard.
    switch (Pick(6)) {
      case 0: return Designator() + " :=" + Trivia() + Expression();
      case 1: return OneOf("Inc(X)", "Exit", "Break", "Continue", "Writeln(X:10:2, 'a')", "inherited", "inherited Create(nil)");
      case 2: return Designator() + OneOf("", "()", "(1, 'a')", ".Free");
      case 3: return "S := S + ^M^J + 'x'^I + #9";
      case 4: return "F := TList<Integer>.Create";
      default: return Designator() + " := " + Expression();
    }
  }
  std::string Statement() {
    TDeeper D(*this);
    if (Deep()) return Simple();
    switch (Pick(22)) {
      // The else branch, with all its draws, is generated even when the empty option wins.
      case 0: return "if " + Expression() + " then\n" + Ind() + "  " + Body() + Trivia() + OneOf("", "\n" + Ind() + "else\n" + Ind() + "  " + Body());
      case 1: {
        std::string Out = "if X = 0 then\n" + Ind() + "  " + Simple();
        // Adds 1 to 250 arms in a loop. To the grammar each arm is nested in the else of the one
        // before, so the parser faces great depth here although FDepth does not move. The arms use
        // Simple to keep the text small.
        for (int K = 1 + Pick(250); K > 0; --K) Out += "\n" + Ind() + "else if X = " + std::to_string(K) + " then " + Simple();
        return Out + (Chance(50) ? "\n" + Ind() + "else " + Simple() : "");
      }
      case 2: return "case " + Expression() + " of\n" + Ind() + "  1, 2: " + Body() + ";\n" + Ind() + "  3..5, 7: ;\n" + Ind() +
                     "  ^A, ^M: " + Simple() + ";\n" + Ind() + OneOf("", "else\n" + Ind() + "  " + Simple() + ";\n" + Ind(), "otherwise " + Simple() + "\n" + Ind()) + "end";
      case 3: return "for " + OneOf("I", "var I") + " := " + Expression() + OneOf(" to ", " downto ") + Expression() + " do\n" + Ind() + "  " + Body();
      case 4: return "for " + OneOf("Item", "var Item", "var Item: Integer") + " in " + OneOf("List", "[1, 2]", "GetItems()") + " do " + Body();
      case 5: return "while " + Expression() + " do\n" + Ind() + "  " + Body();
      case 6: return "repeat\n" + Statements(1 + Pick(2)) + Ind() + "until " + Expression();
      case 7: return "with " + OneOf("A", "A, B.C", "TFoo(X)") + " do " + Body();
      case 8: return "try\n" + Statements(1 + Pick(2)) + Ind() + "finally\n" + Statements(1) + Ind() + "end";
      case 9: return "try\n" + Statements(1) + Ind() + "except\n" + Ind() + "  on E: " + OneOf("Exception", "EGen.EInner") + " do " + Body() + ";\n" + Ind() +
                     "  on EAbort do ;\n" + Ind() + OneOf("", "else\n" + Statements(1) + Ind()) + "end";
      case 10: return "try\n" + Statements(1) + Ind() + "except\n" + Statements(1) + Ind() + "end";
      case 11: return "raise " + OneOf("", "Exception.Create('x')", "E at ReturnAddress", "EGen.CreateFmt('%d', [1])");
      case 12: return "goto " + OneOf("10", "Done");
      // The fourth option calls Name each time, picked or not, so the numbering has gaps after
      // this case.
      case 13: return "var " + Name("L") + OneOf(": Integer := 5", " := " + Expression(), ": string", ", " + Name("L") + ": Integer");
      case 14: return "const " + Name("L") + OneOf(" = 5", ": Integer = 7");
      case 15: return Block();
      case 16: return "P := procedure(A: Integer)\n" + Ind() + "  begin\n" + Ind() + "    X := A;\n" + Ind() + "  end";
      case 17: return "F := function: Integer begin Result := 1 end";
      case 18: return "Done: " + Simple();
      case 19: return "asm\n" + Ind() + "  NOP\n" + Ind() + "end";
      default: return Simple();
    }
  }

  // --- expressions ---
  std::string Literal() {
    return OneOf("0", "42", "$FF", "$FF_FF", "&17", "%1010", "1_000", "3.14", "2.5e-3", "1E10", "'text'", "'It''s'",
                 "''", "#13#10", "'a'#9'b'", "#$20AC", "^M", "^M^J", "'x'^M", "True", "nil", "'ä'");
  }
  std::string Designator() {
    // Starts with a plain, qualified, escaped or non-ASCII name and adds up to two suffixes, so
    // "A.B^[0]" may come out. The & lets the reserved word begin serve as a name.
    std::string Out = OneOf("X", "Self", "Result", "FItems", "A.B", "Gen.Units.Value", "&begin", "Ärger");
    for (int K = Pick(3); K > 0; --K)
      Out += OneOf(".Field", "[0]", "[I, J]", "^", "(1)", ".Items[I]", "()");
    return Out;
  }
  // Gives a piece that holds together beside an operator: a larger expression always gets
  // parentheses here.
  std::string Operand() {
    switch (Pick(3)) {
      case 0: return Literal();
      case 1: return Designator();
      default: return "(" + Expression() + ")";
    }
  }
  std::string Expression() {
    TDeeper D(*this);
    // Counts on from the depth of the surrounding statement: in a constant three levels may
    // branch, but under a statement at depth 3 the first call already ends in a leaf.
    if (Deep()) return Chance(50) ? Literal() : Designator();
    switch (Pick(16)) {
      case 0: case 1: return Literal();
      case 2: case 3: return Designator();
      // Both sides are joined without parentheses, so operators of different precedence meet and
      // the parser has to group them.
      case 4: return Expression() + " " + OneOf("+", "-", "*", "/", "div", "mod", "and", "or", "xor", "shl", "shr") + " " + Expression();
      // Comparisons take single operands: "A < B > (C)" reads as a generic instance in the language too.
      case 5: return Operand() + " " + OneOf("=", "<>", "<", ">", "<=", ">=", "in", "is", "as") + " " + Operand();
      case 6: return OneOf("not ", "-", "+") + Operand() + (Chance(20) ? " + @" + Designator() : "");
      case 7: return "(" + Expression() + ")";
      case 8: return "[" + OneOf("", "1, 2..5", "^A..^Z, ^M", "'a'") + "]";
      case 9: return OneOf("TList<Integer>.Create", "TArray<string>(nil)", "Default(TGen<Integer>)", "SizeOf(Integer)");
      case 10: return OneOf("inherited Value", "string(P)", "PChar(S)^", "P^.Next^", "@Proc", "Low(A)");
      case 11: return "Format('%s', [" + Expression() + ", " + Literal() + "])";
      // A plain comparison that starts just like a generic argument list, so the parser must look
      // past the name after the sign to decide.
      case 12: return "A < B";
      case 13: return Designator() + "(" + Expression() + ")";
      case 14: return OneOf("^M", "^[", "^\\", "^_", "^@");
      default: return Literal();
    }
  }

  // The standard fixes the output of this engine for a given seed. Taking the remainder in Pick,
  // not a library distribution, keeps each drawn number the same with any standard library.
  std::mt19937_64 FRandom;
  int FCounter = 0;
  int FIndent = 0;
  int FDepth = 0;
};

}  // namespace

// Each call has its own generator, so calls share no state and can run in any order.
std::string GenerateFile(uint64_t Seed) { return TGenerator(Seed).File(); }

}  // namespace pasgen
