/*
 * Leads from the panel's keys to a game page on screen, and turns back at the first condition that
 * fails. The runner's keys are read twice: before the question, only to see whether there is an
 * openkey, and after StopScan, for the address itself. A show callback that is set receives the
 * address in place of the dialog; without one, OpenGameWindow returns only when COpenGameDlg has
 * been closed.
 */
#include "ui/GameWindowFlow.h"

#include "ui/COpenGameDlg.h"
#include "ui/CVendraWrapDlg.h"
#include "ui/Prompts.h"

#include "config/Endpoints.h"
#include "logic/CAccountRunner.h"

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

constexpr const char* kAskText = "由于QQ超市的同一帐号不能在两处同时登录\n\n如果网页打开游戏，辅助工具会暂时停止工作\n\n"
                                 "关闭网页后可以随时重新开始辅助工具。\n\n确定要重新打开游戏网页吗？";

} // namespace

QUrl GamePageUrl(const Endpoints& endpoints, GamePlatform platform, const GameKeys& keys)
{
    const bool qzone = platform == GamePlatform::Qzone;
    const Endpoint& host = qzone ? endpoints.qzone_game_page : endpoints.pengyou_game_page;
    const std::string address = host.BaseUrl() + "/?openid=" + keys.openid + "&openkey=" + keys.openkey +
                                "&pf=" + (qzone ? "qzone" : "pengyou") + "&pfkey=" + keys.pfkey;
    // The keys went into the text as they stand, so QUrl is left to put right characters such as a
    // space.
    return QUrl(QString::fromStdString(address), QUrl::TolerantMode);
}

void OpenGameWindow(CVendraWrapDlg& panel, const Endpoints& endpoints, GamePlatform platform, QWidget* parent,
                    const GameWindowShow& show)
{
    if (panel.Runner().Keys().openkey.empty()) {
        Prompts::Inform(parent, Text("提示"), Text("请先开始扫描！辅助器才能获得登录Key"));
        return;
    }
    if (!Prompts::Ask(parent, Text("提示"), Text(kAskText)))
        return;
    // The keys once the scan has ended: a scan stopped while it fetched new
    // keys has made the ones held before it worthless.
    panel.StopScan();
    const QUrl url = GamePageUrl(endpoints, platform, panel.Runner().Keys());
    if (show) {
        show(url);
        return;
    }
    COpenGameDlg(url, parent).exec();
}
