#include "runtime/ShowSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "music/MusicPlayback.h"
#include "platform/Desktop.h"
#include "platform/ExePath.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "runtime/ScreenShow.h"
#include "runtime/ScreenSlidePlayer.h"
#include "runtime/Settings.h"

namespace dorix {

namespace {

using VerifyScreenSavePwdFn = int (*)(WindowId window);

}  // namespace

ShowSession::ShowSession(SaverContext& context, ShowPlace place, QObject* parent)
    : QObject(parent), context_(context), place_(place) {
  // FormCreate
  MouseTimer.setInterval(2000);
  connect(&MouseTimer, &QTimer::timeout, this, &ShowSession::MouseTimerTimer);
  MouseTimer.start();
  if (place_.CoversScreens()) {
    // Every screen gets its screen show, also one plugged in while the show runs: an
    // uncovered screen would leave the desktop usable behind a locked show.
    connect(qApp, &QGuiApplication::screenAdded, this, &ShowSession::ScreensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &ShowSession::ScreensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ShowSession::ScreensChanged);
  }
}

ShowSession::~ShowSession() {
  // A session that goes ends its show: no music or saver flag left behind.
  if (open_) FormClose();
  for (ScreenShow* show : Shows()) delete show;
}

std::vector<ScreenShow*> ShowSession::Shows() const {
  std::vector<ScreenShow*> shows;
  if (main_) shows.push_back(main_);
  for (const QPointer<ScreenShow>& show : shows_)
    if (show && show != main_) shows.push_back(show);
  return shows;
}

ScreenShow* ShowSession::MainShow() const {
  return main_;
}

ScreenSlidePlayer* ShowSession::Runner() const {
  return main_ ? main_->Runner() : nullptr;
}

ScreenShow* ShowSession::ShowOn(QScreen* screen) const {
  for (const QPointer<ScreenShow>& show : shows_)
    if (show && show->TargetScreen() == screen) return show;
  return nullptr;
}

bool ShowSession::WantsPictures(QScreen* screen) const {
  return context_.Setting.EveryMonitor || screen == QGuiApplication::primaryScreen();
}

void ShowSession::PlaceShows() {
  QWidget* owner = qobject_cast<QWidget*>(parent());
  if (place_.IsHosted()) {
    if (!main_) {
      main_ = new ScreenShow(*this, {.place = place_, .pictures = true}, owner);
      shows_.emplace_back(main_);
    }
    return;
  }
  const QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  for (ScreenShow* show : Shows()) {
    QScreen* screen = show->TargetScreen();
    if (!screen || !screens.contains(screen) || show->ShowsPictures() != WantsPictures(screen)) Drop(show);
  }
  // The primary screen first: its show is the main one and starts at the list's start.
  std::vector<QScreen*> order;
  if (primary) order.push_back(primary);
  for (QScreen* screen : screens)
    if (screen != primary) order.push_back(screen);
  for (QScreen* screen : order) {
    if (ShowOn(screen)) continue;
    const bool pictures = WantsPictures(screen);
    shows_.emplace_back(new ScreenShow(*this,
                                       {.place = place_,
                                        .screen = screen,
                                        .pictures = pictures,
                                        .startFurtherOn = pictures ? nextStart_++ : 0},
                                       owner));
  }
  ScreenShow* main = ShowOn(primary);
  if (!main && !shows_.empty()) main = shows_.front();
  main_ = main;
  for (ScreenShow* show : Shows()) show->SetTakesKeyboard(show == main_);
}

void ShowSession::Drop(ScreenShow* show) {
  std::erase_if(shows_, [show](const QPointer<ScreenShow>& s) { return !s || s == show; });
  if (main_ == show) main_ = nullptr;
  if (ScreenSlidePlayer* runner = show->Runner()) {
    runner->StopSurfaceTransition();
    runner->SlideTimer.stop();
  }
  show->hide();
  // Later: the screen's removal may be reported from inside the window's own events.
  show->deleteLater();
}

void ShowSession::ScreensChanged() {
  if (!open_) return;
  ScreenShow* was = main_;
  if (locked_ && was) GrabInput(false);
  PlaceShows();
  for (ScreenShow* show : Shows())
    if (!show->isVisible()) show->Open();
  HideCursor(running_);
  if (main_ && main_ != was) {
    main_->raise();
    main_->activateWindow();
    main_->setFocus();
  }
  if (locked_) GrabInput(true);
}

void ShowSession::OpenShow() {
  if (open_) return;
  const std::vector<ScreenShow*> kept = Shows();
  for (ScreenShow* show : kept) {
    if (ScreenSlidePlayer* runner = show->Runner()) {
      runner->ApplySettings();
      runner->NextPicture();
    }
  }
  PlaceShows();
  open_ = true;
  FormShow(kept);
}

void ShowSession::FormShow(const std::vector<ScreenShow*>& kept) {
  SetSaverRunning(false);
  for (ScreenShow* show : Shows()) show->Open();
  if (place_.CoversScreens() && main_) {
    main_->raise();
    main_->activateWindow();
    main_->setFocus();
  }
  const std::vector<ScreenShow*> shows = Shows();
  for (ScreenShow* show : shows) {
    // A screen show kept from before (the builder's preview opened again) starts its
    // next slide now; a new one starts its first on its own clock.
    if (std::find(kept.begin(), kept.end(), show) != kept.end() && show->Runner())
      show->Runner()->StartTransitionOnSurface();
  }
  StartMusic();
  for (ScreenShow* show : shows)
    if (show->Runner()) show->Runner()->RepaintSurface();
  GrabInput(true);
}

void ShowSession::StartMusic() {
  const SaverSetting& s = context_.Setting;
  if (!s.PlayMusic || s.MusicList.empty()) return;
  StopMusic();
  SetMusicList(s.MusicList, s.RandomMusic, s.LoopMusic);
  PlayMusicFile("");
}

void ShowSession::SetSaverRunning(bool closing) {
  running_ = !closing && place_.TakesInput();
  platform::SetScreenSaverRunning(running_);
  HideCursor(running_);
}

void ShowSession::HideCursor(bool hide) {
  for (ScreenShow* show : Shows()) {
    if (hide) {
      show->setCursor(Qt::BlankCursor);
    } else {
      show->unsetCursor();
    }
  }
}

void ShowSession::GrabInput(bool grab) {
  // While a password guards the show, no other window may take the keyboard or the
  // pointer from it; the main screen show holds them for every screen.
  if (!place_.TakesInput()) return;
  if (grab) {
    locked_ = registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword").value_or(0) != 0;
    if (locked_ && main_ && main_->isVisible()) {
      main_->grabKeyboard();
      main_->grabMouse(Qt::BlankCursor);
    }
  } else if (locked_ && main_) {
    main_->releaseKeyboard();
    main_->releaseMouse();
  }
}

void ShowSession::MouseTimerTimer() {
  RefillMoveBudget();
  // Keep the display's own blanking away while we are what is on screen.
  if (place_.TakesInput() && open_) platform::Desktop().resetScreenSaver();
}

void ShowSession::FormMouseMove() {
  if (!context_.Setting.MouseMove) return;
  if (MoveBudget_ <= 0) {
    RequestExit();
  } else {
    --MoveBudget_;
  }
}

void ShowSession::FormMouseDown() {
  if (context_.Setting.MousePress) RequestExit();
}

void ShowSession::FormMouseUp() {
  if (context_.Setting.MousePress) RequestExit();
}

void ShowSession::FormKeyDown() {
  if (context_.Setting.KeyboardPress) RequestExit();
}

bool ShowSession::PasswordAllowsExit() {
  try {
    const auto use = registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword");
    if (!use || *use == 0) return true;
    HideCursor(false);
    GrabInput(false);
    bool allowed = true;
    const std::string file = platform::FindFileIgnoringCase(platform::SystemFolder(), "PASSWORD.CPL");
    if (!file.empty() && main_) {
      platform::Module cpl(file);
      if (auto verify = reinterpret_cast<VerifyScreenSavePwdFn>(cpl.Symbol("VerifyScreenSavePwd")))
        allowed = verify(main_->winId()) != 0;
    }
    RefillMoveBudget();
    if (!allowed) {
      HideCursor(running_);
      GrabInput(true);
      if (main_) main_->activateWindow();
    }
    return allowed;
  } catch (...) {
    // A password module that cannot be loaded cannot ask for the password: the show
    // ends as it would without one, rather than keep the user locked out.
    return true;
  }
}

void ShowSession::RequestExit() {
  if (!place_.TakesInput() || !open_) return;
  if (PasswordAllowsExit()) close();
}

bool ShowSession::close() {
  if (!open_) return true;
  FormClose();
  emit Closed();
  return true;
}

void ShowSession::FormClose() {
  open_ = false;
  ClearMusicList();
  StopMusic();
  for (ScreenShow* show : Shows()) {
    if (ScreenSlidePlayer* runner = show->Runner()) {
      runner->StopSurfaceTransition();
      runner->SlideTimer.stop();
    }
  }
  GrabInput(false);
  for (ScreenShow* show : Shows()) show->hide();
  SetSaverRunning(true);
}

}  // namespace dorix
