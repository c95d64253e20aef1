// mpegdll.dll as the player sees it: loaded by dlopen, driven through its 19 entries.
#include <QtTest>
#include <atomic>
#include <thread>

#include "music/MpegDecoder.h"
#include "music/MpegDllApi.h"
#include "music/MusicMedia.h"
#include "platform/Module.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Members initialize in declaration order, so module is loaded before each Get looks up its entry
// by name. initTestCase checks only init, Seek and LastError for presence.
struct Lib {
  platform::Module module{MPEGDLL};
  template <typename F>
  F Get(const char* name) {
    // The untyped symbol is cast to the entry's function type.
    return reinterpret_cast<F>(module.Symbol(name));
  }
  MpegInitProc init = Get<MpegInitProc>("init");
  MpegOpenProc Open = Get<MpegOpenProc>("Open");
  MpegPauseProc Pause = Get<MpegPauseProc>("Pause");
  MpegVoidProc Restart = Get<MpegVoidProc>("Restart");
  MpegVoidProc Stop = Get<MpegVoidProc>("Stop");
  MpegVoidProc Close = Get<MpegVoidProc>("Close");
  MpegSetOutputDeviceProc SetOutputDevice = Get<MpegSetOutputDeviceProc>("SetOutputDevice");
  MpegPlayProc Play = Get<MpegPlayProc>("Play");
  MpegIntProc GetPlayerMode = Get<MpegIntProc>("GetPlayerMode");
  MpegIntProc GetCurrentPos = Get<MpegIntProc>("GetCurrentPos");
  MpegIntProc GetLength = Get<MpegIntProc>("GetLength");
  MpegIntProc LastError = Get<MpegIntProc>("LastError");
  MpegSeekProc Seek = Get<MpegSeekProc>("Seek");

