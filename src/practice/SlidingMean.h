#pragma once
// A voice's pitch averaged over about one vibrato period, as the grader and
// the range finder judge it.
#include <vector>

// mean[i]: the mean of values[j] over the j whose times lie within
// `widthMs` / 2 of times[i], the window moved inward at the ends so that it
// keeps its width where the times span it. `times` ascend. Example, width
// 180 ms, frames at 0..400 ms: the one at 10 ms is averaged over 0..180, the
// one at 200 over 110..290, the one at 390 over 220..400.
std::vector<double> SlidingMean(const std::vector<double>& times, const std::vector<double>& values,
                                double widthMs);
