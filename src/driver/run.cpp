// The run driver (stand-in until the readers and writers land).
#include "driver/run.h"

int runTowerflux() { return 0; }
