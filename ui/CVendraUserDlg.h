#pragma once
// "我的超市": the player, the six stores and the shelves of one store.
// UI thread only; it shows what the account's StoredPages kept.

#include <QLabel>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <optional>

class CDataConfig;
class MseAddGuests;
class MseMapInfo;
class MsePlayerInfo;

class CVendraUserDlg final : public QWidget {
    Q_OBJECT
public:
    // The last state seen of a store, when there is one.
    using SceneLookup = std::function<std::optional<MseMapInfo>(int index)>;

    CVendraUserDlg(const CDataConfig& data, SceneLookup scenes, QWidget* parent = nullptr);

    void ShowPlayer(const MsePlayerInfo& player, int storeIndex);
    void ShowScene(const MseMapInfo& scene);
    void ShowCurrentStore(int storeIndex);
    void ShowCustomers(const MseAddGuests& customers, int storeIndex);

    QTableWidget* StoreList() const { return stores_; }
    QTableWidget* ShelfList() const { return shelves_; }
    QLabel* NameLabel() const { return name_; }
    QLabel* GoldLabel() const { return gold_; }

    static constexpr int kStores = 6;
    // A shelf of each of the seven goods kinds shows whole at the default
    // size; a store with more scrolls.
    static constexpr int kShownShelves = 7;

private:
    void OnStoreSelected();
    QString PowerUpText(const MseMapInfo& scene, const std::string& itemId) const;

    const CDataConfig& data_;
    SceneLookup scenes_;
    QLabel* name_;
    QLabel* level_;
    QLabel* exp_;
    QLabel* gold_;
    QLabel* friends_;
    QLabel* current_;
    QTableWidget* stores_;
    QTableWidget* shelves_;
};
