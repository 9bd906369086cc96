#include "imposition/common/description_panel.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/script_values.h"
#include "dialogs/input_dialogs.h"
#include "ui/ui.h"

namespace imposition {

namespace {

QString one_line(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Fills the names in braces of `text` through the variables dialog titled `title`.
QString ask_variables(const QString& text, const QString& title)
{
    core::variables_title = title;
    core::variables_text = text;
    if (core::variables_text.contains(QLatin1Char('{')))
        ui::run_modal(*new dialogs::get_variables());
    return core::variables_text;
}

} // namespace

QString description_line(const QString& job, const QString& plate)
{
    return one_line(job) + "|" + one_line(plate);
}

std::pair<QString, QString> split_description(const QString& text)
{
    QString line = text;
    const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        line.truncate(end);
    const QStringList parts = line.split(QLatin1Char('|'));
    return {parts.value(0), parts.value(1)};
}

description_panel::description_panel(ui::text_field* job, ui::text_field* plate, std::function<bool()> plate_chosen)
    : job_(job), plate_(plate), plate_chosen_(std::move(plate_chosen))
{
}

void description_panel::edit(ui::text_field* field)
{
    core::input_text = field->text();
    ui::run_modal(*new dialogs::get_input());
    field->set_text(core::input_text);
}

bool description_panel::edit_job()
{
    edit(job_);
    return false;
}

bool description_panel::edit_plate()
{
    if (plate_->isEnabled())
        edit(plate_);
    return false;
}

void description_panel::save()
{
    const QString path = core::plate_desc_file;
    if (QFile::exists(path) && !core::ask_yes_no("Replace existing description ?"))
        return;
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        ui::message("Unable to save description.");
        return;
    }
    file.write(description_line(job_->text(), plate_->text()).toUtf8());
    if (!core::commit_saved(file))
        ui::message("Unable to save description.");
}

void description_panel::load()
{
    const QString path = core::plate_desc_file;
    if (path.isEmpty() || !QFile::exists(path)) {
        ui::message("Saved description not available.");
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::message("Unable to read the saved description.");
        return;
    }
    const auto [job, plate] = split_description(QString::fromUtf8(file.readAll()));
    file.close();
    job_->set_text(ask_variables(job, "Data for Job Description"));
    core::variables_title = "Data for Plate Description";
    if (!plate_chosen_())
        return;
    plate_->set_text(ask_variables(plate, "Data for Plate Description"));
}

void description_panel::hook(ui::window& window)
{
    window.label("Label38")->on_mouse_down = [this](int, int) { return edit_job(); };
    window.label("Label37")->on_mouse_down = [this](int, int) { return edit_plate(); };
    window.push_button("PushButton6")->on_action = [this] { save(); };
    window.push_button("PushButton7")->on_action = [this] { load(); };
}

} // namespace imposition
