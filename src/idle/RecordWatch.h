#pragma once

#include <functional>
#include <string>
#include <vector>

struct sd_event;
struct sd_event_source;

namespace dorix::idle {

// Tells when one of the named files in a folder is written, replaced or removed
// (inotify), so that the record takes effect without a restart. A folder that does not
// exist yet is waited for from its nearest existing parent. Between changes nothing
// wakes.
class RecordWatch {
 public:
  RecordWatch(sd_event* loop, std::string folder, std::vector<std::string> names,
              std::function<void()> changed);
  ~RecordWatch();
  RecordWatch(const RecordWatch&) = delete;
  RecordWatch& operator=(const RecordWatch&) = delete;
  bool Watching() const { return source_ != nullptr; }

 private:
  void Rewatch();
  static int Readable(sd_event_source* source, int fd, uint32_t events, void* userdata);

  std::string folder_;
  std::vector<std::string> names_;
  std::function<void()> changed_;
  int fd_ = -1;
  int folderWatch_ = -1;
  int parentWatch_ = -1;
  sd_event_source* source_ = nullptr;
};

}  // namespace dorix::idle
