// config.xml as arbitrary bytes: loading must refuse or accept it cleanly,
// and saving whatever loaded must not trip over the document's shape.

#include "config/CGameConfig.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Saves go to a scratch folder; syncing every run would only slow the fuzzer.
class NoSyncOps : public AtomicFile::Ops {
public:
    int Sync(int) override { return 0; }
};

std::string ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-config-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = ScratchFolder();
    static NoSyncOps ops;
    CGameConfig config(folder + "/config.xml", folder + "/password.key", ops);
    if (config.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size)) == 0) {
        config.GetSettings(123456).shelf_type[0] = 0;
        config.last_passwd = "0123456789ABCDEF0123456789ABCDEF";
        config.Save();
    }
    return 0;
}
