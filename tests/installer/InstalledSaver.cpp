/*
 * Helpers for end-to-end installer tests. SaverMachine sets up a private 640x480 X display and
 * environment, then starts programs either directly with a scratch home or through chroot under
 * root_ as a given user. Start or StartIn must run before Launch, Run, Shot or WatcherPid, because
 * env_ stays empty until then. BuildDemoInstaller builds a demo installer with the builder.
 * InstallProblems, SettingsDialogProblems and UninstallProblems return a newline-joined list of
 * what is wrong, empty when all is well. PicturesShown counts how many distinct pictures appear on
 * screen.
 */
#include "installer/InstalledSaver.h"

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <cstdlib>
#include <set>

#include "builder/project/InstallScript.h"
#include "platform/IniFile.h"

namespace dorix::test {

namespace {

// The mean colour of a small square around a point.
QColor MeanAround(const QImage& image, QPoint centre, int radius = 4) {
  // Only pixels inside the image are counted. With radius 4 at corner (0,0), 25 of the 81
  // positions count.
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
      if (image.valid(x, y)) {
        const QColor c = image.pixelColor(x, y);
        r += c.red();
        g += c.green();
        b += c.blue();
        ++n;
      }
  // If no pixel falls inside the image, an invalid colour is returned.
  return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool Near(QColor a, QColor b) {
  // Each channel must lie within 23 levels of the other colour.
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

bool Exists(const std::string& path) {
  return QFileInfo::exists(QString::fromStdString(path));
}

}  // namespace

SaverMachine::~SaverMachine() {
  // Stops the watcher an installation started so it does not outlive the test. If Start never ran,
  // WatcherPid is 0 and nothing is sent.
  if (const qint64 pid = WatcherPid()) ::kill(static_cast<pid_t>(pid), SIGTERM);
}

qint64 SaverMachine::WatcherPid() const {
  // An empty environment means Start never ran, which is reported as no watcher.
  if (env_.isEmpty()) return 0;
  QProcess status;
  // A receiver's machine asks its own watcher, which the installation laid down.
  Prepare(status, root_.empty() ? BuildDir() + "/dorixidle" : Sys("dorixidle"), {"--status"});
  status.start();
  if (!status.waitForFinished(10000) || status.exitCode() != 0) return 0;
  // A timeout, failing exit or non-numeric output all give 0, because toLongLong returns 0 on
  // failure.
  return status.readAllStandardOutput().trimmed().toLongLong();
}

bool SaverMachine::Start() {
  // The size matters: PicturesShown samples the screen centre at (320, 240).
  if (!x_.Start(640, 480)) return false;
  env_ = QProcessEnvironment::systemEnvironment();
  // A session of its own: the watcher an installation starts belongs to it.
  QDir().mkpath(QString::fromStdString(dir_->Path("run")));
  // The runtime folder is made owner-only, as the XDG runtime directory rules require.
  QFile::setPermissions(QString::fromStdString(dir_->Path("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_->Path("run")));
  // With Wayland removed and xcb forced, Qt programs draw on the private X display.
  env_.remove("WAYLAND_DISPLAY");
  env_.insert("DISPLAY", x_.Display());
  env_.insert("QT_QPA_PLATFORM", "xcb");
  env_.insert("SDL_AUDIODRIVER", "dummy");
  // root_ is still empty during Start, even from StartIn, so these paths are always the scratch
  // home. In chroot mode, Prepare builds its own environment instead.
  env_.insert("HOME", QString::fromStdString(Home()));
  env_.insert("XDG_CONFIG_HOME", QString::fromStdString(Home(".config")));
  env_.insert("XDG_DATA_HOME", QString::fromStdString(Home(".local/share")));
  env_.insert("TMPDIR", QString::fromStdString(dir_->Path("tmp")));
  QDir().mkpath(QString::fromStdString(dir_->Path("tmp")));
  return true;
}

bool SaverMachine::StartIn(const std::string& root, const QString& user) {
  if (!Start()) return false;
  root_ = root;
  user_ = user;
  return true;
}

std::string SaverMachine::Home(const std::string& rel) const {
  // For example, root "/r", user "u" and rel ".config" give "/r/home/u/.config".
  return root_.empty() ? dir_->Path("home/" + rel) : root_ + "/home/" + user_.toStdString() + "/" + rel;
}

std::string SaverMachine::Inside(const std::string& path) const {
  // "/r/home/u" becomes "/home/u". The trailing slash in the test keeps "/rx/..." unchanged, and
  // paths outside the root pass through as they are.
  return !root_.empty() && path.starts_with(root_ + "/") ? path.substr(root_.size()) : path;
}

void SaverMachine::Prepare(QProcess& p, const std::string& program, const QStringList& args) const {
  if (root_.empty()) {
    p.setProcessEnvironment(env_);
    p.setProgram(QString::fromStdString(program));
    p.setArguments(args);
    return;
  }
  const QString home = QString::fromStdString(Inside(Home()));
  // env -i clears the environment, so the program sees only the listed variables, with paths as
  // seen inside the root. SDL audio goes to sound.raw in the home.
  QStringList command{"--userspec=" + user_ + ":" + user_,
                      QString::fromStdString(root_),
                      "env",
                      "-i",
                      "HOME=" + home,
                      "USER=" + user_,
                      "LOGNAME=" + user_,
                      "PATH=/usr/local/bin:/usr/bin:/bin",
                      "DISPLAY=" + x_.Display(),
                      "XDG_RUNTIME_DIR=" + home + "/.run",
                      "SDL_AUDIODRIVER=disk",
                      "SDL_DISKAUDIOFILE=" + home + "/sound.raw",
                      QString::fromStdString(Inside(program))};
  // Only chroot itself runs with this process's environment.
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.setProgram("chroot");
  p.setArguments(command + args);
}

void SaverMachine::UseForThisProcess() const {
  // This process takes the machine's home, folders and display, so code under test run in-process
  // uses them. Start must have filled env_ first.
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "XDG_RUNTIME_DIR", "DISPLAY"})
    qputenv(name, env_.value(name).toUtf8());
}

QProcess* SaverMachine::Launch(const std::string& program, const QStringList& args, QObject* parent) {
  // The caller, or the given parent, owns the returned process.
  auto* p = new QProcess(parent);
  Prepare(*p, program, args);
  p->start();
  return p;
}

QString SaverMachine::Run(const std::string& program, const QStringList& args, int* exitCode) {
  QProcess p;
  Prepare(p, program, args);
  p.start();
  if (!p.waitForFinished(120000)) p.kill();
  p.waitForFinished();
  // After 120 seconds the process is killed. The second wait reaps it, and a kill or crash reports
  // -1. The result is standard output followed by standard error.
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QImage SaverMachine::Shot() {
  return QImage::fromData(ScreenPng(env_), "PNG");
}

std::string BuildDemoInstaller(const Scratch& dir, const std::string& saver, QString* error) {
  // The builder's folder: the program under the name every build ships, its catalogue.
  QDir().mkpath(QString::fromStdString(dir.Path("builder")));
  QFile::copy(QString::fromStdString(BuildDir() + "/DorixSaver.scr"),
              QString::fromStdString(dir.Path("builder/DorixSaver.scr")));
  dir.Write("builder/DorixSaver.001", "[Arc Wiping]\nLeft=1\n");
  dir.Write("builder/Compile/.keep", "");
  dir.Write("builder/work.002",
            "[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=1\n[Caption]\nPosition=3\n"
            "AddtionalText=Demo\n");
  // A fixed seed makes the build names the same on every run.
  Random random(1);
  const builder::BuildNames names = builder::MakeBuildNames(dir.Path("out/demo"), saver, dir.Path("builder/"),
                                                            dir.Path("builder/"), BuildDir() + "/", random);
  builder::BuildProject project;
  IniFile working(dir.Path("builder/work.002"));
  project.working = &working;
  project.author = "Jane Example";
  project.website = "http://";
  for (const std::string& p : kDemoPictures) project.pictures.push_back(SourceDir() + "/data/demo/" + p);
  project.music = {SourceDir() + "/data/demo/" + kDemoTune};
  project.readme = "A demo show.";
  builder::WriteInstallScript(names, project);
  QProcess compile;
  compile.start(QString::fromStdString(BuildDir() + "/Compile/dorixbuild.exe"),
                {QString::fromStdString(names.ScriptFile())});
  compile.waitForFinished(300000);
  const QString said = QString::fromUtf8(compile.readAllStandardOutput());
  builder::CleanUpBuildFiles(names);
  // Success needs exit code 0 and output ending in "0 " plus the output file. Otherwise the output
  // goes to *error and an empty path is returned.
  if (compile.exitCode() != 0 || !said.trimmed().endsWith("0 " + QString::fromStdString(names.outputFile))) {
    *error = said;
    return {};
  }
  return names.outputFile;
}

QString InstallProblems(const SaverMachine& m, const std::string& saver, const std::string& shortName,
                        const std::vector<std::string>& pictures, const std::string& music,
                        const std::string& author) {
  QStringList wrong;
  std::vector<std::string> files = {m.Sys(saver + ".scr"),
                                    m.Sys(saver + ".002"),
                                    m.Sys("DorixSaver.001"),
                                    m.Sys("mpegdll.dll"),
                                    m.Sys("PASSWORD.CPL"),
                                    m.Sys("MPR.DLL"),
                                    m.Sys("dorixidle"),
                                    m.Home(".config/autostart/dorixidle.desktop"),
                                    m.App(saver, "sample/" + music),
                                    m.App(saver, "Readme.txt"),
                                    m.App(saver, "unins000.exe"),
                                    m.Home(".local/share/applications/" + saver + "/" + saver + ".desktop"),
                                    m.Home("Desktop/" + saver + ".desktop")};
  for (const std::string& p : pictures) files.push_back(m.App(saver, "sample/" + p));
  for (const std::string& f : files)
    if (!Exists(f)) wrong << QString::fromStdString("missing " + f);

  const std::string app = m.App(saver);
  const IniFile registry(m.Home(".config/dorixsaver/registry.ini"));
  const std::string installDir = registry.ReadString("Software\\Quillon\\" + saver, "@", "");
  // The last character of App(saver) is dropped, and the result is compared in the form seen
  // inside the root.
  if (installDir != m.Inside(app.substr(0, app.size() - 1)))
    wrong << QString::fromStdString("registry.ini gives " + installDir);
  const std::string active =
      IniFile(m.Home(".config/dorixsaver/system.INI")).ReadString("boot", "SCRNSAVE.EXE", "");
  // The active saver must be the short name, as seen inside the root.
  if (active != m.Inside(m.Sys(shortName))) wrong << QString::fromStdString("system.INI gives " + active);
  if (IniFile(m.Home(".config/dorixsaver/registry.ini"))
          .ReadString("Control Panel\\desktop", "ScreenSaveActive", "") != "1")
    wrong << "ScreenSaveActive is not 1";
  if (m.WatcherPid() == 0) wrong << "no idle watcher runs for the session";
  const QByteArray readme = ReadFile(m.Home(".local/share/applications/" + saver + "/Readme.desktop"));
  if (!readme.contains("Exec=xdg-open \"" + QByteArray::fromStdString(m.Inside(m.App(saver, "Readme.txt"))) +
                       "\"\n"))
    wrong << "readme launcher: " + QString::fromUtf8(readme);
  const IniFile settings(m.Sys(saver + ".002"));
  if (settings.ReadString("Set", "Author", "") != author) wrong << "no author in the settings";
  // The Pictures section must hold one entry per picture.
  if (settings.ReadSection("Pictures").size() != pictures.size()) wrong << "pictures in the settings";
  return wrong.join('\n');
}

int PicturesShown(SaverMachine& m, const std::string& saver, const std::vector<std::string>& pictures,
                  const std::function<void(qint64)>& whileShowing) {
  // Each picture's reference is the mean of a 25x25 square at its centre. If any picture cannot be
  // read, the result is -1.
  std::vector<QColor> centres;
  for (const std::string& p : pictures) {
    const QImage image(QString::fromStdString(p));
    if (image.isNull()) return -1;
    centres.push_back(MeanAround(image, image.rect().center(), 12));
  }
  QProcess* show = m.Launch(m.Sys(saver + ".scr"), {"/s"}, nullptr);
  std::set<int> seen;
  QElapsedTimer t;
  t.start();
  // Polls every 150 ms until two distinct pictures have matched, or 30 seconds pass.
  while (seen.size() < 2 && t.elapsed() < 30000) {
    const QImage shot = m.Shot();
    if (!shot.isNull()) {
      // A 9x9 square at the screen centre is compared with every reference.
      const QColor c = MeanAround(shot, {320, 240});
      for (size_t i = 0; i < centres.size(); ++i)
        if (Near(c, centres[i])) {
          // whileShowing runs once, at the first match, with the show's process id.
          if (seen.empty() && whileShowing) whileShowing(show->processId());
          seen.insert(int(i));
        }
    }
    QTest::qWait(150);
  }
  show->terminate();
  // The show gets 10 seconds to end after terminate before it is killed.
  if (!show->waitForFinished(10000)) show->kill();
  delete show;
  return int(seen.size());
}

QString SettingsDialogProblems(SaverMachine& m, const std::string& saver) {
  std::unique_ptr<QProcess> dialog(m.Launch(m.Sys(saver + ".scr"), {"/c"}, nullptr));
  const QString window = WaitForWindow(m.Env(), "^Setting$");
  if (window.isEmpty()) {
    // The dialog is killed and reaped before returning, so none is left open.
    dialog->kill();
    dialog->waitForFinished();
    return "the settings dialog did not appear";
  }
  // Focus and key apart: the window closes on the press, and a chained call would lose
  // the release, leaving the key held in the X server.
  RunTool(m.Env(), "xdotool", {"windowfocus", "--sync", window});
  RunTool(m.Env(), "xdotool", {"key", "Escape"});
  if (!dialog->waitForFinished(10000)) {
    dialog->kill();
    dialog->waitForFinished();
    return "Escape did not close the settings dialog";
  }
  return {};
}

QString UninstallProblems(SaverMachine& m, const std::string& saver, const std::string& shortName) {
  int code = -1;
  const QString removed = m.Run(m.App(saver, "unins000.exe"), {}, &code);
  // A code of -1 means the uninstaller was killed or crashed.
  if (code != 0) return "the uninstaller failed: " + removed;
  QStringList wrong;
  for (const auto& f :
       {m.Sys(saver + ".scr"), m.Sys(saver + ".002"), m.Sys(shortName), m.App(saver),
        m.Home("Desktop/" + saver + ".desktop"), m.Home(".local/share/applications/" + saver)})
    if (Exists(f)) wrong << QString::fromStdString("still there: " + f);
  // The catalogue is expected to stay after uninstalling.
  if (!Exists(m.Sys("DorixSaver.001"))) wrong << "the catalogue went, though it is never uninstalled";
  // The last saver took the modules with it.
  for (const char* module : {"PASSWORD.CPL", "MPR.DLL", "mpegdll.dll", "dorixidle"})
    if (Exists(m.Sys(module))) wrong << QString("%1 stayed with no saver left to use it").arg(module);
  // The saver's section must be gone from registry.ini.
  if (IniFile(m.Home(".config/dorixsaver/registry.ini")).SectionExists("Software\\Quillon\\" + saver))
    wrong << "the registry key stayed";
  if (IniFile(m.Home(".config/dorixsaver/system.INI")).ValueExists("boot", "SCRNSAVE.EXE"))
    wrong << "system.INI still names a saver";
  if (Exists(m.Home(".config/autostart/dorixidle.desktop")))
    wrong << "the idle watcher still starts with the session";
  return wrong.join('\n');
}

}  // namespace dorix::test
