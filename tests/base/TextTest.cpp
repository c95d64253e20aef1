/*
 * Table-driven checks of the shared text helpers Trim, FolderOf, FolderPart and LowerAscii. Each
 * _data slot lists input rows with their expected results, and the slot of the same name fetches
 * one row at a time, calls the helper on its std::string form and compares. The rows sit at the
 * edges: empty input, a lone root, a bare name, doubled slashes, line breaks and multi-byte UTF-8.
 */
#include <QtTest>

#include "base/FileName.h"
#include "base/Text.h"

using namespace dorix;

// The text helpers every layer shares: their edges are where the copies they replace differed.
class TextTest : public QObject {
  Q_OBJECT

 private slots:
  void trim_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("whiteSpace");  // kWhiteSpace instead of the default blanks
    QTest::addColumn<QByteArray>("trimmed");
    QTest::newRow("blanks") << QByteArray(" \t a b \t ") << false << QByteArray("a b");
    QTest::newRow("only blanks") << QByteArray(" \t ") << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("one character") << QByteArray(" x") << false << QByteArray("x");
    // Without kWhiteSpace only blanks and tabs go, so the CR LF pairs at both ends stay; the next
    // row trims them, and \v and \f too, with kWhiteSpace.
    QTest::newRow("line breaks stay") << QByteArray("\r\nx\r\n") << false << QByteArray("\r\nx\r\n");
    QTest::newRow("line breaks go") << QByteArray("\r\n\v\f x \n") << true << QByteArray("x");
    // Only the surrounding spaces are removed; the multi-byte sequences at the edges are kept
    // whole.
    QTest::newRow("UTF-8 stays") << QByteArray(" \xc2\xa0\xc3\xa9 ") << true
                                 << QByteArray("\xc2\xa0\xc3\xa9");
  }

  void trim() {
    QFETCH(QByteArray, text);
    QFETCH(bool, whiteSpace);
    QFETCH(QByteArray, trimmed);
    const std::string in = text.toStdString();
    QCOMPARE(QByteArray::fromStdString(whiteSpace ? Trim(in, kWhiteSpace) : Trim(in)), trimmed);
  }

  void folderOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("part");  // FolderPart, beside it
    // FolderOf drops the last slash and the name after it, giving "/" for the root and "." when no
    // slash is left; FolderPart keeps that slash and is empty for a bare name.
    QTest::newRow("nested") << "/a/b/c"
                            << "/a/b"
                            << "/a/b/";
    QTest::newRow("at the root") << "/x"
                                 << "/"
                                 << "/";
    QTest::newRow("the root") << "/"
                              << "/"
                              << "/";
    QTest::newRow("bare name") << "x"
                               << "."
                               << "";
    QTest::newRow("nothing") << ""
                             << "."
                             << "";
    QTest::newRow("trailing slash") << "/a/b/"
                                    << "/a/b"
                                    << "/a/b/";
    QTest::newRow("relative") << "a/b"
                              << "a"
                              << "a/";
    // Only the last slash goes: "a//b" gives "a/", and FolderPart "a//".
    QTest::newRow("doubled slash") << "a//b"
                                   << "a/"
                                   << "a//";
  }

  void folderOf() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, part);
    QCOMPARE(QString::fromStdString(FolderOf(path.toStdString())), folder);
    QCOMPARE(QString::fromStdString(FolderPart(path.toStdString())), part);
  }

  // Names match ignoring ASCII case only: a byte of a UTF-8 sequence is never changed.
  void lowerAscii() {
    // The third check uses the bytes just outside A-Z and a-z, which must stay as they are.
    QCOMPARE(LowerAscii("DorixSaver.SCR"), std::string("dorixsaver.scr"));
    QCOMPARE(LowerAscii("\xc3\x89T\xc3\x89"), std::string("\xc3\x89t\xc3\x89"));
    QCOMPARE(LowerAscii("@[`{"), std::string("@[`{"));
  }
};

QTEST_GUILESS_MAIN(TextTest)
#include "TextTest.moc"
