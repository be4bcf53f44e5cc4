#pragma once
// The lines of one activity log list, kept as compactly as plain text
// allows: UTF-8 bytes packed into fixed-size chunks (a line never spans
// two), one 32-bit offset per line, and per chunk the number of its first
// line. A line costs its own bytes and about four more, with no per-line
// allocation, so that a list that is never capped stays cheap. Lines are
// numbered oldest first; the list model maps rows to them newest first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class LogLines {
public:
    static constexpr size_t kChunkBytes = 256 * 1024;

    void Append(std::string_view line);
    std::string_view Line(size_t index) const;
    size_t Count() const { return starts_.size(); }
    void Clear();
    // Bytes held for the lines, free room of the chunks and the index included.
    size_t MemoryBytes() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        size_t first_line = 0;
    };

    Chunk& ChunkFor(size_t bytes);
    size_t ChunkOf(size_t index) const;

    std::vector<Chunk> chunks_;
    std::vector<uint32_t> starts_;
};
