#pragma once

#include "tileport/commandLine.hpp"

namespace tileport {

// Converts the map queue, then the tile queue, then the palette queue, each in the order
// given, announcing every file. Returns when all are done; a failing file ends the process.
void runStages(WorkQueues& queues);

} // namespace tileport
