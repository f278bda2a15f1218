#pragma once

// The start window's pages (login aside) live with the web pages.
#include "mainwnd/start_tab_pages.h"
