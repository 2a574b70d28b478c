// The caution line, written through the caution format.
#include "flux/caution.h"

#include "write/write-formatted.h"

void writeCaution(Console& console, const HourResult& result) {
  const OutputItem items[] = {result.IDAY, result.IHOUR, result.HO};
  writeFormatted(console.output, cautionFormat(), items);
}
