#include "core/page_list_fields.h"

#include "core/attached_behaviour.h"
#include "ui/controls.h"

#include <QKeyEvent>

namespace core {

page_list::page_list(ui::text_field* field) : QObject(field), field_(field)
{
    field->installEventFilter(this);
}

template <class T>
T* page_list::install(ui::text_field* field)
{
    if (field == nullptr)
        return nullptr;
    if (auto* existing = of(field))
        delete existing;
    return new T(field);
}

page_list* page_list::attach(ui::text_field* field)
{
    return install<page_list>(field);
}

page_list_only* page_list_only::attach(ui::text_field* field)
{
    return install<page_list_only>(field);
}

page_list* page_list::of(ui::text_field* field)
{
    return field ? attached<page_list>(field) : nullptr;
}

QString page_list::shortcut_word(const QString& key) const
{
    const QString k = key.toLower();
    if (k == QLatin1String("o"))
        return QStringLiteral("Odd");
    if (k == QLatin1String("e"))
        return QStringLiteral("Even");
    if (k == QLatin1String("r"))
        return QStringLiteral("Right,Left");
    if (k == QLatin1String("b"))
        return QStringLiteral("Bottom,Top");
    return {};
}

QString page_list_only::shortcut_word(const QString& key) const
{
    const QString k = key.toLower();
    if (k == QLatin1String("a"))
        return QStringLiteral("All");
    if (k == QLatin1String("o"))
        return QStringLiteral("Others");
    return {};
}

void page_list::Event_KeyUp(const QString& key)
{
    const QString word = shortcut_word(key);
    if (!word.isEmpty())
        field_->set_text(word);
}

QString page_list::pages(std::int64_t page_count) const
{
    return expand_pages(field_->text(), page_count, expander());
}

bool page_list::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && !key->text().isEmpty())
            Event_KeyUp(key->text());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace core
