/*
 * Drives the saver's settings dialog end to end. InstalledSaver writes MyShow.002 into a scratch
 * folder and loads it into a SaverContext the way the program does. Dialog shows a
 * SaverSettingsDialog on that context and finds its controls by object name. The tests then press
 * OK, Cancel or links and inspect the file, the context or the recorded shell opens. SettingsFile
 * lays out the keys exactly as OK writes them, so an unchanged save can be compared byte for byte,
 * and MessageBoxAnswer accepts modal message boxes so a refused write can be seen without
 * blocking.
 */
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "platform/Registry.h"
#include "platform/shell/Shell.h"
#include "runtime/Settings.h"
#include "settingsdialog/SaverSettingsDialog.h"
#include "support/TestSupport.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"
#include "widgets/SpinEdit.h"

using namespace dorix;
using dorix::test::Scratch;

namespace {

// Every key the dialog's OK writes, in the order and form it writes them, so that a save
// of unchanged values leaves the file byte for byte as it was.
QByteArray SettingsFile(const QByteArray& stretch, const QByteArray& random, const QByteArray& playMusic,
                        const QByteArray& color, const QByteArray& forceHide,
                        const QByteArray& position = "4") {
  // Only the six arguments vary. The leading comment line, the section order and every other value
  // are fixed, so a byte comparison also checks that the writer keeps the comment and the keys it
  // does not touch.
  return "; written by the builder\n"
         "[Set]\n"
         "StetchImage=" +
         stretch + "\nRandomImage=" + random +
         "\nAllowReverseTransition=1\nClearOldImage=0\nPlayMusic=" + playMusic +
         "\nRandomMusic=1\nLoopMusic=0\nImageInterval=42\nBackgroundColor=" + color +
         "\nEffectSpeed=5\nPicturePath=\nMusicPath=\nAuthor=Jane Example\nWebsite=www.jane.example\n"
         "MouseMove=1\nMousePress=0\nKeyboardPress=1\n"
         "[Caption]\n"
         "ForceHide=" +
         forceHide + "\nPosition=" + position +
         "\nX=10\nY=20\nIncludeFilename=1\nFilepath=0\nFileExt=0\nIncludeAdditionalText=1\n"
         "AddtionalText=Holiday\nFontName=DejaVu Sans\nFontSize=14\nFontColor=65535\n"
         "FontBold=1\nFontItalic=0\nFontUnderline=0\nFontStrikeout=0\n"
         "[Pictures]\nt1.jpg=1\n"
         "[Music]\nsong.mp3=1\n"
         "[Transitions]\n120=0\n";
}

QByteArray TypicalFile() {
  // Stretch off, random on, music on, colour 32768 and captions shown; ChangeEverything turns each
  // of these the other way.
  return SettingsFile("0", "1", "1", "32768", "0");
}

// An installed saver "MyShow" in a scratch folder, with its settings loaded the way the
// program loads them.
struct InstalledSaver {
  Scratch dir;
  SaverContext ctx;

  explicit InstalledSaver(const QByteArray& settings, bool withMusic = true) {
    // Points the XDG config home into the scratch folder, so anything read or written there during
    // a test stays inside that folder.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path("config")));
    // LoadSettings is given MyShow.scr, and the tests read and check the settings as MyShow.002
    // beside it.
    dir.Write("MyShow.002", settings);
    // A song.mp3 on disk gives the saver music, matching the [Music] section. With withMusic false
    // there is no such file, so the music box is not offered.
    if (withMusic) dir.Write("song.mp3", "ID3");
    LoadSettings(ctx, dir.Path("MyShow.scr"));
  }
  QByteArray File() const { return dir.Read("MyShow.002"); }
  std::string FilePath() const { return dir.Path("MyShow.002"); }
};

// The dialog shown, its controls found by name.
struct Dialog {
  SaverSettingsDialog form;

  explicit Dialog(SaverContext& ctx) : form(ctx) { form.show(); }

