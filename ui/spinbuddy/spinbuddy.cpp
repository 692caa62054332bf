/*
 * Keeps a pair of arrow buttons beside a text box by watching the box's events, and passes their
 * clicks on as up() and down(). Held buttons repeat and take no focus, so typing stays in the box.
 */
#include "spinbuddy/spinbuddy.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

SpinBuddy::SpinBuddy(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        l->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &SpinBuddy::up);
    connect(down_, &QToolButton::clicked, this, &SpinBuddy::down);
}

void SpinBuddy::setBuddy(QLineEdit* box)
{
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = box;
    if (!box)
        return;
    // place() uses the box's geometry, which is relative to its parent, so both need the same
    // parent. setParent() hides the widget; setVisible() below restores it.
    if (box->parentWidget() != parentWidget())
        setParent(box->parentWidget());
    box->installEventFilter(this);
    place();
    setVisible(box->isVisible());
}

bool SpinBuddy::eventFilter(QObject* o, QEvent* e)
{
    if (o == buddy_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize: place(); break;
        case QEvent::Show: show(); break;
        case QEvent::Hide: hide(); break;
        case QEvent::EnabledChange: setEnabled(buddy_->isEnabled()); break;
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}

void SpinBuddy::place()
{
    if (!buddy_)
        return;
    QRect g = buddy_->geometry();
    // Two thirds of the height, at least 12: a 24 pixel box gets 16, a 15 pixel box 12.
    int w = std::max(12, g.height() * 2 / 3);
    setGeometry(g.right() + 1, g.top(), w, g.height());
    raise();
}

}  // namespace ui
