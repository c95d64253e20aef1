#pragma once

#include <span>

namespace dorix {

class BuilderWindow;

// One item of the builder's main menu. The whole menu is this table: its menus in
// order of first appearance, items in order, keys, separators and handlers.
struct MenuCommand {
  const char* menu;     // the menu's caption
  const char* caption;  // the item's caption
  const char* key;      // a key sequence, or "" for none
  const char* name;     // the action's object name
  void (BuilderWindow::*handler)();
  bool separatorAfter;
};

std::span<const MenuCommand> MenuCommands();

}  // namespace dorix
