// Every line the core writes stays one line of text, whatever names from
// the server it carries.

#include "base/LogChannel.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>

namespace {

TEST(LogChannel, ControlCharactersNeverReachThePanel)
{
    RecordingPanel panel;
    LogChannel log(&panel);
    log.Write("访问好友【x\n[00:00:01] 扫描结束!】...");
    log.Writef("【%s】", "\x1b]0;title\x07");
    const std::vector<std::string> expected = {"访问好友【x?[00:00:01] 扫描结束!】...", "【?]0;title?】"};
    EXPECT_EQ(panel.Lines(), expected);
}

} // namespace
