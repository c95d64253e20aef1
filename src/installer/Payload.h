#pragma once

namespace dorix::installer {

// What an installer carries, relative to the folder it unpacks into. The compiler
// lays these out and the setup program reads them; nothing else is in a payload.
namespace payload {
inline constexpr char kScript[] = "setup.iss";  // the script, Sources pointing into kFiles
inline constexpr char kFiles[] = "files";       // one numbered folder per file
inline constexpr char kSetupProgram[] = "dorixsetup";
inline constexpr char kStarter[] = "start";  // what the installer runs, with sh (Starter.h)
// Everything but the pictures and music (stored as they are), the setup program
// included, in one gzip archive that the starter unpacks.
inline constexpr char kPacked[] = "packed.tar.gz";
// The carried runtime (runtime/<version>/) and, for a MIDI show, its SoundFont, packed
// once by the builder with xz, which kUnpacker (in kPacked) undoes.
inline constexpr char kRuntimeArchive[] = "runtime.tar.xz";
inline constexpr char kSoundFontArchive[] = "soundfont.tar.xz";
inline constexpr char kUnpacker[] = "unxz";
}  // namespace payload

// The setup program under the name it carries once installed, and the record of what
// it laid down, both in {app}.
inline constexpr char kUninstallerName[] = "unins000.exe";
inline constexpr char kManifestName[] = "uninstall.ini";
// The uninstaller started from the menu asks before it removes anything.
inline constexpr char kAskArgument[] = "--ask";

// Programs of the system folder that every saver needs (the password check, the password
// change, and the idle watcher that starts the active saver), shipped with each installer
// from the building machine.
inline constexpr const char* kSaverModules[] = {"PASSWORD.CPL", "MPR.DLL", "dorixidle"};

}  // namespace dorix::installer
