#include <sys/stat.h>

#include <set>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "builder/InstallScript.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using namespace dorix::builder;
using dorix::IniFile;
using dorix::test::BuildDir;
using dorix::test::Scratch;
using dorix::test::SourceDir;
using dorix::test::Xvfb;

namespace {

const char* const kDemo[] = {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp"};

// The mean colour of a small square around a point.
QColor MeanAround(const QImage& image, QPoint centre, int radius = 4) {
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
  return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

}  // namespace

// From a project to an installer, installed into a scratch HOME, run, and taken away
// again: the builder's script writer, dorixbuild.exe, the installer and its uninstaller.
class InstallerEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  std::unique_ptr<Scratch> dir_;
  QProcessEnvironment env_;

  std::string Home(const std::string& rel = {}) const { return dir_->Path("home/" + rel); }
  std::string Sys(const std::string& name) const { return Home(".local/lib/dorixsaver/" + name); }
  std::string App(const std::string& rel = {}) const {
    return Home(".local/share/dorixsaver/apps/Demo Show/" + rel);
  }

  QProcess* Start(const std::string& program, const QStringList& args) {
    auto* p = new QProcess(this);
    p->setProcessEnvironment(env_);
    p->start(QString::fromStdString(program), args);
    return p;
  }

  QString Run(const std::string& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess* p = Start(program, args);
    if (!p->waitForFinished(120000)) p->kill();
    p->waitForFinished();
    if (exitCode) *exitCode = p->exitCode();
    const QString out = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
    delete p;
    return out;
  }

  QImage Shot() {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("import", {"-window", "root", "png:-"});
    p.waitForFinished(10000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(640, 480), qPrintable(x_.Error()));
    dir_ = std::make_unique<Scratch>();
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
    env_.insert("HOME", QString::fromStdString(Home()));
    env_.insert("XDG_CONFIG_HOME", QString::fromStdString(Home(".config")));
    env_.insert("XDG_DATA_HOME", QString::fromStdString(Home(".local/share")));
    env_.insert("TMPDIR", QString::fromStdString(dir_->Path("tmp")));
    QDir().mkpath(QString::fromStdString(dir_->Path("tmp")));
  }

  void buildInstallRunUninstall() {
    // The builder's folder: the program under the name every build ships, its catalogue.
    QDir().mkpath(QString::fromStdString(dir_->Path("builder")));
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/DorixSaver.scr"),
                        QString::fromStdString(dir_->Path("builder/DorixSaver.scr"))));
    dir_->Write("builder/DorixSaver.001", "[Arc Wiping]\nLeft=1\n");
    dir_->Write("builder/Compile/.keep", "");
    dir_->Write("builder/work.002",
                "[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=1\n[Caption]\nPosition=3\n"
                "AddtionalText=Demo\n");

    dorix::Random random(1);
    const BuildNames names = MakeBuildNames(dir_->Path("out/demo"), "Demo Show", dir_->Path("builder/"),
                                            dir_->Path("builder/"), BuildDir() + "/", random);
    BuildProject project;
    IniFile working(dir_->Path("builder/work.002"));
    project.working = &working;
    project.author = "Jane Example";
    project.website = "http://";
    for (const char* p : kDemo) project.pictures.push_back(SourceDir() + "/data/demo/" + p);
    project.music = {SourceDir() + "/data/demo/Tune.mid"};
    project.readme = "A demo show.";
    WriteInstallScript(names, project);

    int code = -1;
    const QString built =
        Run(BuildDir() + "/Compile/dorixbuild.exe", {QString::fromStdString(names.ScriptFile())}, &code);
    QVERIFY2(code == 0 && built.trimmed().endsWith("0 " + QString::fromStdString(names.outputFile)),
             qPrintable(built));
    CleanUpBuildFiles(names);

