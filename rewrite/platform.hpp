#pragma once

// The calls the rewrite makes of the system on files and folders, but the holding of signals
// (signals.hpp), and the two a program's messages need (errorText, standardOutput): one
// implementation for Linux (posix/ and linux/), one for the other POSIX systems, macOS and the
// BSDs (posix/ and generic/), one for Windows (windows/), and the tests' scripted one
// (tests/seam/). The rest of the module is the same everywhere. Every call that can fail answers
// with an Answer: the step its caller takes next, with the system's reason. A platform asks
// classify (answer.hpp) for the step of every error whose meaning the module acts on (missing,
// exists, interrupted, nextWay, ...), and answers failed where any error ends the step; above
// the seam no errno value is read. Inside a platform, an error may decide which of its own
// system calls comes next (no /proc: by the name). Where a platform lacks a call it answers
// nextWay, and the rewrite takes its next way. The two hints (prefault, startWriteback), which
// change nothing when refused, withdrawTaken, the last undo of a refused write,
// sameIgnoringCase, a comparison by the system's rules, and the two for messages answer
// otherwise.
//
// One header per concern, in platform/; this one brings them all.

#include "rewrite/platform/bytes.hpp"
#include "rewrite/platform/fileStatus.hpp"
#include "rewrite/platform/handle.hpp"
#include "rewrite/platform/identity.hpp"
#include "rewrite/platform/messages.hpp"
#include "rewrite/platform/newFiles.hpp"
#include "rewrite/platform/opening.hpp"
