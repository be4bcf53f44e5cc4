#pragma once
// Writes a file by commit: the new bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. A
// reader, or the next start after a crash or a full disk, sees either the old
// file whole or the new one whole, never a mixture.

//
// A symbolic link planted in the file's place is replaced, never written
// through: the temporary file is made with O_EXCL and the rename swaps names.

#include "config/FileOps.h"

#include <sys/types.h>

#include <string>
#include <string_view>

class AtomicFile {
public:
    explicit AtomicFile(std::string path, FileOps& ops = FileOps::System());

    // Replaces the file with `bytes`. A new file gets `mode`; a replaced one
    // keeps its own, narrowed to `mode` (a file the user made read-only stays
    // so; one that others could read no longer is). Returns 0, or -1 with
    // the old file untouched and no temporary file left behind.
    int Commit(std::string_view bytes, mode_t mode = 0600) const;
    // Like Commit, but fails (errno EEXIST) when the file already exists, so
    // that two processes creating it at once cannot overwrite each other.
    int Create(std::string_view bytes, mode_t mode) const;

    const std::string& Path() const { return path_; }

private:
    int Write(std::string_view bytes, mode_t mode, bool noReplace) const;

    std::string path_;
    FileOps& ops_;
};
