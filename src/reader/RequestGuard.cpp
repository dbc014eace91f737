/*
 * Checks every request of the reader's web profile against a freshly built BrowsingPolicy and
 * blocks what it refuses, counting the blocks. Typed, back/forward and reload navigations count as
 * the program's own, and all others as the page's.
 */
#include "reader/RequestGuard.h"

RequestGuard::RequestGuard(std::function<BrowsingPolicy()> policy, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), policy_(std::move(policy))
{}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    BrowsingPolicy::Origin origin = BrowsingPolicy::Origin::Page;
    switch (info.navigationType()) {
    case QWebEngineUrlRequestInfo::NavigationTypeTyped:
    case QWebEngineUrlRequestInfo::NavigationTypeBackForward:
    case QWebEngineUrlRequestInfo::NavigationTypeReload: origin = BrowsingPolicy::Origin::Program; break;
    default: break;
    }
    // The policy decides from the target, the first-party address, the frame type and the origin.
    if (!policy_().AllowRequest(info.requestUrl(), info.firstPartyUrl(), mainFrame, origin)) {
        ++blocked_;
        info.block(true);
    }
}
