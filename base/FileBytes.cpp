/*
 * Opens a path, checks the open descriptor and reads as many bytes as its size said at that
 * moment. The checks ask the descriptor rather than the path, so they describe the very file that
 * is then read. The caller's bytes change only on success; a failure sets reason instead.
 */
#include "base/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason, size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    int result = -1;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > limit) {
        reason = "larger than " + std::to_string(limit) + " bytes";
    } else {
        std::string read(static_cast<size_t>(info.st_size), '\0');
        size_t done = 0;
        result = 0;
        while (done < read.size()) {
            // A read may deliver less than asked for, so done marks where the next one goes on.
            // What is appended beyond the first size is not read.
            const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                result = -1;
                break;
            }
            if (n == 0)
                break; // shrank meanwhile: what is there is the file
            done += static_cast<size_t>(n);
        }
        read.resize(done);
        if (result == 0)
            bytes = std::move(read);
    }
    ::close(fd);
    return result;
}
