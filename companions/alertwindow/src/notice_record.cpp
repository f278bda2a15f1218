/*
 * Turns a reply's JSON object into a NoticeRecord and holds the small conversions shared by the
 * store, the requests and the pop-ups. Text fields go through Member, which limits each to its
 * column width, so later code can take the lengths as given.
 */
#include "alertwindow/notice_record.h"

#include <cstdlib>

#include "base/gbk_cut.h"

namespace {

std::string Member(const Json::Value& object, const char* name, std::size_t width) {
    // A JSON number counts as absent just like a missing member: only strings are taken.
    if (!object.isObject() || !object.isMember(name) || !object[name].isString()) return {};
    const std::string text = object[name].asString();
    if (text == "null" || text == "(null)") return {};
    return CutGbkText(text, width - 1);
}

}  // namespace

NoticeRecord NoticeFromJson(const Json::Value& o) {
    using W = NoticeWidths;
    NoticeRecord r;
    r.Id = Member(o, "Id", W::Id);
    r.Type = Member(o, "Type", W::Type);
    r.Title = Member(o, "Title", W::Title);
    r.Mark = Member(o, "Mark", W::Mark);
    r.ImgfilePath = Member(o, "ImgfilePath", W::ImgfilePath);
    r.Url = Member(o, "Url", W::Url);
    r.Abstractcontent = Member(o, "Abstractcontent", W::Abstractcontent);
    r.Content = Member(o, "Content", W::Content);
    r.OrderNo = Member(o, "OrderNo", W::OrderNo);
    r.SendDate = Member(o, "SendDate", W::SendDate);
    r.read = Member(o, "IsRead", 2) == "1";
    return r;
}

std::string CutContent(const std::string& content) {
    return CutGbkText(content, NoticeWidths::Content - 1);
}

int NoticeNumber(const std::string& text) {
    // Text without leading digits gives 0, so a notice with an empty Type is kind 0 and lands in
    // list 0.
    return std::atoi(text.c_str());
}

int ListOfKind(int kind) {
    switch (kind) {
        case 0:
        case 1:
        case 4:
            return 0;
        case 2:
            return 1;
        case 3:
            return 2;
        default:
            // Callers must test for this negative value before they index a list.
            return -1;
    }
}

std::string PopupTitle(const std::string& title) {
    // Eighteen bytes, or nine two-byte GBK characters, pass unchanged.
    return title.size() < 19 ? title : CutGbkText(title, 18);
}
