// The builder as a screen reader sees it: the real program on a virtual X server with
// Qt's accessibility bridge, on a session bus of its own, its tree read through AT-SPI
// (python3-pyatspi, as Orca reads it). Every control a reader stops at has a name, and
// the steps, the lists and the small arrow buttons are there by name and role.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <set>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::ReadFile;
using dorix::test::Scratch;
using dorix::test::SourceDir;
using dorix::test::Xvfb;

namespace {

struct Accessible {
  int depth = 0;
  QString role;
  QString name;
  bool showing = false;
  bool focusable = false;
};

}  // namespace

class BuilderAccessibilityEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;

 private slots:
  void initTestCase() { QVERIFY2(x_.Start(1366, 768), qPrintable(x_.Error())); }

  void everyControlHasANameAndARole() {
    // Debian's Python, which python3-pyatspi is for, before another one on the PATH.
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
        QProcess::execute(python, {"-c", "import pyatspi"}) != 0)
      QSKIP("needs dbus-run-session and python3-pyatspi (scripts/install-deps.sh)");
    Scratch dir;
    const std::string build = BuildDir() + "/";
    QVERIFY(QFile::copy(QString::fromStdString(build + "dorixsaver"),
                        QString::fromStdString(dir.Path("dorixsaver"))));
    for (const char* f : {"DorixSaver.001", "DorixSaver.003"}) dir.Write(f, ReadFile(build + f));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x_.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.Path("config")));
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess run;
    run.setProcessEnvironment(env);
    // The program and the reader on one bus; the program goes when the reader is done.
    run.start("dbus-run-session",
              {"--", "sh", "-c",
               "\"$0\" & pid=$!; \"$2\" \"$1\" dorixsaver 20; s=$?; kill $pid; wait $pid; exit $s",
               QString::fromStdString(dir.Path("dorixsaver")),
               QString::fromStdString(SourceDir() + "/tests/builder/accessible_tree.py"), python});
    QVERIFY(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(run.exitCode() == 0, qPrintable(out + QString::fromUtf8(run.readAllStandardError())));

    std::vector<Accessible> tree;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = line.split('\t');
      if (f.size() == 5) tree.push_back({f[0].toInt(), f[1], f[2], f[3] == "1", f[4] == "1"});
    }
    // The roles a reader stops at, each with the name it reads out.
    const std::set<QString> stops{"push button", "toggle button", "check box",     "radio button",
                                  "list",        "tree",          "page tab list", "tree table",
                                  "text",        "entry",         "combo box",     "scroll bar",
                                  "spin button", "page tab",      "slider",        "progress bar"};
    QStringList unnamed;
    std::set<std::pair<QString, QString>> shown;
    for (const Accessible& a : tree) {
      if (!stops.count(a.role)) continue;
      // On screen, or on another step and reached with the keys there; a list's own
      // scroll bars while the list is hidden are neither.
      if (a.name.trimmed().isEmpty() && (a.showing || a.focusable)) unnamed << a.role;
      if (a.showing) shown.insert({a.role, a.name});
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ") + "\n" + out));
    const auto showing = [&](const QString& name, std::initializer_list<const char*> roles) {
      for (const char* role : roles)
        if (shown.count({role, name})) return true;
      return false;
    };
    // The steps are page tabs, in a list of them.
    for (const char* step : {"Images", "Music", "Effects", "Options", "Build"})
      QVERIFY2(showing(step, {"page tab"}), step);
    QVERIFY(shown.count({"page tab list", "Steps"}));
    for (const char* button :
         {"Move Up", "Move Down", "Next step", "Add", "Remove", "Clear", "Preview", "OK", "Cancel"})
      QVERIFY2(showing(button, {"push button"}), button);
    QVERIFY2(showing("Pictures", {"list"}), qPrintable(out));
  }
};

QTEST_GUILESS_MAIN(BuilderAccessibilityEndToEndTest)
#include "BuilderAccessibilityEndToEndTest.moc"
