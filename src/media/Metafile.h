#pragma once

#include <QByteArray>
#include <QImage>

#include "media/Decoders.h"

namespace dorix {

// Windows metafiles drawn by our own player on QPainter, onto a transparent
// ARGB32-premultiplied image of the picture's size at 96 dots an inch, or of its
// fitted size when a box is given. Records the player does not know are skipped;
// a record whose size runs past the data ends the playback with what was drawn.
// A header that makes no sense fails with "Metafile is not valid".

// Playback stops, keeping what was drawn, once it has taken this long.
inline constexpr int kMetafileTimeLimitMs = 2000;

QImage RenderWmf(const QByteArray& bytes, FitBox box = {}, int timeLimitMs = kMetafileTimeLimitMs);
QImage RenderEmf(const QByteArray& bytes, FitBox box = {}, int timeLimitMs = kMetafileTimeLimitMs);

}  // namespace dorix
