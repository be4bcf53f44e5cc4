#pragma once
// Files and folders that belong to the user running the program and to
// nobody else: the activity logs, the lock file, the password key. They are
// opened one name at a time inside an open folder, never through a symbolic
// link planted in their place (such a link could make the program write into
// another file, or read a secret that someone else chose), made 0600 / 0700,
// and an own one found open to others is narrowed again.

#include <string>

// Opens the file `name` inside the open folder `dirFd` (AT_FDCWD: the working
// folder) for writing, with `flags` added (O_CREAT, O_APPEND, ...). A new
// file is made 0600. A symbolic link in its place fails with ELOOP. The
// descriptor, or -1 with errno set.
int OpenPrivateFile(int dirFd, const char* name, int flags);

// Opens the folder `name` inside `dirFd`, making it 0700 when it is missing.
// A symbolic link or a plain file in its place fails (ELOOP, ENOTDIR). The
// descriptor, or -1 with errno set.
int OpenPrivateFolder(int dirFd, const char* name);

// Opens the existing folder `name` inside `dirFd` (a path of its own with
// AT_FDCWD) without following a link in its place. Fails with ELOOP for a
// link, ENOTDIR for anything else that is no folder.
int OpenFolderNoFollow(int dirFd, const char* name);

// 0 when the open file or folder `fd` is the user's own and nobody else may
// read, write or enter it; -1 with `reason` saying what is wrong otherwise.
int CheckPrivate(int fd, std::string& reason);

// Why an open failed, for the user: strerror, except that the ELOOP of a
// refused link is said plainly.
std::string OpenErrorText(int error);
