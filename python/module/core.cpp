// towerflux._core: the public face of the program for the Python package.
// Every rule stays behind the face; this file only moves arrays, bytes and
// errors across.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <utility>
#include <string>
#include <string_view>

#include "towerflux/check.h"
#include "towerflux/control.h"
#include "towerflux/error.h"
#include "towerflux/hours.h"
#include "towerflux/output.h"
#include "towerflux/tower.h"

namespace py = pybind11;
using namespace towerflux;

namespace {

// Binds the towerflux functions to Python: numpy record arrays are viewed as spans of the C++
// structs, the library call runs on them, and its vectors, bytes and failures go back as arrays,
// bytes objects and exceptions. Where a binding gives up the interpreter lock, it follows one
// order: take views and allocate arrays with the lock held, release it for the plain C++ call
// alone, and build Python objects once it is held again. C++ exceptions are not caught in the
// bindings; the translator registered at module start turns them into Python ones.
template <typename Record>
using Records = py::array_t<Record, py::array::c_style>;

// Borrows the array's memory without copying, so the array must outlive the span; the bindings
// hold it as an argument for the whole call. The c_style flag of Records has numpy supply
// contiguous rows, copying a strided array first, and only then do a pointer and a length describe
// all of it.
template <typename Record>
std::span<const Record> view(const Records<Record>& records) {
  if (records.ndim() != 1) throw std::invalid_argument("records: expected one dimension");
  return {records.data(), static_cast<std::size_t>(records.shape(0))};
}

// The records as an array that owns them: a million hours are not copied
// once more on their way to numpy.
template <typename Record>
Records<Record> arrayOf(std::vector<Record>&& records) {
  // The vector moves to the heap because it has to live as long as the numpy array, not this call;
  // the capsule's deleter frees it when the last reference goes.
  auto* owned = new std::vector<Record>(std::move(records));
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<Record>*>(p); });
  // Passing the capsule as base makes the array refer to the vector's memory; without a base,
  // pybind11 would copy the data.
  return Records<Record>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

// The format line is bytes of the file: a control file is not text of any
// one encoding, so the package decodes it.
py::bytes formatBytes(const Control& control) { return py::bytes(control.format); }

// The match is exact, so "Binary" is refused. pybind11 shows the std::invalid_argument to Python
// as a ValueError.
OutputForm formNamed(const std::string& form) {
  if (form == "binary") return OutputForm::Binary;
  if (form == "ascii") return OutputForm::Ascii;
  throw std::invalid_argument("form: expected \"binary\" or \"ascii\", not \"" + form + "\"");
}

// Text of the program's that may quote bytes of a file: any byte that is
// not UTF-8 is shown as U+FFFD rather than refused.
py::str text(const std::string& bytes) {
  // The decoder hands back a new reference, so it is stolen; borrowing would add a count that
  // nobody drops.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()), "replace"));
}

// Looks the class up when an error is raised, not when the module loads, so loading _core does not
// need towerflux._errors to be imported already.
py::object errorClass(const char* name) {
  return py::module_::import("towerflux._errors").attr(name);
}

