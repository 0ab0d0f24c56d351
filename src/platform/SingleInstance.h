#pragma once

// One running copy per program folder.
namespace SingleInstance {
// True when another process of this program holds the folder's lock. The first
// call takes the lock for this process, which keeps it until it ends.
bool anotherIsRunning();
// True once this process holds the lock. False too when no lock could be had at all
// (its file could not be made): the program then runs, but nothing that only the one
// running copy may do (finishing another copy's interrupted work) is safe.
bool held();
}
