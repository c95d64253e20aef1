/*
 * Checks the about box through its named child widgets: the bold title, a fixed size, the web
 * link's text, tooltip, underline and hand cursor, a drawn picture, and that OK accepts the box
 * and hides it. Before any test, the shell is swapped for a recording one, so clicking a link
 * records the address instead of opening it; a test that checks openings clears that record first.
 * One test also reads the built desktop entry and the README from disk, so the product name must
 * match in every place a user reads it.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "platform/shell/Shell.h"
#include "settingsdialog/AboutForm.h"
#include "settingsdialog/SaverSettingsDialog.h"
#include "support/TestSupport.h"
#include "widgets/LinkLabel.h"

using namespace dorix;
namespace test = dorix::test;

class AboutFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Installed once before any test, so no click in this file reaches the real desktop shell.
  void initTestCase() { platform::UseShell(&platform::RecordingShell()); }

  void showsTitlePictureAndAddress() {
    AboutForm about;
    about.show();
    QCOMPARE(about.windowTitle(), QString("About"));
    QCOMPARE(about.findChild<QLabel*>("TitleLabel")->text(), QString("Mavro Screen Saver Builder"));
    QVERIFY(about.findChild<QLabel*>("TitleLabel")->font().bold());
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    QCOMPARE(about.minimumSize(), about.maximumSize());

    auto* link = about.findChild<widgets::LinkLabel*>("WebLabel");
    QCOMPARE(link->text(), QString("www.mavro-saver.example"));
    QCOMPARE(link->toolTip(), link->text());
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    // A picture of ours, drawn rather than blank: many colours, some of them see-through.
    const QImage picture = about.findChild<QLabel*>("ImagePicture")->pixmap().toImage();
    QVERIFY(!picture.isNull());
    QSet<QRgb> colours;
    // Sampling every second pixel keeps the count cheap. More than 50 distinct colours tells a
    // drawn picture from a flat or empty one.
    for (int y = 0; y < picture.height(); y += 2)
      for (int x = 0; x < picture.width(); x += 2) colours.insert(picture.pixel(x, y));
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
    // The bottom-left corner must be fully transparent, which shows the picture keeps its alpha
    // channel.
    QCOMPARE(qAlpha(picture.pixel(0, picture.height() - 1)), 0);
  }

  void addressInTheHintOpensWhenClicked() {
    platform::ClearRecordedShellOpens();
    AboutForm about;
    about.show();
    auto* link = about.findChild<widgets::LinkLabel*>("WebLabel");
    // The tooltip is changed after the form set it, so the recorded address proves the click opens
    // whatever the hint holds, not the label's text.
    link->setToolTip("https://elsewhere.example/about");
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(platform::RecordedShellOpens(), std::vector<QUrl>{QUrl("https://elsewhere.example/about")});
  }

  // One name for the product wherever its user reads it: the about box, a saver's own
  // dialog, the builder's desktop entry and the README. dorixsaver stays the command.
  void oneProductName() {
    const QString name = "Mavro Screen Saver Builder";
    AboutForm about;
    QCOMPARE(about.findChild<QLabel*>("TitleLabel")->text(), name);
    SaverContext ctx;
    SaverSettingsDialog dialog(ctx);
    QStringList powered;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text().startsWith("Powered by")) powered << label->text();
    QCOMPARE(powered, QStringList{"Powered by: " + name});
    const QString entry = QString::fromUtf8(test::ReadFile(test::BuildDir() + "/dorixsaver.desktop"));
    QVERIFY2(entry.contains("\nName=" + name + "\n"), qPrintable(entry));
    // The entry's command must end in the dorixsaver program, followed by a closing quote.
    QVERIFY2(entry.contains("/dorixsaver\"\n"), qPrintable(entry));
    const QString readme = QString::fromUtf8(test::ReadFile(test::SourceDir() + "/README.md"));
    QVERIFY(readme.startsWith("# " + name + "\n"));
    // Other spellings of the name that may appear in neither the README nor the desktop entry.
    for (const QString& other : {QStringLiteral("Dorix Saver"), QStringLiteral("Screensaver Builder"),
                                 QStringLiteral("Mavro Screensaver")}) {
      QVERIFY2(!readme.contains(other), qPrintable(other));
      QVERIFY2(!entry.contains(other), qPrintable(other));
    }
  }

  void okCloses() {
    AboutForm about;
    about.show();
    auto* ok = about.findChild<QPushButton*>("OKButton");
    QCOMPARE(ok->text(), QString("&OK"));
    QVERIFY(ok->isDefault());
    ok->click();
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
  }
};

QTEST_MAIN(AboutFormTest)
#include "AboutFormTest.moc"
