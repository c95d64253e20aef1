#pragma once

#include <QPixmap>
#include <QSize>

namespace dorix {

// The about box's picture, drawn here: two slides, the front one caught halfway
// through a wipe from a dusk scene to a day scene. size is in device-independent
// pixels; dpr is the screen's pixel ratio, so that it stays sharp on dense screens.
QPixmap DrawAboutPicture(QSize size, qreal dpr);

}  // namespace dorix
