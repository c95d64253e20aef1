#include <QtTest>

#include "builder/project/InstallScript.h"
#include "installer/InstalledSaver.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using namespace dorix::builder;
using dorix::IniFile;
using dorix::test::BuildDir;
using dorix::test::SaverMachine;
using dorix::test::SourceDir;

namespace {

const char* const kDemo[] = {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp"};

}  // namespace

// From a project to an installer, installed into a scratch HOME, run, and taken away
// again: the builder's script writer, dorixbuild.exe, the installer and its uninstaller.
class InstallerEndToEndTest : public QObject {
  Q_OBJECT

  SaverMachine m_;

 private slots:
  void initTestCase() { QVERIFY2(m_.Start(), qPrintable(m_.Error())); }

  void buildInstallRunUninstall() {
    const dorix::test::Scratch& dir = m_.Dir();
    // The builder's folder: the program under the name every build ships, its catalogue.
    QDir().mkpath(QString::fromStdString(dir.Path("builder")));
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/DorixSaver.scr"),
                        QString::fromStdString(dir.Path("builder/DorixSaver.scr"))));
    dir.Write("builder/DorixSaver.001", "[Arc Wiping]\nLeft=1\n");
    dir.Write("builder/Compile/.keep", "");
    dir.Write("builder/work.002",
              "[Set]\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=1\n[Caption]\nPosition=3\n"
              "AddtionalText=Demo\n");

    dorix::Random random(1);
    const BuildNames names = MakeBuildNames(dir.Path("out/demo"), "Demo Show", dir.Path("builder/"),
                                            dir.Path("builder/"), BuildDir() + "/", random);
    BuildProject project;
    IniFile working(dir.Path("builder/work.002"));
    project.working = &working;
    project.author = "Jane Example";
    project.website = "http://";
    std::vector<std::string> pictures;
    for (const char* p : kDemo) pictures.push_back(SourceDir() + "/data/demo/" + p);
    project.pictures = pictures;
    project.music = {SourceDir() + "/data/demo/Tune.mid"};
    project.readme = "A demo show.";
    WriteInstallScript(names, project);

    int code = -1;
    const QString built =
        m_.Run(BuildDir() + "/Compile/dorixbuild.exe", {QString::fromStdString(names.ScriptFile())}, &code);
    QVERIFY2(code == 0 && built.trimmed().endsWith("0 " + QString::fromStdString(names.outputFile)),
             qPrintable(built));
    CleanUpBuildFiles(names);

    // Installing: no terminal, no root, a scratch HOME.
    const QString installed = m_.Run(names.outputFile, {}, &code);
    QVERIFY2(code == 0, qPrintable(installed));
    QVERIFY2(installed.contains("Demo Show is installed."), qPrintable(installed));
    const QString problems = dorix::test::InstallProblems(
        m_, "Demo Show", "DemoShow~1.scr", {std::begin(kDemo), std::end(kDemo)}, "Tune.mid", "Jane Example");
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(IniFile(m_.Sys("Demo Show.002")).ReadString("Caption", "AddtionalText", ""),
             std::string("Demo"));

    // The installed saver finds its pictures through registry.ini and sample/.
    QVERIFY(dorix::test::PicturesShown(m_, "Demo Show", pictures) >= 2);
    // /c: its own settings dialog.
    const QString dialog = dorix::test::SettingsDialogProblems(m_, "Demo Show");
    QVERIFY2(dialog.isEmpty(), qPrintable(dialog));
    // And away again.
    const QString removed = dorix::test::UninstallProblems(m_, "Demo Show", "DemoShow~1.scr");
    QVERIFY2(removed.isEmpty(), qPrintable(removed));
  }
};

QTEST_GUILESS_MAIN(InstallerEndToEndTest)
#include "InstallerEndToEndTest.moc"
