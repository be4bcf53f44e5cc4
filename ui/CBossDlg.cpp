/*
 * Fills two tables from two independent messages, ShowTycoons and ShowFriendPoints, each of which
 * replaces its own table whole. ShowTycoons also loads the countdown that a one-second timer then
 * runs down through CountDown. Both look guests up by id in the shared game data, which must
 * outlive the page, and an unknown id still gets a row.
 */
#include "ui/CBossDlg.h"

#include "ui/ReportList.h"

#include "base/LeadingNumber.h"
#include "model/CDataConfig.h"
#include "model/DisplayNames.h"

#include <MsePacket.pb.h>

#include <QGridLayout>
#include <QVBoxLayout>

CBossDlg::CBossDlg(const CDataConfig& data, QWidget* parent) : QWidget(parent), data_(data)
{
    PaintWhite(this);
    count_ = new QLabel(QString::fromUtf8("当前可迎接次数："));
    reset_ = new QLabel(QString::fromUtf8("重置时间："));
    fame_ = new QLabel(QString::fromUtf8("业界知名度："));
    auto* labels = new QGridLayout;
    labels->addWidget(count_, 0, 0);
    labels->addWidget(fame_, 0, 1);
    labels->addWidget(reset_, 1, 0);
    tycoons_ = MakeReportList(this, {{"名称", 100}, {"星级", 20}, {"收益", 200}, {"状态", 50}});
    friendliness_ =
        MakeReportList(this, {{"名称", 55}, {"友好度", 40}, {"拜访收益", 120}, {"拜访持续", 30}, {"收益机会", 10}});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(tycoons_, 1);
    layout->addWidget(friendliness_, 1);
    // Only set up here: the first ShowTycoons starts it, since before that there is nothing to
    // count.
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CBossDlg::CountDown);
}

void CBossDlg::ShowTycoons(const MseActivetyGuest& tycoons)
{
    tycoons_->setRowCount(0);
    count_->setText(QString::asprintf("当前可迎接次数：%d / %d", tycoons.curcnt(), tycoons.cntmax()));
    // Each message replaces the remaining seconds, so a countdown already running is corrected;
    // the label follows at the next tick.
    reset_countdown_ = LeadingInt32(tycoons.freshtime());
    // Starting an active timer again would put off its next tick.
    if (!timer_.isActive())
        timer_.start();
    for (int i = 0; i < tycoons.randguest_size(); ++i) {
        const SpecialGuestRecord* guest = data_.FindSpecialGuest(tycoons.randguest(i));
        // The unknown guest keeps its row, because the states below are matched to tycoons by
        // index alone.
        if (guest == nullptr) {
            SetCell(tycoons_, i, 0, QString::fromUtf8("未知"));
            continue;
        }
        // Gains of zero or less are left out: money 500, exp 0 and pup 3 give "[金币 +500 ][口碑 +3
        // ]".
        QString gains;
        if (guest->money > 0)
            gains += QString::asprintf("[金币 +%d ]", guest->money);
        if (guest->exp > 0)
            gains += QString::asprintf("[经验 +%d ]", guest->exp);
        if (guest->pup > 0)
            gains += QString::asprintf("[口碑 +%d ]", guest->pup);
        SetCell(tycoons_, i, 0, guest->nm);
        SetCell(tycoons_, i, 1, QString::number(guest->slv));
        SetCell(tycoons_, i, 2, gains);
    }
    // A state without its tycoon row has nothing to be written into.
    for (int j = 0; j < tycoons.randgueststate_size() && j < tycoons_->rowCount(); ++j)
        SetCell(tycoons_, j, 3, QString::fromUtf8(tycoons.randgueststate(j) == 1 ? "已迎接" : "未迎接"));
}

void CBossDlg::CountDown()
{
    // The timer keeps ticking at zero without effect, ready for the next message to load a new
    // value.
    if (reset_countdown_ <= 0)
        return;
    reset_->setText(QString::fromUtf8("重置时间：") + ClockText(reset_countdown_));
    --reset_countdown_;
}

void CBossDlg::ShowFriendPoints(const MseFriendPointInfo& info)
{
    fame_->setText(QString::asprintf("业界知名度：LV%d [ %d/%d ]", info.famouslvl(), info.famousvalue(),
                                     info.maxfamousvalue()));
    friendliness_->setRowCount(0);
    // Rows go in at the top, so the table shows the message backwards, with the common guests
    // above the super ones.
    for (const BossFriendInfo& guest : info.superguestinfo())
        AddFriendRow(guest);
    for (const BossFriendInfo& guest : info.commonguestinfo())
        AddFriendRow(guest);
}

void CBossDlg::AddFriendRow(const BossFriendInfo& info)
{
    // Tested before the row is inserted, so an entry without a guest leaves no blank line.
    if (info.guestid() == 0)
        return;
    // The new row is row 0, which is why every cell below is written there.
    InsertTopRow(friendliness_);
    const SpecialGuestRecord* guest = data_.FindSpecialGuest(info.guestid());
    if (guest == nullptr) {
        SetCell(friendliness_, 0, 0, QString::fromUtf8("未知"));
        return;
    }
    QString awards;
    for (const AwardItem& award : info.award())
        awards += QString::asprintf("[%s %d]", DisplayNames::RewardName(data_, award.itemid()).c_str(), award.itemnum());
    SetCell(friendliness_, 0, 0, guest->nm);
    SetCell(friendliness_, 0, 1, QString::asprintf("%d级[ %d/%d ]", info.curlvl(), info.curvalue(), info.maxvalue()));
    SetCell(friendliness_, 0, 2, awards);
    // Seconds to hours and minutes, the rest dropped: 3725 gives 1 hour and 62 % 60 = 2 minutes,
    // shown as "01小时02分钟".
    SetCell(friendliness_, 0, 3, QString::asprintf("%02d小时%02d分钟", info.lasttime() / 3600, (info.lasttime() / 60) % 60));
    SetCell(friendliness_, 0, 4, QString::asprintf("%d次", info.awardtimes()));
}
