/*
 * Turns a Value into text in two styles, strict JSON and a looser plain form, over shared helpers
 * for numbers and strings. json() runs the recursive writeJson() into one string and gives nothing
 * if a nested value has no JSON form; jsonText() then falls back to plain(). Both styles send
 * reals through real(), and text through a walk by code point that replaces malformed bytes and
 * escapes control characters. The functions keep no state between calls.
 */
#include "ValueText.h"

#include "Platform/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pierwick::ValueText {

using platform::Value;

// Tries 1, 2, 3… significant digits until the text parses back to `d`, then prints again with that
// digit count in the chosen notation. 0.25 fails with one digit and succeeds with two, so
// `precision` is 2.
std::string real(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[400];
    int precision = 1;
    // The loop may end with `precision` at 17 and no test made: 17 significant digits identify
    // every double.
    for (; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    // Plain digits in the everyday range, as people write numbers; exponents outside it.
    const double magnitude = std::fabs(d);
    // Zero is named separately because its magnitude lies below the lower bound, yet it should
    // print as plain digits.
    if (d == 0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        // The power of ten of the leading digit: 2 for 220, -1 for 0.25. Zero must skip the
        // logarithm, which would be minus infinity and has no int value.
        int exponent = d == 0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude)));
        // Converts significant digits to decimals. 0.25 has precision 2 and exponent -1, giving 2
        // decimals; 220 has precision 2 and exponent 2, giving -1, which is raised to 0 and prints
        // "220".
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exponent), d);
    } else {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    }
    std::string s = buf;
    // Marks whole numbers as reals: "220" becomes "220.0", while "1e+16" already has its exponent
    // and stays.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Covers C0 below U+0020, then DEL and C1 as one range. U+0085 counts as a control character;
// U+00A0 does not.
bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Walks `s` by code point: `take(cp, bytes)` for each well-formed one, `bad()` for each byte that is not.
template <class Take, class Bad> void forEachCodePoint(const std::string& s, Take&& take, Bad&& bad) {
    for (size_t i = 0; i < s.size();) {
        const auto [cp, n] = platform::Utf8::decode(s, i);
        // Stepping a single byte keeps the walk moving and lets it pick up again at the next
        // well-formed sequence. Two rejected bytes in a row call `bad` twice.
        if (n == 0) {
            bad();
            ++i;
            continue;
        }
        // The view points into `s`, so `take` has to copy the bytes if it keeps them.
        take(cp, std::string_view(s).substr(i, n));
        i += n;
    }
}

std::string escaped(char32_t cp, const char* format) {
    char buf[8];
    std::snprintf(buf, sizeof buf, format, static_cast<unsigned>(cp));
    return buf;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    forEachCodePoint(
        s,
        [&](char32_t cp, std::string_view bytes) {
            switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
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
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += isControl(cp) ? escaped(cp, "\\u%04x") : std::string(bytes);
            }
        },
        [&] { out += kReplacement; });
    return out + "\"";
}

} // namespace

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(
        text,
        [&](char32_t cp, std::string_view bytes) {
            out += isControl(cp) ? escaped(cp, "\\u%04X") : std::string(bytes);
        },
        [&] { out += kReplacement; });
    return out;
}

namespace {

// Appends `v` to `out`, with `level` as the nesting depth of `v` itself. The caller has already
// written the indentation before it. On false, `out` holds a partial document and must be
// discarded.
bool writeJson(const Value& v, std::string& out, int level) {
    // Children sit one level deeper than the closing bracket: at level 1 they get four spaces and
    // the bracket two.
    const std::string pad(2 * (level + 1), ' '), closePad(2 * level, ' ');
    switch (v.type()) {
    case Value::Type::Null:
        out += "null";
        return true;
    case Value::Type::Bool:
        out += *v.asBool() ? "true" : "false";
        return true;
    case Value::Type::Integer:
        out += std::to_string(*v.asInteger());
        return true;
    case Value::Type::Real: {
        double d = *v.asReal();
        // JSON has no notation for NaN or infinity, so one such number makes the whole document
        // fail.
        if (!std::isfinite(d)) return false;
        std::string r = real(d);
        // Drops the fraction real() adds to whole numbers: "220.0" is written as 220, while "0.5"
        // and "1e+16" stay.
        if (r.size() > 2 && r.compare(r.size() - 2, 2, ".0") == 0) r.resize(r.size() - 2);
        out += r;
        return true;
    }
    case Value::Type::String:
        out += quoted(*v.asString());
        return true;
    case Value::Type::Array: {
        const auto& a = *v.asArray();
        if (a.empty()) {
            out += "[]";
            return true;
        }
        out += "[\n";
        for (size_t i = 0; i < a.size(); ++i) {
            out += pad;
            if (!writeJson(a[i], out, level + 1)) return false;
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += closePad + "]";
        return true;
    }
    case Value::Type::Dictionary: {
        const auto& d = *v.asDictionary();
        if (d.empty()) {
            out += "{}";
            return true;
        }
        out += "{\n";
        size_t i = 0;
        for (auto& [k, e] : d) {
            out += pad + quoted(k) + " : ";
            if (!writeJson(e, out, level + 1)) return false;
            // `i` counts the entries written, as the map loop has no index. With two entries the
            // first gives 1 < 2 and a comma, the second only a line break.
            out += ++i < d.size() ? ",\n" : "\n";
        }
        out += closePad + "}";
        return true;
    }
    // Data and dates end up here; the false travels up through every enclosing array and
    // dictionary.
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> json(const Value& value) {
    std::string out;
    if (!writeJson(value, out, 0)) return std::nullopt;
    return out;
}

// The fallback covers the whole value: an array with a single data item is printed entirely in the
// plain form, not just that item.
std::string jsonText(const Value& value) {
    if (auto j = json(value)) return *j;
    return plain(value);
}

std::string plain(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        return "null";
    case Value::Type::Bool:
        return *v.asBool() ? "true" : "false";
    case Value::Type::Integer:
        return std::to_string(*v.asInteger());
    case Value::Type::Real:
        return real(*v.asReal());
    case Value::Type::String:
        return printable(*v.asString());
    case Value::Type::Data:
        return "<" + std::to_string(v.asData()->size()) + " bytes>";
    case Value::Type::Date:
        return real(v.asDate()->secondsSinceReference);
    case Value::Type::Array: {
        std::string out = "[";
        bool first = true;
        for (auto& e : *v.asArray()) {
            if (!first) out += ", ";
            first = false;
            // Quotes keep item borders visible: the one-item list ["a, b"] would otherwise read as
            // two items. Dictionary values go through plain() and stay unquoted.
            out += e.isString() ? quoted(*e.asString()) : plain(e);
        }
        return out + "]";
    }
    case Value::Type::Dictionary: {
        std::string out = "{";
        for (auto& [k, e] : *v.asDictionary())
            out += printable(k) + " = " + plain(e) + "; ";
        return out + "}";
    }
    }
    return "";
}

// Compares against A to Z directly, so the C locale has no influence and the bytes of multi-byte
// UTF-8 characters, all 0x80 or above, pass unchanged.
std::string asciiLowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace pierwick::ValueText
