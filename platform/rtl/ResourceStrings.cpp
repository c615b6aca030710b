/*
 * Replaces built-in message texts with those of a key=value table. Parse builds the table from
 * text, a TResourceDomain owns the current one behind an atomic pointer, and TResourceString::Load
 * looks its key up there and falls back to its own text. UserMessagesLocale and
 * ResourceModuleExtensions turn the environment's locale into a list of extensions, the most
 * specific first.
 */
#include "rtl/ResourceStrings.h"

#include <cctype>
#include <cstdlib>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {
std::string Unescape(std::string_view AText) {
  std::string Out;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    // A lone backslash at the end of the text stays as it is; an unknown escape gives its second
    // character, so a doubled backslash gives one.
    if (AText[I] != '\\' || I + 1 == AText.size()) {
      Out += AText[I];
      continue;
    }
    const char C = AText[++I];
    Out += C == 'n' ? '\n' : C == 't' ? '\t' : C;
  }
  return Out;
}
}  // namespace

std::unique_ptr<TResourceStringTable> TResourceStringTable::Parse(std::string_view AText) {
  auto Table = std::make_unique<TResourceStringTable>();
  int Line = 0;
  while (!AText.empty()) {
    ++Line;
    const std::size_t End = AText.find('\n');
    std::string_view L = AText.substr(0, End);
    AText = End == std::string_view::npos ? std::string_view() : AText.substr(End + 1);
    if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
    if (L.empty() || L.front() == '#') continue;
    // The first "=" splits the line, so a value may contain more of them and a key cannot. Blanks
    // around it are kept.
    const std::size_t Eq = L.find('=');
    if (Eq == std::string_view::npos)
      throw EConvertError("Resource string line " + std::to_string(Line) + " has no \"=\"");
    if (!Table->FStrings.emplace(std::string(L.substr(0, Eq)), Unescape(L.substr(Eq + 1))).second)
      throw EConvertError("Resource string line " + std::to_string(Line) + " names a string again");
  }
  return Table;
}

const std::string* TResourceStringTable::Find(std::string_view AKey) const {
  auto It = FStrings.find(AKey);
  return It == FStrings.end() ? nullptr : &It->second;
}

std::vector<std::string> TResourceStringTable::Keys() const {
  std::vector<std::string> Keys;
  for (const auto& [K, V] : FStrings) Keys.push_back(K);
  return Keys;
}

void TResourceDomain::Install(std::unique_ptr<TResourceStringTable> ATable) {
  // The new table is in place before the old one is deleted; pointers that Find gave out from the
  // old one end here.
  delete FTable.exchange(ATable.release(), std::memory_order_acq_rel);
}

void TResourceDomain::Uninstall() { delete FTable.exchange(nullptr, std::memory_order_acq_rel); }

std::string TResourceString::Load() const {
  if (const TResourceStringTable* T = Domain ? Domain->Table() : nullptr)
    if (const std::string* S = T->Find(Key())) return *S;
  return Text;
}

std::string UserMessagesLocale() {
  for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* V = std::getenv(Name);
    // The first variable with a value decides, even when it says C: then the result is empty and
    // later ones are not read.
    if (!V || !*V) continue;
    std::string L = V;
    // Cuts off the character set and modifier: "de_AT.UTF-8" becomes "de_AT".
    L = L.substr(0, L.find_first_of(".@"));
    return L == "C" || L == "POSIX" ? std::string() : L;
  }
  return {};
}

std::vector<std::string> ResourceModuleExtensions(const std::string& ALocale) {
  std::vector<std::string> Out;
  // Only letters, digits and "_" or "-": a locale names a file beside the module, never a path.
  for (char C : ALocale)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_' && C != '-') return Out;
  if (ALocale.empty()) return Out;
  Out.push_back(ALocale);
  const std::size_t Sep = ALocale.find_first_of("_-");
  // "de_AT" gives "de_AT" and then "de".
  if (Sep != std::string::npos && Sep > 0) Out.push_back(ALocale.substr(0, Sep));
  return Out;
}

}  // namespace rtl
