// The Screen Saver panel's window on Qt's offscreen platform: it shows the record, Apply
// is there for a change only and writes it, Cancel writes nothing, and Settings... and
// Preview start the chosen saver as a desktop would. (Its preview inside the monitor
// needs X11: ScreenSaverPanelEndToEndTest.)
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "panel/ScreenSaverPanel.h"
#include "platform/IniFile.h"
#include "platform/ScreenSaverInstall.h"
#include "support/TestSupport.h"
#include "widgets/SpinEdit.h"

using dorix::IniFile;
using dorix::TScreenSaverPanel;
using dorix::test::Scratch;

class ScreenSaverPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Scratch> dir_;
  std::unique_ptr<TScreenSaverPanel> panel_;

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
    return IniFile(dorix::platform::SystemIniPath()).ReadString("boot", "SCRNSAVE.EXE", "");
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
    panel_ = std::make_unique<TScreenSaverPanel>();
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
  }
  void cleanup() { panel_.reset(); }

  void showsTheRecord() {
    QStringList names;
    for (int i = 0; i < Combo()->count(); ++i) names << Combo()->itemText(i);
    QCOMPARE(names, QStringList({"(None)", "Aurora", "Beach"}));
    QCOMPARE(Combo()->currentText(), QString("Beach"));
    QCOMPARE(Find<dorix::widgets::TSpinEdit>("WaitEdit")->Value(), 5);
    QVERIFY(Find<QCheckBox>("PasswordCheck")->isChecked());
    QVERIFY(!Button("ApplyButton")->isEnabled());
    QVERIFY(Button("SettingsButton")->isEnabled() && Button("PreviewButton")->isEnabled());
    QCOMPARE(panel_->windowTitle(), QString("Screen Saver"));
  }

  void applyWritesAChangeAndOnlyThen() {
    Find<dorix::widgets::TSpinEdit>("WaitEdit")->setValue(7);
    QVERIFY(Button("ApplyButton")->isEnabled());
    Find<dorix::widgets::TSpinEdit>("WaitEdit")->setValue(5);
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
    Find<dorix::widgets::TSpinEdit>("WaitEdit")->setValue(30);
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
};

QTEST_MAIN(ScreenSaverPanelTest)
#include "ScreenSaverPanelTest.moc"
