/*
 * Turns a Value tree into a binary or XML property list and back. Decoding picks the reader by the
 * first eight bytes; both readers walk the input recursively with a depth limit and give nothing
 * at all when any part is malformed, so no half-read tree gets out. The binary writer makes two
 * passes, one to count objects and one to write them, because the width of a reference depends on
 * the count. The readers look at the caller's bytes through a view and copy what they return. Each
 * reader or writer object serves one document, as its position and counters are not reset.
 */
#include "PropertyList.h"

#include "Utf8.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace pierwick::platform::PropertyList {

using platform::Bytes;
using platform::Date;
using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

namespace {

// ---- binary writer ----

class BinaryWriter {
  public:
    // The layout is header, objects, offset table, then a 32-byte trailer. The array [5] gives the
    // header, A1 01 for the array with its one reference, 10 05 for the integer, the offsets 08
    // 0A, and a trailer naming 2 objects and a table at 12.
    std::string write(const Value& root) {
        count(root);
        // The width has to be settled before the first container is written, since space for
        // references is reserved in that width.
        refSize_ = objectCount_ < 256 ? 1 : objectCount_ < 65536 ? 2 : 4;
        out_ = "bplist00";
        writeObject(root);
        size_t tableOffset = out_.size();
        // Every object starts before the table, so a width that holds the table's own offset holds
        // all the others: a table at 300 needs two bytes for each entry.
        size_t offsetSize = tableOffset < 256            ? 1
                            : tableOffset < 65536        ? 2
                            : tableOffset < (1ull << 32) ? 4
                                                         : 8;
        for (size_t off : offsets_)
            putBE(off, offsetSize);
        out_.append(6, '\0');
        out_.push_back(static_cast<char>(offsetSize));
        out_.push_back(static_cast<char>(refSize_));
        putBE(objectCount_, 8);
        // The root is object 0 because writeObject numbers a parent before its children.
        putBE(0, 8);
        putBE(tableOffset, 8);
        return out_;
    }

