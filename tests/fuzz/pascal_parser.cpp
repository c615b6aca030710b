// Pascal source: text to syntax tree to file sections. The builder may refuse a text only with its
// own two exceptions; what it builds has positions inside the text, and the section walk reports
// success exactly when the tree has content, with sections in line order.
#include <algorithm>
#include <vector>

#include "Penmark/OvPasFileSectionParser.h"
#include "pasparser/SyntaxTreeBuilder.h"
#include "support/FuzzSupport.h"

namespace {

// Iterative: an "else if" chain makes a tree as deep as the chain is long.
void CheckPositions(const pasparser::TSyntaxNode& Root, int32_t Lines) {
  std::vector<const pasparser::TSyntaxNode*> Pending{&Root};
  while (!Pending.empty()) {
    const pasparser::TSyntaxNode* Node = Pending.back();
    Pending.pop_back();
    OV_FUZZ_CHECK(Node->GetLine() >= 1 && Node->GetLine() <= Lines);
    OV_FUZZ_CHECK(Node->GetCol() >= 1);
    for (const pasparser::TSyntaxNode* Child : Node->ChildNodes()) {
      OV_FUZZ_CHECK(Child->GetParentNode() == Node);
      Pending.push_back(Child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(ovfuzz::Bytes(Data, Size));
  const int32_t Lines = static_cast<int32_t>(std::count(Text.begin(), Text.end(), '\n')) + 1;
  pasparser::TSyntaxTree Root;
  try {
    pasparser::TPasSyntaxTreeBuilder Builder;
    for (const std::string& D : penmark::PascalParseDefines()) Builder.AddDefine(D);
    Root = Builder.Run(Text);
  } catch (const pasparser::EParserException& E) {
    OV_FUZZ_CHECK(E.Line() >= 1 && E.Line() <= Lines && E.Col() >= 1);
    return 0;
  } catch (const pasparser::ESyntaxTreeException& E) {
    OV_FUZZ_CHECK(E.Line() >= 1 && E.Line() <= Lines);
    return 0;
  }
  OV_FUZZ_CHECK(static_cast<bool>(Root));
  CheckPositions(*Root, Lines);

  auto Results = rtl::NewAs<penmark::IOvPasFileParseResultsInternal, penmark::TSectionParseResults>("f.pas");
  OV_FUZZ_CHECK(penmark::ParsePascalFileSections(Text, Results.Get()) == Root->HasChildren());
  int32_t Last = 0;
  for (int32_t I = 0; I < Results->GetCount(); ++I) {
    const int32_t Line = Results->GetItem(I)->GetLineNumber();
    OV_FUZZ_CHECK(Line >= Last && Line >= 2 && Line <= Lines + 1);
    Last = Line;
  }
  return 0;
}
