#pragma once
// "好友列表": the friends in display order. UI thread only.

#include <QTableWidget>
#include <QWidget>

#include <vector>

struct FriendEntry;

class CUserListDlg final : public QWidget {
    Q_OBJECT
public:
    explicit CUserListDlg(QWidget* parent = nullptr);
    void ShowFriends(const std::vector<FriendEntry>& friends);
    QTableWidget* List() const { return list_; }

private:
    QTableWidget* list_;
};
