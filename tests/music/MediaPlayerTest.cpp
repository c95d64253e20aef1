// The media player against SDL's disk driver, which writes what the device plays to
// SDL_DISKAUDIOFILE in real time.
#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "music/AudioOutput.h"
#include "music/MainThread.h"
#include "music/MediaPlayer.h"
#include "music/MusicMedia.h"

using namespace dorix;
using namespace dorix::test;
using music::MciPlayerMode;
using music::MediaDevice;
using music::MediaPlayer;

namespace {

// Sleeps briefly so the audio device can advance in real time, then runs the work queued for the
// manual main thread. The tests pump after ending a play so that queued notifications arrive
// before they are counted.
void Pump() {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  music::RunManualMainThread();
}

// The disk driver's file is read back as interleaved samples, two per frame, as the tests treat
// it. It holds the whole play only after the player has been closed.
std::vector<int16_t> DeviceOutput() {
  return ReadPcm(qEnvironmentVariable("SDL_DISKAUDIOFILE").toStdString());
}

// Frames between the first and the last sample that is not silence.
long SoundingFrames(const std::vector<int16_t>& stereo) {
  // Any nonzero sample counts as sound, in either channel.
  const auto loud = [](int16_t v) { return v != 0; };
  const auto first = std::find_if(stereo.begin(), stereo.end(), loud);
  if (first == stereo.end()) return 0;
  // base() of the reverse iterator points one past the last nonzero sample, so last - first counts
  // samples from the first sound through the last. Halving turns stereo samples into frames: sound
  // in samples 10 to 13 gives (14 - 10) / 2 = 2.
  const auto last = std::find_if(stereo.rbegin(), stereo.rend(), loud).base();
  return static_cast<long>(last - first) / 2;
}

// Returns the what() text of a MediaPlayerError, or "nothing" when the operation returns normally.
// Exceptions of other types pass through to the test.
QString Raised(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const music::MediaPlayerError& e) {
    return QString::fromStdString(e.what());
  }
  return "nothing";
}

}  // namespace

// init builds a fresh player for each test, and notices_ counts that player's OnNotify calls.
class MediaPlayerTest : public QObject {
  Q_OBJECT

  Scratch dir_;
  int notices_ = 0;
  std::unique_ptr<MediaPlayer> player_;

  // Always closes the player, even on timeout. It returns whether a first notice arrived within
  // timeoutMs while pumping.
  bool PlayToTheEnd(const std::string& file, MediaDevice device, int timeoutMs = 3000) {
    player_->FileName = file;
    player_->Device = device;
    player_->Open();
    player_->Play();
    // Pumping is what lets the end notice be delivered; without it notices_ would stay zero until
    // the timeout.
    const bool ended = WaitUntil([&] { return notices_ > 0; }, timeoutMs, Pump);
    player_->Close();  // the device's file is complete once it is closed
    return ended;
  }

 private slots:
  // Queued work from the previous test runs before notices_ is reset, so a late callback cannot be
  // counted in this test.
  void init() {
    music::RunManualMainThread();
    notices_ = 0;
    player_ = std::make_unique<MediaPlayer>();
    player_->OnNotify = [this] { ++notices_; };
  }
  void cleanup() { player_.reset(); }

