// The tab panel. Qt's QTabWidget sizes its pages to the pane below the tabs and
// fills the whole strip; the program's panels instead keep window coordinates
// for the controls on a page (so each page covers the whole panel) and leave
// the strip beside the tabs to what lies beneath (the HELP button). A mask of
// tabs plus pane gives both: the rest of the panel neither paints nor takes
// clicks.
#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "ui/controls.h"

#include <algorithm>

namespace ui {

tab_panel::tab_panel(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this))
{
    bar_->setExpanding(false);
    bar_->setDrawBase(false);
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        show_page(index);
        notify(on_change);
    });
}

int tab_panel::value() const
{
    return bar_->currentIndex();
}

void tab_panel::set_value(int page)
{
    if (page >= 0 && page < bar_->count() && page != bar_->currentIndex())
        bar_->setCurrentIndex(page);
}

int tab_panel::page_count() const
{
    return int(pages_.size());
}

QWidget* tab_panel::page(int number) const
{
    if (number < 1 || number > int(pages_.size()))
        return nullptr;
    return pages_[number - 1];
}

void tab_panel::set_captions(const QStringList& captions)
{
    // Pages that stay keep their controls: only their captions change. Pages
    // beyond the new count go, with whatever stands on them.
    const QSignalBlocker quiet(bar_);
    const int keep = std::min<int>(int(captions.size()), int(pages_.size()));
    for (int i = 0; i < keep; ++i)
        bar_->setTabText(i, captions[i]);
    while (int(pages_.size()) > keep) {
        bar_->removeTab(int(pages_.size()) - 1);
        delete pages_.back();
        pages_.pop_back();
    }
    for (int i = keep; i < int(captions.size()); ++i) {
        bar_->addTab(captions[i]);
        auto* p = new QWidget(this);
        p->setObjectName(QString("%1 page %2").arg(objectName()).arg(pages_.size() + 1));
        p->setGeometry(rect());
        pages_.push_back(p);
    }
    bar_->raise();
    bar_->resize(bar_->sizeHint());
    show_page(bar_->currentIndex());
    update_mask();
}

void tab_panel::show_page(int index)
{
    for (int i = 0; i < int(pages_.size()); ++i)
        pages_[i]->setVisible(i == index);
}

QRect tab_panel::pane() const
{
    return QRect(0, bar_->height(), width(), std::max(0, height() - bar_->height()));
}

void tab_panel::update_mask()
{
    // The pane and the row above it: on a screen scaled by a fraction the frame's top
    // line falls on a device row that begins above the pane, which the mask would cut.
    QRegion visible(pane().adjusted(0, -1, 0, 0));
    for (int i = 0; i < bar_->count(); ++i)
        visible += bar_->tabRect(i).translated(bar_->pos());
    setMask(visible);
}

void tab_panel::resizeEvent(QResizeEvent*)
{
    for (QWidget* p : pages_)
        p->setGeometry(rect());
    bar_->resize(bar_->sizeHint());
    update_mask();
}

void tab_panel::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = pane();
    frame.tabBarSize = bar_->size();
    p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

void tab_panel::apply(const control_record& r)
{
    control::apply(r);
    set_captions(r.rows);
    const QSignalBlocker quiet(bar_);
    if (r.value >= 0 && r.value < bar_->count())
        bar_->setCurrentIndex(r.value);
    show_page(bar_->currentIndex());
}

} // namespace ui
