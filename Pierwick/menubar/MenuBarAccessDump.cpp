// The diagnostic dump of a freshly granted folder (part of MenuBarAccess).

#include "MenuBarAccess.h"
#include "Pierwick/core/JsonDecoder.h"
#include "Pierwick/core/ValueText.h"
#include "Platform/PropertyList.h"
#include "Platform/Utf8.h"
#include "PrivateFile.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace pierwick {

using platform::Value;

namespace {

// The first `count` characters of UTF-8 text (continuation bytes stay with their character).
std::string firstCharacters(const std::string& text, size_t count) {
    size_t end = 0;
    // Counts the bytes that begin a character and stops at the one after the last wanted. For "aé
    // b" and a count of 2 it stops at the space, at index 3, and returns the three bytes of "aé".
    for (size_t seen = 0; end < text.size(); ++end)
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == count) break;
    return text.substr(0, end);
}

// Two digits per byte, high half first, for at most 16 bytes, so the result has up to 32 digits.
std::string hexStart(const platform::Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 16; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// The plain text form of a value that is neither a container nor data.
std::string plainForm(const Value& value) {
    if (auto b = value.asBool()) return *b ? "1" : "0";
    if (value.isNull()) return "<null>";
    if (auto date = value.asDate()) {
        // Moves the date from its own reference to seconds since 1970: an offset of 0 prints as
        // 2001-01-01 00:00:00 +0000. Fractions of a second are dropped.
        const std::time_t t = static_cast<std::time_t>(978307200.0 + date->secondsSinceReference);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[40];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
        return buf;
    }
    return ValueText::plain(value);
}

std::optional<platform::Bytes> readBounded(const fs::path& file) {
    std::error_code ec;
    // The size is checked before anything is read, so an oversized file is never loaded; exactly
    // 16 MiB still passes. A failed size query sets ec and is refused as well.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > MenuBarAccess::kMaxPlistBytes || ec)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<Value> decodePlist(const platform::Bytes& bytes) {
    return platform::PropertyList::decode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

std::string MenuBarAccess::typeName(const Value& value) {
    switch (value.type()) {
    case Value::Type::String:
        return "string";
    case Value::Type::Bool:
        return "bool";
    case Value::Type::Integer:
    case Value::Type::Real:
        return "number";
    case Value::Type::Data:
        return "data";
    case Value::Type::Date:
        return "date";
    case Value::Type::Dictionary:
        return "dict(" + std::to_string(value.asDictionary()->size()) + ")";
    case Value::Type::Array:
        return "array(" + std::to_string(value.asArray()->size()) + ")";
    case Value::Type::Null:
        break;
    }
    return "null";
}

// Looks one level deep: members are named by type only, and an array is judged by its first
// element, so [1, "a"] gives "array(2) of number" and an empty one "array(0) of ?".
std::string MenuBarAccess::shape(const Value& value) {
    if (auto dict = value.asDictionary()) {
        std::string out = "dict(" + std::to_string(dict->size()) + ") { ";
        size_t n = 0;
        for (auto& [key, member] : *dict) { // a map runs in ascending key order
            // The count in front is the full size, so a dictionary of 50 reads "dict(50)" with 40
            // members listed.
            if (n == 40) break;
            out += (n++ ? ", " : "") + key + "=" + typeName(member);
        }
        return out + " }";
    }
    if (auto array = value.asArray())
        return "array(" + std::to_string(array->size()) + ") of " +
               (array->empty() ? "?" : typeName(array->front()));
    return typeName(value);
}

std::string MenuBarAccess::describe(const Value& value, int depth) {
    // Tested before the type, so even a plain value at depth 4 becomes the ellipsis. This also
    // bounds the recursion.
    if (depth > 3) return "\u2026";
    // A negative starting depth buys both more levels and longer ones. From 0 there are four
    // levels of up to 30 members; from -6 there are six levels of up to 500 and then those four.
    const size_t limit = depth < 0 ? 500 : 30;
    if (auto dict = value.asDictionary()) {
        std::string out = "{";
        size_t n = 0;
        for (auto& [key, member] : *dict) {
            // A dictionary is cut without a mark, whereas a longer array ends in an ellipsis.
            if (n == limit) break;
            out += (n++ ? ", " : "") + key + ": " + describe(member, depth + 1);
        }
        return out + "}";
    }
    if (auto array = value.asArray()) {
        std::string out = "[";
        for (size_t i = 0; i < array->size() && i < limit; ++i)
            out += (i ? ", " : "") + describe((*array)[i], depth + 1);
        if (array->size() > limit) out += ", \u2026";
        return out + "]";
    }
    if (auto data = value.asData()) return "<" + std::to_string(data->size()) + " bytes>";
    return firstCharacters(plainForm(value), 120);
}

// Tries the readings in turn, JSON, property list and then plain text, and stops at the first that
// fits. Data that fits none leaves just the line with its size and first bytes.
void MenuBarAccess::dumpData(const platform::Bytes& data, const std::string& key) {
    log_.notice("      %{public}s: %{public}ld bytes, starts %{public}s",
                {key, std::to_string(data.size()), hexStart(data)});
    if (auto json =
            JsonDecoder::decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
        log_.notice("      as JSON: %{public}s", {describe(*json, 0)});
        return;
    }
    if (auto root = decodePlist(data)) {
        // A keyed archive keeps its objects in one flat table and links them by index, so the
        // table is described here instead of the root. A missing or unsuitable table counts as
        // empty.
        const Value* archiver = root->find("$archiver");
        if (archiver) {
            const Value* objects = root->find("$objects");
            platform::ValueArray all =
                objects && objects->asArray() ? *objects->asArray() : platform::ValueArray{};
            // Caps the copy at 80 entries. With 200 objects the line reports 80, and describe() at
            // depth 0 writes the first 30 and an ellipsis.
            const size_t shown = std::min<size_t>(all.size(), 80);
            log_.notice("      as keyed archive, %{public}ld objects: %{public}s",
                        {std::to_string(shown),
                         describe(Value(platform::ValueArray(all.begin(), all.begin() + shown)), 0)});
        } else {
            log_.notice("      as plist: %{public}s", {describe(*root, 0)});
        }
        const std::string folder = c_.files.temporaryDirectory() + "/" + kDumpFolder;
        // The file gets the whole root, for archives too, at the deeper setting of describe(). Its
        // path is logged only when the write gave one back.
        if (auto path = PrivateFile::write(folder, "pierwick-" + key + ".txt", describe(*root, -6)))
            log_.notice("      full decode: %{public}s", {*path});
        return;
    }
    const std::string text(data.begin(), data.end());
    // Validity comes first because firstCharacters() relies on well-formed lead and continuation
    // bytes.
    if (platform::Utf8::isValid(text)) log_.notice("      as text: %{public}s", {firstCharacters(text, 800)});
}

void MenuBarAccess::dumpPlists(Container container) {
    auto folder = url(container);
    if (!folder) return;
    std::vector<fs::path> files;
    std::error_code ec;
    // Paths are gathered before any file is read, so the total can be logged first. An error ends
    // the walk, and the files found up to then are still dumped.
    for (fs::recursive_directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".plist") files.push_back(it->path());
    log_.notice("%{public}s: %{public}ld plist files",
                {std::string(rawValue(container)), std::to_string(files.size())});
    for (auto& file : files) {
        std::string name = file.string();
        // Leaves the path relative to the folder: with the folder "/a/b", "/a/b/c/x.plist" is
        // logged as "/c/x.plist".
        for (auto at = name.find(*folder); at != std::string::npos; at = name.find(*folder))
            name.erase(at, folder->size());
        auto bytes = readBounded(file);
        auto root = bytes ? decodePlist(*bytes) : std::nullopt;
        // Points into root, which therefore has to stay alive through the loop over the entries.
        const platform::ValueDict* entries = root ? root->asDictionary() : nullptr;
        // Covers a file that could not be read, was too large or did not decode, and also one
        // whose root is not a dictionary.
        if (!entries) {
            log_.notice("  %{public}s: unreadable", {name});
            continue;
        }
        log_.notice("  %{public}s: %{public}ld keys", {name, std::to_string(entries->size())});
        for (auto& [key, value] : *entries) {
            log_.notice("    %{public}s: %{public}s", {key, shape(value)});
            if (auto data = value.asData()) dumpData(*data, key);
        }
    }
}

} // namespace pierwick
