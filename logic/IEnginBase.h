#pragma once
#include <string>

// The part of an account's engine that the window side sets when it binds
// the engine to a logged-in account.
class IEnginBase {
public:
    virtual ~IEnginBase() = default;

    // The QQ login key of the account; kept in memory only.
    std::string skey;
};
