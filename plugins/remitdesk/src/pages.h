#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/plugin_abi.h"
#include "base_dlg.h"
#include "platform/joining_thread.h"

// One column of a page's list: key, title, width in pixels, shown or hidden.
struct PageColumn {
    const char* key;
    const char* title;
    int width;
    bool shown;
};

// A work page of the payout window. The pages' own work (entry, query, books,
// batches, voucher) comes with their own windows; here each page keeps the
// services the main window calls on it, and shows its name.
class CRemitdeskPage : public CRemitdeskbaseDlg {
public:
    enum Kind {
        Query,
        Voucher,
        Entry,
        Confirm,
        PayeeBook,
        PayerBook,
        BatchMaking,
        BatchReview,
        BatchConfirm
    };

    CRemitdeskPage(platform::ui::Window* parent, Kind kind, int templateId, const std::string& name);
    ~CRemitdeskPage() override;

    Kind kind() const { return kind_; }
    int templateId() const { return templateId_; }
    const std::string& name() const { return name_; }

    // The tab became the current one (message 0x60C).
    virtual void OnTabEntered();
    // The entry page empties its form.
    virtual void ClearForm() { ++clears_; }
    // The entry page fills its purpose, province and head-bank pickers (0x6DC).
    virtual void FillPickers() { ++pickerFills_; }
    // The query page searches an order number (SetAction kind 0).
    virtual void SearchOrder(const std::string& orderNo);
    // A key the host handed on; nonzero when the page used it.
    virtual int OnKey(const MSG& msg);
    // The entry page takes a payee handed over from the payee book, one pair at a time.
    virtual void SetPayeeField(const std::string& key, const std::string& value) {
        payeeFields_.emplace_back(key, value);
    }
    // The batch review page as an opener fills it: emptied, then rows cell by
    // cell, then who opened it (1001 the making page, 1002 the query page) with
    // the four sums in fen (net amount, fee, SMS fee, subtotal).
    virtual void Reset() {}
    virtual void AddCell(const std::string& value, const std::string& key) { (void)value, (void)key; }
    virtual void CommitRow() {}
    virtual void SetBatchTotals(int origin, long long net, long long fee, long long sms, long long subtotal) {
        (void)origin, (void)net, (void)fee, (void)sms, (void)subtotal;
    }
    // The batch making page: the voucher opened from its clicked row paid that order.
    virtual void MarkClickedRowPaid() {}

    // What the main window asked of the page, for tests and the demo.
    int clears() const { return clears_; }
    int firstQueries() const { return firstQueries_; }
    int searchClears() const { return searchClears_; }
    int pickerFills() const { return pickerFills_; }
    int keys() const { return keys_; }
    const std::string& lastOrderSearch() const { return orderSearch_; }
    bool hasRows() const { return rows_ > 0; }
    // True while the page's worker still runs (tests).
    bool WorkRunning() {
        platform::JoiningThread* w = Worker();
        return w ? !w->JoinFor(std::chrono::milliseconds(0)) : WorkerBusy();
    }
    const std::vector<std::pair<std::string, std::string>>& payeeFields() const { return payeeFields_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnDestroy() override;
    // Ends the page's own worker. The host destroys its panel before it frees
    // the library, whose objects the worker uses and which go at the unload
    // before the pages do: so the work ends with the window, not the page.
    virtual void EndWork() {}
    // The page's own worker, if it has one.
    virtual platform::JoiningThread* Worker() { return nullptr; }
    // A page whose worker is kept: a job of it is given or running.
    virtual bool WorkerBusy() { return false; }

    int clears_ = 0, firstQueries_ = 0, searchClears_ = 0, pickerFills_ = 0, keys_ = 0;

private:
    Kind kind_;
    int templateId_;
    std::string name_;
    std::vector<std::pair<std::string, std::string>> payeeFields_;
    int rows_ = 0;
    bool searched_ = false;
    std::string orderSearch_;
};
