// Which folders the program uses, decided from its own place and the
// environment, and the first start of an installed program.

#include "config/UserFolders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// Paths in a case start with "@", which stands for the case's own folder:
// the program lies in @/opt/bin, the home in @/home.
struct FolderCase {
    const char* name;
    const char* marker; // written beside the program; null for none
    std::map<std::string, std::string> env;
    UserFolders::Mode mode;
    std::string config;
    std::string data; // "." is the working folder
    std::string key;
    std::string game;
};

std::string At(const std::string& root, const std::string& pattern)
{
    return pattern.rfind('@', 0) == 0 ? root + pattern.substr(1) : pattern;
}

EnvLookup Lookup(const std::map<std::string, std::string>& env)
{
    return [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
}

TEST(UserFoldersTest, DecidesEachModeFromTheProgramsPlaceAndTheEnvironment)
{
    const std::string key = "@/home/.config/kestrune/password.key";
    const std::vector<FolderCase> cases = {
        {"build folder", UserFolders::kBuildMarker, {{"HOME", "@/home"}}, UserFolders::Mode::Build, "config.xml", ".",
         key, "."},
        {"portable marker", UserFolders::kPortableMarker, {{"HOME", "@/home"}, {"XDG_DATA_HOME", "@/d"}},
         UserFolders::Mode::Portable, "@/opt/bin/config.xml", "@/opt/bin", key, "@/opt/bin"},
        {"installed, XDG set", nullptr, {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/c"}, {"XDG_DATA_HOME", "@/d/"}},
         UserFolders::Mode::Installed, "@/c/kestrune/config.xml", "@/d/kestrune", "@/c/kestrune/password.key",
         "@/opt/share/kestrune"},
        {"installed, XDG unset", nullptr, {{"HOME", "@/home"}}, UserFolders::Mode::Installed,
         "@/home/.config/kestrune/config.xml", "@/home/.local/share/kestrune", key, "@/opt/share/kestrune"},
        // A relative or empty XDG folder is no folder at all: the home's is used.
        {"installed, XDG relative", nullptr, {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "c"}, {"XDG_DATA_HOME", ""}},
         UserFolders::Mode::Installed, "@/home/.config/kestrune/config.xml", "@/home/.local/share/kestrune", key,
         "@/opt/share/kestrune"},
        {"installed, neither XDG nor HOME", nullptr, {}, UserFolders::Mode::Installed, "", "", "",
         "@/opt/share/kestrune"},
    };
    TempDir root;
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = root.File(c.name);
        fs::create_directories(at + "/opt/bin");
        if (c.marker != nullptr)
            WriteFile(at + "/opt/bin/" + c.marker, "");
        std::map<std::string, std::string> env;
        for (const auto& [name, value] : c.env)
            env[name] = At(at, value);
        // A trailing slash on the program's folder changes nothing.
        const UserFolders folders = UserFolders::Decide({at + "/opt/bin/", "../share/kestrune", Lookup(env)});
        EXPECT_EQ(folders.FolderMode(), c.mode);
        EXPECT_EQ(folders.ConfigFile(), At(at, c.config));
        EXPECT_EQ(folders.DataFolder(), At(at, c.data));
        EXPECT_EQ(folders.KeyFile(), At(at, c.key));
        EXPECT_EQ(folders.GameDataFolder(), At(at, c.game));
        EXPECT_EQ(folders.UpdateFolder(), c.mode == UserFolders::Mode::Installed ? "" : At(at, c.data));
    }
}

TEST(UserFoldersTest, TheLogsAndTheHistoryLieInTheDataFolder)
{
    const std::map<std::string, std::string> env{{"HOME", "/home/u"}};
    const UserFolders installed = UserFolders::Decide({"/usr/bin", "../share/kestrune", Lookup(env)});
    EXPECT_EQ(installed.LogFolder(), "/home/u/.local/share/kestrune/logs");
    EXPECT_EQ(installed.HistoryFile(), "/home/u/.local/share/kestrune/history.db");
    EXPECT_EQ(installed.GameDataFolder(), "/usr/share/kestrune");
}

class InstalledFirstStart : public ::testing::Test {
protected:
    InstalledFirstStart()
    {
        fs::create_directories(root.File("usr/bin"));
        fs::create_directories(root.File("usr/share/kestrune"));
        WriteFile(root.File("usr/share/kestrune/config.xml"), "<shipped/>");
        env = {{"HOME", root.File("home")}};
    }
    UserFolders Folders() const { return UserFolders::Decide({root.File("usr/bin"), "../share/kestrune", Lookup(env)}); }
    static mode_t Mode(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    TempDir root;
    std::map<std::string, std::string> env;
};

TEST_F(InstalledFirstStart, CopiesTheShippedConfigIntoPrivateFoldersOnce)
{
    const UserFolders folders = Folders();
    std::string error;
    ASSERT_EQ(folders.Prepare(error), 0) << error;
    EXPECT_EQ(ReadFile(folders.ConfigFile()), "<shipped/>");
    EXPECT_EQ(Mode(folders.ConfigFile()), 0600u);
    EXPECT_EQ(Mode(root.File("home/.config/kestrune")), 0700u);
    EXPECT_EQ(Mode(folders.DataFolder()), 0700u);
    // What the user saved since is theirs: a later start copies nothing.
    WriteFile(folders.ConfigFile(), "<saved/>");
    ASSERT_EQ(folders.Prepare(error), 0) << error;
    EXPECT_EQ(ReadFile(folders.ConfigFile()), "<saved/>");
}

TEST_F(InstalledFirstStart, RefusesWhatItCannotUse)
{
    std::string error;
    // Without a shipped config.xml there is nothing to start from.
    fs::remove(root.File("usr/share/kestrune/config.xml"));
    EXPECT_EQ(Folders().Prepare(error), -1);
    EXPECT_NE(error.find("usr/share/kestrune/config.xml"), std::string::npos) << error;
    // A data folder that others may enter is not the user's private one.
    fs::create_directories(root.File("home/.local/share/kestrune"));
    ::chmod(root.File("home/.local/share/kestrune").c_str(), 0755);
    EXPECT_EQ(Folders().Prepare(error), -1);
    EXPECT_NE(error.find(".local/share/kestrune"), std::string::npos) << error;
    // Nowhere to keep anything.
    env.clear();
    EXPECT_EQ(Folders().Prepare(error), -1);
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

TEST(UserFoldersTest, ABuildOrPortableCopyPreparesNothing)
{
    TempDir root;
    WriteFile(root.File(UserFolders::kPortableMarker), "");
    const UserFolders folders = UserFolders::Decide({root.Path(), "../share/kestrune", Lookup({})});
    std::string error;
    EXPECT_EQ(folders.Prepare(error), 0);
    EXPECT_EQ(root.Names(), std::set<std::string>{UserFolders::kPortableMarker});
}

} // namespace
