#pragma once

#include <mutex>
#include <string>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "list_page.h"
#include "platform/joining_thread.h"
#include "remitdesk/books.h"

class CRemitdeskmaindlg;
class CRemitdesksfkrgldlg;

// A book of payout counterparties as the server keeps it, 15 records a page:
// search by name, paging, edit, delete and (payees) hand a payee to the entry
// page. Requests run on a worker while the payout window is busy; their
// results are applied here on the UI thread.
class CRemitdeskBookPage : public CRemitdeskListPage {
public:
    static constexpr int kCaption = 8009, kSearchEdit = 8002, kSearch = 8005, kAdd = 8010;
    static constexpr std::uint32_t kQueryDone = platform::ui::WM_USER + 0x3C0,
                                   kDeleteDone = platform::ui::WM_USER + 0x3C1;

    CRemitdeskBookPage(CRemitdeskmaindlg* main, int kind);
    ~CRemitdeskBookPage() override;

    int bookKind() const { return bookKind_; }
    // Shown by the main window: clears the search edit; queries quietly when the list is empty.
    void OnTabEntered() override;

    void Search(bool showErrors);
    void QueryPage(bool showErrors);
    // Button `button` (1-based, as the 操作 cell numbers them) of row `row`.
    void RowButton(int row, int button);
    void DeleteRecord(int row, const std::string& id);

    bool busy() const { return busy_; }
    int queries() const { return queries_; }
    const std::string& searchText() const { return searchText_; }
    CUIEdit& SearchEdit() { return search_; }
    // The edit dialog while it runs, for tests and the screens.
    CRemitdesksfkrgldlg* editing() const { return editing_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override { worker_.Join(); }
    platform::JoiningThread* Worker() override { return &worker_; }
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void EmptyList() override;
    void RunQuery() override { QueryPage(true); }
    void OnEnter() override { Search(true); }
    platform::ui::Hwnd SearchBox() const override { return search_.GetSafeHwnd(); }
    void OnRowClick(int item, int column, const platform::ui::Point& pt) override;

private:
    void CreatePagingBar(int y) override;
    void QueryDone();
    void DeleteDone();
    void EditRow(int row);
    void RemitRow(int row);
    std::string DbPath() const;

    int bookKind_;
    bool busy_ = false, showErrors_ = false, afterLast_ = false;
    int queries_ = 0;
    std::string searchText_;
    CUILabel caption_;
    CUIEdit search_;
    CUIButton searchButton_, add_;
    CRemitdesksfkrgldlg* editing_ = nullptr;

    // What the worker hands back.
    std::mutex lock_;
    remit::BookPage page_;
    remit::Outcome deleted_;
    std::string deleteId_;
    int queriedPage_ = 1;
    platform::JoiningThread worker_;  // last: joined before the controls go
};

class CRemitdeskskrgldlg : public CRemitdeskBookPage {
public:
    explicit CRemitdeskskrgldlg(CRemitdeskmaindlg* main) : CRemitdeskBookPage(main, 0) {}
};

class CRemitdeskfkrgldlg : public CRemitdeskBookPage {
public:
    explicit CRemitdeskfkrgldlg(CRemitdeskmaindlg* main) : CRemitdeskBookPage(main, 1) {}
};
