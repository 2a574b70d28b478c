// The hourly computation with each assignment named.
#include "check/hour-steps.h"

#include "flux/hour-computation.h"

namespace {

// The reporting arithmetic of the program, keeping what the hour tells.
struct TracingArithmetic : ReportingArithmetic<Extended> {
  HourTrace& trace;

  explicit TracingArithmetic(HourTrace& t) : trace(t) {}
  void step(std::string_view name) { trace.step = name; }
  float stored(std::string_view name, float value) {
    trace.reached.emplace_back(name, value);
    return value;
  }
  void term(std::string_view name, Extended value) {
    trace.terms.emplace_back(name, static_cast<double>(extended::narrowToDouble(value)));
  }
};

}  // namespace

HourTrace traceHour(const RunConstants& constants, const ControlData& control,
                    const HourRecord& record) {
  HourTrace trace;
  TracingArithmetic tracing(trace);
  // A hour of its own: every term of the control data computed afresh, at
  // its own step.
  KeptTerms<Extended> terms;
  Hour<TracingArithmetic> hour{tracing, constants, control, terms};
  UnstableHour profile;
  try {
    trace.result = hour.compute(record, profile);
    trace.step = {};
  } catch (const RunReport& report) {
    trace.failed = true;
    trace.report = report;
  }
  return trace;
}
