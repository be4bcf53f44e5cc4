#pragma once
// One program per working folder: two would save config.xml over each other
// and write the same log files. The first holds an flock on vendra.lock in
// the folder for its whole life (the system drops it when the process ends,
// however it ends); a second finds it taken and ends before writing anything.

#include "base/UniqueFd.h"

#include <string>

class InstanceLock {
public:
    // What a second program is told.
    static constexpr const char* kAlreadyRunning = "程序已在运行，请勿重复启动";
    static constexpr const char* kFileName = "vendra.lock";

    // Takes the lock of `folder`. 0, or -1 with error: kAlreadyRunning when
    // another program holds it, else the file and why it cannot be used.
    int Acquire(const std::string& folder, std::string& error);

private:
    UniqueFd fd_;
};
