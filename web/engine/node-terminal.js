// Prepended to the programs built for node on the real file system. Their
// standard streams would all pass for terminals; the program reads its
// console answer as a typed line only from a terminal, so each stream is
// told to be one only when node finds it is.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
};
