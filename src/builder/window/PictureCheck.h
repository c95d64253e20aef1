#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace dorix {

// The pictures a build would carry, checked on a thread of their own while the window
// stays in use: each one decoded as the show decodes it, so that what fails here fails
// in the show. Progress and the end reach the window from its event loop.
class PictureCheck : public QObject {
  Q_OBJECT

 public:
  struct Result {
    std::vector<std::string> kept;  // the pictures to build with, missing ones included
    QStringList unshown;            // "<path>: <why>", for those that exist but cannot be shown
  };

  explicit PictureCheck(QObject* parent);
  // Stops a check under way and waits for its thread.
  ~PictureCheck() override;

  // Checks pictures in order; a check under way is stopped first.
  void Start(std::vector<std::string> pictures);
  // Ends a check under way without Finished.
  void Stop();
  // From Start until Finished (or Stop).
  bool Running() const { return running_; }
  // What the last check that finished found.
  const Result& Outcome() const { return result_; }

 signals:
  void Progress(int done, int total);
  void Finished();

 private:
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  unsigned run_ = 0;  // which Start the thread's messages belong to
  Result result_;
};

}  // namespace dorix
