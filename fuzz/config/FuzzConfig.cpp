// config.xml as arbitrary bytes: loading must refuse or accept it cleanly,
// and saving whatever loaded must not trip over the document's shape.

#include "config/CGameConfig.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Syncing every run would only slow the fuzzer down.
class NoSyncOps : public AtomicFile::Ops {
public:
    int Sync(int) override { return 0; }
};

// Saves go to a folder of their own, removed when the fuzzer ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-config-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static NoSyncOps ops;
    CGameConfig config(folder.File("config.xml"), folder.File("password.key"), ops);
    if (config.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size)) == 0) {
        config.GetSettings(123456).shelf_type[0] = 0;
        config.last_passwd = "0123456789ABCDEF0123456789ABCDEF";
        config.Save();
    }
    return 0;
}
