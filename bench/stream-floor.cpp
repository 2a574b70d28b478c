// The input/output floor of a run: reads TOWER.MET once and writes an output
// file of the size a run writes, with no number conversion at all.
//
// It reads and writes in blocks of the same size as the program's file
// buffers (1024 bytes unless told otherwise), finds the line ends of the
// tower records as any reader must, and for each record places a fixed
// output record: a 72-byte line for the ASCII form, a 34-byte framed record
// for the binary form, with the binary file's two markers around them. What
// the program spends beyond this time is its own reading, computing and
// editing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "stream-floor: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void usage(const char* problem) {
  if (problem) std::fprintf(stderr, "stream-floor: %s\n", problem);
  std::fprintf(stderr,
               "usage: stream-floor --form ascii|binary [--input TOWER.MET]\n"
               "                    [--output FILE] [--block BYTES]\n");
  std::exit(2);
}

struct BlockWriter {
  int handle;
  std::string path;
  std::vector<char> block;
  std::size_t used{0};

  void flush() {
    std::size_t done = 0;
    while (done < used) {
      ssize_t n = ::write(handle, block.data() + done, used - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", path);
      }
      done += static_cast<std::size_t>(n);
    }
    used = 0;
  }

  void place(const char* bytes, std::size_t count) {
    while (count > 0) {
      if (used == block.size()) flush();
      std::size_t room = block.size() - used;
      std::size_t take = count < room ? count : room;
      std::memcpy(block.data() + used, bytes, take);
      used += take;
      bytes += take;
      count -= take;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string form, input = "TOWER.MET", output;
  long block = 1024;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--help" || option == "-h") usage(nullptr);
    if (i + 1 >= argc) usage("an option lacks its value");
    const char* value = argv[++i];
    if (option == "--form") form = value;
    else if (option == "--input") input = value;
    else if (option == "--output") output = value;
    else if (option == "--block") block = std::strtol(value, nullptr, 10);
    else usage(("unknown option " + std::string(option)).c_str());
  }
  if (form != "ascii" && form != "binary") usage("--form is ascii or binary");
  if (block < 1) usage("--block must be positive");
  const bool binary = form == "binary";
  if (output.empty()) output = binary ? "TOWER.BIN" : "TOWER.ASC";

  // One output record of the right length; its contents do not matter.
  std::string record;
  if (binary) {
    record.assign(34, '\0');
    record.front() = record.back() = '\x20';
  } else {
    record = "  182   14   123.000     4.000   299.559   299.848     -.115   145.698\r\n";
  }

  const int in = ::open(input.c_str(), O_RDONLY);
  if (in < 0) fail("cannot open", input);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) fail("cannot create", output);

  BlockWriter writer{out, output, std::vector<char>(static_cast<std::size_t>(block))};
  if (binary) writer.place("\x4B", 1);

  std::vector<char> buffer(static_cast<std::size_t>(block));
  bool lineOpen = false;  // bytes seen since the last line end
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", input);
    }
    if (n == 0) break;
    const char* p = buffer.data();
    const char* end = p + n;
    while (p < end) {
      const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (!found) {
        lineOpen = true;
        break;
      }
      writer.place(record.data(), record.size());
      lineOpen = false;
      p = static_cast<const char*>(found) + 1;
    }
  }
  // A last line without its line end is still a record.
  if (lineOpen) writer.place(record.data(), record.size());
  if (binary) writer.place("\x82", 1);
  writer.flush();
  if (::close(out) != 0) fail("cannot close", output);
  ::close(in);
  return 0;
}
