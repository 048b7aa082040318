/*
 * Parses one HTTP/1.x response as a state machine fed through `take`. `part_` says which piece of
 * the message the next bytes belong to, and `state_` says what the caller is told. Lines are
 * gathered in `line_` across calls; `headLine` and `headEnded` turn them into the status, the
 * headers and the choice of framing. Body bytes from each framing go through `bodyBytes`, which
 * decodes and limits them, and `bodyEnded` makes the final check. Once the state is done or
 * failed, further input is ignored.
 */
#include "HttpResponseReader.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace pierwick::host {

namespace {

// A chunk's size line is a handful of hex digits and perhaps an extension; longer is not HTTP.
constexpr std::size_t kMaxChunkLine = 1024;
// Compressed data is never much larger than what it decodes to: an encoded body longer than its
// limit by more than this is refused (or cut) without waiting for the decoder to catch up.
constexpr std::size_t kEncodingSlack = 64 * 1024;

// The four-iterator form of std::equal also compares the lengths, so a prefix does not match. The
// characters are taken as unsigned because tolower is undefined for negative values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Decimal or hexadecimal digits (at most `maxDigits`) as a number; false for anything else.
bool parseNumber(std::string_view text, int base, std::size_t maxDigits, unsigned long long& value) {
    // The digit limit keeps the sum below from overflowing: 15 hexadecimal digits need 60 bits,
    // and 18 decimal digits stay under 2^63.
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0) return false;
        // For "1f" in base 16 the value goes from 1 to 1 * 16 + 15 = 31.
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return true;
}

} // namespace

// A gzip or zlib stream (told apart by its header), decoded as it arrives.
class HttpResponseReader::Inflater {
  public:
    enum class Result { more, ended, error };

    // 15 allows the largest window, and adding 32 turns on the header detection. If this fails,
    // `ok_` stays false and each later `inflate` reports an error.
    Inflater() { ok_ = ::inflateInit2(&z_, 15 + 32) == Z_OK; }
    ~Inflater() {
        if (ok_) ::inflateEnd(&z_);
    }
    // zlib's internal state belongs to this one z_stream; a copy would release it twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ended() const { return ended_; }

    // Decodes `in` onto `out`, stopping once `room` more bytes have been written.
    Result inflate(std::string_view in, std::string& out, std::size_t room) {
        if (!ok_) return Result::error;
        if (ended_) return Result::ended; // whatever follows the stream is not the body
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = static_cast<uInt>(in.size());
        const std::size_t start = out.size();
        char buffer[16 * 1024];
        while (out.size() - start < room) {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            const int r = ::inflate(&z_, Z_NO_FLUSH);
            const std::size_t made = sizeof buffer - z_.avail_out;
            // The buffer can hold more than the room left, so only the part that fits is kept.
            out.append(buffer, std::min(made, room - (out.size() - start)));
            if (r == Z_STREAM_END) {
                ended_ = true;
                return Result::ended;
            }
            // No progress is possible without more input. That is the normal end of a piece of the
            // stream, not an error.
            if (r == Z_BUF_ERROR || (r == Z_OK && made == 0 && z_.avail_in == 0)) return Result::more;
            if (r != Z_OK) return Result::error;
            // A partly filled buffer means zlib has nothing more to give for this input. A full
            // one may leave output pending even with no input left, so the loop goes round again.
            if (z_.avail_in == 0 && z_.avail_out != 0) return Result::more;
        }
        return Result::more;
    }

  private:
    z_stream z_{};
    bool ok_ = false, ended_ = false;
};

HttpResponseReader::HttpResponseReader(Limits limits, bool noBody) : limits_(limits), noBody_(noBody) {}

// Defined here, where Inflater is complete, because the unique_ptr must be able to delete it.
HttpResponseReader::~HttpResponseReader() = default;

std::string HttpResponseReader::header(std::string_view name) const {
    for (const auto& [n, v] : headers_)
        if (equalsIgnoringCase(n, name)) return v;
    return {};
}

// Drops the partial body, so a failed response leaves only its error text. Returns the state so
// that callers can pass it straight on.
HttpResponseReader::State HttpResponseReader::fail(std::string why) {
    state_ = State::failed;
    error_ = std::move(why);
    body_.clear();
    return state_;
}

