// The video's sound track: the music joined and looped to the video's length, faded
// out at the end, files that do not play left out.
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "export/MusicTrack.h"
#include "music/MusicMedia.h"
#include "support/TestSupport.h"

using namespace dorix;
using dorix::test::Scratch;
using dorix::test::Tone;

namespace {

constexpr int kRate = 48000;

// The loudest sample of each tenth of a second.
std::vector<float> Envelope(const std::vector<float>& stereo) {
  std::vector<float> peaks;
  const size_t tenth = kRate / 10;
  for (size_t i = 0; i < stereo.size() / 2; i += tenth) {
    float peak = 0;
    for (size_t j = i; j < std::min(i + tenth, stereo.size() / 2); ++j)
      peak = std::max(peak, std::abs(stereo[2 * j]));
    peaks.push_back(peak);
  }
  return peaks;
}

std::vector<float> ReadAll(MusicTrack& track, int64_t frames) {
  std::vector<float> all(static_cast<size_t>(frames) * 2 + 200, 1.0f);
  size_t got = 0;
  while (size_t n = track.Read(all.data() + got * 2, 999)) got += n;
  all.resize(got * 2);
  return all;
}

}  // namespace

class MusicTrackTest : public QObject {
  Q_OBJECT

 private slots:
  void loopsToTheLengthAndFadesOut() {
    Scratch dir;
    SaverSetting s;
    s.MusicList = {dir.Write("tone.wav", Tone(1.0)), dir.Path("missing.wav"),
                   dir.Write("bad.wav", "RIFF nothing")};
    MusicTrack track(s, 1, kRate, 4 * kRate);
    const std::vector<float> all = ReadAll(track, 4 * kRate);
    QCOMPARE(all.size(), size_t{4 * kRate * 2});
    const std::vector<float> peaks = Envelope(all);
    const float full = 12000.0f / 32768.0f;
    // Played again and again: sound in every tenth up to the fade, at full strength.
    for (int i = 0; i < 20; ++i) QVERIFY2(std::abs(peaks[i] - full) < 0.02f, qPrintable(QString::number(i)));
    // Two seconds of fading: about half way through it at half strength, silent at the end.
    QVERIFY2(std::abs(peaks[30] - full / 2) < 0.03f, qPrintable(QString::number(peaks[30])));
    QVERIFY(peaks[39] < 0.05f * full);
    QCOMPARE(all.back(), 0.0f);
    QVERIFY(track.Played().size() >= 4);
    QVERIFY(std::all_of(track.Played().begin(), track.Played().end(),
                        [](const std::string& f) { return f.find("tone.wav") != std::string::npos; }));
    // Each file that does not play is named once, with its reason, however often the
    // loop came back to it; the one that plays is never named.
    const std::string bad = dir.Path("bad.wav");
    QCOMPARE(track.Failures(),
             (std::vector<std::string>{
                 dir.Path("missing.wav") + ": missing, or not a kind of music the show plays",
                 bad + ": Cannot play " + bad + ": Format not recognised."}));
  }

  // Each kind through the program's own decoder, one after the other.
  void playsEveryKindTheShowPlays() {
    Scratch dir;
    const std::string wave = dir.Write("tone.wav", Tone(0.5));
    const std::string mp3 = dorix::test::EncodeMp3(dir, wave, "tone.mp3", 128);
    QVERIFY(!mp3.empty());
    SaverSetting s;
    s.MusicList = {dir.Write("song.mid", dorix::test::ShortSong()), mp3, wave};
    MusicTrack track(s, 1, kRate, 4 * kRate);
    const std::vector<float> all = ReadAll(track, 4 * kRate);
    QVERIFY(track.Failures().empty());
    QVERIFY(track.Played().size() >= 3);
    QCOMPARE(track.Played()[0], s.MusicList[0]);
    QCOMPARE(track.Played()[1], mp3);
    QCOMPARE(track.Played()[2], wave);
    QVERIFY(*std::max_element(all.begin(), all.end()) > 0.1f);
  }

  void nothingPlayableIsSilence() {
    Scratch dir;
    SaverSetting s;
    s.MusicList = {dir.Write("bad.wav", "RIFF nothing"), dir.Write("tune.ogg", "OggS")};
    MusicTrack track(s, 1, kRate, kRate);
    const std::vector<float> all = ReadAll(track, kRate);
    QCOMPARE(all.size(), size_t{kRate * 2});
    QVERIFY(std::all_of(all.begin(), all.end(), [](float v) { return v == 0.0f; }));
  }

  void shuffledBySeed() {
    Scratch dir;
    SaverSetting s;
    s.RandomMusic = true;
    s.MusicList = {dir.Write("a.wav", Tone(0.1)), dir.Write("b.wav", Tone(0.1)),
                   dir.Write("c.wav", Tone(0.1))};
    auto order = [&](uint64_t seed) {
      MusicTrack track(s, seed, kRate, 2 * kRate);
      ReadAll(track, 2 * kRate);
      return track.Played();
    };
    QCOMPARE(order(5), order(5));
    QVERIFY(order(5) != order(6));
  }
};

QTEST_GUILESS_MAIN(MusicTrackTest)
#include "MusicTrackTest.moc"
