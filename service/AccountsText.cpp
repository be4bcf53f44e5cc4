#include "service/AccountsText.h"

#include "base/UsableCpus.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// A worker is worth its start for this many accounts to write (a few
// microseconds each). The first list after the start writes every account.
constexpr size_t kAccountsPerWorker = 500;
constexpr size_t kMaxWorkers = 8;

} // namespace

std::string AccountsText::Write(const ServiceAccounts& accounts, size_t lines, const std::vector<PeriodSum>& today,
                                const AccountsPage& page)
{
    const auto& all = accounts.All();
    std::vector<const Written*> listed;
    std::vector<Written*> stale;
    auto it = all.upper_bound(page.after);
    for (size_t n = 0; it != all.end() && n < page.count; ++it, ++n) {
        AccountShown shown = ShownOf(it->second, lines, today);
        Written& written = written_[shown.uin];
        if (written.text.empty() || !(written.shown == shown)) {
            written.shown = std::move(shown);
            stale.push_back(&written);
        }
        listed.push_back(&written);
    }
    WriteTexts(stale);
    if (written_.size() > all.size())
        std::erase_if(written_, [&](const auto& entry) { return !all.contains(entry.first); });

    // JsonCpp writes an object's members in the order of their names, and
    // "accounts" comes before the others: the list goes first, as a tree
    // holding it would be written.
    const std::string rest = JsonText(AccountsListRest(accounts, it != all.end()));
    size_t size = rest.size() + 16;
    for (const Written* written : listed)
        size += written->text.size() + 1;
    std::string answer;
    answer.reserve(size);
    answer += "{\"accounts\":[";
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i > 0)
            answer += ',';
        answer += listed[i]->text;
    }
    answer += "],";
    answer.append(rest, 1);
    return answer;
}

void AccountsText::WriteTexts(const std::vector<Written*>& stale)
{
    // An account's text depends on its own shown values alone: the accounts
    // are shared out among workers, each with its own writer and tree.
    const size_t workers = std::clamp<size_t>(stale.size() / kAccountsPerWorker, 1, std::min(kMaxWorkers, static_cast<size_t>(UsableCpus())));
    const auto writeShare = [&stale, workers](size_t share) {
        JsonWriter writer;
        Json::Value tree;
        for (size_t i = stale.size() * share / workers; i < stale.size() * (share + 1) / workers; ++i) {
            FillAccountJson(stale[i]->shown, tree);
            stale[i]->text = writer.Text(tree);
        }
    };
    std::vector<std::jthread> started;
    for (size_t share = 1; share < workers; ++share) {
        try {
            started.emplace_back(writeShare, share);
        } catch (const std::system_error&) {
            writeShare(share); // no thread to be had: this one writes the share
        }
    }
    writeShare(0);
}