HttpResponseReader::State HttpResponseReader::take(std::string_view bytes) {
    if (state_ == State::done || state_ == State::failed) return state_;
    std::string held;
    if (state_ == State::headRead) {
        // What came with the head's end is the start of the body.
        state_ = State::reading;
        // `bytes` becomes a view into `held`, so `held` has to outlive the loop.
        held = std::exchange(held_, {});
        held.append(bytes);
        bytes = held;
    }
    while (!bytes.empty() && state_ == State::reading) {
        switch (part_) {
        case Part::statusLine:
        case Part::headers:
        case Part::trailers: {
            // Without a whole line, either the input is used up and the rest comes with the next
            // call, or the line was too long and the state is failed. Both end the loop.
            if (!takeLine(bytes, line_, true)) break;
            const std::string line = std::exchange(line_, {});
            // Trailer fields are read past and not stored; the empty line after them ends the
            // body.
            if (part_ == Part::trailers) {
                if (line.empty()) bodyEnded();
            } else if (!headLine(line)) {
                break;
            } else if (state_ == State::headRead) {
                // Copied because the caller's bytes need not outlive this call.
                held_.assign(bytes);
                return state_;
            }
            break;
        }
        case Part::chunkSize:
        case Part::chunkEnd: {
            if (!takeLine(bytes, line_, false)) break;
            const std::string line = std::exchange(line_, {});
            if (part_ == Part::chunkEnd) {
                // Chunk data must be followed directly by a line end; anything else means the
                // sizes and the data are out of step.
                if (!line.empty()) return fail("malformed chunked body");
                part_ = Part::chunkSize;
                break;
            }
            // An extension after the semicolon is ignored: "1a;name=x" gives "1a", a chunk of 26
            // bytes.
            std::string_view size = trimmed(std::string_view(line).substr(0, line.find(';')));
            if (!parseNumber(size, 16, 15, remaining_)) return fail("malformed chunked body");
            part_ = remaining_ == 0 ? Part::trailers : Part::chunkData;
            break;
        }
        case Part::chunkData:
        case Part::sizedBody: {
            // Takes no more than the chunk or body still needs, since the input may run on into
            // the next chunk's framing. With 10 bytes remaining and 4 arrived, 6 are left for
            // later calls.
            const std::size_t n =
                static_cast<std::size_t>(std::min<unsigned long long>(remaining_, bytes.size()));
            const bool more = bodyBytes(bytes.substr(0, n));
            bytes.remove_prefix(n);
            remaining_ -= n;
            if (!more || remaining_ > 0) break;
            if (part_ == Part::chunkData)
                part_ = Part::chunkEnd;
            else
                bodyEnded();
            break;
        }
        case Part::bodyToClose:
            bodyBytes(bytes);
            bytes = {};
            break;
        case Part::finished:
            bytes = {};
            break;
        }
    }
    return state_;
}

HttpResponseReader::State HttpResponseReader::closed(bool endConfirmed) {
    // Bytes held back with the head may already complete the body, so they are taken before
    // judging the end.
    if (state_ == State::headRead) take({});
    if (state_ != State::reading) return state_;
    if (part_ == Part::bodyToClose) return endConfirmed ? bodyEnded() : fail(kEndUnconfirmed);
    // Here the body has a known framing that was not completed, or the head is unfinished.
    // `headTaken_` also counts interim heads, so a close after a 100 is not reported as no answer
    // at all.
    return fail(part_ == Part::statusLine && headTaken_ == 0
                    ? "the server closed the connection without answering"
                    : "the server closed the connection before the response ended");
}

// Moves bytes up to the end of a line onto `line`; true once the line is whole (its end dropped).
bool HttpResponseReader::takeLine(std::string_view& bytes, std::string& line, bool countsAsHead) {
    const std::size_t end = bytes.find('\n');
    const std::size_t n = end == std::string_view::npos ? bytes.size() : end + 1;
    if (countsAsHead) {
        // The count runs over all lines, line ends, interim heads and trailers, so many short
        // lines are bounded as well as one long one.
        if (headTaken_ + n > limits_.headBytes) {
            fail(kHeadTooLarge);
            return false;
        }
        headTaken_ += n;
    } else if (line.size() + n > kMaxChunkLine) {
        fail("malformed chunked body");
        return false;
    }
    line.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (end == std::string_view::npos) return false;
    // Drops the newline and then a carriage return if there is one, so bare newlines are accepted
    // too.
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// One line of the head; false when it ended the reading.
bool HttpResponseReader::headLine(const std::string& line) {
    if (part_ == Part::statusLine) {
        unsigned long long status = 0;
        // In "HTTP/1.1 200 OK" the minor version is at 7, a space at 8, the code at 9 to 11 and a
        // space or the end at 12. The length is tested first so that these positions exist.
        if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ' ||
            !parseNumber(std::string_view(line).substr(9, 3), 10, 3, status) ||
            (line.size() > 12 && line[12] != ' ') || status < 100) {
            fail("not an HTTP response");
            return false;
        }
        status_ = static_cast<int>(status);
        // Drops the headers of an interim answer, leaving only those of the final one.
        headers_.clear();
        part_ = Part::headers;
        return true;
    }
    if (line.empty()) return headEnded();
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded line continues the header before it.
        if (headers_.empty()) {
            fail("malformed response headers");
            return false;
        }
        headers_.back().second += " " + std::string(trimmed(line));
        return true;
    }
    // Without a colon the name is the whole line, and the test below refuses it.
    const std::size_t colon = line.find(':');
    const std::string_view name = std::string_view(line).substr(0, colon);
    if (colon == std::string::npos || name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
        fail("malformed response headers");
        return false;
    }
    headers_.emplace_back(name, trimmed(std::string_view(line).substr(colon + 1)));
    return true;
}

