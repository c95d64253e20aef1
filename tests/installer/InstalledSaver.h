#pragma once

// A machine for installers built by dorixbuild.exe: a scratch HOME with its XDG folders,
// a virtual X server, and the checks that an installed saver is complete, shows its
// pictures, opens its own settings dialog, and is gone after its uninstaller ran.
// Checks give back what is wrong, empty when all is well. The machine is this one, or
// another Debian release mounted in a folder (a receiver's), where everything runs as
// a plain user of that root with nothing of this machine's environment.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace dorix::test {

class SaverMachine {
 public:
  ~SaverMachine();
  // Starts the X server; false with the reason in Error().
  bool Start();
  // The same for a receiver's machine mounted at root (its /tmp/.X11-unix this
  // machine's): programs run there as user, whose home is root/home/user, with the
  // environment a desktop session gives (HOME, USER, PATH, DISPLAY, XDG_RUNTIME_DIR)
  // and sound written to the file Home("sound.raw").
  bool StartIn(const std::string& root, const QString& user);
  // A path of this machine as programs see it inside the receiver's root.
  std::string Inside(const std::string& path) const;
  // The pid of the idle watcher that an installation started for this machine's session
  // (its own display and runtime folder); 0 when none runs.
  qint64 WatcherPid() const;
  QString Error() const { return x_.Error(); }
  const QProcessEnvironment& Env() const { return env_; }
  // Points this process's own HOME and XDG folders at the scratch ones, and its display at
  // the virtual one, so that what it starts (an installer tested from the builder)
  // installs there too and starts its idle watcher for that session.
  void UseForThisProcess() const;

  const Scratch& Dir() const { return *dir_; }
  std::string Home(const std::string& rel = {}) const;
  // The installed savers' system folder, and the installation folder of a saver.
  std::string Sys(const std::string& name = {}) const { return Home(".local/lib/dorixsaver/" + name); }
  std::string App(const std::string& saver, const std::string& rel = {}) const {
    return Home(".local/share/dorixsaver/apps/" + saver + "/" + rel);
  }

  // program by its path on this machine.
  QProcess* Launch(const std::string& program, const QStringList& args, QObject* parent);
  // Runs to the end (two minutes at most): its output and error output.
  QString Run(const std::string& program, const QStringList& args, int* exitCode = nullptr);
  QImage Shot();

 private:
  void Prepare(QProcess& p, const std::string& program, const QStringList& args) const;

  Xvfb x_;
  std::unique_ptr<Scratch> dir_ = std::make_unique<Scratch>();
  QProcessEnvironment env_;
  std::string root_;  // a receiver's machine, or empty for this one
  QString user_;
};

// The demo's pictures (file names in data/demo/) and its MIDI tune, as a show.
inline const std::vector<std::string> kDemoPictures = {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp"};
inline const char kDemoTune[] = "Tune.mid";

// The demo built into an installer for a saver of that name, as the builder's Build
// does it: the script written by the builder's project code in a builder's folder below
// dir, and the build's dorixbuild.exe run on it. The installer's path, or empty with
// what the compiler said in *error.
std::string BuildDemoInstaller(const Scratch& dir, const std::string& saver, QString* error);

// What a saver installed from a project with pictures (file names), one music file and
// a readme must have laid down: its files, launchers, registry value, system.INI entry
// (shortName: the 8.3 form of its .scr) and its settings.
QString InstallProblems(const SaverMachine& m, const std::string& saver, const std::string& shortName,
                        const std::vector<std::string>& pictures, const std::string& music,
                        const std::string& author);
// Runs the installed saver with /s and watches the screen until it has shown two of the
// pictures (full paths of the originals); how many it showed. whileShowing, when given,
// is called with the show's process id once the first picture is on the screen.
int PicturesShown(SaverMachine& m, const std::string& saver, const std::vector<std::string>& pictures,
                  const std::function<void(qint64)>& whileShowing = {});
// Runs it with /c: its "Setting" window appears and Escape closes it.
QString SettingsDialogProblems(SaverMachine& m, const std::string& saver);
// Runs its uninstaller and checks that everything but the catalogue went.
QString UninstallProblems(SaverMachine& m, const std::string& saver, const std::string& shortName);

}  // namespace dorix::test
