/*
 * Reads a zip held in memory through minizip, whose file calls are answered by callbacks over the
 * caller's bytes. The constructor opens the archive, List walks its directory, checks the bounds
 * and keeps each entry's position and declared size, and Read uses these to find and check one
 * entry's content. List must therefore succeed before Read can open an entry. EntryProblem stands
 * apart: neither List nor Read calls it, so whoever writes entries out has to.
 */
#include "update/ArchiveReader.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The zip file as a read-only stream over the bytes in memory.
struct MemoryStream {
    std::string_view bytes;
    // At most bytes.size(): seeks past the end are refused and reads are cut short.
    uint64_t position = 0;
};

voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int)
{
    static_cast<MemoryStream*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    // Asked for 32 bytes at position 90 of 100, this leaves 10 and the read returns 10; at the end
    // it returns 0.
    const uint64_t left = memory->bytes.size() - std::min<uint64_t>(memory->position, memory->bytes.size());
    const uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
    std::memcpy(buffer, memory->bytes.data() + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = memory->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = memory->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // The offset is unsigned, so it is bounded alone first, which keeps base + offset from
    // wrapping to a small number. From position 40 of 100, an offset of 60 lands on the end and is
    // accepted, 61 is refused.
    if (offset > memory->bytes.size() || base + offset > memory->bytes.size())
        return -1;
    memory->position = base + offset;
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf)
{
    return 0;
}

constexpr uLong kHostUnix = 3;
constexpr uLong kHostMac = 19;
constexpr uLong kDosDirectory = 0x10;
constexpr uLong kEncrypted = 0x1;

ArchiveEntry MakeEntry(const unz_file_info64& info, std::string name)
{
    ArchiveEntry entry;
    entry.name = std::move(name);
    entry.size = info.uncompressed_size;
    // The high byte of the version field names the system that made the entry; for Unix and Mac
    // the upper half of the attributes is a file mode. Version 0x0314 gives host 3, and attributes
    // 0x81ED0000 then give mode 0100755, a plain executable file.
    const uLong host = info.version >> 8;
    const mode_t mode = (host == kHostUnix || host == kHostMac) ? static_cast<mode_t>(info.external_fa >> 16) : 0;
    const bool folder = entry.name.ends_with('/') || (info.external_fa & kDosDirectory) != 0;
    // Tested before the folder case, so that a link whose name ends in a slash is still Other. A
    // mode without type bits decides nothing, and the kind stays File unless the name or the DOS
    // flag says folder.
    if ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
        entry.kind = ArchiveEntry::Kind::Other;
    else if (folder || S_ISDIR(mode))
        entry.kind = ArchiveEntry::Kind::Directory;
    entry.executable = (mode & 0111) != 0;
    return entry;
}

bool IsDriveLetter(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

std::string PartProblem(std::string_view name)
{
    size_t start = 0;
    while (start < name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "a name with an empty, \".\" or \"..\" part";
        start = end + 1;
    }
    return {};
}

} // namespace

std::string EntryProblem(const ArchiveEntry& entry)
{
    std::string_view name = entry.name;
    if (entry.kind == ArchiveEntry::Kind::Other)
        return "a link, device, pipe or socket";
    if (name.empty() || name.front() == '/')
        return "an absolute or empty name";
    if (IsDriveLetter(name))
        return "a name with a drive letter";
    // Where char is signed, bytes from 0x80 up are negative; the c >= 0 test keeps them from
    // counting as control characters, so UTF-8 names pass.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c == '\\' || (c >= 0 && c < 0x20) || c == 0x7f; }))
        return "a name with a backslash or a control character";
    if (entry.kind == ArchiveEntry::Kind::Directory && name.ends_with('/'))
        name.remove_suffix(1);
    return PartProblem(name);
}

struct ArchiveReader::Impl {
    // minizip is given this address as its opaque pointer, so the stream must not move while file
    // is open; it lives in the heap-held Impl for that.
    MemoryStream stream;
    unzFile file = nullptr;
    std::vector<unz64_file_pos> positions;
    std::vector<uint64_t> sizes;
};

ArchiveReader::ArchiveReader(std::string_view bytes) : impl_(std::make_unique<Impl>())
{
    impl_->stream.bytes = bytes;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = &impl_->stream;
    // The name only reaches OpenStream, which ignores it. Bytes that are no zip leave file null,
    // which List reports.
    impl_->file = unzOpen2_64("update.zip", &functions);
}

ArchiveReader::~ArchiveReader()
{
    if (impl_->file != nullptr)
        unzClose(impl_->file);
}

int ArchiveReader::List(std::vector<ArchiveEntry>& out, std::string& reason)
{
    unz_global_info64 global{};
    if (impl_->file == nullptr || unzGetGlobalInfo64(impl_->file, &global) != UNZ_OK) {
        reason = "not a zip archive";
        return -1;
    }
    if (global.number_entry > kMaxEntries) {
        reason = "more than " + std::to_string(kMaxEntries) + " entries";
        return -1;
    }
    std::vector<ArchiveEntry> entries;
    std::vector<unz64_file_pos> positions;
    std::vector<uint64_t> sizes;
    std::array<char, 65536> name{};
    uint64_t total = 0;
    for (int status = unzGoToFirstFile(impl_->file); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(impl_->file)) {
        unz_file_info64 info{};
        unz64_file_pos position{};
        if (status != UNZ_OK ||
            unzGetCurrentFileInfo64(impl_->file, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(impl_->file, &position) != UNZ_OK) {
            reason = "a damaged zip directory";
            return -1;
        }
        if ((info.flag & kEncrypted) != 0) {
            reason = "an encrypted entry";
            return -1;
        }
        total += info.uncompressed_size;
        // The directory's own count may be untrue, so entries are counted again here. A single
        // size is tested beside the total because a huge one could wrap the sum back below the
        // bound.
        if (info.uncompressed_size > kMaxUnpacked || total > kMaxUnpacked || entries.size() == kMaxEntries) {
            reason = "unpacks to more than the bounds allow";
            return -1;
        }
        entries.push_back(MakeEntry(info, std::string(name.data(), std::min<size_t>(info.size_filename, name.size()))));
        positions.push_back(position);
        sizes.push_back(info.uncompressed_size);
    }
    // Handed over after the whole walk, so a failed listing leaves out and the kept positions as
    // they were.
    impl_->positions = std::move(positions);
    impl_->sizes = std::move(sizes);
    out = std::move(entries);
    return 0;
}

int ArchiveReader::Read(size_t index, const Sink& sink, std::string& reason)
{
    // The index test comes first: without a successful List there are no positions, and a null
    // file is not touched.
    if (index >= impl_->positions.size() || unzGoToFilePos64(impl_->file, &impl_->positions[index]) != UNZ_OK ||
        unzOpenCurrentFile(impl_->file) != UNZ_OK) {
        reason = "an entry that does not open";
        return -1;
    }
    std::array<char, 65536> buffer{};
    int got = 0;
    int stopped = 0;
    uint64_t total = 0;
    while (stopped == 0 && (got = unzReadCurrentFile(impl_->file, buffer.data(), buffer.size())) > 0) {
        total += static_cast<uint64_t>(got);
        stopped = sink(buffer.data(), static_cast<size_t>(got));
    }
    // The reader stops at the declared size, and checks the checksum only
    // when it got there: a short entry must be caught by its count.
    const int closed = unzCloseCurrentFile(impl_->file);
    if (stopped != 0) {
        reason = "stopped";
        return -1;
    }
    if (got < 0 || closed != UNZ_OK || total != impl_->sizes[index]) {
        reason = "a damaged entry";
        return -1;
    }
    return 0;
}
