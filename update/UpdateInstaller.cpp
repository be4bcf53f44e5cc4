/*
 * Unpacks an archive over a program's folder in steps that can be undone. Install first plans,
 * leaving out entries that EntryProblem or PlaceProblem objects to, then stages the planned files
 * in a fresh folder inside the program's own, and only then moves them into place by rename. A
 * Transaction records what was moved and which folders were made, and RollBack reverses these when
 * a step fails or a cancel comes. The set-aside files lie in the staging folder, so it is removed
 * last.
 */
#include "update/UpdateInstaller.h"

#include "base/UniqueFd.h"
#include "update/ArchiveReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kStagingPattern = ".vendra-update-XXXXXX";

// Gives "lib/a/b.so" as "lib", "a", "b.so" and "lib/" as "lib". Even an empty name yields one
// part, so front() and back() on the result are valid.
std::vector<std::string> SplitName(std::string_view name)
{
    if (name.ends_with('/'))
        name.remove_suffix(1);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        parts.emplace_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Walks `parts` down from `root`, never through a symbolic link. With
// `created` the missing folders are made (and noted, as paths from the
// root); without it a missing one ends the walk with ENOENT.
UniqueFd WalkFolders(int root, const std::vector<std::string>& parts, size_t count,
                     std::vector<std::string>* created)
{
    UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    std::string path;
    for (size_t i = 0; i < count && folder.Valid(); ++i) {
        path += (i == 0 ? "" : "/") + parts[i];
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // PlaceProblem tells a missing folder (ENOENT) from a link or file in the way by errno, so
        // nothing added after a failed openat may change it.
        UniqueFd next(::openat(folder.Get(), parts[i].c_str(), flags));
        if (!next.Valid() && errno == ENOENT && created != nullptr && ::mkdirat(folder.Get(), parts[i].c_str(), 0755) == 0) {
            created->push_back(path);
            next = UniqueFd(::openat(folder.Get(), parts[i].c_str(), flags));
        }
        folder = std::move(next);
    }
    return folder;
}

// Why an entry must stay out of this folder, or empty.
std::string PlaceProblem(int root, const ArchiveEntry& entry, const std::vector<std::string>& parts)
{
    // Only the first part is compared: "logs/x" is refused, "docs/logs" is not.
    if (UpdateInstaller::IsUsersOwn(parts.front()))
        return "the user's own file";
    const bool folder = entry.kind == ArchiveEntry::Kind::Directory;
    // A file's own name is left out of the walk, since a file or link there is simply replaced; a
    // folder entry is walked to its last part.
    const UniqueFd walked = WalkFolders(root, parts, folder ? parts.size() : parts.size() - 1, nullptr);
    // A missing folder is no problem, as Place will make it.
    if (!walked.Valid() && errno != ENOENT)
        return "a name through a symbolic link or a file";
    return {};
}

// Whether a file entry's place holds a folder: that is no update but a
// different program, and is refused as a whole.
bool FolderInPlace(int root, const std::vector<std::string>& parts)
{
    const UniqueFd parent = WalkFolders(root, parts, parts.size() - 1, nullptr);
    struct stat st {};
    return parent.Valid() && ::fstatat(parent.Get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

struct Planned {
    // The position in the archive's list, not in the plan: Read takes it, and it names the staged
    // file.
    size_t index;
    ArchiveEntry entry;
    std::vector<std::string> parts;
};

// One file moved into place, and whether it replaced one (kept aside in
// the staging folder under "old-<n>").
struct Moved {
    // Points into Install's plan, which must not grow or go away while the transaction is in use.
    const Planned* planned;
    bool replaced;
};

class Transaction {
public:
    Transaction(int root, int staging, FileOps& ops) : root_(root), staging_(staging), ops_(ops) {}

    int Stage(ArchiveReader& reader, const Planned& file, const std::atomic<bool>* cancel, std::string& reason)
    {
        // The number serves as a flat, unique name: entry 7 is staged as "7" whatever folders its
        // name has and even if another entry repeats it.
        const std::string name = std::to_string(file.index);
        UniqueFd out(::openat(staging_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              file.entry.executable ? 0755 : 0644));
        if (!out.Valid())
            return Fail(reason, "cannot stage " + file.entry.name);
        const auto write = [&](const char* data, size_t size) {
            // Asked for each piece Read hands over, so a cancel also ends a long file midway.
            if (cancel != nullptr && cancel->load())
                return 1;
            return ops_.WriteAll(out.Get(), std::string_view(data, size));
        };
        std::string why;
        if (reader.Read(file.index, write, why) != 0)
            return Fail(reason, file.entry.name + ": " + why);
        // Synced before Place renames it, so that the final name does not come to stand for
        // content that has yet to reach the disk.
        if (ops_.Sync(out.Get()) != 0)
            return Fail(reason, "cannot stage " + file.entry.name);
        return 0;
    }

    int Place(const Planned& item, std::string& reason)
    {
        const bool folder = item.entry.kind == ArchiveEntry::Kind::Directory;
        const size_t depth = folder ? item.parts.size() : item.parts.size() - 1;
        const UniqueFd parent = WalkFolders(root_, item.parts, depth, &created_);
        if (!parent.Valid())
            return Fail(reason, "cannot make the folder of " + item.entry.name);
        if (folder)
            return 0;
        const char* leaf = item.parts.back().c_str();
        struct stat st {};
        const bool replaced = ::fstatat(parent.Get(), leaf, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (replaced && ops_.RenameAt(parent.Get(), leaf, staging_, OldName(item).c_str()) != 0)
            return Fail(reason, "cannot set aside " + item.entry.name);
        if (ops_.RenameAt(staging_, std::to_string(item.index).c_str(), parent.Get(), leaf) != 0) {
            // This item is not in moved_ yet, so RollBack would not restore the old file.
            if (replaced)
                ::renameat(staging_, OldName(item).c_str(), parent.Get(), leaf);
            return Fail(reason, "cannot move " + item.entry.name + " into place");
        }
        moved_.push_back({&item, replaced});
        return 0;
    }

    // Puts back every file that was moved, newest first, and removes the
    // folders that were made for them.
    void RollBack()
    {
        // The order matters when an archive names a file twice. With entries 3 and 7 both "a",
        // "old-3" is the original and "old-7" the content of entry 3; undoing 7 and then 3 ends
        // with the original in place, the other order would not.
        for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
            const Planned& item = *it->planned;
            const UniqueFd parent = WalkFolders(root_, item.parts, item.parts.size() - 1, nullptr);
            const char* leaf = item.parts.back().c_str();
            ::renameat(parent.Get(), leaf, staging_, std::to_string(item.index).c_str());
            if (it->replaced)
                ::renameat(staging_, OldName(item).c_str(), parent.Get(), leaf);
        }
        // Parents were noted before their children, so the list is undone from the end.
        // AT_REMOVEDIR takes empty folders only, so one that has since gained other files stays.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            ::unlinkat(root_, it->c_str(), AT_REMOVEDIR);
        moved_.clear();
        created_.clear();
    }

private:
    static std::string OldName(const Planned& item) { return "old-" + std::to_string(item.index); }

    static int Fail(std::string& reason, std::string why)
    {
        reason = std::move(why);
        return -1;
    }

    int root_;
    int staging_;
    FileOps& ops_;
    std::vector<Moved> moved_;
    std::vector<std::string> created_;
};

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

} // namespace

UpdateInstaller::UpdateInstaller(std::string programDir, FileOps& ops) : dir_(std::move(programDir)), ops_(ops) {}

bool UpdateInstaller::IsUsersOwn(std::string_view topName)
{
    static constexpr std::array<std::string_view, 10> kOwn{
        "config.xml",  "logs",          "history.db",    "history.db-wal", "history.db-shm",
        "password.key", "vendra.lock", "vendra.socket", "control.token",  "control.url"};
    return topName.starts_with(".vendra-update-") ||
           std::find(kOwn.begin(), kOwn.end(), topName) != kOwn.end();
}

int UpdateInstaller::Install(std::string_view archive, const std::atomic<bool>* cancel, std::string& reason)
{
    skipped_.clear();
    ArchiveReader reader(archive);
    std::vector<ArchiveEntry> entries;
    if (reader.List(entries, reason) != 0)
        return -1;
    const UniqueFd root(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid()) {
        reason = "the program's folder does not open";
        return -1;
    }
    std::vector<Planned> plan;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string problem = EntryProblem(entries[i]);
        std::vector<std::string> parts = problem.empty() ? SplitName(entries[i].name) : std::vector<std::string>{};
        if (problem.empty())
            problem = PlaceProblem(root.Get(), entries[i], parts);
        // A refused entry is noted and left out while the update goes on; a folder in a file's
        // place, tested next, ends it instead.
        if (!problem.empty()) {
            skipped_.push_back(entries[i].name + ": " + problem);
            continue;
        }
        if (entries[i].kind == ArchiveEntry::Kind::File && FolderInPlace(root.Get(), parts)) {
            reason = "a folder stands where " + entries[i].name + " goes";
            return -1;
        }
        plan.push_back({i, entries[i], std::move(parts)});
    }

    // Staging inside the program's folder lets the renames stay on one file system. mkdtemp writes
    // the name it chose over the X's in this string.
    std::string stagingPath = (std::filesystem::path(dir_) / kStagingPattern).string();
    if (::mkdtemp(stagingPath.data()) == nullptr) {
        reason = std::string("no staging folder: ") + std::strerror(errno);
        return -1;
    }
    const UniqueFd staging(::open(stagingPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Transaction transaction(root.Get(), staging.Get(), ops_);
    int result = staging.Valid() ? 0 : -1;
    if (result != 0)
        reason = "the staging folder does not open";
    // All files are staged before the first is placed, so a damaged entry, a full disk or a cancel
    // here leaves the program's files as they were.
    for (const Planned& item : plan)
        if (result == 0 && item.entry.kind == ArchiveEntry::Kind::File)
            result = transaction.Stage(reader, item, cancel, reason);
    for (const Planned& item : plan) {
        if (Cancelled(cancel))
            reason = "cancelled";
        if (result == 0)
            result = Cancelled(cancel) ? -1 : transaction.Place(item, reason);
    }
    if (result != 0)
        transaction.RollBack();
    else
        ops_.Sync(root.Get());
    // After a success this deletes the replaced files, after a failure the staged ones; errors are
    // ignored, as the result is already settled.
    std::error_code ignored;
    std::filesystem::remove_all(stagingPath, ignored);
    return result;
}
