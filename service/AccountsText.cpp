#include "service/AccountsText.h"

std::string AccountsText::Write(const ServiceAccounts& accounts, size_t lines, const std::vector<PeriodSum>& today,
                                const AccountsPage& page)
{
    const auto& all = accounts.All();
    JsonWriter writer;
    std::string list = "[";
    auto it = all.upper_bound(page.after);
    for (size_t n = 0; it != all.end() && n < page.count; ++it, ++n) {
        if (n > 0)
            list += ',';
        list += AccountText(ShownOf(it->second, lines, today), writer);
    }
    list += ']';
    if (written_.size() > all.size())
        std::erase_if(written_, [&](const auto& entry) { return !all.contains(entry.first); });
    // JsonCpp writes an object's members in the order of their names, and
    // "accounts" comes before the others: the list goes first, as a tree
    // holding it would be written.
    const std::string rest = JsonText(AccountsListRest(accounts, it != all.end()));
    return "{\"accounts\":" + list + "," + rest.substr(1);
}

const std::string& AccountsText::AccountText(AccountShown shown, JsonWriter& writer)
{
    Written& written = written_[shown.uin];
    if (written.text.empty() || !(written.shown == shown)) {
        written.text = writer.Text(AccountJson(shown));
        written.shown = std::move(shown);
    }
    return written.text;
}
