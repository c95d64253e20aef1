#pragma once

// Background music for the whole process: one playlist, one MP3 player, one media
// player for WAV and MIDI, each made on first use and kept until the process ends.
//
// Main thread only. None of these ever throws: every player failure is swallowed, and
// a file that cannot be played simply plays nothing (the list stops there).
//
//   Show start:     StopMusic(); SetMusicList(MusicList, RandomMusic, LoopMusic);
//                   PlayMusicFile("");
//   Show end:       ClearMusicList(); StopMusic();
//   One file:       StopMusic(); PlayMusicFile(path);
//   Stop button:    ClearMusicList(); StopMusic();
//
// Each track's end plays the next entry by itself. Empty the list before stopping when
// the music is to end: a stopped WAV or MIDI reports its end too, and that end plays
// the next entry.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/MusicPlaylist.h"

namespace dorix {

class MpegPlayer;
namespace music {
class MediaPlayer;
}

void SetMusicList(const std::vector<std::string>& files, bool shuffle, bool loop);
void ClearMusicList();
// An empty name plays the next entry of the list; a name plays that file alone.
void PlayMusicFile(const std::string& name);
void StopMusic();
// The playlist's state, for looking at.
const PlaylistState& MusicSet();

// The players behind the process's playlist: MP3 files through MpegPlayer and
// mpegdll.dll, WAV and MIDI through the media player, their timers and notices in the
// Qt event loop. onTrackEnd runs on the main thread whenever a track has ended.
class SystemMusicPlayers final : public MusicPlayers {
 public:
  // mpegLibraryFolder: where mpegdll.dll lies; empty for the program's folder, then the
  // system's search.
  explicit SystemMusicPlayers(std::function<void()> onTrackEnd, std::string mpegLibraryFolder = {});
  ~SystemMusicPlayers() override;

  void PlayMP3File(const std::string& name) override;
  void PlayMCIFile(const std::string& name) override;
  void StopMP3() override;
  void StopMCI() override;

 private:
  std::function<void()> onTrackEnd_;
  std::string mpegLibraryFolder_;
  std::unique_ptr<MpegPlayer> mpeg_;
  std::unique_ptr<music::MediaPlayer> mci_;
};

}  // namespace dorix
