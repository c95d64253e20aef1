#pragma once

#include <map>
#include <utility>

#include "idle/Timers.h"

namespace dorix::test {

// A clock that moves only when the test says so, firing the timers that fall due in
// the order of their deadlines.
class FakeTimers : public idle::Timers {
 public:
  uint64_t NowMs() const override { return now_; }
  Id After(uint64_t ms, std::function<void()> fire) override {
    const Id id = next_++;
    pending_.emplace(std::make_pair(now_ + ms, id), std::move(fire));
    return id;
  }
  void Cancel(Id id) override {
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->first.second == id) {
        pending_.erase(it);
        return;
      }
  }
  void Advance(uint64_t ms) {
    const uint64_t until = now_ + ms;
    while (!pending_.empty() && pending_.begin()->first.first <= until) {
      auto it = pending_.begin();
      now_ = it->first.first;
      std::function<void()> fire = std::move(it->second);
      pending_.erase(it);
      fire();
    }
    now_ = until;
  }

 private:
  uint64_t now_ = 1000000;
  Id next_ = 1;
  std::map<std::pair<uint64_t, Id>, std::function<void()>> pending_;
};

}  // namespace dorix::test
