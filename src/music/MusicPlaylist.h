#pragma once

// The background-music playlist, free of any window and any player: which entry plays
// next (in order or shuffled, once or looping), which player a file goes to by its
// extension, and the rule that no player failure ever reaches the caller.

#include <string>
#include <vector>

#include "base/Random.h"

namespace dorix {

struct PlaylistState {
  std::vector<std::string> Files;
  bool Shuffle = false;
  bool Loop = false;
  std::string CurrentFile;  // empty: none
  int Index = -1;           // of CurrentFile in Files; -1: none
  int Picks = -1;           // shuffled picks so far; -1: none yet
};

enum class MusicRoute { None, MP3, MCI };

// By the music row of the media-kinds table for the extension (compared ignoring case):
// ".mp3" to the MPEG player, ".wav" and ".mid" to the media player, anything else
// (".midi", ".mp2", none) nowhere.
MusicRoute MusicRouteFor(const std::string& path);

// The two players a playlist hands its files to. Any of these may throw.
class MusicPlayers {
 public:
  virtual ~MusicPlayers() = default;
  virtual void PlayMP3File(const std::string& name) = 0;
  virtual void PlayMCIFile(const std::string& name) = 0;
  virtual void StopMP3() = 0;
  virtual void StopMCI() = 0;
};

// The end of every track must come back as PlayMusicFile(""), which plays the next entry.
class MusicPlaylist {
 public:
  explicit MusicPlaylist(MusicPlayers& players) : players_(players) {}

  // Takes the list and the flags, seeds the shuffle from the clock and rewinds. Plays nothing.
  void SetMusicList(const std::vector<std::string>& files, bool shuffle, bool loop);
  // Empties the list and rewinds; what plays goes on playing.
  void ClearMusicList();
  // A name: plays that file alone, the list emptied so that nothing follows it. Empty:
  // plays the next entry. A missing file or one no player takes plays nothing, and as
  // no end of track will come, the list stops there.
  void PlayMusicFile(const std::string& name);
  // Stops both players and forgets the current file; the list and its place stay.
  void StopMusic();
  // Moves CurrentFile, Index and Picks to the next entry; CurrentFile stays empty when
  // the list has played out, and the next call starts it again.
  void NextMusicFile();

  const PlaylistState& MusicSet() const { return set_; }
  Random& Shuffler() { return random_; }

 private:
  MusicPlayers& players_;
  PlaylistState set_;
  Random random_;
};

}  // namespace dorix
