#pragma once
// Scratch-card data sets: every set holds the same mix of cards, shuffled afresh per set.
//
// The scratch details file is TAB-separated: its first line is "Sets" and the number of
// sets; every further line a card text and how many cards of each set carry it (only the
// first two cells of a line count; a count adds the whole numbers from 1 up to it, so 2.9
// adds 2 and 0, a negative or a missing count adds none). "Sets" is matched ignoring
// letter case. The data file holds one card a line, set after set, every line ended by
// CR LF (the last one too), with no heading.
#include "core/program_state.h"
#include "datagen/data_file.h"

#include <QByteArrayList>
#include <QString>

#include <variant>

namespace datagen {

/// The sample shown before the details file is asked for.
QString scratch_sample_text();

struct scratch_details {
    qint64 sets = 0;      // whole sets to write
    QByteArrayList cards; // one set's cards in the order of the details file
};

/// Reads a details file, or gives the message that refuses it: "Invalid Scratch details."
/// (not beginning with "Sets"), "Set count should be atleast 1", or a set too large to hold.
std::variant<scratch_details, QString> read_scratch_details(const QString& path);

/// Writes the sets to `path`, replacing a file of that name; each set is the card list
/// reordered by one fresh `number()` draw per card from `source`. Reports
/// "Data file <name> created.".
result write_scratch(const scratch_details& details, const QString& path, core::random_source& source,
                     const reporter& report = {});

} // namespace datagen
