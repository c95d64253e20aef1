/*
 * Checks MusicPlaylist against RecordingPlayers, which only record each play and stop request. Run
 * drives a list the way real players do, calling PlayMusicFile("") after every track it starts, so
 * order, shuffling, looping and halting all show in the recorded sequence. The other cases cover
 * routing by extension, a file named alone, empty lists, and what StopMusic and ClearMusicList
 * leave behind.
 */
#include <QtTest>
#include <set>
#include <stdexcept>

#include "music/MusicPlaylist.h"
#include "support/TestSupport.h"

using namespace dorix;
using namespace dorix::test;

namespace {

// Players that only note what they were asked; a test ends a track by calling
// PlayMusicFile("") the way a player's end-of-track event does.
struct RecordingPlayers : MusicPlayers {
  // Each entry names the player used and the path, so one comparison checks both routing and
  // order.
  std::vector<std::string> played;  // "MP3 name" or "MCI name"
  std::vector<std::string> stops;
  // When set, every MP3 play throws before anything is recorded, so such an entry never reaches
  // played.
  bool failMP3 = false;
  bool failStopMP3 = false;

  void PlayMP3File(const std::string& name) override {
    if (failMP3) throw std::runtime_error("MPEG library not loaded");
    played.push_back("MP3 " + name);
  }
  void PlayMCIFile(const std::string& name) override { played.push_back("MCI " + name); }
  // The stop is recorded before the throw, so a test can see how far StopMusic got.
  void StopMP3() override {
    stops.push_back("MP3");
    if (failStopMP3) throw std::runtime_error("Incorrect mode");
  }
  void StopMCI() override { stops.push_back("MCI"); }
};

}  // namespace

class MusicPlaylistTest : public QObject {
  Q_OBJECT

  Scratch dir_;

  // Writes a one-byte file so the entry exists on disk. Its content is never read as media,
  // because these players only record.
  std::string File(const std::string& name) { return dir_.Write(name, "x"); }

  // Starts the list and ends each track as it plays, up to limit tracks.
  static std::vector<std::string> Run(MusicPlaylist& list, RecordingPlayers& players, size_t limit = 20) {
    // Clearing first makes the result this run's tracks alone.
    players.played.clear();
    list.PlayMusicFile("");
    // Runs while each call adds a track and the limit is not reached. A halted or played-out list
    // stops it. With limit 1, the first track ends the loop at once.
    for (size_t seen = 0; players.played.size() > seen && players.played.size() < limit;) {
      seen = players.played.size();
      list.PlayMusicFile("");
    }
    return players.played;
  }

