#include "src/scripts/match/Scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace corvane {

IScheduler::TimerId VirtualScheduler::start(int ms, std::function<void()> fn)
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
    slots_[slot].fn = std::move(fn);
    slots_[slot].seq = seq;
    heap_.push_back({now_ + std::max(0, ms), seq, slot});
    std::push_heap(heap_.begin(), heap_.end(), later);
    ++live_;
    return (std::uint64_t(slot) << 40) | seq;
}

void VirtualScheduler::cancel(TimerId id)
{
    if (id == 0) return;
    const auto slot = std::uint32_t(id >> 40);
    const std::uint64_t seq = id & ((std::uint64_t(1) << 40) - 1);
    if (slot >= slots_.size() || slots_[slot].seq != seq) return;
    slots_[slot].seq = 0;
    slots_[slot].fn = nullptr;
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
        auto fn = std::move(s.fn);
        s.fn = nullptr;
        s.seq = 0;
        free_.push_back(e.slot);
        --live_;
        fn();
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
    const std::uint64_t gen = ++gen_;
    fn_ = std::move(fn);
    id_ = s_->start(ms, [this, gen]() {
        if (gen != gen_) return;
        id_ = 0;
        auto f = std::move(fn_);
        fn_ = nullptr;
        f();
        if (after_) after_();
    });
}

void MatchTimer::cancel()
{
    if (id_ != 0 && s_) s_->cancel(id_);
    id_ = 0;
    ++gen_;
    fn_ = nullptr;
}

} // namespace corvane
