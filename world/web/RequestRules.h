#pragma once
// What the world's web services demand of the requests they are sent.
// Included by the services' sources only (it pulls in the HTTP library).

#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct QueryRule {
    const char* name;
    const char* value; // nullptr: any value
};

// "" when the query carries every listed name exactly once, no other name
// and the fixed values; otherwise what is wrong with it.
std::string QueryFault(const httplib::Request& req, std::initializer_list<QueryRule> rules);

// "0." and the digits of a number from 0 to 32767: the random query value.
bool IsRandomFraction(const std::string& text);

// A QQ number: decimal digits only, above 10000, within 32 bits.
bool ParseUin(const std::string& text, uint32_t& uin);

// The request's cookies, in the order its Cookie header lists them.
std::vector<std::pair<std::string, std::string>> RequestCookies(const httplib::Request& req);
