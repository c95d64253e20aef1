// The builder's window as a whole: its layout, the wizard's navigation, the Build
// page's notebook, the menu, and the commands that belong to no page.
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "activation/XScreenSaverFile.h"
#include "builder/WindowHarness.h"
#include "builder/window/SaverBuildPage.h"
#include "platform/ExePath.h"
#include "platform/IniFile.h"
#include "platform/shell/Shell.h"
#include "settingsdialog/AboutForm.h"
#include "widgets/OutlookBar.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::ShownBuilder;

// Each slot gets a fresh sandbox and a shown builder window from init, and cleanup destroys them,
// so no state carries over from one test to the next.
class BuilderWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  // box_ is made before w_ because the window is built from box_->ctx; cleanup releases them in
  // the reverse order, so the window goes before the context it was made from.
  std::unique_ptr<ShownBuilder> w_;

  // The wizard's five step pages; the index equals the step number 0..4, as the navigation tests
  // check against CurrentStep.
  QStackedWidget* Pages() const { return w_->Find<QStackedWidget>("StepPages"); }
  // The Build page's sheets, indexed by SaverBuildPage values.
  QStackedWidget* Notebook() const { return w_->Find<QStackedWidget>("BuildSheets"); }
  QPushButton* Button(const char* name) const { return w_->Find<QPushButton>(name); }
  // Tool buttons that act as the wizard's Next and Back arrows, looked up by object name.
  QToolButton* Arrow(const char* name) const { return w_->Find<QToolButton>(name); }

 private slots:
  // Runs once before all tests: the recording shell takes the place of the desktop, so opens are
  // stored as URLs and no program starts. Tests that swap the backend put this one back.
  void initTestCase() { platform::UseShell(&platform::RecordingShell()); }

  // Every test starts from an empty record made after the window exists, so the opens counted
  // later are the test's own.
  void init() {
    box_ = std::make_unique<BuilderSandbox>();
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
    platform::ClearRecordedShellOpens();
  }
  void cleanup() {
    w_.reset();
    box_.reset();
  }

  // Equal minimum and maximum sizes mean the window cannot be resized. The bar's findChildren
  // finds every tool button below it, so the role property picks out just the items, and each
  // item's icon must render at 32×32.
  void windowHasItsCaptionSizeBarAndPages() {
    BuilderWindow& form = *w_->form;
    QCOMPARE(form.windowTitle(), QString("Mavro Screen Saver Builder"));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.centralWidget()->width() >= 538);
    QVERIFY(form.centralWidget()->height() >= 333);

    QStringList captions;
    for (auto* item : w_->Find<widgets::OutlookBar>("OutlookBar")->findChildren<QToolButton*>()) {
      if (item->property("role").toString() != "outlook-item") continue;
      captions << item->text();
      QVERIFY(!item->icon().pixmap(32, 32).isNull());
    }
    // Each with its mnemonic.
    QCOMPARE(captions, (QStringList{"&Images", "&Music", "E&ffects", "&Options", "&Build"}));
    QCOMPARE(Pages()->count(), 5);
    QCOMPARE(Pages()->currentIndex(), 0);
    QCOMPARE(Notebook()->currentIndex(), 0);
    QCOMPARE(w_->Find<QTabWidget>("OptionSheets")->currentIndex(), 0);

    QStringList sheets;
    auto* options = w_->Find<QTabWidget>("OptionSheets");
    // The '&' is stripped so only the visible tab captions are compared.
    for (int i = 0; i < options->count(); ++i) sheets << options->tabText(i).remove('&');
    QCOMPARE(sheets, (QStringList{"Image Options", "Music Options", "Effect Options", "Saver Exit Options"}));
  }

  // Steps 1..4 each have a bottom row whose Next arrow names its step out of 5; step 5 has only an
  // arrow back to the first step. On a new window Back is off and Build is on.
  void bottomRowsCarryTheirHints() {
    for (int step = 1; step <= 4; ++step) {
      const QByteArray n = QByteArray::number(step);
      QCOMPARE(Arrow("NextArrow" + n)->toolTip(), QString("Next (%1/5)").arg(step));
      QCOMPARE(Button("PreviewButton" + n)->toolTip(), QString("Preview in full screen"));
      QCOMPARE(Button("OKButton" + n)->toolTip(), QString("Save and Exit"));
      QCOMPARE(Button("CancelButton" + n)->toolTip(), QString("Undo and Exit"));
    }
    QCOMPARE(Arrow("FirstStepArrow")->toolTip(), QString("Back (5/5)"));
    QVERIFY(!Button("BackButton")->isEnabled());
    QVERIFY(Button("BuildButton")->isEnabled());
  }

  // Each arrow moves exactly one step, and the page index and CurrentStep agree at every step.
  void nextArrowsWalkTheStepsAndBackReturnsToTheFirst() {
    for (int step = 1; step <= 4; ++step) {
      QCOMPARE(Pages()->currentIndex(), step - 1);
      Arrow(("NextArrow" + QByteArray::number(step)).constData())->click();
      QCOMPARE(Pages()->currentIndex(), step);
      QCOMPARE(w_->form->CurrentStep(), step);
    }
    Arrow("FirstStepArrow")->click();
    QCOMPARE(Pages()->currentIndex(), 0);
    QCOMPARE(w_->form->CurrentStep(), 0);
  }

  // Clicks the item whose caption, without its mnemonic, reads "Options", which must show page 3.
  void barItemShowsItsPage() {
    auto* bar = w_->Find<widgets::OutlookBar>("OutlookBar");
    for (auto* item : bar->findChildren<QToolButton*>())
      if (item->text().remove('&') == "Options") item->click();
    QCOMPARE(Pages()->currentIndex(), 3);
  }

  // An empty status memo shows that F9 only shows the page and starts no build.
  void f9ShowsTheBuildPageWithoutBuilding() {
    QTest::keyClick(w_->form.get(), Qt::Key_F9);
    QCOMPARE(Pages()->currentIndex(), 4);
    QCOMPARE(Notebook()->currentIndex(), 0);
    QVERIFY(w_->Find<QPlainTextEdit>("StatusMemo")->toPlainText().isEmpty());
  }

  void notebookButtonsFollowTheirRules() {
    // Shows the Build page so its notebook buttons can be used.
    w_->form->BuildProjectClick();
    QPushButton* next = Button("NextButton");
    QPushButton* back = Button("BackButton");
    // With Build off, Next on the last sheet must do nothing, which the next clicks rely on.
    Button("BuildButton")->setEnabled(false);  // as while a build runs
    next->click();
    QCOMPARE(Notebook()->currentWidget()->objectName(), QString("author"));
    QVERIFY(back->isEnabled());
    next->click();
    QCOMPARE(Notebook()->currentWidget()->objectName(), QString("readme"));
    // From "readme" Next is Build, which cannot start while the button is off.
    next->click();
    QCOMPARE(Notebook()->currentIndex(), int(SaverBuildPage::Readme));
    back->click();
    QCOMPARE(Notebook()->currentIndex(), int(SaverBuildPage::Author));
    back->click();
    QCOMPARE(Notebook()->currentIndex(), int(SaverBuildPage::Default));
    QVERIFY(!back->isEnabled());
    // From "build" Back goes to the first sheet, and leaving it gives Next back.
    Notebook()->setCurrentIndex(SaverBuildPage::Building);
    next->setEnabled(false);
    back->click();
    QCOMPARE(Notebook()->currentIndex(), int(SaverBuildPage::Default));
    QVERIFY(next->isEnabled());
  }

  // With Build on, Next on the Readme sheet emits Build's clicked signal exactly once.
  void nextOnTheLastSheetsActsAsBuild() {
    w_->form->BuildProjectClick();
    QPushButton* build = Button("BuildButton");
    build->setEnabled(true);
    QSignalSpy clicks(build, &QPushButton::clicked);
    Notebook()->setCurrentIndex(SaverBuildPage::Readme);
    // The build asks for its output file first; cancelled here.
    AnswerNextModal([](QWidget* dialog) { dialog->close(); });
    Button("NextButton")->click();
    QCOMPARE(clicks.count(), 1);
  }

  // Runs once for each line edit, with Build on and with Build off.
  void enterInTheBuildFieldsActsAsBuildOnlyWhileItCan() {
    QFETCH(QString, field);
    QFETCH(bool, enabled);
    w_->form->BuildProjectClick();
    QPushButton* build = Button("BuildButton");
    build->setEnabled(enabled);
    QSignalSpy clicks(build, &QPushButton::clicked);
    auto* edit = w_->Find<QLineEdit>(field.toLatin1().constData());
    // The edit's grandparent is taken to be its notebook sheet, which is shown so the edit can
    // take focus.
    Notebook()->setCurrentWidget(edit->parentWidget()->parentWidget());
    edit->setFocus();
    // Each build asks for its output file first; cancelled here.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      // Only with Build on is a file prompt expected, so only then is an answer queued.
      if (enabled) AnswerNextModal([](QWidget* dialog) { dialog->close(); });
      QTest::keyClick(edit, key);
    }
    QCOMPARE(clicks.count(), enabled ? 2 : 0);
  }
  // Six rows: each of the three fields with Build on and with Build off.
  void enterInTheBuildFieldsActsAsBuildOnlyWhileItCan_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("enabled");
    for (const char* field : {"NameEdit", "AuthorEdit", "WebsiteEdit"}) {
      QTest::newRow(QByteArray(field) + " on") << QString(field) << true;
      QTest::newRow(QByteArray(field) + " off") << QString(field) << false;
    }
  }

  // Builds one string per menu and compares all menus at once, so any item added, removed,
  // reordered or given another key fails the test.
  void menuHasEveryItemKeyAndSeparator() {
    // Each menu as its items read, "-" for a separator, keys after a tab.
    const QStringList expected = {
        "&Setting: Preview\tF2|-|Default Screen Saver|-|Save and E&xit\tAlt+X|Undo and &Exit\tAlt+E",
        "&Project: &Load Project\tF3|&Save Project\tF4|Save Project &As...\tF5|-|&Images|&Music|E&ffects|"
        "&Options|&Build Project\tF9|Export &Video...",
        "&Help: &Help\tF1|-|&Home Page|Email...|-|&About",
    };
    QStringList actual;
    for (QAction* menuAction : w_->form->menuBar()->actions()) {
      QStringList items;
      for (QAction* a : menuAction->menu()->actions()) {
        if (a->isSeparator()) {
          items << "-";
        } else {
          // An item with a shortcut reads, for example, "&Load Project\tF3"; one without has no
          // tab.
          items << a->text() + (a->shortcut().isEmpty() ? QString() : "\t" + a->shortcut().toString());
        }
      }
      // Each menu is prefixed by its title, for example "&Help: ...".
      actual << menuAction->text() + ": " + items.join('|');
    }
    QCOMPARE(actual, expected);
  }

  // Each of the three commands must lead to exactly one shell open, in order.
  void helpHomePageAndEmailGoToTheShell() {
    QAction* help = w_->Find<QAction>("HelpItem");
    help->trigger();
    w_->Find<QAction>("HomePageItem")->trigger();
    w_->Find<QAction>("EmailItem")->trigger();
    const std::vector<QUrl> opened = platform::RecordedShellOpens();
    QCOMPARE(opened.size(), size_t(3));
    // Without a help file, help falls back to the home page.
    QCOMPARE(opened[0], QUrl("http://www.mavro-saver.example"));
    QCOMPARE(opened[1], opened[0]);
    QCOMPARE(opened[2], QUrl("mailto:saver@mavro-saver.example"));
  }

  // When the desktop has no program for it, at once or once it has looked, the window
  // says so, naming what was to be opened.
  void helpAndHomePageSayWhenNoBrowserStarts_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("message");
    const QString web = "No web browser could be started to open www.mavro-saver.example.";
    // With late false the backend refuses at once; with late true it accepts the request, then
    // reports failure later from a timer.
    QTest::newRow("help, nothing starts") << "HelpItem" << false << web;
    QTest::newRow("home page, nothing starts") << "HomePageItem" << false << web;
    QTest::newRow("home page, no browser found") << "HomePageItem" << true << web;
    QTest::newRow("e-mail, no mail program found")
        << "EmailItem" << true << "No mail program could be started to write to saver@mavro-saver.example.";
  }
  void helpAndHomePageSayWhenNoBrowserStarts() {
    QFETCH(QString, command);
    QFETCH(bool, late);
    QFETCH(QString, message);
    // Static so the backend pointers handed to UseShell stay valid after this function returns.
    static const platform::ShellBackend kRefusing{
        "refusing", [](const QUrl&, const platform::ShellFailure&) { return false; }};
    static const platform::ShellBackend kFailingLater{
        "failing later", [](const QUrl&, const platform::ShellFailure& failed) {
          // The failure comes 20 ms after the request was accepted, so the window must handle a
          // failure reported after the call has already returned.
          QTimer::singleShot(20, [failed] { failed("no program"); });
          return true;
        }};
    platform::UseShell(late ? &kFailingLater : &kRefusing);
    QString shown;
    AnswerNextModal([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) shown = box->text();
      w->close();
    });
    w_->Find<QAction>(command.toLatin1().constData())->trigger();
    // The recording shell goes back right after the trigger; the late failure has already captured
    // its callback, so it still fires.
    platform::UseShell(&platform::RecordingShell());
    // QTRY_COMPARE keeps processing events until the delayed failure has raised its message box,
    // or times out.
    QTRY_COMPARE(shown, message);
  }

  // F1 and the Help menu open the manual the program carries beside itself.
  void helpOpensTheManualBesideTheProgram() {
    // help.chm and the manual both exist here, and the manual is opened instead of the help file;
    // F1 and the menu item each open it once.
    box_->ctx.Location.InstallDir = box_->dir.Path();
    box_->dir.Write("help.chm", "help");
    const std::string manual = box_->dir.Write("manual/index.html", "<html></html>");
    QTest::keyClick(w_->form.get(), Qt::Key_F1);
    w_->Find<QAction>("HelpItem")->trigger();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(manual));
    QCOMPARE(platform::RecordedShellOpens(), (std::vector<QUrl>{url, url}));
  }

  // Each step has an item in the Project menu.
  void menuItemsGoToEveryStep() {
    // Each Project menu action paired with the step index it must show.
    const std::vector<std::pair<const char*, int>> items{{"ImagesStepItem", 0},
                                                         {"MusicStepItem", 1},
                                                         {"EffectsStepItem", 2},
                                                         {"OptionsStepItem", 3},
                                                         {"BuildProjectItem", 4}};
    for (const auto& [item, step] : items) {
      w_->Find<QAction>(item)->trigger();
      QCOMPARE(Pages()->currentIndex(), step);
      QCOMPARE(w_->form->CurrentStep(), step);
    }
  }

  // With only help.chm beside the program, Help opens that file as a local URL.
  void helpOpensTheHelpFileWhenThereIsOne() {
    box_->ctx.Location.InstallDir = box_->dir.Path();
    const std::string file = box_->dir.Write("help.chm", "help");
    w_->Find<QAction>("HelpItem")->trigger();
    QCOMPARE(platform::RecordedShellOpens(),
             std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(file))});
  }

  // HOME points at the sandbox so the test reads and writes the sandbox's ~/.xscreensaver; the old
  // value is put back once the triggers are done.
  void defaultScreenSaverMakesThisProgramTheSaver() {
    QFETCH(bool, xscreensaver);
    const std::string home = box_->dir.Path("home");
    QDir().mkpath(QString::fromStdString(home));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home));
    // A file with a timeout, two programs in its list and a lock setting, all of which must
    // survive the change.
    const QByteArray before =
        "timeout:\t0:10:00\nprograms:\t\\\n  maze -root \\n\\\n  xmatrix -root \\n\nlock:\tFalse\n";
    if (xscreensaver) box_->dir.Write("home/.xscreensaver", before);

    // Each time the window says what it did.
    QAction* item = w_->Find<QAction>("DefaultSaverItem");
    QStringList told;
    // Triggered twice: the first time adds the program, the second must find it already listed and
    // change nothing more.
    for (int i = 0; i < 2; ++i) {
      AnswerNextModal([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) told << box->text();
        w->close();
      });
      item->trigger();
    }
    qputenv("HOME", oldHome);
    // Every message starts with the executable path and the system.INI that now names it; only the
    // XScreenSaver part differs.
    const QString named =
        "This program is now the screen saver:\n" + QString::fromStdString(platform::ExecutablePath()) +
        "\n\n" + QString::fromStdString(box_->dir.Path("config/dorixsaver/system.INI")) + " names it.\n";
    const QString file = QString::fromStdString(home + "/.xscreensaver");
    if (xscreensaver) {
      QCOMPARE(told, (QStringList{named + "It was also added to XScreenSaver's list in " + file + ".",
                                  named + "XScreenSaver's list in " + file + " already has it."}));
    } else {
      const QString none = named + "XScreenSaver is not set up for you (there is no " + file +
                           "), so no list of its was changed.";
      QCOMPARE(told, (QStringList{none, none}));
    }

    // system.INI's boot section names the program as SCRNSAVE.EXE, and registry.ini turns the
    // saver on with "1".
    const std::string program = platform::ExecutablePath();
    const IniFile system(box_->dir.Path("config/dorixsaver/system.INI"));
    QCOMPARE(system.Value("boot", "SCRNSAVE.EXE"), std::optional<std::string>(program));
    QCOMPARE(IniFile(box_->dir.Path("config/dorixsaver/registry.ini"))
                 .Value("Control Panel\\desktop", "ScreenSaveActive"),
             std::optional<std::string>("1"));
    const QString listed = QString::fromUtf8(box_->dir.Read("home/.xscreensaver"));
    if (!xscreensaver) {
      QVERIFY(!QFile::exists(QString::fromStdString(home + ".xscreensaver")));
      return;
    }
    // Listed once and XScreenSaver's one choice, the rest of the file kept.
    QCOMPARE(listed.count(QString::fromStdString(program)), 1);
    // "mode" and "selected" are inserted after the timeout line and ahead of the program list.
    QVERIFY(listed.startsWith("timeout:\t0:10:00\nmode:\t\tone\nselected:\t\t0\nprograms:"));
    QVERIFY(listed.contains("  maze -root \\n\\\n  xmatrix -root \\n\n"));
    QVERIFY(listed.endsWith("lock:\tFalse\n"));
    QVERIFY(activation::XScreenSaverChooses(listed.toStdString(), program));
  }
  // One row without an XScreenSaver file and one with it.
  void defaultScreenSaverMakesThisProgramTheSaver_data() {
    QTest::addColumn<bool>("xscreensaver");
    QTest::newRow("without ~/.xscreensaver") << false;
    QTest::newRow("with ~/.xscreensaver") << true;
  }

  // Two triggers each show an AboutForm modally, yet only one AboutForm child remains, so the
  // second trigger reuses the first form.
  void aboutBoxIsMadeOnceAndShownModally() {
    for (int i = 0; i < 2; ++i) {
      bool modal = false;
      AnswerNextModal([&](QWidget* w) {
        modal = qobject_cast<AboutForm*>(w) != nullptr;
        w->close();
      });
      w_->Find<QAction>("AboutItem")->trigger();
      QVERIFY(modal);
    }
    QCOMPARE(w_->form->findChildren<AboutForm*>().size(), 1);
  }

  // The file's text replaces "old" completely, trailing newline included.
  void readmeImportReplacesTheText() {
    auto* memo = w_->Find<QPlainTextEdit>("ReadmeMemo");
    memo->setPlainText("old");
    const std::string file = box_->dir.Write("readme.txt", "Line one\nLine two\n");
    w_->form->ImportReadme(QString::fromStdString(file));
    QCOMPARE(memo->toPlainText(), QString("Line one\nLine two\n"));
  }

  // A path that cannot be opened raises "Cannot open file" followed by the path, and leaves the
  // memo as it was.
  void readmeThatCannotBeOpenedIsReportedAndKeepsTheText() {
    auto* memo = w_->Find<QPlainTextEdit>("ReadmeMemo");
    memo->setPlainText("kept");
    const QString missing = QString::fromStdString(box_->dir.Path("gone.txt"));
    QString message;
    AnswerNextModal([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) message = box->text();
      w->close();
    });
    w_->form->ImportReadme(missing);
    QCOMPARE(message, "Cannot open file " + missing);
    QCOMPARE(memo->toPlainText(), QString("kept"));
  }

  // ChooseFile answers the next file dialog with the given file and records the filters it was
  // opened with; the dialog must ask for *.txt, and the chosen file's text lands in the memo.
  void readmeDialogAsksForTextFiles() {
    const std::string file = box_->dir.Write("notes.txt", "From the dialog");
    const auto answer = dorix::test::ChooseFile(QString::fromStdString(file));
    Button("LoadReadmeButton")->click();
    QCOMPARE(answer->filters, QStringList{"*.txt"});
    QCOMPARE(w_->Find<QPlainTextEdit>("ReadmeMemo")->toPlainText(), QString("From the dialog"));
  }
};

// QTEST_MAIN makes a full application object, which the windows and dialogs in these tests need.
QTEST_MAIN(BuilderWindowTest)
#include "BuilderWindowTest.moc"
