#pragma once
// Length fields: one-line text fields that hold a length in the preferred unit.
//
// A window makes the field from its table as a text field and attaches the behaviour
// once, in its wire():   core::measure::attach(text_field("sh_wd"));
// The behaviour lives in the field (it is deleted with it) and keeps the window's own
// handlers of the field untouched.
//
//  - While typing: a text whose last two characters are a unit word ("mm", "cm", "in",
//    "pt") and that begins with a number (or is the unit word alone) is converted at
//    once into the preferred unit ("25.4mm" with "in" -> "1.00"). "max", "min" and
//    texts that begin with a letter ("W5mm", "Margin") are left alone.
//  - On gaining the focus the whole text is selected.
//  - On losing the focus (`measure`): a text whose number value is not 0 is shown with
//    two decimals; anything else stays as typed ("max", "W12", "0", "").
//  - `measure_n` on losing the focus: "max", "min", texts beginning with "W", "M" or
//    "R" and the empty text stay; a number shows two decimals; any other text becomes
//    "0.00" ("-0.00" when it begins with "-").
#include <QObject>
#include <QString>

namespace ui {
class text_field;
}

namespace core {

/// A length typed with a unit word ("210mm", "10pt") converted into the preferred unit
/// as convert_measure_text_decimals does: `decimals` decimals by hand; while a script
/// replays (a recorded "210.00mm" set into the field), with every decimal that counts,
/// so the run reads the recorded length itself whatever the unit and nothing is rounded
/// a second time. Every handler that converts a typed length goes through it. A window
/// that keeps lengths in a unit of its own names it as `unit` (empty: the preferred unit).
QString convert_typed_length(const QString& text, int decimals = 2, const QString& unit = {});

/// The text a length field shows after its text changed to `text` (unchanged when
/// nothing is to be converted).
QString measure_typed_text(const QString& text, const QString& unit = {});
/// The text of a `measure` field after it lost the focus.
QString measure_lost_focus_text(const QString& text);
/// The text of a `measure_n` field after it lost the focus.
QString measure_n_lost_focus_text(const QString& text);

class measure : public QObject {
public:
    /// Gives the field the length-field behaviour; returns it (owned by the field). A
    /// window with a unit of its own names it (empty: the preferred unit).
    static measure* attach(ui::text_field* field, const QString& unit = {});
    /// The behaviour attached to a field, or nullptr.
    static measure* of(ui::text_field* field);

    void Event_LostFocus();
    void Event_TextChange();
    void Event_GotFocus();

    ui::text_field* field() const { return field_; }
    /// Lengths typed with a unit word are converted into `unit` from now on (empty: the
    /// preferred unit).
    void set_unit(const QString& unit) { unit_ = unit; }

protected:
    explicit measure(ui::text_field* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual QString lost_focus_text(const QString& text) const;
    template <class T>
    static T* install(ui::text_field* field, const QString& unit);

private:
    ui::text_field* field_;
    QString unit_; // empty: the preferred unit
};

class measure_n : public measure {
public:
    static measure_n* attach(ui::text_field* field, const QString& unit = {});

protected:
    explicit measure_n(ui::text_field* field) : measure(field) {}
    QString lost_focus_text(const QString& text) const override;
    friend class measure;
};

} // namespace core
