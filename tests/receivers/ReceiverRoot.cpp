/*
 * Makes and mounts Debian roots for the receiver tests. Prepare builds a release's root once with
 * mmdebstrap into a ".partial" folder, renames it into the cache and marks it ".complete"; Mount
 * lays an overlay with a scratch upper layer over that kept root, binds this machine's kernel
 * folders and X11 sockets into it, and adds the user; Give changes ownership from inside the
 * chroot. Mount needs the kept path Prepare sets, and the destructor's Unmount kills whatever runs
 * in the root and undoes the mounts in reverse order.
 */
#include "receivers/ReceiverRoot.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace dorix::test {

namespace {

// A desktop's share of client libraries, as named in every release; where a release
// renamed one, the table of releases says so.
const QStringList kDesktop = {"libx11-6",          "libx11-xcb1",    "libxcb1",       "libxcb-shm0",
                              "libxcb-render0",    "libxcb-xfixes0", "libxcb-randr0", "libfontconfig1",
                              "fonts-dejavu-core", "libglib2.0-0",   "libdbus-1-3",   "libwayland-client0",
                              "libasound2",        "libpulse0",      "libgl1",        "libegl1",
                              "libxkbcommon0",     "zenity"};

// Replaces whole entries only, as each pattern is anchored at both ends; from and to are paired by
// index.
QStringList Renamed(QStringList packages, const QStringList& from, const QStringList& to) {
  for (int i = 0; i < from.size(); ++i)
    packages.replaceInStrings(QRegularExpression("^" + QRegularExpression::escape(from[i]) + "$"), to[i]);
  return packages;
}

struct Ran {
  int code;
  QString output;
};

// Waits up to 30 s for the start and kills a process that outlasts timeoutMs. The code is -1 when
// it cannot start or does not exit normally, the kill included; both channels are merged so error
// messages are in the output.
Ran RunCommand(const QString& program, const QStringList& args, int timeoutMs = 600000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(30000)) return {-1, program + " cannot be started"};
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The Debian archive this machine's apt reads, as mmdebstrap takes it.
QString Mirror() {
  // The files in sources.list.d are read before sources.list, and the first file with a matching
  // line wins.
  QStringList texts;
  QDirIterator it("/etc/apt/sources.list.d", {"*.sources", "*.list"});
  while (it.hasNext()) texts << QString::fromUtf8(ReadFile(it.next().toStdString()));
  texts << QString::fromUtf8(ReadFile("/etc/apt/sources.list"));
  // Takes a deb822 "URIs:" field or a one-line "deb" entry with optional [options], when the URI
  // ends in /debian and ends its line; a trailing slash is left out of the capture.
  const QRegularExpression uri(R"((?:URIs:\s*|^deb\s+(?:\[[^\]]*\]\s+)?)(\S+/debian)/?\s*$)",
                               QRegularExpression::MultilineOption);
  for (const QString& text : texts) {
    const auto match = uri.match(text);
    if (match.hasMatch()) return match.captured(1);
  }
  return "http://deb.debian.org/debian";
}

// As the XDG rule has it: an empty or unset XDG_CACHE_HOME means ~/.cache.
QString CacheFolder() {
  const QByteArray cache = qgetenv("XDG_CACHE_HOME");
  return (cache.isEmpty() ? QDir::homePath() + "/.cache" : QString::fromUtf8(cache)) +
         "/dorixsaver-tests/roots";
}

}  // namespace

const std::vector<Release>& Releases() {
  // Built on the first call and kept; Debian 13's t64 package names come from Renamed.
  static const std::vector<Release> releases = {
      {"Debian 11", "bullseye", kDesktop},
      {"Debian 12", "bookworm", kDesktop},
      {"Debian 13", "trixie",
       Renamed(kDesktop, {"libglib2.0-0", "libasound2"}, {"libglib2.0-0t64", "libasound2t64"})},
  };
  return releases;
}

ReceiverRoot::~ReceiverRoot() {
  Unmount();
}

// skip starts true, so each early false return below is a skip; it is cleared only once a build is
// tried.
bool ReceiverRoot::Prepare(QString* why, bool* skip) {
  *skip = true;
  if (geteuid() != 0) {
    *why = "a receiver's machine needs root here (overlay mounts, chroot)";
    return false;
  }
  if (QStandardPaths::findExecutable("mmdebstrap").isEmpty()) {
    *why = "mmdebstrap is not installed (make test installs it)";
    return false;
  }
  // One kept root per release and list of packages.
  const QString name = QString("%1-%2").arg(release_.suite).arg(qHash(release_.packages.join(',')), 0, 16);
  const QString folder = CacheFolder();
  QDir().mkpath(folder);
  const QString kept = folder + "/" + name;
  kept_ = kept.toStdString();
  // The marker is written last, so an interrupted build is never taken for a finished root.
  if (QFile::exists(kept + "/.complete")) return true;
  *skip = false;
  const QString mirror = Mirror();
  const QString suite = release_.suite;
  const QString partial = kept + ".partial";
  // Clears what an earlier interrupted build left behind.
  QDir(partial).removeRecursively();
  // Thirty minutes at most; the updates suite is added to the main one.
  const Ran made = RunCommand(
      "mmdebstrap",
      {"--variant=minbase", "--include=" + release_.packages.join(','), suite, partial,
       QString("deb %1 %2 main").arg(mirror, suite), QString("deb %1 %2-updates main").arg(mirror, suite)},
      1800000);
  if (made.code != 0) {
    QDir(partial).removeRecursively();
    // A failure that reads as the network being down is a skip; any other is an error with the
    // last 3000 characters of the output.
    static const QRegularExpression offline(
        "Temporary failure resolving|Could not resolve|Failed to fetch|Unable to connect|Connection failed|"
        "Network is unreachable|Could not connect");
    if (offline.match(made.output).hasMatch()) {
      *skip = true;
      *why = "the Debian archive " + mirror + " cannot be reached to make a " + release_.name + " root";
    } else {
      *why = "mmdebstrap failed for " + suite + ":\n" + made.output.right(3000);
    }
    return false;
  }
  // The rename cannot replace a folder, so a kept root with no marker is removed first.
  QDir(kept).removeRecursively();
  if (!QDir().rename(partial, kept)) {
    *why = "cannot put the root in place at " + kept;
    return false;
  }
  QFile marker(kept + "/.complete");
  marker.open(QIODevice::WriteOnly);
  return true;
}

