/*
 * Keeps the notices in three lists, a queue of pending pop-ups and the current notice, all behind
 * one mutex so that the push and fetch code can write while windows read. Public methods take a
 * kind, map it to a list with ListOfKind, then lock; an unknown kind gives false, zero or an empty
 * result. Readers get copies, so nothing they hold changes or dangles when the lists do.
 */
#include "alertwindow/notice_store.h"

#include <algorithm>

void NoticeStore::Clear() {
    std::lock_guard lock(mutex_);
    for (auto& l : lists_) l.clear();
}

// Neither this nor Append looks for an Id already in the list; a repeated notice is stored twice.
bool NoticeStore::InsertFront(const NoticeRecord& r) {
    const int list = ListOfKind(NoticeNumber(r.Type));
    if (list < 0) return false;
    std::lock_guard lock(mutex_);
    lists_[std::size_t(list)].push_front(r);
    return true;
}

bool NoticeStore::Append(const NoticeRecord& r) {
    const int list = ListOfKind(NoticeNumber(r.Type));
    if (list < 0) return false;
    std::lock_guard lock(mutex_);
    lists_[std::size_t(list)].push_back(r);
    return true;
}

void NoticeStore::SetCurrent(const NoticeRecord& r) {
    std::lock_guard lock(mutex_);
    current_ = r;
}

NoticeRecord NoticeStore::Current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

// The queued notice also becomes the current one, under the same lock, so no reader sees one
// change without the other.
void NoticeStore::QueuePopup(const NoticeRecord& r) {
    std::lock_guard lock(mutex_);
    current_ = r;
    popups_.push_back(r);
}

std::optional<NoticeRecord> NoticeStore::TakePopup() {
    std::lock_guard lock(mutex_);
    if (popups_.empty()) return std::nullopt;
    // Moved out before pop_front destroys the element. Pop-ups leave in the order they were
    // queued.
    NoticeRecord r = std::move(popups_.front());
    popups_.pop_front();
    return r;
}

// The caller must hold mutex_ and may use the pointer only while it does. Kinds 0, 1 and 4 share a
// list, so any of them finds the same notice; of equal Ids the one nearest the front is returned.
NoticeRecord* NoticeStore::FindLocked(int kind, const std::string& id) {
    const int list = ListOfKind(kind);
    if (list < 0) return nullptr;
    auto& l = lists_[std::size_t(list)];
    const auto it = std::find_if(l.begin(), l.end(), [&](const NoticeRecord& r) { return r.Id == id; });
    return it == l.end() ? nullptr : &*it;
}

std::optional<NoticeRecord> NoticeStore::Find(int kind, const std::string& id) const {
    std::lock_guard lock(mutex_);
    // The cast only reaches the shared search; the record is copied out and not changed.
    if (const NoticeRecord* r = const_cast<NoticeStore*>(this)->FindLocked(kind, id)) return *r;
    return std::nullopt;
}

bool NoticeStore::MarkRead(int kind, const std::string& id) {
    std::lock_guard lock(mutex_);
    NoticeRecord* r = FindLocked(kind, id);
    if (!r) return false;
    r->read = true;
    return true;
}

bool NoticeStore::SetContent(int kind, const std::string& id, const std::string& content) {
    std::lock_guard lock(mutex_);
    NoticeRecord* r = FindLocked(kind, id);
    if (!r) return false;
    r->Content = CutContent(content);
    return true;
}

int NoticeStore::CountUnread(int kind) const {
    const int list = ListOfKind(kind);
    if (list < 0) return 0;
    std::lock_guard lock(mutex_);
    const auto& l = lists_[std::size_t(list)];
    return int(std::count_if(l.begin(), l.end(), [](const NoticeRecord& r) { return !r.read; }));
}

int NoticeStore::CountAllUnread() const {
    // One kind for each list: adding 1 or 4 would count the first list again. Each call locks for
    // itself, so the sum is taken in three steps.
    return CountUnread(0) + CountUnread(2) + CountUnread(3);
}

std::vector<NoticeRecord> NoticeStore::List(int kind) const {
    const int list = ListOfKind(kind);
    if (list < 0) return {};
    std::lock_guard lock(mutex_);
    return {lists_[std::size_t(list)].begin(), lists_[std::size_t(list)].end()};
}

std::size_t NoticeStore::Size(int kind) const {
    const int list = ListOfKind(kind);
    if (list < 0) return 0;
    std::lock_guard lock(mutex_);
    return lists_[std::size_t(list)].size();
}

std::vector<NoticeRecord> NoticeStore::Slice(int kind, std::size_t first, std::size_t count) const {
    const int list = ListOfKind(kind);
    if (list < 0) return {};
    std::lock_guard lock(mutex_);
    const auto& l = lists_[std::size_t(list)];
    if (first >= l.size()) return {};
    // Clipped to the list's end: with 5 notices, first 3 and count 10 give the last 2.
    const auto end = l.begin() + std::ptrdiff_t(std::min(l.size(), first + count));
    return {l.begin() + std::ptrdiff_t(first), end};
}
