// The entry of the test build: the program's own entry, renamed, started
// after the fault plan is read.
#pragma once

// The exit status of the test build when its fault plan cannot be read.
constexpr int kFaultPlanRefused = 99;

// Reads TOWERFLUX_FAULTS (the plan) and TOWERFLUX_FAULT_LOG (a file that
// receives one line per call); refuses a faulty plan with status 99.
void armFaults();

// The program's main, compiled under this name for the test build.
int towerfluxEntry(int argc, char** argv);
