#include "ui/LogLines.h"

#include <algorithm>
#include <cstring>

namespace {

// The index grows by a quarter at a time rather than doubling, so that its
// unused room stays small next to the text of a very long log.
template <typename T>
void Reserve(std::vector<T>& items, size_t minimum)
{
    if (items.capacity() < minimum)
        items.reserve(std::max(minimum, items.capacity() + items.capacity() / 4 + 256));
}

} // namespace

LogLines::Chunk& LogLines::ChunkFor(size_t bytes)
{
    if (!chunks_.empty() && chunks_.back().capacity - chunks_.back().used >= bytes)
        return chunks_.back();
    Reserve(chunks_, chunks_.size() + 1);
    Chunk& chunk = chunks_.emplace_back();
    // A line longer than a chunk gets a chunk of its own size.
    chunk.capacity = std::max(kChunkBytes, bytes);
    chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.capacity);
    chunk.first_line = starts_.size();
    return chunk;
}

void LogLines::Append(std::string_view line)
{
    Chunk& chunk = ChunkFor(line.size());
    std::memcpy(chunk.bytes.get() + chunk.used, line.data(), line.size());
    Reserve(starts_, starts_.size() + 1);
    starts_.push_back(static_cast<uint32_t>(chunk.used));
    chunk.used += line.size();
}

size_t LogLines::ChunkOf(size_t index) const
{
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                        [](size_t line, const Chunk& chunk) { return line < chunk.first_line; });
    return static_cast<size_t>(after - chunks_.begin()) - 1;
}

std::string_view LogLines::Line(size_t index) const
{
    const size_t c = ChunkOf(index);
    const Chunk& chunk = chunks_[c];
    const bool lastInChunk = index + 1 == starts_.size() || (c + 1 < chunks_.size() && chunks_[c + 1].first_line == index + 1);
    const size_t end = lastInChunk ? chunk.used : starts_[index + 1];
    return {chunk.bytes.get() + starts_[index], end - starts_[index]};
}

void LogLines::Clear()
{
    std::vector<Chunk>().swap(chunks_);
    std::vector<uint32_t>().swap(starts_);
}

size_t LogLines::MemoryBytes() const
{
    size_t bytes = chunks_.capacity() * sizeof(Chunk) + starts_.capacity() * sizeof(uint32_t);
    for (const Chunk& chunk : chunks_)
        bytes += chunk.capacity;
    return bytes;
}
