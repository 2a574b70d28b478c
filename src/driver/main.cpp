// The program's entry: runs the tower record through to its output file,
// unless asked only for its usage or version.
#include "driver/information.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  int status = 0;
  if (answerInformationRequest(argc, argv, status)) return status;
  return runTowerflux();
}
