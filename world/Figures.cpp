/*
 * Adds up what each account did and was paid, under one mutex because connections on several
 * threads report here. An account's entry comes into being with its first count.
 */
#include "world/Figures.h"

namespace world {

void Figures::Request(uint32_t uin, int command)
{
    std::lock_guard lock(mutex_);
    ++figures_[uin].requests[command];
}

void Figures::Welcome(uint32_t uin, bool perfect, bool tycoon, const Paid& paid)
{
    {
        // The inner block frees the mutex before Earned locks it again; holding it across that
        // call would deadlock.
        std::lock_guard lock(mutex_);
        AccountFigures& f = figures_[uin];
        ++(perfect ? f.perfectWelcomes : f.imperfectWelcomes);
    }
    // A tycoon's whole payment is booked under Tycoon, with nothing under Welcome.
    Earned(uin, tycoon ? PaidFor::Tycoon : PaidFor::Welcome, paid);
}

void Figures::Earned(uint32_t uin, PaidFor deed, const Paid& paid)
{
    std::lock_guard lock(mutex_);
    AccountFigures& f = figures_[uin];
    f.goldEarned += paid.gold;
    Paid& entry = f.paid[deed];
    entry.gold += paid.gold;
    entry.exp += paid.exp;
    entry.praise += paid.praise;
}

void Figures::Violation(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    ++figures_[uin].violations;
}

AccountFigures Figures::Of(uint32_t uin) const
{
    std::lock_guard lock(mutex_);
    const auto it = figures_.find(uin);
    return it == figures_.end() ? AccountFigures{} : it->second;
}

} // namespace world
