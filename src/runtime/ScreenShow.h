#pragma once

#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "runtime/ShowPlace.h"

namespace dorix {

class HostEmbedding;
class ShowSession;
class ScreenSlidePlayer;

// One screen's part of a show: a borderless black window over its screen (or filling
// the host window), with a driver of its own when it shows pictures. Without one it is
// a cover that keeps its screen dark. Its mouse and keys go to the session, whose exit
// rules hold over every screen; only the session's main screen show takes the keyboard.
class ScreenShow : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    ShowPlace place = ShowPlace::FullScreen();  // hosted: the window it fills
    QScreen* screen = nullptr;                  // full screen: the screen it covers
    bool pictures = false;                      // a driver of its own, or a cover
    int startFurtherOn = 0;                     // how many pictures further on than the first its show starts
  };

  ScreenShow(ShowSession& session, const Setup& setup, QWidget* owner);
  ~ScreenShow() override;

  // Shows the window over its screen, or inside its host.
  void Open();
  // The screen it is meant for (null when hosted, or once that screen is gone).
  QScreen* TargetScreen() const { return screen_; }
  ScreenSlidePlayer* Runner() const { return Runner_.get(); }
  bool ShowsPictures() const { return static_cast<bool>(Runner_); }
  bool TakesKeyboard() const { return takesKeyboard_; }
  void SetTakesKeyboard(bool takes);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PlaceOnScreen();
  void Pressed();

  ShowSession& session_;
  QPointer<QScreen> screen_;
  ShowPlace place_;
  HostEmbedding* embedding_ = nullptr;
  std::unique_ptr<ScreenSlidePlayer> Runner_;
  bool takesKeyboard_ = true;
};

}  // namespace dorix