  void waveReachesTheDeviceUnchanged_data() {
    QTest::addColumn<int>("claimedBytes");
    QTest::addColumn<int>("frames");
    // Each row gives the size written into the header's data length and the frames expected to
    // sound; the honest row passes -1.
    QTest::newRow("honest header") << -1 << 8820;
    // The file's data ends long before the claimed size, so all 8820 frames still play.
    QTest::newRow("header claims far more") << 0x7ffffff0 << 8820;
    // 8820 * 2 bytes of 16-bit stereo at 4 bytes a frame is 4410 frames, so the play stops at half
    // the tone.
    QTest::newRow("header claims half") << 8820 * 2 << 4410;
  }
  void waveReachesTheDeviceUnchanged() {
    QFETCH(int, claimedBytes);
    QFETCH(int, frames);
    // 8820 frames at 44100 Hz is 0.2 s of stereo.
    const std::vector<int16_t> tone = Sine(8820, 44100, 2);
    QVERIFY(
        PlayToTheEnd(dir_.Write("tone.wav", WaveFile(tone, 44100, 2, claimedBytes)), MediaDevice::WaveAudio));
    QCOMPARE(notices_, 1);
    const std::vector<int16_t> heard = DeviceOutput();
    // The device may write silence before the tone, so the tone's first 100 frames (200 samples)
    // locate where it starts in the output.
    const long at = FindSamples(heard, std::vector<int16_t>(tone.begin(), tone.begin() + 200));
    QVERIFY(at >= 0);
    QCOMPARE(SoundingFrames(heard), long(frames - 1));
    // From that offset the output must match the source sample for sample, for exactly the frames
    // the header allows.
    QVERIFY(std::equal(tone.begin(), tone.begin() + frames * 2, heard.begin() + at));
  }

  void midiSongPlaysAndEnds() {
    QVERIFY(PlayToTheEnd(dir_.Write("song.mid", ShortSong()), MediaDevice::Sequencer));
    QCOMPARE(notices_, 1);
    // A quarter-second note, then its release fades (about a second on this piano).
    const std::vector<int16_t> heard = DeviceOutput();
    const long sounding = SoundingFrames(heard);
    // The sound must last longer than the quarter-second note and less than two seconds.
    QVERIFY2(sounding > 44100 / 4 && sounding < 44100 * 2, qPrintable(QString::number(sounding)));
    // The play ends with the fade rather than running on in silence to the cap: counted in
    // the device's frames, which a loaded machine delivers later but never more of.
    QVERIFY2(long(heard.size() / 2) < 44100 * 5 / 2, qPrintable(QString::number(heard.size() / 2)));
  }

  void endlessMidiStopsAtTheCap() {
    // With a 300 ms cap, a song that never ends must still produce one notice. The notice must not
    // come before the cap has elapsed.
    player_->MidiTimeCapMs = 300;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(PlayToTheEnd(dir_.Write("endless.mid", EndlessSong()), MediaDevice::Sequencer, 3000));
    QCOMPARE(notices_, 1);
    QVERIFY(clock.elapsed() >= 300);
  }

  // Like MCI's notify, a play cut short is reported too, once.
  void stopAndCloseReportTheEndOnce() {
    // 22050 frames at 22050 Hz mono is one second, so the play is still running when it is stopped
    // after 100 ms.
    player_->FileName = dir_.Write("long.wav", WaveFile(Sine(22050, 22050, 1), 22050, 1));
    player_->Device = MediaDevice::WaveAudio;
    player_->Open();
    QCOMPARE(player_->Mode(), MciPlayerMode::mpStopped);
    player_->Play();
    QCOMPARE(player_->Mode(), MciPlayerMode::mpPlaying);
    QTest::qSleep(100);
    player_->Stop();
    QCOMPARE(player_->Mode(), MciPlayerMode::mpStopped);
    // A second Stop on a stopped player must not add a notice.
    player_->Stop();
    for (int i = 0; i < 20; ++i) Pump();
    QCOMPARE(notices_, 1);
    // Play after Stop works without reopening. Closing during that play is reported as the second
    // notice and leaves the mode at mpNotReady.
    player_->Play();
    QCOMPARE(player_->Mode(), MciPlayerMode::mpPlaying);
    player_->Close();
    QCOMPARE(player_->Mode(), MciPlayerMode::mpNotReady);
    for (int i = 0; i < 20; ++i) Pump();
    QCOMPARE(notices_, 2);
  }

