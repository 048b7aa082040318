#pragma once
// Reads one HTTP/1.x response as its bytes arrive, within bounds: the head (status line, headers,
// and the trailers of a chunked body) has a limit of its own, and the body, decoded from gzip or
// deflate when the server compressed it, is either refused past its limit or cut there. Framing by
// Content-Length, chunks, or the end of the connection. Informational (1xx) heads are skipped.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pierwick::host {

class HttpResponseReader {
  public:
    struct Limits {
        std::size_t headBytes = 32 * 1024;
        std::size_t bodyBytes = 0; // 0: none
        bool cutBodyAtLimit = false;
    };
    enum class State { reading, headRead, done, failed };

    static constexpr const char* kTooLarge = "response too large";
    static constexpr const char* kHeadTooLarge = "response headers too large";
    static constexpr const char* kEndUnconfirmed =
        "the connection ended without TLS close_notify, so the response may be cut short";

    explicit HttpResponseReader(Limits limits, bool noBody = false);
    ~HttpResponseReader();
    HttpResponseReader(const HttpResponseReader&) = delete;
    HttpResponseReader& operator=(const HttpResponseReader&) = delete;

    // Takes the next bytes of the connection. `headRead` is reported once, when the head is
    // complete and a body follows, before any of it is taken: the caller may stop there (a
    // redirect), or read on (`take` again, with nothing or with more bytes). A response without a
    // body is `done` at the end of its head.
    State take(std::string_view bytes);
    // The connection ended: a body read to its end is done; anything else unfinished fails. A body
    // framed by the connection's end is whole only when `endConfirmed` (over TLS: the server's
    // close_notify came before the end); without that it may have been cut, and fails.
    State closed(bool endConfirmed = true);

    State state() const { return state_; }
    int status() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    // The first value of `name` (compared without case), or empty.
    std::string header(std::string_view name) const;
    std::string& body() { return body_; }
    const std::string& error() const { return error_; }

  private:
    enum class Part {
        statusLine,
        headers,
        chunkSize,
        chunkData,
        chunkEnd,
        trailers,
        sizedBody,
        bodyToClose,
        finished
    };
    class Inflater;

    State fail(std::string why);
    bool takeLine(std::string_view& bytes, std::string& line, bool countsAsHead);
    bool headLine(const std::string& line);
    bool headEnded();
    bool bodyBytes(std::string_view bytes);
    State bodyEnded();

    Limits limits_;
    bool noBody_;
    State state_ = State::reading;
    Part part_ = Part::statusLine;
    std::string line_;
    std::string held_; // what came with the end of the head, until the caller reads on
    std::size_t headTaken_ = 0, rawBody_ = 0;
    unsigned long long remaining_ = 0; // of the sized body or the chunk
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_, error_;
    std::unique_ptr<Inflater> inflater_;
};

} // namespace pierwick::host
