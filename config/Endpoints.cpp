/*
 * Turns the text of an endpoints element into Endpoint values, and an Endpoint back into the text
 * used in URLs. ReadEndpoints fills a fresh Endpoints, so the built-in values stand wherever a
 * child is missing; it walks the kFields table through ParseEndpoint and moves the result out only
 * after the update key has passed too. HostPort and ParseEndpoint agree on the usual port, so a
 * port that may be left out on reading is left out on writing.
 */
#include "config/Endpoints.h"

#include <sodium.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;

uint16_t UsualPort(const std::string& scheme)
{
    return scheme == "https" ? kHttpsPort : kHttpPort;
}

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

int ParsePort(std::string_view text, uint16_t& port)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks and takes no sign here, and the end check refuses trailing
    // characters, so "80x" fails just as "0" and "65536" do.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return -1;
    port = static_cast<uint16_t>(value);
    return 0;
}

// A minisign public key: base64 of "Ed", an 8-byte key id and a 32-byte key.
bool IsUpdateKey(const std::string& text)
{
    // 2 + 8 + 32 makes 42 bytes, and only a text that decodes to exactly that many passes; a
    // longer one does not fit and the decoder fails.
    std::array<unsigned char, 2 + 8 + crypto_sign_PUBLICKEYBYTES> key{};
    size_t length = 0;
    return sodium_base642bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == key.size() && key[0] == 'E' && key[1] == 'd';
}

struct EndpointField {
    const char* name;
    Endpoint Endpoints::*member;
    bool tcp;
};

constexpr std::array<EndpointField, 11> kFields{{
    {"game_proxy", &Endpoints::game_proxy, true},
    {"login", &Endpoints::login, false},
    {"check", &Endpoints::check, false},
    {"captcha", &Endpoints::captcha, false},
    {"qzone_frame", &Endpoints::qzone_frame, false},
    {"game_app", &Endpoints::game_app, false},
    {"qzone_g", &Endpoints::qzone_g, false},
    {"qzone_imgcache", &Endpoints::qzone_imgcache, false},
    {"qzone_game_page", &Endpoints::qzone_game_page, false},
    {"pengyou_game_page", &Endpoints::pengyou_game_page, false},
    {"maker_web", &Endpoints::maker_web, false},
}};

// Null means the child is absent and its default stays; "" means it is there without text, which
// ParseEndpoint and IsUpdateKey both refuse.
const char* ChildText(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child)
        return nullptr;
    const char* text = child->GetText();
    return text ? text : "";
}

int ReadWorld(const TiXmlElement& element, bool& embedded)
{
    const char* world = element.Attribute("world");
    const std::string_view value = world ? world : "real";
    if (value != "embedded" && value != "real")
        return -1;
    embedded = value == "embedded";
    return 0;
}

} // namespace

Endpoint Endpoint::Web(std::string host, std::string scheme)
{
    // Worked out before scheme is moved from, since the choice depends on its text.
    const uint16_t port = UsualPort(scheme);
    return Endpoint{std::move(scheme), std::move(host), port};
}

Endpoint Endpoint::Tcp(std::string host, uint16_t port)
{
    return Endpoint{"", std::move(host), port};
}

std::string Endpoint::HostPort() const
{
    // An endpoint without a scheme is raw TCP, whose usual port is 443: that port gives the bare
    // host, 8443 gives "host:8443".
    const uint16_t usual = scheme.empty() ? kHttpsPort : UsualPort(scheme);
    return port == usual ? host : host + ":" + std::to_string(port);
}

std::string Endpoint::BaseUrl() const
{
    return scheme + "://" + HostPort();
}

int ParseEndpoint(std::string_view text, bool tcp, Endpoint& out)
{
    std::string scheme;
    if (!tcp) {
        scheme = "http";
        for (const char* candidate : {"http", "https"}) {
            const std::string prefix = std::string(candidate) + "://";
            if (text.starts_with(prefix)) {
                scheme = candidate;
                text.remove_prefix(prefix.size());
                break;
            }
        }
        if (text.ends_with('/'))
            text.remove_suffix(1);
    }
    uint16_t port = tcp ? kHttpsPort : UsualPort(scheme);
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        if (ParsePort(text.substr(colon + 1), port) != 0)
            return -1;
        text = text.substr(0, colon);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsHostChar))
        return -1;
    out = Endpoint{scheme, std::string(text), port};
    return 0;
}

int ReadEndpoints(const TiXmlElement* element, Endpoints& out, std::string& error)
{
    Endpoints read;
    if (element) {
        if (ReadWorld(*element, read.embedded_world) != 0) {
            error = "endpoints: world must be \"embedded\" or \"real\"";
            return -1;
        }
        for (const EndpointField& field : kFields) {
            const char* text = ChildText(*element, field.name);
            if (text && ParseEndpoint(text, field.tcp, read.*field.member) != 0) {
                error = std::string("endpoints: bad ") + field.name + " \"" + text + "\"";
                return -1;
            }
        }
        if (const char* key = ChildText(*element, "update_key")) {
            if (!IsUpdateKey(key)) {
                error = "endpoints: update_key is not a minisign public key";
                return -1;
            }
            read.update_key = key;
        }
    }
    out = std::move(read);
    return 0;
}
