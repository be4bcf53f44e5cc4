// Every reader of what the maker's site sends: the first byte picks the
// reader (version file, signature file, update archive), the rest is the
// text or the archive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update/ArchiveReader.h"
#include "update/Minisign.h"
#include "update/VersionInfo.h"

namespace {

// Lists the archive and reads every entry into nothing, as the unpacking
// would before it writes.
void ReadArchive(std::string_view bytes)
{
    ArchiveReader reader(bytes);
    std::vector<ArchiveEntry> entries;
    std::string reason;
    if (reader.List(entries, reason) != 0)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        EntryProblem(entries[i]);
        reader.Read(i, [](const char*, size_t) { return 0; }, reason);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        VersionInfo info;
        if (info.Read(body) == 0)
            info.OffersUpdate();
        break;
    }
    case 1: {
        MinisignSignature signature;
        MinisignKey key;
        std::string reason;
        if (ParseMinisignSignature(body, signature) == 0)
            VerifyMinisign(key, signature, body, reason);
        break;
    }
    default:
        ReadArchive(body);
        break;
    }
    return 0;
}
