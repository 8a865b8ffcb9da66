/*
 * Runs one-shot callbacks at a due time, either in virtual time that its owner steps forward or on
 * the Qt event loop. The virtual queue holds order and ids, while the callbacks sit in reusable
 * slots that its entries point to. MatchTimer adds restart, pause and resume over the scheduler it
 * is bound to, passing a generation number with each start so that a stale callback can be told
 * from a current one.
 */
#include "src/scripts/match/Scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace corvane {

std::uint32_t VirtualScheduler::push(int ms)
{
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    // Ids are pre-incremented, so the first is 1 and 0 stays free to mean no timer; a negative
    // delay counts as 0.
    const Entry e{now_ + std::max(0, ms), ++seq_, slot};
    // Keep the queue ordered from the latest to the earliest (due, then start order).
    std::size_t i = queue_.size();
    while (i > 0 && queue_[i - 1].due <= e.due) --i;
    // A tie goes in front of the older entries, and the back runs first: with dues [50, 30], a new
    // 30 lands at index 1 and runs after the old one.
    queue_.insert(queue_.begin() + std::ptrdiff_t(i), e);
    return slot;
}

IScheduler::TimerId VirtualScheduler::start(int ms, std::function<void()> fn)
{
    const std::uint32_t slot = push(ms);
    slots_[slot].fn = std::move(fn);
    slots_[slot].raw = nullptr;
    return seq_;
}

IScheduler::TimerId VirtualScheduler::start(int ms, RawFn fn, void *ctx, std::uint64_t arg)
{
    const std::uint32_t slot = push(ms);
    Slot &s = slots_[slot];
    s.raw = fn;
    s.ctx = ctx;
    s.arg = arg;
    return seq_;
}

void VirtualScheduler::cancel(TimerId id)
{
    if (id == 0) return;
    for (std::size_t i = queue_.size(); i > 0; --i) {
        if (queue_[i - 1].seq != id) continue;
        const std::uint32_t slot = queue_[i - 1].slot;
        queue_.erase(queue_.begin() + std::ptrdiff_t(i - 1));
        slots_[slot].fn = nullptr;
        slots_[slot].raw = nullptr;
        free_.push_back(slot);
        return;
    }
}

bool VirtualScheduler::runOne()
{
    if (queue_.empty()) return false;
    const Entry e = queue_.back();
    queue_.pop_back();
    now_ = std::max(now_, e.due);
    Slot &s = slots_[e.slot];
    if (s.raw) {
        // Copied out before the call, because the callback may start a timer that reuses this slot
        // or reallocates slots_ and leaves s dangling.
        const RawFn raw = s.raw;
        void *ctx = s.ctx;
        const std::uint64_t arg = s.arg;
        s.raw = nullptr;
        free_.push_back(e.slot);
        raw(ctx, arg);
    } else {
        auto fn = std::move(s.fn);
        s.fn = nullptr;
        free_.push_back(e.slot);
        if (fn) fn();
    }
    return true;
}

std::size_t VirtualScheduler::runUntilIdle(std::size_t maxSteps)
{
    std::size_t n = 0;
    while (n < maxSteps && runOne()) ++n;
    return n;
}

void VirtualScheduler::advance(std::int64_t ms)
{
    const std::int64_t until = now_ + ms;
    while (!queue_.empty() && queue_.back().due <= until) runOne();
    now_ = std::max(now_, until);
}

struct QtScheduler::Impl {
    QElapsedTimer clock;
    std::unordered_map<TimerId, QTimer *> timers;
    TimerId next = 0;
};

QtScheduler::QtScheduler(QObject *parent) : QObject(parent), d(new Impl)
{
    d->clock.start();
}

QtScheduler::~QtScheduler()
{
    for (auto &[id, t] : d->timers) delete t;
    delete d;
}

IScheduler::TimerId QtScheduler::start(int ms, std::function<void()> fn)
{
    const TimerId id = ++d->next;
    auto *t = new QTimer(this);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    d->timers.emplace(id, t);
    // The entry leaves the map before f runs, so cancelling this id inside f finds nothing;
    // deleteLater keeps the QTimer alive while its signal is being delivered.
    QObject::connect(t, &QTimer::timeout, this, [this, id, fn = std::move(fn)]() mutable {
        auto it = d->timers.find(id);
        if (it == d->timers.end()) return;
        it->second->deleteLater();
        d->timers.erase(it);
        auto f = std::move(fn);
        f();
    });
    t->start(std::max(0, ms));
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

std::int64_t QtScheduler::now() const { return d->clock.elapsed(); }

void MatchTimer::start(int ms, std::function<void()> fn)
{
    cancel();
    fn_ = std::move(fn);
    due_ = s_->now() + ms;
    id_ = s_->start(ms, &MatchTimer::fire, this, gen_);
}

void MatchTimer::pause()
{
    if (id_ == 0 || paused_) return;
    // Started for 500 ms at 1000 and paused at 1200, the timer keeps 300; resumed at 5000, it is
    // due at 5300.
    remaining_ = std::max<std::int64_t>(0, due_ - s_->now());
    s_->cancel(id_);
    id_ = 0;
    paused_ = true;
}

void MatchTimer::resume()
{
    if (!paused_) return;
    paused_ = false;
    due_ = s_->now() + remaining_;
    id_ = s_->start(int(remaining_), &MatchTimer::fire, this, gen_);
}

void MatchTimer::fire(void *self, std::uint64_t gen)
{
    auto *t = static_cast<MatchTimer *>(self);
    if (gen != t->gen_) return;
    t->id_ = 0;
    // Moved out first, so the callback can start this same timer again without overwriting the
    // function being run.
    auto f = std::move(t->fn_);
    t->fn_ = nullptr;
    f();
    if (t->after_) t->after_();
}

void MatchTimer::cancel()
{
    if (id_ != 0 || paused_) {
        if (id_ != 0 && s_) s_->cancel(id_);
        id_ = 0;
        paused_ = false;
        fn_ = nullptr;
    }
    // Raised even when idle, so a fire() carrying an older number returns without running
    // anything.
    ++gen_;
}

} // namespace corvane
