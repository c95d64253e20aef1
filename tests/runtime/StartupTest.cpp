#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "support/TestSupport.h"

using dorix::test::BuildDir;
using dorix::test::Scratch;

// The real program and tool, started as a user or the system would start them.
class StartupTest : public QObject {
  Q_OBJECT

  static int Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                 QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
      p.kill();
      return -1;
    }
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }

 private slots:
  void passwordChangeCallsTheSystemModule() {
    Scratch dir;
    const QString exe = QString::fromStdString(dir.Path("MyShow.scr"));
    QVERIFY(QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe));
    QVERIFY(QFile::copy(FAKE_MPR, QString::fromStdString(dir.Path("mpr.dll"))));  // found ignoring case
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("DORIX_FAKE_MPR_LOG", QString::fromStdString(dir.Path("log")));
    QCOMPARE(Run(exe, {"/a", "1234"}, env), 0);
    QCOMPARE(dir.Read("log"), QByteArray("SCRSAVE 1234 0 0\n"));

    // Without a handle, or without the module, nothing happens and nothing complains.
    QFile::remove(QString::fromStdString(dir.Path("log")));
    QCOMPARE(Run(exe, {"/a", "abc"}, env), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(dir.Path("log"))));
    QFile::remove(QString::fromStdString(dir.Path("mpr.dll")));
    QCOMPARE(Run(exe, {"/a", "1234"}, env), 0);
  }

  void checkPrintsWhatAProjectHolds() {
    Scratch dir;
    const std::string picture = dir.Write("pics/cat.jpg", "x");
    dir.Write("proj/beside.gif", "x");
    const std::string project =
        dir.Write("proj/Holiday.dor",
                  "[Set]\r\nImageInterval=0x10\r\nBackgroundColor=255\r\n[Caption]\r\nposition="
                  "3\r\nAddtionalText=\"Ünï\"\r\n"
                  "[Pictures]\r\n" +
                      QByteArray::fromStdString(picture) +
                      "=1\r\nbeside.gif=1\r\nlost.jpg=1\r\n[Transitions]\r\n120=0\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray out;
    QCOMPARE(Run(QString::fromStdString(BuildDir() + "/dorixtool"),
                 {"check", QString::fromStdString(project)}, env, &out),
             0);
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o["ImageInterval"].toInt(), 16);
    QCOMPARE(o["BackgroundColor"].toInt(), 255);
    QCOMPARE(o["CaptionPosition"].toInt(), 3);
    QCOMPARE(o["AdditionalText"].toString(), QString("Ünï"));
    QCOMPARE(o["PictureList"].toArray(), (QJsonArray{QString::fromStdString(picture),
                                                     QString::fromStdString(dir.Path("proj/beside.gif"))}));
    QCOMPARE(o["MissingPictures"].toArray(), QJsonArray{"lost.jpg"});
    const QJsonArray effects = o["EnabledTransitions"].toArray();
    QCOMPARE(effects.size(), 122);
    QVERIFY(!effects.contains(40) && effects.contains(41) && !effects.contains(0));
    QCOMPARE(o.keys().size(), 38);

    // A file that does not exist reads as empty.
    QCOMPARE(Run(QString::fromStdString(BuildDir() + "/dorixtool"),
                 {"check", QString::fromStdString(dir.Path("no.dor"))}, env, &out),
             0);
    QCOMPARE(QJsonDocument::fromJson(out).object()["EffectSpeed"].toInt(), 3);
  }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
