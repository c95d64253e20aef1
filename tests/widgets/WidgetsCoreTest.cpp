/*
 * Runs table-driven checks, without a GUI, on pure helpers. SpinValue reads text as a number
 * clamped to a range, and SpinCorrection writes the note about how that text was taken. The colour
 * helpers work with values laid out as 0x00BBGGRR. IsUsableStyleSheet decides whether bytes may be
 * applied as a style sheet.
 */
#include <QtTest>

#include "widgets/ColorNames.h"
#include "widgets/SpinValue.h"
#include "widgets/StyleSheetCheck.h"

using namespace dorix;
using namespace dorix::widgets;

class WidgetsCoreTest : public QObject {
  Q_OBJECT

 private slots:
  void spinValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "42" << 1 << 1000 << 42;
    QTest::newRow("blanks and plus") << " +7\t" << 1 << 1000 << 7;
    // Text that is not a whole number counts as the minimum, not zero. In the "empty" row the
    // minimum is 3, so empty gives 3.
    QTest::newRow("text") << "abc" << 1 << 1000 << 1;
    QTest::newRow("empty") << "" << 3 << 9 << 3;
    // A number must fill the whole trimmed text. Trailing letters or an inner blank make the
    // entire text count as the minimum.
    QTest::newRow("digits then text") << "12ab" << 1 << 1000 << 1;
    QTest::newRow("hexadecimal is text here") << "0x10" << 1 << 1000 << 1;
    QTest::newRow("above") << "1001" << 1 << 1000 << 1000;
    QTest::newRow("below") << "-1" << 1 << 5 << 1;
    QTest::newRow("negative range") << "-3" << -5 << 5 << -3;
    // A value too large to read counts as the minimum (1), not the maximum (1000). Only a number
    // that reads clamps to the nearer end.
    QTest::newRow("overflow") << "99999999999" << 1 << 1000 << 1;
    QTest::newRow("inner blank") << "1 2" << 1 << 1000 << 1;
  }
  void spinValue() {
    QFETCH(QString, text);
    QFETCH(int, min);
    QFETCH(int, max);
    QTEST(SpinValue(text.toStdString(), min, max), "value");
  }

  // Text that does not stand for itself says why and what it counts as.
  void spinCorrection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    // Only leading and trailing blanks are trimmed, so " 7 " stands for itself and yields no note.
    QTest::newRow("in range") << " 7 "
                              << "";
    // The upper bound is inclusive: 10 in 1 to 10 gets an empty note.
    QTest::newRow("the largest") << "10"
                                 << "";
    QTest::newRow("above") << "15"
                           << "15 is more than 10, the largest value here: it counts as 10.";
    QTest::newRow("below") << "0"
                           << "0 is less than 1, the smallest value here: it counts as 1.";
    QTest::newRow("words") << "ten"
                           << "\"ten\" is not a whole number from 1 to 10: it counts as 1.";
    // Overflowing text gets the "not a whole number" note, matching SpinValue's treatment of it as
    // text.
    QTest::newRow("too long for a number")
        << "99999999999"
        << "\"99999999999\" is not a whole number from 1 to 10: it counts as 1.";
    QTest::newRow("empty") << "  "
                           << "The field is empty: it counts as 1.";
  }
  void spinCorrection() {
    QFETCH(QString, text);
    QTEST(QString::fromStdString(SpinCorrection(text.toStdString(), 1, 10)), "note");
  }

  void colorNames() {
    QCOMPARE(StandardColors().size(), size_t(16));
    QCOMPARE(*ColorName(0x000000), std::string("Black"));
    QCOMPARE(*ColorName(0x0000FF), std::string("Red"));  // 0x00BBGGRR
    QCOMPARE(*ColorName(0xFF0000), std::string("Blue"));
    QCOMPARE(*ColorName(0x808000), std::string("Teal"));
    QVERIFY(!ColorName(0x123456));
    // A value that is one of the sixteen standard colours is labelled by name. Otherwise it gets
    // #RRGGBB, so 0x123456 (R 0x56, G 0x34, B 0x12) becomes "#563412".
    QCOMPARE(ColorLabel(0x00FFFF), std::string("Yellow"));
    QCOMPARE(ColorLabel(0x123456), std::string("#563412"));
    // A value with its top byte set is not read as RGB and is shown as plain hex.
    QCOMPARE(ColorLabel(0x80000005), std::string("0x80000005"));
    // Red goes in the low byte: R 0x12, G 0x34 and B 0x56 pack to 0x563412.
    QCOMPARE(ColorRef(0x12, 0x34, 0x56), 0x563412u);
    QCOMPARE(int(RedOf(0x563412)), 0x12);
    QCOMPARE(int(BlueOf(0x563412)), 0x56);
  }

  void styleSheetCheck_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("usable");
    QTest::newRow("one rule") << QByteArray("QPushButton { color: red; }") << true;
    QTest::newRow("comments and strings with braces")
        << QByteArray("/* { */ QLabel[role=\"a}\"] { font-family: 'x{'; }") << true;
    QTest::newRow("nested selector braces") << QByteArray("A { } B:hover { x: y }") << true;
    QTest::newRow("UTF-8 text") << QByteArray("/* Grüße */ A { }") << true;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("only a comment") << QByteArray("/* nothing */") << false;
    // Each rule must be closed, and a close brace with nothing open is refused.
    QTest::newRow("unclosed rule") << QByteArray("A { color: red;") << false;
    QTest::newRow("stray close") << QByteArray("} A { }") << false;
    QTest::newRow("unclosed comment") << QByteArray("A { } /* ") << false;
    QTest::newRow("unclosed string") << QByteArray("A { x: \"y; }") << false;
    // The explicit length 11 keeps the NUL and the bytes after it in the array.
    QTest::newRow("NUL byte") << QByteArray("A { }\0B { }", 11) << false;
    // The text must be valid UTF-8. The Latin-1, overlong and truncated rows each break that in
    // their own way.
    QTest::newRow("Latin-1 bytes") << QByteArray("/* Gr\xFC\xDF */ A { }") << false;
    QTest::newRow("overlong UTF-8") << QByteArray("A { } /* \xC0\xAF */") << false;
    QTest::newRow("truncated UTF-8") << QByteArray("A { } \xE2\x82") << false;
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false;
  }
  void styleSheetCheck() {
    QFETCH(QByteArray, text);
    QTEST(IsUsableStyleSheet(std::string_view(text.constData(), static_cast<size_t>(text.size()))), "usable");
  }
};

QTEST_GUILESS_MAIN(WidgetsCoreTest)
#include "WidgetsCoreTest.moc"