  // Opens by file name: mode 0, with every stream callback and the context null.
  void OpenFile(const std::string& path) {
    Open(path.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

bool Ended(uint8_t& eos) {
  // The library sets the flag while the test polls it, so it is read through an atomic reference.
  return std::atomic_ref<uint8_t>(eos).load() != 0;
}

bool WaitForEnd(uint8_t& eos, int timeoutMs = 5000) {
  // Polls every 5 ms without running the main thread, since the library signals the end through
  // the flag alone.
  return WaitUntil([&] { return Ended(eos); }, timeoutMs,
                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

// The reference decode, made in process with the decoder. It is empty if the file cannot be
// opened.
std::vector<int16_t> Decode(const std::string& path) {
  auto d = mpeg::MpegDecoder::Open(mpeg::OpenFileSource(path), nullptr);
  std::vector<int16_t> all;
  std::vector<int16_t> block(2048 * 2);
  // The loop stops at the first Read that returns zero or less.
  for (long n; d && (n = d->Read(block.data(), 2048)) > 0;)
    all.insert(all.end(), block.begin(), block.begin() + n * d->Format().Channels);
  return all;
}

// The caller's stream: bytes in memory, and how often the library opened, closed and
// rewound it.
struct MemoryStream {
  // The whole stream; pos is the read offset that Read, Seek and Restart share.
  QByteArray bytes;
  bool nonseekable = false;
  qsizetype pos = 0;
  int opens = 0, closes = 0, restarts = 0;

  static MemoryStream* Of(void* context) { return static_cast<MemoryStream*>(context); }
  // Reports the stream's seekability and hands the context back as the stream handle, so every
  // later callback reaches the same object.
  static void Open(void* context, uint8_t* nonseekable, void** stream) {
    ++Of(context)->opens;
    *nonseekable = Of(context)->nonseekable;
    *stream = context;
  }
  static void Close(void* context, void*) { ++Of(context)->closes; }
  // Rewinds to the start and reports success.
  static void Restart(void* context, void*, uint8_t* res) {
    ++Of(context)->restarts;
    Of(context)->pos = 0;
    *res = 1;
  }
  // Copies up to want bytes from pos. At the end it copies nothing, sets got to 0 and still
  // reports success.
  static void Read(void* context, void*, void* buffer, uint32_t want, uint32_t* got, uint8_t* res) {
    MemoryStream* s = Of(context);
    const qsizetype n = std::min<qsizetype>(want, s->bytes.size() - s->pos);
    std::memcpy(buffer, s->bytes.constData() + s->pos, static_cast<size_t>(n));
    s->pos += n;
    *got = static_cast<uint32_t>(n);
    *res = 1;
  }
  static void Seek(void* context, void*, int64_t offset, uint32_t method, int64_t* res) {
    MemoryStream* s = Of(context);
    // Method 0 seeks from the start, 1 from pos, anything else from the end.
    const int64_t base = method == 0 ? 0 : method == 1 ? s->pos : s->bytes.size();
    *res = base + offset >= 0 && base + offset <= s->bytes.size() ? (s->pos = base + offset) : -1;
  }
  static void Size(void* context, void*, int64_t* res) { *res = Of(context)->bytes.size(); }
};

}  // namespace

class MpegDllTest : public QObject {
  Q_OBJECT

  Scratch dir_;
  Lib lib_;
  std::string mp3_;  // 0.3 s, 44.1 kHz stereo: 13230 frames
  std::vector<int16_t> decoded_;

 private slots:
  void initTestCase() {
    QVERIFY2(lib_.module.IsLoaded(), lib_.module.Error().c_str());
    QVERIFY(lib_.init && lib_.Seek && lib_.LastError);
    // Only the low byte of init's result is checked.
    QCOMPARE(lib_.init() & 0xff, 1);
    lib_.module.Leak();  // as in the program: the library stays for the life of the process
    const std::string wav = dir_.Write("tone.wav", WaveFile(Sine(13230, 44100, 2), 44100, 2));
    mp3_ = EncodeMp3(dir_, wav, "tone.mp3", 128);
    QVERIFY(!mp3_.empty());
    decoded_ = Decode(mp3_);
    // 13230 stereo frames, as encoded.
    QCOMPARE(decoded_.size(), size_t{13230 * 2});
  }

  // Closes after every test, even when closed already; errorCodes expects a second Close to report
  // kNoError.
  void cleanup() { lib_.Close(); }

  void pcmFileHoldsTheDecodedStream_data() {
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("endMs");
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<int>("frames");
    // endMs 0 plays to the end. At 44.1 kHz, 100 ms is 4410 frames.
    QTest::newRow("whole stream") << 0 << 0 << 0 << 13230;
    QTest::newRow("middle third") << 100 << 200 << 4410 << 4410;
    QTest::newRow("from 200 ms on") << 200 << 0 << 8820 << 4410;
  }
  void pcmFileHoldsTheDecodedStream() {
    QFETCH(int, startMs);
    QFETCH(int, endMs);
    QFETCH(int, firstFrame);
    QFETCH(int, frames);
    const std::string out = dir_.Path("out.pcm");
    lib_.OpenFile(mp3_);
    QCOMPARE(lib_.LastError(), 0);
    // The length is in milliseconds: 13230 / 44100 is 0.3 s.
    QCOMPARE(lib_.GetLength(), 300);
    lib_.SetOutputDevice(mpeg::kPcmFile, out.c_str());
    uint8_t eos = 0;
    QCOMPARE(lib_.Play(startMs, endMs, &eos), 0);
    QVERIFY(WaitForEnd(eos));
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kPlayedOut});
    // For the middle third this is 100 + 4410 * 1000 / 44100 = 200.
    QCOMPARE(lib_.GetCurrentPos(), startMs + frames * 1000 / 44100);
    const std::vector<int16_t> pcm = ReadPcm(out);
    QCOMPARE(pcm.size(), size_t(frames * 2));
    // The file must match the reference decode from firstFrame on.
    QVERIFY(std::equal(pcm.begin(), pcm.end(), decoded_.begin() + firstFrame * 2));
  }

  // The cases share the library's state and run in order, each checking LastError after its step.
  // The closed-mode cases must come before the real open, and the last case must follow the failed
  // play.
  void errorCodes() {
    const std::string garbage = dir_.Write("garbage.mp3", QByteArray(4000, 'x'));
    uint8_t eos = 0;
    struct Case {
      const char* what;
      std::function<void()> run;
      int code;
    };
    // Close here is the second in a row, after cleanup's Close from the previous test.
    const std::vector<Case> cases{
        {"play while closed", [&] { QVERIFY(lib_.Play(0, 0, &eos) != 0); }, mpeg::kIncorrectMode},
        {"stop while closed", [&] { lib_.Stop(); }, mpeg::kIncorrectMode},
        {"pause while closed", [&] { lib_.Pause(0); }, mpeg::kIncorrectMode},
        {"restart while closed", [&] { lib_.Restart(); }, mpeg::kIncorrectMode},
        {"length while closed", [&] { lib_.GetLength(); }, mpeg::kIncorrectMode},
        {"close twice", [&] { lib_.Close(); }, mpeg::kNoError},
        {"open a missing file", [&] { lib_.OpenFile(dir_.Path("none.mp3")); }, mpeg::kInputError},
        {"open no name",
         [&] { lib_.Open(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
         mpeg::kInputError},
        {"open garbage", [&] { lib_.OpenFile(garbage); }, mpeg::kInputError},
        {"open a real stream", [&] { lib_.OpenFile(mp3_); }, mpeg::kNoError},
        {"stop before play", [&] { lib_.Stop(); }, mpeg::kIncorrectMode},
        {"continue before play", [&] { lib_.Pause(1); }, mpeg::kIncorrectMode},
        {"seek before play", [&] { lib_.Seek(100); }, mpeg::kIncorrectMode},
        {"pcm file without a name", [&] { lib_.SetOutputDevice(mpeg::kPcmFile, ""); }, mpeg::kOutputError},
        {"unknown device", [&] { lib_.SetOutputDevice(7, "x"); }, mpeg::kOutputError},
        {"pcm file in a missing folder",
         [&] {
           // The output goes into a folder that does not exist.
           lib_.SetOutputDevice(mpeg::kPcmFile, dir_.Path("none/out.pcm").c_str());
           // Play with that output must fail, and the output error must be what LastError reports
           // afterwards.
           QVERIFY(lib_.Play(0, 0, &eos) != 0);
         },
         mpeg::kOutputError},
        {"mode after a failed play", [&] { QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kStopped}); },
         mpeg::kNoError},
    };
    for (const Case& c : cases) {
      c.run();
      // The case name is shown when the error code does not match.
      QVERIFY2(lib_.LastError() == c.code, c.what);
    }
  }

  void streamMode_data() {
    QTest::addColumn<bool>("nonseekable");
    QTest::newRow("seekable") << false;
    QTest::newRow("non-seekable") << true;
  }
  void streamMode() {
    QFETCH(bool, nonseekable);
    // Aggregate initialization sets bytes and nonseekable; pos and the counters start at zero.
    MemoryStream stream{ReadFile(mp3_), nonseekable};
    const std::string out = dir_.Path("stream.pcm");
    // Stream mode: no file name, mode 1, the six callbacks, and the stream as context.
    lib_.Open(nullptr, 1, MemoryStream::Open, MemoryStream::Close, MemoryStream::Restart, MemoryStream::Read,
              MemoryStream::Seek, MemoryStream::Size, &stream);
    QCOMPARE(lib_.LastError(), 0);
    QCOMPARE(stream.opens, 1);
    lib_.SetOutputDevice(mpeg::kPcmFile, out.c_str());
    uint8_t eos = 0;
    if (nonseekable) {
      // A non-seekable stream refuses a start at 100 ms with kNonSeekable, but still plays from 0.
      QVERIFY(lib_.Play(100, 0, &eos) != 0);
      QCOMPARE(lib_.LastError(), int{mpeg::kNonSeekable});
    }
    QCOMPARE(lib_.Play(0, 0, &eos), 0);
    QVERIFY(WaitForEnd(eos));
    // The PCM from the caller's stream must equal the reference decode.
    QCOMPARE(ReadPcm(out), decoded_);
    // Playing again goes back to the start: by seeking, or by the caller's restart.
    lib_.Restart();
    QCOMPARE(lib_.LastError(), 0);
    QVERIFY(WaitForEnd(eos));
    QCOMPARE(ReadPcm(out), decoded_);
    // Only the non-seekable stream needs the caller's Restart; a seekable one is rewound by
    // seeking.
    QCOMPARE(stream.restarts, nonseekable ? 1 : 0);
    lib_.Close();
    // Close reaches the caller's Close exactly once.
    QCOMPARE(stream.closes, 1);
  }

  // SDL's dummy driver plays in real time.
  void soundDevicePausesStopsAndRestarts() {
    // 11025 frames at 22050 Hz is 0.5 s, so the stream ends at position 500.
    const std::string wav = dir_.Write("long.wav", WaveFile(Sine(11025, 22050, 1), 22050, 1));
    const std::string mp3 = EncodeMp3(dir_, wav, "long.mp3");
    lib_.OpenFile(mp3);
    lib_.SetOutputDevice(mpeg::kWaveMapper, "");
    uint8_t eos = 0;
    QCOMPARE(lib_.Play(0, 0, &eos), 0);
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kPlaying});
    QTest::qSleep(150);
    lib_.Pause(0);
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kPaused});
    const int paused = lib_.GetCurrentPos();
    // After about 150 ms of play, the position must lie between 0 and 400.
    QVERIFY2(paused > 0 && paused < 400, qPrintable(QString::number(paused)));
    QTest::qSleep(150);
    // While paused, the position must not move and the end must not come.
    QCOMPARE(lib_.GetCurrentPos(), paused);
    QVERIFY(!Ended(eos));
    // Pause(1) continues the paused stream.
    lib_.Pause(1);
    QCOMPARE(lib_.LastError(), 0);
    lib_.Stop();
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kStopped});
    // Restart from stopped plays again from the start, so the position is below the paused one.
    lib_.Restart();
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kPlaying});
    QVERIFY(lib_.GetCurrentPos() < paused);
    QVERIFY(WaitForEnd(eos, 3000));
    QCOMPARE(lib_.GetPlayerMode(), int{mpeg::kPlayedOut});
    QCOMPARE(lib_.GetCurrentPos(), 500);
  }
};

QTEST_GUILESS_MAIN(MpegDllTest)
#include "MpegDllTest.moc"
