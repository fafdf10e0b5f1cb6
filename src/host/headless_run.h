#pragma once

struct StartRequest;

// Runs the sequence the command line names on its channel with no window and
// no display: a QCoreApplication must exist. Each step's outcome and the
// summary go to standard output. Returns the exit status: 0 when every step
// passed, 1 when one failed, 2 when the sequence is unknown or the channel
// does not open.
int runHeadless(const StartRequest &request);
