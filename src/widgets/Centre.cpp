/*
 * Centres a window's whole frame on the free area of its screen, or of the primary screen when it
 * has none; with no screen at all it does nothing.
 */
#include "widgets/Centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dorix::widgets {

void CentreOnDesktop(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace dorix::widgets
