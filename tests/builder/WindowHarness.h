#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "builder/window/BuilderWindow.h"
#include "runtime/Settings.h"
#include "support/TestSupport.h"

namespace dorix::test {

// The builder as the program runs it: an executable named dorixsaver in a scratch
// folder, its settings file beside it, loaded into a context of its own.
struct BuilderSandbox {
  Scratch dir;
  SaverContext ctx;

  explicit BuilderSandbox(const QByteArray& settings = {}) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path("config")));
    // The effect catalogue lies beside the program, as the build lays it out.
    dir.Write("DorixSaver.001", ReadFile(BuildDir() + "/DorixSaver.001"));
    if (!settings.isEmpty()) dir.Write("dorixsaver.002", settings);
    LoadSettings(ctx, dir.Path("dorixsaver"));
  }
  // A real picture (one of the program's demonstration pictures) under a name of ours.
  std::string Picture(const std::string& name) const {
    return dir.Write(name, ReadFile(BuildDir() + "/t1.jpg"));
  }
  std::string File(const std::string& name, const QByteArray& bytes = "data") const {
    return dir.Write(name, bytes);
  }
  std::string SettingsPath() const { return ctx.Location.SettingsFileName; }
  QByteArray SettingsFile() const { return ReadFile(SettingsPath()); }
};

// The window created and shown on the offscreen platform.
struct ShownBuilder {
  std::unique_ptr<BuilderWindow> form;

  // Shown and active, so that its keys reach it as a user's would.
  explicit ShownBuilder(SaverContext& ctx) : form(std::make_unique<BuilderWindow>(ctx)) {
    form->show();
    form->activateWindow();
    // Said, not failed: a test whose keys then miss the window fails at its own check.
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("the builder's window did not become active");
  }
  template <typename W>
  W* Find(const char* name) const {
    return form->findChild<W*>(QString::fromLatin1(name));
  }
};

// Runs answer on the next modal window that opens (a message box, a file dialog), so a
// test can drive code that waits in exec(). The answer must close the window.
inline void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start();
}

// Closes the next message box, keeping its text.
inline std::shared_ptr<QString> CatchMessage() {
  auto text = std::make_shared<QString>();
  AnswerNextModal([text](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) *text = box->text();
    w->close();
  });
  return text;
}

// A list's entries as it shows them.
inline QStringList Entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Types a name into a file dialog's name box as a user does, with the box in focus: a
// dialog answered without focus lets the folder it is still listing select a file of its
// own and write that name over the one typed.
inline void TypeFileName(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QApplication::setActiveWindow(dialog);
  edit->setFocus(Qt::OtherFocusReason);
  edit->setText(name);
}

// Answers the next file dialog as a user does: the name typed into its file name box,
// then accepted. Keeps the dialog's title and filters for the test to look at.
struct FileAnswer {
  QString title;
  QStringList filters;
};
inline std::shared_ptr<FileAnswer> ChooseFile(const QString& name) {
  auto answer = std::make_shared<FileAnswer>();
  AnswerNextModal([answer, name](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    answer->title = dialog->windowTitle();
    answer->filters = dialog->nameFilters();
    TypeFileName(dialog, name);
    static_cast<QDialog*>(dialog)->accept();
  });
  return answer;
}

}  // namespace dorix::test
