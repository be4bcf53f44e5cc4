#pragma once
// "大亨": today's tycoons, the countdown to their reset and the tycoon
// friendliness list. UI thread only.

#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

class CDataConfig;
class MseActivetyGuest;
class MseFriendPointInfo;
class BossFriendInfo;

class CBossDlg final : public QWidget {
    Q_OBJECT
public:
    explicit CBossDlg(const CDataConfig& data, QWidget* parent = nullptr);

    void ShowTycoons(const MseActivetyGuest& tycoons);
    void ShowFriendPoints(const MseFriendPointInfo& info);
    // One second of the reset countdown (the page's timer calls it).
    void CountDown();

    QTableWidget* TycoonList() const { return tycoons_; }
    QTableWidget* FriendlinessList() const { return friendliness_; }
    QLabel* ResetLabel() const { return reset_; }
    QLabel* FameLabel() const { return fame_; }
    bool TimerRunning() const { return timer_.isActive(); }

private:
    void AddFriendRow(const BossFriendInfo& info);

    const CDataConfig& data_;
    QLabel* count_;
    QLabel* reset_;
    QLabel* fame_;
    QTableWidget* tycoons_;
    QTableWidget* friendliness_;
    QTimer timer_;
    int reset_countdown_ = 0;
};
