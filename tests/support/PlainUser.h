#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace dorix::test {

// A user without privileges for end-to-end tests of desktop programs that refuse root
// (the XScreenSaver daemon, sway) and of installers that must not see root. Under root
// the commands run as the unprivileged uid through setpriv, with a home folder and an
// XDG_RUNTIME_DIR of that user's own (0700) under /tmp; under any other user they run
// as that user with the same fresh folders. The folders go away with the object.
class PlainUser {
 public:
  PlainUser();
  ~PlainUser();
  PlainUser(const PlainUser&) = delete;
  PlainUser& operator=(const PlainUser&) = delete;

  bool Ready() const { return !home_.isEmpty(); }
  QString Error() const { return error_; }

  QString Home() const { return home_; }           // no trailing '/'
  QString RuntimeDir() const { return runtime_; }  // XDG_RUNTIME_DIR, 0700
  uint Uid() const { return uid_; }

  // HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME of this
  // user over the given environment (the display and the like are the caller's).
  QProcessEnvironment Environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

  // The program and arguments that run `program args` as this user: give them to
  // QProcess::start(first, rest).
  QStringList Command(const QString& program, const QStringList& args = {}) const;

  // Makes a file or folder (recursively) this user's, so that programs it runs can
  // write there.
  bool Give(const QString& path) const;

 private:
  uint uid_ = 0;
  uint gid_ = 0;
  bool switchUser_ = false;
  QString root_;
  QString home_;
  QString runtime_;
  QString error_;
};

}  // namespace dorix::test
