// The file-section parse as the worker runs it (syntax tree and section walk) on generated 5,000- and
// 100,000-line units, next to the baseline:
//
//   baseline_bare_lexer/N   the lexer alone over the same text (every token, directives applied),
//                           the least any parse of the text has to do
//
// Counters: "lines/s" is lines of source per second; "sections" the sections the walk produced (a
// check that the parse read the whole text).
//
// Memory, on the same units: heap_per_source_byte/N is the peak heap the parse and walk take above
// what was in use before it (syntax tree, tokens, string pool and sections), per byte of source,
// next to
//
//   baseline_token_vector/N  every token of the text held at once in one vector, what a parser that
//                            keeps its tokens pays before it builds anything
#include <benchmark/benchmark.h>

#include <string>

#include "Penmark/OvPasFileSectionParser.h"
#include "bench/support/HeapAccounting.h"
#include "pasparser/Lexer.h"
#include "pasparser/SyntaxTreeBuilder.h"

namespace {

// One block of a real-world-style unit: a class with fields, methods and properties in the interface
// and its method bodies (loops, case, try, strings, generics, anonymous methods) in the
// implementation. Name makes every block's identifiers its own.
std::string InterfaceBlock(const std::string& Name) {
  return "  T" + Name + " = class(TComponent)\n"
         "  private\n"
         "    FItems: TList<Integer>;\n"
         "    FName: string;\n"
         "    FOnChange: TNotifyEvent;\n"
         "    procedure SetName(const Value: string);\n"
         "  protected\n"
         "    procedure Changed; virtual;\n"
         "  public\n"
         "    constructor Create(AOwner: TComponent); override;\n"
         "    destructor Destroy; override;\n"
         "    function Sum(const Filter: TPredicate<Integer>): Int64;\n"
         "    property Name: string read FName write SetName;\n"
         "    property OnChange: TNotifyEvent read FOnChange write FOnChange;\n"
         "  end;\n\n";
}

std::string ImplementationBlock(const std::string& Name) {
  const std::string T = "T" + Name;
  return "constructor " + T + ".Create(AOwner: TComponent);\n"
         "begin\n"
         "  inherited Create(AOwner);\n"
         "  FItems := TList<Integer>.Create;\n"
         "  for var I := 0 to 9 do\n"
         "    FItems.Add(I * $10 + %101);\n"
         "end;\n\n"
         "destructor " + T + ".Destroy;\n"
         "begin\n"
         "  FreeAndNil(FItems); { owned } (* and freed here *)\n"
         "  inherited;\n"
         "end;\n\n"
         "procedure " + T + ".SetName(const Value: string);\n"
         "begin\n"
         "  if FName = Value then\n"
         "    Exit;\n"
         "  FName := Value;\n"
         "  Changed;\n"
         "end;\n\n"
         "procedure " + T + ".Changed;\n"
         "begin\n"
         "  if Assigned(FOnChange) then\n"
         "    FOnChange(Self);\n"
         "end;\n\n"
         "function " + T + ".Sum(const Filter: TPredicate<Integer>): Int64;\n"
         "var\n"
         "  Item: Integer;\n"
         "begin\n"
         "  Result := 0;\n"
         "  try\n"
         "    for Item in FItems do\n"
         "      case Item mod 3 of\n"
         "        0: if Filter(Item) then Inc(Result, Item);\n"
         "        1..2: Result := Result + Ord('It''s'[1]) - 1;\n"
         "      else\n"
         "        raise EInvalidOp.Create('never ' + #39 + '" + Name + "' + #39);\n"
         "      end;\n"
         "  except\n"
         "    on E: Exception do\n"
         "      Result := -1;\n"
         "  end;\n"
         "end;\n\n";
}

// A unit of about Lines lines.
std::string MakeUnit(int Lines) {
  std::string Intf = "unit Generated;\n\ninterface\n\nuses\n  System.SysUtils, System.Classes;\n\ntype\n";
  std::string Impl = "implementation\n\n";
  int Count = 0;
  for (int K = 0; Count < Lines - 4; ++K) {
    std::string Name = "Thing" + std::to_string(K);
    std::string A = InterfaceBlock(Name), B = ImplementationBlock(Name);
    Count += static_cast<int>(std::count(A.begin(), A.end(), '\n') + std::count(B.begin(), B.end(), '\n'));
    Intf += A;
    Impl += B;
  }
  return Intf + Impl + "end.\n";
}

const std::string& Unit(int Lines) {
  static const std::string Small = MakeUnit(5000), Large = MakeUnit(100000);
  return Lines == 5000 ? Small : Large;
}

int LineCount(const std::string& Text) { return static_cast<int>(std::count(Text.begin(), Text.end(), '\n')); }

void ParseAndWalk(benchmark::State& State) {
  const std::string& Text = Unit(static_cast<int>(State.range(0)));
  pasparser::TStringPool Pool;
  int32_t Sections = 0;
  for (auto _ : State) {
    auto Results = rtl::NewAs<penmark::IOvPasFileParseResultsInternal, penmark::TSectionParseResults>("g.pas");
    if (!penmark::ParsePascalFileSections(Text, Results.Get(), &Pool)) State.SkipWithError("the unit did not parse");
    Sections = Results->GetCount();
  }
  State.counters["lines/s"] = benchmark::Counter(static_cast<double>(LineCount(Text)) * State.iterations(),
                                                 benchmark::Counter::kIsRate);
  State.counters["sections"] = Sections;
}

void BareLexer(benchmark::State& State) {
  const std::string& Text = Unit(static_cast<int>(State.range(0)));
  pasparser::TStringPool Pool;
  size_t Tokens = 0;
  for (auto _ : State) {
    pasparser::TDefines Defines;
    for (const std::string& D : penmark::PascalParseDefines()) Defines.Add(D);
    pasparser::TPasLexer Lexer(Text, Defines, Pool);
    Tokens = 0;
    while (Lexer.Next().Kind != pasparser::TTokenKind::tkEof) ++Tokens;
    benchmark::DoNotOptimize(Tokens);
  }
  State.counters["lines/s"] = benchmark::Counter(static_cast<double>(LineCount(Text)) * State.iterations(),
                                                 benchmark::Counter::kIsRate);
  State.counters["tokens"] = static_cast<double>(Tokens);
}

// The peak heap of one call of Work above what was in use before it, per byte of Text.
template <class F>
void ReportPeakPerByte(benchmark::State& State, const std::string& Text, F Work) {
  double PerByte = 0;
  for (auto _ : State) {
    const long long Before = ovbench::ResetHeapPeak();
    Work();
    PerByte = static_cast<double>(ovbench::HeapPeak.load() - Before) / static_cast<double>(Text.size());
  }
  State.counters["bytes/source byte"] = PerByte;
  State.counters["source MB"] = static_cast<double>(Text.size()) / 1e6;
}

void HeapPerSourceByte(benchmark::State& State) {
  const std::string& Text = Unit(static_cast<int>(State.range(0)));
  ReportPeakPerByte(State, Text, [&] {
    pasparser::TStringPool Pool;
    auto Results = rtl::NewAs<penmark::IOvPasFileParseResultsInternal, penmark::TSectionParseResults>("g.pas");
    if (!penmark::ParsePascalFileSections(Text, Results.Get(), &Pool)) State.SkipWithError("the unit did not parse");
  });
  // Of that, the syntax tree's own arena.
  pasparser::TPasSyntaxTreeBuilder Builder;
  for (const std::string& D : penmark::PascalParseDefines()) Builder.AddDefine(D);
  State.counters["tree bytes/source byte"] =
      static_cast<double>(Builder.Run(Text).ArenaBytes()) / static_cast<double>(Text.size());
}

void TokenVector(benchmark::State& State) {
  const std::string& Text = Unit(static_cast<int>(State.range(0)));
  ReportPeakPerByte(State, Text, [&] {
    pasparser::TStringPool Pool;
    pasparser::TDefines Defines;
    for (const std::string& D : penmark::PascalParseDefines()) Defines.Add(D);
    pasparser::TPasLexer Lexer(Text, Defines, Pool);
    std::vector<pasparser::TToken> Tokens;
    for (;;) {
      Tokens.push_back(Lexer.Next());
      if (Tokens.back().Kind == pasparser::TTokenKind::tkEof) break;
    }
    benchmark::DoNotOptimize(Tokens.data());
  });
}

BENCHMARK(ParseAndWalk)->Name("parse_and_walk")->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLexer)->Name("baseline_bare_lexer")->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HeapPerSourceByte)->Name("heap_per_source_byte")->Arg(5000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TokenVector)->Name("baseline_token_vector")->Arg(5000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
