#include "music/MusicPlayback.h"

#include "media/MediaKinds.h"
#include "music/MediaPlayer.h"
#include "music/MpegPlayer.h"
#include "music/QtMainThread.h"

namespace dorix {

namespace {

// The media player's device for a file the playlist sent it, by the file's kind.
music::MediaDevice MediaDeviceFor(const std::string& name) {
  const MediaKind* kind = MediaKindOf(name, MediaClass::Music);
  if (kind && kind->handler == MediaHandler::Wave) return music::MediaDevice::WaveAudio;
  if (kind && kind->handler == MediaHandler::Midi) return music::MediaDevice::Sequencer;
  return music::MediaDevice::None;
}

}  // namespace

// The players' timers and end-of-track notices run in the application's event loop.
SystemMusicPlayers::SystemMusicPlayers(std::function<void()> onTrackEnd, std::string mpegLibraryFolder)
    : onTrackEnd_(std::move(onTrackEnd)), mpegLibraryFolder_(std::move(mpegLibraryFolder)) {
  music::UseMainThread(&music::QtMainThread());
}

SystemMusicPlayers::~SystemMusicPlayers() = default;

void SystemMusicPlayers::PlayMP3File(const std::string& name) {
  if (!mpeg_) {
    mpeg_ = std::make_unique<MpegPlayer>();
    mpeg_->Seekable = false;
    mpeg_->FromStream = false;
    mpeg_->SetPlayerPriority(PlayPriority::Normal);
    mpeg_->UseTimer = true;
    mpeg_->SetTimerFreq(1000);
    mpeg_->AutoPlay = false;
    mpeg_->SetOutputDevice(MpegOutput::wavemapper);
    mpeg_->StartPos = 0;
    mpeg_->EndPos = 0;
    mpeg_->PathToDLL = mpegLibraryFolder_;
    mpeg_->OnPlayEnd = [this](MpegPlayer*) { onTrackEnd_(); };
    // Without its library the player stays, and every later MP3 is silent.
    mpeg_->LoadMPEGLibrary();
  }
  mpeg_->SetStreamName(name);
  mpeg_->Open();
  mpeg_->Play();
}

// A player without its library cannot tell its mode, and asking would raise and skip
// stopping the media player, so it counts as not playing.
void SystemMusicPlayers::StopMP3() {
  if (mpeg_ && mpeg_->Loaded() && mpeg_->GetPlayerMode() == mpeg::kPlaying) {
    mpeg_->Stop();
    mpeg_->Close();
  }
}

void SystemMusicPlayers::PlayMCIFile(const std::string& name) {
  if (!mci_) {
    mci_ = std::make_unique<music::MediaPlayer>();
    mci_->OnNotify = [this] { onTrackEnd_(); };
  }
  if (mci_->Mode() != music::MciPlayerMode::mpNotReady) mci_->Close();
  mci_->FileName = name;
  mci_->Device = MediaDeviceFor(name);
  mci_->Open();
  mci_->Play();
}

void SystemMusicPlayers::StopMCI() {
  if (mci_ && mci_->Mode() == music::MciPlayerMode::mpPlaying) {
    mci_->Stop();
    mci_->Close();
  }
}

namespace {

struct Music {
  SystemMusicPlayers players{[] { PlayMusicFile({}); }};
  MusicPlaylist playlist{players};
};

Music& TheMusic() {
  static Music music;
  return music;
}

}  // namespace

void SetMusicList(const std::vector<std::string>& files, bool shuffle, bool loop) {
  TheMusic().playlist.SetMusicList(files, shuffle, loop);
}
void ClearMusicList() {
  TheMusic().playlist.ClearMusicList();
}
void PlayMusicFile(const std::string& name) {
  TheMusic().playlist.PlayMusicFile(name);
}
void StopMusic() {
  TheMusic().playlist.StopMusic();
}
const PlaylistState& MusicSet() {
  return TheMusic().playlist.MusicSet();
}

}  // namespace dorix
