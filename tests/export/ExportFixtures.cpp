/*
 * Builds an in-memory WAV file: a 44-byte RIFF header for 16-bit stereo PCM at 44100 Hz, then a
 * 440 Hz sine of amplitude 8000 written identically to both channels, with 4 bytes per frame.
 */
#include "ExportFixtures.h"

#include <QDataStream>
#include <QIODevice>
#include <cmath>

QByteArray Tone(double seconds) {
  const int rate = 44100, frames = static_cast<int>(rate * seconds);
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + frames * 4);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(frames * 4);
  for (int i = 0; i < frames; ++i) {
    const qint16 v = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    out << v << v;
  }
  return data;
}
