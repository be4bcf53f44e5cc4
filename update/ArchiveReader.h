#pragma once
// The update archive, read as a zip from the verified bytes in memory: its
// entries in archive order with what they are, and each entry's content.
// The archive is bounded before anything is unpacked: so many entries and so
// many unpacked bytes at most, each entry no longer than it declares.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveEntry {
    enum class Kind { File, Directory, Other }; // Other: a link, device, pipe or socket
    std::string name;                            // as stored, "/" between parts
    Kind kind = Kind::File;
    bool executable = false;
    uint64_t size = 0; // the unpacked size it declares
};

// Why an entry must not be written anywhere: an absolute name, a drive
// letter, an empty, "." or ".." part, a backslash or a control character,
// or an entry that is not a plain file or folder. Empty when it may be.
std::string EntryProblem(const ArchiveEntry& entry);

class ArchiveReader {
public:
    static constexpr size_t kMaxEntries = 10000;
    static constexpr uint64_t kMaxUnpacked = 512ull * 1024 * 1024;

    // The bytes stay the caller's and must outlive the reader.
    explicit ArchiveReader(std::string_view bytes);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Lists the entries. 0, or -1 with `reason` for bytes that are no zip,
    // encrypted entries, or an archive beyond the bounds.
    int List(std::vector<ArchiveEntry>& out, std::string& reason);

    // Hands the content of entry `index` (of List) to `sink` piece by piece.
    // A sink that returns non-zero stops the reading. 0 when the whole entry
    // came out with its declared size and checksum; -1 otherwise.
    using Sink = std::function<int(const char* data, size_t size)>;
    int Read(size_t index, const Sink& sink, std::string& reason);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
