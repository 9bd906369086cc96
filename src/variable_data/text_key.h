#pragma once
// A text as the key of a hash table that is looked up for every record. Qt's seeded hash
// of a text runs with wide vector registers and leaves them in a state that makes the
// ordinary vector code after it (comparing the keys, copying) pay for each instruction
// on some processors, so a lookup costs ten times what it otherwise does; its unseeded
// hash does not. The seed is mixed in afterwards, as a number.
#include <QHash>
#include <QString>

namespace vd {

struct text_key {
    QString text;
    text_key(const QString& t) : text(t) {} // NOLINT: a text is the key it names
    friend bool operator==(const text_key& a, const text_key& b) { return a.text == b.text; }
};

inline size_t qHash(const text_key& key, size_t seed = 0) noexcept
{
    return ::qHash(::qHash(QStringView(key.text), 0), seed);
}

} // namespace vd
