#include "src/scripts/match/Scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace corvane {

std::uint32_t VirtualScheduler::allocSlot(int ms)
{
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    const std::uint64_t seq = ++seq_;
    slots_[slot].seq = seq;
    heap_.push_back({now_ + std::max(0, ms), seq, slot});
    std::push_heap(heap_.begin(), heap_.end(), later);
    ++live_;
    return slot;
}

IScheduler::TimerId VirtualScheduler::start(int ms, std::function<void()> fn)
{
    const std::uint32_t slot = allocSlot(ms);
    slots_[slot].fn = std::move(fn);
    slots_[slot].raw = nullptr;
    return (std::uint64_t(slot) << 40) | slots_[slot].seq;
}

IScheduler::TimerId VirtualScheduler::start(int ms, RawFn fn, void *ctx, std::uint64_t arg)
{
    const std::uint32_t slot = allocSlot(ms);
    Slot &s = slots_[slot];
    s.raw = fn;
    s.ctx = ctx;
    s.arg = arg;
    return (std::uint64_t(slot) << 40) | s.seq;
}

void VirtualScheduler::cancel(TimerId id)
{
    if (id == 0) return;
    const auto slot = std::uint32_t(id >> 40);
    const std::uint64_t seq = id & ((std::uint64_t(1) << 40) - 1);
    if (slot >= slots_.size() || slots_[slot].seq != seq) return;
    slots_[slot].seq = 0;
    slots_[slot].fn = nullptr;
    slots_[slot].raw = nullptr;
    free_.push_back(slot);
    --live_;
}

bool VirtualScheduler::runOne()
{
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const Entry e = heap_.back();
        heap_.pop_back();
        Slot &s = slots_[e.slot];
        if (s.seq != (e.seq & ((std::uint64_t(1) << 40) - 1))) continue; // cancelled
        now_ = std::max(now_, e.due);
        s.seq = 0;
        --live_;
        if (s.raw) {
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
            fn();
        }
        return true;
    }
    return false;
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
    while (!heap_.empty()) {
        // skip cancelled entries at the top
        const Entry &top = heap_.front();
        const Slot &s = slots_[top.slot];
        if (s.seq != (top.seq & ((std::uint64_t(1) << 40) - 1))) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            heap_.pop_back();
            continue;
        }
        if (top.due > until) break;
        runOne();
    }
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
    id_ = s_->start(ms, &MatchTimer::fire, this, gen_);
}

void MatchTimer::fire(void *self, std::uint64_t gen)
{
    auto *t = static_cast<MatchTimer *>(self);
    if (gen != t->gen_) return;
    t->id_ = 0;
    auto f = std::move(t->fn_);
    t->fn_ = nullptr;
    f();
    if (t->after_) t->after_();
}

void MatchTimer::cancel()
{
    if (id_ != 0) {
        if (s_) s_->cancel(id_);
        id_ = 0;
        fn_ = nullptr;
    }
    ++gen_;
}

} // namespace corvane
