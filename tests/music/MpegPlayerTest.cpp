/*
 * Tests MpegPlayer against two builds of mpegdll.dll. The fake records the names of the entries
 * the player calls, and the test loads the same file to script its answers, errors and end of
 * stream and to read the record back. The real library is used end to end, writing a PCM file or
 * reading the caller's stream. NewPlayer points a player at the fake with the timer on and a
 * stream name, then loads it. Timer events run only when the test runs the manual main thread, and
 * failures surface as MpegError, whose text and ErrorCode Raised captures.
 */
#include <QtTest>
#include <memory>
#include <thread>

#include "music/MainThread.h"
#include "music/MpegDecoder.h"
#include "music/MpegPlayer.h"
#include "music/MusicMedia.h"
#include "platform/Module.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// The recording library's controls.
struct Fake {
  // The file is found regardless of the case of its name.
  platform::Module module{platform::FindFileIgnoringCase(FAKE_MPEG_DIR, "mpegdll.dll")};
  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(module.Symbol(name));
  }
  // Each control is resolved after module is loaded, by member declaration order.
  void (*Reset)() = Get<void (*)()>("FakeReset");
  const char* (*Calls)() = Get<const char* (*)()>("FakeCalls");
  void (*Error)(const char*, int32_t) = Get<void (*)(const char*, int32_t)>("FakeError");
  void (*Answer)(const char*, int32_t) = Get<void (*)(const char*, int32_t)>("FakeAnswer");
  void (*EndOfStream)() = Get<void (*)()>("FakeEndOfStream");

  // Returns the recorded calls as space-separated names and clears the record, so the next check
  // sees only calls made after this one.
  QString TakeCalls() {
    const QString c = QString::fromLatin1(Calls()).trimmed();
    Reset();
    return c;
  }
};

// code is written only when an MpegError is thrown.
template <typename F>
QString Raised(F&& operation, int* code = nullptr) {
  try {
    operation();
  } catch (const MpegError& e) {
    if (code) *code = e.ErrorCode;
    return QString::fromStdString(e.what());
  }
  return "nothing";
}

}  // namespace

class MpegPlayerTest : public QObject {
  Q_OBJECT

  Fake fake_;
  Scratch dir_;

  // The player is loaded but not opened, so the first Play opens it.
  std::unique_ptr<MpegPlayer> NewPlayer() {
    auto p = std::make_unique<MpegPlayer>();
    p->PathToDLL = FAKE_MPEG_DIR;
    p->UseTimer = true;
    p->SetTimerFreq(100);
    p->SetStreamName("song.mp3");
    p->LoadMPEGLibrary();
    return p;
  }

 private slots:
  // Leak keeps the fake loaded for the rest of the process.
  void initTestCase() {
    QVERIFY2(fake_.module.IsLoaded(), fake_.module.Error().c_str());
    fake_.module.Leak();
  }
  // Clears the recorded calls, answers and errors a previous test left in the fake.
  void init() { fake_.Reset(); }

