#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "runtime/ShowPlace.h"

class QScreen;

namespace dorix {

class ScreenShow;
class ScreenSlidePlayer;
struct SaverContext;

// The show itself, over every screen: one screen show per screen (pictures on the
// primary one, or on each with [Set] EveryMonitor, covers elsewhere), kept in step with
// the screens as they come and go; and what belongs to the whole show rather than to a
// screen: the exit rules, the password and the grab, the music, and the "saver
// running" flag. Hosted, it runs one screen show inside the host window.
//
// Opened, a session runs until it is closed: by an exit the password allows, by
// close(), or by its host going away. It then hides its windows and says Closed;
// whoever made it decides whether it goes (the saver) or waits, with its screen shows,
// to be opened again (the builder's full-screen preview).
class ShowSession : public QObject {
  Q_OBJECT

 public:
  ShowSession(SaverContext& context, ShowPlace place, QObject* parent = nullptr);
  ~ShowSession() override;

  // Opens the show over the screens, or in the host window. Opened again after a
  // close, the screen shows it kept first take the settings as they are now and move
  // to their next picture.
  void OpenShow();
  bool IsOpen() const { return open_; }
  ShowPlace Place() const { return place_; }
  SaverContext& Context() const { return context_; }

  // Every screen show, the main one first.
  std::vector<ScreenShow*> Shows() const;
  // The one that takes the keyboard and owns the password prompt: the primary
  // screen's, or the hosted one.
  ScreenShow* MainShow() const;
  // The main screen show's driver.
  ScreenSlidePlayer* Runner() const;
  int MoveBudget() const { return MoveBudget_; }

  // The exit rules, from any screen show.
  void FormMouseMove();
  void FormMouseDown();
  void FormMouseUp();
  void FormKeyDown();
  void MouseTimerTimer();
  // Checks the password where one is set, then closes the show.
  void RequestExit();
  void SetSaverRunning(bool closing);
  void StartMusic();

  // Ends the show: music, transitions and timers stopped, windows hidden, the saver
  // flag cleared. Returns true as QWidget::close does; invokable by name as a window's
  // close() is.
  Q_INVOKABLE bool close();

 signals:
  void Closed();

 private:
  void FormShow(const std::vector<ScreenShow*>& kept);
  void FormClose();
  void ScreensChanged();
  bool WantsPictures(QScreen* screen) const;
  // Makes the screen shows match the screens and the settings: one per screen,
  // pictures where they belong, the main one on the primary screen.
  void PlaceShows();
  void Drop(ScreenShow* show);
  ScreenShow* ShowOn(QScreen* screen) const;
  bool PasswordAllowsExit();
  void GrabInput(bool grab);
  void HideCursor(bool hide);

  SaverContext& context_;
  ShowPlace place_;
  std::vector<QPointer<ScreenShow>> shows_;
  QPointer<ScreenShow> main_;
  // The mouse-move messages tolerated within one MouseTimer period, given back each period
  // and after a password prompt.
  static constexpr int kMoveBudget = 6;
  void RefillMoveBudget() { MoveBudget_ = kMoveBudget; }
  int MoveBudget_ = kMoveBudget;
  QTimer MouseTimer;
  int nextStart_ = 0;  // how far along the list the next screen show with pictures starts
  bool open_ = false;
  bool running_ = false;
  bool locked_ = false;
};

}  // namespace dorix
