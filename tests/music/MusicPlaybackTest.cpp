// The whole chain: playlist, players, libraries and SDL's dummy device, with the ends
// of tracks coming back through the Qt event loop.
#include <QTimer>
#include <QtTest>

#include "music/MusicMedia.h"
#include "music/MusicPlayback.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Notes each file the playlist moves to, "" included, while the event loop runs.
class Follower {
 public:
  explicit Follower(std::function<std::string()> current) : current_(std::move(current)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      const std::string now = current_();
      if (seen_.empty() || seen_.back() != now) seen_.push_back(now);
    });
    poll_.start(5);
  }
  const std::vector<std::string>& Seen() const { return seen_; }

 private:
  std::function<std::string()> current_;
  std::vector<std::string> seen_;
  QTimer poll_;
};

}  // namespace

class MusicPlaybackTest : public QObject {
  Q_OBJECT

  Scratch dir_;
  std::string wav_, mid_, mp3_, longWav_;

 private slots:
  void initTestCase() {
    wav_ = dir_.Write("a.wav", WaveFile(Sine(4410, 22050, 1), 22050, 1));
    mid_ = dir_.Write("b.MID", ShortSong());
    mp3_ = EncodeMp3(dir_, wav_, "c.Mp3");
    longWav_ = dir_.Write("long.wav", WaveFile(Sine(22050, 22050, 1), 22050, 1));
    QVERIFY(!mp3_.empty());
  }

  // mpegdll.dll is found by the system's search (LD_LIBRARY_PATH names the build folder).
  void everyKindPlaysInTurn() {
    const std::string last = dir_.Write("d.wav", WaveFile(Sine(2205, 22050, 1), 22050, 1));
    Follower follower([] { return MusicSet().CurrentFile; });
    SetMusicList({wav_, mid_, mp3_, last}, false, false);
    PlayMusicFile("");
    QTRY_VERIFY_WITH_TIMEOUT(follower.Seen().size() >= 5, 8000);
    QCOMPARE(follower.Seen(), (std::vector<std::string>{wav_, mid_, mp3_, last, ""}));
    QCOMPARE(MusicSet().Index, -1);
  }

  // The show's end: the list goes first, so the stopped track's end plays nothing more.
  void showEndLeavesSilence() {
    SetMusicList({longWav_, wav_}, false, true);
    PlayMusicFile("");
    QTest::qWait(100);
    ClearMusicList();
    StopMusic();
    Follower follower([] { return MusicSet().CurrentFile; });
    QTest::qWait(300);
    QCOMPARE(follower.Seen(), std::vector<std::string>{""});
  }

  void withoutTheMpegLibraryTheListHaltsAtTheFirstMp3() {
    Scratch empty;
    std::unique_ptr<MusicPlaylist> list;
    SystemMusicPlayers players([&] { list->PlayMusicFile(""); }, empty.Path());
    list = std::make_unique<MusicPlaylist>(players);
    Follower follower([&] { return list->MusicSet().CurrentFile; });
    list->SetMusicList({wav_, mp3_, wav_}, false, false);
    list->PlayMusicFile("");
    QTRY_COMPARE_WITH_TIMEOUT(follower.Seen().size(), size_t{2}, 3000);
    QTest::qWait(400);
    QCOMPARE(follower.Seen(), (std::vector<std::string>{wav_, mp3_}));
    list->StopMusic();
  }
};

QTEST_GUILESS_MAIN(MusicPlaybackTest)
#include "MusicPlaybackTest.moc"
