// Reading an HTTP response as it arrives: framing, bounds and decoding give the same outcome
// whether the bytes come all at once or a few at a time.

#include "Platform/Host/HttpResponseReader.h"
#include "support/Gzipped.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace pierwick;
using host::HttpResponseReader;
using test::gzipped;

namespace {

// Packs the body into a single chunk followed by the zero chunk that ends the message. The lambda
// gives the packed bytes a name, since they are needed twice: for the size line and as the data.
// Chunk sizes are hexadecimal, so 37 packed bytes are announced as "25".
std::string gzipAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
           [](const std::string& packed) {
               // A 64-bit size takes at most 16 hex digits; with CR, LF and the terminating null
               // that is 19 bytes.
               char size[32];
               std::snprintf(size, sizeof size, "%zx\r\n", packed.size());
               return size + packed + "\r\n0\r\n\r\n";
           }(gzipped(body));
}

// One response and what should come of it: bytes, closeAtEnd, limits, noBody and endConfirmed
// drive the reader, while status, body and error are the expected outcome. An empty error means
// the response must be read successfully.
struct Case {
    const char* name;
    std::string bytes;
    bool closeAtEnd;
    HttpResponseReader::Limits limits;
    int status;
    std::string body;
    std::string error;
    // For an answer to HEAD: its Content-Length tells of a body that is never sent, so the reader
    // must not wait for one.
    bool noBody = false;
    bool endConfirmed = true; // over TLS: the server's close_notify came before the end
};

struct Outcome {
    HttpResponseReader::State state;
    int status;
    std::string body, error;
};

// Feeds the bytes in order, piece by piece, then ends the connection if the case asks for it. A
// piece of 0 would never advance, so it has to be at least 1. The last piece may be shorter,
// because substr stops at the end of the view.
Outcome read(const Case& c, std::size_t piece) {
    HttpResponseReader reader(c.limits, c.noBody);
    for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        reader.take(std::string_view(c.bytes).substr(at, piece));
    // Without a close, a reader still at headRead after the last piece gets an empty take, which
    // lets it go on without new bytes. Left there, it would match neither done nor failed, the two
    // states the test accepts.
    if (c.closeAtEnd)
        reader.closed(c.endConfirmed);
    else if (reader.state() == HttpResponseReader::State::headRead)
        reader.take({});
    return {reader.state(), reader.status(), reader.body(), reader.error()};
}

} // namespace

TEST(HttpResponseReader, FramesBoundsAndDecodesTheSameInAnyPieces) {
    // small and cut both allow 4 bytes of body and differ only in what happens beyond them:
    // "hello" fails as too large with small and is shortened to "hell" with cut. The gzip cases
    // hold these limits against the inflated size, so a megabyte of zeros fails with kilobyte
    // however little it takes up packed.
    const HttpResponseReader::Limits open{},
        small{.headBytes = 32 * 1024, .bodyBytes = 4, .cutBodyAtLimit = false},
        cut{.headBytes = 32 * 1024, .bodyBytes = 4, .cutBodyAtLimit = true},
        kilobyte{.headBytes = 32 * 1024, .bodyBytes = 1024, .cutBodyAtLimit = false};
    const std::string tooLarge = HttpResponseReader::kTooLarge,
                      headTooLarge = HttpResponseReader::kHeadTooLarge;
    // A missing close_notify matters only where the end of the connection is also the end of the
    // body: there the response fails, while one with a Content-Length already met stays good.
    // Likewise, bytes after the announced length are left out of the body, as "sized" shows.
    const Case cases[] = {
        {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, open, 200, "hello",
         ""},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n "
         "world\r\n0\r\nTrailer: t\r\n\r\n",
         false, open, 200, "hello world", ""},
        {"to the end of the connection", "HTTP/1.0 200 OK\r\n\r\nto the end", true, open, 200, "to the end",
         ""},
        {"to the end of the connection, cut without TLS close_notify", "HTTP/1.1 200 OK\r\n\r\nto the e",
         true, open, 0, "", HttpResponseReader::kEndUnconfirmed, false, false},
        {"sized, cut without TLS close_notify after its end",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true, open, 200, "ok", "", false, false},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", false,
         open, 204, "", ""},
        {"folded header, bare line feeds", "HTTP/1.1 200 OK\nX-A: one\n  two\nContent-Length: 2\n\nok", false,
         open, 200, "ok", ""},
        {"no body for HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, open, 200, "", "", true},
        {"head beyond its limit", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(40 * 1024, 'x') + "\r\n\r\n",
         false, open, 0, "", headTooLarge},
        {"head lines beyond its limit",
         "HTTP/1.1 200 OK\r\n" +
             [] {
                 std::string lines;
                 // Forty lines of 1,010 bytes make 40,400 bytes, so it is the sum of many lines
                 // that crosses the head's limit here, not one long line as in the case before.
                 for (int i = 0; i < 40; ++i)
                     lines += "X-Line: " + std::string(1000, 'l') + "\r\n";
                 return lines;
             }(),
         false, open, 0, "", headTooLarge},
        {"trailers beyond the head's limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: " + std::string(40 * 1024, 't'),
         false, open, 0, "", headTooLarge},
        {"sized beyond the limit", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, small, 0, "",
         tooLarge},
        {"chunked beyond the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, small, 0, "",
         tooLarge},
        {"to the end, beyond the limit", "HTTP/1.1 200 OK\r\n\r\nhello", true, small, 0, "", tooLarge},
        {"cut at the limit", "HTTP/1.1 500 Oops\r\nContent-Length: 5\r\n\r\nhello", false, cut, 500, "hell",
         ""},
        {"gzip", gzipAnswer("hello, compressed"), false, open, 200, "hello, compressed", ""},
        {"gzip inflating beyond the limit", gzipAnswer(std::string(1 << 20, '\0')), false, kilobyte, 0, "",
         tooLarge},
        {"gzip cut at the limit", gzipAnswer("hello, compressed"), false, cut, 200, "hell", ""},
        {"not gzip after all", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello",
         false, open, 0, "", "the response could not be decoded"},
        {"an unknown encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 5\r\n\r\nhello",
         false, open, 0, "", "unsupported content encoding"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", false,
         open, 0, "", "malformed response headers"},
        {"a bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, open, 0,
         "", "malformed chunked body"},
        {"an endless chunk size line",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(2000, '0'), false, open, 0, "",
         "malformed chunked body"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhello", true, open, 0, "",
         "the server closed the connection before the response ended"},
        {"nothing at all", "", true, open, 0, "", "the server closed the connection without answering"},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", false, open, 0, "", "not an HTTP response"},
    };
    for (const auto& c : cases) {
        // Single bytes split every line ending and chunk size, sevens cut at places unrelated to
        // the framing, and one more than the length hands everything over in a single take.
        for (std::size_t piece : {std::size_t(1), std::size_t(7), c.bytes.size() + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", in pieces of " + std::to_string(piece));
            const Outcome o = read(c, piece);
            EXPECT_EQ(o.error, c.error);
            EXPECT_EQ(o.state,
                      c.error.empty() ? HttpResponseReader::State::done : HttpResponseReader::State::failed);
            // Failed cases list status 0 only to fill the field; the reader's status is not
            // checked for them.
            if (c.error.empty()) {
                EXPECT_EQ(o.status, c.status);
            }
            // The body is compared after a failure too, and must then be empty: "cut short"
            // receives "hello" of 50 announced bytes, yet none of it may be passed on as a result.
            EXPECT_EQ(o.body, c.body);
        }
    }
}
