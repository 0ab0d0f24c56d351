#pragma once

// One running copy per program folder.
namespace SingleInstance {
// True when another process of this program holds the folder's lock. The first
// call takes the lock for this process, which keeps it until it ends.
bool anotherIsRunning();
}
