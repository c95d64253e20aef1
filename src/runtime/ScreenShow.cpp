#include "runtime/ScreenShow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/Desktop.h"
#include "runtime/HostEmbedding.h"
#include "runtime/ScreenSlidePlayer.h"
#include "runtime/ShowSession.h"

namespace dorix {

namespace {

// No task-bar button for any window of the show (on X11; elsewhere there is no such
// hint to give, and no X11 window behind the toolkit's ids).
void KeepOffTaskbar(QWidget* w) {
  if (QGuiApplication::platformName() == "xcb") platform::Desktop().keepOffTaskbar(w->winId());
}

}  // namespace

ScreenShow::ScreenShow(ShowSession& session, const Setup& setup, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      session_(session),
      screen_(setup.screen),
      place_(setup.place) {
  setWindowTitle("Screen Show");
  setObjectName("ScreenShow");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Hidden by the session, never closed: a close from the window system ends the show.
  setAttribute(Qt::WA_DeleteOnClose, false);

  if (place_.IsHosted()) {
    embedding_ = new HostEmbedding(this, place_.Host());
    connect(embedding_, &HostEmbedding::HostGone, &session_, &ShowSession::close);
  } else {
    KeepOffTaskbar(this);
    PlaceOnScreen();
    if (screen_) connect(screen_, &QScreen::geometryChanged, this, &ScreenShow::PlaceOnScreen);
  }
  if (setup.pictures) {
    Runner_ = std::make_unique<ScreenSlidePlayer>(
        session.Context(), this, [this] { session_.FormMouseMove(); }, [this] { Pressed(); },
        [this] { session_.FormMouseUp(); }, ShowMode::Show());
    Runner_->StartFurtherOn(setup.startFurtherOn);
  }
}

ScreenShow::~ScreenShow() {
  // The driver goes first: its surface's worker may still ask this window to repaint.
  Runner_.reset();
}

void ScreenShow::PlaceOnScreen() {
  if (!screen_) return;
  setScreen(screen_);
  setGeometry(screen_->geometry());
}

void ScreenShow::Open() {
  if (place_.IsHosted()) {
    show();
    return;
  }
  PlaceOnScreen();
  // As showFullScreen(), but only the keyboard's screen show asks to be activated.
  setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
  setVisible(true);
  if (takesKeyboard_) activateWindow();
}

void ScreenShow::SetTakesKeyboard(bool takes) {
  if (takesKeyboard_ == takes) return;
  takesKeyboard_ = takes;
  // A cover never takes the keyboard from the main screen show, even when clicked.
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takes);
  setAttribute(Qt::WA_ShowWithoutActivating, !takes);
  setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
  if (wasVisible) Open();  // a new flag hides the window
}

void ScreenShow::closeEvent(QCloseEvent* event) {
  // The session hides its windows; a close asked from outside ends the whole show.
  event->ignore();
  session_.close();
}

void ScreenShow::keyPressEvent(QKeyEvent*) {
  session_.FormKeyDown();
}

void ScreenShow::mouseMoveEvent(QMouseEvent*) {
  session_.FormMouseMove();
}

void ScreenShow::mousePressEvent(QMouseEvent*) {
  Pressed();
}

void ScreenShow::Pressed() {
  // A click on another screen leaves the keyboard with the main screen show.
  if (!takesKeyboard_) {
    if (ScreenShow* main = session_.MainShow(); main && !main->isActiveWindow()) main->activateWindow();
  }
  session_.FormMouseDown();
}

void ScreenShow::mouseReleaseEvent(QMouseEvent*) {
  session_.FormMouseUp();
}

}  // namespace dorix
