#pragma once
// How fast the accounts of one process may reach out: for web logins, key
// fetches and game connections, a rate and a bound on how many run at once.
// Read from config.xml's main/governor; what the file leaves out keeps its
// default. The defaults keep 10,000 accounts at a few hundred requests a
// second (a key fetch is two requests).

#include <string>

class TiXmlElement;

struct GovernedLimits {
    // Turns a second, and how many granted turns may run at once.
    double rate = 100;
    int in_flight = 8;
};

struct ConnectionLimits {
    // Off: every account reaches out as soon as it wants to.
    bool governed = true;
    GovernedLimits web_login{20, 4};
    GovernedLimits key_fetch{100, 8};
    GovernedLimits game_connect{100, 8};
};

// element may be null (all defaults). 0, or -1 with error naming the
// attribute that does not read; out is left as it was then.
//   <governor on="1" login_rate="20" login_in_flight="4" keys_rate="100"
//             keys_in_flight="8" connect_rate="100" connect_in_flight="8"/>
int ReadConnectionLimits(const TiXmlElement* element, ConnectionLimits& out, std::string& error);
