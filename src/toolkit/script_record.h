#pragma once
// The record line of a tool step in a script: items "key~value" joined by "|".
// Tools end the line in one of two ways, each its own: most end it with the last
// item's value, some put a "|" after the last item as after every other. A reader
// takes both alike.
//
// A value may hold any text. The characters that would break the line apart are
// written as a "~" followed by a letter ("|" as "~p", "~" as "~t", a carriage
// return as "~r", a line feed as "~n"). Records written without escapes never
// hold a second "~" in an item, so they read exactly as before; and as before, a
// "~" followed by anything else ends the value.
#include <QList>
#include <QString>
#include <optional>

namespace toolkit {

struct record_item {
    QString key;
    QString value;
};

/// What follows the last item of a record line.
enum class line_end {
    value, // the last item's value ends the line
    bar    // the last item is followed by "|", as every other
};

class script_record {
public:
    /// Adds an item; the value is escaped when the line is made.
    void add(const QString& key, const QString& value);
    void add(const QString& key, bool value); // "1" or "0"
    void add(const QString& key, int value);  // a menu row index, a count

    /// The record line without a line end: the items joined by "|", and a "|" after
    /// the last one when `end` asks for it.
    QString line(line_end end = line_end::value) const;

    /// Splits a record line into items; keys keep their case, values are
    /// unescaped. Empty items (as after a closing "|") are passed over.
    static script_record parse(const QString& line);

    const QList<record_item>& items() const { return items_; }

    /// The value of the first item whose key equals `key` (letter case ignored).
    std::optional<QString> value(const QString& key) const;

    static QString escape(const QString& value);
    static QString unescape(const QString& raw);

private:
    QList<record_item> items_;
};

} // namespace toolkit
