#include "service/JournalLog.h"

#include "history/HistoryExport.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace journal {
namespace {

// JOURNAL_STREAM is "device:inode" of the stream systemd connected; it is
// inherited by children whose output goes elsewhere, so it counts only when
// it still names our standard output.
bool StreamIsStdout()
{
    const char* value = std::getenv("JOURNAL_STREAM");
    if (value == nullptr || *value == '\0')
        return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (std::sscanf(value, "%llu:%llu", &device, &inode) != 2)
        return false;
    struct stat out {};
    return fstat(fileno(stdout), &out) == 0 && out.st_dev == device && out.st_ino == inode;
}

} // namespace

bool ToJournal()
{
    static const bool journal = StreamIsStdout();
    return journal;
}

std::string Format(Priority priority, const std::string& text, const std::string& stamp)
{
    std::string line = "<" + std::to_string(static_cast<int>(priority)) + ">";
    if (!stamp.empty())
        line += stamp + " ";
    for (char c : text)
        line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    return line;
}

void Line(Priority priority, const std::string& text)
{
    const std::string line = Format(priority, text, ToJournal() ? std::string() : LocalTimeText(std::time(nullptr)));
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace journal
