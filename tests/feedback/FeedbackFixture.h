#pragma once
// A feedback sender on virtual time: a configured bundle, simulated HTTP and App Attest, and
// defaults in memory. The maker's host answers 200 unless a test routes it otherwise.

#include "Pierwick/feedback/FeedbackCrypto.h"
#include "Pierwick/feedback/FeedbackRequest.h"
#include "Platform/Sim/MemoryDefaults.h"
#include "Platform/Sim/SimAppAttest.h"
#include "Platform/Sim/SimBundle.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimProcesses.h"
#include "Platform/Sim/VirtualMainLoop.h"

namespace pierwick::test {

struct FeedbackFixture {
    static constexpr const char* kHost = "support.example.com";
    static constexpr const char* kEndpoint = "https://support.example.com/api/support";
    static constexpr const char* kSecret = "s3cret";

    FeedbackFixture() {
        bundle.info_["CFBundleDisplayName"] = "Pierwick";
        bundle.info_["CFBundleShortVersionString"] = "1.4";
        bundle.info_["CFBundleVersion"] = "210";
        bundle.info_["SupportSecret"] = kSecret;
        bundle.info_["SupportHost"] = kHost;
        processes.systemVersion = 26;
        answer(200);
    }

    // The host answers every request with `status` and `body`.
    void answer(int status, std::string body = {}) {
        http.route(kEndpoint, [status, body](const platform::HttpRequest&) {
            platform::HttpResponse response;
            response.status = status;
            response.body = body;
            return response;
        });
    }

    // Sends and runs the loop until the outcome is in; the outcome's text, or "ok".
    std::string send(const std::string& message = "It works", const std::string& email = "",
                     FeedbackService::Category category = FeedbackService::Category::feedback) {
        std::optional<std::string> outcome;
        FeedbackService::send(
            context, category, message, email, [&](std::optional<FeedbackService::FeedbackError> error) {
                outcome =
                    error ? error->description(FeedbackService::supportHost(bundle).value_or("")) : "ok";
            });
        loop.advance(1);
        return outcome.value_or("<no outcome>");
    }

    // The signature, computed here straight from the definition.
    static std::string signatureOf(const std::string& timestamp, const std::string& body) {
        return FeedbackCrypto::hex(FeedbackCrypto::hmacSha256(kSecret, timestamp + "\n" + body).value());
    }

    const platform::HttpRequest& lastRequest() const { return http.requests.back(); }
    std::optional<std::string> header(const std::string& name) const {
        for (const auto& [key, value] : lastRequest().headers)
            if (key == name) return value;
        return std::nullopt;
    }

    sim::VirtualMainLoop loop;
    sim::SimBundle bundle;
    sim::SimProcesses processes;
    sim::MemoryDefaults store;
    UserDefaults defaults{store};
    sim::SimHttp http{loop};
    sim::SimAppAttest attest{loop};
    AppAttestClient client{{.service = attest, .defaults = defaults, .loop = loop}};
    FeedbackService::Context context{
        .bundle = bundle, .processes = processes, .loop = loop, .http = http, .appAttest = client};
};

} // namespace pierwick::test
