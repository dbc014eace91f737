/*
 * A web view with its own profile, which has no storage name and keeps its HTTP cache and cookies
 * in memory only. On that profile an interceptor checks each request against a BrowsingPolicy
 * built from the book folder and home page paths, downloads are cancelled, and many engine
 * features are switched off. The view also judges whether a navigation comes from the user
 * clicking a link. An application-wide event filter records the time of the last left-button
 * release inside the view, the page's linkHovered signal records the link under the mouse, and
 * UserClickedLink combines the two for ReaderWebPage. Destruction removes the filter and deletes
 * the page before the profile.
 */
#include "reader/ReaderBrowser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMouseEvent>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "db/LibraryFiles.h"
#include "reader/BrowsingPolicy.h"
#include "reader/ExternalObjectScript.h"
#include "reader/ReaderWebPage.h"
#include "reader/RequestGuard.h"

namespace {

// A click counts for the link under the mouse for this long.
constexpr qint64 kClickWindowMs = 1500;

// Built anew on each call, so the current book folder and home page file are used at every check.
BrowsingPolicy CurrentPolicy()
{
    return BrowsingPolicy(QFile::decodeName(QByteArray::fromStdString(BookFolderPath())),
                          QFile::decodeName(QByteArray::fromStdString(HomePageFilePath())));
}

QUrl Comparable(const QUrl& url)
{
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash | QUrl::RemoveFragment);
}

void RestrictSettings(QWebEngineSettings* s)
{
    // Local pages may load other file URLs but not remote ones.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    // WebRTC is held to public network interfaces.
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

}  // namespace

ReaderBrowser::ReaderBrowser(QWidget* parent)
    : QWebEngineView(parent)
    , profile_(new QWebEngineProfile(this))
    ,  // no storage name: off the record
    guard_(new RequestGuard(&CurrentPolicy, this))
{
    // Every request of pages on this profile passes through the guard.
    profile_->setUrlRequestInterceptor(guard_);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    profile_->scripts()->insert(ExternalObjectScript());
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    RestrictSettings(profile_->settings());

    page_ = new ReaderWebPage(profile_, &CurrentPolicy, this);
    // The page calls back into this view. The destructor deletes the page first, so the callback
    // never outlives the view.
    page_->isUserLinkClick = [this](const QUrl& url) { return UserClickedLink(url); };
    connect(page_, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { hoveredLink_ = url.isEmpty() ? QUrl() : QUrl(url); });
    setPage(page_);

    setContextMenuPolicy(Qt::NoContextMenu);
    // The filter watches the whole application, because mouse events inside a web view land on its
    // child widgets. Contains picks those out.
    qApp->installEventFilter(this);
}

ReaderBrowser::~ReaderBrowser()
{
    // The filter is removed first, so no event reaches this object while it is being torn down.
    qApp->removeEventFilter(this);
    // The page must go before its profile.
    delete page_;
    page_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

void ReaderBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event without showing anything keeps it from going on to the parent widget.
    event->accept();
}

bool ReaderBrowser::Contains(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    // True for the view itself or any widget inside it.
    return widget && (widget == this || isAncestorOf(widget));
}

bool ReaderBrowser::UserClickedLink(const QUrl& url) const
{
    return lastLeftClick_.isValid() && lastLeftClick_.elapsed() < kClickWindowMs && !hoveredLink_.isEmpty() &&
           Comparable(hoveredLink_) == Comparable(url);
}

bool ReaderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only left-button events inside the view are used.
        if (mouse->button() == Qt::LeftButton && Contains(watched)) {
            // The embedded browser does not take the focus by itself.
            if (!hasFocus() && !(focusProxy() && focusProxy()->hasFocus()))
                setFocus(Qt::MouseFocusReason);
            // The window starts at the release, so it runs from the end of the click.
            if (event->type() == QEvent::MouseButtonRelease)
                lastLeftClick_.start();
        }
        break;
    }
    default: break;
    }
    // Events are only observed. The base filter decides, and nothing is consumed here.
    return QWebEngineView::eventFilter(watched, event);
}
