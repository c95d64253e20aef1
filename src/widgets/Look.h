#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <string>

namespace dorix::widgets {

// The skin: a Qt style sheet beside the program.
inline constexpr char kSkinFileName[] = "DorixSaver.003";

enum class LookSource { Skin, BuiltIn };

// The sheet built into the program: the same text the build lays beside it as the skin.
QString BuiltInStyleSheet();
// The skin in folder, its name found ignoring case; nothing when it is missing,
// unreadable or not a usable style sheet.
std::optional<QString> ReadSkin(const std::string& folder);
// Gives the application its flat look: Fusion as the base style (drawn in vectors, so
// it scales on high-density screens) under the skin's sheet, else under the built-in
// one. The desktop's font and scaling are left as they are.
LookSource UseLook(const std::string& folder);

// The font scaled and in bold, for titles, so that they grow with the desktop's font.
QFont TitleFont(const QFont& base, qreal factor);

}  // namespace dorix::widgets
