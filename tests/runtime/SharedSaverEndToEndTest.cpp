// A saver laid down for every user, as an administrator lays XScreenSaver's hacks: the
// program, its settings file and its pictures in a folder the user cannot write, run
// by a plain user who has no settings of their own. It shows its pictures with /s and
// under the real XScreenSaver daemon; the system's registry may name its installation
// folder; and once the user has settings of their own, theirs are shown.
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "support/PlainUser.h"
#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::PlainUser;
using dorix::test::Xvfb;

class SharedSaverEndToEndTest : public QObject {
  Q_OBJECT

  PlainUser user_;
  Xvfb x_;
  QProcessEnvironment env_;
  QString system_;  // the administrator's folders, open to read, closed to write

  QString System(const QString& rel) const { return system_ + "/" + rel; }

  static bool SaveColor(const QString& path, QColor color) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(color);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "BMP");
  }

  static bool WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
  }

  // Starts a program as the user; the caller waits for it.
  void StartAsUser(QProcess& p, const QString& program, const QStringList& args) {
    const QStringList command = user_.Command(program, args);
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(user_.Home());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.front(), command.mid(1));
  }

  int RunAsUser(const QString& program, const QStringList& args) {
    QProcess p;
    StartAsUser(p, program, args);
    if (!p.waitForFinished(20000)) p.kill();
    p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Waits until the middle of the screen shows the colour.
  bool WaitForMiddle(QColor color, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      const QImage shot = QImage::fromData(dorix::test::ScreenPng(env_), "PNG");
      if (!shot.isNull()) {
        const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
            std::abs(c.blue() - color.blue()) < 40)
          return true;
      }
      QTest::qWait(200);
    }
    return false;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(user_.Ready(), qPrintable(user_.Error()));
    QVERIFY2(x_.Start(640, 480), qPrintable(x_.Error()));
    env_ = user_.Environment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SDL_AUDIODRIVER", "dummy");
    env_.insert("PATH", "/usr/bin:/bin");

    char name[] = "/tmp/dorix-system-XXXXXX";
    QVERIFY(mkdtemp(name));
    system_ = QString::fromLocal8Bit(name);
    env_.insert("XDG_CONFIG_DIRS", System("etc/xdg"));
    // MyShow: its pictures beside it, named bare, as a saver's settings name them.
    const QString hacks = System("lib/xscreensaver/");
    QVERIFY(QDir().mkpath(hacks));
    for (const char* saver : {"MyShow.scr", "Sampled.scr"})
      QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), hacks + saver));
    QVERIFY(WriteText(hacks + "MyShow.002", "[Set]\nImageInterval=1\n[Pictures]\nred.bmp=1\n"));
    QVERIFY(SaveColor(hacks + "red.bmp", Qt::red));
    // Sampled: its pictures in sample/ of the installation folder the system's registry names.
    QVERIFY(WriteText(hacks + "Sampled.002", "[Set]\nImageInterval=1\n[Pictures]\ngreen.bmp=1\n"));
    QVERIFY(SaveColor(System("share/sampled/sample/green.bmp"), Qt::green));
    QVERIFY(WriteText(System("etc/xdg/dorixsaver/registry.ini"),
                      "[Software\\Quillon\\Sampled]\n@=" + System("share/sampled").toUtf8() + "\n"));
    // Everything the administrator's, readable by all, writable by nobody else; under
    // a user who is not root, not even by that user.
    QProcess chmod;
    chmod.start("chmod", {"-R", "a+rX,a-w", system_});
    QVERIFY(chmod.waitForFinished() && chmod.exitCode() == 0);
  }

  void cleanupTestCase() {
    if (system_.isEmpty()) return;
    QProcess::execute("chmod", {"-R", "u+w", system_});
    QDir(system_).removeRecursively();
  }

  void showsItsPicturesWithS_data() {
    QTest::addColumn<QString>("saver");
    QTest::addColumn<QByteArray>("own");  // the user's own settings file; empty for none
    QTest::addColumn<QColor>("color");
    QTest::newRow("settings and pictures beside the program") << "MyShow" << QByteArray() << QColor(Qt::red);
    QTest::newRow("pictures where the system's registry says")
        << "Sampled" << QByteArray() << QColor(Qt::green);
    QTest::newRow("the user's own settings win")
        << "MyShow" << QByteArray("[Set]\nImageInterval=1\n[Pictures]\nblue.bmp=1\n") << QColor(Qt::blue);
  }
  void showsItsPicturesWithS() {
    QFETCH(QString, saver);
    QFETCH(QByteArray, own);
    QFETCH(QColor, color);
    const QString config = user_.Home() + "/.config/dorixsaver/";
    QDir(config).removeRecursively();
    if (!own.isEmpty()) {
      // The user's picture lies in their home; their file names it in full.
      QVERIFY(SaveColor(user_.Home() + "/blue.bmp", Qt::blue));
      QVERIFY(
          WriteText(config + saver + ".002", own.replace("blue.bmp", user_.Home().toUtf8() + "/blue.bmp")));
    }
    QVERIFY(user_.Give(user_.Home()));
    QProcess show;
    StartAsUser(show, System("lib/xscreensaver/" + saver + ".scr"), {"/s"});
    const bool shown = WaitForMiddle(color, 20000);
    show.terminate();
    QVERIFY(show.waitForFinished(10000));
    const QString log = QString::fromLocal8Bit(show.readAll());
    QVERIFY2(shown, qPrintable(log));
    QVERIFY2(!log.contains("stays black"), qPrintable(log));
  }

  void showsItsPicturesUnderXScreenSaver() {
    QVERIFY(WriteText(user_.Home() + "/.xscreensaver",
                      "mode:\t\tone\nselected:\t0\ntimeout:\t1:00:00\nlock:\t\tFalse\nfade:\t\tFalse\n"
                      "unfade:\t\tFalse\nsplash:\t\tFalse\nprograms:\t\t\t\t\t\t\t\t      \\\n\t\t\t\t" +
                          System("lib/xscreensaver/MyShow.scr").toUtf8() + " -root\t\t\t\t    \\n\n"));
    QDir(user_.Home() + "/.config/dorixsaver").removeRecursively();
    QVERIFY(user_.Give(user_.Home()));
    QProcess daemon;
    StartAsUser(daemon, "xscreensaver", {"-no-splash"});
    QVERIFY(daemon.waitForStarted());
    QElapsedTimer up;
    up.start();
    while (RunAsUser("xscreensaver-command", {"-time"}) != 0 && up.elapsed() < 20000) QTest::qWait(200);
    QCOMPARE(RunAsUser("xscreensaver-command", {"-activate"}), 0);
    const bool shown = WaitForMiddle(Qt::red, 30000);
    RunAsUser("xscreensaver-command", {"-deactivate"});
    RunAsUser("xscreensaver-command", {"-exit"});
    if (!daemon.waitForFinished(10000)) daemon.kill();
    QVERIFY2(shown, daemon.readAll().constData());
  }
};

QTEST_GUILESS_MAIN(SharedSaverEndToEndTest)
#include "SharedSaverEndToEndTest.moc"
