// The package installed with apt, used by a plain user from its menu entry and removed
// again: scripts/package-e2e.sh on the package PackageTest has just written. It changes
// the machine, so it runs only as root (as CI does) and skips otherwise.
#include <QDir>
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

class PackageEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void installUseRemove() {
    const QString build = QString::fromStdString(dorix::test::BuildDir());
    const QStringList debs = QDir(build).entryList({"dorixsaver_*.deb"}, QDir::Files);
    QVERIFY2(debs.size() == 1, qPrintable("no single package in " + build + ": " + debs.join(' ')));
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {QString::fromStdString(dorix::test::SourceDir()) + "/scripts/package-e2e.sh",
                          build + "/" + debs.first()});
    QVERIFY(script.waitForFinished(1100000));
    const QString said = QString::fromUtf8(script.readAll());
    if (script.exitCode() == 77) QSKIP(qPrintable(said.trimmed()));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, qPrintable(said));
    QVERIFY2(said.contains("package-e2e: passed"), qPrintable(said));
  }
};

QTEST_GUILESS_MAIN(PackageEndToEndTest)
#include "PackageEndToEndTest.moc"
