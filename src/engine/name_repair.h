#pragma once
// Names that hold a "#" written so that they read back as they were.
//
// The qpdf this program is built with writes a "#" inside a name as it stands: a
// resource key read as "/#23Sqt1" (the name "#Sqt1") comes out as "/#Sqt1", which a
// reader takes for a broken two-digit escape, and "/a#2341" ("a#41") comes out as
// "/a#41", which reads back as "aA". Page contents, copied as they are, still say
// "/#23Sqt1", so the page would lose its resource. Before a document is written every
// such name is given its escape ("#" -> "#23") so that the writer puts out the right
// bytes. So is a name of the input with a "#" that starts no two-digit escape ("/F#1", as
// such a writer leaves "F#1"): it is read as the "#" it stands for and written "/F#231".
// A qpdf that escapes "#" itself needs nothing, and the step does nothing.
#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

namespace engine::detail {

/// True when the linked qpdf writes a "#" in a name without escaping it.
bool writer_leaves_hash_unescaped();

/// True when a name or dictionary key as qpdf gives it ("/" first) holds a "#" (a stray
/// one included).
bool name_has_hash(const std::string& name);

/// Escapes "#" in every name and dictionary key of the document's objects (its
/// trailer and every indirect object, direct children included) for as long as it
/// lives, and puts the names back when it goes, so a document written twice (a page
/// snapshot, then the file) is escaped once each time and stays as it was read.
class hash_names_escaped {
public:
    explicit hash_names_escaped(QPDF& pdf);
    /// The same for the trailer and these indirect objects only (those a write takes that
    /// may hold such a name).
    hash_names_escaped(QPDF& pdf, std::vector<QPDFObjectHandle> objects);
    ~hash_names_escaped();
    hash_names_escaped(const hash_names_escaped&) = delete;
    hash_names_escaped& operator=(const hash_names_escaped&) = delete;

    /// The number of names escaped.
    int count() const { return count_; }

private:
    void escape(std::vector<QPDFObjectHandle> objects);
    int count_ = 0;
    std::vector<QPDFObjectHandle> escaped_; // the objects whose names were escaped
};

} // namespace engine::detail
