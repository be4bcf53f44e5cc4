/*
 * Checks how a value is sealed with a key kept in a file, how it is read back, and what is
 * demanded of that file and its folder. Protect makes a missing key while Unprotect merely reads
 * one, so a test that needs a sealed value calls Protect first. A failed Protect returns -1 and
 * leaves its output alone; a failed Unprotect returns an empty string. LastError then tells the
 * reason.
 */
#include "config/ProtectedValue.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// 32 hexadecimal characters, the form IsPlainDigest accepts, so it serves both as a value to seal
// and as one stored plain.
constexpr const char* kDigest = "0123456789ABCDEF0123456789ABCDEF";

// The mask keeps the nine permission bits and drops the file type, so the result compares directly
// with 0600 or 0700. If stat fails, the zeroed struct gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(ProtectedValueTest, SealsWithAPrivateKeyMadeOnFirstNeed)
{
    TempDir dir;
    const std::string keyPath = dir.File("kestrune/password.key");
    ProtectedValue value(keyPath);

    // Reading never makes a key.
    EXPECT_EQ(value.Unprotect("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCkqKywtLi8w"), "");
    // Has to come before the first Protect, which makes this file.
    EXPECT_FALSE(std::filesystem::exists(keyPath));

    std::string first, second;
    ASSERT_EQ(value.Protect(kDigest, first), 0);
    ASSERT_EQ(value.Protect(kDigest, second), 0);
    EXPECT_EQ(ModeOf(keyPath), 0600u);
    EXPECT_EQ(ModeOf(dir.File("kestrune")), 0700u);
    EXPECT_EQ(first.find(kDigest), std::string::npos);
    EXPECT_NE(first, second) << "each value gets its own nonce";
    EXPECT_FALSE(ProtectedValue::IsPlainDigest(first));

    EXPECT_EQ(value.Unprotect(first), kDigest);
    // A new object has no key in memory, so success here depends on the file.
    EXPECT_EQ(ProtectedValue(keyPath).Unprotect(second), kDigest) << "the key is read back from its file";
}

TEST(ProtectedValueTest, AnotherUsersKeyOrADamagedValueReadsEmpty)
{
    TempDir dir;
    ProtectedValue mine(dir.File("mine/password.key"));
    ProtectedValue theirs(dir.File("theirs/password.key"));
    std::string sealed, other;
    ASSERT_EQ(mine.Protect(kDigest, sealed), 0);
    ASSERT_EQ(theirs.Protect(kDigest, other), 0);

    std::string flipped = sealed;
    // The choice guarantees a real change, since writing a fixed 'A' would do nothing where an 'A'
    // already stood. Both letters belong to the base64 alphabet, so the value still decodes and
    // has to be refused for its content.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    // The first value is intact but sealed with the other key. The last has 31 hexadecimal
    // characters, one too few for a plain digest, so it must not be passed through as one.
    for (const std::string& stored : {other, flipped, sealed.substr(0, 40), std::string("not base64 at all!"),
                                      std::string("0123456789ABCDEF0123456789ABCDE")})
        EXPECT_EQ(mine.Unprotect(stored), "") << stored;
}

TEST(ProtectedValueTest, ThirtyTwoHexCharactersOfEitherCaseAreAPlainDigest)
{
    TempDir dir;
    ProtectedValue value(dir.File("k/password.key"));
    for (const char* digest : {kDigest, "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789ABCDEF"}) {
        EXPECT_TRUE(ProtectedValue::IsPlainDigest(digest));
        // A digest stored plain comes back as it stands, with its letter case kept, although no
        // key has been made in this folder.
        EXPECT_EQ(value.Unprotect(digest), digest);
    }
    // The first has a G in last place, the second has 33 characters.
    for (const char* other : {"0123456789ABCDEF0123456789ABCDEG", "0123456789ABCDEF0123456789ABCDEF0", ""})
        EXPECT_FALSE(ProtectedValue::IsPlainDigest(other)) << other;
}

