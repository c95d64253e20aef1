/*
 * Tests the mapping of typed targets to URLs and the opening backends. ShellUrl turns web
 * addresses, mail addresses, paths and files in the current folder into URLs. WebUrl accepts only
 * web and mail targets and yields an empty URL for anything else. The recording backend captures
 * what would be opened. DesktopShell's opener is replaced by a script on PATH to check that
 * failures reach the caller's callback.
 */
#include <QtTest>

#include "platform/shell/Shell.h"
#include "support/TestSupport.h"

using namespace dorix::platform;
using dorix::test::Scratch;

class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  // A blank target maps to the empty string, since the resulting URL has no text once encoded.
  void targetsAreUnderstoodAsTheDesktopWould_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("url");
    QTest::newRow("web address") << "www.example.org"
                                 << "http://www.example.org";
    QTest::newRow("with scheme") << "https://example.org/a b"
                                 << "https://example.org/a%20b";
    QTest::newRow("mail address") << " me@mail.example "
                                  << "mailto:me@mail.example";
    QTest::newRow("mailto link") << "mailto:me@mail.example"
                                 << "mailto:me@mail.example";
    QTest::newRow("absolute file") << "/opt/help/index.html"
                                   << "file:///opt/help/index.html";
    QTest::newRow("blank") << "   "
                           << "";
  }
  void targetsAreUnderstoodAsTheDesktopWould() {
    QFETCH(QString, target);
    // FullyEncoded is compared so that a space shows as %20, as the "with scheme" row expects.
    QTEST(ShellUrl(target.toStdString()).toString(QUrl::FullyEncoded), "url");
  }

  void fileBesideTheCurrentFolderIsAFile() {
    Scratch dir;
    dir.Write("help.chm", "x");
    const QString old = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    const QUrl url = ShellUrl("help.chm");
    // The old folder is restored before QCOMPARE because a failed comparison returns early and
    // would leave the process in the scratch folder.
    QDir::setCurrent(old);
    QCOMPARE(url, QUrl::fromLocalFile(QString::fromStdString(dir.Path("help.chm"))));
  }

  // Scheme and host come back lower-cased. Paths, file URLs, other schemes, mailto with no address
  // and http with no host all give an empty URL.
  void webAddressesAreOnlyWebAndMail_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("www") << "www.example.org"
                         << "http://www.example.org";
    QTest::newRow("bare host") << "example.org"
                               << "http://example.org";
    QTest::newRow("https") << "HTTPS://Example.org/x"
                           << "https://example.org/x";
    QTest::newRow("ftp") << "ftp://files.example.org/"
                         << "ftp://files.example.org/";
    QTest::newRow("mail") << "me@mail.example"
                          << "mailto:me@mail.example";
    QTest::newRow("absolute path") << "/usr/bin/xterm"
                                   << "";
    QTest::newRow("file url") << "file:///etc/passwd"
                              << "";
    QTest::newRow("other scheme") << "javascript:alert(1)"
                                  << "";
    QTest::newRow("empty mailto") << "mailto:"
                                  << "";
    QTest::newRow("http without host") << "http://"
                                       << "";
    QTest::newRow("blank") << ""
                           << "";
  }
  void webAddressesAreOnlyWebAndMail() {
    QFETCH(QString, address);
    QTEST(WebUrl(address.toStdString()).toString(QUrl::FullyEncoded), "url");
  }

  void openingGoesThroughTheChosenBackend() {
    // After UseShell(nullptr), Shell() is expected to be the recording backend, so the opens below
    // are captured rather than launched.
    UseShell(nullptr);
    QCOMPARE(QString(Shell().name), QString("recording"));  // nothing is launched off screen
    // Clears opens recorded by earlier tests so the comparison sees only this test's calls.
    ClearRecordedShellOpens();
    QVERIFY(ShellOpen("www.example.org"));
    QVERIFY(ShellOpenWebAddress("me@mail.example"));
    // Rejected targets return false and are not recorded; only the two accepted URLs appear in the
    // comparison.
    QVERIFY(!ShellOpen(" "));
    QVERIFY(!ShellOpenWebAddress("/bin/sh"));
    QCOMPARE(RecordedShellOpens(),
             (std::vector<QUrl>{QUrl("http://www.example.org"), QUrl("mailto:me@mail.example")}));
  }

  // The desktop's handler is xdg-open; one that finds no program for the address ends
  // with an error, which the caller hears of. Here a stand-in xdg-open on the PATH
  // records what it was given and ends as the row says.
  void desktopTellsWhenItsOpenerFails_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("told");
    QTest::newRow("no browser found") << 3 << true;
    QTest::newRow("the action failed") << 4 << true;
    QTest::newRow("opened") << 0 << false;
  }
  void desktopTellsWhenItsOpenerFails() {
    QFETCH(int, exitCode);
    QFETCH(bool, told);
    Scratch dir;
    const std::string opener =
        dir.Write("bin/xdg-open", QByteArray("#!/bin/sh\necho \"$1\" > \"$0.got\"\nexit ") +
                                      QByteArray::number(exitCode) + "\n");
    // Owner read and execute let the shell run the script.
    QFile::setPermissions(QString::fromStdString(opener), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir.Path("bin")) + ":" + path);
    std::string why;
    bool failed = false;
    // The callback captures locals by reference and may run later. QTRY_VERIFY spins the event
    // loop while they are still in scope.
    const bool started = DesktopShell().open(QUrl("https://www.example.org/help"), [&](const std::string& w) {
      failed = true;
      why = w;
    });
    qputenv("PATH", path);
    QVERIFY(started);
    // The stand-in's file is there as soon as its shell opens it, before its line is in.
    QTRY_COMPARE(dir.Read("bin/xdg-open.got"), QByteArray("https://www.example.org/help\n"));
    if (told) {
      QTRY_VERIFY(failed);
      QCOMPARE(why, std::string("no program could be started to open https://www.example.org/help"));
    } else {
      // For the success row, waits so that a late failure callback would have had time to arrive.
      QTest::qWait(300);
      QVERIFY(!failed);
    }
  }
};

// QTEST_MAIN creates a full application object for the event loop and URL handling.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
