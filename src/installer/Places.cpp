/*
 * Sets the installer's named places ({app}, {sys}, {pf} and the rest) from the environment,
 * expands script values that use them, and checks whether a path lies where a given kind of item
 * belongs. Every folder is stored after Resolved, and Holds resolves the path it checks the same
 * way, so the comparisons by IsBelow and == are made between canonical strings. Resolved follows
 * links as far as the path exists and keeps the remainder as written, so folders not yet created
 * still resolve.
 */
#include "installer/Places.h"

#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/Process.h"
#include "platform/Registry.h"

namespace dorix::installer {

using platform::ErrorOutput;
using platform::ProcessResult;
using platform::ProgramExists;
using platform::RunProcess;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A lone "/" is kept, and "/a//" becomes "/a".
std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string EnvHome() {
  return Resolved(WithoutSlash(Env("HOME")));
}

std::string DataHome() {
  const std::string xdg = Env("XDG_DATA_HOME");
  // An unset or empty XDG_DATA_HOME falls back to HOME's .local/share.
  return WithoutSlash(xdg.empty() ? EnvHome() + "/.local/share" : xdg);
}

// Empty components from doubled or trailing slashes are dropped: "/a//b/" gives {"a", "b"}.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

std::string Parent(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  // The parent of "/a" and of "/" is "/", so ".." never climbs above the root.
  return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsBelowOrAt(const std::string& path, const std::string& folder) {
  return path == folder || IsBelow(path, folder);
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string Resolved(const std::string& path, Resolve how) {
  if (path.empty()) return path;
  std::string absolute = path;
  if (!absolute.starts_with("/")) {
    char cwd[PATH_MAX];
    // If getcwd fails, the relative path is kept, and Components then walks it as if from the
    // root.
    if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + absolute;
  }
  const std::vector<std::string> parts = Components(absolute);
  std::string out = "/";
  bool onDisk = true;  // out exists and is resolved
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& c = parts[i];
    if (c == ".") continue;
    if (c == "..") {
      // ".." applies to the prefix already resolved, so after a link it goes to the parent of the
      // link's target.
      out = Parent(out);
      continue;
    }
    const std::string next = Child(out, c);
    const bool last = i + 1 == parts.size();
    struct stat st {};
    // With FoldersOnly the last component is not followed, so a link at the path itself is judged
    // by where it lies, not by where it points.
    if (onDisk && !(last && how == Resolve::FoldersOnly) && lstat(next.c_str(), &st) == 0) {
      char real[PATH_MAX];
      if (realpath(next.c_str(), real)) {
        out = real;
        continue;
      }
    }
    // Not there (or a link leading nowhere): the rest is taken as written.
    onDisk = false;
    out = next;
  }
  return out;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  // Equal paths do not count as below. "/ab" is not below "/a", because the character after the
  // folder must be '/'.
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (folder == "/") return path.starts_with("/");
  return path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::optional<Place> PlaceNamed(std::string_view name) {
  // Names match with equal length, ignoring case: "SYS" and "sys" both name Place::Sys, while "sy"
  // names nothing.
  for (const auto& p : kPlaceNames)
    if (name.size() == std::char_traits<char>::length(p.name) &&
        strncasecmp(name.data(), p.name, name.size()) == 0)
      return p.place;
  return std::nullopt;
}

std::string DesktopFolder() {
  if (ProgramExists("xdg-user-dir")) {
    const ProcessResult r = RunProcess({"xdg-user-dir", "DESKTOP"}, ErrorOutput::Discard);
    std::string folder = r.output;
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
    // A folder outside HOME's reach or a relative answer is not trusted.
    if (r.status == 0 && folder.starts_with("/") && folder.find('\n') == std::string::npos)
      return WithoutSlash(folder);
  }
  // This fallback is used when xdg-user-dir is missing, fails, or gives an answer that is relative
  // or spans lines.
  return EnvHome() + "/Desktop";
}

Places Places::FromEnvironment() {
  Places p;
  p.SetHome(EnvHome());
  p.Set(Place::Sys, EnvHome() + "/.local/lib/dorixsaver");
  p.Set(Place::Pf, DataHome() + "/dorixsaver/apps");
  p.Set(Place::Win, WithoutSlash(registry::ConfigFolder()));
  p.Set(Place::Group, DataHome() + "/applications");
  p.Set(Place::UserDesktop, DesktopFolder());
  return p;
}

void Places::Set(Place p, const std::string& folder) {
  folders_[static_cast<size_t>(p)] = folder.empty() ? folder : Resolved(folder);
}

void Places::SetHome(const std::string& home) {
  home_ = home.empty() ? home : Resolved(home);
}

std::string Places::Expand(const std::string& value) const {
  // Only a value that starts with a place constant is treated as a path. Its backslashes become
  // '/' and doubled slashes collapse, so "{sys}\\x.dll" gives the {sys} folder followed by
  // "/x.dll". "{{" writes a literal brace, and an unclosed or unknown constant throws
  // invalid_argument.
  const bool path = value.starts_with("{") && !value.starts_with("{{");
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '{') {
      if (i + 1 < value.size() && value[i + 1] == '{') {
        out += '{';
        ++i;
        continue;
      }
      const size_t close = value.find('}', i);
      if (close == std::string::npos) throw std::invalid_argument("unclosed constant in " + value);
      const auto place = PlaceNamed(std::string_view(value).substr(i + 1, close - i - 1));
      if (!place) throw std::invalid_argument("unknown constant in " + value);
      out += Folder(*place);
      // i is set to the '}', and the loop's ++i moves past it.
      i = close;
    } else {
      out += path && c == '\\' ? '/' : c;
    }
  }
  if (path) {
    // "{sys}\" and "{sys}" name the same folder; doubled separators say nothing more.
    std::string clean;
    for (const char c : out)
      if (!(c == '/' && !clean.empty() && clean.back() == '/')) clean += c;
    out = clean;
  }
  return out;
}

bool Places::Holds(Laid kind, const std::string& path) const {
  const std::string resolved = Resolved(path, Resolve::FoldersOnly);
  const std::string folder = Parent(resolved);
  const bool inApp = IsBelow(resolved, Folder(Place::App));
  switch (kind) {
    case Laid::File:
      // A file may go anywhere below {app}, but in {sys} only directly, not into a subfolder.
      return inApp || folder == Folder(Place::Sys);
    case Laid::Launcher:
      return resolved.ends_with(".desktop") &&
             (inApp || IsBelowOrAt(folder, Folder(Place::Group)) || folder == Folder(Place::UserDesktop));
    case Laid::Settings:
      return IsBelow(resolved, Folder(Place::Win));
  }
  return false;
}

}  // namespace dorix::installer
