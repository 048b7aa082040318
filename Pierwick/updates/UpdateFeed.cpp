/*
 * Reads the line-based update feed and gives the text an item's signature covers. parse() checks
 * the header, gathers the fields of each block between "item" and "end" in a map, and has
 * checkItem() turn them into an Item. A wrong header rejects the whole feed, while a bad block
 * only adds a line to the problems and leaves the other items usable. Signatures are carried along
 * but not verified here; that needs signedText() and the key.
 */
#include "Pierwick/updates/UpdateFeed.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace pierwick {

namespace {

// Accepts digits in parts separated by single dots: "1.10" passes, while "1..2", ".1" and "1." do
// not.
bool isVersion(std::string_view v) {
    if (v.empty() || v.size() > UpdateFeed::kMaxVersionBytes || v.front() == '.' || v.back() == '.')
        return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '.' ? (i > 0 && v[i - 1] == '.') : (v[i] < '0' || v[i] > '9')) return false;
    }
    return true;
}

bool hasControlCharacters(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Undoes the value escapes: "\n" and "\\". Empty for any other escape.
std::optional<std::string> unescape(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out.push_back(v[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape, so the whole value is refused.
        if (++i == v.size()) return std::nullopt;
        if (v[i] == 'n')
            out.push_back('\n');
        else if (v[i] == '\\')
            out.push_back('\\');
        else
            return std::nullopt;
    }
    return out;
}

// Writes the byte count before the value, so "1.2" becomes "3:1.2" and a newline. The count fixes
// where a value ends even when notes contain newlines or colons.
void appendField(std::string& out, std::string_view value) {
    out += std::to_string(value.size());
    out += ':';
    out += value;
    out += '\n';
}

// Checks one item's fields; the reason it is dropped, or empty when it is good.
std::string checkItem(const std::map<std::string, std::string>& fields, UpdateFeed::Item& item) {
    static const char* const required[] = {"version", "shortVersion", "url", "length", "notes", "signature"};
    for (const char* key : required)
        if (!fields.count(key)) return std::string("no ") + key;
    item.version = fields.at("version");
    item.shortVersion = fields.at("shortVersion");
    item.url = fields.at("url");
    item.signature = fields.at("signature");
    auto notes = unescape(fields.at("notes"));
    // On this and later failures the item is left partly filled, and parse() throws it away.
    if (!isVersion(item.version)) return "bad version";
    if (item.shortVersion.empty() || item.shortVersion.size() > UpdateFeed::kMaxShortVersionBytes ||
        hasControlCharacters(item.shortVersion))
        return "bad shortVersion";
    const bool web = item.url.rfind("https://", 0) == 0 || item.url.rfind("http://", 0) == 0;
    if (!web || item.url.size() > UpdateFeed::kMaxUrlBytes || hasControlCharacters(item.url) ||
        item.url.find(' ') != std::string::npos)
        return "bad url";
    const std::string& length = fields.at("length");
    auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), item.length);
    // The whole field has to be a number: "12kb" stops at the k and is refused, as are zero,
    // negative and overflowing values.
    if (ec != std::errc() || end != length.data() + length.size() || item.length <= 0) return "bad length";
    // The limit applies to the notes after unescaping.
    if (!notes || notes->size() > UpdateFeed::kMaxNotesBytes) return "bad notes";
    item.notes = std::move(*notes);
    return {};
}

} // namespace

// The signer must build exactly these bytes, so changing the first line, the order or the format
// invalidates existing signatures. The notes go in unescaped and the length as a plain number, so
// "007" in the feed is signed as "7".
std::string UpdateFeed::Item::signedText() const {
    std::string out = "pierwick-update-item 1\n";
    appendField(out, version);
    appendField(out, shortVersion);
    appendField(out, url);
    appendField(out, std::to_string(length));
    appendField(out, notes);
    return out;
}

std::optional<UpdateFeed::Parsed> UpdateFeed::parse(std::string_view text) {
    std::vector<std::string_view> lines;
    // The last line needs no newline: its end becomes the text's size, and the next start lies
    // past it and stops the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Accepts feeds with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || lines.front() != kHeader) return std::nullopt;

    Parsed parsed;
    std::optional<std::map<std::string, std::string>> fields; // inside an item block
    size_t itemLine = 0;
    std::string problem;
    auto drop = [&](size_t line, const std::string& why) {
        parsed.problems.push_back("line " + std::to_string(line) + ": " + why);
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == '#') continue;
        if (line == "item") {
            // A new "item" before "end" drops the open block, reported at the line where that
            // block began, and starts afresh.
            if (fields) drop(itemLine, "item without end");
            fields.emplace();
            // Lines are reported counting from 1, while i counts from 0.
            itemLine = i + 1;
            problem.clear();
            continue;
        }
        if (!fields) {
            drop(i + 1, "outside an item");
            continue;
        }
        if (line == "end") {
            Item item;
            // A problem met while reading the fields takes precedence over those checkItem() would
            // find.
            if (problem.empty()) problem = checkItem(*fields, item);
            if (problem.empty())
                parsed.items.push_back(std::move(item));
            else
                drop(itemLine, problem);
            fields.reset();
            continue;
        }
        // Split at the first space only, so a value may contain spaces; a line without one is a
        // key with an empty value. Keys that checkItem() does not ask for are ignored.
        size_t space = line.find(' ');
        std::string key(line.substr(0, space));
        std::string value(space == std::string_view::npos ? std::string_view{} : line.substr(space + 1));
        // emplace() keeps the first value, and the item is dropped at its "end" with the first
        // problem noted.
        if (!fields->emplace(key, std::move(value)).second && problem.empty()) problem = "repeated " + key;
    }
    if (fields) drop(itemLine, "item without end");
    return parsed;
}

// Compares part by part as numbers, so "1.10" is above "1.9" because 10 is above 9. Missing parts
// read as zero, which makes "1.2" equal to "1.2.0".
int UpdateFeed::compareVersions(std::string_view a, std::string_view b) {
    auto next = [](std::string_view& s) -> std::uint64_t {
        size_t dot = s.find('.');
        std::string_view part = s.substr(0, dot);
        s = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
        std::uint64_t n = 0;
        // Reading stops at the first character that is not a digit, so "3b2" counts as 3.
        std::from_chars(part.data(), part.data() + part.size(), n);
        return n;
    };
    while (!a.empty() || !b.empty()) {
        std::uint64_t x = next(a), y = next(b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace pierwick
