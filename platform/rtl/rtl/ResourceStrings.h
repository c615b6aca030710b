#pragma once
// Resource strings: messages of a module that a resource module may translate. A resource string names
// its unit and identifier and carries its English text; loading it answers the translation that its
// module's domain holds, or the English text. A module's load routine reads the resource module that
// matches the user's language into a table (TResourceStringTable: lines "Unit.Name=Text", "\n", "\t"
// and "\\" escaped) and installs it in the module's domain; the unload routine takes it out again.
// Domains are module-local objects (each module that links the units has its own), so two modules
// of the same units keep their own translations. Install and Uninstall run while no other thread
// loads strings of the domain (load and unload routines).
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/SysUtils.h"

namespace rtl {

class TResourceStringTable {
public:
  // Lines that are blank or start with "#" are skipped; a line without "=" raises
  // EConvertError "Resource string line N has no \"=\"", one naming a string again EConvertError too.
  static std::unique_ptr<TResourceStringTable> Parse(std::string_view AText);
  const std::string* Find(std::string_view AKey) const;
  std::vector<std::string> Keys() const;

private:
  std::map<std::string, std::string, std::less<>> FStrings;
};

class TResourceDomain {
public:
  constexpr TResourceDomain() = default;
  TResourceDomain(const TResourceDomain&) = delete;
  TResourceDomain& operator=(const TResourceDomain&) = delete;
  // Takes the table over (replacing one installed before).
  void Install(std::unique_ptr<TResourceStringTable> ATable);
  void Uninstall();
  const TResourceStringTable* Table() const { return FTable.load(std::memory_order_acquire); }

private:
  std::atomic<TResourceStringTable*> FTable{nullptr};
};

struct TResourceString {
  TResourceDomain* Domain;
  const char* Unit;
  const char* Name;
  const char* Text;  // English

  std::string Key() const { return std::string(Unit) + "." + Name; }
  // The translation, or the English text.
  std::string Load() const;
  operator std::string() const { return Load(); }
};

inline std::string LoadResString(const TResourceString& AString) { return AString.Load(); }

// Format with a resource string as the format (its translation keeps the arguments' places).
template <class... A>
std::string Format(const TResourceString& AFormat, const A&... Args) {
  return Format(std::string_view(AFormat.Load()), Args...);
}

// The locale of the user's messages, as POSIX orders the variables: LC_ALL, else LC_MESSAGES, else
// LANG (the first that is set and not empty), without codeset and modifier ("fr_FR.UTF-8" gives
// "fr_FR"); empty for none and for "C" and "POSIX".
std::string UserMessagesLocale();
// The extensions of the resource modules to try for a locale, most specific first: "fr_FR", "fr".
std::vector<std::string> ResourceModuleExtensions(const std::string& ALocale);

}  // namespace rtl
