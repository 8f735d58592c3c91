#pragma once

// The calls the rewrite makes of the system it runs on, but the holding of signals (signals.hpp),
// and the few a tool's messages need (the error's text, standard output): one implementation for
// Linux (posix/ and linux/), one for the other POSIX systems, macOS and the BSDs (posix/ and
// generic/), one for Windows (windows/). The rest of the module is the same everywhere. Every
// call that asks the system answers with an Answer, and where the system cannot tell, the caller
// decides; only the two hints (prefault, startWriteback), which change nothing when refused,
// withdrawTaken, the last undo of a refused write, and sameIgnoringCase, a comparison by the
// system's rules, answer otherwise. What an error means as
// a step is read by classify alone (answer.hpp), and beyond it only a missing name (ENOENT) is
// told apart, where it decides what comes next (a new output, no /proc). Where a platform lacks
// a call it answers nextWay, and the rewrite takes its next way.
//
// One header per concern, in platform/; this one brings them all.

#include "rewrite/platform/bytes.hpp"
#include "rewrite/platform/fileStatus.hpp"
#include "rewrite/platform/handle.hpp"
#include "rewrite/platform/identity.hpp"
#include "rewrite/platform/messages.hpp"
#include "rewrite/platform/newFiles.hpp"
#include "rewrite/platform/opening.hpp"
