#pragma once

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "alertwindow/notice_record.h"

// The three notice lists and the current notice, under one lock: the fetch
// and push worker writes them while the window thread reads them.
class NoticeStore {
public:
    void Clear();
    // False for a kind that is not stored.
    bool InsertFront(const NoticeRecord& r);
    bool Append(const NoticeRecord& r);

    void SetCurrent(const NoticeRecord& r);
    NoticeRecord Current() const;
    // The notices waiting for their pop-up, in order; each pop-up takes its own.
    void QueuePopup(const NoticeRecord& r);
    std::optional<NoticeRecord> TakePopup();

    // The first record of the kind's list with that id.
    std::optional<NoticeRecord> Find(int kind, const std::string& id) const;
    bool MarkRead(int kind, const std::string& id);
    bool SetContent(int kind, const std::string& id, const std::string& content);
    int CountUnread(int kind) const;
    int CountAllUnread() const;
    std::vector<NoticeRecord> List(int kind) const;
    std::size_t Size(int kind) const;
    // Records first to first + count - 1 of the kind's list (fewer at its end).
    std::vector<NoticeRecord> Slice(int kind, std::size_t first, std::size_t count) const;

private:
    NoticeRecord* FindLocked(int kind, const std::string& id);
    mutable std::mutex mutex_;
    std::array<std::deque<NoticeRecord>, 3> lists_;
    NoticeRecord current_;
    std::deque<NoticeRecord> popups_;
};
