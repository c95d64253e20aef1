#pragma once

#include <QColor>
#include <QFont>

#include "runtime/Settings.h"

namespace dorix {

// The caption's font and colour as the settings give them; the show and anything
// that draws its captions without a window use the same.
QFont CaptionFontOf(const SaverSetting& setting);
QColor CaptionColorOf(const SaverSetting& setting);

}  // namespace dorix
