#include "host/bridge.h"

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "control/tellix_api.h"
#include "host/bridge_message.h"
#include "host/view_host.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/web_view.h"
#include "xml/xml_config.h"

namespace briskohost {

namespace {

using platform::net::ConnectionId;
using platform::reg::Key;
using platform::reg::Root;

constexpr std::size_t kInboxMax = 256;     // a page's messages waiting for its control
constexpr std::size_t kBusyEndedMax = 16;  // controls of pages gone still in a call; more refuse new pages
// A message of a page in a view: the same bound as the WebSocket's; past it
// 256 waiting messages could hold gigabytes.
constexpr std::size_t kViewMessageMax = platform::net::ServerLimits{}.maxMessageBytes;

// A flood of refused or dropped messages writes a line a second, not one a
// message. One per session or view, used on one thread.
class OncePerSecond {
public:
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (before_ && now - last_ < std::chrono::seconds(1)) return false;
        before_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::time_point last_;
    bool before_ = false;
};

// The browser's two safety questions before it scripts a control and feeds it
// data: IDispatch for untrusted callers, the property bag for untrusted data.
constexpr struct {
    const char* iid;
    std::uint32_t options;
} kSafety[] = {
    {"{00020400-0000-0000-C000-000000000046}", 1},
    {"{37D84F60-42CB-11CE-8135-00AA004BB851}", 2},
};

std::string ToUtf8(const std::string& gbk) {
    auto c = platform::GbkToUtf8(gbk);
    return c.ok() ? c.text : std::string();
}

std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

// The library's exports, found once per control.
struct Library {
    platform::Module mod;
    decltype(&tellixCreate) create = nullptr;
    decltype(&tellixGetIDsOfNames) ids = nullptr;
    decltype(&tellixInvoke) invoke = nullptr;
    decltype(&tellixDraw) draw = nullptr;
    decltype(&tellixGetTypeInfo) typeInfo = nullptr;
    decltype(&tellixSetInterfaceSafetyOptions) setSafety = nullptr;
    decltype(&tellixClose) close = nullptr;
    decltype(&tellixDestroy) destroy = nullptr;

    bool Load(const std::string& path) {
        if (mod.Load(path) != platform::ModuleError::Ok) return false;
        create = mod.FindAs<decltype(create)>("tellixCreate");
        ids = mod.FindAs<decltype(ids)>("tellixGetIDsOfNames");
        invoke = mod.FindAs<decltype(invoke)>("tellixInvoke");
        draw = mod.FindAs<decltype(draw)>("tellixDraw");
        typeInfo = mod.FindAs<decltype(typeInfo)>("tellixGetTypeInfo");
        setSafety = mod.FindAs<decltype(setSafety)>("tellixSetInterfaceSafetyOptions");
        close = mod.FindAs<decltype(close)>("tellixClose");
        destroy = mod.FindAs<decltype(destroy)>("tellixDestroy");
        return create && ids && invoke && draw && typeInfo && setSafety && close && destroy;
    }
};

}  // namespace

std::string ResolveClass(const std::string& id, std::string& clsid) {
    clsid = id;
    if (id.empty()) return {};
    if (id.front() != '{') {
        Key k;
        if (k.Open(Root::ClassesRoot, id + "\\CLSID") != 0 || k.QueryString("", clsid) != 0) return {};
    }
    if (clsid.find_first_of("\\/") != std::string::npos) return {};
    const std::string braced = clsid.front() == '{' ? clsid : "{" + clsid + "}";
    Key server;
    std::string path;
    for (const std::string& k : {"CLSID\\" + clsid, "CLSID\\" + braced}) {
        if (server.Open(Root::ClassesRoot, k + "\\InprocServer32") == 0 && server.QueryString("", path) == 0 &&
            !path.empty())
            return path;
    }
    return {};
}

Settings ReadSettings(const std::filesystem::path& dir) {
    Settings s;
    const std::string path = (dir / kSettingsFile).string();
    CXmlConfig config;
    char port[32] = {};
    if (config.GetValue(path.c_str(), xml::kInfoSection, "Port", port)) {
        char* end = nullptr;
        const long v = std::strtol(port, &end, 10);
        if (end != port && *end == '\0' && v > 0 && v < 65536) s.port = static_cast<std::uint16_t>(v);
    }
    char origins[4096] = {};
    if (config.GetValue(path.c_str(), xml::kInfoSection, "AllowedOrigins", origins)) {
        std::string list = origins;
        std::replace_if(list.begin(), list.end(), [](char c) { return c == ',' || c == ';' || c == '\t'; }, ' ');
        std::istringstream in(list);
        for (std::string o; in >> o;) {
            while (!o.empty() && o.back() == '/') o.pop_back();
            if (!o.empty()) s.allowedOrigins.push_back(o);
        }
    }
    return s;
}

// Where a session's answers go: a page's WebSocket, or a page in one of the
// program's own web views. Called on the session's thread.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void SendText(const std::string& utf8) = 0;
    virtual void SendBinary(const std::string& bytes) = 0;
    virtual void Close() = 0;
    // The control sends its page on (a GBK address).
    virtual void Navigate(const std::string& url, int flags) = 0;
};

