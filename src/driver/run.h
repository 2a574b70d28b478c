// The run driver: connections, the console dialogue, the control data, the
// hourly loop and the end of the run.
#pragma once

// Runs the whole program and returns its exit status.
int runTowerflux();
