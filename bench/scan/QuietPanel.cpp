/*
 * Measures play by recognising log lines by their text. AppendLog and OnConnectionLost raise the
 * tallies, Counts copies them into a PlayCounts, and += folds the counts of several panels into
 * one total.
 */
#include "QuietPanel.h"

#include "logic/CVendraEngine.h"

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
    return *this;
}

void QuietPanel::AppendLog(const std::string& text)
{
    ++lines_;
    const std::string_view line(text);
    // The texts are compared literally, so rewording one of these log lines leaves its tally at
    // zero without any error.
    if (line == "获取登录信息成功")
        ++sessions_;
    else if (line.starts_with("一轮扫描结束"))
        ++roundsEnded_;
    else if (line.starts_with("【迎宾】完成！") || line.starts_with("【迎接大亨】完成！")) {
        ++welcomes_;
        // A perfect welcome raises both tallies.
        if (line.find("完美迎宾") != std::string_view::npos)
            ++perfect_;
    }
}

void QuietPanel::OnConnectionLost()
{
    ++connectionsLost_;
    if (engine != nullptr)
        engine->RequestReconnect();
}

PlayCounts QuietPanel::Counts() const
{
    PlayCounts c;
    c.lines = lines_;
    c.sessions = sessions_;
    c.welcomes = welcomes_;
    c.perfect = perfect_;
    c.roundsEnded = roundsEnded_;
    c.connectionsLost = connectionsLost_;
    c.pauses = pauses_;
    return c;
}