namespace {

class SocketPeer : public Peer {
public:
    SocketPeer(platform::net::WebSocketServer& server, ConnectionId id) : server_(server), id_(id) {}
    void SendText(const std::string& utf8) override { server_.SendText(id_, utf8); }
    void SendBinary(const std::string& bytes) override { server_.SendBinary(id_, bytes); }
    void Close() override { server_.Close(id_); }
    // The page's brisko.js follows it.
    void Navigate(const std::string& url, int flags) override {
        Json::Value v;
        v["op"] = "navigate";
        v["url"] = ToUtf8(url);
        v["flags"] = flags;
        SendText(Compact(v));
    }

private:
    platform::net::WebSocketServer& server_;
    const ConnectionId id_;
};

}  // namespace

// One page's control: every call into it on this session's thread.
class Session {
public:
    Session(std::unique_ptr<Peer> peer, Log log)
        : peer_(std::move(peer)), log_(std::move(log)), thread_([this] { Run(); }) {}
    ~Session() {
        Stop();
        // Its own last owner may go on its thread (see JoinOnceClosed).
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    // False when the page sends faster than the control answers.
    bool Post(std::string message) {
        std::lock_guard<std::mutex> l(m_);
        if (inbox_.size() >= kInboxMax) return false;
        inbox_.push_back(std::move(message));
        cv_.notify_all();
        return true;
    }
    void Stop() {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
        cv_.notify_all();
    }
    // Its thread has closed the control and ends: joining it waits for nothing.
    bool Finished() const { return finished_; }
    // `done` runs on its thread once it has closed the control; false (and
    // not kept) when it has already.
    bool WhenFinished(std::function<void()> done) {
        std::lock_guard<std::mutex> l(m_);
        if (finished_) return false;
        whenFinished_ = std::move(done);
        return true;
    }

private:
    void Run() {
        for (;;) {
            std::string message;
            bool paint = false;
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [this] { return stop_ || !inbox_.empty() || paintWanted_; });
                if (stop_) break;
                if (!inbox_.empty()) {
                    message = std::move(inbox_.front());
                    inbox_.pop_front();
                } else {
                    paint = true;
                    paintWanted_ = false;
                }
            }
            if (paint)
                Paint();
            else
                Handle(message);
        }
        End();
        std::function<void()> done;
        {
            std::lock_guard<std::mutex> l(m_);
            finished_ = true;
            done = std::move(whenFinished_);
        }
        if (done) done();
    }

    void Reply(Json::Value v) { peer_->SendText(Compact(v)); }
    void Fail(const char* op, const std::string& why, long hr = -1) {
        Json::Value v;
        v["op"] = op;
        v["hr"] = static_cast<Json::Int64>(hr);
        v["error"] = why;
        Reply(v);
    }

    void Handle(const std::string& text) {
        // Nothing a page sends may end this thread: the process holds every sale.
        try {
            Request r = ParseRequest(text);
            if (auto* bad = std::get_if<BadRequest>(&r)) return Refuse(*bad);
            if (auto* c = std::get_if<CreateRequest>(&r)) return Create(*c);
            if (auto* c = std::get_if<CallRequest>(&r)) return Call(*c);
            End();
            peer_->Close();
        } catch (const std::exception& e) {
            log_(std::string("a page's message failed: ") + e.what());
            Fail("error", "internal error");
        }
    }

    void Refuse(const BadRequest& bad) {
        if (refusedLog_.Due()) log_("page message refused: " + bad.why);
        if (bad.op != "result") return Fail(bad.op.c_str(), bad.why);
        Json::Value v;
        v["op"] = "result";
        v["seq"] = static_cast<Json::Int64>(bad.seq);
        v["hr"] = -1;
        v["error"] = bad.why;
        Reply(v);
    }

    void Create(const CreateRequest& m) {
        if (control_) return Fail("created", "already created");
        std::string clsid;
        const std::string path = ResolveClass(m.clsid, clsid);
        if (path.empty()) return Fail("created", "class not registered");
        if (!lib_.Load(path)) return Fail("created", "library not loadable");
        site_ = {this, &Session::OnNavigate, &Session::OnInvalidate};
        control_ = lib_.create(clsid.c_str(), &site_);
        if (!control_) return Fail("created", "no such class");
        for (const auto& s : kSafety) {
            if (const long hr = lib_.setSafety(control_, s.iid, s.options, s.options); hr != 0) {
                End();
                return Fail("created", "not safe for scripting", hr);
            }
        }
        if (m.caption && Invoke("Caption", TELLIX_INVOKE_PUT, {*m.caption}, nullptr) != 0)
            return Fail("created", "Caption refused");
        if (m.webctl && Invoke("webctl", TELLIX_INVOKE_PUT, {*m.webctl}, nullptr) != 0)
            return Fail("created", "webctl refused");
        Json::Value v;
        v["op"] = "created";
        v["hr"] = 0;
        const int need = lib_.typeInfo(nullptr, 0);
        std::string map(need > 0 ? static_cast<std::size_t>(need) : 1, '\0');
        lib_.typeInfo(map.data(), static_cast<int>(map.size()));
        Json::CharReaderBuilder b;
        std::istringstream in(ToUtf8(map.c_str()));
        std::string errors;
        Json::parseFromStream(b, in, &v["dispatch"], &errors);
        Reply(v);
        Paint();  // the page shows the control: its first paint starts the work
    }

    long Invoke(const std::string& name, int kind, const std::vector<std::string>& args, std::string* out) {
        int dispid = 0;
        if (const long hr = lib_.ids(name.c_str(), &dispid); hr != 0) return hr;
        return InvokeId(dispid, kind, args, out);
    }

    long InvokeId(int dispid, int kind, const std::vector<std::string>& args, std::string* out) {
        std::vector<std::string> gbk;
        for (const auto& a : args) {
            auto c = platform::Utf8ToGbk(a);
            if (!c.ok()) return -1;
            gbk.push_back(c.text);
        }
        std::vector<const char*> argv;
        for (const auto& a : gbk) argv.push_back(a.c_str());
        std::string result(4096, '\0');
        int needed = 0;
        long hr = lib_.invoke(control_, dispid, kind, argv.data(), static_cast<int>(argv.size()), result.data(),
                              static_cast<int>(result.size()), &needed);
        if (needed > static_cast<int>(result.size())) {
            result.assign(static_cast<std::size_t>(needed), '\0');
            hr = lib_.invoke(control_, dispid, kind, argv.data(), static_cast<int>(argv.size()), result.data(),
                             static_cast<int>(result.size()), &needed);
        }
        if (out) *out = ToUtf8(result.c_str());
        return hr;
    }

    void Call(const CallRequest& m) {
        Json::Value v;
        v["op"] = "result";
        v["seq"] = static_cast<Json::Int64>(m.seq);
        if (!control_) return Fail("result", "no control");
        const int kind = m.kind == CallKind::Get   ? TELLIX_INVOKE_GET
                         : m.kind == CallKind::Put ? TELLIX_INVOKE_PUT
                                                   : TELLIX_INVOKE_METHOD;
        std::string out;
        const long hr = m.dispid ? InvokeId(*m.dispid, kind, m.args, &out) : Invoke(m.name, kind, m.args, &out);
        v["hr"] = static_cast<Json::Int64>(hr);
        v["value"] = out;
        Reply(v);
    }

    void Paint() {
        if (!control_) return;
        std::vector<std::uint32_t> pixels(TELLIX_WIDTH * TELLIX_HEIGHT);
        lib_.draw(control_, pixels.data(), TELLIX_WIDTH, TELLIX_HEIGHT, TELLIX_WIDTH * 4);
        // RGBA bytes, as a canvas's ImageData holds them.
        std::string rgba(pixels.size() * 4, '\0');
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t p = pixels[i];
            rgba[i * 4] = static_cast<char>(p >> 16);
            rgba[i * 4 + 1] = static_cast<char>(p >> 8);
            rgba[i * 4 + 2] = static_cast<char>(p);
            rgba[i * 4 + 3] = static_cast<char>(0xFF);
        }
        peer_->SendBinary(rgba);
    }

    void End() {
        if (!control_) return;
        lib_.close(control_);
        lib_.destroy(control_);
        control_ = nullptr;
    }

    static void OnNavigate(void* context, const char* url, int flags) {
        static_cast<Session*>(context)->peer_->Navigate(url ? url : "", flags);
    }
    static void OnInvalidate(void* context) {
        auto* s = static_cast<Session*>(context);
        std::lock_guard<std::mutex> l(s->m_);
        s->paintWanted_ = true;
        s->cv_.notify_all();
    }

    std::unique_ptr<Peer> peer_;
    Log log_;
    OncePerSecond refusedLog_;  // on its thread only
    Library lib_;
    tellixSite site_{};
    tellixControl* control_ = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> inbox_;
    bool paintWanted_ = false;
    bool stop_ = false;
    std::function<void()> whenFinished_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: starts once the members above exist
};

