#pragma once

#include <cstddef>
#include <string>

// Fills the value="..." attributes of an HTML page shipped in the program
// directory, or puts the merchant's name after its id="merchName"> anchor, and
// writes the result for a browser. Values are HTML-escaped as they go in.
class CHtmlTemplate {
public:
    CHtmlTemplate();
    explicit CHtmlTemplate(const std::string& fileName);

    void LoadTemplate();
    // 0 done, 1 nothing loaded, 2 no further marker, 3 no quote after the marker.
    int ReplaceHtmlValue(const std::string& value);
    // 0 done, 1 nothing loaded, 2 no name anchor, 3 no "<" after the anchor.
    int SetHtmlMerchName(const std::string& merchName);
    static std::string AnsiToUtf8(const std::string& text);
    void WriteTextFile(const std::string& path) const;
    void WriteMergedFile(const std::string& path) const;

    const std::string& PageText() const { return page_; }
    const std::string& MergedText() const { return merged_; }

private:
    std::string fileName_;
    std::string page_;
    std::string merged_;
    std::string marker_ = "value=";
    std::size_t searchPos_ = 0;
    std::size_t anchorPos_ = 0;
};

// Escapes &, <, >, " and ' for an HTML attribute or text (GBK-safe: these
// bytes never occur inside a double-byte character).
std::string HtmlEscape(const std::string& text);

// The amount in yuan in the capital numerals of financial documents
// (壹万贰仟叁佰肆拾伍元陆角柒分), GBK. Empty for 0, negative amounts and
// amounts of 10 000 000 000 000 yuan and more.
std::string AmountToChineseCapitals(double amount);
