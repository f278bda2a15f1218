#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// One notice. Texts are GBK, each cut between characters to its field's width
// less one byte (the widths of the stored record).
struct NoticeRecord {
    std::string Id, Type, Title, Mark, ImgfilePath, Url, Abstractcontent, Content, OrderNo, SendDate;
    bool read = false;
};

struct NoticeWidths {
    static constexpr std::size_t Id = 10, Type = 10, Title = 200, Mark = 200, ImgfilePath = 200, Url = 100,
                                 Abstractcontent = 5120, Content = 51200, OrderNo = 20, SendDate = 20;
};

// The members of a notice object; a missing member, one that is not a text,
// and "null" or "(null)" give an empty field. IsRead "1" marks it read.
NoticeRecord NoticeFromJson(const Json::Value& object);
// The content cut to its field.
std::string CutContent(const std::string& content);

// Integer value of a decimal text, as the kinds and ids are read (0 for none).
int NoticeNumber(const std::string& text);
// Which of the three lists holds the kind: 0 system (kinds 0, 1, 4), 1 news
// (2), 2 order documents (3); -1 for a kind that is not stored.
int ListOfKind(int kind);
// The title as the pop-up shows it: whole below 19 bytes, else its first 18
// (between characters).
std::string PopupTitle(const std::string& title);
