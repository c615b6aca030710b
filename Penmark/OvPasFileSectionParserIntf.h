#pragma once
// The sections of a parsed Pascal file and the results of one parse, as plug-ins see them. Each
// section answers IOvPasFileSection and IOvPasFileSection2; the kind-specific interfaces are reached
// by interface query on a section. A section's line number is the file's 1-based line plus one.
#include <cstdint>
#include <functional>
#include <string>

#include "rtl/Interface.h"

namespace penmark {

enum class TOvPasFileSectionKind {
  fsNone,
  fsUnit,
  fsInterface,
  fsImplementation,
  fsUses,
  fsType,
  fsConst,
  fsVar,
  fsTypeDecl,
  fsField,
  fsMethod,
  fsMethodDecl,
  fsPropertyDecl,
  fsInitialization,
  fsFinalization,
  fsConstant,
  fsVariable,
  fsLineNumber
};

// Which part of the unit a section lies in.
enum class TInterfaceImplementation { iiUnknown, iiUnit, iiInterface, iiImplementation };

enum class TOvMethodKind { mkUnknown, mkConstructor, mkDestructor, mkProcedure, mkFunction };

struct IOvPasFileSection : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{B9752D2C-BAE2-49FF-AFB2-4ED69BBDDD19}");
  virtual int32_t GetLineNumber() = 0;
  virtual TInterfaceImplementation GetLocation() = 0;
  virtual TOvPasFileSectionKind GetKind() = 0;
  // False for the empty section handed out where no section was found.
  virtual bool Valid() = 0;
};

struct IOvPasFileSection2 : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{C1B1D649-15C5-47AF-8881-55AA8F273C26}");
  virtual rtl::IPtr<IOvPasFileSection> GetParent() = 0;
};

struct IOvPasFileSectionMethod : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{04D9158D-CD25-49B6-97A6-8447AAF095AE}");
  virtual TOvMethodKind GetMethodKind() = 0;
  virtual std::string GetNameOfMethod() = 0;
  virtual std::string GetTypeName() = 0;
  virtual std::string GetResultType() = 0;
};

struct IOvPasFileSectionMethod2 : IOvPasFileSectionMethod {
  static constexpr rtl::TGUID IID = OV_GUID("{38AE8708-6FDF-4FD6-B19E-5B0D259AE7E1}");
  virtual bool GetIsClassMethod() = 0;
};

struct IOvPasFileSectionTypeDecl : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{EE780DDB-C522-47E1-9D9D-82B9001F5D29}");
  virtual std::string GetTypeKind() = 0;
  virtual std::string GetTypeName() = 0;
};

struct IOvPasFileSectionPropertyDecl : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{74F2B1EC-5FB6-4966-8F9F-B698EC232E79}");
  virtual std::string GetPropertyName() = 0;
  virtual std::string GetOwnerTypeName() = 0;
  virtual std::string GetResultType() = 0;
  virtual rtl::IPtr<IOvPasFileSection> GetSetter() = 0;
  virtual rtl::IPtr<IOvPasFileSection> GetGetter() = 0;
};

struct IOvPasFileSectionField : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{E4ADA9DA-84C4-4072-997D-2E6FB23C42AE}");
  virtual std::string GetFieldName() = 0;
  virtual std::string GetFieldType() = 0;
  virtual std::string GetOwnerType() = 0;
};

struct IOvPasFileSectionConstant : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{D667EADE-0C1E-45E3-8985-715CA1112FCE}");
  virtual std::string GetConstantName() = 0;
  virtual std::string GetConstantType() = 0;
  virtual std::string GetConstantValue() = 0;
  virtual bool GetIsTypedConstant() = 0;
};

struct IOvPasFileSectionVariable : IOvPasFileSection {
  static constexpr rtl::TGUID IID = OV_GUID("{F22B631B-B7A8-4C2A-891B-8BC2E4CE3DD3}");
  virtual std::string GetVariableName() = 0;
  virtual std::string GetVariableType() = 0;
};

struct IOvPasFileParseResults;

// Picks the sections that Filter keeps.
using TOvPasFileParseResultsFilter = std::function<bool(IOvPasFileSection* Section)>;

struct IOvPasFileParseResults : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F3E7C9E4-E32C-47E4-B159-EFF5A2CC240D}");
  // New results for the same file with the sections (shared, in order) the predicate keeps.
  virtual rtl::IPtr<IOvPasFileParseResults> Filter(const TOvPasFileParseResultsFilter& Predicate) = 0;
  virtual std::string GetFilename() = 0;
  // The most recently started section at or above the 1-based line; never nil.
  virtual rtl::IPtr<IOvPasFileSection> GetSectionAtOrAboveLine(int32_t LineNum) = 0;
  virtual int32_t GetCount() = 0;
  virtual rtl::IPtr<IOvPasFileSection> GetItem(int32_t Index) = 0;
};

// Filled by the parser while it builds the results; not for plug-ins.
struct IOvPasFileParseResultsInternal : IOvPasFileParseResults {
  static constexpr rtl::TGUID IID = OV_GUID("{7E2C74B6-CD6F-4F6F-B051-776E7C8334AD}");
  virtual void AddSection(IOvPasFileSection* Section) = 0;
  virtual void InsertSection(int32_t AtIndex, IOvPasFileSection* Section) = 0;
};

}  // namespace penmark
