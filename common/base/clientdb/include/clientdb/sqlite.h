#pragma once

// SQLite as SQLCipher provides it; the suite never links libsqlite3.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>
