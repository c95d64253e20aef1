#include "runtime/FullscreenForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "media/MusicPlayback.h"
#include "platform/Desktop.h"
#include "platform/ExePath.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "runtime/HostEmbedding.h"
#include "runtime/RunDorixscreen.h"
#include "runtime/Settings.h"

namespace dorix {

namespace {

using VerifyScreenSavePwdFn = int (*)(WindowId window);

// No task-bar button for the show or its covers (on X11; elsewhere there is no such
// hint to give, and no X11 window behind the toolkit's ids).
void KeepOffTaskbar(QWidget* w) {
  if (QGuiApplication::platformName() == "xcb") platform::Desktop().keepOffTaskbar(w->winId());
}

void MakeBlack(QWidget* w) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::black);
  w->setPalette(p);
}

// The black window over a screen other than the show's. The mouse and the keys over
// it follow the show's exit rules, and it never takes the keyboard from the show.
class ScreenCover : public QWidget {
 public:
  explicit ScreenCover(TFullscreenForm* show)
      : QWidget(show, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
        show_(show) {
    setObjectName("ScreenCover");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    MakeBlack(this);
    KeepOffTaskbar(this);
  }

 protected:
  void mouseMoveEvent(QMouseEvent*) override { show_->FormMouseMove(); }
  void mousePressEvent(QMouseEvent*) override {
    if (!show_->isActiveWindow()) show_->activateWindow();
    show_->FormMouseDown();
  }
  void mouseReleaseEvent(QMouseEvent*) override { show_->FormMouseUp(); }
  void keyPressEvent(QKeyEvent*) override { show_->FormKeyDown(); }

 private:
  TFullscreenForm* show_;
};

}  // namespace

TFullscreenForm::TFullscreenForm(SaverContext& context, WindowId host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      context_(context),
      host_(host) {
  setWindowTitle("Screen Show");
  setObjectName("FullscreenForm");
  MakeBlack(this);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  // FormCreate
  MoveBudget_ = 6;
  MouseTimer.setInterval(2000);
  connect(&MouseTimer, &QTimer::timeout, this, &TFullscreenForm::MouseTimerTimer);
  MouseTimer.start();

  if (host_ != 0) {
    embedding_ = new HostEmbedding(this, host_);
    connect(embedding_, &HostEmbedding::HostGone, this, &QWidget::close);
  } else {
    KeepOffTaskbar(this);
    PlaceOnPrimary();
    // Every other screen goes black too, also one plugged in while the show runs:
    // an uncovered screen would leave the desktop usable behind a locked show.
    for (QScreen* screen : QGuiApplication::screens())
      if (screen != QGuiApplication::primaryScreen()) CoverScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
      CoverScreen(s);
      if (isVisible()) covers_.back()->showFullScreen();
    });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TFullscreenForm::PlaceOnPrimary);
  }
}

TFullscreenForm::~TFullscreenForm() = default;

void TFullscreenForm::OpenShow() {
  if (Runner_) {
    Runner_->ApplySettings();
    Runner_->NextPicture();
  }
  if (host_ == 0) {
    showFullScreen();
  } else {
    show();
  }
}

void TFullscreenForm::PlaceOnPrimary() {
  if (QScreen* primary = QGuiApplication::primaryScreen()) setGeometry(primary->geometry());
}

void TFullscreenForm::CoverScreen(QScreen* screen) {
  QWidget* cover = new ScreenCover(this);
  cover->setGeometry(screen->geometry());
  cover->setCursor(Qt::BlankCursor);
  covers_.push_back(cover);
  connect(screen, &QObject::destroyed, cover, [this, cover] {
    std::erase(covers_, cover);
    cover->deleteLater();
  });
}

void TFullscreenForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the form's own show; the window system's (a restore after minimising, the
  // map that follows show()) must not start the music and the grab again.
  if (!event->spontaneous()) FormShow();
}

