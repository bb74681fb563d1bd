#pragma once

namespace zp {

// The name of a SQLite file system that lies over the default one (whichever that is when a
// file is opened) and gathers the writes to a write-ahead log that follow each other into one
// write per commit: SQLite writes each page to the log in two writes, its header and its
// content, and a commit of a few hundred pages paid that many system calls. What is gathered
// is written before the commit's last page write returns, and before anything reads, sizes,
// syncs, truncates or closes the log, so every reader and a crash find the log as without
// it. Registered on first use.
const char* logWriteVfsName();

} // namespace zp
