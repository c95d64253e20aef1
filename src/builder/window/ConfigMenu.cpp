/*
 * The builder window's menu, kept as one table. Each entry gives its menu's caption, the item's
 * caption, a shortcut (empty for none), an object name, the form's handler and a last boolean.
 * MenuCommands hands the whole table out in this order for the window to build its menus from.
 */
#include "builder/window/ConfigMenu.h"

#include "builder/window/ConfigForm.h"

namespace dorix {

namespace {

using F = TDorixConfigForm;

// The order here is the order items appear in their menus. The four step items each point at a
// ShowStep instance fixed by its WizardStep argument, so they need no handler of their own.
constexpr MenuCommand kMenu[] = {
    {"&Setting", "Preview", "F2", "Preview1", &F::Preview1Click, true},
    {"&Setting", "Default Screen Saver", "", "SetAsDefaultScreenSaver1", &F::SetAsDefaultScreenSaver1Click,
     true},
    {"&Setting", "Save and E&xit", "Alt+X", "Exit1", &F::Exit1Click, false},
    {"&Setting", "Undo and &Exit", "Alt+E", "UndoandExit1", &F::FlatSpeedButton10Click, false},
    {"&Project", "&Load Project", "F3", "LoadProject1", &F::LoadProject1Click, false},
    {"&Project", "&Save Project", "F4", "Save1", &F::Save1Click, false},
    {"&Project", "Save Project &As...", "F5", "SaveProject1", &F::SaveProject1Click, true},
    // Every step has an item; the Build step's is "Build Project".
    {"&Project", "&Images", "", "ImagesStep1", &F::ShowStep<WizardStep::Images>, false},
    {"&Project", "&Music", "", "MusicStep1", &F::ShowStep<WizardStep::Music>, false},
    {"&Project", "E&ffects", "", "EffectsStep1", &F::ShowStep<WizardStep::Effects>, false},
    {"&Project", "&Options", "", "OptionsStep1", &F::ShowStep<WizardStep::Options>, false},
    {"&Project", "&Build Project", "F9", "BuildandSend1", &F::BuildandSend1Click, false},
    {"&Project", "Export &Video...", "", "ExportVideo1", &F::ExportVideo1Click, false},
    {"&Help", "&Help", "F1", "Help2", &F::Help2Click, true},
    {"&Help", "&Home Page", "", "Register1", &F::Register1Click, false},
    {"&Help", "Email...", "", "Email1", &F::Email1Click, true},
    {"&Help", "&About", "", "About1", &F::About1Click, false},
};

}  // namespace

// The span refers to a constexpr array with static storage, so it stays valid for as long as the
// program runs.
std::span<const MenuCommand> MenuCommands() {
  return kMenu;
}

}  // namespace dorix
