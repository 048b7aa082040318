/*
 * Writes a flat JSON object of string members and reads one string member back out of a JSON
 * object. write() escapes names and values through appendString; textMember() runs a Reader, a
 * recursive descent parser that moves one position, pos_, over the text and checks all of it
 * before it answers. Both directions pass string bytes through utf8Length, so malformed UTF-8
 * fails the whole call. Failure is std::nullopt, without a reason.
 */
#include "FeedbackJson.h"

#include <cstdint>

namespace pierwick::FeedbackJson {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 are left out as lead bytes because they could only start overlong forms, and F5
    // upward because they would pass 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte alone doesn't rule out every overlong form: E0 9F BF decodes to 0x7FF, which
    // fits in two bytes. Surrogates are refused too, such as ED A0 80, which decodes to 0xD800.
    bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Appends `s` as a quoted JSON string. On false, `out` already holds the opening quote and perhaps
// part of the text, so the caller must throw it away, as write() does.
bool appendString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8Length(s, i);
        if (n == 0) return false;
        if (n > 1) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        char c = s[i++];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                // Control characters without a short form take the long one: 0x1F ends in 001f.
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

// Encodes `cp` in one to four bytes: 0xE9 becomes C3 A9. It checks nothing itself, so string()
// must refuse lone surrogates before the call; four hex digits or a surrogate pair can't exceed
// 0x10FFFF.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A strict reader of one JSON text; nesting is bounded so that no answer can exhaust the stack.
class Reader {
public:
    // Keeps only a view, so the text must outlive the reader. pos_ is never set back, so one
    // reader serves one member() call.
    explicit Reader(std::string_view s) : s_(s) {}

    // Reads the whole text as one object; the text of `name` when it is a string member.
    std::optional<std::string> member(std::string_view name) {
        std::optional<std::string> found;
        bool isText = false;
        skipSpace();
        if (!peek('{') || !object(0, name, found, isText)) return std::nullopt;
        skipSpace();
        if (pos_ != s_.size()) return std::nullopt;
        // isText follows the last member called `name`: for {"a":"x","a":1} `found` still holds x,
        // but the answer is std::nullopt.
        return isText ? found : std::nullopt;
    }

private:
    // The outer object is at depth 0 and each value lies one deeper than its container, so a value
    // at depth 65 is refused.
    static constexpr int kMaxDepth = 64;

    bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    // Skips white space even when `c` doesn't follow. peek() doesn't skip, which keeps white space
    // out of numbers.
    bool eat(char c) {
        skipSpace();
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // At depth 0 the member `name` is looked for; a later duplicate replaces an earlier one.
    bool object(int depth, std::string_view name, std::optional<std::string>& found, bool& isText) {
        if (depth > kMaxDepth || !eat('{')) return false;
        if (eat('}')) return true;
        // After a comma another member must follow, because string() insists on a quote: {"a":1,}
        // is refused.
        do {
            skipSpace();
            auto key = string();
            if (!key || !eat(':')) return false;
            skipSpace();
            if (depth == 0 && *key == name) {
                isText = peek('"');
                if (isText) {
                    found = string();
                    if (!found) return false;
                    // In a do-while loop this goes to the eat(',') test, not to the top of the
                    // body, so the comma between members is still required.
                    continue;
                }
            }
            if (!value(depth + 1)) return false;
        } while (eat(','));
        return eat('}');
    }

    bool value(int depth) {
        if (depth > kMaxDepth) return false;
        skipSpace();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        if (c == '{') {
            std::optional<std::string> unused;
            bool unusedText = false;
            // The depth is passed on unchanged, as value() has counted this level already. It is
            // above 0 here, so the inner object looks for no name.
            return object(depth, {}, unused, unusedText);
        }
        if (c == '[') {
            ++pos_;
            if (eat(']')) return true;
            do {
                if (!value(depth + 1)) return false;
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') return string().has_value();
        // Only the word itself is matched; in truex the x is left over and fails the caller's test
        // for a comma or closing bracket.
        for (std::string_view word : {"true", "false", "null"})
            if (s_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return true;
            }
        return number();
    }

    bool digits() {
        size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool number() {
        if (peek('-')) ++pos_;
        // A leading zero stands alone: of 01 only the 0 is taken, and the 1 left over fails in the
        // caller. The number's value is never computed, so its size doesn't matter.
        if (peek('0')) ++pos_;
        else if (!digits()) return false;
        if (peek('.')) {
            ++pos_;
            if (!digits()) return false;
        }
        if (peek('e') || peek('E')) {
            ++pos_;
            if (peek('+') || peek('-')) ++pos_;
            if (!digits()) return false;
        }
        return true;
    }

    std::optional<std::uint32_t> hex4() {
        if (pos_ + 4 > s_.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return std::nullopt;
        }
        return v;
    }

    std::optional<std::string> string() {
        if (!peek('"')) return std::nullopt;
        ++pos_;
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                size_t n = utf8Length(s_, pos_);
                if (n == 0) return std::nullopt;
                out.append(s_.substr(pos_, n));
                pos_ += n;
                continue;
            }
            if (++pos_ >= s_.size()) return std::nullopt;
            switch (s_[pos_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto cp = hex4();
                if (!cp) return std::nullopt;
                // A high surrogate must be followed at once by an escaped low one: D83D and DE00
                // give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                    if (s_.substr(pos_, 2) != "\\u") return std::nullopt;
                    pos_ += 2;
                    auto low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
                    return std::nullopt;
                }
                appendUtf8(out, *cp);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

} // namespace

// The map is sorted by name, so equal members give equal text; an empty map gives {}.
std::optional<std::string> write(const std::map<std::string, std::string>& members) {
    std::string out = "{";
    for (const auto& [name, value] : members) {
        if (out.size() > 1) out += ',';
        if (!appendString(out, name)) return std::nullopt;
        out += ':';
        if (!appendString(out, value)) return std::nullopt;
    }
    out += '}';
    return out;
}

std::optional<std::string> textMember(std::string_view json, std::string_view name) {
    return Reader(json).member(name);
}

} // namespace pierwick::FeedbackJson
