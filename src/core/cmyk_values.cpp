/*
 * Runs the CMYK dialog and converts between colour texts, percentages and RGB. Event_Open() splits
 * the shared cmyk_text into four fields and sliders; from then on the fields hold the values, and
 * show_color() paints the preview from them. The check box decides which side leads:
 * field_changed() acts only in typing mode and slider_moved() only outside it, so neither answers
 * the other's update. OK writes cmyk_text and Cancel empties it, both before close(), so the
 * caller finds the result there. Components are indexed 0 to 3 as cyan, magenta, yellow, black
 * throughout.
 */
#include "core/cmyk_values.h"

#include "core/program_state.h"
#include "core/text_helpers.h"

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Drops the fraction toward zero, so 33.9 gives 33. The limits keep the value inside the range of
// int, since converting a larger double would be undefined behaviour; NaN and the infinities give
// 0.
int whole(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// A percentage as the fields show it: plain decimal, at most seven significant digits,
// no trailing zeros (.25 -> 25, .333 -> 33.3).
QString percent_text(double percent)
{
    // Seven digits hide the binary remainder of the multiplication by 100: .07 * 100 is
    // 7.000000000000001 as a double and shows as 7.
    QString text = QString::number(percent, 'g', 7);
    // The 'g' format switches to an exponent for very small and very large numbers (0.00005
    // becomes 5e-05), which is not the plain decimal the fields show.
    if (text.contains(u'e'))
        text = short_number_text(percent, 6);
    return text;
}

} // namespace

QString cmyk_component_text(double percent)
{
    // NaN has to go before the clamp, which would let it through. An infinity counts as 0 here as
    // well, not as 100.
    if (!std::isfinite(percent))
        percent = 0;
    percent = std::clamp(percent, 0.0, 100.0);
    const QString text = fixed_decimal_text(percent / 100.0, 2);
    const double value = number_value(text);
    // The written text is tested, not the percentage, so a value that becomes 0 or 1 only through
    // the two decimals also shrinks to one digit. Otherwise the leading zero is cut: 25 gives
    // 0.25, then .25.
    if (value == 1.0 || value == 0.0)
        return text.left(1);
    return text.mid(1);
}

QColor cmyk_preview_color(int c, int m, int y, int k)
{
    // Ink and black are simply added: 40 with 20 gives 255 - 153 = 102. Sums above 100 go below
    // zero and are clamped, so 80 with 40 gives 0.
    auto channel = [](int ink, int black) {
        const int v = 255 - static_cast<int>(std::lround(2.55 * (ink + black)));
        return std::clamp(v, 0, 255);
    };
    return QColor(channel(c, k), channel(m, k), channel(y, k));
}

// Black is what the brightest channel lacks to full, and the other inks are measured against the
// rest, so at least one of C, M and Y is 0. RGB 255, 128, 0 has k = 0 and m = 0.498, which gives
// 0, 49, 100, 0. Pure black returns early because 1 - k is the divisor.
std::array<int, 4> cmyk_percent_of(const QColor& rgb)
{
    const double r = rgb.red() / 255.0;
    const double g = rgb.green() / 255.0;
    const double b = rgb.blue() / 255.0;
    const double k = 1 - std::max({r, g, b});
    if (1 - k <= 0) // pure black: no ink but black
        return {0, 0, 0, 100};
    const double c = (1 - r - k) / (1 - k);
    const double m = (1 - g - k) / (1 - k);
    const double y = (1 - b - k) / (1 - k);
    auto floor_percent = [](double v) { return static_cast<int>(std::floor(100 * v)); };
    return {floor_percent(c), floor_percent(m), floor_percent(y), floor_percent(k)};
}

cmyk_values::cmyk_values()
{
    build({.title = "CMYK Color Values", .width = 394, .height = 258, .minimise_box = false, .visible = false},
          layout());
    frame()->setWindowFlag(Qt::WindowCloseButtonHint, false);
    // eventFilter() sees the frame's key presses only through this registration.
    frame()->installEventFilter(this);
}

// The table is built once and shared by later calls. The control names in it are the keys that
// field(), slider_of() and the accessors of the class look up, so a name changed here must change
// there too.
const std::vector<ui::control_record>& cmyk_values::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        std::vector<ui::control_record> r;
        const char* names[4] = {"cyan", "magenta", "yellow", "black"};
        const char* captions[4] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int i = 0; i < 4; ++i) {
            // Each component takes one line, 30 units below the one before: yellow (i = 2) has its
            // label and slider at 108 and its field at 107.
            const int top = 48 + 30 * i;
            r.push_back(record(kind::label, QStringLiteral("Label%1").arg(i + 1), 10, top, 62, 20)
                            .caption(captions[i])
                            .align(ui::align::right));
            r.push_back(record(kind::text_field, names[i], 78, top - 1, 50, 22).caption("0").align(ui::align::right));
            r.push_back(
                record(kind::slider, QString(names[i]) + "_slider", 136, top, 110, 22).range(0, 100, 0).steps(1, 20));
        }
        r.push_back(record(kind::push_button, "PushButton1", 112, 218, 80, 26).caption("Cancel"));
        r.push_back(record(kind::push_button, "PushButton2", 202, 218, 80, 26).caption("OK").default_button());
        r.push_back(record(kind::rectangle, "color_box", 258, 46, 120, 120).fill(Qt::white).border(Qt::black, 1));
        r.push_back(record(kind::label, "Label5", 0, 184, 394, 20)
                        .caption("Displayed color is only indicative not accurate")
                        .align(ui::align::centre));
        r.push_back(record(kind::check_box, "enter_values", 20, 12, 120, 20).caption("Enter Values"));
        r.push_back(record(kind::push_button, "PushButton3", 160, 10, 80, 24).caption("COPY"));
        return r;
    }();
    return rows;
}

