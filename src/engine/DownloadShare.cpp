#include <curl/curl.h>

#include <array>
#include <mutex>
#include <stdexcept>

#include "engine/Downloader.h"
#include "toolkit/CurlGlobal.h"

namespace {

// One lock per kind of shared data, so that a DNS look-up never waits for the connection cache.
using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;

void LockShared(CURL*, curl_lock_data data, curl_lock_access, void* locks)
{
    static_cast<ShareLocks*>(locks)->at(data).lock();
}

void UnlockShared(CURL*, curl_lock_data data, void* locks)
{
    static_cast<ShareLocks*>(locks)->at(data).unlock();
}

} // namespace

struct DownloadShare::State {
    CURLSH* handle = nullptr;
    ShareLocks locks;
};

DownloadShare::DownloadShare() : state_(std::make_unique<State>())
{
    InitCurlOnce();
    CURLSH* share = curl_share_init();
    if (!share)
        throw std::runtime_error("libcurl cannot share connections");
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
    curl_share_setopt(share, CURLSHOPT_USERDATA, &state_->locks);
    // Cookies stay out: every worker starts with none.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    state_->handle = share;
}

DownloadShare::~DownloadShare()
{
    // Closes the kept-alive connections; the locks are still there for it.
    curl_share_cleanup(state_->handle);
}

void* DownloadShare::Handle() const
{
    return state_->handle;
}
