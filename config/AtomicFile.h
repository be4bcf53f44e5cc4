#pragma once
// Writes a file by commit: the new bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. A
// reader, or the next start after a crash or a full disk, sees either the old
// file whole or the new one whole, never a mixture.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

class AtomicFile {
public:
    // The system calls a commit makes; tests replace one to fail on purpose.
    class Ops {
    public:
        virtual ~Ops() = default;
        virtual ssize_t Write(int fd, const void* data, size_t size);
        virtual int Sync(int fd);
        // With noReplace the rename fails when `to` exists.
        virtual int Rename(const char* from, const char* to, bool noReplace);
    };
    static Ops& SystemOps();

    explicit AtomicFile(std::string path, Ops& ops = SystemOps());

    // Replaces the file with `bytes`. A new file gets `mode`; a replaced one
    // keeps its own. Returns 0, or -1 with the old file untouched and no
    // temporary file left behind.
    int Commit(std::string_view bytes, mode_t mode = 0644) const;
    // Like Commit, but fails (errno EEXIST) when the file already exists, so
    // that two processes creating it at once cannot overwrite each other.
    int Create(std::string_view bytes, mode_t mode) const;

    const std::string& Path() const { return path_; }

private:
    int Write(std::string_view bytes, mode_t mode, bool noReplace) const;
    int WriteAll(int fd, std::string_view bytes) const;

    std::string path_;
    Ops& ops_;
};