namespace {

// A control still in a call when its host goes (an about box waits for the
// UI thread, which may be the one destroying the host) is not waited for:
// once it has closed, its thread hands it to the UI thread to be joined. That
// work goes with the library it is in, should that be freed first, and the
// join then waits only for the thread's last steps.
void JoinOnceClosed(std::unique_ptr<Session> session) {
    Session* s = session.get();
    auto owner = std::make_shared<std::unique_ptr<Session>>(std::move(session));
    if (!s->WhenFinished([owner] { platform::ui::RunOnUiThread([owner] { owner->reset(); }); })) owner->reset();
}

}  // namespace

Bridge::Bridge(Settings settings, std::filesystem::path webDir, Log log)
    : settings_(std::move(settings)), webDir_(std::move(webDir)), log_(std::move(log)) {}

Bridge::~Bridge() {
    std::map<ConnectionId, std::unique_ptr<Session>> live;
    std::vector<std::unique_ptr<Session>> ended;
    {
        std::lock_guard<std::mutex> l(m_);
        stopping_ = true;
        live.swap(sessions_);
        ended.swap(ended_);
    }
    // Joined while the server still takes their last messages.
    live.clear();
    ended.clear();
    server_.reset();
}

const std::string& Bridge::error() const {
    static const std::string none;
    return server_ ? server_->error() : none;
}