 private slots:
  void routeByExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("route");
    // Routes are compared as ints, because QFETCH columns need a registered type.
    const int mp3 = int(MusicRoute::MP3), mci = int(MusicRoute::MCI), none = int(MusicRoute::None);
    QTest::newRow("mp3") << "/m/a.mp3" << mp3;
    QTest::newRow("Mp3") << "/m/a.Mp3" << mp3;
    QTest::newRow("MP3") << "/m/A.MP3" << mp3;
    QTest::newRow("wav") << "/m/a.wav" << mci;
    QTest::newRow("Mid") << "/m/a.Mid" << mci;
    // Only the exact extensions route: "midi" and "mp2" get none, even though they look like
    // music.
    QTest::newRow("midi") << "/m/a.midi" << none;
    QTest::newRow("mp2") << "/m/a.mp2" << none;
    QTest::newRow("no extension") << "/m/mp3" << none;
    // Only the last path component's extension counts, so a dotted folder routes nothing.
    QTest::newRow("dot in the folder only") << "/m.mp3/song" << none;
    // A name that is only ".mp3" still routes to the MP3 player.
    QTest::newRow("hidden file") << "/m/.mp3" << mp3;
  }
  void routeByExtension() {
    QFETCH(QString, path);
    QFETCH(int, route);
    QCOMPARE(int(MusicRouteFor(path.toStdString())), route);
  }

  void inOrder() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    const std::string a = File("a.wav"), b = File("b.mp3"), c = File("c.MID");
    list.SetMusicList({a, b, c}, false, false);
    // Each kind goes to its own player, in list order, and then the list ends.
    QCOMPARE(Run(list, players), (std::vector<std::string>{"MCI " + a, "MP3 " + b, "MCI " + c}));
    QCOMPARE(list.MusicSet().Index, -1);
    QCOMPARE(list.MusicSet().CurrentFile, std::string());
    // Played out; the next call starts again.
    QCOMPARE(Run(list, players, 1), (std::vector<std::string>{"MCI " + a}));

    // Looping goes back to the first entry after the last one, so only the limit stops Run.
    list.SetMusicList({a, b}, false, true);
    QCOMPARE(Run(list, players, 5),
             (std::vector<std::string>{"MCI " + a, "MP3 " + b, "MCI " + a, "MP3 " + b, "MCI " + a}));
  }

  // Shuffled without looping: exactly Count picks, repeats allowed, then the list stops.
  void shuffleOnce() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    const std::vector<std::string> files{File("a.wav"), File("b.wav"), File("c.wav"), File("d.wav")};
    bool repeated = false;
    // Thirty seeds give a repeat somewhere, so picks are shown to be made with replacement, while
    // every seed must still stop after exactly four tracks.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      list.SetMusicList(files, true, false);
      list.Shuffler().Seed(seed);
      const auto played = Run(list, players);
      QCOMPARE(played.size(), files.size());
      QCOMPARE(list.MusicSet().Index, -1);
      QCOMPARE(list.MusicSet().Picks, -1);
      repeated = repeated || std::set<std::string>(played.begin(), played.end()).size() < played.size();
    }
    QVERIFY(repeated);
  }

  void shuffleLooping() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    const std::vector<std::string> files{File("a.wav"), File("b.wav")};
    list.SetMusicList(files, true, true);
    list.Shuffler().Seed(3);
    QCOMPARE(Run(list, players, 12).size(), size_t{12});
    // After twelve tracks of a looping shuffle, the pick counter reads 11.
    QCOMPARE(list.MusicSet().Picks, 11);
  }

  // An entry no player takes never ends, so nothing after it plays.
  void unplayableEntryHaltsTheList_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("midi") << "x.midi";
    QTest::newRow("mp2") << "x.mp2";
    QTest::newRow("missing file") << "missing.wav";
    QTest::newRow("MP3 player failing") << "x.mp3";
  }
  void unplayableEntryHaltsTheList() {
    QFETCH(QString, entry);
    RecordingPlayers players;
    // Set for every row, but only the "x.mp3" row reaches the MP3 player. The other rows halt on
    // routing or on a missing file.
    players.failMP3 = true;
    MusicPlaylist list(players);
    const std::string a = File("a.wav");
    // The missing-file row takes a path without writing it, so nothing exists there.
    const std::string x = entry == "missing.wav" ? dir_.Path("missing.wav") : File(entry.toStdString());
    list.SetMusicList({a, x, File("c.wav")}, false, true);
    // Looping is on, so the halt can only come from x: the list waits on it forever and c never
    // plays.
    QCOMPARE(Run(list, players), (std::vector<std::string>{"MCI " + a}));
    // The halted entry stays current.
    QCOMPARE(list.MusicSet().CurrentFile, x);
  }

  void oneNamedFilePlaysAlone() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    const std::string one = File("one.mp3");
    list.SetMusicList({File("a.wav"), File("b.wav")}, false, true);
    // Naming a file plays it at once and drops the list set just before.
    list.PlayMusicFile(one);
    QCOMPARE(players.played, (std::vector<std::string>{"MP3 " + one}));
    QVERIFY(list.MusicSet().Files.empty());
    list.PlayMusicFile("");  // its end
    QCOMPARE(players.played.size(), size_t{1});
    QCOMPARE(list.MusicSet().CurrentFile, std::string());
  }

  void nothingWithoutAList() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    list.PlayMusicFile("");
    // An empty list plays nothing, even shuffled and looping.
    list.SetMusicList({}, true, true);
    list.PlayMusicFile("");
    QVERIFY(players.played.empty());
  }

  void stopKeepsTheListAndItsPlace() {
    RecordingPlayers players;
    MusicPlaylist list(players);
    const std::string a = File("a.wav"), b = File("b.wav");
    list.SetMusicList({a, b}, false, false);
    list.PlayMusicFile("");
    list.StopMusic();
    // StopMusic stops the MP3 player first, then the MCI player.
    QCOMPARE(players.stops, (std::vector<std::string>{"MP3", "MCI"}));
    QCOMPARE(list.MusicSet().CurrentFile, std::string());
    // The place stays at the stopped track, so the next call moves on to b.
    QCOMPARE(list.MusicSet().Index, 0);
    QCOMPARE(list.MusicSet().Files.size(), size_t{2});
    list.PlayMusicFile("");
    QCOMPARE(players.played.back(), "MCI " + b);

    // A failing MP3 stop ends the guard, never the caller.
    players.failStopMP3 = true;
    players.stops.clear();
    list.StopMusic();
    // The throw from StopMP3 skips the MCI stop but does not escape StopMusic, and the current
    // file is still cleared.
    QCOMPARE(players.stops, (std::vector<std::string>{"MP3"}));
    QCOMPARE(list.MusicSet().CurrentFile, std::string());

    // The show's end: the list goes first, so a stopped track's end plays nothing.
    list.ClearMusicList();
    list.StopMusic();
    list.PlayMusicFile("");
    // Only a and b were ever played: with the list cleared, the end call starts nothing, and the
    // place is reset to -1.
    QCOMPARE(players.played.size(), size_t{2});
    QCOMPARE(list.MusicSet().Index, -1);
  }
};

QTEST_GUILESS_MAIN(MusicPlaylistTest)
#include "MusicPlaylistTest.moc"
