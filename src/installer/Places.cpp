#include "installer/Places.h"

#include <strings.h>

#include <cstdlib>
#include <stdexcept>

#include "installer/Process.h"
#include "platform/Registry.h"

namespace dorix::installer {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Home() {
  return WithoutSlash(Env("HOME"));
}

std::string DataHome() {
  const std::string xdg = Env("XDG_DATA_HOME");
  return WithoutSlash(xdg.empty() ? Home() + "/.local/share" : xdg);
}

}  // namespace

std::optional<Place> PlaceNamed(std::string_view name) {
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
  return Home() + "/Desktop";
}

Places Places::FromEnvironment() {
  Places p;
  p.Set(Place::Sys, Home() + "/.local/lib/dorixsaver");
  p.Set(Place::Pf, DataHome() + "/dorixsaver/apps");
  p.Set(Place::Win, WithoutSlash(registry::ConfigFolder()));
  p.Set(Place::Group, DataHome() + "/applications");
  p.Set(Place::UserDesktop, DesktopFolder());
  return p;
}

void Places::Set(Place p, std::string folder) {
  // HOME=/home/u/ makes "/home/u//Desktop" of xdg-user-dir: one spelling per folder.
  std::string clean;
  for (const char c : folder)
    if (!(c == '/' && !clean.empty() && clean.back() == '/')) clean += c;
  folders_[static_cast<size_t>(p)] = WithoutSlash(clean);
}

std::string Places::Expand(const std::string& value) const {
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

bool Places::Contains(const std::string& path) const {
  for (const auto& folder : folders_) {
    if (folder.empty()) continue;
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/' && path.find("/../") == std::string::npos && !path.ends_with("/.."))
      return true;
  }
  return false;
}

}  // namespace dorix::installer
