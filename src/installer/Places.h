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

// Folders without a trailing '/'.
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
  void Set(Place p, std::string folder);

  // Replaces each constant with its folder and "{{" with "{". A value that starts with
  // a constant is a path: its backslashes become slashes. Throws std::invalid_argument
  // on an unknown or unclosed constant.
  std::string Expand(const std::string& value) const;

  // True when path lies inside one of the places (after Expand).
  bool Contains(const std::string& path) const;

 private:
  std::array<std::string, kPlaceNames.size()> folders_;
};

// Where the user's desktop folder is (xdg-user-dir DESKTOP, else ~/Desktop).
std::string DesktopFolder();

}  // namespace dorix::installer
