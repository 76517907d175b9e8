#pragma once
// Downloads over HTTPS (libcurl): into memory or into an open file, with the server's
// certificate checked, no redirects followed, a size limit and a progress callback that can
// stop the transfer. Plain http only when the caller allows it (tests).

#include <cstdint>
#include <functional>
#include <string>

struct CQNLDownloadOptions {
    std::string caFile;           // extra CA bundle to trust (empty: the system's)
    bool allowHttp = false;       // true: http:// is accepted as well
    long connectTimeoutSeconds = 15;
    long lowSpeedSeconds = 30;    // stop when under 1 byte/s for this long
    uint64_t maxBytes = 1u << 20; // larger bodies fail
    // Called while data arrive with the bytes so far and the announced total (0 unknown);
    // true stops the transfer (the result is then kAborted).
    std::function<bool(uint64_t now, uint64_t total)> progress;
};

enum class CQNLDownloadResult { kOk, kAborted, kFailed };

// The body of url into text. kFailed for a refused scheme, a connection or certificate
// failure, an HTTP status of 400 or above, or a body above the limit.
CQNLDownloadResult QnlDownloadToMemory(const std::string& url, std::string& text, const CQNLDownloadOptions& options);
// The same into the file descriptor fd (written from its current position).
CQNLDownloadResult QnlDownloadToFile(const std::string& url, int fd, const CQNLDownloadOptions& options);