    // Installing: no terminal, no root, a scratch HOME.
    const QString installed = Run(names.outputFile, {}, &code);
    QVERIFY2(code == 0, qPrintable(installed));
    QVERIFY2(installed.contains("Demo Show is installed."), qPrintable(installed));
    for (const auto& f :
         {Sys("Demo Show.scr"), Sys("Demo Show.002"), Sys("DorixSaver.001"), Sys("mpegdll.dll"),
          Sys("PASSWORD.CPL"), Sys("MPR.DLL"), App("sample/Sunset.jpg"), App("sample/Dusk.bmp"),
          App("sample/Tune.mid"), App("Readme.txt"), App("unins000.exe"),
          Home(".local/share/applications/Demo Show/Demo Show.desktop"), Home("Desktop/Demo Show.desktop")})
      QVERIFY2(QFile::exists(QString::fromStdString(f)), f.c_str());
    const IniFile registry(Home(".config/dorixsaver/registry.ini"));
    QCOMPARE(registry.ReadString("Software\\Quillon\\Demo Show", "@", ""), App().substr(0, App().size() - 1));
    QCOMPARE(IniFile(Home(".config/dorixsaver/system.INI")).ReadString("boot", "SCRNSAVE.EXE", ""),
             Sys("DemoShow~1.scr"));
    const QByteArray readme = dir_->Read("home/.local/share/applications/Demo Show/Readme.desktop");
    QVERIFY2(readme.contains("Exec=xdg-open \"" + QByteArray::fromStdString(App("Readme.txt")) + "\"\n"),
             readme);
    const IniFile settings(Sys("Demo Show.002"));
    QCOMPARE(settings.ReadString("Set", "Author", ""), std::string("Jane Example"));
    QCOMPARE(settings.ReadString("Caption", "AddtionalText", ""), std::string("Demo"));
    QCOMPARE(settings.ReadSection("Pictures").size(), size_t(4));

    // The installed saver finds its pictures through registry.ini and sample/.
    std::vector<QColor> centres;
    for (const char* p : kDemo) {
      const QImage image(QString::fromStdString(SourceDir() + "/data/demo/" + p));
      QVERIFY(!image.isNull());
      centres.push_back(MeanAround(image, image.rect().center(), 12));
    }
    QProcess* show = Start(Sys("Demo Show.scr"), {"/s"});
    std::set<int> seen;
    QElapsedTimer t;
    t.start();
    while (seen.size() < 2 && t.elapsed() < 30000) {
      const QImage shot = Shot();
      if (!shot.isNull()) {
        const QColor c = MeanAround(shot, {320, 240});
        for (size_t i = 0; i < centres.size(); ++i)
          if (Near(c, centres[i])) seen.insert(int(i));
      }
      QTest::qWait(150);
    }
    QVERIFY2(seen.size() >= 2, qPrintable(QString::number(seen.size())));
    show->terminate();
    QVERIFY(show->waitForFinished(10000));

    // /c: its own settings dialog.
    QProcess* dialog = Start(Sys("Demo Show.scr"), {"/c"});
    QString window;
    for (int i = 0; i < 150 && window.isEmpty(); ++i) {
      window =
          Run("xdotool", {"search", "--onlyvisible", "--name", "^Setting$"}).section('\n', 0, 0).trimmed();
      if (window.isEmpty()) QTest::qWait(100);
    }
    QVERIFY2(!window.isEmpty(), "the settings dialog did not appear");
    Run("xdotool", {"windowfocus", "--sync", window, "key", "Escape"});
    QVERIFY(dialog->waitForFinished(10000));

    // And away again.
    const QString removed = Run(App("unins000.exe"), {}, &code);
    QVERIFY2(code == 0, qPrintable(removed));
    for (const auto& f : {Sys("Demo Show.scr"), Sys("Demo Show.002"), Sys("DemoShow~1.scr"), App(),
                          Home("Desktop/Demo Show.desktop"), Home(".local/share/applications/Demo Show")})
      QVERIFY2(!QFileInfo::exists(QString::fromStdString(f)), f.c_str());
    QVERIFY(QFile::exists(QString::fromStdString(Sys("DorixSaver.001"))));  // never uninstalled
    QVERIFY(!IniFile(Home(".config/dorixsaver/registry.ini")).SectionExists("Software\\Quillon\\Demo Show"));
    QVERIFY(!IniFile(Home(".config/dorixsaver/system.INI")).ValueExists("boot", "SCRNSAVE.EXE"));
  }
};

QTEST_GUILESS_MAIN(InstallerEndToEndTest)
#include "InstallerEndToEndTest.moc"
