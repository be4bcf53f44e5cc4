#pragma once
// Where the user's files live, decided once per process and nowhere else.
//
// Beside the program (portable): a build runs in its working folder, as the
// build lays it out (config.xml, xml/, logs/, history.db together), and a
// copy whose folder holds a file named "portable" keeps everything in the
// program's own folder. Installed: config.xml in $XDG_CONFIG_HOME/kestrune/,
// the logs and the round history in $XDG_DATA_HOME/kestrune/, the game data
// read from the installation's share/kestrune/, which also holds the
// config.xml copied for the user at the first start. The password key is the
// same file in every mode.

#include <functional>
#include <string>

// `name` in `folder`, named plainly when the folder is the working folder.
std::string FileIn(const std::string& folder, const char* name);

using EnvLookup = std::function<const char*(const char*)>;

// An XDG base folder: the variable `name` when it holds an absolute path
// (a relative one is ignored, as the XDG rules say), else $HOME/`fallback`;
// empty when neither is known.
std::string XdgBaseFolder(const EnvLookup& env, const char* name, const char* fallback);

// What decides the folders; tests give their own.
struct FolderSurroundings {
    std::string program_folder;
    // Where the installation keeps its shared data, relative to the program's folder.
    std::string data_from_program = "../share/kestrune";
    EnvLookup env;
};

class UserFolders {
public:
    enum class Mode { Build, Portable, Installed };

    static constexpr const char* kPortableMarker = "portable";
    // Written by the build beside the programs it makes.
    static constexpr const char* kBuildMarker = "kestrune-build-folder";

    static UserFolders Decide(const FolderSurroundings& around);
    // This process's folders: the program's own place, the working folder
    // and the environment at the first call.
    static const UserFolders& Current();

    Mode FolderMode() const { return mode_; }
    bool Installed() const { return mode_ == Mode::Installed; }
    const std::string& ConfigFile() const { return config_file_; }
    // logs/, history.db, the lock that keeps a second program out; "." for
    // the working folder, where the names below are relative.
    const std::string& DataFolder() const { return data_folder_; }
    std::string LogFolder() const { return InData("logs"); }
    std::string HistoryFile() const { return InData("history.db"); }
    // The password key; empty when neither XDG_CONFIG_HOME nor HOME names a folder.
    const std::string& KeyFile() const { return key_file_; }
    // xml/, world.json and accounts.json: read, never written.
    const std::string& GameDataFolder() const { return game_data_; }
    // Where an update unpacks; empty when installed: the system's package
    // manager owns those files.
    std::string UpdateFolder() const { return Installed() ? std::string() : data_folder_; }

    // Installed: makes the private folders (0700) and, at the first start,
    // copies the shipped config.xml to the user's (0600). 0, or -1 with
    // error naming the folder or file and why.
    int Prepare(std::string& error) const;
    // The folders in use, one per line, for --help and the log.
    std::string Describe() const;

private:
    std::string InData(const char* name) const { return FileIn(data_folder_, name); }

    Mode mode_ = Mode::Build;
    std::string config_file_;
    std::string data_folder_;
    std::string key_file_;
    std::string game_data_;
};
