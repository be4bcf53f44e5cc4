#pragma once
// A number attribute of a config.xml element, read within bounds.

#include <tinyxml.h>

#include <charconv>
#include <string>
#include <string_view>

template <typename T>
bool ParseWithin(std::string_view text, T least, T most, T& value)
{
    T read{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(read >= least && read <= most))
        return false;
    value = read;
    return true;
}

// An absent attribute leaves value as it is; one that does not read is told
// in error by the element's and the attribute's names. 0, or -1.
template <typename T>
int ReadNumberAttribute(const TiXmlElement& element, const std::string& name, T least, T most, T& value,
                        std::string& error)
{
    const char* text = element.Attribute(name.c_str());
    if (text == nullptr || ParseWithin<T>(text, least, most, value))
        return 0;
    error = element.ValueStr() + " " + name + " must be a number from " + std::to_string(least) + " to " +
            std::to_string(most);
    return -1;
}
