#include "shell/start_window.h"

IStartWindow* g_pStartWnd = nullptr;
