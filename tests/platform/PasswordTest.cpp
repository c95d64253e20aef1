/*
 * Checks the password store and its dialogs. SetPassword keeps a hash, not the password, in the
 * registry file under XDG_CONFIG_HOME, and the unlock and new-password dialogs are driven by
 * AnswerDialogs. The last test loads the control-panel module and calls its exported
 * VerifyScreenSavePwd.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "platform/Module.h"
#include "platform/Registry.h"
#include "platform/password/PasswordDialogs.h"
#include "platform/password/PasswordStore.h"
#include "support/TestSupport.h"

namespace password = dorix::password;

namespace {

// Answers the next modal dialog: each step fills its password fields and presses a button.
struct Answer {
  // Texts set into the dialog's line edits in order; texts beyond the edits it has are ignored.
  QStringList fields;
  QDialogButtonBox::StandardButton button;
};

// Schedules one answer 50 ms ahead and, if no modal dialog is up yet, tries again with the same
// list. After each answer it schedules the rest, so answers go in order while the code under test
// runs its modal loops. seen counts dialogs answered and must outlive them all.
void AnswerDialogs(QList<Answer> answers, int* seen) {
  QTimer::singleShot(50, [answers, seen]() mutable {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      AnswerDialogs(answers, seen);
      return;
    }
    const Answer a = answers.takeFirst();
    const auto edits = dialog->findChildren<QLineEdit*>();
    for (int i = 0; i < a.fields.size() && i < edits.size(); ++i) edits[i]->setText(a.fields[i]);
    ++*seen;
    dialog->findChild<QDialogButtonBox*>()->button(a.button)->click();
    if (!answers.isEmpty()) AnswerDialogs(answers, seen);
  });
}

}  // namespace

class PasswordTest : public QObject {
  Q_OBJECT

  std::unique_ptr<dorix::test::Scratch> dir_;

 private slots:
  void init() {
    dir_ = std::make_unique<dorix::test::Scratch>();
    // Each test gets a fresh config folder, so no password carries over from an earlier test.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("config")));
  }

  void storeHashesAndVerifies() {
    QVERIFY(!password::HasPassword());
    // With no password set, Verify accepts any text.
    QVERIFY(password::Verify("anything"));
    password::SetPassword("s3cret");
    QVERIFY(password::HasPassword());
    QVERIFY(password::Verify("s3cret"));
    QVERIFY(!password::Verify("S3cret"));
    QVERIFY(!password::Verify(""));
    const QByteArray stored = dir_->Read("config/dorixsaver/registry.ini");
    QVERIFY(!stored.contains("s3cret"));
    QVERIFY(stored.contains("ScreenSavePasswordHash=$y$"));
    QCOMPARE(dorix::registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"),
             std::optional<int>(1));
    // An empty password clears the hash and sets ScreenSaveUsePassword back to 0.
    password::SetPassword("");
    QVERIFY(!password::HasPassword());
    QCOMPARE(dorix::registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword"),
             std::optional<int>(0));
  }

  void unlockRetriesUntilRightOrCancelled() {
    password::SetPassword("open");
    int seen = 0;
    AnswerDialogs({{{"wrong"}, QDialogButtonBox::Ok}, {{"open"}, QDialogButtonBox::Ok}}, &seen);
    QVERIFY(password::AskToUnlock(nullptr));
    QCOMPARE(seen, 2);

    seen = 0;
    // Cancel after a wrong try makes AskToUnlock return false; both dialogs are counted.
    AnswerDialogs({{{"wrong"}, QDialogButtonBox::Ok}, {{}, QDialogButtonBox::Cancel}}, &seen);
    QVERIFY(!password::AskToUnlock(nullptr));
    QCOMPARE(seen, 2);
  }

  void newPasswordMustBeTypedTwice() {
    int seen = 0;
    // Two different entries are refused and the dialog comes back; the matching pair is then
    // stored.
    AnswerDialogs({{{"one", "two"}, QDialogButtonBox::Ok}, {{"one", "one"}, QDialogButtonBox::Ok}}, &seen);
    QVERIFY(password::AskForNewPassword(nullptr));
    QCOMPARE(seen, 2);
    QVERIFY(password::Verify("one"));
  }

  void controlPanelModuleAnswersTheShow() {
    dorix::platform::Module cpl(PASSWORD_CPL);
    QVERIFY2(cpl.IsLoaded(), cpl.Error().c_str());
    auto verify = reinterpret_cast<int (*)(uint64_t)>(cpl.Symbol("VerifyScreenSavePwd"));
    QVERIFY(verify);
    QCOMPARE(verify(0), 1);  // no password set: always free to go
    password::SetPassword("pw");
    QWidget show;
    show.show();
    int seen = 0;
    AnswerDialogs({{{}, QDialogButtonBox::Cancel}}, &seen);
    // With the shown window as parent, Cancel gives 0 and the right password gives 1.
    QCOMPARE(verify(show.winId()), 0);
    AnswerDialogs({{{"pw"}, QDialogButtonBox::Ok}}, &seen);
    QCOMPARE(verify(show.winId()), 1);
    QCOMPARE(seen, 2);
  }
};

QTEST_MAIN(PasswordTest)
#include "PasswordTest.moc"