bool ReceiverRoot::Mount(const QString& user, QString* why) {
  user_ = user;
  // Both layers live in this object's scratch folder, so writes in the machine never reach the
  // kept root.
  const std::string upper = dir_.Path("upper"), work = dir_.Path("work");
  mount_ = dir_.Path("machine");
  for (const auto& f : {upper, work, mount_}) QDir().mkpath(QString::fromStdString(f));
  // Each mount that succeeds is recorded at once, so Unmount undoes it even when a later one
  // fails.
  auto mount = [&](const QStringList& args, const std::string& at) {
    const Ran r = RunCommand("mount", args + QStringList{QString::fromStdString(at)});
    if (r.code != 0) {
      *why = "mount " + args.join(' ') + " " + QString::fromStdString(at) + ": " + r.output;
      return false;
    }
    mounts_.push_back(at);
    return true;
  };
  if (!mount({"-t", "overlay", "overlay", "-o",
              QString::fromStdString("lowerdir=" + kept_ + ",upperdir=" + upper + ",workdir=" + work)},
             mount_))
    return false;
  // /dev comes before /dev/pts, which lies inside it; Unmount undoes them in reverse.
  const std::pair<QStringList, std::string> binds[] = {
      {{"-t", "proc", "proc"}, "/proc"},
      {{"--bind", "/sys"}, "/sys"},
      {{"--bind", "/dev"}, "/dev"},
      {{"--bind", "/dev/pts"}, "/dev/pts"},
      {{"--bind", "/tmp/.X11-unix"}, "/tmp/.X11-unix"},
  };
  for (const auto& [args, at] : binds) {
    // Mount points are made through the overlay, so they land in the upper layer only.
    QDir().mkpath(QString::fromStdString(mount_ + at));
    if (!mount(args, mount_ + at)) return false;
  }
  // Run in the chroot, so the user goes into the root's passwd, not this machine's.
  const Ran added = RunCommand("chroot", {QString::fromStdString(mount_), "/usr/sbin/useradd",
                                          "--create-home", "--shell", "/bin/sh", user});
  if (added.code != 0) {
    *why = "useradd: " + added.output;
    return false;
  }
  // A session's runtime folder, the user's alone.
  const std::string run = mount_ + "/home/" + user.toStdString() + "/.run";
  QDir().mkpath(QString::fromStdString(run));
  // Owner only: read, write and enter.
  QFile::setPermissions(QString::fromStdString(run),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return Give(run);
}

bool ReceiverRoot::Give(const std::string& path) const {
  // A path seen from this machine loses the mount prefix to become one inside the chroot; a path
  // not below it is passed as it is. chown runs in the chroot so the user's name resolves there.
  const std::string inside = path.starts_with(mount_ + "/") ? path.substr(mount_.size()) : path;
  return RunCommand("chroot", {QString::fromStdString(mount_), "/bin/chown", "-R", user_ + ":" + user_,
                               QString::fromStdString(inside)})
             .code == 0;
}

void ReceiverRoot::Unmount() {
  // Empty when never mounted or already unmounted, so a second call does nothing.
  if (mount_.empty()) return;
  // Whatever still runs in there (the idle watcher an installation started) goes first.
  const QString root = QFileInfo(QString::fromStdString(mount_)).canonicalFilePath();
  // SIGTERM in the first round, SIGKILL for survivors in the second, with 300 ms after each.
  for (int round = 0; round < 2; ++round) {
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
      // Entries of /proc that are not process numbers are skipped.
      if (pid.toInt() <= 0) continue;
      if (QFileInfo("/proc/" + pid + "/root").canonicalFilePath() == root)
        ::kill(pid.toInt(), round == 0 ? SIGTERM : SIGKILL);
    }
    QThread::msleep(300);
  }
  // Innermost first; a mount that will not go is detached lazily instead.
  for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
    if (RunCommand("umount", {QString::fromStdString(*it)}).code != 0)
      RunCommand("umount", {"-l", QString::fromStdString(*it)});
  mounts_.clear();
  mount_.clear();
}

}  // namespace dorix::test