void TFullscreenForm::FormShow() {
  SetSaverRunning(false);
  if (host_ == 0) {
    for (QWidget* cover : covers_) cover->showFullScreen();
    raise();
    activateWindow();
    setFocus();
  }
  if (!Runner_) {
    Runner_ = std::make_unique<TRunDorixscreen>(
        context_, this, [this] { FormMouseMove(); }, [this] { FormMouseDown(); }, [this] { FormMouseUp(); },
        ShowMode::Show());
  } else {
    Runner_->StartTransitionOnSurface();
  }
  Runner_->StartMusic();
  Runner_->RepaintSurface();
  GrabInput(true);
}

void TFullscreenForm::SetSaverRunning(bool closing) {
  const bool running = !closing && host_ == 0;
  platform::SetScreenSaverRunning(running);
  if (running) {
    setCursor(Qt::BlankCursor);
  } else {
    unsetCursor();
  }
}

void TFullscreenForm::GrabInput(bool grab) {
  // While a password guards the show, no other window may take the keyboard or the
  // pointer from it.
  if (host_ != 0) return;
  if (grab) {
    locked_ = registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword").value_or(0) != 0;
    if (locked_ && isVisible()) {
      grabKeyboard();
      grabMouse(Qt::BlankCursor);
    }
  } else if (locked_) {
    releaseKeyboard();
    releaseMouse();
  }
}

void TFullscreenForm::MouseTimerTimer() {
  MoveBudget_ = 6;
  // Keep the display's own blanking away while we are what is on screen.
  if (host_ == 0 && isVisible()) platform::Desktop().resetScreenSaver();
}

void TFullscreenForm::FormMouseMove() {
  if (!context_.Setting.MouseMove) return;
  if (MoveBudget_ <= 0) {
    RequestExit();
  } else {
    --MoveBudget_;
  }
}

void TFullscreenForm::FormMouseDown() {
  if (context_.Setting.MousePress) RequestExit();
}

void TFullscreenForm::FormMouseUp() {
  if (context_.Setting.MousePress) RequestExit();
}

void TFullscreenForm::mouseMoveEvent(QMouseEvent*) {
  FormMouseMove();
}
void TFullscreenForm::mousePressEvent(QMouseEvent*) {
  FormMouseDown();
}
void TFullscreenForm::mouseReleaseEvent(QMouseEvent*) {
  FormMouseUp();
}

void TFullscreenForm::keyPressEvent(QKeyEvent*) {
  FormKeyDown();
}

void TFullscreenForm::FormKeyDown() {
  if (context_.Setting.KeyboardPress) RequestExit();
}

bool TFullscreenForm::PasswordAllowsExit() {
  try {
    const auto use = registry::ReadInteger("Control Panel\\desktop", "ScreenSaveUsePassword");
    if (!use || *use == 0) return true;
    unsetCursor();
    GrabInput(false);
    bool allowed = true;
    const std::string file = platform::FindFileIgnoringCase(platform::SystemFolder(), "PASSWORD.CPL");
    if (!file.empty()) {
      platform::Module cpl(file);
      if (auto verify = reinterpret_cast<VerifyScreenSavePwdFn>(cpl.Symbol("VerifyScreenSavePwd")))
        allowed = verify(winId()) != 0;
    }
    MoveBudget_ = 6;
    if (!allowed) {
      setCursor(Qt::BlankCursor);
      GrabInput(true);
      activateWindow();
    }
    return allowed;
  } catch (...) {
    return true;
  }
}

void TFullscreenForm::RequestExit() {
  if (host_ != 0) return;
  if (PasswordAllowsExit()) close();
}

void TFullscreenForm::closeEvent(QCloseEvent* event) {
  FormClose();
  if (hideOnClose_) {
    event->ignore();
    hide();
  } else {
    event->accept();
  }
}

void TFullscreenForm::FormClose() {
  ClearMusicList();
  StopMusic();
  if (Runner_) {
    Runner_->StopSurfaceTransition();
    Runner_->SlideTimer.stop();
  }
  GrabInput(false);
  for (QWidget* cover : covers_) cover->hide();
  SetSaverRunning(true);
}

}  // namespace dorix
