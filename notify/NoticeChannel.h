#pragma once
// A way to reach the user (a webhook, e-mail, the desktop). Send blocks for
// as long as its peer takes, within its own time-out; the channel queue
// calls it on the scheduler's blocking pool, one notice at a time.

#include "notify/Notice.h"

#include <string>

class INoticeChannel {
public:
    virtual ~INoticeChannel() = default;
    // 0 when the peer took the notice; otherwise non-zero with error saying
    // exactly what failed (for "发送测试通知").
    virtual int Send(const Notice& notice, std::string& error) = 0;
};
