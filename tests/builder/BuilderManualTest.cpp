// The words the program ships beside its windows: the manual that F1 opens, and the man
// pages, kept true to the menu and the command line.
#include <QRegularExpression>
#include <QtTest>

#include "builder/window/BuilderMenu.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::ReadFile;
using dorix::test::SourceDir;

class BuilderManualTest : public QObject {
  Q_OBJECT

  static QString Manual() { return QString::fromUtf8(ReadFile(SourceDir() + "/data/manual/index.html")); }
  static QString ManPage(const char* name) {
    return QString::fromUtf8(ReadFile(SourceDir() + "/packaging/man/" + name));
  }

 private slots:
  // The build lays it beside the program, where F1 finds it.
  void manualLiesBesideTheProgram() {
    QVERIFY(!Manual().isEmpty());
    QCOMPARE(QString::fromUtf8(ReadFile(BuildDir() + "/manual/index.html")), Manual());
  }

  // Each step, building and sharing a saver, the Screen Saver panel and the idle
  // watcher have a section of their own, which the contents link to.
  void manualCoversEverything() {
    const QString manual = Manual();
    for (const char* id : {"images", "music", "effects", "options", "build", "projects", "sharing", "panel",
                           "idle", "keyboard"}) {
      QVERIFY2(manual.contains(QString("<h2 id=\"%1\">").arg(id)), id);
      QVERIFY2(manual.contains(QString("<a href=\"#%1\">").arg(id)), id);
    }
    QVERIFY(manual.contains("dorixsaver --screen-saver"));
    QVERIFY(manual.contains("dorixidle"));
  }

  // Every key of the menu is in the manual's list of keys.
  void manualNamesEveryKeyOfTheMenu() {
    const QString manual = Manual();
    for (const dorix::MenuCommand& c : dorix::MenuCommands()) {
      if (!*c.key) continue;
      QVERIFY2(manual.contains(QString("<kbd>%1</kbd>").arg(c.key)), c.key);
    }
  }

  // The man pages name the program as its windows do, and dorixsaver's lists every face.
  void manPagesSpeakOfTheProgramAsItsWindowsDo() {
    for (const char* page : {"dorixsaver.1", "dorixtool.1", "dorixidle.1"}) {
      const QString text = ManPage(page);
      QVERIFY2(!text.isEmpty(), page);
      QVERIFY2(!text.contains("Dorix Saver"), page);
      QVERIFY2(text.contains("Mavro Screen Saver Builder"), page);
    }
    const QString saver = ManPage("dorixsaver.1");
    QVERIFY(saver.count(QRegularExpression(R"(\\-\\-screen\\-saver)")) >= 2);  // synopsis, options
    QVERIFY(saver.contains("manual/index.html"));
  }
};

QTEST_GUILESS_MAIN(BuilderManualTest)
#include "BuilderManualTest.moc"
