// The test build's main: the fault plan first, then the program as it is.
#include "faults/faulty-entry.h"

int main(int argc, char** argv) {
  armFaults();
  return towerfluxEntry(argc, argv);
}