// The report text goes over as raw bytes, to stay exactly as the program writes it, while code and
// summary are decoded for display. A negative index becomes None, since -1 in Python would pick
// the last hour.
py::object runErrorObject(const RunError& e) {
  return errorClass("RunError")(text(e.code), py::bytes(e.text), e.exitStatus,
                                e.index < 0 ? py::object(py::none()) : py::int_(e.index),
                                text(e.summary));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled public face of towerflux (private: use the towerflux package).";
  // Registers field names and offsets so that numpy reads the structs in place. This must run
  // before arrays of these records are made, and a member added to a struct must be added here to
  // be visible from Python.
  PYBIND11_NUMPY_DTYPE(TowerHour, IDAY, IHOUR, T1, U1, T2, CARRY, U2, T3, T0);
  PYBIND11_NUMPY_DTYPE(OutputHour, IDAY, IHOUR, CARRY, U2, THB12, THB03, DTHDZ, HO);
  PYBIND11_NUMPY_DTYPE(HourDetails, RI, OBL, X0, X1, X2, USTAR, THSTAR);

  // An exception that no catch here matches leaves the rethrow and passes to pybind11's other
  // translators, which is how std::invalid_argument still becomes a ValueError.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const RunError& e) {
      py::object error = runErrorObject(e);
      // PyErr_SetObject takes its own references, so the local object may go at the end of the
      // block.
      PyErr_SetObject(error.get_type().ptr(), error.ptr());
    } catch (const DamagedOutput& e) {
      py::object error = errorClass("DamagedOutputError")(text(e.message), e.record, e.offset);
      PyErr_SetObject(error.get_type().ptr(), error.ptr());
    } catch (const FileError& e) {
      // Given an errno, OSError picks its own subclass, so ENOENT arrives as FileNotFoundError
      // with the path as its filename. With errno 0 there is no such number to give, and the
      // message stands alone.
      py::object error =
          e.errorNumber != 0
              ? py::reinterpret_steal<py::object>(PyObject_CallFunction(
                    PyExc_OSError, "isO", e.errorNumber, std::strerror(e.errorNumber),
                    py::str(e.path).ptr()))
              : py::reinterpret_steal<py::object>(
                    PyObject_CallFunction(PyExc_OSError, "s", e.message.c_str()));
      // A null object means that building the OSError failed and left another Python error set;
      // that one is carried on instead.
      if (!error) throw py::error_already_set();
      PyErr_SetObject(error.get_type().ptr(), error.ptr());
    }
  });

  // Python can only read the properties, and heights and slots come out as new lists, so changing
  // such a list leaves the Control as it was.
  py::class_<Control>(m, "Control")
      .def(py::init([](const std::array<float, 4>& heights, const std::array<std::int32_t, 7>& slots,
                       const py::bytes& format) {
             // Nothing but the element counts and types is checked here: a slot of 9 can be
             // constructed and is refused later by the functions that take the Control.
             return Control{heights, slots, std::string(format)};
           }),
           py::arg("heights"), py::arg("slots"), py::arg("format"))
      .def_readonly("heights", &Control::heights)
      .def_readonly("slots", &Control::slots)
      .def_property_readonly("format", &formatBytes);

  // An array built with one of these dtypes has the struct's own size and offsets, so view can use
  // its memory without conversion.
  m.def("tower_dtype", [] { return py::dtype::of<TowerHour>(); });
  m.def("output_dtype", [] { return py::dtype::of<OutputHour>(); });
  m.def("details_dtype", [] { return py::dtype::of<HourDetails>(); });

  m.def("check_control", &checkControl, py::arg("control"));
  m.def("read_control", &readControl, py::arg("path"));
  m.def("write_control", &writeControl, py::arg("control"), py::arg("path"));

  m.def(
      "read_tower",
      [](const std::string& path, const Control& control) {
        // Declared outside the unlocked block because arrayOf creates Python objects and must run
        // after the lock is taken back.
        std::vector<TowerHour> hours;
        {
          py::gil_scoped_release unlocked;
          hours = readTower(path, control);
        }
        return arrayOf(std::move(hours));
      },
      py::arg("path"), py::arg("control"));
  m.def(
      "write_tower",
      [](const Records<TowerHour>& hours, const Control& control, const std::string& path) {
        // The view is taken first because it asks the Python array for its shape and may throw.
        // Nothing after the release touches Python, so the lock may stay free until the lambda
        // returns.
        const auto span = view(hours);
        py::gil_scoped_release unlocked;
        writeTower(span, control, path);
      },
      py::arg("hours"), py::arg("control"), py::arg("path"));

  m.def(
      "compute",
      [](const Records<TowerHour>& hours, const Control& control, bool mask, bool details) {
        const auto in = view(hours);
        Records<OutputHour> out(static_cast<py::ssize_t>(in.size()));
        // Without details the array has no elements, and its empty span tells computeHours to skip
        // the profiles.
        Records<HourDetails> profile(static_cast<py::ssize_t>(details ? in.size() : 0));
        // mutable_data checks that the array is writeable, so it is called under the lock; the
        // computation then sees plain memory only.
        std::span<OutputHour> outSpan(out.mutable_data(), in.size());
        std::span<HourDetails> profileSpan(profile.mutable_data(), details ? in.size() : 0);
        FailedHours failures;
        {
          py::gil_scoped_release unlocked;
          // If this throws, unwinding takes the lock back before the translator builds the Python
          // exception.
          failures = computeHours(in, control, outSpan, profileSpan,
                                  mask ? OnFailure::Mask : OnFailure::Raise);
        }
        py::list reports;
        // These exception objects are returned, not raised. Indices 4 and 9 with report numbers 0
        // and 0 mean that hours 4 and 9 both failed with reports[0].
        for (const RunError& e : failures.reports) reports.append(runErrorObject(e));
        return py::make_tuple(out, details ? py::object(profile) : py::object(py::none()),
                              arrayOf(std::move(failures.index)),
                              arrayOf(std::move(failures.report)), reports);
      },
      py::arg("hours"), py::arg("control"), py::arg("mask"), py::arg("details"));

  m.def(
      "write_output",
      [](const Records<OutputHour>& hours, const std::string& form, const std::string& path) {
        const auto span = view(hours);
        // An unknown form is refused here, before writeOutput is called with the path.
        const OutputForm chosen = formNamed(form);
        py::gil_scoped_release unlocked;
        writeOutput(span, chosen, path);
      },
      py::arg("hours"), py::arg("form"), py::arg("path"));
  m.def(
      "read_output",
      [](const py::bytes& data) {
        char* bytes = nullptr;
        py::ssize_t size = 0;
        // The length is asked for because a binary file may hold zero bytes, at which a C string
        // would end. The buffer belongs to the bytes object, which the argument keeps alive while
        // the lock is free.
        if (PyBytes_AsStringAndSize(data.ptr(), &bytes, &size) != 0) throw py::error_already_set();
        OutputContents contents;
        {
          py::gil_scoped_release unlocked;
          contents = readOutput(std::string_view(bytes, static_cast<std::size_t>(size)));
        }
        py::object unknown = py::none();
        // Only the ASCII form can show asterisks, so a binary file gives None. A mask of 16 has
        // bit 4 set: THB12 of that hour is unknown.
        if (contents.form == OutputForm::Ascii) unknown = arrayOf(std::move(contents.unknown));
        return py::make_tuple(contents.form == OutputForm::Binary ? "binary" : "ascii",
                              arrayOf(std::move(contents.hours)), unknown, contents.lineFeedsOnly);
      },
      py::arg("data"));

  m.def(
      "check",
      [](const std::string& controlPath, const std::string& towerPath) {
        CheckResult result;
        {
          py::gil_scoped_release unlocked;
          // Runs with the default options, so no range or limit is changed and a tower path of "-"
          // names a file.
          result = check(controlPath, towerPath);
        }
        py::list findings;
        // Path and message go through text because they may hold bytes that are not UTF-8, on
        // which pybind11's plain string conversion would raise.
        for (const Finding& f : result.findings)
          findings.append(py::make_tuple(text(f.file), f.line, f.column, f.severity, f.kind,
                                         text(f.message)));
        return py::make_tuple(findings, text(result.account), result.normalEnd);
      },
      py::arg("control_path"), py::arg("tower_path"));
}
