#include "pasparser/SyntaxTreeBuilder.h"

#include "Parser.h"

namespace pasparser {

std::unique_ptr<TSyntaxNode> TPasSyntaxTreeBuilder::Run(std::string_view Source) {
  std::shared_ptr<TStringPool> OwnPool;
  TStringPool* Pool = FPool;
  if (!Pool) {
    OwnPool = std::make_shared<TStringPool>();
    Pool = OwnPool.get();
  }
  TDefines Defines;
  for (const std::string& D : FDefines) Defines.Add(D);
  TPasLexer Lexer(Source, Defines, *Pool);
  TParser Parser(Lexer, *Pool, FInterfaceOnly, MaxNesting);
  std::unique_ptr<TSyntaxNode> Root = Parser.ParseFile();
  if (OwnPool) Root->KeepPool(std::move(OwnPool));
  return Root;
}

}  // namespace pasparser
