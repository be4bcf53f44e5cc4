/*
 * Keeps one entry per number and moves it through check, login and application keys. A check sets
 * or clears the verify code, TakeVerifyCode uses it up, and a login replaces the login key and
 * drops the application keys tied to the earlier one. One mutex guards the entries, the openkey
 * index and the random generator. Methods ending in Locked expect the caller to hold it, because
 * it is not recursive.
 */
#include "world/web/WebSessions.h"

#include "world/web/CaptchaImage.h"

namespace {

constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

} // namespace

WebSessions::WebSessions() : random_(std::random_device{}()) {}

// Copies the field out while the lock is held, so the caller never holds a reference into the map.
// Looking up with find keeps a mere read from creating an entry.
template <typename T>
T WebSessions::Field(uint32_t uin, T Entry::*member) const
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(uin);
    return it == entries_.end() ? T() : it->second.*member;
}

std::string WebSessions::IssueVerifyCode(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    // Four characters in all: the mark and three random ones.
    e.verifyCode = "!" + TokenLocked(3, CaptchaImage::Alphabet());
    e.captchaType.clear();
    return e.verifyCode;
}

std::string WebSessions::IssueCaptchaType(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    e.captchaType = TokenLocked(16, kHexDigits);
    // With no code stored, TakeVerifyCode returns an empty string until IssueCaptchaText sets one.
    e.verifyCode.clear();
    return e.captchaType;
}

std::string WebSessions::CaptchaType(uint32_t uin) const
{
    return Field(uin, &Entry::captchaType);
}

std::string WebSessions::IssueCaptchaText(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    e.captchaText = TokenLocked(CaptchaImage::kLength, CaptchaImage::Alphabet());
    // Kept twice on purpose: taking the verify code empties that field, while CaptchaText can
    // still report what was drawn.
    e.verifyCode = e.captchaText;
    return e.captchaText;
}

std::string WebSessions::CaptchaText(uint32_t uin) const
{
    return Field(uin, &Entry::captchaText);
}

std::string WebSessions::TakeVerifyCode(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    std::string code;
    // Reading and clearing happen under one lock, so of two simultaneous logins only one gets the
    // code.
    code.swap(e.verifyCode);
    return code;
}

std::string WebSessions::LogIn(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    e.skey = "@" + TokenLocked(9, kAlnum);
    // Application keys of an earlier login die with it.
    DropAppKeysLocked(e);
    return e.skey;
}

void WebSessions::AcceptLogin(uint32_t uin, const std::string& skey)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    e.skey = skey;
    DropAppKeysLocked(e);
}

// Leaves the openid in place. The index entry must go first, since the openkey is needed to find
// it; an empty openkey matches nothing there.
void WebSessions::DropAppKeysLocked(Entry& e)
{
    uinOfOpenkey_.erase(e.keys.openkey);
    e.keys.openkey.clear();
    e.keys.pfkey.clear();
}

void WebSessions::ExpireLogin(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    e.skey.clear();
    DropAppKeysLocked(e);
}

bool WebSessions::HasLoginKey(uint32_t uin, std::string_view skey) const
{
    const std::string key = LoginKey(uin);
    // An account without a login stores an empty key, which would otherwise equal an empty skey
    // from the client.
    return !key.empty() && key == skey;
}

std::string WebSessions::LoginKey(uint32_t uin) const
{
    return Field(uin, &Entry::skey);
}

AppKeys WebSessions::IssueAppKeys(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    // The openid stays with the account, as the real one does; the keys
    // change with every frame request.
    if (e.keys.openid.empty())
        e.keys.openid = TokenLocked(32, kHexDigits);
    // Must run before the new openkey is stored, or the old one would stay in the index and still
    // lead to this number.
    DropAppKeysLocked(e);
    e.keys.openkey = TokenLocked(32, kHexDigits);
    e.keys.pfkey = TokenLocked(32, kHexDigits);
    uinOfOpenkey_[e.keys.openkey] = uin;
    return e.keys;
}

// The openkey finds the number, then the openid and pfkey must match that entry too; a mismatch in
// either gives 0.
uint32_t WebSessions::FindAppKeys(const AppKeys& keys) const
{
    std::lock_guard lock(mutex_);
    const auto found = uinOfOpenkey_.find(keys.openkey);
    if (keys.openkey.empty() || found == uinOfOpenkey_.end())
        return 0;
    // Entries are never erased and each indexed number has one, so at() does not throw here.
    const AppKeys& issued = entries_.at(found->second).keys;
    return issued.openid == keys.openid && issued.pfkey == keys.pfkey ? found->second : 0;
}

void WebSessions::CountKeepAlive(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    ++entries_[uin].keepAlives;
}

int WebSessions::KeepAlives(uint32_t uin) const
{
    return Field(uin, &Entry::keepAlives);
}

void WebSessions::CountViolation(uint32_t uin, const std::string& what)
{
    std::lock_guard lock(mutex_);
    Entry& e = entries_[uin];
    ++e.violations;
    e.lastViolation = what;
}

int WebSessions::Violations(uint32_t uin) const
{
    return Field(uin, &Entry::violations);
}

std::string WebSessions::LastViolation(uint32_t uin) const
{
    return Field(uin, &Entry::lastViolation);
}

std::string WebSessions::NewToken(size_t length, std::string_view alphabet)
{
    std::lock_guard lock(mutex_);
    return TokenLocked(length, alphabet);
}

uint32_t WebSessions::NewSeed()
{
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(random_());
}

// Draws from the shared generator, hence the lock. The alphabet must not be empty, as size() - 1
// would wrap around; both bounds are inclusive, so 16 hexadecimal digits give indexes 0 to 15.
std::string WebSessions::TokenLocked(size_t length, std::string_view alphabet)
{
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string token;
    for (size_t i = 0; i < length; ++i)
        token += alphabet[pick(random_)];
    return token;
}
