/*
 * Starts a virtual X server and drives two copies of the drop peer program on it with xdotool: one
 * window that drags file paths, and one holding the check list box with the picture list's drop
 * rules. Each peer reports on standard output. The test reads those lines to learn what the list
 * took, how often it was marked, which action the drag ended with and how the list's own entries
 * were reordered. initTestCase must run first, because every peer and pointer command takes its
 * display from env_.
 */
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::Xvfb;

// A drag from another program, through the X server's drag protocol, onto the list.
class DropEndToEndTest : public QObject {
  Q_OBJECT

  Xvfb x_;
  // Environment for every child process: the system's own, with DISPLAY set to the virtual server
  // and Qt set to its X11 platform.
  QProcessEnvironment env_;

  // Waits for the peer's ready line, so no pointer move is sent before its window is on the
  // screen.
  bool StartPeer(QProcess& peer, const QStringList& args) {
    peer.setProcessEnvironment(env_);
    peer.start(DROP_PEER, args);
    return WaitForLine(peer, "ready");
  }

  // Reads trimmed lines for at most ten seconds, until one begins with start, and stores it in
  // line when asked. Lines read before the match are used up, so a later call sees only later
  // output.
  static bool WaitForLine(QProcess& peer, const QByteArray& start, QByteArray* line = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      while (peer.canReadLine()) {
        const QByteArray l = peer.readLine().trimmed();
        if (l.startsWith(start)) {
          if (line) *line = l;
          return true;
        }
      }
      peer.waitForReadyRead(100);
    }
    return false;
  }

  // Runs one xdotool command on the virtual display. It returns false if the command takes more
  // than five seconds or exits with a nonzero code.
  bool Pointer(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xdotool", args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(x_.Start(800, 400), qPrintable(x_.Error()));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
  }

  void filesFromAnotherProgram() {
    QProcess target;
    QProcess source;
    QVERIFY(StartPeer(target, {"target"}));
    // The source lies at (0,0) and the list at (400,0), so the press at (100,100) starts on the
    // source and the release at (550,120) ends on the list. Only the .jpg and .ICO paths pass the
    // picture rules, but each of the three names marks the list, which gives marks 3.
    QVERIFY(StartPeer(source, {"source", "/home/u/My Pictures/été 1.jpg", "/home/u/b.tif", "/home/u/C.ICO"}));
    QVERIFY(Pointer({"mousemove", "100", "100"}));
    QVERIFY(Pointer({"mousedown", "1"}));
    // The drag follows the pointer in steps, as a hand would move it.
    for (int x = 150; x <= 550; x += 50) {
      QTest::qWait(60);
      QVERIFY(Pointer({"mousemove", QString::number(x), "120"}));
    }
    QTest::qWait(200);
    QVERIFY(Pointer({"mouseup", "1"}));
    QByteArray entries;
    QByteArray marks;
    QVERIFY(WaitForLine(target, "entries ", &entries));
    QVERIFY(WaitForLine(target, "marks ", &marks));
    QCOMPARE(QString::fromUtf8(entries), QString("entries /home/u/My Pictures/été 1.jpg|/home/u/C.ICO"));
    QCOMPARE(marks, QByteArray("marks 3"));
    QByteArray ended;
    QVERIFY(WaitForLine(source, "ended ", &ended));
    QCOMPARE(ended, QByteArray("ended 1"));  // the source was told: copied
    source.kill();
    target.kill();
    source.waitForFinished();
    target.waitForFinished();
  }

  // The list's own drags are the list's: its entries still move by dragging.
  void entriesStillMove() {
    QProcess target;
    QVERIFY(StartPeer(target, {"target", "/p/a.jpg", "/p/b.jpg"}));
    // The press is made near the top of the list's window, over its first entry. Dragging down
    // moves that entry below the second one.
    QVERIFY(Pointer({"mousemove", "420", "8"}));
    QVERIFY(Pointer({"mousedown", "1"}));
    for (int y = 20; y <= 120; y += 20) {
      QTest::qWait(60);
      QVERIFY(Pointer({"mousemove", "420", QString::number(y)}));
    }
    QTest::qWait(200);
    QVERIFY(Pointer({"mouseup", "1"}));
    QVERIFY(WaitForLine(target, "order /p/b.jpg|/p/a.jpg"));
    target.kill();
    target.waitForFinished();
  }
};

QTEST_GUILESS_MAIN(DropEndToEndTest)
#include "DropEndToEndTest.moc"
