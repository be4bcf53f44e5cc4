#pragma once
// Parses the bytes of a file with TinyXML. TinyXML steps over a whole UTF-8
// sequence without looking for the end of the text, so bytes that end
// inside one would make it read past the buffer: the parse runs on a copy
// with trailing zeros (the longest sequence is 4 bytes) that stop it.

#include <tinyxml.h>

#include <string>
#include <string_view>

// 0, or -1 with reason "line N: what TinyXML found".
int ParseXmlBytes(std::string_view bytes, TiXmlDocument& document, TiXmlEncoding encoding, std::string& reason);
