#pragma once
// A notice as an HTTP POST to the URL the user set: a JSON body (event,
// account, player name, text, time), or the text alone for receivers that
// take the message as the body. Any 2xx answer is taken.

#include "net/HttpTransfer.h"
#include "notify/NoticeChannel.h"

#include <string>

class WebhookChannel final : public INoticeChannel {
public:
    struct Settings {
        std::string url;
        bool plain_text = false;
        // A receiver that never answers costs this much, then a retry.
        HttpLimits limits{10, 10, 20, 16 * 1024};
    };

    explicit WebhookChannel(Settings settings) : settings_(std::move(settings)) {}

    int Send(const Notice& notice, std::string& error) override;

    // {"event":"login_expired","uin":20260001,"player":"…","text":"…","time":"2026-12-18T13:45:00Z"}
    static std::string JsonBody(const Notice& notice);

private:
    Settings settings_;
};
