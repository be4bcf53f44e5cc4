#include "config/UserFolders.h"

#include "base/FileBytes.h"
#include "base/PrivateFiles.h"
#include "base/UniqueFd.h"
#include "config/AtomicFile.h"
#include "config/ProtectedValue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kAppFolder = "/kestrune";
constexpr const char* kConfigName = "config.xml";

bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Without "..", "." or a trailing slash, so that the names built on it are
// the ones the user reads back.
std::string Normal(const std::string& path)
{
    std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal.string();
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path().string();
}

// Makes `path` and the folders above it that are missing; the last one is
// the program's own and private to the user.
int MakePrivateFolder(const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = path + ": cannot be made: " + std::strerror(errno);
        return -1;
    }
    const UniqueFd folder(OpenFolderNoFollow(AT_FDCWD, path.c_str()));
    std::string reason;
    if (!folder.Valid())
        reason = OpenErrorText(errno);
    else if (CheckPrivate(folder.Get(), reason) == 0)
        return 0;
    error = path + ": " + reason;
    return -1;
}

} // namespace

std::string FileIn(const std::string& folder, const char* name)
{
    return folder == "." ? std::string(name) : folder + "/" + name;
}

std::string XdgBaseFolder(const EnvLookup& env, const char* name, const char* fallback)
{
    const char* given = env(name);
    if (given != nullptr && given[0] == '/')
        return Normal(given);
    const char* home = env("HOME");
    if (home != nullptr && home[0] == '/')
        return Normal(std::string(home) + "/" + fallback);
    return {};
}

UserFolders UserFolders::Decide(const FolderSurroundings& around)
{
    UserFolders folders;
    folders.key_file_ = ProtectedValue::DefaultKeyPath(around.env);
    const std::string program = Normal(around.program_folder);
    if (IsFile(program + "/" + kPortableMarker) || IsFile(program + "/" + kBuildMarker)) {
        // A build runs in whatever folder it is started in, as its tests and
        // scripts lay it out (and change it); a portable copy may be started
        // from anywhere and keeps to its own folder.
        const bool build = !IsFile(program + "/" + kPortableMarker);
        folders.mode_ = build ? Mode::Build : Mode::Portable;
        folders.data_folder_ = build ? std::string(".") : program;
        folders.game_data_ = folders.data_folder_;
        folders.config_file_ = FileIn(folders.data_folder_, kConfigName);
        return folders;
    }
    folders.mode_ = Mode::Installed;
    folders.game_data_ = Normal(program + "/" + around.data_from_program);
    const std::string config = XdgBaseFolder(around.env, "XDG_CONFIG_HOME", ".config");
    const std::string data = XdgBaseFolder(around.env, "XDG_DATA_HOME", ".local/share");
    folders.config_file_ = config.empty() ? std::string() : config + kAppFolder + "/" + kConfigName;
    folders.data_folder_ = data.empty() ? std::string() : data + kAppFolder;
    return folders;
}

const UserFolders& UserFolders::Current()
{
    // The build says where the installation puts the shared data.
    static const UserFolders folders = Decide({ProgramFolder(), VENDRA_DATA_FROM_PROGRAM, std::getenv});
    return folders;
}

int UserFolders::Prepare(std::string& error) const
{
    if (!Installed())
        return 0;
    if (config_file_.empty() || data_folder_.empty()) {
        error = "no folder for the user's files: neither XDG_CONFIG_HOME, XDG_DATA_HOME nor HOME names one";
        return -1;
    }
    const std::string configFolder = std::filesystem::path(config_file_).parent_path().string();
    if (MakePrivateFolder(configFolder, error) != 0 || MakePrivateFolder(data_folder_, error) != 0)
        return -1;
    struct stat info {};
    if (::lstat(config_file_.c_str(), &info) == 0 || errno != ENOENT)
        return 0; // the user's own, whatever it is: loading it tells what is wrong
    const std::string shipped = FileIn(game_data_, kConfigName);
    std::string bytes;
    std::string reason;
    if (ReadFileBytes(shipped, bytes, reason) != 0) {
        error = shipped + ": " + reason;
        return -1;
    }
    // Create, not Commit: a second program starting at the same moment
    // must not replace what the first one copied and maybe saved already.
    if (AtomicFile(config_file_).Create(bytes, 0600) != 0 && errno != EEXIST) {
        error = config_file_ + ": cannot be written: " + std::strerror(errno);
        return -1;
    }
    return 0;
}

std::string UserFolders::Describe() const
{
    const char* mode = mode_ == Mode::Installed ? "installed"
                       : mode_ == Mode::Portable ? "portable (a file named \"portable\" beside the program)"
                                                 : "the build's, in the working folder";
    const auto shown = [](const std::string& path) {
        std::error_code ec;
        return path.empty() ? std::string("(none: HOME is not set)") : Normal(std::filesystem::absolute(path, ec).string());
    };
    return std::string("Folders in use: ") + mode + "\n" +
           "  config.xml    " + shown(config_file_) + "\n" +
           "  logs          " + shown(data_folder_.empty() ? data_folder_ : LogFolder()) + "\n" +
           "  history       " + shown(data_folder_.empty() ? data_folder_ : HistoryFile()) + "\n" +
           "  password key  " + shown(key_file_) + "\n" +
           "  game data     " + shown(game_data_) + "\n";
}
