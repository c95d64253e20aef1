#pragma once

// Rows handed from a decoder to a second thread that consumes them (lays them on the
// background, shrinks them), so that decoding and shrinking a large picture overlap on
// two cores instead of taking turns on one. The decoder fills a slot, pushes it with
// its row number, and goes on with the next slot while the consumer works; a ring of
// slots keeps the two within a few rows of each other and the memory small.
//
// The decoder side is called from one thread only (a libpng long jump must stay on the
// thread of its setjmp); the consumer runs on the pipeline's own thread. Destroying the
// pipeline without Finish (a decoder error) stops the consumer and drops what is left.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dorix {

class RowPipeline {
 public:
  // consume(y, row) runs on the pipeline's thread, in push order.
  RowPipeline(size_t rowBytes, std::function<void(int, const uint8_t*)> consume)
      : rowBytes_(rowBytes), slots_(kSlots * rowBytes), rows_(kSlots), consume_(std::move(consume)) {
    worker_ = std::thread([this] { Run(); });
  }
  ~RowPipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    rowsReady_.notify_one();
    worker_.join();
  }
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // The slot the next row is decoded into; waits while the ring is full.
  uint8_t* Slot() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pushed_ - consumed_ == kSlots) {
      producerWaits_ = true;
      room_.wait(lock, [this] { return pushed_ - consumed_ < kSlots; });
      producerWaits_ = false;
    }
    return slots_.data() + (pushed_ % kSlots) * rowBytes_;
  }
  // Hands the slot last given by Slot() over as row y. The consumer is woken a batch
  // of rows at a time: a wake-up per row would cost more than the rows.
  void Push(int y) {
    bool wake;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      rows_[pushed_ % kSlots] = y;
      ++pushed_;
      wake = consumerWaits_ && pushed_ - consumed_ >= kBatch;
    }
    if (wake) rowsReady_.notify_one();
  }
  // Waits until every pushed row has been consumed.
  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    finishing_ = true;
    rowsReady_.notify_one();
    room_.wait(lock, [this] { return consumed_ == pushed_; });
  }

 private:
  static constexpr size_t kSlots = 64;
  static constexpr size_t kBatch = 16;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!stop_ && pushed_ - consumed_ < kBatch && !finishing_) {
        consumerWaits_ = true;
        rowsReady_.wait(lock, [this] { return stop_ || finishing_ || pushed_ - consumed_ >= kBatch; });
        consumerWaits_ = false;
      }
      if (stop_) return;
      // Everything pushed so far, without the lock.
      const size_t from = consumed_, to = pushed_;
      lock.unlock();
      for (size_t i = from; i < to; ++i)
        consume_(rows_[i % kSlots], slots_.data() + (i % kSlots) * rowBytes_);
      lock.lock();
      consumed_ = to;
      if (producerWaits_ || (finishing_ && consumed_ == pushed_)) room_.notify_one();
      if (finishing_ && consumed_ == pushed_) {
        rowsReady_.wait(lock, [this] { return stop_; });
        return;
      }
    }
  }

  const size_t rowBytes_;
  std::vector<uint8_t> slots_;
  std::vector<int> rows_;
  std::function<void(int, const uint8_t*)> consume_;
  std::mutex mutex_;
  std::condition_variable rowsReady_, room_;
  size_t pushed_ = 0, consumed_ = 0;
  bool stop_ = false, finishing_ = false, producerWaits_ = false, consumerWaits_ = false;
  std::thread worker_;
};

}  // namespace dorix