  template <typename W>
  W* Find(const char* name) {
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    // A missing control stops the run and names the control, instead of failing later on a null
    // pointer.
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QPushButton* Ok() { return Find<QPushButton>("OkButton"); }
  QPushButton* Cancel() { return Find<QPushButton>("CancelButton"); }
  QCheckBox* Music() { return Find<QCheckBox>("PlayMusicCheck"); }
  QCheckBox* Caption() { return Find<QCheckBox>("CaptionCheck"); }
  widgets::SpinEdit* Spin(const char* name) { return Find<widgets::SpinEdit>(name); }

  // Changes every option away from what TypicalFile() holds.
  void ChangeEverything() {
    Find<QRadioButton>("StretchRadio")->setChecked(true);
    Find<QRadioButton>("NormalizeRadio")->setChecked(true);
    // 0x800000 is written to the file as 8388608, as okStoresTheOptions checks.
    Find<widgets::ColorComboBox>("BackcolorCb")->SetValue(0x800000);
    Spin("IntervalEdit")->setValue(9);
    Spin("SpeedEdit")->setValue(2);
    Music()->setChecked(false);
    Caption()->setChecked(false);
  }
};

// Answers the next message box with OK and hands back its text.
class MessageBoxAnswer : public QObject {
 public:
  // Polls every 10 ms. A modal message box runs its own event loop, so the timer still fires while
  // the box is open and accepts it. Count lets a test check that exactly one box appeared. An
  // instance must exist before the click that opens a box.
  MessageBoxAnswer() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text_ = box->text();
        ++count_;
        box->accept();
      }
    });
    timer_.start(10);
  }
  QString Text() const { return text_; }
  int Count() const { return count_; }

 private:
  QTimer timer_;
  QString text_;
  int count_ = 0;
};

}  // namespace

class SaverSettingsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    platform::UseShell(&platform::RecordingShell());
    // The look the program gives the dialog, so that sizes are measured as users see them.
    QCOMPARE(widgets::UseLook(dorix::test::BuildDir()), widgets::LookSource::Skin);
  }
  // Each test starts with an empty record of shell opens.
  void init() { platform::ClearRecordedShellOpens(); }

  void showingFillsTheDialogFromTheSaver() {
    InstalledSaver saver(SettingsFile("1", "0", "1", "1193046", "0"));
    saver.dir.Write("app/Readme.txt", "Thanks for installing.\r\nHave fun.\r\n");
    // Registers the app folder under the saver's name, and the settings are then loaded again, so
    // the context's location is read with this entry in place and the readme is found there.
    registry::WriteString("Software\\Quillon\\MyShow", "", saver.dir.Path("app"));
    LoadSettings(saver.ctx, saver.dir.Path("MyShow.scr"));

    Dialog d(saver.ctx);
    QCOMPARE(d.form.windowTitle(), QString("Setting"));
    QCOMPARE(d.Find<widgets::FlatPanel>("TitlePanel")->Caption(), QString("MyShow"));
    QCOMPARE(d.Find<QLabel>("AuthorLabel")->text(), QString("Jane Example"));
    QCOMPARE(d.Find<QLabel>("WebsiteLabel")->text(), QString("www.jane.example"));
    QCOMPARE(d.Find<QPlainTextEdit>("ReadmeView")->toPlainText(),
             QString("Thanks for installing.\nHave fun.\n"));
    QVERIFY(d.Find<QPlainTextEdit>("ReadmeView")->isReadOnly());
    QVERIFY(d.Find<QRadioButton>("StretchRadio")->isChecked());
    QVERIFY(!d.Find<QRadioButton>("OriginalRadio")->isChecked());
    QVERIFY(d.Find<QRadioButton>("NormalizeRadio")->isChecked());
    QCOMPARE(d.Find<QRadioButton>("NormalizeRadio")->text(), QString("In order"));
    QVERIFY(!d.Find<QRadioButton>("RandomizeRadio")->isChecked());
    // The file's 1193046 is 0x123456.
    QCOMPARE(d.Find<widgets::ColorComboBox>("BackcolorCb")->Value(), 0x123456u);
    QCOMPARE(d.Spin("IntervalEdit")->Value(), 42);
    QCOMPARE(d.Spin("SpeedEdit")->Value(), 5);
    QCOMPARE(d.Spin("IntervalEdit")->minimum(), 1);
    QCOMPARE(d.Spin("IntervalEdit")->maximum(), 1000);
    QCOMPARE(d.Spin("SpeedEdit")->minimum(), 1);
    QCOMPARE(d.Spin("SpeedEdit")->maximum(), 5);
    QVERIFY(d.Ok()->isDefault());

    // Each showing starts again from the settings and on the first page.
    auto* pages = d.Find<QTabWidget>("SettingsTabs");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0) + pages->tabText(1) + pages->tabText(2), QString("OptionsReadmeAbout"));
    pages->setCurrentIndex(2);
    d.form.hide();
    saver.ctx.Setting.Author = "Someone Else";
    saver.ctx.Setting.ImageInterval = 7;
    d.form.show();
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(d.Find<QLabel>("AuthorLabel")->text(), QString("Someone Else"));
    QCOMPARE(d.Spin("IntervalEdit")->Value(), 7);
  }

  void withoutAReadmeThePageStaysEmpty() {
    InstalledSaver saver(TypicalFile());
    saver.ctx.Location.InstallDir = saver.dir.Path("nowhere/");
    Dialog d(saver.ctx);
    QCOMPARE(d.Find<QPlainTextEdit>("ReadmeView")->toPlainText(), QString());
  }

  void checkBoxesFollowTheSaver_data() {
    QTest::addColumn<bool>("withMusic");
    QTest::addColumn<QByteArray>("position");
    QTest::addColumn<bool>("musicEnabled");
    QTest::addColumn<bool>("captionEnabled");
    QTest::newRow("music and a caption position") << true << QByteArray("4") << true << true;
    QTest::newRow("a saver without music") << false << QByteArray("4") << false << true;
    QTest::newRow("caption position off") << true << QByteArray("0") << true << false;
    // Position 7 is outside the anchors, so it is read as 0 and the caption box is not offered.
    QTest::newRow("a position out of range reads as off") << true << QByteArray("7") << true << false;
  }
  void checkBoxesFollowTheSaver() {
    QFETCH(bool, withMusic);
    QFETCH(QByteArray, position);
    QFETCH(bool, musicEnabled);
    QFETCH(bool, captionEnabled);
    // PlayMusic=1 and ForceHide=0: a box that is offered shows checked.
    InstalledSaver saver(SettingsFile("0", "1", "1", "0", "0", position), withMusic);
    Dialog d(saver.ctx);
    QCOMPARE(d.Music()->isEnabled(), musicEnabled);
    QCOMPARE(d.Music()->isChecked(), musicEnabled);
    QCOMPARE(d.Caption()->isEnabled(), captionEnabled);
    QCOMPARE(d.Caption()->isChecked(), captionEnabled);
  }

  void okWithoutChangesKeepsTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("typical") << TypicalFile();
    QTest::newRow("every choice the other way") << SettingsFile("1", "0", "0", "16777215", "1");
    // 1193046 has no named entry in the colour box, yet it must be written back unchanged.
    QTest::newRow("a colour without a name") << SettingsFile("0", "1", "1", "1193046", "0");
    // -2147483643 is the signed 32-bit reading of 0x80000005, and it must be written back in the
    // same signed form.
    QTest::newRow("a system colour") << SettingsFile("0", "1", "1", "-2147483643", "0");
    QByteArray crlf = TypicalFile();
    crlf.replace("\n", "\r\n");
    // CRLF line ends must be kept, not rewritten as LF.
    QTest::newRow("CRLF line ends") << crlf;
    // Blanks at the end of a caption text survive only inside quotes.
    QTest::newRow("quoted text with a trailing blank")
        << TypicalFile().replace("AddtionalText=Holiday", "AddtionalText=\"Slide: \"");
  }
  void okWithoutChangesKeepsTheFile() {
    QFETCH(QByteArray, file);
    InstalledSaver saver(file);
    Dialog d(saver.ctx);
    d.Ok()->click();
    QCOMPARE(saver.File(), file);
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    // Reloading the written file must give the same caption text as the first load, so the write
    // keeps the quoted value intact.
    SaverContext reread;
    LoadSettings(reread, saver.dir.Path("MyShow.scr"));
    QCOMPARE(reread.Setting.AdditionalText, saver.ctx.Setting.AdditionalText);
  }

  void okStoresTheOptions() {
    InstalledSaver saver(TypicalFile());
    Dialog d(saver.ctx);
    d.ChangeEverything();
    d.Ok()->click();
    QVERIFY(!d.form.isVisible());

    const IniFile ini(saver.FilePath());
    QCOMPARE(ini.ReadString("Set", "StetchImage", ""), std::string("1"));
    QCOMPARE(ini.ReadString("Set", "RandomImage", ""), std::string("0"));
    // 8388608 is the 0x800000 that ChangeEverything chose.
    QCOMPARE(ini.ReadString("Set", "BackgroundColor", ""), std::string("8388608"));
    QCOMPARE(ini.ReadString("Set", "ImageInterval", ""), std::string("9"));
    QCOMPARE(ini.ReadString("Set", "EffectSpeed", ""), std::string("2"));
    QCOMPARE(ini.ReadString("Set", "PlayMusic", ""), std::string("0"));
    QCOMPARE(ini.ReadString("Caption", "ForceHide", ""), std::string("1"));
    // Only what the dialog offers changes; the author's own keys stay.
    QCOMPARE(ini.ReadString("Set", "Author", ""), std::string("Jane Example"));
    QCOMPARE(ini.ReadString("Set", "MousePress", ""), std::string("0"));
    // The Transitions section still holds only key 120.
    QCOMPARE(ini.ReadSection("Transitions"), std::vector<std::string>{"120"});
    // OK updates the in-memory setting as well as the file.
    QCOMPARE(saver.ctx.Setting.ImageInterval, 9);
  }

  void okWithBoxesNotOfferedHidesCaptionsAndMusic() {
    // A built saver: no music and no Caption section.
    InstalledSaver saver("[Set]\nImageInterval=5\nPlayMusic=1\n", false);
    Dialog d(saver.ctx);
    d.Ok()->click();
    const IniFile ini(saver.FilePath());
    QCOMPARE(ini.ReadString("Set", "PlayMusic", ""), std::string("0"));
    QCOMPARE(ini.ReadString("Caption", "ForceHide", ""), std::string("1"));
    QCOMPARE(ini.ReadString("Caption", "Position", ""), std::string("0"));
    QCOMPARE(ini.ReadString("Set", "ImageInterval", ""), std::string("5"));
  }

  // Each row gives text typed into a spin field and the value stored for it. Text that is not a
  // whole number stores the minimum, a number out of range is clamped to the nearer end, and
  // blanks around a number are ignored.
  void spinEditHoldingTextStoresItsNearestValue_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("words give the minimum") << "IntervalEdit"
                                            << "ten"
                                            << "ImageInterval"
                                            << "1";
    QTest::newRow("empty gives the minimum") << "IntervalEdit"
                                             << ""
                                             << "ImageInterval"
                                             << "1";
    QTest::newRow("a fraction is no whole number") << "IntervalEdit"
                                                   << "2.5"
                                                   << "ImageInterval"
                                                   << "1";
    QTest::newRow("too large stops at the maximum") << "IntervalEdit"
                                                    << "5000"
                                                    << "ImageInterval"
                                                    << "1000";
    QTest::newRow("below the range") << "IntervalEdit"
                                     << "-3"
                                     << "ImageInterval"
                                     << "1";
    QTest::newRow("speed in words") << "SpeedEdit"
                                    << "fast"
                                    << "EffectSpeed"
                                    << "1";
    QTest::newRow("speed too slow") << "SpeedEdit"
                                    << "9"
                                    << "EffectSpeed"
                                    << "5";
    QTest::newRow("blanks around a number") << "SpeedEdit"
                                            << " 4 "
                                            << "EffectSpeed"
                                            << "4";
  }
  void spinEditHoldingTextStoresItsNearestValue() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, key);
    InstalledSaver saver(TypicalFile());
    Dialog d(saver.ctx);
    QLineEdit* field = d.Spin(edit.toLatin1().constData())->findChild<QLineEdit*>();
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
    // The spin field accepts any text while the user types; the text is turned into a number only
    // when OK stores it.
    QCOMPARE(field->text(), text);  // the field takes any text, as typed
    d.Ok()->click();
    QTEST(QString::fromStdString(IniFile(saver.FilePath()).ReadString("Set", key.toStdString(), "")),
          "stored");
  }

  void cancelWritesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("closing the window") << "close";
  }
  void cancelWritesNothing() {
    QFETCH(QString, how);
    InstalledSaver saver(TypicalFile());
    const SaverSetting before = saver.ctx.Setting;
    Dialog d(saver.ctx);
    d.ChangeEverything();
    // Cancel, Escape and closing the window must all reject the dialog and write nothing, even
    // after every control was changed.
    if (how == "cancel") d.Cancel()->click();
    if (how == "escape") QTest::keyClick(&d.form, Qt::Key_Escape);
    if (how == "close") d.form.close();
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
    QCOMPARE(saver.File(), TypicalFile());
    QCOMPARE(saver.ctx.Setting.Stretch, before.Stretch);
    QCOMPARE(saver.ctx.Setting.ImageInterval, before.ImageInterval);
    QCOMPARE(saver.ctx.Setting.PlayMusic, before.PlayMusic);
  }

  void refusedWriteKeepsTheDialogOpen_data() {
    QTest::addColumn<bool>("lockFolder");
    QTest::newRow("read-only settings file") << false;
    QTest::newRow("read-only folder") << true;
  }
  void refusedWriteKeepsTheDialogOpen() {
    QFETCH(bool, lockFolder);
    InstalledSaver saver(TypicalFile());
    // Depending on the row, either the settings file or its folder is made read-only. The
    // permissions are restored below so that the second OK on the same dialog can succeed.
    const std::string locked = lockFolder ? saver.dir.Path() : saver.FilePath();
    QCOMPARE(::chmod(locked.c_str(), lockFolder ? 0555 : 0444), 0);
    Dialog d(saver.ctx);
    d.ChangeEverything();
    {
      // Scoped so the polling timer stops before the second OK, which must succeed without any
      // message box.
      MessageBoxAnswer answer;
      d.Ok()->click();
      QCOMPARE(answer.Count(), 1);
      // The message names the settings file's path, even when it was the folder that refused the
      // write.
      QCOMPARE(answer.Text(), QString::fromStdString("Unable to write to " + saver.FilePath()));
    }
    // The dialog stays open with the user's changes, and the file keeps its old bytes.
    QVERIFY(d.form.isVisible());
    QCOMPARE(saver.File(), TypicalFile());

    // Once the file may be written, OK goes through.
    QCOMPARE(::chmod(locked.c_str(), lockFolder ? 0755 : 0644), 0);
    d.Ok()->click();
    QVERIFY(!d.form.isVisible());
    // The second OK writes the changes the controls still hold from before the refusal.
    QCOMPARE(IniFile(saver.FilePath()).ReadString("Set", "StetchImage", ""), std::string("1"));
  }

  void websiteLinksOpenOnlyWebAddresses_data() {
    QTest::addColumn<QByteArray>("website");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("opened");
    QTest::newRow("the author's site") << QByteArray("www.jane.example") << "WebsiteLabel"
                                       << "http://www.jane.example";
    QTest::newRow("a full address") << QByteArray("https://jane.example/shows?a=1") << "WebsiteLabel"
                                    << "https://jane.example/shows?a=1";
    QTest::newRow("a mail address") << QByteArray("jane@mail.example") << "WebsiteLabel"
                                    << "mailto:jane@mail.example";
    QTest::newRow("the maker's site") << QByteArray("") << "WebsiteLink"
                                      << "http://www.mavro-saver.example";
    QTest::newRow("a program is not started") << QByteArray("/usr/bin/xterm") << "WebsiteLabel"
                                              << "";
    QTest::newRow("a local file is not opened") << QByteArray("file:///etc/passwd") << "WebsiteLabel"
                                                << "";
    QTest::newRow("no website, nothing to open") << QByteArray("") << "WebsiteLabel"
                                                 << "";
  }
  void websiteLinksOpenOnlyWebAddresses() {
    QFETCH(QByteArray, website);
    QFETCH(QString, label);
    QFETCH(QString, opened);
    InstalledSaver saver("[Set]\nWebsite=" + website + "\n");
    Dialog d(saver.ctx);
    // Both link labels are on the About page, tab 2.
    d.Find<QTabWidget>("SettingsTabs")->setCurrentIndex(2);
    auto* link = d.Find<widgets::LinkLabel>(label.toLatin1().constData());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(1, link->height() / 2));
    const std::vector<QUrl> urls = platform::RecordedShellOpens();
    if (opened.isEmpty()) {
      QVERIFY(urls.empty());
    } else {
      QCOMPARE(urls.size(), size_t(1));
      QCOMPARE(urls.front().toString(), opened);
    }
  }

  void sizeIsFixedAndGrowsWithTheDesktopFont() {
    InstalledSaver saver(TypicalFile());
    QSize normal;
    {
      Dialog d(saver.ctx);
      normal = d.form.size();
      QCOMPARE(d.form.minimumSize(), d.form.maximumSize());
      // 412 by 304 is the smallest size the dialog may take at the normal font.
      QVERIFY(normal.width() >= 412 && normal.height() >= 304);
      // The dialog has a fixed size, so it must not offer a maximize button.
      QVERIFY(!(d.form.windowFlags() & Qt::WindowMaximizeButtonHint));
    }
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSizeF(desktop.pointSizeF() * 2);
    // With the application font doubled, the dialog must grow in both directions and never shrink
    // below its minimum size hint.
    QApplication::setFont(large);
    {
      Dialog d(saver.ctx);
      QVERIFY2(d.form.width() > normal.width() && d.form.height() > normal.height(),
               qPrintable(QString("%1x%2").arg(d.form.width()).arg(d.form.height())));
      QVERIFY(d.form.size().expandedTo(d.form.minimumSizeHint()) == d.form.size());
    }
    // Restores the font, so any later measurement uses the normal size again.
    QApplication::setFont(desktop);
  }
};

// The dialog needs widgets, so this runs under a full QApplication.
QTEST_MAIN(SaverSettingsDialogTest)
#include "SaverSettingsDialogTest.moc"
