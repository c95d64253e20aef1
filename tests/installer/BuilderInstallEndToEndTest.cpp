// The whole program: the demo project in the builder's window, Build with the real
// dorixbuild.exe, the installation tested from the success question into a scratch
// HOME, the installed saver showing its pictures and its own settings dialog under a
// virtual X server, and its uninstaller taking it away again.
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "builder/WindowHarness.h"
#include "builder/window/SaverBuildPage.h"
#include "installer/InstalledSaver.h"
#include "platform/IniFile.h"

using namespace dorix;
using dorix::test::BuildDir;
using dorix::test::ChooseFile;
using dorix::test::SaverMachine;
using dorix::test::ShownBuilder;
using dorix::test::SourceDir;

namespace {

const char* const kDemo[] = {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp"};

}  // namespace

class BuilderInstallEndToEndTest : public QObject {
  Q_OBJECT

  SaverMachine m_;

 private slots:
  void initTestCase() {
    QVERIFY2(m_.Start(), qPrintable(m_.Error()));
    m_.UseForThisProcess();
  }

  void buildFromTheWindowInstallRunUninstall() {
    const dorix::test::Scratch& dir = m_.Dir();
    // The builder as `make run` lays it out: the program's folder is the build tree
    // (the saver, its catalogue and modules); its installation folder holds the demo
    // project's media in sample/ and Compile/ with the compiler.
    const QString builder = QString::fromStdString(dir.Path("builder"));
    QDir().mkpath(builder + "/Compile");
    QDir().mkpath(builder + "/sample");
    QVERIFY(QFile::link(QString::fromStdString(BuildDir() + "/Compile/dorixbuild.exe"),
                        builder + "/Compile/dorixbuild.exe"));
    std::vector<std::string> pictures;
    for (const char* name : {"Sunset.jpg", "Lagoon.jpg", "Meadow.gif", "Dusk.bmp", "Tune.mid"}) {
      const QString from = QString::fromStdString(SourceDir() + "/data/demo/" + name);
      QVERIFY(QFile::copy(from, builder + "/sample/" + name));
    }
    for (const char* name : kDemo) pictures.push_back(SourceDir() + "/data/demo/" + name);
    QVERIFY(
        QFile::copy(QString::fromStdString(SourceDir() + "/data/demo-project.dor"), builder + "/work.002"));

    SaverContext ctx;
    ctx.Location.SaverName = "dorixsaver";
    ctx.Location.ExeDir = BuildDir() + "/";
    ctx.Location.InstallDir = dir.Path("builder/");
    ctx.Location.SettingsFileName = dir.Path("builder/work.002");
    LoadSettingsFile(ctx);
    ShownBuilder w(ctx);
    SaverBuildPage* page = w.form->BuildPage;
    QCOMPARE(w.form->Model().Images().Count(), 4);
    w.form->BuildProjectClick();
    page->NameEdit->setText("Demo Show");
    page->AuthorEdit->setText("Jane Example");
    page->ReadmeMemo->setPlainText("A demo show.");

    // Build, the output named in its dialog; Yes to testing the installation.
    ChooseFile(QString::fromStdString(dir.Path("out/demo")));
    QDir().mkpath(QString::fromStdString(dir.Path("out")));
    bool asked = false;
    auto* answer = new QTimer(this);
    answer->setInterval(20);
    connect(answer, &QTimer::timeout, [&asked, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      answer->stop();
      asked = box->text() == "Build Successful, Would you like to test the installation now?";
      box->button(asked ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    answer->start();
    page->BuildButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->BuildButton->isEnabled(), 120000);
    QVERIFY2(asked, qPrintable(page->StatusMemo->toPlainText()));
    QVERIFY(QFile::exists(QString::fromStdString(dir.Path("out/demo.exe"))));
    QVERIFY(!QFile::exists(builder + "/Compile/temp.iss"));
    // The installer's report in the status memo.
    QTRY_VERIFY2_WITH_TIMEOUT(page->StatusMemo->toPlainText().contains("Demo Show is installed."),
                              qPrintable(page->StatusMemo->toPlainText()), 120000);

    const QString problems = dorix::test::InstallProblems(
        m_, "Demo Show", "DemoShow~1.scr", {std::begin(kDemo), std::end(kDemo)}, "Tune.mid", "Jane Example");
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // The project's captions reach the built saver.
    QCOMPARE(
        QString::fromStdString(IniFile(m_.Sys("Demo Show.002")).ReadString("Caption", "AddtionalText", "")),
        QString("Demo show: "));

    QVERIFY(dorix::test::PicturesShown(m_, "Demo Show", pictures) >= 2);
    const QString dialog = dorix::test::SettingsDialogProblems(m_, "Demo Show");
    QVERIFY2(dialog.isEmpty(), qPrintable(dialog));
    const QString removed = dorix::test::UninstallProblems(m_, "Demo Show", "DemoShow~1.scr");
    QVERIFY2(removed.isEmpty(), qPrintable(removed));
  }
};

QTEST_MAIN(BuilderInstallEndToEndTest)
#include "BuilderInstallEndToEndTest.moc"
