// The six fixed constants of every run. They stand apart from the hour so
// that a timing build can put another hour beside them (bench/).
#include "flux/hour.h"

RunConstants makeRunConstants() {
  RunConstants c;
  c.PI = 3.1415927f;
  c.VK = 0.4f;
  c.CP = 1020.0f;
  c.G = 9.8f;
  c.RHO = 1.188f;
  c.GAMMA = 0.0098f;
  return c;
}