TEST(ProtectedValueTest, ProtectFailsWhenNoKeyCanBeMade)
{
    TempDir dir;
    // A regular file where a folder is needed stops the key from being made even for root, whom
    // permission bits would not hold back.
    WriteFile(dir.File("blocked"), "a file where the key folder should be");
    ProtectedValue value(dir.File("blocked/kestrune/password.key"));
    std::string stored = "unchanged";
    EXPECT_EQ(value.Protect(kDigest, stored), -1);
    EXPECT_EQ(stored, "unchanged");
}

TEST(ProtectedValueTest, AKeyOrFolderThatIsNotTheUsersAloneIsRefusedNeverUsed)
{
    // The expected messages below spell this number out, so the two have to change together.
    constexpr uid_t kOtherUser = 4242;
    using Spoil = std::function<bool(const std::string& folder, const std::string& key)>;
    // Renames the target and puts a link to it in its place. The path still leads to the same good
    // key, so the link itself must be the reason for the refusal.
    auto moveAside = [](const std::string& path) {
        return ::rename(path.c_str(), (path + ".real").c_str()) == 0 &&
               ::symlink((path + ".real").c_str(), path.c_str()) == 0;
    };
    // A spoil function makes one change to a good folder and key and returns false, with errno
    // set, when the system does not allow it. says is the part of LastError that names the culprit
    // and the reason.
    const struct {
        const char* what;
        Spoil spoil;
        const char* says;
    } cases[] = {
        {"key open to others", [](auto&, auto& key) { return ::chmod(key.c_str(), 0640) == 0; },
         "password.key: is open to other users (mode 0640)"},
        {"folder open to others", [](auto& folder, auto&) { return ::chmod(folder.c_str(), 0755) == 0; },
         "kestrune: is open to other users (mode 0755)"},
        {"key of another user", [](auto&, auto& key) { return ::chown(key.c_str(), kOtherUser, -1) == 0; },
         "password.key: belongs to another user (uid 4242)"},
        {"folder of another user",
         [](auto& folder, auto&) { return ::chown(folder.c_str(), kOtherUser, -1) == 0; },
         "kestrune: belongs to another user (uid 4242)"},
        {"key is a link", [&](auto&, auto& key) { return moveAside(key); },
         "password.key: a symbolic link is in its place"},
        {"folder is a link", [&](auto& folder, auto&) { return moveAside(folder); },
         "kestrune: a symbolic link is in its place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.File("kestrune");
        const std::string keyPath = folder + "/password.key";
        std::string sealed;
        // The key is made in good order first, so the spoiling below is the one thing that can
        // make the later calls fail.
        ASSERT_EQ(ProtectedValue(keyPath).Protect(kDigest, sealed), 0);
        const std::string key = ReadFile(keyPath);
        if (!c.spoil(folder, keyPath))
            GTEST_SKIP() << "cannot set up: " << std::strerror(errno) << " (ownership needs root)";

        // Made after the spoiling, so it cannot rely on a key remembered from before.
        ProtectedValue value(keyPath);
        EXPECT_EQ(value.Unprotect(sealed), "");
        EXPECT_NE(value.LastError().find(c.says), std::string::npos) << value.LastError();
        std::string stored = "unchanged";
        EXPECT_EQ(value.Protect(kDigest, stored), -1);
        EXPECT_EQ(stored, "unchanged");
        EXPECT_NE(value.LastError().find(c.says), std::string::npos) << value.LastError();
        EXPECT_EQ(ReadFile(keyPath), key) << "the refused key is left as it is";
    }
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null value clears the variable. The name is kept as a pointer, so it has to outlive this
    // object, as a literal does. The old value is copied, because setenv may invalidate what
    // getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    // Empty when the variable was not set, which differs from being set to an empty string: the
    // destructor clears it in the first case and restores the empty string in the second.
    std::optional<std::string> old_;
};

TEST(ProtectedValueTest, KeyLivesInTheUsersConfigurationFolder)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A relative XDG_CONFIG_HOME counts as unset, so the second and third rows give the same path.
    // With neither variable there is no path at all.
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/kestrune/password.key"},
        {"relative", "/home/u", "/home/u/.config/kestrune/password.key"},
        {nullptr, "/home/u", "/home/u/.config/kestrune/password.key"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both variables get their old values back at the end of the pass, so no row sees the
        // settings of another.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(ProtectedValue::DefaultKeyPath(), c.expected) << (c.xdg ? c.xdg : "-");
    }
}

} // namespace
