#pragma once
// Stand-ins for two services of the application core that the data generator uses:
// reading a number from a text, and the program-wide random-number source `randomizer`.
// They live in this one file so that the generator switches to the core's own ones
// by changing only this file once they exist.
#include <QtGlobal>
#include <QStringView>

#include <random>

namespace datagen {

/// The number a text begins with: leading blanks skipped, an optional sign, digits,
/// optionally "." and more digits. Reading stops at the first character that cannot
/// continue the number; a text that does not begin with a number reads as 0.
double leading_number(QStringView text);

/// A random-number source: `in_range` draws a whole number uniformly from low to high,
/// both included (low must not exceed high); `number` draws a double from 0 up to,
/// but not including, 1. Every draw advances the source.
class random_source {
public:
    random_source();
    explicit random_source(quint64 seed);
    void seed(quint64 value);
    qint64 in_range(qint64 low, qint64 high);
    double number();

private:
    std::mt19937_64 engine_;
};

/// The program-wide source, created on first use and alive for the whole run.
random_source& randomizer();

} // namespace datagen
