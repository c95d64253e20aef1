#pragma once

// A receiver's machine: a Debian release as a desktop has it (minbase and the client
// libraries a desktop brings: X11 and xcb, fontconfig with DejaVu, GLib, D-Bus, Wayland,
// ALSA and PulseAudio, GL and EGL, xkbcommon, zenity), made with mmdebstrap from the
// archive this machine's apt uses. The root is made once and kept in a folder under
// ~/.cache/dorixsaver-tests/roots/; each trial mounts it as an overlay, so it starts
// clean and leaves the kept root as it was. Needs root (mounts, chroot).

#include <QString>
#include <QStringList>
#include <string>

#include "support/TestSupport.h"

namespace dorix::test {

struct Release {
  const char* name;   // "Debian 11"
  const char* suite;  // "bullseye"
  QStringList packages;
};

// Debian 11, 12 and 13, each with its own names of the desktop's libraries.
const std::vector<Release>& Releases();

class ReceiverRoot {
 public:
  explicit ReceiverRoot(Release release) : release_(std::move(release)) {}
  ~ReceiverRoot();
  ReceiverRoot(const ReceiverRoot&) = delete;
  ReceiverRoot& operator=(const ReceiverRoot&) = delete;

  // Makes (or finds) the kept root. False with why: skip set when this machine cannot
  // make one at all (not root, no mmdebstrap, the archive out of reach), else an error.
  bool Prepare(QString* why, bool* skip);
  // Mounts it over a fresh upper layer of its own, with /proc, /sys, /dev, /dev/pts and
  // this machine's X11 sockets bound in, and adds a plain user with a home of its own.
  bool Mount(const QString& user, QString* why);
  // The mounted root on this machine.
  std::string Path() const { return mount_; }
  // Makes a file or folder below the root the user's.
  bool Give(const std::string& path) const;

 private:
  void Unmount();

  Release release_;
  Scratch dir_;        // the upper layer and the mount point, gone after the unmounting
  std::string kept_;   // the kept root, the overlay's lower layer
  std::string mount_;  // where it is mounted
  QString user_;
  std::vector<std::string> mounts_;  // innermost last
};

}  // namespace dorix::test
