#pragma once
// File system calls that fail on purpose, one step at a time: a disk that
// fills up halfway through a write, a sync that fails, a refused rename.
// `failing` may be changed between calls, so that a disk can be freed again.

#include "config/FileOps.h"

#include <cerrno>

class FailingFileOps : public FileOps {
public:
    enum class Step { None, Write, Sync, Rename };
    explicit FailingFileOps(Step step) : failing(step) {}

    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (failing != Step::Write) {
            wrote_ = false;
            return FileOps::Write(fd, data, size);
        }
        // Half of the bytes land, then the disk is full.
        if (wrote_)
            return Fail(ENOSPC);
        wrote_ = true;
        return FileOps::Write(fd, data, size / 2);
    }
    int Sync(int fd) override { return failing == Step::Sync ? Fail(EIO) : FileOps::Sync(fd); }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        return failing == Step::Rename ? Fail(EACCES) : FileOps::Rename(from, to, noReplace);
    }

    Step failing;

private:
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }
    bool wrote_ = false;
};
