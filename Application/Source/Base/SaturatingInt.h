// Conversions to int that stay defined for any input: pixel arithmetic is fed by
// percentages, scales and projections that can run past int range or turn NaN.
#pragma once

#include <climits>
#include <cmath>

// Truncates toward zero; NaN answers 0 and values past int range answer its nearest end.
inline int saturatingInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

inline int saturatingInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }
