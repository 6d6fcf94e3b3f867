// The ordered pool: results come back in the order given whatever the
// threads' pace, ready results keep their turn, and no more than the
// window is ever out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "driver/batch.h"
#include "driver/ordered_pool.h"

namespace sondrix::test {
namespace {

struct Item {
    int number;
};

// The thread is kept so that the test can tell where the work was done.
struct Result {
    int number;
    int square;
    std::thread::id thread;
};

struct Squarer {
    // 7919 % 13 is 2, so the pause is (2 * number % 13) * 20 microseconds: item 6 sleeps at least
    // 240, item 7 only 20 and may overtake it.
    Result operator()(Item& item) {
        // Uneven work, so that later items often finish first.
        std::this_thread::sleep_for(std::chrono::microseconds((item.number * 7919) % 13 * 20));
        return {item.number, item.number * item.number, std::this_thread::get_id()};
    }
};

using Pool = OrderedPool<Item, Result, Squarer>;

TEST(OrderedPool, ResultsInTheOrderGivenWithinTheWindow) {
    for (unsigned threads : {1u, 2u, 8u}) {
        constexpr size_t window = 6;
        std::vector<int> delivered;
        std::atomic<size_t> given{0};
        size_t most_out = 0;
        std::vector<std::thread::id> threads_seen;
        {
            Pool pool(
                threads, window, [] { return std::make_unique<Squarer>(); },
                [&](Result& r) {
                    // A plain vector without a lock, which the submitting loop reads as well: the
                    // test relies on results being delivered in the thread that calls submit and
                    // finish.
                    delivered.push_back(r.number);
                    EXPECT_EQ(r.square, r.number < 0 ? -1 : r.number * r.number);
                    threads_seen.push_back(r.thread);
                });
            for (int i = 0; i < 300; ++i) {
                // Every tenth item, from 3 on, skips the workers. Its result is ready at once but
                // must still wait for the slower items before it.
                if (i % 10 == 3) {
                    pool.submit_ready(Result{i, i * i, std::this_thread::get_id()});
                } else {
                    pool.submit(Item{i});
                }
                ++given;
                // Measured after each submission, so submit has to deliver enough old results
                // before it returns to keep the difference within the window.
                most_out = std::max(most_out, given - delivered.size());
            }
            // Delivers what is still out. The block then destroys the pool before the vectors are
            // checked.
            pool.finish();
        }
        // Fatal on failure, because the next line indexes delivered up to 299.
        ASSERT_EQ(delivered.size(), 300u) << threads << " threads";
        for (int i = 0; i < 300; ++i) ASSERT_EQ(delivered[i], i) << threads << " threads";
        EXPECT_LE(most_out, window) << threads << " threads";
        // With one thread the work must run in the caller's own thread.
        if (threads == 1) {
            for (std::thread::id id : threads_seen) EXPECT_EQ(id, std::this_thread::get_id());
        }
    }
}

struct Refuser {
    int operator()(Item& item) {
        if (item.number == 5) throw std::bad_alloc();
        return item.number;
    }
};

TEST(OrderedPool, AWorkersExceptionIsThrownInItsTurn) {
    for (unsigned threads : {1u, 4u}) {
        std::vector<int> delivered;
        // The pool lives inside the lambda, so the exception destroys it while items may still be
        // out; delivered stays outside to be checked afterwards.
        auto submit_all = [&] {
            OrderedPool<Item, int, Refuser> pool(
                threads, 3, [] { return std::make_unique<Refuser>(); },
                [&](int& n) { delivered.push_back(n); });
            for (int i = 0; i < 20; ++i) pool.submit(Item{i});
            pool.finish();
        };
        EXPECT_THROW(submit_all(), std::bad_alloc) << threads << " threads";
        // Items after 5 may have finished before the exception is thrown, yet none of them may be
        // delivered.
        EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4})) << threads << " threads";
    }
}

// Hands back each item's number in three parts: two while working on it.
struct Parts {
    // A reference to the pointer, since the pool needs its factory before its own address can be
    // stored: a worker made early still sees the address set later.
    OrderedPool<Item, int, Parts>*& pool;
    int operator()(Item& item) {
        pool->partial(item.number * 10);
        std::this_thread::sleep_for(std::chrono::microseconds((item.number * 7919) % 13 * 20));
        pool->partial(item.number * 10 + 1);
        return item.number * 10 + 2;
    }
};

TEST(OrderedPool, PartsOfAResultComeInItsTurnBeforeTheRest) {
    for (unsigned threads : {1u, 4u}) {
        std::vector<int> delivered;
        OrderedPool<Item, int, Parts>* pointer = nullptr;
        OrderedPool<Item, int, Parts> pool(
            threads, 3, [&] { return std::make_unique<Parts>(Parts{pointer}); },
            [&](int& n) { delivered.push_back(n); });
        // Must come before the first submit, as a worker uses the pointer as soon as it has an
        // item.
        pointer = &pool;
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i) {
            pool.submit(Item{i});
            // Item 7 gives 70 and 71 through partial and 72 as its result, with no part of another
            // item between them.
            for (int part = 0; part < 3; ++part) expected.push_back(i * 10 + part);
        }
        pool.finish();
        EXPECT_EQ(delivered, expected) << threads << " threads";
    }
}

// Costly work: each item waits until as many threads as it can see are
// busy at once (never longer than a few seconds), and tells how many were.
struct Gathering {
    std::atomic<int>& busy;
    std::atomic<int>& most;
    int operator()(std::vector<int>& files) {
        int now = ++busy;
        most = std::max(most.load(), now);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The 4 matches the thread count of the test. The deadline turns too few threads into a
        // failed check rather than a hang.
        while (most < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --busy;
        return static_cast<int>(files.size());
    }
};

TEST(OrderedPool, AFewCostlyFilesGoToAsManyThreads) {
    constexpr unsigned threads = 4;
    std::atomic<int> busy{0}, most{0};
    OrderedPool<std::vector<int>, int, Gathering> pool(
        threads, 2048,
        [&] {
            return std::make_unique<Gathering>(Gathering{busy, most});
        },
        [](int&) {});
    // Handed over as the run hands over the files its walk finds.
    std::vector<int> pending;
    size_t handed = 0;
    for (int file = 0; file < 16; ++file) {
        pending.push_back(file);
        // With nothing handed over yet the answer is 1, so the first file goes out alone instead
        // of waiting for a fuller batch.
        if (pending.size() >= files_per_handover(handed, pool.untaken(), threads)) {
            // Taken before the move, which leaves pending without its files.
            size_t files = pending.size();
            handed += files;
            pool.submit(std::move(pending), files);
            pending.clear();
        }
    }
    // Files that never reached the size of a hand-over would otherwise be lost.
    if (!pending.empty()) {
        size_t files = pending.size();
        pool.submit(std::move(pending), files);
    }
    pool.finish();
    // Reaching 4 takes four hand-overs in work at once, so the 16 files cannot have gone out in
    // fewer.
    EXPECT_EQ(most, 4);

    // A long list goes in hand-overs of the most.
    EXPECT_EQ(files_per_handover(0, 0, threads), 1u);
    // Either many files already handed over or many still untaken is enough to reach the largest
    // size.
    EXPECT_EQ(files_per_handover(100000, 0, threads), most_files_per_handover);
    EXPECT_EQ(files_per_handover(0, 4000, threads), most_files_per_handover);
}

} // namespace
} // namespace sondrix::test
