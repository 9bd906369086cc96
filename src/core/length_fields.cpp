#include "core/length_fields.h"

#include "core/attached_behaviour.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "ui/controls.h"

#include <QEvent>
#include <QTimer>

namespace core {

namespace {

bool is_max_or_min(const QString& text)
{
    return text.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("min"), Qt::CaseInsensitive) == 0;
}

bool begins_like_a_number(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
}

} // namespace

QString convert_typed_length(const QString& text, int decimals, const QString& unit)
{
    const QString into = unit.isEmpty() ? pref_unit : unit;
    if (script_mode != QLatin1String("r"))
        return convert_measure_text_decimals(text, decimals, into);
    // Recorded in the window's own unit: the number as it was recorded, with at least the
    // usual decimals, as the field shows a length typed with its unit ("320mm" in "mm"
    // reads "320.00"; "0.123mm" keeps all three, so nothing is rounded a second time).
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 2 && trimmed.right(2).compare(into, Qt::CaseInsensitive) == 0) {
        QString recorded = trimmed.left(trimmed.size() - 2).trimmed();
        bool number = false;
        recorded.toDouble(&number);
        if (number) {
            qsizetype point = recorded.indexOf(u'.');
            if (point < 0 && decimals > 0) {
                point = recorded.size();
                recorded += u'.';
            }
            while (point >= 0 && recorded.size() < point + 1 + decimals)
                recorded += u'0';
            return recorded;
        }
    }
    // Twelve decimals keep a length far below a thousandth of a point; the zeros at the
    // end go, down to the usual decimals ("210.00mm" in "mm" stays "210.00").
    constexpr int replayed_decimals = 12;
    QString exact = convert_measure_text_decimals(text, replayed_decimals, into);
    const qsizetype point = exact.indexOf(u'.');
    if (point >= 0)
        while (exact.size() > point + 1 + decimals && exact.endsWith(u'0'))
            exact.chop(1);
    return exact;
}

QString measure_typed_text(const QString& text, const QString& unit)
{
    if (is_max_or_min(text))
        return text;
    if (text.size() < 2 || !is_unit_word(text.right(2)))
        return text;
    const QString trimmed = text.trimmed();
    if (!is_unit_word(trimmed) && !begins_like_a_number(trimmed))
        return text; // a word, a letter code ("W5mm") or a marker text
    return convert_typed_length(text, 2, unit);
}

QString measure_lost_focus_text(const QString& text)
{
    const double value = number_value(text);
    return value != 0.0 ? fixed_decimal_text(value, 2) : text;
}

QString measure_n_lost_focus_text(const QString& text)
{
    if (is_max_or_min(text) || text.isEmpty())
        return text;
    const QChar first = text.front().toUpper();
    if (first == u'W' || first == u'M' || first == u'R')
        return text;
    const double value = number_value(text);
    if (value != 0.0)
        return fixed_decimal_text(value, 2);
    return text.startsWith(u'-') ? QStringLiteral("-0.00") : QStringLiteral("0.00");
}

measure::measure(ui::text_field* field) : QObject(field), field_(field)
{
    field->installEventFilter(this);
    QObject::connect(field, &QLineEdit::textChanged, this, [this] { Event_TextChange(); });
}

template <class T>
T* measure::install(ui::text_field* field, const QString& unit)
{
    if (field == nullptr)
        return nullptr;
    if (auto* existing = attached<measure>(field))
        delete existing;
    T* made = new T(field);
    made->unit_ = unit;
    return made;
}

measure* measure::attach(ui::text_field* field, const QString& unit)
{
    return install<measure>(field, unit);
}

measure_n* measure_n::attach(ui::text_field* field, const QString& unit)
{
    return install<measure_n>(field, unit);
}

measure* measure::of(ui::text_field* field)
{
    return field ? attached<measure>(field) : nullptr;
}

void measure::Event_TextChange()
{
    const QString shown = measure_typed_text(field_->text(), unit_);
    // Setting the text raises the change once more; the new text needs no conversion.
    field_->set_text(shown);
}

void measure::Event_GotFocus()
{
    field_->selectAll();
    // A mouse click that gave the focus places the cursor after this; select again
    // once it has.
    QTimer::singleShot(0, field_, [f = field_] {
        if (f->hasFocus())
            f->selectAll();
    });
}

void measure::Event_LostFocus()
{
    field_->set_text(lost_focus_text(field_->text()));
}

QString measure::lost_focus_text(const QString& text) const
{
    return measure_lost_focus_text(text);
}

QString measure_n::lost_focus_text(const QString& text) const
{
    return measure_n_lost_focus_text(text);
}

bool measure::eventFilter(QObject* watched, QEvent* event)
{
    // While the field is being destroyed it is no longer a text field (Qt's
    // widget destructor still sends it a focus-out): nothing to do then.
    if (watched == field_ && dynamic_cast<ui::text_field*>(watched) != nullptr) {
        if (event->type() == QEvent::FocusIn)
            Event_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            Event_LostFocus();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace core
