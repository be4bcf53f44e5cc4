// config.xml as arbitrary bytes: loading must refuse or accept it cleanly,
// and saving whatever loaded must not trip over the document's shape.

#include "config/CGameConfig.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <string_view>

namespace {

// Syncing every run would only slow the fuzzer down.
class NoSyncOps : public FileOps {
public:
    int Sync(int) override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Saves go to a folder of their own, removed when the fuzzer ends.
    static const TempDir folder;
    static NoSyncOps ops;
    CGameConfig config(folder.File("config.xml"), folder.File("password.key"), ops);
    if (config.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size)) == 0) {
        config.GetSettings(123456).shelf_type[0] = 0;
        config.last_passwd = "0123456789ABCDEF0123456789ABCDEF";
        config.Save();
    }
    return 0;
}
