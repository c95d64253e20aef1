#include <QtTest>

#include "installer/InstalledSaver.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

using dorix::IniFile;
using dorix::test::kDemoPictures;
using dorix::test::kDemoTune;
using dorix::test::SaverMachine;
using dorix::test::SourceDir;

// From a project to an installer, installed into a scratch HOME, run, and taken away
// again: the builder's script writer, dorixbuild.exe, the installer and its uninstaller.
class InstallerEndToEndTest : public QObject {
  Q_OBJECT

  SaverMachine m_;

 private slots:
  void initTestCase() { QVERIFY2(m_.Start(), qPrintable(m_.Error())); }

  void buildInstallRunUninstall() {
    QString said;
    const std::string installer = dorix::test::BuildDemoInstaller(m_.Dir(), "Demo Show", &said);
    QVERIFY2(!installer.empty(), qPrintable(said));
    std::vector<std::string> pictures;
    for (const auto& p : kDemoPictures) pictures.push_back(SourceDir() + "/data/demo/" + p);
    int code = -1;

    // Installing: no terminal, no root, a scratch HOME.
    const QString installed = m_.Run(installer, {}, &code);
    QVERIFY2(code == 0, qPrintable(installed));
    QVERIFY2(installed.contains("Demo Show is installed."), qPrintable(installed));
    const QString problems = dorix::test::InstallProblems(m_, "Demo Show", "DemoShow~1.scr", kDemoPictures,
                                                          kDemoTune, "Jane Example");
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