void cmyk_values::wire()
{
    cyan()->on_text_change = [this] { cyan_TextChange(); };
    cyan_slider()->on_value_changed = [this] { cyan_slider_ValueChanged(); };
    magenta()->on_text_change = [this] { magenta_TextChange(); };
    magenta_slider()->on_value_changed = [this] { magenta_slider_ValueChanged(); };
    yellow()->on_text_change = [this] { yellow_TextChange(); };
    yellow_slider()->on_value_changed = [this] { yellow_slider_ValueChanged(); };
    black()->on_text_change = [this] { black_TextChange(); };
    black_slider()->on_value_changed = [this] { black_slider_ValueChanged(); };
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    enter_values()->on_action = [this] { enter_values_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
}

// The order of the names is the order of the components in cmyk_text and in the result of
// cmyk_percent_of(); the loops over 0 to 3 depend on it.
ui::text_field* cmyk_values::field(int i) const
{
    static const char* const names[4] = {"cyan", "magenta", "yellow", "black"};
    return text_field(names[i]);
}

ui::slider* cmyk_values::slider_of(int i) const
{
    static const char* const names[4] = {"cyan_slider", "magenta_slider", "yellow_slider", "black_slider"};
    return slider(names[i]);
}

void cmyk_values::Event_Open()
{
    // Typing mode is set before the values, so that slider_moved() ignores the sliders being set
    // below. A field can then keep 33.3 while its slider stands at 33.
    enter_values()->set_value(true);
    QString start = cmyk_text;
    if (start.isEmpty())
        start = QStringLiteral("0 0 0 1");
    // Fields are parted by runs of blanks, as every reader of a colour text parts them:
    // "0  0 0 1" is black here as it is on the page.
    const QStringList parts = start.split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i < 4; ++i) {
        // value(i) gives an empty text for a component the colour text lacks, where indexing would
        // run past the list.
        const double component = number_value(parts.value(i));
        field(i)->set_text(percent_text(component * 100));
        slider_of(i)->set_value(whole(component * 100));
    }
}

// Leaves one set of inputs enabled at a time and changes no value, so the colour survives a switch
// of mode.
void cmyk_values::enter_values_Action()
{
    const bool typing = typing_mode();
    for (int i = 0; i < 4; ++i) {
        field(i)->setEnabled(typing);
        slider_of(i)->setEnabled(!typing);
    }
}

void cmyk_values::field_changed(int i)
{
    if (!typing_mode())
        return;
    // The slider takes whole steps only; the field keeps the fraction that was typed, and OK reads
    // the field.
    slider_of(i)->set_value(whole(number_value(field(i)->text())));
    show_color();
}

void cmyk_values::slider_moved(int i)
{
    if (typing_mode())
        return;
    // The new text does not come back to the slider, because field_changed() returns at once
    // outside typing mode.
    field(i)->set_text(QString::number(slider_of(i)->value()));
    show_color();
}

void cmyk_values::show_color()
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = whole(number_value(field(i)->text()));
    color_box()->set_fill(cmyk_preview_color(v[0], v[1], v[2], v[3]));
}

void cmyk_values::PushButton2_Action()
{
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = number_value(field(i)->text());
    // The question comes before cmyk_text is written, so answering No leaves the dialog open and
    // the shared text untouched.
    if (v[3] == 100 && (v[0] != 0 || v[1] != 0 || v[2] != 0)) {
        if (!ui::ask_yes_no(QStringLiteral("Black is 100%. Ok to proceed ?")))
            return;
    }
    // Fields of 0, 25, 100 and 0 become "0 .25 1 0".
    QStringList components;
    for (double percent : v)
        components << cmyk_component_text(percent);
    cmyk_text = components.join(u' ');
    close();
}

void cmyk_values::PushButton1_Action()
{
    // The colour the dialog was opened with is lost too: unless cmyk_text is set again, the next
    // opening starts from solid black.
    cmyk_text.clear();
    close();
}

void cmyk_values::PushButton3_Action()
{
    const std::array<int, 4> percent = cmyk_percent_of(copied_color);
    for (int i = 0; i < 4; ++i)
        field(i)->set_text(QString::number(percent[static_cast<std::size_t>(i)]));
}

bool cmyk_values::eventFilter(QObject* watched, QEvent* event)
{
    // Return presses OK, the default button.
    if (watched == frame() && event->type() == QEvent::KeyPress) {
        // The cast relies on the event type tested above. Key_Enter is the key of the numeric
        // keypad.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PushButton2()->push();
            return true;
        }
    }
    return ui::window::eventFilter(watched, event);
}

cmyk_values* cmyk_values_instance()
{
    return ui::instance<cmyk_values>();
}

} // namespace core
