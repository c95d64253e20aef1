// The build through the real window, with a stand-in compiler: a small shell script in
// CompileDir that prints the reports a test wants and leaves traces of what it saw.
#include <sys/stat.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "builder/BuildPage.h"
#include "builder/WindowHarness.h"
#include "platform/IniFile.h"
#include "widgets/SpinEdit.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::ChooseFile;
using dorix::test::ShownBuilder;

namespace {

// What a question or an error box showed, and the answer given.
struct Asked {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool buildEnabled = true;
};

// Answers the next message boxes in turn with buttons, keeping what each showed.
// Other modal windows (the output dialog) are left to their own answers.
std::vector<std::shared_ptr<Asked>> AnswerInTurn(std::vector<QMessageBox::StandardButton> buttons,
                                                 QPushButton* build = nullptr) {
  std::vector<std::shared_ptr<Asked>> asked;
  for (size_t i = 0; i < buttons.size(); ++i) asked.push_back(std::make_shared<Asked>());
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto next = std::make_shared<size_t>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, asked, buttons, build, next] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    Asked& a = *asked[*next];
    a.title = box->windowTitle();
    a.text = box->text();
    a.icon = box->icon();
    if (build) a.buildEnabled = build->isEnabled();
    const QMessageBox::StandardButton button = buttons[*next];
    if (++*next == buttons.size()) {
      timer->stop();
      timer->deleteLater();
    }
    if (QAbstractButton* b = box->button(button)) {
      b->click();
    } else {
      box->close();
    }
  });
  timer->start();
  return asked;
}

std::shared_ptr<Asked> Answer(QMessageBox::StandardButton button, QPushButton* build = nullptr) {
  return AnswerInTurn({button}, build).front();
}

}  // namespace

class BuilderBuildWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  std::unique_ptr<ShownBuilder> w_;

  TBuildPage* Page() const { return w_->form->BuildPage; }
  QPushButton* BuildB() const { return Page()->BuildB; }
  QStringList Memo() const { return Page()->StatusMemo->toPlainText().split('\n'); }
  std::string Compile(const std::string& name = {}) const {
    return box_->dir.Path("install/Compile/" + name);
  }
  QString Output() const { return QString::fromStdString(box_->dir.Path("out/Show.exe")); }
  static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

  // The stand-in compiler: a shell script; $1 is the script it was given.
  void Compiler(const QByteArray& body) const {
    const std::string path = box_->dir.Write("install/Compile/dorixbuild.exe", "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
  }
  bool Idle() const {
    return BuildB()->isEnabled() && QApplication::overrideCursor() == nullptr &&
           QApplication::activeModalWidget() == nullptr;
  }

 private slots:
  void init() {
    box_ = std::make_unique<BuilderSandbox>();
    box_->ctx.Location.InstallDir = box_->dir.Path("install/");
    QDir().mkpath(QString::fromStdString(Compile()));
    QDir().mkpath(QString::fromStdString(box_->dir.Path("out")));
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
    w_->form->BuildandSend1Click();
    Page()->NameEdit->setText("My Show");
  }
  void cleanup() {
    w_.reset();
    box_.reset();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }

  // The output dialog, the files the compiler finds, its argument, the progress filter,
  // the success question declined, and the clean-up.
  void buildEndsWithTheSuccessQuestion() {
    w_->form->AddPictureFiles({QString::fromStdString(box_->Picture("sun.jpg"))});
    w_->form->findChild<widgets::TSpinEdit*>("IntervalEdit")->SetValue(7);
    Page()->AuthorEdit->setText("Jane");
    Page()->ReadmeMemo->setPlainText("Enjoy.");
    Compiler(
        "cp -r \"$(dirname \"$1\")\" \"$(dirname \"$1\")/../seen\"\n"
        "echo \"10000 $# $1\"\n"
        "echo '10000    Compiling   '\n"
        "echo '10000 [Files] 3'\n"
        "echo '10000 File: sun.jpg'\n"
        "echo '10000 only [ one bracket'\n"
        "echo 'not a report'\n"
        "echo '0 done'\n"
        "echo '10000 after the end'\n");
    const std::shared_ptr<dorix::test::FileAnswer> dialog =
        ChooseFile(QString::fromStdString(box_->dir.Path("out/Show")));
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::No, BuildB());
    BuildB()->click();
    QTRY_VERIFY(Idle());

    QCOMPARE(dialog->title, QString("Save screen saver installation as..."));
    QCOMPARE(dialog->filters, QStringList{"*.exe"});
    QCOMPARE(asked->title, QString("Confirm"));
    QCOMPARE(asked->text, QString("Build Successful, Would you like to test the installation now?"));
    QCOMPARE(asked->icon, QMessageBox::Question);
    QVERIFY(!asked->buildEnabled);
    QCOMPARE(Memo(), (QStringList{"1 " + QString::fromStdString(Compile("temp.iss")), "Compiling",
                                  "only [ one bracket"}));
    QCOMPARE(Page()->Notebook1->currentIndex(), int(TBuildPage::Building));
    QVERIFY(!Page()->NextB->isEnabled());

    // What the compiler found: the script of the window's build, the new settings file
    // with the options the window showed, the readme.
    const BuilderSandbox& b = *box_;
    QByteArray script;
    for (const std::string& line : w_->form->ScriptLines())
      script += QByteArray::fromStdString(line) + "\r\n";
    QCOMPARE(b.dir.Read("install/seen/temp.iss"), script);
    QVERIFY(script.contains("OutputBaseFilename=\"Show\""));
    QVERIFY(script.contains("AppName=My Show\r\n"));
    const IniFile settings(b.dir.Path("install/seen/My Show.002"));
    QCOMPARE(settings.ReadString("Set", "ImageInterval", ""), std::string("7"));
    QCOMPARE(settings.ReadString("Set", "Author", ""), std::string("Jane"));
    QCOMPARE(settings.ReadString("Pictures", "sun.jpg", ""), std::string("1"));
    QCOMPARE(b.dir.Read("install/seen/Readme.txt"), QByteArray("Enjoy.\r\n"));
    // The working file was saved on the way: the project and the options.
    QCOMPARE(IniFile(b.SettingsPath()).ReadString("Set", "ImageInterval", ""), std::string("7"));

    for (const char* gone : {"temp.iss", "My Show.002", "Readme.txt"}) QVERIFY2(!Exists(Compile(gone)), gone);
  }

  // Yes runs the installer without a terminal and shows what it said.
  void yesTestsTheInstallation() {
    Compiler(
        "printf '#!/bin/sh\\necho \"My Show is installed.\"\\n' > \"$OUT\"\nchmod +x \"$OUT\"\necho \"0 "
        "$OUT\"\n");
    qputenv("OUT", Output().toUtf8());
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::Yes);
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QTRY_VERIFY2(Memo().contains("My Show is installed."), qPrintable(Memo().join('\n')));
    QVERIFY(!Exists(Compile("temp.iss")));
  }

  // The installer of an earlier run never passes for this run's.
  void oldInstallerIsDeletedFirst() {
    box_->dir.Write("out/Show.exe", "old");
    Compiler("test -e \"$OUT\" && echo '10000 still there'\necho '0 done'\n");
    qputenv("OUT", Output().toUtf8());
    Answer(QMessageBox::No);
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QVERIFY(!QFileInfo::exists(Output()));
    QVERIFY(!Memo().contains("still there"));
  }

  // Yes to a failure runs the same script again; Build stays off until that run ends.
  void failureRetriedWithTheSameScript() {
    Compiler(
        "if [ -e \"$1.tried\" ]; then echo '10000 second'; echo '0 ok'; exit 0; fi\n"
        "touch \"$1.tried\"\necho '10000 first'\necho '7 failed'\nexit 7\n");
    const auto asked = AnswerInTurn({QMessageBox::Yes, QMessageBox::No}, BuildB());
    const std::shared_ptr<Asked> failed = asked[0];
    const std::shared_ptr<Asked> succeeded = asked[1];
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(failed->text, QString("Build Failed, Please try it again."));
    QCOMPARE(failed->title, QString("Confirm"));
    QCOMPARE(failed->icon, QMessageBox::Question);
    QVERIFY(!failed->buildEnabled);
    QCOMPARE(succeeded->text, QString("Build Successful, Would you like to test the installation now?"));
    QVERIFY(!succeeded->buildEnabled);
    // The memo starts afresh with the second run.
    QCOMPARE(Memo(), QStringList{"second"});
    QVERIFY(!Exists(Compile("temp.iss")));
  }

  // No to a failure cleans up; so does a compiler that cannot start or ends without
  // its final report, which counts as a failure and says why.
  void failureDeclined_data() {
    QTest::addColumn<QByteArray>("compiler");
    QTest::addColumn<QString>("said");
    QTest::newRow("failure report") << QByteArray("echo '10000 Line 3: bad'\necho '2 bad script'\n")
                                    << "Line 3: bad";
    QTest::newRow("cannot start") << QByteArray() << "Cannot start";
    QTest::newRow("no final report") << QByteArray("echo '10000 half way'\necho oops >&2\nexit 4\n")
                                     << "ended with code 4 before its final report";
    QTest::newRow("killed") << QByteArray("echo '10000 half way'\nkill -9 $$\n") << "crashed";
  }
  void failureDeclined() {
    QFETCH(QByteArray, compiler);
    QFETCH(QString, said);
    if (!compiler.isEmpty()) Compiler(compiler);
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::No);
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(asked->text, QString("Build Failed, Please try it again."));
    QVERIFY2(Memo().join('\n').contains(said), qPrintable(Memo().join('\n')));
    for (const char* gone : {"temp.iss", "My Show.002"}) QVERIFY2(!Exists(Compile(gone)), gone);
  }

  // A working folder that cannot take the files: the standard error box, no compiler,
  // Build still available, the files written before the failure left.
  void unwritableCompileDir_data() {
    QTest::addColumn<QString>("blocked");  // a folder where a file must go
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << ""
                               << "Unable to write to %1My Show.002";
    QTest::newRow("readme") << "Readme.txt"
                            << "Cannot create file %1Readme.txt";
    QTest::newRow("script") << "temp.iss"
                            << "Cannot create file %1temp.iss";
  }
  void unwritableCompileDir() {
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    Compiler("touch \"$1.ran\"\necho '0 ok'\n");
    if (blocked.isEmpty()) {
      QDir(QString::fromStdString(Compile())).removeRecursively();
    } else {
      QDir().mkpath(QString::fromStdString(Compile(blocked.toStdString())));
    }
    Page()->ReadmeMemo->setPlainText("Read me.");
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::Ok);
    w_->form->Build(Output());
    QTRY_VERIFY(!asked->text.isEmpty());
    QCOMPARE(asked->text, message.arg(QString::fromStdString(Compile())));
    QCOMPARE(asked->icon, QMessageBox::Critical);
    QVERIFY(Idle());
    QVERIFY(!Exists(Compile("temp.iss.ran")));
    QCOMPARE(Page()->Notebook1->currentIndex(), int(TBuildPage::Default));
    if (!blocked.isEmpty()) QVERIFY(Exists(Compile("My Show.002")));
  }

  // While a run goes on, Next and Enter cannot start another; the first report brings
  // the cursor back; once it is over, Enter builds again.
  void nothingStartsWhileRunning() {
    Compiler("echo '10000 started'\nwhile [ ! -e \"$1.go\" ]; do sleep 0.05; done\necho '0 ok'\n");
    QSignalSpy clicks(BuildB(), &QPushButton::clicked);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    w_->form->RunCompiler();  // nothing to run yet: no build has named its files
    QVERIFY(BuildB()->isEnabled());
    w_->form->Build(Output());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(!BuildB()->isEnabled());
    QVERIFY(!Page()->NextB->isEnabled());
    QTRY_COMPARE(Memo(), QStringList{"started"});
    QVERIFY(QApplication::overrideCursor() == nullptr);

    for (QLineEdit* edit : {Page()->NameEdit, Page()->AuthorEdit, Page()->WebsiteEdit}) {
      Page()->Notebook1->setCurrentWidget(edit->parentWidget()->parentWidget());
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
    }
    Page()->Notebook1->setCurrentIndex(TBuildPage::Readme);
    Page()->NextB->click();
    QTest::qWait(50);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    Answer(QMessageBox::No);
    box_->dir.Write("install/Compile/temp.iss.go", "");
    QTRY_VERIFY(Idle());
    // Enter starts a build again: its output dialog comes up (and is cancelled).
    QString dialog;
    AnswerNextModal([&dialog](QWidget* w) {
      dialog = w->windowTitle();
      w->close();
    });
    Page()->Notebook1->setCurrentIndex(TBuildPage::Default);
    Page()->NameEdit->setFocus();
    QTest::keyClick(Page()->NameEdit, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(dialog, QString("Save screen saver installation as..."));
  }
};

QTEST_MAIN(BuilderBuildWindowTest)
#include "BuilderBuildWindowTest.moc"
