// The build through the real window, with a stand-in compiler: a small shell script in
// CompileDir that prints the reports a test wants and leaves traces of what it saw.
#include <signal.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include "builder/WindowHarness.h"
#include "builder/window/DialogFolders.h"
#include "builder/window/SaverBuildPage.h"
#include "platform/IniFile.h"
#include "widgets/SpinEdit.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::ChooseFile;
using dorix::test::ShownBuilder;
using dorix::test::TypeFileName;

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

// Answers message boxes with buttons and file dialogs with names in turn (an empty
// name cancels), keeping what each box showed and each dialog's title. Lives at most as
// long as owner.
std::vector<std::shared_ptr<Asked>> Respond(std::vector<QMessageBox::StandardButton> buttons,
                                            std::vector<QString> names, std::vector<QString>* dialogs,
                                            QObject* owner) {
  std::vector<std::shared_ptr<Asked>> asked;
  for (size_t i = 0; i < buttons.size(); ++i) asked.push_back(std::make_shared<Asked>());
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  auto boxes = std::make_shared<size_t>(0);
  auto files = std::make_shared<size_t>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && *files < names.size()) {
      dialogs->push_back(dialog->windowTitle());
      const QString name = names[(*files)++];
      if (name.isEmpty()) {
        dialog->reject();
      } else {
        TypeFileName(dialog, name);
        static_cast<QDialog*>(dialog)->accept();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && *boxes < buttons.size()) {
      asked[*boxes]->text = box->text();
      asked[*boxes]->title = box->windowTitle();
      asked[*boxes]->icon = box->icon();
      box->button(buttons[(*boxes)++])->click();
    }
    if (*boxes == buttons.size() && *files == names.size()) {
      timer->stop();
      timer->deleteLater();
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

  SaverBuildPage* Page() const { return w_->form->BuildPage; }
  QPushButton* BuildButton() const { return Page()->BuildButton; }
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
    return BuildButton()->isEnabled() && QApplication::overrideCursor() == nullptr &&
           QApplication::activeModalWidget() == nullptr;
  }

 private slots:
  void init() {
    box_ = std::make_unique<BuilderSandbox>();
    box_->ctx.Location.InstallDir = box_->dir.Path("install/");
    QDir().mkpath(QString::fromStdString(Compile()));
    QDir().mkpath(QString::fromStdString(box_->dir.Path("out")));
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
    w_->form->BuildProjectClick();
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
    w_->form->findChild<widgets::SpinEdit*>("IntervalEdit")->SetValue(7);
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
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::No, BuildButton());
    BuildButton()->click();
    QTRY_VERIFY(Idle());

    QCOMPARE(dialog->title, QString("Save screen saver installation as..."));
    QCOMPARE(dialog->filters, QStringList{"*.exe"});
    QCOMPARE(asked->title, QString("Confirm"));
    QCOMPARE(asked->text, QString("Build Successful, Would you like to test the installation now?"));
    QCOMPARE(asked->icon, QMessageBox::Question);
    QVERIFY(!asked->buildEnabled);
    QCOMPARE(Memo(), (QStringList{"1 " + QString::fromStdString(Compile("temp.iss")), "Compiling",
                                  "only [ one bracket"}));
    QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Building));
    QVERIFY(!Page()->NextButton->isEnabled());
    QCOMPARE(Page()->StatusGroup->title(), QString("Build Successful"));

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
    const auto asked = AnswerInTurn({QMessageBox::Yes, QMessageBox::No}, BuildButton());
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
    // Killed with its work under way: its folder in TMPDIR with the record of its
    // hidden partial installer, which the window clears.
    QTest::newRow("killed")
        << QByteArray(
               "mkdir \"$TMPDIR/dorixbuild-run\"\n"
               "echo \"$OUT/.Show.exe-abcdef\" > \"$TMPDIR/dorixbuild-run/partial\"\n"
               "echo half > \"$OUT/.Show.exe-abcdef\"\necho '10000 half way'\nkill -9 $$\n")
        << "crashed";
  }
  void failureDeclined() {
    QFETCH(QByteArray, compiler);
    QFETCH(QString, said);
    if (!compiler.isEmpty()) Compiler(compiler);
    qputenv("OUT", QString::fromStdString(box_->dir.Path("out")).toUtf8());
    const std::shared_ptr<Asked> asked = Answer(QMessageBox::No);
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(asked->text, QString("Build Failed, Please try it again."));
    QVERIFY2(Memo().join('\n').contains(said), qPrintable(Memo().join('\n')));
    QCOMPARE(Page()->StatusGroup->title(), QString("Build Failed"));
    for (const char* gone : {"temp.iss", "My Show.002"}) QVERIFY2(!Exists(Compile(gone)), gone);
    const QDir out(QString::fromStdString(box_->dir.Path("out")));
    QTRY_COMPARE(out.entryList(QDir::Files | QDir::Hidden), QStringList());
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
    QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Default));
    if (!blocked.isEmpty()) QVERIFY(Exists(Compile("My Show.002")));
  }

  // Closing while the compiler runs asks first. No keeps the build going; Yes stops the
  // compiler and clears its files: the run's temporary folder, the hidden partial
  // installer a compiler killed without its own clean-up leaves (its record there), and
  // the working files in Compile/.
  void closingDuringABuild_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("keep building") << false;
    QTest::newRow("stop and quit") << true;
  }
  void closingDuringABuild() {
    QFETCH(bool, stop);
    // A compiler that starts its work in TMPDIR and beside the output, then waits.
    Compiler(
        "echo $$ > \"$MARK\"\necho \"$TMPDIR\" >> \"$MARK\"\n"
        "mkdir \"$TMPDIR/dorixbuild-run\"\necho \"$OUT/.Show.exe-abcdef\" > "
        "\"$TMPDIR/dorixbuild-run/partial\"\n"
        "echo half > \"$OUT/.Show.exe-abcdef\"\necho '10000 packing'\n"
        "while [ ! -e \"$MARK.go\" ]; do sleep 0.05; done\necho '0 done'\n");
    const QString mark = QString::fromStdString(box_->dir.Path("compiler"));
    qputenv("MARK", mark.toUtf8());
    qputenv("OUT", QString::fromStdString(box_->dir.Path("out")).toUtf8());
    w_->form->Build(Output());
    QTRY_COMPARE(Memo(), QStringList{"packing"});
    const QStringList seen = QString::fromUtf8(box_->dir.Read("compiler")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(seen.size(), 2);
    const pid_t compiler = seen[0].toInt();
    const QString tmp = seen[1];
    QVERIFY2(QFileInfo(tmp).fileName().startsWith("dorixsaver-build-"), qPrintable(tmp));
    struct stat st {};
    QVERIFY(stat(tmp.toLocal8Bit().constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    const std::shared_ptr<Asked> asked = Answer(stop ? QMessageBox::Yes : QMessageBox::No);
    w_->form->close();
    QCOMPARE(asked->text, QString("A build is running. Stop it and quit?"));
    QCOMPARE(asked->title, QString("Confirm"));
    const QDir out(QString::fromStdString(box_->dir.Path("out")));
    if (!stop) {
      QVERIFY(w_->form->isVisible());
      QVERIFY(::kill(compiler, 0) == 0);
      QVERIFY(QFileInfo::exists(tmp));
      QVERIFY(Exists(Compile("temp.iss")));
      Answer(QMessageBox::No);
      box_->dir.Write("compiler.go", "");
      QTRY_VERIFY(Idle());
      QTRY_VERIFY(!QFileInfo::exists(tmp));
      return;
    }
    QVERIFY(!w_->form->isVisible());
    QVERIFY(::kill(compiler, 0) != 0);
    QVERIFY(!QFileInfo::exists(tmp));
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), QStringList());
    for (const char* gone : {"temp.iss", "My Show.002"}) QVERIFY2(!Exists(Compile(gone)), gone);
    QCOMPARE(Page()->StatusGroup->title(), QString("Build Stopped"));
  }

  // A build that failed for its output folder: Retry asks for another output and builds
  // there; the other failures run the same script again (failureRetriedWithTheSameScript).
  void retryAfterAnOutputFailureAsksForAnotherFolder() {
    QDir().mkpath(QString::fromStdString(box_->dir.Path("out2")));
    Compiler(
        "if grep -q 'outputdir=\".*/out/\"' \"$1\"; then echo '10000 Cannot write to the output folder'; "
        "echo '4 Cannot write to the output folder'; exit 4; fi\n"
        "cp \"$1\" \"$1.second\"\necho '0 ok'\n");
    std::vector<QString> dialogs;
    const auto asked =
        Respond({QMessageBox::Yes, QMessageBox::No}, {QString::fromStdString(box_->dir.Path("out2/Show"))},
                &dialogs, w_->form.get());
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(asked[0]->text, QString("Build Failed, Please try it again."));
    QCOMPARE(dialogs, std::vector<QString>{"Save screen saver installation as..."});
    QCOMPARE(asked[1]->text, QString("Build Successful, Would you like to test the installation now?"));
    QVERIFY2(box_->dir.Read("install/Compile/temp.iss.second")
                 .contains("outputdir=\"" + QByteArray::fromStdString(box_->dir.Path("out2/")) + "\""),
             box_->dir.Read("install/Compile/temp.iss.second").constData());
    QCOMPARE(QString::fromStdString(w_->form->BuildNames()->outputFile),
             QString::fromStdString(box_->dir.Path("out2/Show.exe")));
    QVERIFY(!Exists(Compile("temp.iss")));
  }

  // Cancelling that question's folder ends the build as No does.
  void retryCancelledEndsTheBuild() {
    Compiler("echo '4 Cannot write to the output folder'\nexit 4\n");
    std::vector<QString> dialogs;
    Respond({QMessageBox::Yes}, {QString()}, &dialogs, w_->form.get());
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(dialogs.size(), size_t(1));
    QVERIFY(!Exists(Compile("temp.iss")));
    QCOMPARE(Page()->StatusGroup->title(), QString("Build Failed"));
  }

  // Names the pipeline cannot take are refused with their reason before an output is
  // asked for (a name from the field) or before anything is written (a name from the
  // output file).
  void refusedNames_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("output");  // under out/; empty: Build clicked, the dialog must not come
    QTest::addColumn<QString>("reason");
    QTest::newRow("Uninstall") << "Uninstall"
                               << ""
                               << "\"Uninstall\" entry";
    QTest::newRow("brackets") << "My [Show]"
                              << ""
                              << "[ or ]";
    QTest::newRow("dot dot") << " .. "
                             << ""
                             << ". or ..";
    QTest::newRow("percent") << "100%"
                             << ""
                             << "holds %";
    QTest::newRow("too long") << QString(201, 'x') << ""
                              << "longer than 200 bytes";
    QTest::newRow("Readme from the output") << ""
                                            << "Readme"
                                            << "\"Readme\" entry";
  }
  void refusedNames() {
    QFETCH(QString, field);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    Compiler("touch \"$1.ran\"\necho '0 ok'\n");
    Page()->NameEdit->setText(field);
    std::vector<QString> dialogs;  // an output dialog, cancelled, would be a fault
    const std::shared_ptr<Asked> asked = Respond({QMessageBox::Ok}, {QString()}, &dialogs, w_->form.get())[0];
    if (output.isEmpty()) {
      BuildButton()->click();
      QCOMPARE(dialogs, std::vector<QString>());
    } else {
      QVERIFY(!w_->form->Build(QString::fromStdString(box_->dir.Path("out/" + output.toStdString()))));
    }
    QTRY_VERIFY(!asked->text.isEmpty());
    QVERIFY2(asked->text.startsWith("A saver cannot be named \"") && asked->text.contains(reason),
             qPrintable(asked->text));
    QCOMPARE(asked->icon, QMessageBox::Critical);
    QVERIFY(Idle());
    QCOMPARE(QDir(QString::fromStdString(Compile())).entryList(QDir::Files), QStringList{"dorixbuild.exe"});
  }

  // An output that is one of the files the build uses is refused before the run would
  // delete it: here the compiler itself. The message wraps however long its paths.
  void outputNeverTheCompiler() {
    Compiler("echo '0 ok'\n");
    const QByteArray compiler = box_->dir.Read("install/Compile/dorixbuild.exe");
    QString text;
    QSize size;
    AnswerNextModal([&text, &size](QWidget* w) {
      size = w->size();
      if (auto* box = qobject_cast<QMessageBox*>(w)) text = box->text();
      w->close();
    });
    QVERIFY(!w_->form->Build(QString::fromStdString(Compile("dorixbuild"))));
    QVERIFY2(text.startsWith("The installation cannot be saved as " +
                             QString::fromStdString(Compile("dorixbuild.exe"))) &&
                 text.contains("which the build uses"),
             qPrintable(text));
    QCOMPARE(box_->dir.Read("install/Compile/dorixbuild.exe"), compiler);
    QVERIFY(!Exists(Compile("temp.iss")));
    QVERIFY(Idle());
    QVERIFY2(size.width() <= w_->form->screen()->availableGeometry().width(),
             qPrintable(QString::number(size.width())));
  }

  // Pictures that cannot be shown are listed before the build and left out of it (OK),
  // or the build does not start (Cancel); missing ones are left out silently.
  void unshownPicturesAreListedAndLeftOut_data() {
    QTest::addColumn<bool>("build");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void unshownPicturesAreListedAndLeftOut() {
    QFETCH(bool, build);
    const std::string good = box_->Picture("sun.jpg");
    const std::string bad = box_->File("broken.jpg", "this is no JPEG");
    const std::string gone = box_->Picture("gone.jpg");
    w_->form->AddPictureFiles(
        {QString::fromStdString(good), QString::fromStdString(bad), QString::fromStdString(gone)});
    QFile::remove(QString::fromStdString(gone));
    Compiler("cp \"$(dirname \"$1\")/My Show.002\" \"$(dirname \"$1\")/../seen.002\"\necho '0 ok'\n");
    std::shared_ptr<QString> informative = std::make_shared<QString>();
    std::shared_ptr<QString> text = std::make_shared<QString>();
    AnswerNextModal([informative, text, build](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) {
        w->close();
        return;
      }
      *text = box->text();
      *informative = box->informativeText();
      box->button(build ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    if (build) Answer(QMessageBox::No);
    QVERIFY(w_->form->Build(Output()));
    QTRY_VERIFY(Idle());
    QCOMPARE(*text, QString("A picture cannot be shown and will be left out of the saver."));
    // In the user's words: the file named, no decoder's error number.
    QCOMPARE(*informative,
             QString::fromStdString(bad) + ": damaged, or not the kind of picture its name says");
    if (!build) {
      QVERIFY(!Exists(Compile("temp.iss")));
      QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Default));
      return;
    }
    const IniFile settings(box_->dir.Path("install/seen.002"));
    QCOMPARE(settings.ReadSection("Pictures"), std::vector<std::string>{"sun.jpg"});
    for (const std::string& line : w_->form->ScriptLines())
      QVERIFY2(line.find("broken.jpg") == std::string::npos, line.c_str());
  }

  // The pictures are checked in the background, their progress on the page, the window
  // in use meanwhile; the compiler starts once they are.
  void picturesAreCheckedInTheBackground() {
    QStringList pictures;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      pictures << QString::fromStdString(box_->Picture(name));
    w_->form->AddPictureFiles(pictures);
    Compiler("echo '0 ok'\n");
    Answer(QMessageBox::No);
    QVERIFY(w_->form->Build(Output()));
    // Build returned before any picture was checked.
    QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Building));
    QCOMPARE(Page()->StatusGroup->title(), QString("Checking the pictures..."));
    QVERIFY(Page()->StatusProgress->isVisible());
    QCOMPARE(Page()->StatusProgress->maximum(), 3);
    QVERIFY(!Exists(Compile("temp.iss")));
    QVERIFY(!BuildButton()->isEnabled() && !Page()->NextButton->isEnabled());
    QSignalSpy progress(Page()->StatusProgress, &QProgressBar::valueChanged);
    QTRY_VERIFY(Idle());
    QCOMPARE(progress.count(), 3);
    QVERIFY(!Page()->StatusProgress->isVisible());
    QCOMPARE(Page()->StatusGroup->title(), QString("Build Successful"));
  }

  // Closing the window while the pictures are checked asks as during the compile, and
  // stops the check.
  // The check ending while the question is open waits for the answer: Yes writes nothing.
  void closingWhileThePicturesAreChecked() {
    w_->form->AddPictureFiles({QString::fromStdString(box_->Picture("a.jpg"))});
    Compiler("touch \"$1.ran\"\necho '0 ok'\n");
    QVERIFY(w_->form->Build(Output()));
    QString asked;
    auto* timer = new QTimer(w_->form.get());
    int ticksAfterTheCheck = 0;
    connect(timer, &QTimer::timeout, [&, timer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || Page()->StatusProgress->value() < Page()->StatusProgress->maximum() ||
          ++ticksAfterTheCheck < 3)
        return;
      timer->stop();
      asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    timer->start(10);
    w_->form->close();
    QCOMPARE(asked, QString("A build is running. Stop it and quit?"));
    QVERIFY(!w_->form->isVisible());
    QVERIFY(!w_->form->BuildNames() && w_->form->ScriptLines().empty());
    QVERIFY(!Exists(Compile("temp.iss")) && !Exists(Compile("temp.iss.ran")));
  }

  // The output dialog opens in a folder of the user's, its name box holding the saver's
  // name, and asks before the installer replaces a file there: No builds nothing.
  void outputDialogNamesTheSaverAndAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("keep the file") << false;
    QTest::newRow("replace it") << true;
  }
  void outputDialogNamesTheSaverAndAsksBeforeReplacing() {
    QFETCH(bool, replace);
    Page()->NameEdit->setText("My: Show");
    box_->dir.Write("out/Show.exe", "old");
    Compiler("touch \"$1.ran\"\necho '0 ok'\n");
    QString name, folder;
    AnswerNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog);
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name = edit->text();
      folder = dialog->directory().absolutePath();
      edit->setText(QString::fromStdString(box_->dir.Path("out/Show")));
      static_cast<QDialog*>(dialog)->accept();
    });
    const auto asked =
        AnswerInTurn(replace ? std::vector{QMessageBox::Yes, QMessageBox::No} : std::vector{QMessageBox::No});
    BuildButton()->click();
    QTRY_VERIFY(Idle());
    QCOMPARE(name, QString("My Show.exe"));
    QCOMPARE(folder, UserFolder(FolderKind::Installers));
    QVERIFY(folder != QDir::currentPath());
    QCOMPARE(asked[0]->text, QString("Show.exe already exists.\nDo you want to replace it?"));
    QCOMPARE(Exists(Compile("temp.iss.ran")), replace);
    if (!replace) QCOMPARE(box_->dir.Read("out/Show.exe"), QByteArray("old"));
  }

  // A failed build's question says what its buttons do.
  void failureQuestionSaysWhatTryAgainDoes() {
    Compiler("echo '7 failed'\nexit 7\n");
    QString yes, no, detail;
    AnswerNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      yes = box->button(QMessageBox::Yes)->text();
      no = box->button(QMessageBox::No)->text();
      detail = box->informativeText();
      box->button(QMessageBox::No)->click();
    });
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(yes, QString("&Try Again"));
    QCOMPARE(no, QString("&Close"));
    QVERIFY2(detail.startsWith("Try Again builds the same files again."), qPrintable(detail));
  }

  // After a build F9, the step's item and the menu show the fields again, the name kept;
  // the report of the build that ended is left behind.
  void afterABuildTheStepShowsTheFieldsAgain() {
    Compiler("echo '10000 packing'\necho '0 ok'\n");
    Answer(QMessageBox::No);
    w_->form->Build(Output());
    QTRY_VERIFY(Idle());
    QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Building));
    for (const int way : {0, 1, 2}) {
      Page()->BuildSheets->setCurrentIndex(SaverBuildPage::Building);
      w_->form->GoToStep(0);
      if (way == 0) {
        // The key reaches the window once it is active again after the questions.
        w_->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_->form.get()));
        QTest::keyClick(w_->form.get(), Qt::Key_F9);
      } else if (way == 1) {
        w_->form->findChild<QAction*>("BuildProjectItem")->trigger();
      } else {
        for (QToolButton* item : w_->form->findChildren<QToolButton*>())
          if (item->text() == "&Build") item->click();
      }
      QCOMPARE(w_->form->CurrentStep(), 4);
      QCOMPARE(Page()->BuildSheets->currentIndex(), int(SaverBuildPage::Default));
      QCOMPARE(Page()->NameEdit->text(), QString("My Show"));
      QVERIFY(Page()->NextButton->isEnabled());
      // Typing goes into the name, over it.
      QCOMPARE(QApplication::focusWidget(), Page()->NameEdit);
      QCOMPARE(Page()->NameEdit->selectedText(), QString("My Show"));
    }
  }

  // While a run goes on, Next and Enter cannot start another; the first report brings
  // the cursor back; once it is over, Enter builds again.
  void nothingStartsWhileRunning() {
    Compiler("echo '10000 started'\nwhile [ ! -e \"$1.go\" ]; do sleep 0.05; done\necho '0 ok'\n");
    QSignalSpy clicks(BuildButton(), &QPushButton::clicked);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    w_->form->RunCompiler();  // nothing to run yet: no build has named its files
    QVERIFY(BuildButton()->isEnabled());
    w_->form->Build(Output());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(!BuildButton()->isEnabled());
    QVERIFY(!Page()->NextButton->isEnabled());
    QTRY_COMPARE(Memo(), QStringList{"started"});
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(Page()->StatusGroup->title(), QString("Building..."));

    for (QLineEdit* edit : {Page()->NameEdit, Page()->AuthorEdit, Page()->WebsiteEdit}) {
      Page()->BuildSheets->setCurrentWidget(edit->parentWidget()->parentWidget());
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
    }
    Page()->BuildSheets->setCurrentIndex(SaverBuildPage::Readme);
    Page()->NextButton->click();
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
    Page()->BuildSheets->setCurrentIndex(SaverBuildPage::Default);
    Page()->NameEdit->setFocus();
    QTest::keyClick(Page()->NameEdit, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(dialog, QString("Save screen saver installation as..."));
  }
};

QTEST_MAIN(BuilderBuildWindowTest)
#include "BuilderBuildWindowTest.moc"
