#pragma once
// Puts a verified update archive into the program's folder, all or nothing.
// Every entry is first unpacked into a staging folder beside the program;
// only when all of them came out whole are they moved into place, each by a
// rename, in archive order, the file each one replaces kept aside until the
// last is in. A failure or a cancel on the way puts every moved file back
// and removes the staging folder, so the old program stays whole.
//
// Entries that must not be written are left out and noted: unsafe names
// (see EntryProblem), names that would pass through a symbolic link already
// in the folder, and the user's own files (config.xml, logs/, the password
// key, the lock file).

#include "config/FileOps.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class UpdateInstaller {
public:
    explicit UpdateInstaller(std::string programDir, FileOps& ops = FileOps::System());

    // 0 with every entry that may be written in place; -1 with `reason`
    // and the folder as it was.
    int Install(std::string_view archive, const std::atomic<bool>* cancel, std::string& reason);

    // The entries left out, "name: why".
    const std::vector<std::string>& Skipped() const { return skipped_; }

    // Whether a top-level name of the folder is the user's and not the
    // program's.
    static bool IsUsersOwn(std::string_view topName);

private:
    std::string dir_;
    FileOps& ops_;
    std::vector<std::string> skipped_;
};
