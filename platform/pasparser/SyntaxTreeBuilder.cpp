/*
 * Turns source text into a tree: the defines steer the lexer, which feeds the parser, which fills
 * a new arena. A pool made here moves into the tree; a caller's pool is merely borrowed.
 */
#include "pasparser/SyntaxTreeBuilder.h"

#include "Parser.h"

namespace pasparser {

TSyntaxTree TPasSyntaxTreeBuilder::Run(std::string_view Source) {
  std::shared_ptr<TStringPool> OwnPool;
  TStringPool* Pool = FPool;
  if (!Pool) {
    OwnPool = std::make_shared<TStringPool>();
    Pool = OwnPool.get();
  }
  TDefines Defines;
  for (const std::string& D : FDefines) Defines.Add(D);
  TPasLexer Lexer(Source, Defines, *Pool);
  auto Arena = std::make_unique<TSyntaxArena>();
  TParser Parser(Lexer, *Pool, *Arena, FInterfaceOnly, MaxNesting);
  TSyntaxNode* Root = Parser.ParseFile();
  return TSyntaxTree(std::move(Arena), Root, std::move(OwnPool));
}

}  // namespace pasparser