// The head is whole: how the body is framed and encoded.
bool HttpResponseReader::headEnded() {
    if (status_ < 200) {
        // An interim answer (100 Continue and the like): the real one follows.
        part_ = Part::statusLine;
        return true;
    }
    // These answers end with their head whatever their headers say, so framing headers are not
    // read.
    if (noBody_ || status_ == 204 || status_ == 304) {
        bodyEnded();
        return false;
    }
    // Copied into a string at once, because `trimmed` returns a view into the temporary that
    // `header` returned.
    const std::string encoding(trimmed(header("Content-Encoding")));
    if (equalsIgnoringCase(encoding, "gzip") || equalsIgnoringCase(encoding, "x-gzip") ||
        equalsIgnoringCase(encoding, "deflate"))
        inflater_ = std::make_unique<Inflater>();
    else if (!encoding.empty() && !equalsIgnoringCase(encoding, "identity"))
        return fail("unsupported content encoding"), false;

    // Chunked framing is decided before Content-Length is looked at, so it wins when both are
    // present.
    const std::string transfer(trimmed(header("Transfer-Encoding")));
    if (!transfer.empty()) {
        if (!equalsIgnoringCase(transfer, "chunked")) return fail("unsupported transfer encoding"), false;
        part_ = Part::chunkSize;
        state_ = State::headRead;
        return true;
    }
    std::string length;
    for (const auto& [n, v] : headers_) {
        if (!equalsIgnoringCase(n, "Content-Length")) continue;
        // Repeated lengths are accepted only when identical; differing ones leave the body's end
        // ambiguous.
        if (!length.empty() && length != v) return fail("malformed response headers"), false;
        length = v;
    }
    state_ = State::headRead;
    if (length.empty()) {
        part_ = Part::bodyToClose;
        return true;
    }
    if (!parseNumber(length, 10, 18, remaining_)) return fail("malformed response headers"), false;
    // Refuses early, before any body is read. An encoded body is left out because its length
    // counts compressed bytes, and a body to be cut may be longer than the limit.
    if (!inflater_ && limits_.bodyBytes && !limits_.cutBodyAtLimit && remaining_ > limits_.bodyBytes)
        return fail(kTooLarge), false;
    part_ = Part::sizedBody;
    // An empty body goes straight to done; `headRead` is not reported for it.
    if (remaining_ == 0) {
        bodyEnded();
        return false;
    }
    state_ = State::headRead;
    return true;
}

// Adds body bytes, decoding them when they are encoded; false once the body is refused or cut.
bool HttpResponseReader::bodyBytes(std::string_view bytes) {
    const std::size_t limit = limits_.bodyBytes;
    rawBody_ += bytes.size();
    if (inflater_ && limit && rawBody_ > limit + kEncodingSlack) {
        if (!limits_.cutBodyAtLimit) return fail(kTooLarge), false;
        bodyEnded();
        return false;
    }
    // Room for one byte beyond the limit, which tells a body that is too large.
    const std::size_t room = limit ? limit + 1 - std::min(body_.size(), limit + 1) : std::string::npos / 2;
    if (inflater_) {
        if (inflater_->inflate(bytes, body_, room) == Inflater::Result::error)
            return fail("the response could not be decoded"), false;
    } else {
        body_.append(bytes.substr(0, std::min(bytes.size(), room)));
    }
    // With a limit of 100, cutting stops as soon as 100 bytes are there, while refusing needs the
    // 101st, so a body of exactly 100 is accepted.
    if (limit && body_.size() >= limit && (limits_.cutBodyAtLimit || body_.size() > limit)) {
        if (!limits_.cutBodyAtLimit) return fail(kTooLarge), false;
        body_.resize(limit);
        bodyEnded();
        return false;
    }
    return true;
}

HttpResponseReader::State HttpResponseReader::bodyEnded() {
    const bool cut = limits_.cutBodyAtLimit && limits_.bodyBytes && body_.size() >= limits_.bodyBytes;
    // An encoded stream must reach its own end, unless the body was cut at the limit on purpose.
    // An encoded body with no bytes at all passes.
    if (inflater_ && rawBody_ > 0 && !inflater_->ended() && !cut)
        return fail("the response could not be decoded");
    part_ = Part::finished;
    state_ = State::done;
    return state_;
}

} // namespace pierwick::host
