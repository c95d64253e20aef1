#pragma once

#include <QByteArray>

// A wave file of a 440 Hz tone, 16-bit stereo at 44.1 kHz, of the given length.
QByteArray Tone(double seconds = 1.0);
