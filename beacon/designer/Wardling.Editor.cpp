/*
 * Small helpers over lists and trees of edited objects: joining names, finding an object by name
 * and collecting names.
 */
#include "beacon/designer/Wardling.Editor.h"

#include "rtl/SysUtils.h"

namespace wardling::editor {

std::string GetStringList(const std::vector<std::string>& List) {
  std::string Result;
  for (size_t I = 0; I < List.size(); ++I) {
    // The separator goes before each item but the first, so an empty list gives an empty string.
    if (I > 0) Result += ", ";
    Result += List[I];
  }
  return Result;
}

rtl::IPtr<IEditionObject> FindEditorObjectWithName(const rtl::IPtr<IEditionObject>& AnObject, const std::string& AName) {
  if (!AnObject) return nullptr;
  if (rtl::SameText(AnObject->GetName(), AName)) return AnObject;
  for (const rtl::IPtr<IEditionObject>& Child : AnObject->GetChildren())
    if (rtl::IPtr<IEditionObject> Found = FindEditorObjectWithName(Child, AName)) return Found;
  return nullptr;
}

std::vector<std::string> GetNames(const std::vector<rtl::IPtr<IEditionObject>>& Objects) {
  std::vector<std::string> Result;
  Result.reserve(Objects.size());
  // A null entry gives an empty name, which keeps the result parallel to Objects.
  for (const rtl::IPtr<IEditionObject>& O : Objects) Result.push_back(O ? O->GetName() : std::string());
  return Result;
}

}  // namespace wardling::editor
