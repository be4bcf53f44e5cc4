/*
 * Prints the stored rounds, or their sums per day, for the requested account and days. The store
 * is opened only once its file is known to exist; the days then become query bounds, and the
 * resulting grid is written to out as a table or CSV.
 */
#include "app/HistoryCommand.h"

#include "history/HistoryExport.h"
#include "config/UserFolders.h"
#include "history/HistoryStore.h"

#include <unistd.h>

#include <ctime>
#include <limits>
#include <ostream>

namespace {

// Local midnight at the start of the day "YYYY-MM-DD" (already checked),
// `plusDays` later.
int64_t DayStart(const std::string& day, int plusDays)
{
    std::tm local {};
    ::strptime(day.c_str(), "%Y-%m-%d", &local);
    // mktime carries an overflowing day, so January 31 plus 1 becomes February 1; tm_isdst of -1
    // lets it work out summer time for that date.
    local.tm_mday += plusDays;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

} // namespace

int RunHistory(const HistoryRequest& request, std::ostream& out, std::ostream& err)
{
    // Reading never makes a history where there is none.
    const UserFolders& folders = UserFolders::Current();
    if (::access(folders.HistoryFile().c_str(), F_OK) != 0) {
        err << "vendra history: there is no " << kHistoryFileName << " in " << folders.DataFolder()
            << ": no round has been played here yet\n";
        return 1;
    }
    HistoryStore store;
    std::string message;
    if (!store.Open(folders.DataFolder(), message)) {
        err << "vendra history: " << message << "\n";
        return 1;
    }
    // Open can succeed and still leave a message; it is shown and the reading goes on.
    if (!message.empty()) {
        err << "vendra history: " << message << "\n";
    }
    HistoryGrid grid;
    if (request.perDay) {
        grid = SumsGrid(store.Sums(request.uin, request.from.empty() ? "0000-01-01" : request.from,
                                   request.to.empty() ? "9999-12-31" : request.to, HistoryPeriod::Day));
    } else {
        const int64_t from = request.from.empty() ? std::numeric_limits<int64_t>::min() : DayStart(request.from, 0);
        // The bound is the midnight after the last day, so --to 2026-03-05 reaches to the start of
        // March 6.
        const int64_t to = request.to.empty() ? std::numeric_limits<int64_t>::max() : DayStart(request.to, 1);
        grid = RoundsGrid(store.Rounds(request.uin, from, to));
    }
    out << (request.table ? ToTable(grid) : ToCsv(grid));
    return 0;
}
