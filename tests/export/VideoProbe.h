#pragma once

// Looks inside a video file with FFmpeg's libraries: its streams, their lengths, and
// any one frame decoded to RGB.

#include <QImage>
#include <QString>

struct VideoInfo {
  bool ok = false;
  QString container;
  QString videoCodec;
  QString audioCodec;  // empty without sound
  int width = 0;
  int height = 0;
  int videoFrames = 0;      // packets of the video stream
  double videoSeconds = 0;  // the video stream's duration
  double audioSeconds = 0;  // the audio stream's duration (edit list applied)
  bool faststart = false;   // an MP4's index lies before its data
};

VideoInfo ProbeVideo(const QString& path);

// Frame number index (from 0) in display order, as 8-bit RGB; null when missing.
QImage DecodeVideoFrame(const QString& path, int index);

// Mean absolute difference per channel of two images of one size (RGB888).
double MeanAbsoluteError(const QImage& a, const QImage& b);
