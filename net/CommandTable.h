#pragma once
// Binds every message name of the game schema to the command number it
// travels under: server messages 512-657, client requests 1024-1127, each
// range dense and in a fixed order.

#include <map>
#include <string>

class CommandTable {
public:
    static constexpr int kFirstServerCommand = 512;
    static constexpr int kServerCount = 146;
    static constexpr int kFirstClientCommand = 1024;
    static constexpr int kClientCount = 104;

    CommandTable();

    // The command number of a message name, or -1 when the name has none.
    int Find(const std::string& name) const;
    int Size() const { return static_cast<int>(commands_.size()); }

    // The message name of a command number, or nullptr outside both ranges.
    static const char* NameOf(int command);

private:
    std::map<std::string, int> commands_;
};