  private:
    // Must count exactly what writeObject will number. Keys are objects of their own and equal
    // values are not shared, so {a: 1, b: 1} counts as five.
    void count(const Value& v) {
        ++objectCount_;
        if (auto* a = v.asArray())
            for (auto& e : *a)
                count(e);
        if (auto* d = v.asDictionary())
            for (auto& [k, e] : *d) {
                ++objectCount_;
                count(e);
            }
    }
    void putBE(std::uint64_t v, size_t n) {
        for (size_t i = n; i-- > 0;)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    // The low four bits hold a length up to 14; 15 there means that an integer object with the
    // real length follows. An ASCII string of 20 characters starts 5F 10 14.
    void marker(unsigned type, size_t length) {
        if (length < 15) {
            out_.push_back(static_cast<char>(type | length));
        } else {
            out_.push_back(static_cast<char>(type | 0xF));
            writeIntBody(static_cast<std::int64_t>(length));
        }
    }
    // Integers of one, two and four bytes are read back as unsigned, so a negative number needs
    // the full eight bytes whatever its size: -1 is 13 followed by eight FF bytes.
    void writeIntBody(std::int64_t i) {
        if (i >= 0 && i <= 0xFF) {
            out_.push_back('\x10');
            putBE(i, 1);
        } else if (i >= 0 && i <= 0xFFFF) {
            out_.push_back('\x11');
            putBE(i, 2);
        } else if (i >= 0 && i <= 0xFFFFFFFFll) {
            out_.push_back('\x12');
            putBE(i, 4);
        } else {
            out_.push_back('\x13');
            putBE(static_cast<std::uint64_t>(i), 8);
        }
    }
    // The length counts the units of the chosen form: bytes for ASCII, 16-bit units otherwise. A
    // character beyond U+FFFF therefore counts as two.
    void writeString(const std::string& s) {
        bool ascii = true;
        for (unsigned char c : s)
            ascii = ascii && c < 0x80;
        if (ascii) {
            marker(0x50, s.size());
            out_ += s;
        } else {
            std::u16string u = Utf8::toUtf16(s);
            marker(0x60, u.size());
            for (char16_t c : u)
                putBE(c, 2);
        }
    }
    // Appends one object with everything below it and returns its index. The offset is recorded
    // before any child is written, which fixes the index while the recursion adds further entries.
    size_t writeObject(const Value& v) {
        size_t index = offsets_.size();
        offsets_.push_back(out_.size());
        switch (v.type()) {
        case Value::Type::Null:
            out_.push_back('\x00');
            break;
        case Value::Type::Bool:
            out_.push_back(*v.asBool() ? '\x09' : '\x08');
            break;
        case Value::Type::Integer:
            writeIntBody(*v.asInteger());
            break;
        case Value::Type::Real: {
            double d = *v.asReal();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            out_.push_back('\x23');
            putBE(bits, 8);
            break;
        }
        case Value::Type::Date: {
            double d = v.asDate()->secondsSinceReference;
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            out_.push_back('\x33');
            putBE(bits, 8);
            break;
        }
        case Value::Type::String:
            writeString(*v.asString());
            break;
        case Value::Type::Data: {
            const Bytes& b = *v.asData();
            marker(0x40, b.size());
            out_.append(reinterpret_cast<const char*>(b.data()), b.size());
            break;
        }
        case Value::Type::Array: {
            const ValueArray& a = *v.asArray();
            marker(0xA0, a.size());
            // The references come before the children but their indices are known only once those
            // are written, so zeros hold the place and setRef fills them in. The place is kept as
            // a position, since appending may move the string's storage.
            size_t refs = out_.size();
            out_.append(a.size() * refSize_, '\0');
            for (size_t i = 0; i < a.size(); ++i)
                setRef(refs + i * refSize_, writeObject(a[i]));
            break;
        }
        case Value::Type::Dictionary: {
            const ValueDict& d = *v.asDictionary();
            marker(0xD0, d.size());
            // All key references come first, then all value references, though keys and values are
            // numbered in turn. A root dictionary of two plain entries numbers them 1 to 4 and
            // stores the references 1, 3, 2, 4.
            size_t refs = out_.size();
            out_.append(2 * d.size() * refSize_, '\0');
            size_t i = 0;
            for (auto& [k, e] : d) {
                setRef(refs + i * refSize_, writeObject(Value(k)));
                setRef(refs + (d.size() + i) * refSize_, writeObject(e));
                ++i;
            }
            break;
        }
        }
        return index;
    }
    // Overwrites reserved bytes, high byte first, without changing the length of the output.
    void setRef(size_t at, size_t ref) {
        for (size_t i = 0; i < refSize_; ++i)
            out_[at + i] = static_cast<char>((ref >> (8 * (refSize_ - 1 - i))) & 0xFF);
    }

    std::string out_;
    std::vector<size_t> offsets_;
    size_t objectCount_ = 0;
    size_t refSize_ = 1;
};

// ---- binary reader ----

class BinaryReader {
  public:
    explicit BinaryReader(std::string_view b) : b_(b) {}

    std::optional<Value> read() {
        // Forty bytes is the smallest input that can hold both header and trailer, so the trailer
        // reads below stay within the data.
        if (b_.size() < 8 + 32 || b_.substr(0, 6) != "bplist") return std::nullopt;
        size_t t = b_.size() - 32;
        offsetSize_ = u8(t + 6);
        refSize_ = u8(t + 7);
        std::uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        // This comes before the count check, which divides by the offset size.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return std::nullopt;
        if (count == 0 || top >= count || table < 8 || table > t) return std::nullopt;
        // Dividing the room available avoids a product that could wrap for a huge count. It also
        // means that any reference below the count has a whole table entry to read.
        if (count > (t - table) / offsetSize_) return std::nullopt;
        count_ = count;
        table_ = table;
        return object(top, 0);
    }

  private:
    // Does no bounds check; callers establish the range first.
    unsigned u8(size_t at) const { return static_cast<unsigned char>(b_[at]); }
    std::uint64_t be(size_t at, size_t n) const {
        std::uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | u8(at + i);
        return v;
    }
    // Subtracts instead of adding, so a huge `n` cannot wrap round and seem to fit.
    bool have(size_t at, std::uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }

