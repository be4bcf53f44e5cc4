/*
 * Shows a bag message as a numbered table, each name looked up by type id in game data that must
 * outlive the page.
 */
#include "ui/CBagDlg.h"

#include "ui/ReportList.h"

#include "model/CDataConfig.h"

#include <MsePacket.pb.h>


CBagDlg::CBagDlg(const CDataConfig& data, QWidget* parent) : QWidget(parent), data_(data)
{
    list_ = MakeListPage(this, {{"编号", 20}, {"名字", 50}, {"数量", 50}});
}

void CBagDlg::ShowBag(const MseBagInfo& bag)
{
    // Emptied first, so no row of a longer earlier bag remains.
    list_->setRowCount(0);
    for (int k = 0; k < bag.goods_size(); ++k) {
        SetCell(list_, k, 0, QString::number(k + 1));
        SetCell(list_, k, 1, data_.Goods(bag.goods(k).typeid_()).name);
        SetCell(list_, k, 2, QString::number(bag.goods(k).count()));
    }
}
