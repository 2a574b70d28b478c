// The program's entry: runs the tower record through to its output file.
#include "driver/run.h"

int main() { return runTowerflux(); }
