/*
 * Runs one blocking GET through libcurl on the calling thread and sorts its end into an Outcome.
 * The two callbacks and get share one Transfer on get's stack: write hands each chunk to the sink
 * and progress watches the cancel flag. libcurl sees no more than a failed callback when either
 * stops the transfer, so the flags left in Transfer tell get why.
 */
#include "Helpers/Updater/Engine/HttpsTransfer.h"

#include <curl/curl.h>

#include <pthread.h>
#include <signal.h>

#include <memory>
#include <mutex>

namespace palem::engine {

namespace {

// Lives for one get call. The sink is held by reference and the cancel flag by pointer, so both
// must last until the transfer returns.
struct Transfer {
    const HttpsTransfer::Sink& sink;
    const std::atomic<bool>* cancelled;
    std::int64_t byteLimit;
    std::int64_t received = 0;
    bool tooLarge = false;
    bool refused = false;
};

// Returning fewer bytes than were offered makes libcurl end the transfer with a write error.
std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // Tested before the sink sees the chunk, so it never gets a byte past the limit: with a limit
    // of 100 and 90 received, 10 more pass, but 11 are refused whole.
    if (transfer.received + static_cast<std::int64_t>(bytes) > transfer.byteLimit) {
        transfer.tooLarge = true;
        return 0;
    }
    if (!transfer.sink(data, bytes)) {
        transfer.refused = true;
        return 0;
    }
    transfer.received += static_cast<std::int64_t>(bytes);
    return bytes;
}

// Called often during a transfer, idle or not: where a cancellation takes effect.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancelled && transfer.cancelled->load() ? 1 : 0;
}

// Threads may start their first transfers together; call_once lets one initialise libcurl while
// the others wait.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpsTransfer::Result HttpsTransfer::get(const std::string& url, const TransferSettings& settings,
                                         std::int64_t byteLimit, const Sink& sink,
                                         const std::atomic<bool>* cancelled) {
    initialiseOnce();
    // A server that closes while a request is written must fail the transfer, not end the
    // process; the signal is left pending on this thread, which never unblocks it.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    Result result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.description = "the transfer could not be set up";
        return result;
    }
    Transfer transfer{sink, cancelled, byteLimit};
    // Zeroed so that an empty first character later shows that libcurl wrote no detail.
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, largestRedirectCount);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.certificateAuthorities) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.certificateAuthorities->c_str());
        // Drops the default folder of authorities, which would otherwise be trusted beside the
        // given file.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.userAgent.c_str());
    // A status of 400 or above fails the transfer, so an error page is not taken for the content.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    if (settings.totalTimeout)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT,
                         static_cast<long>(settings.totalTimeout->count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(settings.stallTimeout.count()));
    // Stops early when the announced size is too large; write covers a body whose size was not
    // announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(byteLimit));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default, and without them a cancellation would go unnoticed.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = curl_easy_perform(handle);
    result.bytes = transfer.received;
    result.description = errorText[0] ? errorText : curl_easy_strerror(code);
    // The flags come before the codes because an exceeded limit and a refusing sink both end as
    // the same write error. Timeouts fall through to network.
    if (code == CURLE_OK)
        result.outcome = Outcome::completed;
    else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.outcome = Outcome::tooLarge;
    else if (transfer.refused)
        result.outcome = Outcome::refused;
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        result.outcome = Outcome::cancelled;
    else if (code == CURLE_PARTIAL_FILE)
        result.outcome = Outcome::truncated;
    else
        result.outcome = Outcome::network;
    if (result.outcome == Outcome::completed)
        result.description.clear();
    return result;
}

} // namespace palem::engine
