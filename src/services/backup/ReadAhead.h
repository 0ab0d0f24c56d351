#pragma once
// Internal to services/backup: a file layer for the connection that checks a copy.
// The check reads every page, one at a time; this layer reads a window of several
// megabytes at once and serves the pages from it, so a check of a large copy takes a
// few hundred reads instead of one per page. A read that fails is told as SQLite
// tells it (no memory map, which would end the program on a drive's read error).
namespace ReadAhead {
// The name to open a connection with (sqlite3_open_v2's last argument).
const char* vfsName();
}
