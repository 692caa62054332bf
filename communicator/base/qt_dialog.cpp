#include "base/qt_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace comm {

void centreOnScreen(QWidget* w)
{
    w->adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
    }
}

QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(parent);
    ok->setObjectName("cmdOk");
    cancel = new QPushButton(parent);
    cancel->setObjectName("cmdCan");
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QString controlName(const char* base, int i) { return QString("%1_%2").arg(base).arg(i); }

}  // namespace comm
