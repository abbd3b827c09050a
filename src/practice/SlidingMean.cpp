#include "practice/SlidingMean.h"

#include <algorithm>

std::vector<double> SlidingMean(const std::vector<double>& times, const std::vector<double>& values,
                                double widthMs) {
    const size_t n = times.size();
    std::vector<double> mean(n), sum(n + 1, 0.0);
    if (n == 0) return mean;
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + values[i];
    const double half = widthMs / 2.0, tiny = 1e-9;
    for (size_t i = 0; i < n; ++i) {
        double lo = times[i] - half, hi = times[i] + half;
        if (lo < times.front()) {
            hi += times.front() - lo;
            lo = times.front();
        }
        if (hi > times.back()) {
            lo = std::max(times.front(), lo - (hi - times.back()));
            hi = times.back();
        }
        const auto a = std::lower_bound(times.begin(), times.end(), lo - tiny) - times.begin();
        const auto b = std::upper_bound(times.begin(), times.end(), hi + tiny) - times.begin();
        mean[i] = (sum[size_t(b)] - sum[size_t(a)]) / double(b - a);
    }
    return mean;
}
