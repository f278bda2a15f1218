#pragma once

#include <functional>
#include <string>

#include "alertwindow/notice_store.h"

class CServerRequest;

// The list query 7021, page after page from StartNum 0, into the store (the
// lists emptied first). An unread order-document notice goes to `popup`.
// A failed page or one without notices ends the paging; `stopped` is asked
// before each page and each notice.
void FetchNoticeList(CServerRequest& request, NoticeStore& store,
                     const std::function<void(const NoticeRecord&)>& popup,
                     const std::function<bool()>& stopped = {});

// The content request 7023 (which also marks the notice read on the server):
// the content, also put into the first record of the kind's list with that id;
// empty on failure or when no record has that id.
std::string FetchNoticeContent(CServerRequest& request, NoticeStore& store, int kind, const std::string& id);
