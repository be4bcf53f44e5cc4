/*
 * Turns an account's log lines into counters by matching their text, and notes the steady time at
 * which rounds end. AppendLog counts and times a line under one lock, and the getters copy under
 * that same lock, so a reader on another thread never sees half an update.
 */
#include "QuietView.h"

#include "base/Clock.h"

#include <string_view>

PlayCounts& PlayCounts::operator+=(const PlayCounts& other)
{
    lines += other.lines;
    sessions += other.sessions;
    welcomes += other.welcomes;
    perfect += other.perfect;
    roundsEnded += other.roundsEnded;
    connectionsLost += other.connectionsLost;
    pauses += other.pauses;
    waitTimeouts += other.waitTimeouts;
    return *this;
}

void PlayCounts::Count(std::string_view stamped)
{
    // "[12:00:05] 暂停扫描" is cut behind the first "] " and matched as "暂停扫描"; a line without that
    // mark is matched whole.
    const size_t mark = stamped.find("] ");
    const std::string_view line = mark == std::string_view::npos ? stamped : stamped.substr(mark + 2);
    const bool welcome = line.starts_with("【迎宾】完成！") || line.starts_with("【迎接大亨】完成！");
    ++lines;
    sessions += line == "获取登录信息成功";
    roundsEnded += line.starts_with("一轮扫描结束");
    welcomes += welcome;
    perfect += welcome && line.find("完美迎宾") != std::string_view::npos;
    connectionsLost += line == "准备重新连接服务器...";
    pauses += line == "暂停扫描";
    waitTimeouts += line == "等待超时，正在重新加载...";
}

void QuietView::AppendLog(const std::string& stamped)
{
    std::lock_guard guard(lock_);
    const long before = counts_.roundsEnded;
    counts_.Count(stamped);
    // Only a line that raised roundsEnded moves the times.
    if (counts_.roundsEnded == before)
        return;
    rounds_.lastMs = SystemClock::Instance().SteadyMs();
    if (rounds_.firstMs < 0)
        rounds_.firstMs = rounds_.lastMs;
    rounds_.rounds = counts_.roundsEnded;
}

RoundSpan QuietView::Rounds() const
{
    std::lock_guard guard(lock_);
    return rounds_;
}

PlayCounts QuietView::Counts() const
{
    std::lock_guard guard(lock_);
    return counts_;
}
