#include "QuietView.h"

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

void QuietView::AppendLog(const std::string& stamped)
{
    const std::string_view line = std::string_view(stamped).substr(stamped.find("] ") + 2);
    const bool welcome = line.starts_with("【迎宾】完成！") || line.starts_with("【迎接大亨】完成！");
    std::lock_guard guard(lock_);
    ++counts_.lines;
    counts_.sessions += line == "获取登录信息成功";
    counts_.roundsEnded += line.starts_with("一轮扫描结束");
    counts_.welcomes += welcome;
    counts_.perfect += welcome && line.find("完美迎宾") != std::string_view::npos;
    counts_.connectionsLost += line == "准备重新连接服务器...";
    counts_.pauses += line == "暂停扫描";
    counts_.waitTimeouts += line == "等待超时，正在重新加载...";
}

PlayCounts QuietView::Counts() const
{
    std::lock_guard guard(lock_);
    return counts_;
}
