/*
 * Turns the show's music list into one stereo float stream of fixed length for the video. Read
 * clamps each request to the frames left, takes what Decode gives, pads the rest with silence and
 * fades the end. Decode feeds int16 chunks from the open PcmSource through a SoundResampler at the
 * track's rate, and calls OpenNext whenever no source is open. OpenNext asks the MusicPlaylist for
 * the next file through Routes and skips each file that fails, recording it through Fail.
 */
#include "export/MusicTrack.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "export/VideoEncoder.h"
#include "media/MediaKinds.h"
#include "music/MidiSource.h"
#include "music/MpegDecoder.h"
#include "music/PcmFormat.h"
#include "music/WavSource.h"

namespace dorix {

namespace {

// in_ holds this many frames at 8 channels, the most OpenNext accepts.
constexpr size_t kChunkFrames = 4096;

// The decoder is chosen by the path's music media kind. Every failure is thrown for OpenNext to
// record, and capMs reaches only the MIDI source.
std::unique_ptr<music::PcmSource> OpenMusicFile(const std::string& path, uint32_t capMs) {
  // The playlist plays only the music rows of the media-kinds table; so does the video.
  const MediaKind* kind = MediaKindOf(path, MediaClass::Music);
  if (!kind) throw std::runtime_error("the show plays no music of this kind");
  switch (kind->handler) {
    case MediaHandler::Mpeg: {
      auto reader = mpeg::OpenFileSource(path);
      if (!reader) throw std::runtime_error("cannot open the file");
      std::string error;
      auto decoder = mpeg::MpegDecoder::Open(std::move(reader), &error);
      if (!decoder) throw std::runtime_error(error.empty() ? "no MPEG audio in the file" : error);
      return decoder;
    }
    case MediaHandler::Wave:
      return music::OpenWaveFile(path);
    case MediaHandler::Midi:
      return music::OpenMidiFile(path, music::kDefaultSoundFont, capMs);
    default:
      throw std::runtime_error("the show plays no music of this kind");
  }
}

}  // namespace

MusicTrack::MusicTrack(const SaverSetting& setting, uint64_t seed, int rate, int64_t totalFrames)
    : rate_(rate), totalFrames_(totalFrames) {
  // With music off, files_ stays empty and Read gives silence.
  if (setting.PlayMusic) files_ = setting.MusicList;
  // The video's music goes round as long as the video runs.
  playlist_.SetMusicList(files_, setting.RandomMusic, true);
  playlist_.Shuffler().Seed(seed);
  in_.resize(kChunkFrames * 8);
}

MusicTrack::~MusicTrack() {
  CloseSource();
}

void MusicTrack::CloseSource() {
  if (source_) {
    // A file that yielded no resampled frames counts as failed; one that played ends the run of
    // failures.
    if (sourceFrames_ == 0) {
      Fail(sourceName_, "no sound could be decoded");
    } else {
      failuresInARow_ = 0;
    }
  }
  source_.reset();
  resampler_.reset();
  sourceEnded_ = false;
  sourceFrames_ = 0;
}

void MusicTrack::Fail(const std::string& name, const std::string& why) {
  ++failuresInARow_;
  // The run always grows, but a name is reported only the first time.
  if (failed_.insert(name).second) failures_.push_back(name + ": " + why);
}

bool MusicTrack::OpenNext() {
  CloseSource();
  // Once every file has failed in turn there is nothing to play: the rest is silence.
  while (!exhausted_ && !files_.empty()) {
    // Two rounds of failures in a row (6 for a 3-file list) end the music, so a list of bad files
    // cannot loop forever.
    if (failuresInARow_ >= static_cast<int>(files_.size()) * 2) {
      exhausted_ = true;
      break;
    }
    // Clearing file first shows whether the playlist routed a file this turn. If it did not, the
    // playlist's current file is the name reported.
    routes_.file.clear();
    playlist_.PlayMusicFile("");
    const std::string name = routes_.file.empty() ? playlist_.MusicSet().CurrentFile : routes_.file;
    if (routes_.file.empty()) {
      Fail(name, "missing, or not a kind of music the show plays");
      continue;
    }
    try {
      // This is the time still to play plus the fade: 480000 frames at 48000 Hz from position 0
      // gives 10000 + 2000 = 12000 ms.
      const int64_t leftMs = (totalFrames_ - position_) * 1000 / rate_ + kMusicFadeMs;
      const uint32_t capMs =
          static_cast<uint32_t>(std::clamp<int64_t>(leftMs, 1, std::numeric_limits<uint32_t>::max()));
      source_ = OpenMusicFile(name, capMs);
    } catch (const std::exception& e) {
      Fail(name, e.what());
      continue;
    }
    const music::PcmFormat format = source_->Format();
    if (format.Rate <= 0 || format.Channels <= 0 || format.Channels > 8) {
      Fail(name, "unusable sound format");
      source_.reset();
      continue;
    }
    try {
      resampler_ = OpenSoundResampler(format.Rate, format.Channels, rate_);
    } catch (const std::exception& e) {
      Fail(name, e.what());
      source_.reset();
      continue;
    }
    sourceName_ = name;
    sourceChannels_ = format.Channels;
    played_.push_back(name);
    return true;
  }
  return false;
}

size_t MusicTrack::Decode(float* out, size_t frames) {
  size_t produced = 0;
  while (produced < frames) {
    if (!source_ && !OpenNext()) break;
    float* o = out + produced * 2;
    const size_t want = frames - produced;
    // What the resampler holds from earlier input comes first.
    size_t got = resampler_->Convert(in_.data(), 0, o, want);
    if (got > 0) {
      produced += got;
      sourceFrames_ += static_cast<int64_t>(got);
      continue;
    }
    // After the end, the resampler is drained with no input. Only when it yields nothing is the
    // file closed and the next one opened.
    if (sourceEnded_) {
      got = resampler_->Convert(nullptr, 0, o, want);  // the resampler's tail
      if (got > 0) {
        produced += got;
        sourceFrames_ += static_cast<int64_t>(got);
      } else {
        CloseSource();
      }
      continue;
    }
    const size_t chunk = std::min(kChunkFrames, in_.size() / static_cast<size_t>(sourceChannels_));
    const long n = source_->Read(in_.data(), chunk);
    if (n <= 0) {
      sourceEnded_ = true;
      continue;
    }
    got = resampler_->Convert(in_.data(), static_cast<size_t>(n), o, want);
    if (got > 0) {
      produced += got;
      sourceFrames_ += static_cast<int64_t>(got);
    }
  }
  return produced;
}

size_t MusicTrack::Read(float* out, size_t frames) {
  frames = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), totalFrames_ - position_));
  if (frames == 0) return 0;
  size_t got = HasMusic() ? Decode(out, frames) : 0;
  // Frames that Decode left unfilled become silence.
  std::fill(out + got * 2, out + frames * 2, 0.0f);
  const int64_t fade = static_cast<int64_t>(rate_) * kMusicFadeMs / 1000;
  for (size_t i = 0; i < frames; ++i) {
    const int64_t left = totalFrames_ - (position_ + static_cast<int64_t>(i));
    if (left >= fade) continue;
    // Gain falls linearly to 0 on the last frame (left 1). At 48000 Hz the fade is 96000 frames,
    // so left 48001 gives 0.5.
    const float gain = static_cast<float>(left - 1) / static_cast<float>(fade);
    out[2 * i] *= gain;
    out[2 * i + 1] *= gain;
  }
  position_ += static_cast<int64_t>(frames);
  return frames;
}

}  // namespace dorix
