#include "platform/CQNLDownload.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {
struct CTransfer {
    const CQNLDownloadOptions* options = nullptr;
    std::string* text = nullptr;
    int fd = -1;
    uint64_t received = 0;
    bool tooLarge = false;
    bool aborted = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<CTransfer*>(user);
    const size_t bytes = size * count;
    if (t->received + bytes > t->options->maxBytes) {
        t->tooLarge = true;
        return 0; // stops the transfer
    }
    t->received += bytes;
    if (t->text) {
        t->text->append(data, bytes);
        return bytes;
    }
    size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(t->fd, data + written, bytes - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        written += static_cast<size_t>(n);
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<CTransfer*>(user);
    if (!t->options->progress || now <= 0)
        return 0; // nothing arrived yet: no call, as the transfer has not begun
    if (t->options->progress(static_cast<uint64_t>(now), static_cast<uint64_t>(total > 0 ? total : 0))) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

bool SchemeAllowed(const std::string& url, bool allowHttp)
{
    if (url.rfind("https://", 0) == 0)
        return true;
    return allowHttp && url.rfind("http://", 0) == 0;
}

CQNLDownloadResult Run(const std::string& url, CTransfer& t, const CQNLDownloadOptions& options)
{
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!SchemeAllowed(url, options.allowHttp))
        return CQNLDownloadResult::kFailed;
    CURL* curl = curl_easy_init();
    if (!curl)
        return CQNLDownloadResult::kFailed;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, options.allowHttp ? "https,http" : "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (t.aborted)
        return CQNLDownloadResult::kAborted;
    return code == CURLE_OK && !t.tooLarge ? CQNLDownloadResult::kOk : CQNLDownloadResult::kFailed;
}
} // namespace

CQNLDownloadResult QnlDownloadToMemory(const std::string& url, std::string& text, const CQNLDownloadOptions& options)
{
    text.clear();
    CTransfer t;
    t.options = &options;
    t.text = &text;
    return Run(url, t, options);
}

CQNLDownloadResult QnlDownloadToFile(const std::string& url, int fd, const CQNLDownloadOptions& options)
{
    CTransfer t;
    t.options = &options;
    t.fd = fd;
    return Run(url, t, options);
}
