/*
 * Turns events into notices for the user and hands them to an INoticeSink. TellNotice builds each
 * one with wording from NoticeText; AccountNotices adds the account's uin and the player name last
 * seen in ShowPlayer. lock_ guards that name and the flag that stops a repeated reconnection
 * notice.
 */
#include "logic/AccountNotices.h"

#include <MsePacket.pb.h>

#include <array>
#include <utility>

namespace {

constexpr int64_t kMinuteMs = 60'000;

struct KindText {
    NoticeKind kind;
    const char* before; // before the detail
    const char* after;  // what to do
};

constexpr std::array<KindText, 12> kTexts{{
    {NoticeKind::LoginExpired, "登录已失效", "，请在程序中重新登录该号码"},
    {NoticeKind::CaptchaNeeded, "登录需要输入验证码", "，请在登录窗口中输入验证码"},
    {NoticeKind::PasswordUnreadable, "保存的密码无法读取", "，请重新输入密码并保存登录"},
    {NoticeKind::ScanFailed, "扫描出错已结束：", "。请查看活动日志，然后重新点击“开始扫描”"},
    {NoticeKind::ConnectionLost, "与服务器的连接已断开，未开启自动重连", "，请重新点击“开始扫描”"},
    {NoticeKind::PausedForWelcomes, "非完美迎宾次数过多，扫描已暂停", "，请查看店铺后点击“继续”"},
    {NoticeKind::ReconnectFailing, "重新连接已连续失败", "，仍在重试，请检查网络"},
    {NoticeKind::ConfigUnwritable, "配置文件无法写入：", "。设置未保存，请检查文件夹的权限和磁盘空间"},
    {NoticeKind::HistoryUnwritable, "历史记录无法写入：", "。请检查文件夹的权限和磁盘空间"},
    {NoticeKind::UpdateOffered, "有新版本可以更新：", "，请在程序中点击“立即更新”"},
    {NoticeKind::DailySummary, "今日汇总：", ""},
    {NoticeKind::Test, "这是一条测试通知", "，收到即说明通知设置正确"},
}};

} // namespace

std::string NoticeText(NoticeKind kind, const std::string& detail)
{
    for (const KindText& text : kTexts)
        if (text.kind == kind)
            return text.before + detail + text.after;
    // A kind without a row in kTexts yields the bare detail.
    return detail;
}

void TellNotice(INoticeSink* sink, NoticeKind kind, uint32_t uin, const std::string& detail, const std::string& player)
{
    if (sink == nullptr)
        return;
    Notice notice;
    notice.kind = kind;
    notice.uin = uin;
    notice.player = player;
    notice.text = NoticeText(kind, detail);
    sink->Notify(std::move(notice));
}

AccountNotices::AccountNotices(INoticeSink* sink, uint32_t uin, IAccountPages& pages, int64_t reconnectAlarmMs)
    : sink_(sink), uin_(uin), pages_(pages), reconnect_alarm_ms_(reconnectAlarmMs)
{
}

void AccountNotices::Tell(NoticeKind kind, const std::string& detail)
{
    TellNotice(sink_, kind, uin_, detail, Player());
}

void AccountNotices::ReconnectFailing(int64_t failingMs)
{
    {
        // The lock must end with this block: Tell calls Player, which takes lock_ again, and
        // std::mutex is not recursive.
        std::lock_guard guard(lock_);
        // Only 0 re-arms the notice; a value below the alarm leaves the flag alone. With an alarm
        // of 300000, 299999 is silent, 300000 tells and 360000 is silent again.
        if (failingMs == 0 || failingMs < reconnect_alarm_ms_) {
            if (failingMs == 0)
                reconnect_told_ = false;
            return;
        }
        if (std::exchange(reconnect_told_, true))
            return;
    }
    // Whole minutes, rounded down: 150000 ms gives 2.
    Tell(NoticeKind::ReconnectFailing, std::to_string(failingMs / kMinuteMs) + "分钟");
}

std::string AccountNotices::Player() const
{
    std::lock_guard guard(lock_);
    return player_;
}

void AccountNotices::ShowPlayer(const MsePlayerInfo& player, int storeIndex)
{
    // An update without a name keeps the last known one; the pages get it either way, outside the
    // lock.
    if (player.has_name()) {
        std::lock_guard guard(lock_);
        player_ = player.name();
    }
    pages_.ShowPlayer(player, storeIndex);
}
