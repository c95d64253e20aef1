#pragma once

// A caption's text drawn once in its font, on transparency, for the screen compositor
// to lay over the display: the one drawing of captions for the show and the export.

#include <QColor>
#include <QFont>
#include <string>

#include "show/ScreenCompositor.h"

namespace dorix {

// text (UTF-8) in font and color at scale device pixels per unit of the window; an
// empty stamp for no text.
CaptionStamp DrawCaptionStamp(const std::string& text, const QFont& font, const QColor& color,
                              double scale = 1.0);

}  // namespace dorix
