/*
 * Checks the compiler's report lines (a decimal code, a space, then text) and the quoting of
 * values in scripts written for the compiler, by calling the installer functions directly.
 */
#include <QtTest>

#include "installer/CompilerProtocol.h"

using namespace dorix::installer;

// The report lines between the compiler and the builder, and the script quoting both
// sides share (the builder's script read back by the compiler: InstallScriptTest).
class CompilerProtocolTest : public QObject {
  Q_OBJECT

 private slots:
  void reports() {
    // A trailing newline is dropped from the text. A line holding only a code, as "3", still
    // parses, while a line without a leading number gives no report.
    QCOMPARE(ParseReport("10000 Adding a b\n")->text, std::string("Adding a b"));
    QCOMPARE(ParseReport("10000 Adding a b")->code, 10000);
    QCOMPARE(ParseReport("0 /Out/setup.exe")->code, 0);
    QCOMPARE(ParseReport("3")->code, 3);
    QVERIFY(!ParseReport("Verifying archive").has_value());
    QVERIFY(!ParseReport("").has_value());
  }

  // What the compiler prints comes back whole, one line whatever the text holds.
  void reportLinesReadBack_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    QTest::newRow("progress") << int(kProgress) << "Adding /a b/c.jpg"
                              << "Adding /a b/c.jpg";
    QTest::newRow("success") << int(kSuccess) << "/out/setup.exe"
                             << "/out/setup.exe";
    QTest::newRow("line breaks") << int(kScriptFailed) << "Line 3:\r\nbad\n"
                                 << "Line 3:  bad ";
    QTest::newRow("empty") << int(kUsage) << ""
                           << "";
    // Text that starts with digits reads back whole, since only the number before the first space
    // is the code.
    QTest::newRow("digits first") << int(kOutputFailed) << "4 5 6"
                                  << "4 5 6";
  }

  void reportLinesReadBack() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, read);
    const std::string line = ReportLine(code, text.toStdString());
    QCOMPARE(std::count(line.begin(), line.end(), '\n'), 1);
    const auto report = ParseReport(line);
    QVERIFY(report.has_value());
    QCOMPARE(report->code, code);
    QCOMPARE(QString::fromStdString(report->text), read);
  }

  void quoting() {
    // Quotes are doubled in both modes; an opening brace is doubled only with Braces::Doubled.
    QCOMPARE(ScriptEscaped("a\"b{c}", Braces::AsTheyAre), std::string("a\"\"b{c}"));
    QCOMPARE(ScriptEscaped("a\"b{c}", Braces::Doubled), std::string("a\"\"b{{c}"));
    QCOMPARE(ScriptQuoted("", Braces::Doubled), std::string("\"\""));
    // Tab, UTF-8 bytes and DEL pass, while line breaks and control characters below space are
    // refused.
    QVERIFY(ScriptCanCarry("a\tb \xc3\xa9\x7f"));
    for (const char* bad : {"a\nb", "a\rb", "\x01", "\x1f"}) QVERIFY2(!ScriptCanCarry(bad), bad);
  }
};

QTEST_GUILESS_MAIN(CompilerProtocolTest)
#include "CompilerProtocolTest.moc"
