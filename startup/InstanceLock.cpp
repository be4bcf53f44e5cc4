/*
 * Opens the lock file inside the folder and takes an exclusive flock on it, keeping the descriptor
 * in fd_ because closing it would drop the lock.
 */
#include "startup/InstanceLock.h"

#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

int InstanceLock::Acquire(const std::string& folder, std::string& error)
{
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueFd fd(dir.Valid() ? OpenPrivateFile(dir.Get(), kFileName, O_CREAT) : -1);
    if (!fd.Valid()) {
        error = folder + "/" + kFileName + ": cannot be opened: " + OpenErrorText(errno);
        return -1;
    }
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? kAlreadyRunning
                                     : folder + "/" + kFileName + ": cannot be locked: " + std::strerror(errno);
        return -1;
    }
    fd_ = std::move(fd);
    return 0;
}