  // With an entry missing, loading fails with error code 0 and the player stays unloaded. Every
  // operation but Stop then raises the same error.
  void missingEntryLeavesThePlayerUnloaded() {
    MpegPlayer p;
    p.PathToDLL = INCOMPLETE_MPEG_DIR;
    int code = -1;
    QCOMPARE(Raised([&] { p.LoadMPEGLibrary(); }, &code), QString("MPEG library not loaded"));
    QCOMPARE(code, 0);
    QVERIFY(!p.Loaded());
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"Open", [&] { p.Open(); }},
        {"Play", [&] { p.Play(); }},
        {"Pause", [&] { p.Pause(true); }},
        {"Continue", [&] { p.Pause(false); }},
        {"Restart", [&] { p.Restart(); }},
        {"Close", [&] { p.Close(); }},
        {"GetPlayerMode", [&] { p.GetPlayerMode(); }},
        {"GetCurrentPos", [&] { p.GetCurrentPos(); }},
        {"GetLength", [&] { p.GetLength(); }},
    };
    for (const auto& [name, operation] : operations)
      QVERIFY2(Raised(operation) == "MPEG library not loaded", name);
    // Stop looks at its own mode first.
    QCOMPARE(Raised([&] { p.Stop(); }), QString("Incorrect mode"));
  }

  void loadFailures() {
    MpegPlayer p;
    p.PathToDLL = dir_.Path("empty");
    int code = -1;
    QCOMPARE(Raised([&] { p.LoadMPEGLibrary(); }, &code), QString("Can't load MPEG library"));
    QCOMPARE(code, 0);

    // init answers 0 and sets error 1, so loading fails with that error's text and code.
    fake_.Answer("init", 0);
    fake_.Error("init", 1);
    p.PathToDLL = FAKE_MPEG_DIR;
    QCOMPARE(Raised([&] { p.LoadMPEGLibrary(); }, &code), QString("Internal decoder error"));
    QCOMPARE(code, 1);
    QVERIFY(!p.Loaded());
  }

  // Play after Stop, or after the end, restarts the library's stream instead of playing anew.
  void callsAndPlayCount() {
    // Loading calls only init.
    auto p = NewPlayer();
    QCOMPARE(fake_.TakeCalls(), QString("init"));
    p->Open();
    // Open also fetches the length, and the count reaches 1.
    QCOMPARE(fake_.TakeCalls(), QString("Open GetLength"));
    QCOMPARE(p->PlayedXTimes(), 1);
    p->Play();
    // A first Play sets priority and device, plays, and reads the position. The count becomes 2.
    QCOMPARE(fake_.TakeCalls(), QString("SetPriority SetOutputDevice Play GetCurrentPos"));
    QCOMPARE(p->PlayedXTimes(), 2);
    p->Stop();
    QCOMPARE(fake_.TakeCalls(), QString("Stop"));
    p->Play();
    // Play after Stop calls Restart instead of Play.
    QCOMPARE(fake_.TakeCalls(), QString("Restart GetCurrentPos"));
    QCOMPARE(p->PlayedXTimes(), 3);
    p->SetStreamName("other.mp3");
    // A new stream name closes the open stream and resets the count to 0.
    QCOMPARE(fake_.TakeCalls(), QString("Close"));
    QCOMPARE(p->PlayedXTimes(), 0);
    QVERIFY(!p->Opened() && !p->Playing());
  }

  void libraryErrorsRaise_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("open 1") << "Open" << 1 << "Internal decoder error";
    QTest::newRow("open 3") << "Open" << 3 << "Input stream error";
    QTest::newRow("length 4") << "GetLength" << 4 << "Input stream is non-seekable";
    QTest::newRow("priority 2") << "SetPriority" << 2 << "Incorrect mode";
    QTest::newRow("device 5") << "SetOutputDevice" << 5 << "Output device failure";
    QTest::newRow("play 3") << "Play" << 3 << "Input stream error";
  }
  // The player is not opened first, so Play opens it and errors from Open or GetLength also come
  // out of Play.
  void libraryErrorsRaise() {
    QFETCH(QString, call);
    QFETCH(int, code);
    QFETCH(QString, text);
    auto p = NewPlayer();
    fake_.Error(call.toLatin1().constData(), code);
    int raised = -1;
    QCOMPARE(Raised([&] { p->Play(); }, &raised), text);
    // The library's code is carried in ErrorCode.
    QCOMPARE(raised, code);
    QVERIFY(!p->Playing());
  }

  // If Play answers 1 with no error code set, the player raises "MPEG library not loaded" with
  // code 0.
  void playRefusedWithoutAnErrorCode() {
    auto p = NewPlayer();
    fake_.Answer("Play", 1);
    int code = -1;
    QCOMPARE(Raised([&] { p->Play(); }, &code), QString("MPEG library not loaded"));
    QCOMPARE(code, 0);
    QVERIFY(!p->Playing());
  }

  void emptyStreamName() {
    auto p = NewPlayer();
    p->SetStreamName("");
    int code = -1;
    QCOMPARE(Raised([&] { p->Open(); }, &code), QString("Can't play non-specified stream"));
    // An empty stream name raises code 254 at Open.
    QCOMPARE(code, 254);
  }

  void timerReportsPositionsAndTheEnd() {
    auto p = NewPlayer();
    std::vector<std::pair<int, int>> positions;
    int ends = 0;
    p->OnPosUpdate = [&](MpegPlayer*, int pos, int len) { positions.emplace_back(pos, len); };
    p->OnPlayEnd = [&](MpegPlayer* sender) {
      QCOMPARE(sender, p.get());
      ++ends;
    };
    // The length is 1000 and the first position 400.
    fake_.Answer("GetLength", 1000);
    fake_.Answer("GetCurrentPos", 400);
    p->Play();
    fake_.Answer("GetCurrentPos", 1500);  // beyond the length
    // The first tick runs at once and reports (400, 1000); the next waits for the interval.
    music::RunManualMainThread(50);
    QCOMPARE(positions.size(), size_t{1});  // the tick at once; the interval has not passed
    music::RunManualMainThread(50);
    fake_.EndOfStream();
    music::RunManualMainThread(100);
    // Positions past the length of 1000 are reported as 0, in both later ticks.
    QCOMPARE(positions, (std::vector<std::pair<int, int>>{{400, 1000}, {0, 1000}, {0, 1000}}));
    QCOMPARE(ends, 1);
    QVERIFY(!p->Playing());
    // After the end, the timer sends no more positions or ends.
    music::RunManualMainThread(1000);
    QCOMPARE(positions.size(), size_t{3});
    QCOMPARE(ends, 1);
  }

  void noEventsWithoutTheTimer_data() {
    QTest::addColumn<bool>("zeroFrequency");
    QTest::newRow("TimerFreq 0") << true;
    QTest::newRow("UseTimer false") << false;
  }
  // Either way of turning the timer off leaves no events. Playing then stays true after the fake's
  // end of stream.
  void noEventsWithoutTheTimer() {
    QFETCH(bool, zeroFrequency);
    auto p = std::make_unique<MpegPlayer>();
    p->PathToDLL = FAKE_MPEG_DIR;
    p->SetTimerFreq(100);
    p->UseTimer = true;
    if (zeroFrequency)
      p->SetTimerFreq(0);
    else
      p->UseTimer = false;
    p->SetStreamName("song.mp3");
    p->LoadMPEGLibrary();
    int events = 0;
    p->OnPosUpdate = [&](MpegPlayer*, int, int) { ++events; };
    p->OnPlayEnd = [&](MpegPlayer*) { ++events; };
    p->Play();
    fake_.EndOfStream();
    for (int i = 0; i < 5; ++i) music::RunManualMainThread(1000);
    QCOMPARE(events, 0);
    QVERIFY(p->Playing());
  }

  // Pause and Stop need a playing stream. Continue on a stream that is not playing does nothing
  // and raises nothing, and none of these calls reach the library.
  void pauseAndStopNeedAPlayingStream() {
    auto p = NewPlayer();
    p->Open();
    fake_.Reset();
    QCOMPARE(Raised([&] { p->Pause(true); }), QString("Incorrect mode"));
    QCOMPARE(Raised([&] { p->Pause(false); }), QString("nothing"));
    QCOMPARE(Raised([&] { p->Stop(); }), QString("Incorrect mode"));
    QCOMPARE(fake_.TakeCalls(), QString());
    p->Play();
    fake_.Reset();
    p->Pause(true);
    QVERIFY(p->Paused());
    // Play on a paused stream continues it through the library's Continue.
    p->Play();
    QVERIFY(!p->Paused() && p->Playing());
    QCOMPARE(fake_.TakeCalls(), QString("Pause Continue"));
    // Once the fake reports the end, Stop and Pause raise "Incorrect mode" without the timer
    // running.
    fake_.EndOfStream();
    QCOMPARE(Raised([&] { p->Stop(); }), QString("Incorrect mode"));
    QCOMPARE(Raised([&] { p->Pause(true); }), QString("Incorrect mode"));
  }

  void priorityAndDeviceProperties() {
    MpegPlayer p;
    // The default priority is Normal.
    QCOMPARE(p.PlayerPriority(), PlayPriority::Normal);
    p.SetPlayerPriority(PlayPriority::TimeCritical);
    QCOMPARE(p.PlayerPriority(), PlayPriority::TimeCritical);
    p.SetOutputDevice(MpegOutput::pcmfile);
    // pcmfile takes effect only once OutFilename is set; until then the device stays wavemapper.
    QCOMPARE(p.OutputDevice(), MpegOutput::wavemapper);  // no file named yet
    p.OutFilename = "out.pcm";
    p.SetOutputDevice(MpegOutput::pcmfile);
    QCOMPARE(p.OutputDevice(), MpegOutput::pcmfile);
  }

  // The real library: the whole stream reaches the PCM file, the end comes through the
  // timer, and playing again restarts it.
  void realLibraryPlaysToTheEndAndAgain() {
    // 6615 frames at 22050 Hz mono is 0.3 s, so the length is 300.
    const std::string wav = dir_.Write("tone.wav", WaveFile(Sine(6615, 22050, 1), 22050, 1));
    const std::string mp3 = EncodeMp3(dir_, wav, "tone.mp3");
    MpegPlayer p;
    p.PathToDLL = MPEGDLL_DIR;
    p.UseTimer = true;
    p.SetTimerFreq(20);
    p.OutFilename = dir_.Path("out.pcm");
    p.SetOutputDevice(MpegOutput::pcmfile);
    p.SetStreamName(mp3);
    p.LoadMPEGLibrary();
    int ends = 0;
    p.OnPlayEnd = [&](MpegPlayer*) { ++ends; };
    // Each tick sleeps so the real library can progress, then runs the timer's queued work.
    auto tick = [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      music::RunManualMainThread(20);
    };
    for (int round = 1; round <= 2; ++round) {
      // Removing the file first means each round's size check sees only that round's output.
      QFile::remove(QString::fromStdString(p.OutFilename));
      p.Play();
      QVERIFY(WaitUntil([&] { return ends == round; }, 5000, tick));
      QCOMPARE(ReadPcm(p.OutFilename).size(), size_t{6615});
      QCOMPARE(p.GetLength(), 300);
      // The implicit open counts 1, and each play adds 1, so round 1 gives 2 and round 2 gives 3.
      QCOMPARE(p.PlayedXTimes(), round + 1);
    }
  }

  void realLibraryReadsTheCallersStream() {
    const std::string wav = dir_.Write("tone.wav", WaveFile(Sine(6615, 22050, 1), 22050, 1));
    const QByteArray bytes = ReadFile(EncodeMp3(dir_, wav, "tone.mp3"));
    qsizetype pos = 0;
    bool closed = false;
    MpegPlayer p;
    p.PathToDLL = MPEGDLL_DIR;
    p.FromStream = true;
    p.OutFilename = dir_.Path("stream.pcm");
    p.SetOutputDevice(MpegOutput::pcmfile);
    // The stream is declared non-seekable, and &pos becomes the context passed to each Read.
    p.OnOpenStream = [&](MpegPlayer*, bool& nonseekable, void*& context) {
      nonseekable = true;
      context = &pos;
    };
    // At the end, Read reports success with got 0.
    p.OnReadStream = [&](MpegPlayer*, void* context, void* buffer, uint32_t want, uint32_t& got, bool& res) {
      QCOMPARE(context, static_cast<void*>(&pos));
      got = static_cast<uint32_t>(std::min<qsizetype>(want, bytes.size() - pos));
      std::memcpy(buffer, bytes.constData() + pos, got);
      pos += got;
      res = true;
    };
    p.OnCloseStream = [&](MpegPlayer*, void*) { closed = true; };
    p.LoadMPEGLibrary();
    // Play opens the stream through OnOpenStream first.
    p.Play();
    // The timer is off here, so the test polls the library's mode until it has played out.
    QVERIFY(WaitUntil([&] { return p.GetPlayerMode() == mpeg::kPlayedOut; }, 5000,
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
    QCOMPARE(ReadPcm(p.OutFilename).size(), size_t{6615});
    p.Close();
    // Close must reach OnCloseStream.
    QVERIFY(closed);
  }
};

QTEST_GUILESS_MAIN(MpegPlayerTest)
#include "MpegPlayerTest.moc"
