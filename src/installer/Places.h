#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dorix::installer {

// The script's constants and the folders of this machine that stand for them.
enum class Place { Sys, Pf, App, Win, Group, UserDesktop };

struct PlaceName {
  Place place;
  const char* name;  // as written between braces
};

inline constexpr std::array<PlaceName, 6> kPlaceNames{{
    {Place::Sys, "sys"},
    {Place::Pf, "pf"},
    {Place::App, "app"},
    {Place::Win, "win"},
    {Place::Group, "group"},
    {Place::UserDesktop, "userdesktop"},
}};

std::optional<Place> PlaceNamed(std::string_view name);

// What an installation lays down, each kind only where it belongs: files of the saver
// directly in {sys} or anywhere below {app}; launchers (".desktop") below {group}, in
// {userdesktop} or below {app}; INI files below {win}. The same rule says what an
// uninstaller may take away, so that a desktop folder that is HOME itself (xdg-user-dirs
// without ~/Desktop) opens no more of HOME than its launchers.
enum class Laid { File, Launcher, Settings };

// The path with its folders resolved: links followed, "." and ".." folded (what does
// not exist yet is taken as written). With LastToo the final component is resolved as
// well; without, a link there stays the link itself (what unlink would remove).
enum class Resolve { FoldersOnly, LastToo };
std::string Resolved(const std::string& path, Resolve how = Resolve::LastToo);

// True when path lies strictly below folder (both resolved).
bool IsBelow(const std::string& path, const std::string& folder);

// True when anything lies at path, a link leading nowhere included.
bool Exists(const std::string& path);

// Folders without a trailing '/', resolved, so that places reached through a link (a
// HOME or XDG_DATA_HOME that is one) compare equal to the same places reached directly.
//   {sys}          ~/.local/lib/dorixsaver
//   {pf}           $XDG_DATA_HOME/dorixsaver/apps
//   {app}          {pf}/<the script's DefaultDirName below {pf}>
//   {win}          $XDG_CONFIG_HOME/dorixsaver
//   {group}        $XDG_DATA_HOME/applications/<DefaultGroupName>
//   {userdesktop}  xdg-user-dir DESKTOP, else ~/Desktop
class Places {
 public:
  // From HOME and the XDG variables of this process.
  static Places FromEnvironment();

  const std::string& Folder(Place p) const { return folders_[static_cast<size_t>(p)]; }
  void Set(Place p, const std::string& folder);  // resolved
  const std::string& Home() const { return home_; }
  void SetHome(const std::string& home);

  // Replaces each constant with its folder and "{{" with "{". A value that starts with
  // a constant is a path: its backslashes become slashes. Throws std::invalid_argument
  // on an unknown or unclosed constant.
  std::string Expand(const std::string& value) const;

  // True when a thing of that kind may lie at path (see Laid); path is resolved first,
  // its last component kept.
  bool Holds(Laid kind, const std::string& path) const;

 private:
  std::array<std::string, kPlaceNames.size()> folders_;
  std::string home_;
};

// Where the user's desktop folder is (xdg-user-dir DESKTOP, else ~/Desktop).
std::string DesktopFolder();

}  // namespace dorix::installer
