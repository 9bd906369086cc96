#pragma once
// Page-selection fields. A window makes the field from its table as a text field and
// attaches the behaviour in its wire():  core::page_list::attach(text_field("pages"));
//
// `page_list`: the keys o, e, r and b (any case) replace the whole text by "Odd",
// "Even", "Right,Left" and "Bottom,Top" (typed after the character went in); every
// other key is typed as it is ("L-1": the page count less one); pages(count) gives the framed list
// (",1,5,6,") of the selection, every page for an empty text.
// `page_list_only` (the album's second page field): the keys a and o give "All" and
// "Others"; an empty text selects nothing; no
// progressions.
// Only pages from 1 to the page count are listed (see page_selection.h).
#include "core/page_selection.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace ui {
class text_field;
}

namespace core {

class page_list : public QObject {
public:
    static page_list* attach(ui::text_field* field);
    static page_list* of(ui::text_field* field);

    /// A key was released in the field (after its character was typed).
    void Event_KeyUp(const QString& key);
    /// The framed list of the field's selection for a document of `page_count` pages.
    QString pages(std::int64_t page_count) const;

    ui::text_field* field() const { return field_; }

protected:
    explicit page_list(ui::text_field* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The word a key stands for in this kind of field; empty for none.
    virtual QString shortcut_word(const QString& key) const;
    virtual page_expander expander() const { return page_expander::page_list; }
    template <class T>
    static T* install(ui::text_field* field);

private:
    ui::text_field* field_;
};

class page_list_only : public page_list {
public:
    static page_list_only* attach(ui::text_field* field);

protected:
    explicit page_list_only(ui::text_field* field) : page_list(field) {}
    QString shortcut_word(const QString& key) const override;
    page_expander expander() const override { return page_expander::page_list_only; }
    friend class page_list;
};

} // namespace core
