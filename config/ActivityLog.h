#pragma once
// The file side of an account's activity log: logs/<uin>/<YYYY-MM-DD>.txt
// under the program's working folder, chosen once when the account is bound
// to its panel and appended to for as long as the panel lives. The folders
// and the file are the user's alone (0700, 0600) and are never reached
// through a symbolic link, not even a linked `logs` folder.

#include "config/FileOps.h"

#include <cstdint>
#include <mutex>
#include <string>

class IClock;

class ActivityLog {
public:
    explicit ActivityLog(IClock& clock, FileOps& ops = FileOps::System()) : clock_(clock), ops_(ops) {}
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

    // What went wrong with the file (it could not be opened, a line could
    // not be written), naming the file and the reason; empty when nothing
    // new did. Each failure is handed out once: writes that go on failing
    // add nothing until one succeeds again.
    std::string TakeFailure();

private:
    std::string LocalTime(const char* format) const;
    void Failed(const std::string& what);

    IClock& clock_;
    FileOps& ops_;
    std::mutex lock_;
    int fd_ = -1;
    std::string name_;    // logs/<uin>/<date>.txt, for the reports
    bool failing_ = false; // the last write failed
    std::string failure_; // not yet handed out
};
