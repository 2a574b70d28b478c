// The test build's main: the fault plan first, then the program as it is.
#include "faults/faulty-entry.h"

int main() {
  armFaults();
  return towerfluxEntry();
}
