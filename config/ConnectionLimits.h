#pragma once
// How fast the accounts of one process may reach out: for web logins, key
// fetches and game connections, a rate and a bound on how many run at once.
// Read from config.xml's main/governor; what the file leaves out keeps its
// default. The defaults keep 10,000 accounts at a few hundred requests a
// second (a key fetch is two requests). Rounds a minute apart make 10,000
// accounts start about 70 sessions a second; the rest of the rate is for
// the start of the scan and the return after an outage, so that 10,000
// accounts are all under way within a minute. A key fetch in flight holds
// no thread, only its two requests in turn: at 200 a second and 150 ms a
// request, 64 of them keep the rate; 8 held it to about 80 a second at
// 50 ms a request, below what 10,000 accounts need.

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
    GovernedLimits key_fetch{200, 64};
    GovernedLimits game_connect{200, 8};
};

// element may be null (all defaults). 0, or -1 with error naming the
// attribute that does not read; out is left as it was then.
//   <governor on="1" login_rate="20" login_in_flight="4" keys_rate="200"
//             keys_in_flight="64" connect_rate="200" connect_in_flight="8"/>
int ReadConnectionLimits(const TiXmlElement* element, ConnectionLimits& out, std::string& error);
