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

    CSettingDlg(CGameConfig& config, uint32_t uin, QWidget* parent = nullptr);

    // The record as the dialog saved it; the opening values after a cancel.
    const AccountSettings& Settings() const { return settings_; }

    // The controls, for the tests: the edits and lists in the order of their
    // settings in the tables of the dialog (see the .cpp).
    QLineEdit* Edit(int32_t AccountSettings::*field) const;
    QComboBox* List(int32_t AccountSettings::*field) const;
    QCheckBox* Box(int32_t AccountSettings::*field) const;
    QRadioButton* LowFirst() const { return low_first_; }
    QRadioButton* HighFirst() const { return high_first_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* SaveButton() const { return save_; }

private:
    struct EditControl {
        int32_t AccountSettings::*field;
        QLineEdit* edit;
        int low;
        int high;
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
    QWidget* BuildScanAndTycoons();
    void BuildGrid();
    QLineEdit* AddEdit(int32_t AccountSettings::*field, int low = INT32_MIN, int high = INT32_MAX);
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
};
