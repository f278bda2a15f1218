#pragma once

#include <filesystem>

#include "testkit/screen_shots.h"

class CRemitdeskmaindlg;
namespace sim {
class FrontEndServer;
}

// Pictures of the batch road: the making page with its orders, the error
// list, the review page with a payer and the confirm page after payment.
void ShootBatchPages(testkit::ScreenShots& shots, CRemitdeskmaindlg& main, const std::filesystem::path& progDir,
                     sim::FrontEndServer& fe);
