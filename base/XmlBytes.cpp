/*
 * Parses XML bytes into the caller's document and reports TinyXML's error as text; reason stays
 * untouched on success.
 */
#include "base/XmlBytes.h"

int ParseXmlBytes(std::string_view bytes, TiXmlDocument& document, TiXmlEncoding encoding, std::string& reason)
{
    std::string text(bytes);
    text.append(3, '\0');
    document.Parse(text.c_str(), nullptr, encoding);
    if (!document.Error())
        return 0;
    reason = "line " + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc();
    return -1;
}
