/*
 * Defines the builder's whole main menu as one constant table, which MenuCommands hands to the
 * window to turn into menus and actions. Each row gives the menu it belongs to, the item's
 * caption, its key, the action's object name, the window method it triggers, and whether a
 * separator follows it. Menus appear in the order their captions first occur, and items keep table
 * order within their menu.
 */
#include "builder/window/BuilderMenu.h"

#include "builder/window/BuilderWindow.h"

namespace dorix {

namespace {

using F = BuilderWindow;

// A "&" in a caption marks the mnemonic letter. A row whose key is an empty string gets no
// shortcut.
constexpr MenuCommand kMenu[] = {
    {"&Setting", "Preview", "F2", "PreviewItem", &F::PreviewClick, true},
    {"&Setting", "Default Screen Saver", "", "DefaultSaverItem", &F::DefaultSaverClick, true},
    {"&Setting", "Save and E&xit", "Alt+X", "SaveAndExitItem", &F::SaveAndExitClick, false},
    {"&Setting", "Undo and &Exit", "Alt+E", "UndoAndExitItem", &F::UndoAndExitClick, false},
    {"&Project", "&Load Project", "F3", "LoadProjectItem", &F::LoadProjectClick, false},
    {"&Project", "&Save Project", "F4", "SaveProjectItem", &F::SaveProjectClick, false},
    {"&Project", "Save Project &As...", "F5", "SaveProjectAsItem", &F::SaveProjectAsClick, true},
    // Every step has an item; the Build step's is "Build Project".
    {"&Project", "&Images", "", "ImagesStepItem", &F::ShowStep<WizardStep::Images>, false},
    {"&Project", "&Music", "", "MusicStepItem", &F::ShowStep<WizardStep::Music>, false},
    {"&Project", "E&ffects", "", "EffectsStepItem", &F::ShowStep<WizardStep::Effects>, false},
    {"&Project", "&Options", "", "OptionsStepItem", &F::ShowStep<WizardStep::Options>, false},
    {"&Project", "&Build Project", "F9", "BuildProjectItem", &F::BuildProjectClick, false},
    {"&Project", "Export &Video...", "", "ExportVideoItem", &F::ExportVideoClick, false},
    {"&Help", "&Help", "F1", "HelpItem", &F::HelpClick, true},
    {"&Help", "&Home Page", "", "HomePageItem", &F::HomePageClick, false},
    {"&Help", "Email...", "", "EmailItem", &F::EmailClick, true},
    {"&Help", "&About", "", "AboutItem", &F::AboutClick, false},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const MenuCommand> MenuCommands() {
  return kMenu;
}

}  // namespace dorix
