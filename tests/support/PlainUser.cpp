/*
 * Builds a throwaway user setting for tests: a mkdtemp folder under /tmp holding home and run
 * folders owned by the chosen uid and gid. That uid is nobody when the process runs as root, and
 * otherwise the current one. Environment points HOME and the XDG variables there, Command wraps a
 * program in setpriv only when switching user, and Give hands more paths to that user. When set-up
 * fails, error_ is filled and home_ stays empty, so Ready() is false. The destructor removes the
 * whole folder.
 */
#include "support/PlainUser.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace dorix::test {
namespace {

// nobody/nogroup on Debian: exists everywhere and owns nothing a test could harm.
constexpr uint kPlainUid = 65534;
constexpr uint kPlainGid = 65534;

// lchown changes a symbolic link itself, never the file it points to.
bool Chown(const QString& path, uint uid, uint gid) {
  return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

}  // namespace

PlainUser::PlainUser() {
  // Only an effective uid of 0 switches user; any other user runs commands as itself.
  switchUser_ = ::geteuid() == 0;
  uid_ = switchUser_ ? kPlainUid : ::geteuid();
  gid_ = switchUser_ ? kPlainGid : ::getegid();
  // mkdtemp rewrites the X's in place, so the template has to be a writable array.
  char name[] = "/tmp/dorix-user-XXXXXX";
  if (::mkdtemp(name) == nullptr) {
    error_ = QStringLiteral("mkdtemp failed");
    return;
  }
  root_ = QString::fromLocal8Bit(name);
  // The folder above stays root's but open to all, as /home is.
  QFile::setPermissions(root_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup);
  const QString home = root_ + "/home";
  const QString runtime = root_ + "/run";
  const auto own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // The checks stop at the first failure. The folder is then still removed by the destructor,
  // since root_ is already set.
  if (!QDir().mkpath(home) || !QDir().mkpath(runtime) || !QFile::setPermissions(home, own) ||
      !QFile::setPermissions(runtime, own) || !Chown(home, uid_, gid_) || !Chown(runtime, uid_, gid_)) {
    error_ = QStringLiteral("cannot prepare the folders of uid %1 under %2").arg(uid_).arg(root_);
    return;
  }
  home_ = home;
  runtime_ = runtime;
}

PlainUser::~PlainUser() {
  if (!root_.isEmpty()) QDir(root_).removeRecursively();
}

QProcessEnvironment PlainUser::Environment(QProcessEnvironment base) const {
  base.insert("HOME", home_);
  base.insert("XDG_RUNTIME_DIR", runtime_);
  base.insert("XDG_CONFIG_HOME", home_ + "/.config");
  base.insert("XDG_DATA_HOME", home_ + "/.local/share");
  base.insert("XDG_CACHE_HOME", home_ + "/.cache");
  // LOGNAME is copied after USER so that the two always agree.
  base.insert("USER", switchUser_ ? QStringLiteral("nobody") : base.value("USER"));
  base.insert("LOGNAME", base.value("USER"));
  return base;
}

QStringList PlainUser::Command(const QString& program, const QStringList& args) const {
  if (!switchUser_) return QStringList{program} + args;
  // Both real and effective ids change, and clearing the groups keeps root's extra groups from
  // carrying over. The "--" ends setpriv's options so that the program's own arguments are not
  // taken as options.
  return QStringList{QStringLiteral("setpriv"),
                     QStringLiteral("--reuid=%1").arg(uid_),
                     QStringLiteral("--regid=%1").arg(gid_),
                     QStringLiteral("--clear-groups"),
                     QStringLiteral("--"),
                     program} +
         args;
}

bool PlainUser::Give(const QString& path) const {
  bool ok = Chown(path, uid_, gid_);
  // A symbolic link to a folder is changed only itself, never walked. Every entry is tried even
  // after one fails, because Chown runs before `&& ok`.
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = Chown(it.next(), uid_, gid_) && ok;
  }
  return ok;
}

}  // namespace dorix::test
