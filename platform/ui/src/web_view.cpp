#include "platform/ui/web_view.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "internal.h"
#include "platform/ui/page_printer.h"
#include "platform/text.h"

namespace platform::ui {

namespace {

QNetworkAccessManager& Network() {
    // One per process, on the UI thread; it outlives every view.
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

// The declared charset of a page: the transfer's header first, then a meta tag.
QString DecodePage(const QByteArray& bytes, const QString& contentType) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString name;
    if (auto m = charset.match(contentType); m.hasMatch()) name = m.captured(1);
    if (name.isEmpty()) {
        const QString head = QString::fromLatin1(bytes.left(2048));
        if (auto m = charset.match(head); m.hasMatch()) name = m.captured(1);
    }
    name = name.toLower();
    if (name == "utf-8" || name == "utf8") return QString::fromUtf8(bytes);
    const auto utf8 = platform::GbkToUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return QString::fromStdString(utf8.text);
}

QString ErrorPage(const QString& address) {
    return QStringLiteral("<html><body><h3>无法显示该网页</h3><p>%1</p></body></html>").arg(address.toHtmlEscaped());
}

}  // namespace

struct WebView::State {
    QPointer<QTextBrowser> browser;
    QPointer<QNetworkReply> reply;
    QObject* filter = nullptr;
    std::string location;
    int navigations = 0;
    int loaded = 0;
    bool failed = false;
    int timeoutMs = 30000;
    std::function<void(bool)> onLoaded;

    void Show(const QString& html, const QUrl& base, bool ok) {
        if (!browser) return;
        browser->document()->setBaseUrl(base);
        if (base.isLocalFile()) browser->setSearchPaths({QFileInfo(base.toLocalFile()).absolutePath()});
        browser->setHtml(html);
        failed = !ok;
        ++loaded;
        if (onLoaded) onLoaded(ok);
    }
};

namespace {

// Keeps the browser filling the view's window.
class FillFilter : public QObject {
public:
    FillFilter(QWidget* host, QTextBrowser* browser) : QObject(host), browser_(browser) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && browser_)
            browser_->setGeometry(0, 0, static_cast<QWidget*>(watched)->width(),
                                  static_cast<QWidget*>(watched)->height());
        return false;
    }

private:
    QPointer<QTextBrowser> browser_;
};

}  // namespace

WebView::WebView() : Window(), state_(std::make_unique<State>()) {}

WebView::~WebView() {
    Stop();
    DestroyWindow();
}

int WebView::OnCreate() {
    QWidget* host = impl()->widget;
    auto* browser = new QTextBrowser(host);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setOpenLinks(false);
    browser->setGeometry(0, 0, host->width(), host->height());
    browser->show();
    state_->browser = browser;
    state_->filter = new FillFilter(host, browser);
    host->installEventFilter(state_->filter);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this](const QUrl& url) {
        QUrl target = url;
        if (target.isRelative() && state_->browser) target = state_->browser->document()->baseUrl().resolved(url);
        Navigate(target.toString(QUrl::FullyEncoded).toStdString());
    });
    return 0;
}

void WebView::OnDestroy() {
    Stop();
    state_->browser = nullptr;
    Default();
}

bool WebView::Navigate(const std::string& address) {
    detail::EnsureApp();
    const QString text = detail::FromGbk(address);
    QUrl url = QUrl(text);
    if (url.scheme().isEmpty() || (url.scheme().size() == 1 && text.size() > 2 && text[1] == ':'))
        url = QUrl::fromLocalFile(text);
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    Stop();
    state_->location = address;
    ++state_->navigations;
    if (scheme == "file") {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            state_->Show(ErrorPage(text), url, false);
            return true;
        }
        state_->Show(DecodePage(file.readAll(), {}), url, true);
        return true;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(state_->timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = Network().get(request);
    state_->reply = reply;
    State* state = state_.get();
    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply, url, text] {
        reply->deleteLater();
        if (state->reply != reply) return;  // stopped or replaced
        state->reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) return state->Show(ErrorPage(text), url, false);
        state->Show(DecodePage(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString()),
                    reply->url(), true);
    });
    return true;
}

bool WebView::Print() {
    if (!state_->browser || !RunPrintDialog(GetSafeHwnd())) return false;
    return detail::PrintTextDocument(*state_->browser->document(), DocumentTitle());
}

void WebView::Stop() {
    if (QNetworkReply* r = state_->reply) {
        state_->reply = nullptr;
        r->abort();
    }
}

std::string WebView::LocationUrl() const { return state_->location; }

std::string WebView::DocumentTitle() const {
    return state_->browser ? detail::ToGbk(state_->browser->documentTitle()) : std::string();
}

std::string WebView::DocumentText() const {
    return state_->browser ? detail::ToGbk(state_->browser->toPlainText()) : std::string();
}

bool WebView::IsLoading() const { return state_->reply != nullptr; }
int WebView::NavigationCount() const { return state_->navigations; }
int WebView::LoadedCount() const { return state_->loaded; }
bool WebView::LastLoadFailed() const { return state_->failed; }

void WebView::SetLoadedHandler(std::function<void(bool ok)> handler) { state_->onLoaded = std::move(handler); }
void WebView::SetTimeoutMs(int ms) { state_->timeoutMs = ms; }

}  // namespace platform::ui
