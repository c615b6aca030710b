#pragma once
// Builds the syntax tree of a Pascal unit, program, library or package.
//
// The root is ntUnit, ntProgram, ntLibrary or ntPackage (name attribute). A unit's root holds
// ntInterface, ntImplementation and, when present, ntInitialization and ntFinalization; a part holds
// ntUses, ntTypeSection, ntConstants, ntResourceStrings, ntVariables, ntLabels, ntExports and ntMethod
// nodes in source order.
//
// Declarations:
// - ntTypeDecl (name) with ntTypeParams (ntTypeParam, each with an ntType named after the parameter)
//   and one ntType. An ntType is named (name, with ntTypeArgs of ntType for generic instances) or has
//   a kind in its type attribute: "class", "record", "object", "interface", "dispinterface", "enum",
//   "SetOf", "ArrayOf", "pointer", "classof", "file", "procedure", "function", "reference",
//   "subrange". Structured types hold their members: ntField (an ntName valued with the field's name,
//   and an ntType), ntMethod, ntProperty, ntTypeSection, ntConstants, ntVariables, and the visibility
//   blocks ntPrivate, ntProtected, ntPublic, ntPublished, ntAutomated, ntStrictPrivate,
//   ntStrictProtected that hold the members declared under them.
// - ntMethod (name: the full dotted name as written, "TFoo<T>.Bar"; kind: "procedure", "function",
//   "constructor", "destructor", "operator"; class: "true" for class methods) with ntTypeParams,
//   ntParameters, ntReturnType (holding an ntType), ntDirectives, and for a body its local
//   declarations, nested ntMethod nodes and ntStatements.
// - ntProperty (name) with ntParameters, ntType, ntRead/ntWrite/ntStored/ntImplements holding an
//   ntIdentifier (name), ntIndex/ntDefault holding an ntExpression.
// - ntConstants of ntConstant (ntName valued, optional ntType, ntValue holding an ntExpression,
//   ntRecordConstant or ntArrayConstant); ntVariables of ntVariable (ntName valued, ntType, optional
//   ntValue).
// - Expressions: ntExpression holds one operand tree: ntLiteral (valued: the number's text or the
//   string's value; type "numeric" or "string"), ntIdentifier (name), ntNil, operators (ntAdd ...)
//   with their operands as children, ntDot, ntCall, ntIndexed, ntDeref, ntAddr, ntSet, ntInherited,
//   ntAnonymousMethod.
//
// Every node carries the 1-based line and column of its first token. Errors raise EParserException
// (bad tokens, unexpected input) or ESyntaxTreeException (nesting too deep), both with line and column.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pasparser/SyntaxTree.h"

namespace pasparser {

class TPasSyntaxTreeBuilder {
public:
  TPasSyntaxTreeBuilder() = default;

  // "NAME" or "NAME=VALUE" ("CompilerVersion=35").
  void AddDefine(std::string_view Define) { FDefines.emplace_back(Define); }
  // When on, the tree stops after the interface part (the implementation node is left empty).
  void SetInterfaceOnly(bool Value) { FInterfaceOnly = Value; }
  bool GetInterfaceOnly() const { return FInterfaceOnly; }
  // Texts are interned into Pool, which must outlive the trees; without one the builder makes a
  // pool per tree and the tree keeps it.
  void SetStringPool(TStringPool* Pool) { FPool = Pool; }

  // Builds the tree of a UTF-8 source text. The parse holds the tree (about 14 bytes a byte of
  // source) and a window of tokens, never all of the text's tokens.
  TSyntaxTree Run(std::string_view Source);

  // Deepest nesting of expressions, statements and types the builder accepts. The ifs of an
  // "else if" chain do not nest (in the tree each stands in the else of the one before).
  static constexpr int MaxNesting = 200;

private:
  std::vector<std::string> FDefines;
  bool FInterfaceOnly = false;
  TStringPool* FPool = nullptr;
};

}  // namespace pasparser
