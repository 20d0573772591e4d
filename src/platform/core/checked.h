#pragma once
// Checked conversions and saturating sums: a number read from a file or typed at the console is
// converted only when it fits, and a stored value that grows stops at the limit of its type instead of
// wrapping (signed overflow and out-of-range float-to-int conversions are undefined behaviour).

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace binrun {

// v as T when v is finite, whole (for an integer T) and inside T's range; otherwise nothing.
template <class T>
std::optional<T> checkedCast(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
        if (v != std::trunc(v)) return std::nullopt;
        // The limits as doubles: the lower one is exact (a power of two), the upper one is rounded up
        // to the next power of two for 64-bit types, so compare it with "<".
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        const double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
        if (v < lo || v >= hiExclusive) return std::nullopt;
        return static_cast<T>(v);
    } else {
        if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(v);
    }
}

// An integer of a wider type as T when it fits.
template <class T, class From>
std::optional<T> checkedNarrow(From v) {
    static_assert(std::is_integral_v<T> && std::is_integral_v<From>);
    using Lo = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<From>) {
        if (v < 0) {
            if constexpr (std::is_unsigned_v<T>) return std::nullopt;
            if (static_cast<long long>(v) < static_cast<long long>(Lo::min())) return std::nullopt;
            return static_cast<T>(v);
        }
    }
    if (static_cast<unsigned long long>(v) > static_cast<unsigned long long>(Lo::max())) return std::nullopt;
    return static_cast<T>(v);
}

// v clamped into T's range (NaN gives 0): for drawing and input positions, where a huge value only
// means "far off".
template <class T>
T saturatingCast(double v) {
    static_assert(std::is_integral_v<T>);
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// a + b, stopping at the limits of int.
inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// a * b, stopping at the limits of int.
inline int saturatingMul(int a, int b) {
    int product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// a - b, stopping at the limits of int.
inline int saturatingSub(int a, int b) {
    int diff = 0;
    if (!__builtin_sub_overflow(a, b, &diff)) return diff;
    return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace binrun
