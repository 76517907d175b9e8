/*
 * Answers HTTP requests from a map of paths to bodies on a thread of its own, and makes the signed
 * files that an update client expects to find there. A test constructs the server, fills it
 * through Serve and points the client at BaseUrl, with CAFile as the trusted certificate when TLS
 * is on. The map is shared between the test's thread and the server's under a mutex, while the
 * request count and the stop flag are atomic. PublishRelease ties the parts together: it serves
 * the version, the setup, its checksum and a signature from CSigningKey.
 */
#pragma once
// A small web server on 127.0.0.1 for the update tests: serves files from memory over HTTPS
// (a self-signed certificate for 127.0.0.1 made at start, its PEM written for the client to
// trust) or plain HTTP, one request per connection, bodies sent in small pieces so that the
// client sees progress. Counts the requests it answered.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CTestUpdateServer {
public:
    CTestUpdateServer(bool tls, const std::filesystem::path& folder) : m_bTls(tls)
    {
        // A client that stops a download closes the connection under the server's writes.
        ::signal(SIGPIPE, SIG_IGN);
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one and tests that run side by side do not
        // collide. getsockname then reads back the port that BaseUrl needs.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Socket, 8);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
        if (m_bTls)
            MakeTlsContext(folder / "server-cert.pem");
        // Started last, because Run uses the socket and the TLS context without a lock.
        m_Thread = std::thread([this] { Run(); });
    }
    ~CTestUpdateServer()
    {
        // The thread must have ended before the socket is closed and the context freed, since it
        // uses both. An idle server notices the flag within about 50 ms.
        m_bStop = true;
        m_Thread.join();
        ::close(m_Socket);
        if (m_pContext)
            SSL_CTX_free(m_pContext);
    }

    // The update folder's address on this server.
    std::string BaseUrl() const
    {
        return std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) + "/casting";
    }
    const std::string& CAFile() const { return m_CAFile; }
    // Serves body under path (below the update folder, e.g. "/CurVersion.txt").
    void Serve(const std::string& path, const std::string& body)
    {
        // Tests may add or replace a file while the server is answering; a second call with the
        // same path replaces the body.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Files["/casting" + path] = body;
    }
    int Requests() const { return m_nRequests; }

private:
    void MakeTlsContext(const std::filesystem::path& certFile)
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The version field counts from zero: 2 means X.509 version 3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, so a small clock difference does no harm.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // The client connects to an address, not a host name, so the certificate must carry it as
        // an IP entry. CA:TRUE lets the certificate act as its own trust anchor.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers all the fields and extensions, so it has to come after the last of
        // them.
        X509_sign(cert, key, EVP_sha256());
        m_CAFile = certFile.string();
        if (FILE* f = std::fopen(m_CAFile.c_str(), "wb")) {
            PEM_write_X509(f, cert);
            std::fclose(f);
        }
        m_pContext = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_pContext, cert);
        SSL_CTX_use_PrivateKey(m_pContext, key);
        // The context holds its own references to the certificate and the key, so the local ones
        // can go.
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    void Run()
    {
        while (!m_bStop) {
            pollfd p{m_Socket, POLLIN, 0};
            // Waits at most 50 ms at a time. A plain accept would block until the next client
            // came, and the destructor's join would hang.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int connection = ::accept(m_Socket, nullptr, nullptr);
            if (connection >= 0) {
                Answer(connection);
                ::close(connection);
            }
        }
    }

    void Answer(int connection)
    {
        // A client that connects and then stays silent holds the only server thread for five
        // seconds per read at most.
        timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        SSL* ssl = nullptr;
        if (m_bTls) {
            ssl = SSL_new(m_pContext);
            SSL_set_fd(ssl, connection);
            if (SSL_accept(ssl) != 1) { // e.g. the client refused the certificate
                SSL_free(ssl);
                return;
            }
        }
        auto receive = [&](char* buffer, int size) {
            return ssl ? SSL_read(ssl, buffer, size) : static_cast<int>(::recv(connection, buffer, size, 0));
        };
        auto send = [&](const char* data, size_t size) {
            return ssl ? SSL_write(ssl, data, static_cast<int>(size)) > 0 : ::send(connection, data, size, MSG_NOSIGNAL) > 0;
        };
        std::string request;
        char buffer[4096];
        // The request may arrive in several pieces; the blank line marks the end of its headers. A
        // closed connection or a timeout ends the loop as well.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = receive(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // From "GET /casting/CurVersion.txt HTTP/1.1" this takes the text between the first two
        // spaces. With an empty request npos + 1 wraps to 0, the path is empty and the answer is
        // 404.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string body, status = "404 Not Found";
        {
            // The body is copied under the lock, so the slow sending below does not block Serve.
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (auto it = m_Files.find(path); it != m_Files.end()) {
                body = it->second;
                status = "200 OK";
            }
        }
        // Counts 404 answers too, but not failed TLS handshakes, which return earlier. It rises
        // before the reply is sent, so a client that has its answer is already counted.
        ++m_nRequests;
        const std::string head = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        bool ok = send(head.data(), head.size());
        // A body of 2500 bytes goes out as 1024, 1024 and 452. The first failed send ends the
        // loop, as when the client cancels.
        for (size_t sent = 0; ok && sent < body.size(); sent += 1024)
            ok = send(body.data() + sent, std::min<size_t>(1024, body.size() - sent));
        if (ssl) {
            SSL_shutdown(ssl);
            // Leaves the descriptor open; Run closes it for both kinds of connection.
            SSL_free(ssl);
        }
    }

    bool m_bTls;
    int m_Socket = -1;
    int m_nPort = 0;
    SSL_CTX* m_pContext = nullptr;
    std::string m_CAFile;
    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Files;
    std::atomic<int> m_nRequests{0};
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// A signing key of the test's own and the base64 DER text of its public half.
class CSigningKey {
public:
    CSigningKey() : m_pKey(EVP_EC_gen("P-256")) {}
    ~CSigningKey() { EVP_PKEY_free(m_pKey); }
    std::string PublicKeyBase64() const
    {
        unsigned char* der = nullptr;
        // Given a null pointer, OpenSSL allocates the buffer itself, hence the OPENSSL_free below.
        const int length = i2d_PUBKEY(m_pKey, &der);
        // Base64 takes four characters for every three bytes or part of them, and EVP_EncodeBlock
        // adds a terminating zero. 91 bytes need 124 characters plus one; the resize drops the
        // zero.
        std::string text(static_cast<size_t>(4 * ((length + 2) / 3)) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, length);
        OPENSSL_free(der);
        text.resize(static_cast<size_t>(n));
        return text;
    }
    std::string Sign(const std::string& data) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t length = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_pKey);
        // The first call only asks for the largest possible size. ECDSA signatures vary in length,
        // so the string is cut to the real length after the second call.
        EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string signature(length, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        signature.resize(length);
        return signature;
    }

private:
    EVP_PKEY* m_pKey;
};

// The download sum as defined for the server's ".cks" files, for a file held in memory.
inline unsigned ExpectedChecksum(const std::string& bytes)
{
    // Samples 24 byte pairs, low byte first: 1000 bytes give a step of 40 and offsets 40 to 960.
    // Below 25 bytes the step is 0 and the first pair is added 24 times.
    const int step = static_cast<int>(bytes.size()) / 25;
    unsigned holder = 0, sum = 0;
    for (int k = 1; k <= 24; ++k) {
        const size_t at = static_cast<size_t>(k * step);
        if (at < bytes.size())
            holder = (holder & 0xFF00u) | static_cast<unsigned char>(bytes[at]);
        // Past the end the old high byte stays in holder: with 25 bytes the last sample, at offset
        // 24, has no second byte and keeps the one before.
        if (at + 1 < bytes.size())
            holder = (holder & 0x00FFu) | (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
        sum += holder;
    }
    return sum;
}

// A complete, correct release of setup as version on the server.
inline void PublishRelease(CTestUpdateServer& server, const CSigningKey& key, const std::string& setup,
                           const std::string& version = "4.2")
{
    // Each file is served on its own, so a test can spoil one of them with a later Serve and keep
    // the rest correct.
    server.Serve("/CurVersion.txt", version + "\r\n");
    server.Serve("/Merovan_CAD_Demo_Setup.exe", setup);
    server.Serve("/Merovan_CAD_Demo_Setup.cks", std::to_string(ExpectedChecksum(setup)) + "\r\n");
    server.Serve("/Merovan_CAD_Demo_Setup.sig", key.Sign(setup));
}
