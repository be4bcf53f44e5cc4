#pragma once
// Where the program finds every outside party: the game proxy, the QQ login
// servers, the Qzone services, the game pages and the maker's web site. They
// are read from config.xml's main/endpoints; what the file leaves out keeps
// the built-in value. With world="embedded" the program runs its own world on
// loopback and points every endpoint there instead.

#include <cstdint>
#include <string>
#include <string_view>

class TiXmlElement;

// One endpoint. Web endpoints carry a scheme ("http" or "https"); the game
// proxy speaks raw TCP and has none.
struct Endpoint {
    std::string scheme;
    std::string host;
    uint16_t port = 0;

    static Endpoint Web(std::string host, std::string scheme = "http");
    static Endpoint Tcp(std::string host, uint16_t port);

    // "host", or "host:port" when the port is not the scheme's usual one.
    std::string HostPort() const;
    // "http://host", "https://host:8443": no path, no trailing "/".
    std::string BaseUrl() const;

    bool operator==(const Endpoint&) const = default;
};

struct Endpoints {
    // world="embedded": run the world in-process and ignore the hosts below.
    bool embedded_world = false;

    Endpoint game_proxy = Endpoint::Tcp("s1.app21641.qzoneapp.com", 443);
    Endpoint login = Endpoint::Web("ptlogin2.qq.com");
    Endpoint check = Endpoint::Web("check.ptlogin2.qq.com");
    Endpoint captcha = Endpoint::Web("captcha.qq.com");
    Endpoint qzone_frame = Endpoint::Web("appframe.qzone.qq.com");
    Endpoint game_app = Endpoint::Web("app21641.qzoneapp.com");
    Endpoint qzone_g = Endpoint::Web("g.qzone.qq.com");
    // The host of the login-success page named inside the login request.
    Endpoint qzone_imgcache = Endpoint::Web("imgcache.qq.com");
    Endpoint qzone_game_page = Endpoint::Web("app21641.qzoneapp.com");
    Endpoint pengyou_game_page = Endpoint::Web("app21641.pengyouapp.com");
    Endpoint maker_web = Endpoint::Web("www.kestrune.net");
    // Release key that update archives are verified with (minisign public key).
    std::string update_key = "RWRSME5l5e04tFu6u4nTlFJggdR3fugJ8UfMVsfsA4G6JazVR01CYUbf";

    bool operator==(const Endpoints&) const = default;
};

// Reads "host", "host:port", "http://host[:port]" or "https://host[:port]"
// (a trailing "/" allowed) into `out`. A game proxy (tcp) takes no scheme and
// defaults to port 443; web endpoints default to port 80, or 443 with https.
// Returns 0, or -1 with `out` unchanged.
int ParseEndpoint(std::string_view text, bool tcp, Endpoint& out);

// Fills `out` from a main/endpoints element: each endpoint is a child element
// of the field's name holding the value as text; `world` is "embedded" or
// "real". A null element gives the built-in values. Returns 0, or -1 with
// `out` unchanged and `error` naming the value that was refused.
int ReadEndpoints(const TiXmlElement* element, Endpoints& out, std::string& error);
