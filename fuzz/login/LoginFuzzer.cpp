// Every reader of what the login servers, the Qzone services and the game
// page send: the first byte picks the reader, the rest is the answer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "login/LoginAnswers.h"
#include "login/SessionKeyAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        CheckAnswer answer;
        ParseCheckAnswer(body, answer);
        break;
    }
    case 1:
        ReadLoginAnswer(body);
        break;
    case 2: {
        GameKeys keys;
        ParseAppFrameAnswer(body, keys);
        break;
    }
    default: {
        GameKeys keys;
        ParseGamePage(body, keys);
        break;
    }
    }
    return 0;
}
