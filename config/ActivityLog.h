#pragma once
// The file side of an account's activity log: logs/<uin>/<YYYY-MM-DD>.txt
// under the program's working folder, chosen once when the account is bound
// to its panel and appended to for as long as the panel lives.

#include <cstdint>
#include <mutex>
#include <string>

class IClock;

class ActivityLog {
public:
    explicit ActivityLog(IClock& clock) : clock_(clock) {}
    ~ActivityLog();
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    // Opens (creating when missing, never truncating) the file of today's
    // local date for uin under workDir. 0, or -1 when the folders or the file
    // cannot be made: the log then goes on without a file.
    int Open(const std::string& workDir, uint32_t uin);
    bool IsOpen() const { return fd_ >= 0; }

    // Stamps text with the local time "[%H:%M:%S] ", appends the line and
    // CR LF to the file when one is open, and returns the stamped line for
    // the panel's list. Lines of concurrent writers never interleave.
    std::string Append(const std::string& text);

private:
    std::string LocalTime(const char* format) const;

    IClock& clock_;
    std::mutex lock_;
    int fd_ = -1;
};
