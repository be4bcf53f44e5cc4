#pragma once
// What every automation rule works over: the game data and the account's
// settings it decides by, the state the server told, the log its lines go
// to and the sink of the requests it sends. Each outlives the rules, and so
// does the context: the rules keep a reference to the session's one, since
// a copy in each would cost every account its size again per rule.

#include <cstdint>

struct AccountSettings;
class CDataConfig;
class GameClock;
struct GameState;
class IRequestSink;
class LogChannel;

struct RuleContext {
    const CDataConfig& data;
    const AccountSettings& settings;
    const GameClock& game_clock;
    GameState& state;
    LogChannel& log;
    IRequestSink& requests;
};