bool Bridge::Start() {
    if (settings_.allowedOrigins.empty())
        log_("AllowedOrigins in briskohost.xml is empty: no page reaches the control");
    server_ = std::make_unique<platform::net::WebSocketServer>(platform::net::ServerHandlers{
        [this](ConnectionId id, const std::string& origin, const std::string&) { return Opened(id, origin); },
        [this](ConnectionId id, const std::string& text) { Text(id, text); },
        [this](ConnectionId id) { Closed(id); },
        [this](const std::string& path, std::string& body, std::string& type) { return File(path, body, type); },
        [this](const std::string& origin) { return Allowed(origin); },
    });
    if (!server_->Listen(settings_.port)) {
        log_("cannot listen on 127.0.0.1:" + std::to_string(settings_.port) + ": " + server_->error());
        return false;
    }
    return true;
}

bool Bridge::Allowed(const std::string& origin) const {
    const auto& list = settings_.allowedOrigins;
    if (std::find(list.begin(), list.end(), origin) != list.end()) return true;
    log_(list.empty() ? "page refused: AllowedOrigins is empty"
                      : "page refused: origin \"" + origin + "\" is not in AllowedOrigins");
    return false;
}

bool Bridge::Opened(ConnectionId id, const std::string& origin) {
    if (!Allowed(origin)) return false;
    std::lock_guard<std::mutex> l(m_);
    if (stopping_) return false;
    // Joins only the controls that have closed: one still in a call (a box
    // open, a wait at the terminal) would hold every page's messages here.
    ended_.erase(std::remove_if(ended_.begin(), ended_.end(), [](const auto& s) { return s->Finished(); }),
                 ended_.end());
    if (ended_.size() >= kBusyEndedMax) {
        log_("page refused: the controls of " + std::to_string(ended_.size()) + " pages gone are still busy");
        return false;
    }
    sessions_[id] = std::make_unique<Session>(std::make_unique<SocketPeer>(*server_, id), log_);
    return true;
}

void Bridge::Text(ConnectionId id, const std::string& text) {
    std::lock_guard<std::mutex> l(m_);
    if (auto it = sessions_.find(id); it != sessions_.end() && !it->second->Post(text)) {
        log_("page dropped: it sends faster than the control answers");
        server_->Close(id);
    }
}

void Bridge::Closed(ConnectionId id) {
    std::lock_guard<std::mutex> l(m_);
    if (auto it = sessions_.find(id); it != sessions_.end()) {
        it->second->Stop();  // the control closes and goes on its own thread
        ended_.push_back(std::move(it->second));
        sessions_.erase(it);
    }
}

