#pragma once
// The control API's bearer token: control.token in the data folder, made
// at the first start (32 random bytes as hexadecimal), readable by its
// owner alone; the address the API listens on goes to control.url beside it.

#include <string>

inline constexpr const char* kControlTokenFile = "control.token";
inline constexpr const char* kControlUrlFile = "control.url";

// The token of the file in `folder`, made when missing; empty with error
// saying why when it can neither be read nor made.
std::string LoadOrMakeToken(const std::string& folder, std::string& error);
