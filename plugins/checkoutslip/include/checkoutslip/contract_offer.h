#pragma once

#include <functional>

struct HostContext;
namespace platform::ui {
class Window;
}

// Whether a cashier's opening offers the bank-card e-contract: not for a
// pre-generated merchant not yet used, nor without the bank-card pay way.
bool BankContractApplies(const HostContext& ctx);

// The e-contract at a cashier's opening: the host's prompt counter grows; an
// agreement state not yet asked ("99") is asked (8014) on a worker behind the
// wait window, and a failed query offers nothing; the signing page is shown
// while the state is not "1" on the first three openings. `around` runs with
// true before the page and false after it.
void OfferBankContract(platform::ui::Window* owner, HostContext& ctx, const std::function<void(bool)>& around = {});
