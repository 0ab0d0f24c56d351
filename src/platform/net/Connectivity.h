#pragma once

// True when the machine has a network interface up with an address other than
// loopback; no server is contacted.
bool IsInternetConnected();
