#include "imposition/common/copy_count.h"

#include <algorithm>
#include <cmath>

namespace imposition {

std::int64_t fitting(double room, double size, double gap)
{
    const double span = size + gap;
    if (!(span > 0))
        return 0;
    const double n = std::floor((room + gap) / span);
    if (!std::isfinite(n) || n < 0)
        return 0;
    return n > static_cast<double>(max_copies) ? max_copies + 1 : static_cast<std::int64_t>(n);
}

std::int64_t typed_count(std::optional<double> typed)
{
    const double n = std::trunc(typed.value_or(0));
    if (!std::isfinite(n))
        return 0;
    if (n > 9.0e18)
        return max_copies + 1;
    if (n < -9.0e18)
        return INT64_MIN;
    return std::min<std::int64_t>(static_cast<std::int64_t>(n), max_copies + 1);
}

QString too_many_copies_message()
{
    return QStringLiteral("More than ") + QString::number(max_copies) +
           QStringLiteral(" copies on one sheet: please check the rows, columns and scale.");
}

} // namespace imposition
