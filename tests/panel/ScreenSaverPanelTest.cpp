// The Screen Saver panel's window on Qt's offscreen platform: it shows the record, Apply
// is there for a change only and writes it, Cancel writes nothing, and Settings... and
// Preview start the chosen saver as a desktop would. (Its preview inside the monitor
// needs X11: ScreenSaverPanelEndToEndTest.)
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QtTest>

#include "activation/ScreenSaverInstall.h"
#include "panel/ScreenSaverPanel.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"
#include "widgets/SpinEdit.h"

using dorix::IniFile;
using dorix::ScreenSaverPanel;
using dorix::test::Scratch;

class ScreenSaverPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;
  std::unique_ptr<ScreenSaverPanel> panel_;

  std::string Sys(const std::string& name = {}) const {
    return dir_->Path("home/.local/lib/dorixsaver/" + name);
  }
  // A saver that notes the arguments it was started with.
  std::string Saver(const std::string& name) {
    const std::string path =
        dir_->Write("home/.local/lib/dorixsaver/" + name,
                    "#!/bin/sh\necho \"[$*]\" >> '" + QByteArray::fromStdString(dir_->Path("started")) +
                        "'\nsleep 0.3\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  template <typename W>
  W* Find(const char* name) {
    W* w = panel_->findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QComboBox* Combo() { return Find<QComboBox>("SaverCombo"); }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  std::string Desktop(const char* key) const {
    return IniFile(dir_->Path("home/.config/dorixsaver/registry.ini"))
        .ReadString("Control Panel\\desktop", key, "");
  }
  std::string Active() const {
    return IniFile(dorix::activation::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", "");
  }

 private slots:
  void init() {
    dir_ = std::make_unique<Scratch>();
    qputenv("HOME", QByteArray::fromStdString(dir_->Path("home")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("home/.config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_->Path("home/.local/share")));
    Saver("Beach.scr");
    Saver("Aurora.scr");
    dir_->Write("home/.config/dorixsaver/system.INI",
                "[boot]\nSCRNSAVE.EXE=" + QByteArray::fromStdString(Sys("Beach.scr")) + "\n");
    dir_->Write("home/.config/dorixsaver/registry.ini",
                "[Control Panel\\desktop]\nScreenSaveTimeOut=300\nScreenSaverIsSecure=1\n");
    panel_ = std::make_unique<ScreenSaverPanel>();
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
  }
  void cleanup() { panel_.reset(); }

  void showsTheRecord() {
    QStringList names;
    for (int i = 0; i < Combo()->count(); ++i) names << Combo()->itemText(i);
    QCOMPARE(names, QStringList({"(None)", "Aurora", "Beach"}));
    QCOMPARE(Combo()->currentText(), QString("Beach"));
    QCOMPARE(Find<dorix::widgets::SpinEdit>("WaitEdit")->Value(), 5);
    QVERIFY(Find<QCheckBox>("PasswordCheck")->isChecked());
    QVERIFY(!Button("ApplyButton")->isEnabled());
    QVERIFY(Button("SettingsButton")->isEnabled() && Button("PreviewButton")->isEnabled());
    QCOMPARE(panel_->windowTitle(), QString("Screen Saver"));
  }

  void applyWritesAChangeAndOnlyThen() {
    Find<dorix::widgets::SpinEdit>("WaitEdit")->setValue(7);
    QVERIFY(Button("ApplyButton")->isEnabled());
    Find<dorix::widgets::SpinEdit>("WaitEdit")->setValue(5);
    QVERIFY(!Button("ApplyButton")->isEnabled());  // back as it was

    Combo()->setCurrentIndex(1);
    Find<QCheckBox>("PasswordCheck")->setChecked(false);
    QVERIFY(Button("ApplyButton")->isEnabled());
    Button("ApplyButton")->click();
    QCOMPARE(Active(), Sys("Aurora.scr"));
    QCOMPARE(Desktop("ScreenSaverIsSecure"), std::string("0"));
    QCOMPARE(Desktop("ScreenSaveTimeOut"), std::string("300"));
    QCOMPARE(Desktop("ScreenSaveActive"), std::string("1"));
    QVERIFY(!Button("ApplyButton")->isEnabled());
    QVERIFY(panel_->isVisible());

    Combo()->setCurrentIndex(0);
    QVERIFY(!Button("SettingsButton")->isEnabled() && !Button("PreviewButton")->isEnabled());
    Button("OkButton")->click();
    QCOMPARE(Active(), std::string());
    QCOMPARE(Desktop("ScreenSaveActive"), std::string("0"));
    QVERIFY(!panel_->isVisible());
    QCOMPARE(panel_->result(), int(QDialog::Accepted));
  }

  void cancelWritesNothing() {
    const QByteArray system = dir_->Read("home/.config/dorixsaver/system.INI");
    const QByteArray registry = dir_->Read("home/.config/dorixsaver/registry.ini");
    Combo()->setCurrentIndex(0);
    Find<dorix::widgets::SpinEdit>("WaitEdit")->setValue(30);
    Button("CancelButton")->click();
    QVERIFY(!panel_->isVisible());
    QCOMPARE(dir_->Read("home/.config/dorixsaver/system.INI"), system);
    QCOMPARE(dir_->Read("home/.config/dorixsaver/registry.ini"), registry);
  }

  // Settings... starts the chosen saver without a switch, Preview with /s; the panel waits
  // for it, as for a dialog of its own.
  void settingsAndPreviewStartTheChosenSaver() {
    Combo()->setCurrentIndex(1);  // Aurora, not applied yet
    Button("SettingsButton")->click();
    QVERIFY(!panel_->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(panel_->isEnabled(), 5000);
    Button("PreviewButton")->click();
    QVERIFY(!panel_->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(panel_->isEnabled(), 5000);
    QCOMPARE(dir_->Read("started"), QByteArray("[]\n[/s]\n"));
    QCOMPARE(Active(), Sys("Beach.scr"));  // trying is not choosing
  }

  // OK, Cancel and Apply stand apart, and apart from the group above them.
  void theButtonsStandApart() {
    const QRect ok = Button("OkButton")->geometry();
    const QRect cancel = Button("CancelButton")->geometry();
    const QRect apply = Button("ApplyButton")->geometry();
    const QWidget* group = Combo()->parentWidget();
    QVERIFY2(cancel.left() - ok.right() > 4 && apply.left() - cancel.right() > 4,
             qPrintable(QString("%1 %2 %3").arg(ok.right()).arg(cancel.left()).arg(apply.left())));
    const QRect box = group->geometry();
    QVERIFY2(ok.top() - box.bottom() > 4, qPrintable(QString("%1 %2").arg(box.bottom()).arg(ok.top())));
  }

  // Without X11 (here: Qt's offscreen platform, as on Wayland) no other program can draw
  // into the monitor: the panel draws the chosen saver's compact show itself, from that
  // saver's settings, and starts no /p process.
  void thePreviewIsDrawnInThePanelWithoutX11() {
    QImage red(320, 240, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string picture = dir_->Path("home/.local/lib/dorixsaver/Red.bmp");
    QVERIFY(red.save(QString::fromStdString(picture)));
    dir_->Write(
        "home/.local/lib/dorixsaver/Red Show.002",
        "[Set]\nImageInterval=30\nEffectSpeed=1\n[Pictures]\n" + QByteArray::fromStdString(picture) + "=1\n");
    Saver("Red Show.scr");
    panel_ = std::make_unique<ScreenSaverPanel>();
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
    Combo()->setCurrentIndex(Combo()->findText("Red Show"));
    QWidget* screen = Find<QWidget>("MonitorScreen");
    QTRY_VERIFY(panel_->PreviewInPlace());
    QCOMPARE(panel_->PreviewInPlace()->parentWidget(), screen);
    QCOMPARE(panel_->PreviewProcessId(), qint64(0));
    QTRY_VERIFY_WITH_TIMEOUT(
        screen->grab().toImage().pixelColor(screen->width() / 2, screen->height() / 2) == QColor(Qt::red),
        15000);
    QVERIFY(dir_->Read("started").isEmpty());
    // "(None)": the monitor is dark again.
    Combo()->setCurrentIndex(0);
    QVERIFY(!panel_->PreviewInPlace());
  }
};

QTEST_MAIN(ScreenSaverPanelTest)
#include "ScreenSaverPanelTest.moc"
