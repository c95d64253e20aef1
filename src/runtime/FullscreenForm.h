#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "runtime/RunMode.h"

class QScreen;

namespace dorix {

class HostEmbedding;
class TRunDorixscreen;
struct SaverContext;

// The show itself: borderless and black over every screen, the pictures on the primary
// one. It ends on the mouse or a key as the settings say, after the password check.
// With a host window (XScreenSaver's) it draws inside that window and leaves the input
// to its host.
class TFullscreenForm : public QWidget {
  Q_OBJECT

 public:
  TFullscreenForm(SaverContext& context, WindowId host, QWidget* parent = nullptr);
  ~TFullscreenForm() override;

  // Opens the show: full screen on the primary screen with the other screens covered,
  // or inside the host window when there is one. On a window shown before (the
  // builder's full-screen preview, which only hides it on close) the kept driver first
  // takes the settings as they are now and moves to the next picture.
  void OpenShow();

  TRunDorixscreen* Runner() const { return Runner_.get(); }
  int MoveBudget() const { return MoveBudget_; }
  // In the builder the window only hides when it closes, keeping its driver.
  void SetHideOnClose(bool hide) { hideOnClose_ = hide; }

  void RequestExit();
  void SetSaverRunning(bool closing);

  void FormMouseMove();
  void FormMouseDown();
  void FormMouseUp();
  void FormKeyDown();
  void MouseTimerTimer();
  // The black windows over the other screens.
  const std::vector<QWidget*>& Covers() const { return covers_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  bool PasswordAllowsExit();
  void CoverScreen(QScreen* screen);
  void PlaceOnPrimary();
  void GrabInput(bool grab);

  SaverContext& context_;
  WindowId host_;
  int MoveBudget_ = 6;
  QTimer MouseTimer;
  std::unique_ptr<TRunDorixscreen> Runner_;
  HostEmbedding* embedding_ = nullptr;
  std::vector<QWidget*> covers_;
  bool hideOnClose_ = false;
  bool locked_ = false;
};

}  // namespace dorix
