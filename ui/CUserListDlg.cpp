/*
 * Fills a four-column table with the given friends, in the order they come, numbered from 1.
 */
#include "ui/CUserListDlg.h"

#include "ui/ReportList.h"

#include "model/DisplayNames.h"
#include "model/FriendList.h"


CUserListDlg::CUserListDlg(QWidget* parent) : QWidget(parent)
{
    list_ = MakeListPage(this, {{"", 20}, {"昵称", 50}, {"等级", 40}, {"经验", 40}});
}

void CUserListDlg::ShowFriends(const std::vector<FriendEntry>& friends)
{
    // With updates off, a long list is painted once at the end instead of during the rebuild; they
    // must be turned on again below, or the table stops repainting.
    list_->setUpdatesEnabled(false);
    list_->setRowCount(0);
    list_->setRowCount(static_cast<int>(friends.size()));
    for (int k = 0; k < static_cast<int>(friends.size()); ++k) {
        const FriendEntry& entry = friends[static_cast<size_t>(k)];
        SetCell(list_, k, 0, QString::number(k + 1));
        SetCell(list_, k, 1, DisplayNames::DisplayText(entry.nickname));
        SetCell(list_, k, 2, QString::number(entry.level));
        SetCell(list_, k, 3, QString::number(entry.exp));
    }
    list_->setUpdatesEnabled(true);
}
