// Work on several threads with the results handed back in the order the
// work was given, and at most a fixed window of items given but not yet
// handed back, so memory and open files stay bounded however long the
// list. An item weighs what it holds (files, say): the window counts
// weight. With one thread everything runs at once on the caller's thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace sondrix {

// A worker's exception (storage refused, say) is thrown again on the
// caller's thread when that item's turn comes.
//
// Item: what is given; it may be ready already (its result needs no work).
// Worker: one per thread, keeping what a thread reuses from item to item;
// Result Worker::operator()(Item&).
template <typename Item, typename Result, typename Worker> class OrderedPool {
  public:
    using Deliver = std::function<void(Result&)>;
    using MakeWorker = std::function<std::unique_ptr<Worker>()>;

    OrderedPool(unsigned threads, size_t window, MakeWorker make_worker, Deliver deliver)
        : window_(window < 1 ? 1 : window), deliver_(std::move(deliver)) {
        if (threads <= 1) {
            inline_worker_ = make_worker();
            return;
        }
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this, w = make_worker()]() mutable { work(*w); });
            } catch (const std::system_error&) {
                break; // no room for more (an address-space limit): those started do it
            }
        }
        if (threads_.empty()) inline_worker_ = make_worker();
    }

    ~OrderedPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    // Work to do. Waits while the window is full, handing back results
    // that are done meanwhile.
    void submit(Item item, size_t weight = 1) {
        if (inline_worker_) {
            Result r = (*inline_worker_)(item);
            deliver_(r);
            return;
        }
        weight = std::max<size_t>(weight, 1);
        std::unique_lock lock(mutex_);
        slots_.push_back(Slot{std::move(item), std::nullopt, {}, false, weight});
        out_weight_ += weight;
        untaken_weight_.store(untaken_weight_.load(std::memory_order_relaxed) + weight,
                              std::memory_order_relaxed);
        work_ready_.notify_one();
        hand_back(lock, window_);
    }

    // A result that needs no work, handed back in its turn.
    void submit_ready(Result result) {
        if (inline_worker_) {
            deliver_(result);
            return;
        }
        std::unique_lock lock(mutex_);
        slots_.push_back(Slot{std::nullopt, std::move(result), {}, false, 1});
        out_weight_ += 1;
        hand_back(lock, window_);
    }

    // Called by a worker during its item: a part of the item's result,
    // handed back in its turn before the rest, so that a long item's
    // results need not all be held.
    void partial(Result result) {
        if (inline_worker_) {
            deliver_(result);
            return;
        }
        std::lock_guard lock(mutex_);
        slots_[working_index_ - front_index_].partials.push_back(std::move(result));
        if (working_index_ == front_index_) result_ready_.notify_one();
    }

    // The weight given that no thread has taken yet; read without waiting,
    // so only a hint.
    size_t untaken() const { return untaken_weight_.load(std::memory_order_relaxed); }

    // Hands back every result still out.
    void finish() {
        if (inline_worker_) return;
        std::unique_lock lock(mutex_);
        hand_back(lock, 1);
    }

  private:
    struct Slot {
        std::optional<Item> item; // none once taken, or for a ready result
        std::optional<Result> result;
        std::exception_ptr failure;
        bool taken;
        size_t weight;
        std::deque<Result> partials = {}; // handed back before result

        bool done() const { return result || failure; }
    };

    // Delivers the done results at the front; then waits until less than
    // limit weight is out.
    void hand_back(std::unique_lock<std::mutex>& lock, size_t limit) {
        for (;;) {
            while (!slots_.empty() && !slots_.front().partials.empty()) {
                Result part = std::move(slots_.front().partials.front());
                slots_.front().partials.pop_front();
                lock.unlock();
                deliver_(part);
                lock.lock();
            }
            while (!slots_.empty() && slots_.front().done() && slots_.front().partials.empty()) {
                out_weight_ -= slots_.front().weight;
                if (std::exception_ptr failure = slots_.front().failure) {
                    slots_.pop_front();
                    ++front_index_;
                    std::rethrow_exception(failure);
                }
                Result r = std::move(*slots_.front().result);
                slots_.pop_front();
                ++front_index_;
                lock.unlock();
                deliver_(r); // on the caller's thread, without the lock
                lock.lock();
            }
            if (!slots_.empty() && !slots_.front().partials.empty()) continue;
            if (out_weight_ < limit) return;
            result_ready_.wait(lock);
        }
    }

    void work(Worker& worker) {
        std::unique_lock lock(mutex_);
        for (;;) {
            Slot* slot = nullptr;
            size_t index = 0;
            work_ready_.wait(lock, [&] {
                for (size_t i = 0; i < slots_.size(); ++i) {
                    if (!slots_[i].taken && slots_[i].item) {
                        slot = &slots_[i];
                        index = front_index_ + i;
                        return true;
                    }
                }
                return stopping_;
            });
            if (slot == nullptr) return;
            slot->taken = true;
            untaken_weight_.store(untaken_weight_.load(std::memory_order_relaxed) - slot->weight,
                                  std::memory_order_relaxed);
            Item item = std::move(*slot->item);
            slot->item.reset();
            lock.unlock();
            std::optional<Result> r;
            std::exception_ptr failure;
            working_index_ = index;
            try {
                r = worker(item);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            // Slots before this one may have been handed back meanwhile.
            Slot& done = slots_[index - front_index_];
            done.result = std::move(r);
            done.failure = failure;
            // Only the front's result lets the caller hand anything back.
            if (index == front_index_) result_ready_.notify_one();
        }
    }

    size_t window_;
    Deliver deliver_;
    std::unique_ptr<Worker> inline_worker_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable result_ready_;
    std::deque<Slot> slots_;
    size_t front_index_ = 0; // index of slots_.front() since the start
    size_t out_weight_ = 0;  // of the slots not handed back
    // The item the calling worker thread is working on.
    static inline thread_local size_t working_index_ = 0;
    // Changed under the lock only; read without it.
    std::atomic<size_t> untaken_weight_{0};
    bool stopping_ = false;
};

} // namespace sondrix
