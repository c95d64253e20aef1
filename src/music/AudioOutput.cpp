/*
 * Chooses the audio backend lazily. The first AudioOutput call with none chosen asks SDL, and if
 * SDL has none it falls back to a dummy whose open always fails with a fixed reason.
 * UseAudioOutput replaces the choice, and passing nullptr makes the next call probe again.
 */
#include "music/AudioOutput.h"

#include <atomic>

namespace dorix::music {

const AudioOutputBackend* SdlAudioOutput();  // SdlAudioOutput.cpp; nullptr when SDL audio cannot start

namespace {

std::unique_ptr<PcmSink> Refuse(const PcmFormat&, std::string* error) {
  if (error) *error = "no audio output is available";
  return nullptr;
}

const AudioOutputBackend kDummy{"dummy", Refuse};
std::atomic<const AudioOutputBackend*> chosen{nullptr};

}  // namespace

const AudioOutputBackend& DummyAudioOutput() {
  return kDummy;
}

const AudioOutputBackend& AudioOutput() {
  const AudioOutputBackend* b = chosen.load();
  if (!b) {
    b = SdlAudioOutput();
    if (!b) b = &kDummy;
    chosen.store(b);
  }
  return *b;
}

void UseAudioOutput(const AudioOutputBackend* backend) {
  chosen.store(backend);
}

bool AudioOutputOpens(std::string* why) {
  std::string error;
  // The probe opens a 44.1 kHz stereo sink, and that sink is destroyed as soon as the test
  // returns.
  if (AudioOutput().open({44100, 2}, &error)) return true;
  if (why) *why = error.empty() ? "no audio output is available" : error;
  return false;
}

}  // namespace dorix::music
