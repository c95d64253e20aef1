#include "music/MusicPlaylist.h"

#include "media/MediaKinds.h"

#include <filesystem>

namespace dorix {

MusicRoute MusicRouteFor(const std::string& path) {
  const MediaKind* kind = MediaKindOf(path, MediaClass::Music);
  if (!kind) return MusicRoute::None;
  return kind->handler == MediaHandler::Mpeg ? MusicRoute::MP3 : MusicRoute::MCI;
}

void MusicPlaylist::SetMusicList(const std::vector<std::string>& files, bool shuffle, bool loop) {
  set_.Files = files;
  set_.Shuffle = shuffle;
  set_.Loop = loop;
  random_.SeedFromClock();
  set_.CurrentFile.clear();
  set_.Index = -1;
  set_.Picks = -1;
}

void MusicPlaylist::ClearMusicList() {
  set_.Files.clear();
  set_.CurrentFile.clear();
  set_.Index = -1;
  set_.Picks = -1;
}

void MusicPlaylist::NextMusicFile() {
  set_.CurrentFile.clear();
  const int count = static_cast<int>(set_.Files.size());
  if (count == 0) return;
  if (set_.Shuffle) {
    ++set_.Picks;
    // Picks repeat freely: one entry may come twice and another never.
    set_.Index = !set_.Loop && set_.Picks >= count ? -1 : random_(count);
  } else {
    set_.Index = set_.Index == -1 ? 0 : set_.Index + 1;
    if (set_.Index >= count) set_.Index = set_.Loop ? 0 : -1;
  }
  if (set_.Index == -1)
    set_.Picks = -1;
  else
    set_.CurrentFile = set_.Files[static_cast<size_t>(set_.Index)];
}

void MusicPlaylist::PlayMusicFile(const std::string& name) {
  if (!name.empty()) {
    set_.CurrentFile = name;
    set_.Files.clear();
  } else {
    NextMusicFile();
  }
  const std::string file = set_.CurrentFile;
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
  try {
    switch (MusicRouteFor(file)) {
      case MusicRoute::MP3:
        players_.PlayMP3File(file);
        break;
      case MusicRoute::MCI:
        players_.PlayMCIFile(file);
        break;
      case MusicRoute::None:
        break;
    }
  } catch (...) {
    // A tune that cannot be played leaves the show silent; the show goes on, and the
    // builder's Play, which can tell its user, asks the players itself.
  }
}

void MusicPlaylist::StopMusic() {
  try {
    players_.StopMP3();
    players_.StopMCI();
  } catch (...) {
    // A player that fails to stop has stopped making sound as far as the show can tell.
  }
  set_.CurrentFile.clear();
}

}  // namespace dorix
