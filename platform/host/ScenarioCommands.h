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
#include "rtl/Geometry.h"
#include "win/Windows.h"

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

// A key as scenario lines name it ("Ctrl+Shift+End", "Escape", "z", "F5"); EScenarioError for a name
// it does not know.
struct TKeyStroke {
  uint16_t VK = 0;
  bool Shift = false, Ctrl = false, Alt = false;
};
TKeyStroke ParseKey(const std::string& Text);
// Types the text into the focused window one character at a time (a line break presses Return),
// each handled before the next.
void TypeKeys(const std::string& Text);
// Presses the left button at From on the window, moves to To in Steps (at least 1) and releases it
// there, each event handled before the next.
void DragMouse(win::HWND Window, rtl::TPoint From, rtl::TPoint To, int Steps);

// The editor input commands, and their lines of the scenario help.
std::span<const TCommand> InputCommands();
const char* InputCommandsHelp();

}  // namespace host::scenario
