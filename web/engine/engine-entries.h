// The entries of the three commands of the engine: each one's own main,
// compiled under these names for it.
#pragma once

int towerfluxMain(int argc, char** argv);
int towerfluxCheckMain(int argc, char** argv);
int towerfluxDumpMain(int argc, char** argv);
