#pragma once

namespace zp::test {

// With --zp-shard=I/N among the arguments (I from 0), narrows the run to every N-th test from
// the I-th on, in the order the program declares them, and takes the flag out of argv. A flag
// rather than GoogleTest's GTEST_SHARD_* variables, which the child processes some tests start
// would inherit. Call after InitGoogleTest; returns false, having said why, on a bad value.
bool selectShard(int& argc, char** argv);

} // namespace zp::test
