// Prepended to the page's engine (build-web/site/engine.js): its standard
// streams as bytes that the caller gives and takes around each command, the
// terminal test they answer, and a note of the progress through input files.
//
//   import createTowerfluxEngine from './engine.js';
//   const engine = await createTowerfluxEngine();
//   engine.FS.mkdir('/work');
//   engine.FS.writeFile('/work/KVBMET.INP', controlBytes);
//   engine.FS.writeFile('/work/TOWER.MET', towerBytes);
//   const run = engine.runCommand(['towerflux'],
//                                 {directory: '/work', stdin: new Uint8Array([0x31, 0x0d, 0x0a])});
//   // run.status, run.stdout and run.stderr (Uint8Array), engine.FS.readFile('/work/TOWER.ASC')
//
// runCommand([command, ...arguments], options) runs one command to its end:
// 'towerflux', 'towerflux-check' or 'towerflux-dump', with the arguments a
// shell would give. options: stdin, the bytes of standard input (none by
// default: at once at its end); directory, the current directory for the
// command; terminal, true when standard input and output are to be taken
// for a terminal (by default they are not: a run with both redirected, as
// a page gives them). The module stays loaded for the next command. The
// lower-level pieces are there too: callMain, FS, setStandardInput,
// takeStandardOutput, takeStandardError, setTerminal.
//
// onFileRead(path, position, size), when set, is called after each read of
// a file, with the position reached and the file's size: a run's progress
// through TOWER.MET.
//
// The module fetches engine.wasm from beside engine.js. A page whose
// Content-Security-Policy names script sources needs 'wasm-unsafe-eval'
// among them for the browser to compile it. Under node (the benchmark, the
// tests) give the module's bytes as wasmBinary, and require and __dirname
// as globals, which an ES module lacks.

// Bytes written to a stream, gathered in chunks and joined when taken.
function TowerfluxSink() {
  this.chunks = [];
  this.size = 0;
}
TowerfluxSink.prototype.add = function (heap, offset, length) {
  this.chunks.push(new Uint8Array(heap.buffer, heap.byteOffset + offset, length).slice());
  this.size += length;
};
TowerfluxSink.prototype.take = function () {
  var all = new Uint8Array(this.size), at = 0;
  for (var i = 0; i < this.chunks.length; ++i) {
    all.set(this.chunks[i], at);
    at += this.chunks[i].length;
  }
  this.chunks = [];
  this.size = 0;
  return all;
};

var towerfluxInput = new Uint8Array(0);
var towerfluxInputAt = 0;
var towerfluxTerminal = false;
var towerfluxOutput = new TowerfluxSink();
var towerfluxErrors = new TowerfluxSink();

// The emscripten runtime makes devices of these for the three streams;
// their operations are replaced below once it has.
Module['stdin'] = function () { return null; };
Module['stdout'] = function () {};
Module['stderr'] = function () {};

// A command's end returns its status from callMain, under node as in a
// page, and leaves the process's own exit status alone.
Module['quit'] = function (status, toThrow) { throw toThrow; };

Module['setStandardInput'] = function (bytes) {
  towerfluxInput = bytes || new Uint8Array(0);
  towerfluxInputAt = 0;
};
Module['takeStandardOutput'] = function () { return towerfluxOutput.take(); };
Module['takeStandardError'] = function () { return towerfluxErrors.take(); };
Module['setTerminal'] = function (terminal) {
  towerfluxTerminal = !!terminal;
  FS.streams[0].tty = towerfluxTerminal;
  FS.streams[1].tty = towerfluxTerminal;
};

Module['runCommand'] = function (args, options) {
  options = options || {};
  Module['setStandardInput'](options['stdin']);
  Module['setTerminal'](options['terminal']);
  if (options['directory']) FS.chdir(options['directory']);
  towerfluxOutput.take();
  towerfluxErrors.take();
  var stack = stackSave();
  var status;
  try {
    status = Module['callMain'](args);
  } finally {
    stackRestore(stack);
  }
  return {
    'status': status,
    'stdout': towerfluxOutput.take(),
    'stderr': towerfluxErrors.take(),
  };
};

Module['onRuntimeInitialized'] = function () {
  // The operations of the three devices, shared by fds 0 to 2 and by any
  // later open of /dev/stdin (towerflux-check - and towerflux-dump - read
  // that). Standard input a pipe or a file: whatever is asked for, up to
  // its end. From a terminal: one line a read, as typed.
  FS.streams[0].stream_ops.read = function (stream, buffer, offset, length) {
    var end = Math.min(towerfluxInput.length, towerfluxInputAt + length);
    if (towerfluxTerminal) {
      var lineEnd = towerfluxInput.indexOf(10, towerfluxInputAt);
      if (lineEnd >= 0 && lineEnd < end) end = lineEnd + 1;
    }
    buffer.set(towerfluxInput.subarray(towerfluxInputAt, end), offset);
    var count = end - towerfluxInputAt;
    towerfluxInputAt = end;
    return count;
  };
  FS.streams[1].stream_ops.write = function (stream, buffer, offset, length) {
    towerfluxOutput.add(buffer, offset, length);
    return length;
  };
  FS.streams[2].stream_ops.write = function (stream, buffer, offset, length) {
    towerfluxErrors.add(buffer, offset, length);
    return length;
  };
  Module['setTerminal'](false);

  var read = FS.read;
  FS.read = function (stream, buffer, offset, length, position) {
    var count = read(stream, buffer, offset, length, position);
    if (Module['onFileRead'] && stream.node && FS.isFile(stream.node.mode))
      Module['onFileRead'](stream.path, stream.position, FS.stat(stream.path).size);
    return count;
  };
};
