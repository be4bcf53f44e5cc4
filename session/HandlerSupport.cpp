#include "session/HandlerSupport.h"

#include "session/GameSession.h"

#include <google/protobuf/message_lite.h>

#include <cstdarg>
#include <cstdio>

bool DecodeBody(GameSession& session, google::protobuf::MessageLite& message, const uint8_t* body,
    int length, const char* failureText)
{
    if (length >= 0 && message.ParseFromArray(body, length))
        return true;
    session.Log().Write(failureText != nullptr ? std::string(failureText)
                                               : "解析" + message.GetTypeName() + "信息失败！");
    return false;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string ItemText(const std::string& name, int32_t num)
{
    return Format("【%s +%d】", name.c_str(), num);
}
