#pragma once

#include "platform/ui/dialog.h"

// A page of the start window: a child dialog made hidden from its template,
// which the start window moves and shows. Enter and Escape never close it.
class CStartPage : public platform::ui::Dialog {
public:
    CStartPage(int templateId, int widthDu, int heightDu);
    bool CreatePage(platform::ui::Window* parent);
    int TemplateId() const { return templateId_; }

protected:
    void OnOK() override {}
    void OnCancel() override {}

private:
    int templateId_;
    int widthDu_;
    int heightDu_;
};

// The download, information and help pages: their content comes with the web
// pages; until then they are empty pages of their template's size.
class CIndexdownload : public CStartPage {
public:
    CIndexdownload() : CStartPage(142, 538, 296) {}
};
class CIndexinfodlg : public CStartPage {
public:
    CIndexinfodlg() : CStartPage(143, 538, 296) {}
};
class CIndexhelpdlg : public CStartPage {
public:
    CIndexhelpdlg() : CStartPage(144, 538, 296) {}
};
