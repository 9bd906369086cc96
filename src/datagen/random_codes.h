#pragma once
// The random code maker: one random value per record of a generated data file.
//
// Three kinds of value, chosen by the window's "Random" and "Digits" (unique_digits) boxes:
//   Random,      not Digits: a range number drawn from lower to upper, both included,
//                            written with `zeros` leading-zero digits (0042);
//   Random,      Digits:     `length` decimal digits, no digit twice;
//   not Random,  either:     `length` characters, each a digit or a capital A to Z
//                            (a coin chooses which), with Digits no character twice.
// A length below 1 makes the empty code.
#include "core/program_state.h"

#include <QString>

#include <optional>

namespace datagen {

struct code_settings {
    bool random_numbers = false; // "Random": range numbers or distinct-digit codes
    bool unique_digits = false;  // "Digits" beside "Unique": no character twice in a code
    qint64 length = 0;           // the number in "Digits" (codes)
    qint64 lower = 0;            // range numbers: from "Start Number"
    qint64 upper = 0;            // range numbers: the largest number of "Digits" digits
    qint64 zeros = 0;            // range numbers: digits of the zero pattern
};

class code_maker {
public:
    code_maker(const code_settings& settings, core::random_source& source);

    /// Why no code of these settings can be made, or nothing when codes can be made:
    /// a range whose lower bound exceeds its upper bound, or a code with no repeated
    /// character longer than its character set (10 digits, or 36 digits and letters).
    std::optional<QString> refusal() const;
    /// How many different codes these settings can make (saturating at the largest
    /// 64-bit value). Only valid when `refusal` is empty.
    qint64 distinct_codes() const;
    /// One code; draws afresh from the random source at every call.
    QString get_number();

private:
    QChar draw_mixed();

    code_settings settings_;
    core::random_source& source_;
};

} // namespace datagen
