#pragma once

// While a path is registered, SIGINT, SIGTERM and SIGHUP remove that file before the process
// dies of the signal as it would have, so that stopping a run with Ctrl-C leaves no temporary
// file behind. Signals the caller set to be ignored stay ignored.
void removeOnInterrupt(const char* path);

// Ends the registration: the file has taken the target's place or been removed.
void keepOnInterrupt();
