#pragma once
// Reads a whole regular file. Folders, devices and files over the limit are
// refused with a reason instead of being read (reading a folder through a
// stream throws, and a device may never end).

#include <cstddef>
#include <string>

// 0 with bytes filled, or -1 with reason saying why ("Is a directory", ...).
int ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason,
                  size_t limit = size_t{64} << 20);