bool Bridge::File(const std::string& path, std::string& body, std::string& type) const {
    // A fixed list: nothing else under the folder is reachable.
    static const struct {
        const char* path;
        const char* file;
        const char* type;
    } kFiles[] = {
        {"/brisko.js", "brisko.js", "text/javascript; charset=utf-8"},
        {"/demo.html", "brisko_demo.html", "text/html; charset=utf-8"},
    };
    for (const auto& f : kFiles) {
        if (path != f.path) continue;
        std::ifstream in(webDir_ / f.file, std::ios::binary);
        if (!in) return false;
        body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        type = f.type;
        return true;
    }
    return false;
}

// A page in one of the program's own views: its messages come over the view's
// channel on the UI thread; the session's answers go back there, posted, and
// only while the session is still the view's current one.
struct ViewHost::Impl : std::enable_shared_from_this<ViewHost::Impl> {
    platform::ui::WebView& view;
    std::vector<std::string> allowed;
    Log log;
    std::unique_ptr<Session> session;
    std::vector<std::unique_ptr<Session>> ended;  // controls of pages gone, still in a call
    int generation = 0;
    OncePerSecond dropLog;

    Impl(platform::ui::WebView& v, std::vector<std::string> origins, Log l)
        : view(v), allowed(std::move(origins)), log(std::move(l)) {}

    class ViewPeer : public Peer {
    public:
        ViewPeer(std::weak_ptr<Impl> impl, int generation) : impl_(std::move(impl)), generation_(generation) {}
        void SendText(const std::string& utf8) override {
            Post([utf8](Impl& i) { i.view.Send(kViewChannel, utf8); });
        }
        void SendBinary(const std::string& bytes) override {
            Post([bytes](Impl& i) { i.view.SendBytes(kViewChannel, bytes); });
        }
        void Close() override {
            Post([](Impl& i) { i.EndSession(); });
        }
        // The hosting view follows the control, and the page's control goes with its page.
        void Navigate(const std::string& url, int) override {
            Post([url](Impl& i) {
                i.EndSession();
                i.view.Navigate(url);
            });
        }

    private:
        void Post(std::function<void(Impl&)> work) {
            platform::ui::RunOnUiThread([impl = impl_, generation = generation_, work = std::move(work)] {
                if (auto i = impl.lock(); i && i->generation == generation && i->session) work(*i);
            });
        }
        std::weak_ptr<Impl> impl_;
        const int generation_;
    };

    // The control closes on its own thread. Only controls that have closed are
    // joined here: one still in a call may wait for this thread (its about box).
    void EndSession() {
        ++generation;
        if (session) {
            session->Stop();
            ended.push_back(std::move(session));
        }
        ended.erase(std::remove_if(ended.begin(), ended.end(), [](const auto& s) { return s->Finished(); }),
                    ended.end());
    }

    void Refuse(const std::string& why) {
        log("page refused: " + why);
        Json::Value v;
        v["op"] = "created";
        v["hr"] = -1;
        v["error"] = "page refused";
        view.Send(kViewChannel, Compact(v));
    }

    void Dropped(const char* why) {
        if (dropLog.Due()) log(std::string("page's message dropped: ") + why);
    }

    void Text(const std::string& text, const std::string& origin) {
        if (text.size() > kViewMessageMax) return Dropped("larger than 256 KiB");
        if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end())
            return Refuse(allowed.empty() ? "no origin is allowed" : "origin \"" + origin + "\" is not allowed");
        // A page that creates its control anew is a new page: the old one's control goes.
        if (session && text.find("\"create\"") != std::string::npos) EndSession();
        if (!session && ended.size() >= kBusyEndedMax)
            return Refuse("the controls of " + std::to_string(ended.size()) + " pages gone are still busy");
        if (!session) session = std::make_unique<Session>(std::make_unique<ViewPeer>(weak_from_this(), generation), log);
        if (!session->Post(text)) Dropped("it sends faster than the control answers");
    }
};

ViewHost::ViewHost(platform::ui::WebView& view, std::vector<std::string> allowedOrigins, Log log)
    : impl_(std::make_shared<Impl>(view, std::move(allowedOrigins), std::move(log))) {
    std::weak_ptr<Impl> weak = impl_;
    view.OpenChannel(kViewChannel, [weak](const std::string& text, const std::string& origin) {
        if (auto i = weak.lock()) i->Text(text, origin);
    });
}

ViewHost::~ViewHost() {
    impl_->view.CloseChannel(kViewChannel);
    impl_->EndSession();
    for (auto& s : impl_->ended) JoinOnceClosed(std::move(s));
    impl_->ended.clear();
}

}  // namespace briskohost
