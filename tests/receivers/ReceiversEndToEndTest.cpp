#include <QRegularExpression>
#include <QtTest>

#include "installer/InstalledSaver.h"
#include "receivers/ReceiverRoot.h"
#include "support/TestSupport.h"

using dorix::test::kDemoPictures;
using dorix::test::kDemoTune;
using dorix::test::ReceiverRoot;
using dorix::test::SaverMachine;
using dorix::test::Scratch;
using dorix::test::SourceDir;

namespace {

const char kSaver[] = "Demo Show";
const char kUser[] = "receiver";

}  // namespace

// A saver given away, tried as the people who receive it: the demo show built here into
// an installer, then on clean Debian 11, 12 and 13 desktops (ReceiverRoot) installed by a
// plain user with nothing added, shown with its music, its settings dialog opened, and
// uninstalled. Debian 11 has an older C library than this machine and no Qt 6 at all;
// Debian 13 has newer ones of both.
class ReceiversEndToEndTest : public QObject {
  Q_OBJECT

  Scratch builder_;
  std::string installer_;
  std::vector<std::string> pictures_;

 private slots:
  // The installer, as the builder makes it.
  void initTestCase() {
    QString said;
    installer_ = dorix::test::BuildDemoInstaller(builder_, kSaver, &said);
    QVERIFY2(!installer_.empty(), qPrintable(said));
    for (const auto& p : kDemoPictures) pictures_.push_back(SourceDir() + "/data/demo/" + p);
  }

  void installsShowsAndGoes_data() {
    QTest::addColumn<int>("release");
    for (size_t i = 0; i < dorix::test::Releases().size(); ++i)
      QTest::newRow(dorix::test::Releases()[i].name) << int(i);
  }

  void installsShowsAndGoes() {
    QFETCH(int, release);
    ReceiverRoot root(dorix::test::Releases()[size_t(release)]);
    QString why;
    bool skip = false;
    if (!root.Prepare(&why, &skip)) {
      if (skip) QSKIP(qPrintable(why));
      QFAIL(qPrintable(why));
    }
    QVERIFY2(root.Mount(kUser, &why), qPrintable(why));
    SaverMachine m;
    QVERIFY2(m.StartIn(root.Path(), kUser), qPrintable(m.Error()));

    // Handed over like any download: a file in the user's home, run by that user.
    const std::string given = m.Home("Demo Show.exe");
    QVERIFY(QFile::copy(QString::fromStdString(installer_), QString::fromStdString(given)));
    QVERIFY(root.Give(given));
    int code = -1;
    const QString installed = m.Run(given, {}, &code);
    QVERIFY2(code == 0 && installed.contains("Demo Show is installed."), qPrintable(installed));
    const QString problems =
        dorix::test::InstallProblems(m, kSaver, "DemoShow~1.scr", kDemoPictures, kDemoTune, "Jane Example");
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    // Its pictures on the screen, its music played, and nothing in the show that is not
    // its own: every library it maps comes from what it carried.
    QStringList foreign;
    const int shown = dorix::test::PicturesShown(m, kSaver, pictures_, [&](qint64 pid) {
      const QString maps = QString::fromUtf8(dorix::test::ReadFile("/proc/" + std::to_string(pid) + "/maps"));
      static const QRegularExpression library(R"((/\S+\.so(\.[0-9.]+)?|/\S+\.(dll|DLL|CPL))$)",
                                              QRegularExpression::MultilineOption);
      // Read from here, the paths are this machine's.
      const QString own = QString::fromStdString(m.Sys());
      for (auto it = library.globalMatch(maps); it.hasNext();) {
        const QString path = it.next().captured(1);
        // FFmpeg is the builder's, for its video export: the saver carries none of it.
        if ((!path.startsWith(own) || path.contains("/libav")) && !foreign.contains(path)) foreign << path;
      }
    });
    QVERIFY2(shown >= 2, qPrintable(QString("%1 of the pictures shown").arg(shown)));
    QVERIFY2(foreign.isEmpty(), qPrintable("the show mapped the machine's own " + foreign.join(", ")));
    const QByteArray sound = dorix::test::ReadFile(m.Home("sound.raw"));
    QVERIFY2(sound.size() - sound.count('\0') > 10000, "the show played no music");

    const QString dialog = dorix::test::SettingsDialogProblems(m, kSaver);
    QVERIFY2(dialog.isEmpty(), qPrintable(dialog));

    const QString removed = dorix::test::UninstallProblems(m, kSaver, "DemoShow~1.scr");
    QVERIFY2(removed.isEmpty(), qPrintable(removed));
    QVERIFY2(!QFile::exists(QString::fromStdString(m.Sys("runtime"))),
             "the runtime stayed with no saver left");
  }
};

QTEST_GUILESS_MAIN(ReceiversEndToEndTest)
#include "ReceiversEndToEndTest.moc"
