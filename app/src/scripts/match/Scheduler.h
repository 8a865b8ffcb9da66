#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QObject>

namespace corvane {

// Every timer of a match goes through this interface: step delays, decision ticks,
// the host's fallback, the game-over wait and the view's completions.
class IScheduler {
public:
    using TimerId = std::uint64_t; // 0 is never a live timer
    virtual ~IScheduler() = default;
    using RawFn = void (*)(void *ctx, std::uint64_t arg);
    virtual TimerId start(int ms, std::function<void()> fn) = 0;
    // The same without a closure; the match's own timers use it.
    virtual TimerId start(int ms, RawFn fn, void *ctx, std::uint64_t arg)
    {
        return start(ms, [fn, ctx, arg] { fn(ctx, arg); });
    }
    virtual void cancel(TimerId id) = 0;
    virtual std::int64_t now() const = 0; // ms
};

// Virtual time: nothing runs until the owner advances the clock; timers due at the same
// time run in the order they were started.
class VirtualScheduler final : public IScheduler {
public:
    TimerId start(int ms, std::function<void()> fn) override;
    TimerId start(int ms, RawFn fn, void *ctx, std::uint64_t arg) override;
    void cancel(TimerId id) override;
    std::int64_t now() const override { return now_; }

    // Runs the next due timer, moving the clock to it; false when none is pending.
    bool runOne();
    // Runs timers until none is left or maxSteps ran; returns how many ran.
    std::size_t runUntilIdle(std::size_t maxSteps = SIZE_MAX);
    // Runs every timer due up to now + ms, then sets the clock to now + ms.
    void advance(std::int64_t ms);
    std::size_t pending() const { return queue_.size(); }
    // Due time of the next timer, -1 when none is pending.
    std::int64_t nextDue() const { return queue_.empty() ? -1 : queue_.back().due; }

private:
    struct Entry {
        std::int64_t due;
        std::uint64_t seq; // also the timer's id
        std::uint32_t slot;
    };
    struct Slot {
        std::function<void()> fn;
        RawFn raw = nullptr;
        void *ctx = nullptr;
        std::uint64_t arg = 0;
    };
    std::uint32_t push(int ms);
    // A match keeps a handful of timers live, so a sorted vector (earliest last) beats a heap.
    std::vector<Entry> queue_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
};

// Real time on the Qt event loop.
class QtScheduler final : public QObject, public IScheduler {
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;
    TimerId start(int ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    std::int64_t now() const override;

private:
    struct Impl;
    Impl *d;
};

// One owned timer slot of a match: starting it cancels what it held before.
class MatchTimer {
public:
    explicit MatchTimer(IScheduler *s = nullptr) : s_(s) {}
    MatchTimer(const MatchTimer &) = delete;
    MatchTimer &operator=(const MatchTimer &) = delete;
    ~MatchTimer() { cancel(); }
    void bind(IScheduler *s) { s_ = s; }
    // Runs after every callback of this timer (the controller drains its event queue there).
    void setAfter(std::function<void()> after) { after_ = std::move(after); }
    void start(int ms, std::function<void()> fn);
    void cancel();
    bool active() const { return id_ != 0 || paused_; }
    // Freezes the remaining time; resume() runs it on from there.
    void pause();
    void resume();

private:
    static void fire(void *self, std::uint64_t gen);
    IScheduler *s_;
    IScheduler::TimerId id_ = 0;
    std::int64_t due_ = 0;
    std::int64_t remaining_ = 0;
    bool paused_ = false;
    std::uint64_t gen_ = 0;
    std::function<void()> fn_;
    std::function<void()> after_;
};

} // namespace corvane
