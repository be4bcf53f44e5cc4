#pragma once
// The system calls that the program's file writers make (config.xml and the
// password key by commit, the activity logs by appending, the update's
// files). Tests replace one to fail on purpose: a full disk, a failed sync,
// a refused rename.

#include <sys/types.h>

#include <cstddef>
#include <string_view>

class FileOps {
public:
    virtual ~FileOps() = default;
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    // With noReplace the rename fails when `to` exists.
    virtual int Rename(const char* from, const char* to, bool noReplace);
    // A rename between two open folders (the update's moves into place).
    virtual int RenameAt(int fromDir, const char* from, int toDir, const char* to);

    // Writes all of `bytes`, going on after short writes and interruptions.
    // 0, or -1 with errno set (ENOSPC for a write that wrote nothing).
    int WriteAll(int fd, std::string_view bytes);

    static FileOps& System();
};
