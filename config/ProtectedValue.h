#pragma once
// Keeps stored password digests unreadable to anyone but the user who saved
// them: each digest is sealed with a random per-user key that lives in the
// user's configuration folder, readable by its owner only. A file copied to
// another user or machine keeps its layout but its digests no longer open.
// A key (or its folder) that is a symbolic link, belongs to another user or
// is open to others is refused, not used: whoever could plant or read it
// could open the digests.

#include "config/UserFolders.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

class ProtectedValue {
public:
    // `keyPath`: the key file; made, with its folder, on the first Protect.
    explicit ProtectedValue(std::string keyPath);
    ~ProtectedValue();
    ProtectedValue(const ProtectedValue&) = delete;
    ProtectedValue& operator=(const ProtectedValue&) = delete;

    // $XDG_CONFIG_HOME/kestrune/password.key, else ~/.config/kestrune/password.key;
    // empty when neither folder is known.
    static std::string DefaultKeyPath(const EnvLookup& env = std::getenv);

    // Exactly 32 hexadecimal characters of either case: a digest that an
    // older version stored as it stands.
    static bool IsPlainDigest(std::string_view value);

    // The digest a stored value holds: a plain digest as it stands, a sealed
    // one opened; empty for an empty value and for one that does not open
    // (LastError then says why).
    std::string Unprotect(std::string_view stored);
    // The same for a secret of any text (the mail password): only a sealed
    // value opens.
    std::string UnprotectText(std::string_view stored);

    // Seals `digest` into `stored` (Base64 text). Returns 0, or -1 when the
    // key can neither be read nor made (LastError says why).
    int Protect(std::string_view digest, std::string& stored);

    // Why the last Unprotect or Protect failed, naming the key's file or folder.
    const std::string& LastError() const { return error_; }

private:
    std::string Open(std::string_view stored, bool digest_only);
    int LoadKey(bool create);
    int ReadKey(int fd);
    int MakeKey();
    int Fail(const std::string& error);

    static constexpr size_t kKeyBytes = 32;
    std::string key_path_;
    std::array<unsigned char, kKeyBytes> key_{};
    bool have_key_ = false;
    std::string error_;
};
