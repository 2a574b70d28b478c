// The refused cut and block writes of TOWER.BIN, on a device and under a
// file-size limit of a POSIX host.
#include "output/binary-file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "io/scratch-directory.h"

namespace {

namespace fs = std::filesystem;

// Each test in a directory of its own, where the writer makes TOWER.BIN.
class BinaryFileRefusalTest : public ::testing::Test {
 private:
  InScratchDirectory here_;
};

// Whatever its values, an hour takes 34 bytes of the file.
const HourResult kHour{};

TEST_F(BinaryFileRefusalTest, RefusedCutLeavesTheFileToTheClosing) {
  // A device in place of the file: it opens for reading and writing, but
  // cannot be cut.
  fs::create_symlink("/dev/full", "TOWER.BIN");
  BinaryOutputFile file;
  file.connect();
  try {
    file.writeRecord(kHour);
    FAIL() << "the cut was not refused";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6421");
    EXPECT_EQ(report.where, "WRITE(TOWER.BIN)");
  }
  EXPECT_NO_THROW(file.close());
}

// Limits the size of files this process may write, so a block write meets a
// full device. The signal of an oversized write is ignored so that the
// write is refused with an error instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int){nullptr};
};

struct RefusalCase {
  const char* what;
  rlim_t limit;
  int records;
  int refusedAt;  // the record whose writing is refused, 0 for the closing
  std::string where;
  std::uintmax_t size;  // what stays in the file
};

const RefusalCase kRefusals[] = {
    {"second block stores nothing", 1024, 61, 61, "WRITE(TOWER.BIN)", 1024},
    {"second block stores only part", 1500, 61, 61, "WRITE(TOWER.BIN)", 1500},
    {"last block refused at the closing", 1024, 31, 0, "CLOSE(TOWER.BIN)", 1024},
    {"marker and end marker refused at the closing", 0, 0, 0, "CLOSE(TOWER.BIN)", 0},
};

TEST_F(BinaryFileRefusalTest, RefusedBlockWritesEndTheFile) {
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.what);
    fs::remove("TOWER.BIN");
    std::optional<RunReport> report;
    int refusedAt = -1;
    {
      FileSizeLimit limit(c.limit);
      BinaryOutputFile file;
      file.connect();
      try {
        for (int k = 1; k <= c.records; ++k) {
          refusedAt = k;
          file.writeRecord(kHour);
        }
        refusedAt = 0;
        file.close();
      } catch (const RunReport& r) {
        report = r;
        // After a refused write the closing only closes the file.
        if (refusedAt != 0) {
          EXPECT_NO_THROW(file.close());
        }
      }
    }
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(refusedAt, c.refusedAt);
    EXPECT_EQ(report->code, "F6422");
    EXPECT_EQ(report->where, c.where);
    EXPECT_EQ(fs::file_size("TOWER.BIN"), c.size);
  }
}

}  // namespace
