#pragma once
// Inside the scenario runner: what a command gets and how it is described. The general commands are in
// Scenario.cpp's table; the commands that give the code editor input as a user does (keys, clicks,
// drags) and take its screenshot are in ScenarioInput.cpp's table.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "host/Scenario.h"

namespace vcl {
class TMenuItem;
}

namespace host::scenario {

using TArgs = std::vector<std::string>;

using TContext = TScenarioContext;
using TCommand = TScenarioCommand;

[[noreturn]] inline void Fail(const std::string& Why) { ScenarioFail(Why); }
inline int32_t IntArg(const std::string& S, const char* What) { return ScenarioIntArg(S, What); }

// Menu items by a path of names or captions (without '&') joined by '/'; EScenarioError naming the
// missing part. ClickItem fails for an item that is disabled or hidden (or under such an item).
vcl::TMenuItem* ChildByNameOrCaption(vcl::TMenuItem* Parent, const std::string& Key);
vcl::TMenuItem* ItemByPath(vcl::TMenuItem* Root, const std::string& Path);
void ClickItem(vcl::TMenuItem* Item, const std::string& Path);

// The editor input commands, and their lines of the scenario help.
std::span<const TCommand> InputCommands();
const char* InputCommandsHelp();

}  // namespace host::scenario
