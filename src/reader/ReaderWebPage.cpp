/*
 * Decides which navigations the reader's page may start. An address containing "Prior.htm" or
 * "Next.htm" is never loaded; instead it raises PriorLinkFollowed or NextLinkFollowed. Every other
 * navigation is labelled by origin (the program, a user link, a redirect soon after a user link,
 * or the page itself) and checked by a BrowsingPolicy built on each call. Feature permission
 * requests are denied, and new windows are refused.
 */
#include "reader/ReaderWebPage.h"

#include <QMetaObject>

namespace {

// How long after a link click redirects of that navigation are still the user's.
constexpr qint64 kRedirectWindowMs = 15000;

}  // namespace

ReaderWebPage::ReaderWebPage(QWebEngineProfile* profile, std::function<BrowsingPolicy()> policy,
                             QObject* parent)
    : QWebEnginePage(profile, parent), policy_(std::move(policy))
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

bool ReaderWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const QString target = url.toString();
    if (target.contains(QLatin1String("Prior.htm"))) {
        // Queued, so the handler runs from the event loop after this method has returned.
        QMetaObject::invokeMethod(this, &ReaderWebPage::PriorLinkFollowed, Qt::QueuedConnection);
        return false;
    }
    if (target.contains(QLatin1String("Next.htm"))) {
        QMetaObject::invokeMethod(this, &ReaderWebPage::NextLinkFollowed, Qt::QueuedConnection);
        return false;
    }

    BrowsingPolicy::Origin origin = BrowsingPolicy::Origin::Page;
    switch (type) {
    case NavigationTypeTyped:
    case NavigationTypeBackForward:
    case NavigationTypeReload: origin = BrowsingPolicy::Origin::Program; break;
    case NavigationTypeLinkClicked:
        // A user link must be in the main frame, and the view's callback must be set and confirm
        // the click.
        if (isMainFrame && isUserLinkClick && isUserLinkClick(url))
            origin = BrowsingPolicy::Origin::UserLink;
        break;
    case NavigationTypeRedirect:
        // A main-frame redirect within 15000 ms of the last accepted user link counts as a
        // redirect. One at 14 s qualifies, and one at 16 s falls back to Page.
        if (isMainFrame && userNavigation_.isValid() && userNavigation_.elapsed() < kRedirectWindowMs)
            origin = BrowsingPolicy::Origin::Redirect;
        break;
    default: break;
    }
    if (!policy_().AllowNavigation(url, isMainFrame, origin, this->url()))
        return false;
    // The window starts only once a user link has been allowed. An allowed main-frame program
    // navigation ends it.
    if (origin == BrowsingPolicy::Origin::UserLink)
        userNavigation_.start();
    else if (isMainFrame && origin == BrowsingPolicy::Origin::Program)
        userNavigation_.invalidate();
    return true;
}

QWebEnginePage* ReaderWebPage::createWindow(WebWindowType)
{
    // Returning nullptr creates no new window.
    return nullptr;
}
