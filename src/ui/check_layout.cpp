#include "ui/check_layout.h"

#include <QApplication>

#include "ui/check_captions.h"
#include "ui/window.h"

namespace ui {

QString describe_control(const control& c)
{
    const QString name = c.index() == no_index ? c.name() : QString("%1(%2)").arg(c.name()).arg(c.index());
    return QString("%1 (%2)").arg(name, kind_name(c.kind()));
}

namespace {

QString describe(const control& c)
{
    return describe_control(c);
}

QString rect_text(const QRect& r)
{
    return QString("%1, %2, %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

/// The part of a control that shows something, in its container's coordinates: a check
/// box or radio button draws nothing right of its caption, so only its indicator and
/// caption must lie within the container; any other control shows its whole box.
QRect drawn_part(control& c)
{
    const QRect box = c.widget()->geometry();
    // A label out to a tab panel's edge shows its caption; its empty margin may lie beyond.
    if (c.kind() == kind::label && c.record().on_panel_edge) {
        const QRect caption = caption_area(c);
        return caption.isEmpty() ? box : caption;
    }
    if (c.kind() != kind::check_box && c.kind() != kind::radio_button)
        return box;
    const QRect caption = caption_area(c);
    if (caption.isEmpty() || caption.right() >= box.right())
        return box;
    return QRect(box.topLeft(), QPoint(caption.right(), box.bottom()));
}

/// The container the row names, as build() chose it.
QWidget* expected_container(const window& w, const control_record& r)
{
    if (r.parent.isEmpty())
        return w.frame();
    control* parent = w.find(r.parent);
    if (parent == nullptr)
        return nullptr;
    if (auto* panel = dynamic_cast<tab_panel*>(parent))
        return panel->page(r.page > 0 ? r.page : 1);
    return parent->widget();
}

void check_place(const window& w, control& c, QStringList& problems)
{
    const control_record& r = c.record();
    QWidget* widget = c.widget();
    QWidget* container = expected_container(w, r);
    if (widget->parentWidget() != container) {
        problems << describe(c) + ": not in its container " + (r.parent.isEmpty() ? "window" : r.parent);
        return;
    }
    if (c.kind() != kind::line) {
        const QRect in_window(widget->mapTo(w.frame(), QPoint(0, 0)), widget->size());
        const QRect table(r.left, r.top, r.width, r.height);
        if (in_window != table)
            problems << describe(c) + ": at " + rect_text(in_window) + ", table says " + rect_text(table);
    }
    if (!container->rect().contains(drawn_part(c)))
        problems << describe(c) + ": reaches outside its container (" + rect_text(widget->geometry()) + " in " +
                        rect_text(container->rect()) + ")";
    // A hidden line marks nothing where it is created: the window places it when it shows it.
    const bool placed_when_shown = c.kind() == kind::line && !r.visible;
    if (auto* panel = dynamic_cast<tab_panel*>(r.parent.isEmpty() || placed_when_shown ? nullptr : w.find(r.parent))) {
        const QRect part = c.kind() == kind::label ? drawn_part(c) : widget->geometry();
        const QRegion outside = QRegion(part).subtracted(panel->mask());
        if (!outside.isEmpty())
            problems << describe(c) + ": partly under the tab strip of " + r.parent;
    }
}

void check_visible(control& c, QStringList& problems)
{
    QWidget* widget = c.widget();
    if (widget->isVisible() && widget->visibleRegion().isEmpty())
        problems << describe(c) + ": shown but clipped away";
}

} // namespace

QStringList check_layout(window& w)
{
    QStringList problems = w.build_problems();
    std::vector<control*> widgets;
    for (control* c : w.controls()) {
        if (c->name().isEmpty())
            problems << QString("a %1 without a name").arg(kind_name(c->kind()));
        if (c->widget() != nullptr)
            widgets.push_back(c);
    }
    for (control* c : widgets)
        check_place(w, *c, problems);

    if (!w.frame()->isVisible())
        w.show();
    QApplication::processEvents();

    std::vector<tab_panel*> panels;
    for (control* c : widgets)
        if (auto* p = dynamic_cast<tab_panel*>(c))
            panels.push_back(p);
    if (panels.empty()) {
        for (control* c : widgets)
            check_visible(*c, problems);
        return problems;
    }
    // Turn every panel to each of its pages; controls not on a panel are
    // checked with the first.
    for (tab_panel* panel : panels) {
        const int shown = panel->value();
        const auto handler = std::exchange(panel->on_change, nullptr);
        for (int page = 0; page < panel->page_count(); ++page) {
            panel->set_value(page);
            for (control* c : widgets)
                if (c->widget()->isVisible() && (page == 0 || panel->isAncestorOf(c->widget())))
                    check_visible(*c, problems);
        }
        panel->set_value(shown);
        panel->on_change = handler;
    }
    problems.removeDuplicates();
    return problems;
}

} // namespace ui
