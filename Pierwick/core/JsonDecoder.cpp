/*
 * Parses JSON by recursive descent over a string view. `decode` builds a Reader for the text;
 * `document` asks `value` for the outermost object or array, and `value` picks a method by the
 * next character, with `object` and `array` calling it again one level deeper. They all share the
 * cursor `at_`, which only moves forward. A failure is an empty optional that each caller passes
 * straight up, so no partial value comes out.
 */
#include "JsonDecoder.h"

#include "Platform/Utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pierwick::JsonDecoder {

using platform::Value;

namespace {

// Good for one document, since the cursor is never set back. The text must outlive the reader,
// which holds only a view of it.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::optional<Value> document() {
        skipSpace();
        if (at_ >= s_.size() || (s_[at_] != '{' && s_[at_] != '[')) return std::nullopt;
        auto v = value(0);
        skipSpace();
        // Leftover text fails the whole document: `{} 1` stops at the 1, short of the end.
        if (!v || at_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    void skipSpace() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    // Skips white space even when `c` is not there, so it suits the places between tokens but not
    // the inside of a string.
    bool take(char c) {
        skipSpace();
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    // Matches at the cursor itself, without skipping white space; on a mismatch the cursor stays
    // put.
    bool word(std::string_view w) {
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    std::optional<Value> value(int depth) {
        // The outermost value has depth 0, so depth 128 is the last one accepted. The check comes
        // before any recursion, which keeps the stack bounded.
        if (depth > kMaxDepth) return std::nullopt;
        skipSpace();
        if (at_ >= s_.size()) return std::nullopt;
        switch (s_[at_]) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            auto text = string();
            if (!text) return std::nullopt;
            return Value(std::move(*text));
        }
        case 't':
            return word("true") ? std::optional<Value>(Value(true)) : std::nullopt;
        case 'f':
            return word("false") ? std::optional<Value>(Value(false)) : std::nullopt;
        case 'n':
            return word("null") ? std::optional<Value>(Value()) : std::nullopt;
        // Also where stray characters fail: in `[1,]` the `]` after the comma lands here, and
        // `number` finds no digit.
        default:
            return number();
        }
    }

    std::optional<Value> object(int depth) {
        ++at_;
        platform::ValueDict members;
        if (take('}')) return Value(std::move(members));
        do {
            skipSpace();
            auto key = at_ < s_.size() && s_[at_] == '"' ? string() : std::nullopt;
            if (!key || !take(':')) return std::nullopt;
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            // A repeated key keeps its last value: `{"a":1,"a":2}` reads as a = 2.
            members.insert_or_assign(std::move(*key), std::move(*v));
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return Value(std::move(members));
    }

    std::optional<Value> array(int depth) {
        ++at_;
        platform::ValueArray elements;
        if (take(']')) return Value(std::move(elements));
        do {
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            elements.push_back(std::move(*v));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return Value(std::move(elements));
    }

    // Reads exactly four hex digits, four bits each, most significant first: `00e9` gives 0xE9.
    std::optional<char32_t> hex4() {
        if (at_ + 4 > s_.size()) return std::nullopt;
        char32_t c = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[at_++];
            c <<= 4;
            if (h >= '0' && h <= '9')
                c |= h - '0';
            else if (h >= 'a' && h <= 'f')
                c |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                c |= h - 'A' + 10;
            else
                return std::nullopt;
        }
        return c;
    }

    // Entered with the cursor on the opening quote; on success it ends just past the closing one.
    // Text that runs out first is an error.
    std::optional<std::string> string() {
        ++at_;
        std::string out;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                const size_t n = platform::Utf8::sequenceLength(s_, at_ - 1);
                if (n == 0) return std::nullopt;
                out.append(s_.substr(at_ - 1, n));
                // The first byte was already passed when `c` was read, so only the other n - 1
                // remain.
                at_ += n - 1;
                continue;
            }
            if (at_ >= s_.size()) return std::nullopt;
            const char e = s_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto c1 = hex4();
                if (!c1) return std::nullopt;
                char32_t code = *c1;
                if (code >= 0xD800 && code < 0xDC00) {
                    if (!word("\\u")) return std::nullopt;
                    auto c2 = hex4();
                    if (!c2 || *c2 < 0xDC00 || *c2 >= 0xE000) return std::nullopt;
                    code = 0x10000 + ((code - 0xD800) << 10) + (*c2 - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return std::nullopt;
                }
                platform::Utf8::append(out, code);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<Value> number() {
        const size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9')
                ++at_;
            return at_ > from;
        };
        // A leading 0 ends the integer part, so `01` leaves the 1 unread and the caller fails on
        // it.
        if (at_ < s_.size() && s_[at_] == '0')
            ++at_; // no leading zeros
        else if (!digits())
            return std::nullopt;
        bool whole = true;
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            whole = false;
            if (!digits()) return std::nullopt;
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            whole = false;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!digits()) return std::nullopt;
        }
        // The view has no terminating NUL, which strtoll and strtod need, hence the copy.
        const std::string text(s_.substr(start, at_ - start));
        if (whole) {
            errno = 0;
            char* end = nullptr;
            const long long n = std::strtoll(text.c_str(), &end, 10);
            // 9223372036854775808 is one too large: strtoll sets errno, and the number is read as
            // a real below. `1.0` and `1e3` skip this branch, so they are reals too.
            if (errno == 0 && end && *end == '\0') return Value(static_cast<std::int64_t>(n));
        }
        const double d = std::strtod(text.c_str(), nullptr);
        // `1e400` overflows to infinity, which JSON cannot express, so it fails.
        if (!std::isfinite(d)) return std::nullopt;
        return Value(d);
    }

    std::string_view s_;
    size_t at_ = 0;
};

} // namespace

std::optional<Value> decode(std::string_view text) {
    return Reader(text).document();
}

} // namespace pierwick::JsonDecoder