    // The length of a container or string whose marker is at `at`; moves `at` past the length.
    std::optional<std::uint64_t> length(size_t& at, unsigned low) {
        // With 5F 10 14 the low bits are 15, the next byte announces a one-byte integer, and `at`
        // ends three bytes on, at the first character, with a length of 20. For lengths below 15
        // it moves by one.
        ++at;
        if (low != 0xF) return low;
        if (!have(at, 1)) return std::nullopt;
        unsigned m = u8(at);
        if ((m & 0xF0) != 0x10 || (m & 0xF) > 3) return std::nullopt;
        size_t n = size_t{1} << (m & 0xF);
        if (!have(at + 1, n)) return std::nullopt;
        std::uint64_t len = be(at + 1, n);
        at += 1 + n;
        return len;
    }

    std::optional<Value> object(std::uint64_t ref, int depth) {
        // Objects may refer to each other in a circle; the depth limit ends that. An object shared
        // by several containers is decoded again for each reference, so small input could unfold
        // enormously, and the visit limit bounds the total work.
        if (ref >= count_ || depth > 256 || ++visited_ > 1'000'000) return std::nullopt;
        size_t at = be(table_ + ref * offsetSize_, offsetSize_);
        // An object's marker must lie after the eight-byte header and before the offset table.
        if (at < 8 || at >= table_) return std::nullopt;
        unsigned m = u8(at), hi = m >> 4, low = m & 0xF;
        switch (hi) {
        case 0x0:
            if (m == 0x00) return Value();
            if (m == 0x08) return Value(false);
            if (m == 0x09) return Value(true);
            return std::nullopt;
        case 0x1: {
            if (low > 4) return std::nullopt;
            size_t n = size_t{1} << low;
            if (!have(at + 1, n)) return std::nullopt;
            if (n == 16) return Value(static_cast<std::int64_t>(be(at + 9, 8)));
            // Widths below eight bytes are zero-extended, so 10 FF is 255. With eight bytes the
            // top bit becomes the sign.
            std::uint64_t v = be(at + 1, n);
            return Value(static_cast<std::int64_t>(v));
        }
        case 0x2: {
            // Four-byte reals are accepted and widened, although the writer here produces only
            // eight-byte ones.
            if (low == 2 && have(at + 1, 4)) {
                std::uint32_t bits = static_cast<std::uint32_t>(be(at + 1, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                return Value(static_cast<double>(f));
            }
            if (low == 3 && have(at + 1, 8)) {
                std::uint64_t bits = be(at + 1, 8);
                double d;
                std::memcpy(&d, &bits, 8);
                return Value(d);
            }
            return std::nullopt;
        }
        case 0x3: {
            // A date has a single valid form, an eight-byte real counting seconds from the 2001
            // reference date.
            if (m != 0x33 || !have(at + 1, 8)) return std::nullopt;
            std::uint64_t bits = be(at + 1, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            return Value(Date{d});
        }
        case 0x4: {
            auto n = length(at, low);
            if (!n || !have(at, *n)) return std::nullopt;
            auto* p = reinterpret_cast<const std::uint8_t*>(b_.data() + at);
            return Value(Bytes(p, p + *n));
        }
        case 0x5: {
            auto n = length(at, low);
            if (!n || !have(at, *n)) return std::nullopt;
            return Value(std::string(b_.substr(at, *n)));
        }
        case 0x6: {
            auto n = length(at, low);
            // `n` can be any 64-bit number, so it is bounded by the input size before being
            // doubled; otherwise the product could wrap and pass the range check. Arrays and
            // dictionaries guard their products the same way.
            if (!n || *n > b_.size() / 2 || !have(at, *n * 2)) return std::nullopt;
            std::u16string u;
            for (std::uint64_t i = 0; i < *n; ++i)
                u.push_back(static_cast<char16_t>(be(at + 2 * i, 2)));
            return Value(Utf8::fromUtf16(u));
        }
        case 0xA: {
            auto n = length(at, low);
            if (!n || *n > b_.size() / refSize_ || !have(at, *n * refSize_)) return std::nullopt;
            ValueArray a;
            for (std::uint64_t i = 0; i < *n; ++i) {
                auto e = object(be(at + i * refSize_, refSize_), depth + 1);
                // One bad element rejects the whole array, and through the recursion the whole
                // document.
                if (!e) return std::nullopt;
                a.push_back(std::move(*e));
            }
            return Value(std::move(a));
        }
        case 0xD: {
            auto n = length(at, low);
            if (!n || *n > b_.size() / (2 * refSize_) || !have(at, *n * 2 * refSize_)) return std::nullopt;
            ValueDict d;
            for (std::uint64_t i = 0; i < *n; ++i) {
                auto k = object(be(at + i * refSize_, refSize_), depth + 1);
                auto e = object(be(at + (*n + i) * refSize_, refSize_), depth + 1);
                // Any object type can be referenced as a key, but only a string can index the
                // dictionary.
                if (!k || !k->isString() || !e) return std::nullopt;
                // When a key occurs twice, the later value replaces the earlier one.
                d[*k->asString()] = std::move(*e);
            }
            return Value(std::move(d));
        }
        default:
            return std::nullopt;
        }
    }

    std::string_view b_;
    size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, table_ = 0, visited_ = 0;
};

// ---- XML ----

constexpr double kReferenceEpoch = 978307200.0; // 2001-01-01 in Unix time

// Quotes stay as they are because the result is only placed between tags, not in attributes. Text
// that looks escaped is escaped again: "&lt;" becomes "&amp;lt;", which the reader turns back into
// "&lt;".
std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes form 24 bits, cut into four groups of six. Missing bytes count as zero and their
// characters become '='; the single byte 4D gives "TQ==".
std::string base64(const Bytes& b) {
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
        std::uint32_t n = b[i] << 16;
        if (i + 1 < b.size()) n |= b[i + 1] << 8;
        if (i + 2 < b.size()) n |= b[i + 2];
        out.push_back(kBase64[(n >> 18) & 63]);
        out.push_back(kBase64[(n >> 12) & 63]);
        out.push_back(i + 1 < b.size() ? kBase64[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < b.size() ? kBase64[n & 63] : '=');
    }
    return out;
}

// Collects six bits per character and emits a byte whenever eight are waiting. For "TQ==", T and Q
// supply twelve bits: the first eight give 4D and the last four are dropped. Older bits shifted
// out of `acc` have already been emitted.
std::optional<Bytes> unbase64(std::string_view s) {
    Bytes out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
        const char* p = std::strchr(kBase64, c);
        // strchr also finds the terminating null of the alphabet, so a null character has to be
        // refused by itself.
        if (!p || c == '\0') return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string formatDate(double secondsSinceReference) {
    // Rounding down, where a plain cast would round towards zero, keeps times before 1970 from
    // moving to a later second. XML dates thus lose their fraction; binary ones keep it.
    std::time_t t = static_cast<std::time_t>(std::floor(secondsSinceReference + kReferenceEpoch));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<double> parseDate(const std::string& s) {
    std::tm tm{};
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // Three fields are enough: a date without a time means midnight UTC, so "2001-01-02" gives
    // 86400.
    if (std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &sec) < 3) return std::nullopt;
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm reads the fields as UTC whatever the local time zone, matching gmtime_r in
    // formatDate.
    return static_cast<double>(timegm(&tm)) - kReferenceEpoch;
}

void writeXml(const Value& v, std::string& out, int indent) {
    std::string pad(indent, '\t');
    switch (v.type()) {
    // XML property lists have no null, so it is written as an empty string and reads back as one,
    // unlike in the binary form.
    case Value::Type::Null:
        out += pad + "<string></string>\n";
        break;
    case Value::Type::Bool:
        out += pad + (*v.asBool() ? "<true/>\n" : "<false/>\n");
        break;
    case Value::Type::Integer:
        out += pad + "<integer>" + std::to_string(*v.asInteger()) + "</integer>\n";
        break;
    case Value::Type::Real: {
        char buf[40];
        // Seventeen significant digits are enough to read the same double back.
        std::snprintf(buf, sizeof buf, "%.17g", *v.asReal());
        out += pad + "<real>" + buf + "</real>\n";
        break;
    }
    case Value::Type::Date:
        out += pad + "<date>" + formatDate(v.asDate()->secondsSinceReference) + "</date>\n";
        break;
    case Value::Type::String:
        out += pad + "<string>" + escapeXml(*v.asString()) + "</string>\n";
        break;
    case Value::Type::Data:
        out += pad + "<data>" + base64(*v.asData()) + "</data>\n";
        break;
    case Value::Type::Array:
        out += pad + "<array>\n";
        for (auto& e : *v.asArray())
            writeXml(e, out, indent + 1);
        out += pad + "</array>\n";
        break;
    case Value::Type::Dictionary:
        out += pad + "<dict>\n";
        for (auto& [k, e] : *v.asDictionary()) {
            out += pad + "\t<key>" + escapeXml(k) + "</key>\n";
            writeXml(e, out, indent + 1);
        }
        out += pad + "</dict>\n";
        break;
    }
}

// A cursor moves forward through the text: nextTag takes one tag, text takes content together with
// its closing tag, and element relies on both. Each leaves the cursor just after what it took, so
// their calls must follow the order of the document.
class XmlReader {
  public:
    explicit XmlReader(std::string_view s) : s_(s) {}

    // Exactly one value must stand between the plist tags; what follows the closing tag is not
    // examined.
    std::optional<Value> read() {
        std::string tag;
        if (!nextTag(tag) || tag != "plist") return std::nullopt;
        if (!nextTag(tag)) return std::nullopt;
        auto v = element(tag, 0);
        if (!v || !nextTag(tag) || tag != "/plist") return std::nullopt;
        return v;
    }

  private:
    void skipMisc() {
        for (;;) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            // Comments are tested before other "<!" constructs, because a comment may contain '>'
            // and must run to its "-->". An unterminated one moves the cursor to the end, where
            // nextTag then fails.
            if (s_.compare(pos_, 4, "<!--") == 0) {
                size_t e = s_.find("-->", pos_);
                pos_ = e == std::string_view::npos ? s_.size() : e + 3;
            } else if (s_.compare(pos_, 2, "<?") == 0 || s_.compare(pos_, 2, "<!") == 0) {
                size_t e = s_.find('>', pos_);
                pos_ = e == std::string_view::npos ? s_.size() : e + 1;
            } else {
                return;
            }
        }
    }
    // Reads the next tag's name ("dict", "/dict", "true/"); attributes are dropped.
    bool nextTag(std::string& name) {
        skipMisc();
        if (pos_ >= s_.size() || s_[pos_] != '<') return false;
        size_t e = s_.find('>', pos_);
        if (e == std::string_view::npos) return false;
        std::string_view inner = s_.substr(pos_ + 1, e - pos_ - 1);
        pos_ = e + 1;
        bool selfClosing = !inner.empty() && inner.back() == '/';
        // The slash is taken off before the name is cut at the first blank and put back
        // afterwards, so "<true/>" and "<true />" both give "true/".
        if (selfClosing) inner.remove_suffix(1);
        size_t sp = inner.find_first_of(" \t\r\n");
        name = std::string(inner.substr(0, sp));
        if (selfClosing) name += "/";
        return !name.empty();
    }
    // Called with the opening tag already taken. Entities are resolved in a single pass: after
    // each one the index jumps to its semicolon, so "&amp;lt;" gives "&lt;" and is not resolved a
    // second time.
    std::optional<std::string> text(const std::string& tag) {
        std::string close = "</" + tag + ">";
        size_t e = s_.find(close, pos_);
        if (e == std::string_view::npos) return std::nullopt;
        std::string_view raw = s_.substr(pos_, e - pos_);
        pos_ = e + close.size();
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out.push_back(raw[i]);
                continue;
            }
            size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos) return std::nullopt;
            std::string_view ent = raw.substr(i + 1, semi - i - 1);
            if (ent == "amp")
                out.push_back('&');
            else if (ent == "lt")
                out.push_back('<');
            else if (ent == "gt")
                out.push_back('>');
            else if (ent == "quot")
                out.push_back('"');
            else if (ent == "apos")
                out.push_back('\'');
            else if (ent.size() > 1 && ent[0] == '#') {
                std::string num(ent.substr(1));
                char* end = nullptr;
                // Both "&#65;" and "&#x41;" give 'A'; for the second, parsing starts after the x
                // in base 16. Characters left over after the number make the entity invalid.
                unsigned long cp = num[0] == 'x' ? std::strtoul(num.c_str() + 1, &end, 16)
                                                 : std::strtoul(num.c_str(), &end, 10);
                if (!end || *end || cp > 0x10FFFF) return std::nullopt;
                Utf8::append(out, static_cast<char32_t>(cp));
            } else {
                return std::nullopt;
            }
            i = semi;
        }
        return out;
    }
    // The caller has already taken the opening tag and passes its name; on success the cursor is
    // past the end of the element. Names ending in a slash are self-closing, so they return at
    // once without looking for content.
    std::optional<Value> element(const std::string& tag, int depth) {
        if (depth > 256) return std::nullopt;
        if (tag == "true/") return Value(true);
        if (tag == "false/") return Value(false);
        if (tag == "string/") return Value(std::string());
        if (tag == "dict/") return Value(ValueDict{});
        if (tag == "array/") return Value(ValueArray{});
        if (tag == "data/") return Value(Bytes{});
        if (tag == "string") {
            auto t = text(tag);
            return t ? std::optional<Value>(Value(*t)) : std::nullopt;
        }
        if (tag == "integer") {
            auto t = text(tag);
            // Empty text must be refused here, since strtoll would turn it into 0 without
            // reporting anything.
            if (!t || t->empty()) return std::nullopt;
            char* end = nullptr;
            // strtoll sets errno when a number is out of range but does not clear it on success,
            // so an old value would look like a failure.
            errno = 0;
            long long i = std::strtoll(t->c_str(), &end, 10);
            if (*end || errno) return std::nullopt;
            return Value(static_cast<std::int64_t>(i));
        }
        if (tag == "real") {
            auto t = text(tag);
            if (!t || t->empty()) return std::nullopt;
            char* end = nullptr;
            double d = std::strtod(t->c_str(), &end);
            if (*end) return std::nullopt;
            return Value(d);
        }
        if (tag == "date") {
            auto t = text(tag);
            auto d = t ? parseDate(*t) : std::nullopt;
            return d ? std::optional<Value>(Value(Date{*d})) : std::nullopt;
        }
        if (tag == "data") {
            auto t = text(tag);
            auto b = t ? unbase64(*t) : std::nullopt;
            return b ? std::optional<Value>(Value(std::move(*b))) : std::nullopt;
        }
        if (tag == "array") {
            ValueArray a;
            std::string t;
            while (nextTag(t) && t != "/array") {
                auto e = element(t, depth + 1);
                if (!e) return std::nullopt;
                a.push_back(std::move(*e));
            }
            // The loop also ends when no further tag can be read; only the closing tag's name
            // shows that the array was complete.
            if (t != "/array") return std::nullopt;
            return Value(std::move(a));
        }
        if (tag == "dict") {
            ValueDict d;
            std::string t;
            while (nextTag(t) && t != "/dict") {
                if (t != "key") return std::nullopt;
                auto k = text("key");
                // A key must be followed by a value. If the closing dict tag comes instead,
                // element does not know that name and the whole read fails.
                if (!k || !nextTag(t)) return std::nullopt;
                auto e = element(t, depth + 1);
                if (!e) return std::nullopt;
                // As in the binary reader, the last of several equal keys wins.
                d[*k] = std::move(*e);
            }
            if (t != "/dict") return std::nullopt;
            return Value(std::move(d));
        }
        // Reached for unknown names and for a closing tag where a value was due.
        return std::nullopt;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

} // namespace

// Input shorter than eight bytes simply fails the comparison. Everything without the binary
// header, including other binary versions, goes to the XML reader, which refuses whatever does not
// open with a plist tag.
std::optional<Value> decode(std::string_view bytes) {
    if (bytes.substr(0, 8) == "bplist00") return BinaryReader(bytes).read();
    return XmlReader(bytes).read();
}

std::string encodeBinary(const Value& value) {
    // A fresh writer for each call starts the object count, offsets and output from nothing.
    return BinaryWriter().write(value);
}

std::string encodeXml(const Value& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeXml(value, out, 0);
    out += "</plist>\n";
    return out;
}

} // namespace pierwick::platform::PropertyList
