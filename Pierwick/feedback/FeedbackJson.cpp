/*
 * Writes a flat map of texts as one compact JSON object and reads a single text member back from
 * an answer. write() passes names and values through the same escaping function and gives up on
 * the first invalid UTF-8, so a partial object is never returned. The member order comes from
 * std::map, which makes the output the same for the same fields.
 */
#include "FeedbackJson.h"

#include "Pierwick/core/JsonDecoder.h"
#include "Platform/Utf8.h"

namespace pierwick::FeedbackJson {

namespace {

bool appendString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        size_t n = platform::Utf8::sequenceLength(s, i);
        if (n == 0) return false;
        // Multi-byte sequences need no escape and are copied whole; below this point the character
        // is a single ASCII byte.
        if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        char c = s[i++];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return true;
}

} // namespace

std::optional<std::string> write(const std::map<std::string, std::string>& members) {
    std::string out = "{";
    for (const auto& [name, value] : members) {
        // The opening brace alone has size 1, so the first member gets no comma.
        if (out.size() > 1) out += ',';
        if (!appendString(out, name)) return std::nullopt;
        out += ':';
        if (!appendString(out, value)) return std::nullopt;
    }
    out += '}';
    return out;
}

std::optional<std::string> textMember(std::string_view json, std::string_view name) {
    auto root = JsonDecoder::decode(json);
    const platform::Value* member = root && root->isDictionary() ? root->find(std::string(name)) : nullptr;
    if (!member || !member->asString()) return std::nullopt;
    return *member->asString();
}

} // namespace pierwick::FeedbackJson
