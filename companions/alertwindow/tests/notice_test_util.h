#pragma once

#include "alertwindow/notice_record.h"

inline NoticeRecord Rec(const char* id, const char* type) {
    NoticeRecord r;
    r.Id = id;
    r.Type = type;
    r.Title = "t";
    return r;
}

