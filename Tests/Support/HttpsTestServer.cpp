/*
 * Answers HTTPS requests from a table on a background thread, and makes Ed25519 signatures for
 * tests. The constructor builds a key and certificate, writes the certificate to a file for
 * clients to trust, opens two loopback listeners and starts the thread, which polls both. Tests
 * fill the table and read the request records from other threads, so a mutex guards these, while
 * the plain count and the stop flag are atomic.
 */
#include "Tests/Support/HttpsTestServer.h"

#include "Foundation/Base64.h"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace ferrow::testing {

namespace {

// Binding to port 0 lets the system pick a free port, so getsockname has to read back which one it
// was. The caller owns the returned descriptor.
int listenOnLoopback(std::uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
        throw std::runtime_error("bind or listen failed");
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The certificate stands as both issuer and subject, since it signs itself. X509_add_ext stores a
// copy, so the extension is freed here.
void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("certificate extension failed");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Reads the request head (bounded), answering the path and the user agent.
bool readRequest(SSL* ssl, std::string& path, std::string& userAgent) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Checked before each read, so a head can pass 64 KiB by at most one buffer of 4096 bytes.
        if (head.size() > 64 * 1024)
            return false;
        int read = SSL_read(ssl, buffer, sizeof buffer);
        if (read <= 0)
            return false;
        head.append(buffer, static_cast<std::size_t>(read));
    }
    // In "GET /feed HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from 4.
    auto firstSpace = head.find(' ');
    auto secondSpace = head.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return false;
    path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    auto agent = head.find("\r\nUser-Agent: ");
    if (agent != std::string::npos) {
        // 14 is the length of the searched text, its leading line break included. Without the
        // header, userAgent stays as it was.
        auto start = agent + 14;
        userAgent = head.substr(start, head.find("\r\n", start) - start);
    }
    return true;
}

bool writeAll(SSL* ssl, const char* data, std::size_t size) {
    while (size > 0) {
        // SSL_write takes an int length, so larger data goes out in pieces of at most 1 MiB.
        int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
        int written = SSL_write(ssl, data, chunk);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

struct HttpsTestServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls() { SSL_CTX_free(context); }
};

HttpsTestServer::HttpsTestServer() : tls_(std::make_unique<Tls>()) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate)
        throw std::runtime_error("certificate key failed");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, and the certificate is signed with its own key below, so a client can
    // trust it as its own authority.
    X509_set_issuer_name(certificate, name);
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // Clients that connect by address match it against this entry rather than the common name.
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    // "hash" derives the identifier from the public key, which therefore has to be set already.
    addExtension(certificate, NID_subject_key_identifier, "hash");
    // The signature covers all the fields above, so it comes after them.
    if (X509_sign(certificate, key, EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");

    certificateFile_ = folder_ / "server.pem";
    FILE* file = std::fopen(certificateFile_.c_str(), "w");
    PEM_write_X509(file, certificate);
    std::fclose(file);

    tls_->context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(tls_->context, certificate);
    SSL_CTX_use_PrivateKey(tls_->context, key);
    // The context holds its own references to both, so these can go.
    X509_free(certificate);
    EVP_PKEY_free(key);

    listener_ = listenOnLoopback(port_);
    plainListener_ = listenOnLoopback(plainPort_);
    // Started last: the thread uses the context and both listeners without a lock.
    thread_ = std::thread([this] { run(); });
}

// The thread sees the flag after its 50 ms poll or its current answer. It is joined before the
// listeners close, because it still polls them until then.
HttpsTestServer::~HttpsTestServer() {
    stopping_.store(true);
    thread_.join();
    close(listener_);
    close(plainListener_);
}

// Replaces any earlier response for the path; an answer already under way keeps the old one
// through its shared pointer.
void HttpsTestServer::serve(const std::string& path, TestResponse response) {
    std::lock_guard lock(mutex_);
    responses_[path] = std::make_shared<const TestResponse>(std::move(response));
}

std::string HttpsTestServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string HttpsTestServer::plainURL(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(plainPort_) + std::string(path);
}

int HttpsTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& [path, requests] : requests_)
        count += requests;
    return count;
}

int HttpsTestServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

std::vector<std::string> HttpsTestServer::userAgents() const {
    std::lock_guard lock(mutex_);
    return userAgents_;
}

std::uint16_t HttpsTestServer::closedPort() {
    std::uint16_t port = 0;
    close(listenOnLoopback(port));
    return port;
}

void HttpsTestServer::run() {
    // A client that goes away mid-answer ends that answer, not the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // With the signal blocked on this thread, writing to a closed connection fails with an error
    // instead, and writeAll returns false.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_.load()) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {plainListener_, POLLIN, 0}};
        // A timeout and a failed poll both lead back to the check of the stop flag.
        if (poll(fds, 2, 50) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            int client = accept4(plainListener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                plainRequests_.fetch_add(1);
                close(client);
            }
        }
        if (fds[0].revents & POLLIN) {
            int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                answer(client);
                close(client);
            }
        }
    }
}

void HttpsTestServer::answer(int client) {
    // One stalled client would hold up the only serving thread, and the destructor's join with it,
    // so each socket read or write gives up after five seconds.
    timeval timeout{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(tls_->context);
    SSL_set_fd(ssl, client);
    std::string path, userAgent;
    if (SSL_accept(ssl) == 1 && readRequest(ssl, path, userAgent)) {
        static const auto notFound =
            std::make_shared<const TestResponse>(TestResponse{404, "not found", {}, std::nullopt});
        std::shared_ptr<const TestResponse> found = notFound;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the lookup and the answer, so unknown paths count too, and a client
            // that has its answer finds its request already counted.
            ++requests_[path];
            userAgents_.push_back(userAgent);
            if (auto served = responses_.find(path); served != responses_.end())
                found = served->second;
        }
        const TestResponse& response = *found;
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\n";
        if (response.announcesLength)
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const auto& [field, value] : response.headers)
            head += field + ": " + value + "\r\n";
        head += "\r\n";
        // With a body of 1000 bytes, a closeAfter of 300 sends 300 while the announced length
        // stays 1000; a closeAfter of 5000 still sends 1000.
        std::size_t bodyBytes =
            std::min(response.body.size(), response.closeAfter.value_or(response.body.size()));
        // The TLS closing notice goes out only after a whole answer. With closeAfter set it is
        // left out even if the whole body went, so the connection ends abruptly.
        if (writeAll(ssl, head.data(), head.size()) &&
            writeAll(ssl, response.body.data(), bodyBytes) && !response.closeAfter)
            SSL_shutdown(ssl);
    }
    // This leaves the socket open; run() closes it.
    SSL_free(ssl);
    // OpenSSL's error queue belongs to the thread, so leftovers of a failed connection could be
    // mistaken for errors of the next.
    ERR_clear_error();
}

TestSigningKey::TestSigningKey() {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key_)
        throw std::runtime_error("Ed25519 key failed");
}

TestSigningKey::~TestSigningKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::string TestSigningKey::publicKeyBase64() const {
    platform::Bytes bytes(32);
    std::size_t size = bytes.size();
    EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_), bytes.data(), &size);
    bytes.resize(size);
    return platform::base64::encode(bytes);
}

// Ed25519 hashes internally, so no digest is named and the data is signed in one call. `size` goes
// in as the buffer's capacity and comes back as the signature's length.
std::string TestSigningKey::sign(std::string_view data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    platform::Bytes signature(64);
    std::size_t size = signature.size();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_));
    EVP_DigestSign(context, signature.data(), &size,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    signature.resize(size);
    return platform::base64::encode(signature);
}

} // namespace ferrow::testing
