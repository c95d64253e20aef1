/*
 * Puts the main-thread backend on Qt. Posted tasks become queued calls on the application object,
 * and timers are QTimers parented to it. Each timer is reached through a heap TimerHandle whose
 * guarded pointer turns null once Qt deletes the timer.
 */
#include "music/QtMainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace dorix::music {

namespace {

void Post(MainThreadTask task) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object the task is dropped and never runs.
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [task = std::move(task)] { RunMainThreadTask(task); }, Qt::QueuedConnection);
}

// The application deletes its timers when it goes; the pointer notices.
struct TimerHandle {
  QPointer<QTimer> timer;
};

void* CreateTimer(MainThreadTask tick) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, [tick = std::move(tick)] { RunMainThreadTask(tick); });
  return new TimerHandle{timer};
}

void SetTimer(void* handle, uint32_t intervalMs) {
  QTimer* timer = static_cast<TimerHandle*>(handle)->timer.data();
  // The timer may already have been deleted together with the application; setting it then does
  // nothing.
  if (!timer) return;
  if (intervalMs == 0)
    timer->stop();
  else
    timer->start(static_cast<int>(intervalMs));
}

void DestroyTimer(void* handle) {
  auto* h = static_cast<TimerHandle*>(handle);
  // data() is null once Qt has deleted the timer, and deleting null does nothing.
  delete h->timer.data();
  delete h;
}

const MainThreadBackend kQt{"qt", Post, CreateTimer, SetTimer, DestroyTimer};

}  // namespace

const MainThreadBackend& QtMainThread() {
  return kQt;
}

}  // namespace dorix::music
