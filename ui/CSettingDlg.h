#pragma once
// Edits one account's settings: the automation switches, thresholds and
// ranges, the shelf upgrade plan in a grid of check boxes and the tycoon
// choices. Opening reads config.xml again; "保存设置" checks every number,
// writes the record and saves the file; "取消" changes nothing.

#include "config/AccountSettings.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <vector>

class CGameConfig;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CSettingDlg final : public QDialog {
    Q_OBJECT
public:
    // Grid column j (1 to 7) stands for this goods kind.
    static constexpr int kColumnKind[8] = {-1, 0, 1, 6, 2, 3, 4, 5};
    // The four shelf columns of store s are the ones after this column.
    static constexpr int kFirstColumn[AccountSettings::kStores] = {0, 1, 2, 3, 3, 3};

    // loggedIn: the accounts logged in now, offered beside the saved ones.
    CSettingDlg(CGameConfig& config, uint32_t uin, QWidget* parent = nullptr, std::vector<uint32_t> loggedIn = {});

    // The record as the dialog saved it; the opening values after a cancel.
    const AccountSettings& Settings() const { return settings_; }
    // The other accounts that took the shown values at the save.
    const std::vector<uint32_t>& CopiedTo() const { return copied_to_; }

    // The controls, for the tests: the edits and lists in the order of their
    // settings in the tables of the dialog (see the .cpp).
    QLineEdit* Edit(int32_t AccountSettings::*field) const;
    QComboBox* List(int32_t AccountSettings::*field) const;
    QCheckBox* Box(int32_t AccountSettings::*field) const;
    QRadioButton* LowFirst() const { return low_first_; }
    QRadioButton* HighFirst() const { return high_first_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* SaveButton() const { return save_; }
    // One checkable row per other account, its number in Qt::UserRole.
    QListWidget* Others() const { return others_; }

private:
    struct EditControl {
        int32_t AccountSettings::*field;
        QLineEdit* edit;
    };
    struct ListControl {
        int32_t AccountSettings::*field;
        QComboBox* list;
    };
    struct BoxControl {
        int32_t AccountSettings::*field;
        QCheckBox* box;
    };

    QWidget* BuildAutomation();
    QWidget* BuildScanAndTycoons(const std::vector<uint32_t>& loggedIn);
    void BuildGrid();
    void FitGrid();
    QWidget* BuildOthers(const std::vector<uint32_t>& loggedIn);
    std::vector<uint32_t> CheckedOthers() const;
    // What the dialog shows, from one record into another; the rest of the
    // record (its number, the values set elsewhere) stays.
    void CopyShownValues(const AccountSettings& from, AccountSettings& to) const;
    QLineEdit* AddEdit(int32_t AccountSettings::*field);
    QCheckBox* AddBox(int32_t AccountSettings::*field, const char* text);
    QComboBox* AddList(int32_t AccountSettings::*field, const QStringList& entries);
    void ShowValues();
    void FollowBoxes();
    // The first edit that does not hold a fitting integer is told and
    // focused; false then.
    bool ReadValues(AccountSettings& read);
    void SaveSettings();

    CGameConfig& config_;
    const uint32_t uin_;
    AccountSettings settings_;
    std::vector<EditControl> edits_;
    std::vector<ListControl> lists_;
    std::vector<BoxControl> boxes_;
    QRadioButton* low_first_ = nullptr;
    QRadioButton* high_first_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* save_ = nullptr;
    QListWidget* others_ = nullptr;
    std::vector<uint32_t> copied_to_;
};