  // Destroying the player mid-play must cancel its notification: pumping afterwards delivers
  // nothing to the counter.
  void goneWhilePlaying() {
    player_->FileName = dir_.Write("long.wav", WaveFile(Sine(22050, 22050, 1), 22050, 1));
    player_->Device = MediaDevice::WaveAudio;
    player_->Open();
    player_->Play();
    player_.reset();
    for (int i = 0; i < 20; ++i) Pump();
    QCOMPARE(notices_, 0);
  }

  void openFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("soundFont");
    QTest::addColumn<QString>("reason");
    // Every row but the last uses the default SoundFont, so only the last can fail for the
    // SoundFont.
    const QString gm = music::kDefaultSoundFont;
    const int none = int(MediaDevice::None), wave = int(MediaDevice::WaveAudio),
              midi = int(MediaDevice::Sequencer);
    // An empty name stands for a path that was never written, and the error must name that file.
    QTest::newRow("missing file") << "" << QByteArray() << wave << gm << "none.wav";
    // With no device chosen, the error is about the device whatever the extension, or its absence.
    QTest::newRow("no device") << "song.mp2" << QByteArray(100, 'x') << none << gm
                               << "no media device was chosen";
    QTest::newRow("no device, no extension")
        << "song" << QByteArray(100, 'x') << none << gm << "no media device was chosen";
    QTest::newRow("text as wave") << "text.wav" << QByteArray(5000, 'x') << wave << gm << "Cannot play";
    // A 500 Hz wave is well formed but its rate is refused.
    QTest::newRow("rate too low") << "low.wav" << WaveFile(Sine(100, 500, 1), 500, 1) << wave << gm
                                  << "unsupported sample rate";
    QTest::newRow("text as midi") << "text.mid" << QByteArray(5000, 'x') << midi << gm
                                  << "not a standard MIDI file";
    // A valid wave opened on the sequencer still fails the MIDI check.
    QTest::newRow("wave on the sequencer")
        << "tone.wav" << WaveFile(Sine(100, 22050, 1), 22050, 1) << midi << gm << "not a standard MIDI file";
    QTest::newRow("no soundfont") << "song.mid" << ShortSong() << midi << dir_.Path("none.sf2").c_str()
                                  << "the MIDI SoundFont";
  }
  void openFailures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, device);
    QFETCH(QString, soundFont);
    QFETCH(QString, reason);
    // Only the missing-file row skips writing content to disk.
    player_->FileName = name.isEmpty() ? dir_.Path("none.wav") : dir_.Write(name.toStdString(), content);
    player_->Device = MediaDevice(device);
    player_->SoundFont = soundFont.toStdString();
    const QString raised = Raised([&] { player_->Open(); });
    QVERIFY2(raised.contains(reason), qPrintable(raised));
    // A failed Open leaves the player not ready, so Play must also throw.
    QCOMPARE(player_->Mode(), MciPlayerMode::mpNotReady);
    QVERIFY(Raised([&] { player_->Play(); }) != "nothing");
  }

  void noAudioDevice() {
    // The dummy output is swapped in for one Play. It is restored before any check, because a
    // failing QVERIFY returns from the test and would otherwise leave it in place for later tests.
    music::UseAudioOutput(&music::DummyAudioOutput());
    player_->FileName = dir_.Write("tone.wav", WaveFile(Sine(2205, 22050, 1), 22050, 1));
    player_->Device = MediaDevice::WaveAudio;
    player_->Open();
    const QString raised = Raised([&] { player_->Play(); });
    music::UseAudioOutput(nullptr);
    QVERIFY2(raised.contains("no audio output"), qPrintable(raised));
    // A play refused for lack of output leaves the player open and stopped, and no notice follows.
    QCOMPARE(player_->Mode(), MciPlayerMode::mpStopped);
    for (int i = 0; i < 10; ++i) Pump();
    QCOMPARE(notices_, 0);
  }
};

QTEST_GUILESS_MAIN(MediaPlayerTest)
#include "MediaPlayerTest.moc"
