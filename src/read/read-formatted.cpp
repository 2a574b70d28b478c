// Format-directed input through the walk.
#include "read/read-formatted.h"

#include "read/formatted-read.h"

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers) {
  FormattedRead read(unit, format, endBranch, buffers);
  return keepingRecord(read, [&] { return read.run(items); });
}

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch) {
  // These buffers last for this one call, so no watcher is set and nothing they grow to is kept
  // for the next read.
  FormattedReadBuffers buffers;
  return readFormatted(unit, format, items, endBranch, buffers);
}

const PreparedFormat& fixedFormatA80() {
  // Prepared on the first call and kept from then on, so the returned reference stays valid and
  // later calls prepare nothing.
  static const PreparedFormat format = prepareFormat("(A80)");
  return format;
}
