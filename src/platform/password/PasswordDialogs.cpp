/*
 * Builds the two modal password dialogs on top of the password store: one checks an entry against
 * the stored hash, the other takes a new password twice and stores it. Both use the same helpers,
 * which add a masked field, a red error line and OK/Cancel buttons. OK runs a check lambda instead
 * of accepting, so a bad entry leaves the dialog open with the reason shown. exec returns Accepted
 * only when the check itself called accept.
 */
#include "platform/password/PasswordDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "platform/password/PasswordStore.h"

namespace dorix::password {

namespace {

// The dialog passed as parent owns the field and deletes it.
QLineEdit* PasswordField(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMinimumWidth(220);
  return edit;
}

// Where a refused entry says why.
QLabel* ErrorLine(QVBoxLayout* layout) {
  auto* error = new QLabel(layout->parentWidget());
  error->setStyleSheet("color: #b00020");
  layout->addWidget(error);
  return error;
}

// OK runs check, which accepts the dialog when the entry is good; Cancel rejects it.
void OnOk(QDialog& dialog, QVBoxLayout* layout, const std::function<void()>& check) {
  // Because accepted goes to check rather than to accept, OK closes nothing by itself.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, check);
}

}  // namespace

bool AskToUnlock(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle("Screen Saver");
  dialog.setObjectName("UnlockDialog");
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Type your screen saver password:", &dialog));
  QLineEdit* edit = PasswordField(&dialog);
  layout->addWidget(edit);
  QLabel* error = ErrorLine(layout);
  // The lambda captures this call's locals by reference; it only runs inside the exec below, while
  // they still live.
  OnOk(dialog, layout, [&] {
    if (Verify(edit->text().toStdString())) {
      dialog.accept();
      return;
    }
    // A wrong entry clears and refocuses the field for another try; Cancel is the only other way
    // out.
    error->setText("The password is not correct.");
    edit->clear();
    edit->setFocus();
  });
  edit->setFocus();
  return dialog.exec() == QDialog::Accepted;
}

bool AskForNewPassword(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle("Change Password");
  dialog.setObjectName("ChangePasswordDialog");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  QLineEdit* first = PasswordField(&dialog);
  QLineEdit* second = PasswordField(&dialog);
  form->addRow("New password:", first);
  form->addRow("Confirm new password:", second);
  layout->addLayout(form);
  QLabel* error = ErrorLine(layout);
  OnOk(dialog, layout, [&] {
    // A mismatch clears only the confirmation, so the first entry stays. Two empty fields match,
    // and SetPassword then removes the password.
    if (first->text() != second->text()) {
      error->setText("The passwords do not match.");
      second->clear();
      second->setFocus();
      return;
    }
    // When the store throws, its message stays on the error line and the dialog stays open.
    try {
      SetPassword(first->text().toStdString());
      dialog.accept();
    } catch (const std::exception& e) {
      error->setText(QString::fromStdString(e.what()));
    }
  });
  first->setFocus();
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace dorix::password
